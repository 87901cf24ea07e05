#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qel_platform_linux/tray.hpp"
#include "tray_fixture.hpp"

namespace qel_platform_linux::tray {
namespace {

using namespace test;

constexpr const char* MENU = "com.canonical.dbusmenu";

MenuItem entry(std::int32_t id, std::string label) {
    MenuItem item(id);
    item.label = std::move(label);
    item.separator = false;
    return item;
}

MenuItem with_toggle(MenuItem item, Toggle toggle) {
    item.toggle = toggle;
    return item;
}

MenuItem disabled(MenuItem item) {
    item.enabled = false;
    return item;
}

MenuItem with_children(MenuItem item, std::vector<MenuItem> children) {
    item.children = std::move(children);
    return item;
}

// A menu as the app builds it: ids from 1, depth first, a submenu before its children.
std::vector<MenuItem> sample_menu() {
    return {
        with_children(entry(1, "_Games"), {entry(2, "Open"), MenuItem(3), disabled(entry(4, "Recent"))}),
        with_toggle(entry(5, "Sound"), Toggle::Checked),
        MenuItem(6),
        entry(7, "Quit"),
    };
}

DbusValue dict(Properties properties) { return DbusValue::string_variant_dict(std::move(properties)); }

DbusValue layout(std::int32_t id, Properties properties, std::vector<DbusValue> children = {}) {
    std::vector<DbusValue> variants;
    for (auto& child : children) variants.push_back(DbusValue::variant(std::move(child)));
    return DbusValue::Struct{{i(id), dict(std::move(properties)), DbusValue::Array{"v", std::move(variants)}}};
}

const Properties ROOT = {{"children-display", s("submenu")}};

// ---- pure pieces ----

TEST(TrayMenuEntries, PropertiesDependOnTheKindOfEntry) {
    MenuItem hidden = entry(9, "Hidden");
    hidden.visible = false;
    MenuItem toggled_separator = with_toggle(MenuItem(10), Toggle::Checked);
    struct Case {
        MenuItem item;
        Properties expected;
    };
    const Case cases[] = {
        {entry(1, "Open"), {{"label", s("Open")}, {"enabled", b(true)}, {"visible", b(true)}}},
        // Underscores are doubled so that none becomes a mnemonic.
        {entry(2, "_New"), {{"label", s("__New")}, {"enabled", b(true)}, {"visible", b(true)}}},
        {entry(3, "a_b__c"), {{"label", s("a__b____c")}, {"enabled", b(true)}, {"visible", b(true)}}},
        {MenuItem(4), {{"type", s("separator")}, {"visible", b(true)}}},
        {toggled_separator, {{"type", s("separator")}, {"visible", b(true)}}},
        {with_toggle(entry(5, "Sound"), Toggle::Checked),
         {{"label", s("Sound")},
          {"enabled", b(true)},
          {"visible", b(true)},
          {"toggle-type", s("checkmark")},
          {"toggle-state", i(1)}}},
        {disabled(with_toggle(entry(6, "Music"), Toggle::Unchecked)),
         {{"label", s("Music")},
          {"enabled", b(false)},
          {"visible", b(true)},
          {"toggle-type", s("checkmark")},
          {"toggle-state", i(0)}}},
        {hidden, {{"label", s("Hidden")}, {"enabled", b(true)}, {"visible", b(false)}}},
        {with_children(entry(7, "Games"), {entry(8, "Open")}),
         {{"label", s("Games")}, {"enabled", b(true)}, {"visible", b(true)}, {"children-display", s("submenu")}}},
    };
    for (const auto& c : cases) EXPECT_EQ(menu_item_properties(c.item), c.expected) << c.item.id;

    const MenuItem fresh(12);
    EXPECT_TRUE(fresh.separator && fresh.enabled && fresh.visible && fresh.label.empty() && fresh.children.empty());
    EXPECT_EQ(fresh.toggle, Toggle::None);
}

TEST(TrayMenuEntries, LayoutsFollowDepthAndFilter) {
    const auto menu = sample_menu();
    const std::vector<std::string> all;
    EXPECT_EQ(menu_layout(0, root_properties(), {}, -1, all), layout(0, ROOT));
    EXPECT_EQ(menu_layout(0, root_properties(), menu, 0, all), layout(0, ROOT));

    const std::vector<std::string> labels = {"label"};
    EXPECT_EQ(menu_layout(0, root_properties(), menu, 1, labels),
              layout(0, {},
                     {layout(1, {{"label", s("__Games")}}), layout(5, {{"label", s("Sound")}}), layout(6, {}),
                      layout(7, {{"label", s("Quit")}})}));

    const std::vector<std::string> kinds = {"type", "enabled", "nothing"};
    const DbusValue games = layout(
        1, {{"enabled", b(true)}},
        {layout(2, {{"enabled", b(true)}}), layout(3, {{"type", s("separator")}}), layout(4, {{"enabled", b(false)}})});
    EXPECT_EQ(menu_layout(0, root_properties(), menu, -1, kinds),
              layout(0, {},
                     {games, layout(5, {{"enabled", b(true)}}), layout(6, {{"type", s("separator")}}),
                      layout(7, {{"enabled", b(true)}})}));
    EXPECT_EQ(menu_layout(0, root_properties(), menu, 2, kinds), menu_layout(0, root_properties(), menu, -1, kinds));
}

TEST(TrayMenuEntries, EntriesAreFoundDepthFirst) {
    std::vector<MenuItem> menu = sample_menu();
    menu[0].children[1].children = {entry(20, "Deep")};
    menu.push_back(entry(20, "Later"));  // the same id again, after the first one in depth-first order
    ASSERT_NE(find_menu_item(menu, 20), nullptr);
    EXPECT_EQ(find_menu_item(menu, 20)->label, "Deep");
    EXPECT_EQ(find_menu_item(menu, 4)->label, "Recent");
    EXPECT_EQ(find_menu_item(menu, 0), nullptr);
    EXPECT_EQ(find_menu_item(menu, 99), nullptr);
}

TEST(TrayMenuEntries, ArgumentListsKeepOnlyElementsOfTheirType) {
    const std::vector<DbusValue> body = {
        DbusValue::Array{"v", {s("label"), i(3), s("visible"), DbusValue::variant(s("enabled")), i(-4)}},
        s("not an array"),
    };
    EXPECT_EQ(property_names(body, 0), (std::vector<std::string>{"label", "visible"}));
    EXPECT_EQ(menu_ids(body, 0), (std::vector<std::int32_t>{3, -4}));
    EXPECT_TRUE(property_names(body, 1).empty());
    EXPECT_TRUE(menu_ids(body, 1).empty());
    EXPECT_TRUE(property_names(body, 2).empty());
    EXPECT_TRUE(menu_ids(body, 7).empty());

    EXPECT_EQ(menu_property("Version"), DbusValue(u(3)));
    EXPECT_EQ(menu_property("TextDirection"), DbusValue(s("ltr")));
    EXPECT_EQ(menu_property("Status"), DbusValue(s("normal")));
    EXPECT_EQ(menu_property("IconThemePath"), DbusValue(DbusValue::Array{"s", {}}));
    EXPECT_EQ(menu_property("version"), std::nullopt);
}

TEST(TrayMenuEntries, InterfaceTextPutsTypeBeforeName) {
    const std::string& text = menu_interface_xml();
    EXPECT_TRUE(
        text.starts_with(" <interface name=\"com.canonical.dbusmenu\">\n"
                         "  <property name=\"Version\" type=\"u\" access=\"read\"/>\n"
                         "  <property name=\"TextDirection\" type=\"s\" access=\"read\"/>\n"
                         "  <property name=\"Status\" type=\"s\" access=\"read\"/>\n"
                         "  <property name=\"IconThemePath\" type=\"as\" access=\"read\"/>\n"
                         "  <method name=\"GetLayout\"><arg type=\"i\" name=\"parentId\" direction=\"in\"/>"
                         "<arg type=\"i\" name=\"recursionDepth\" direction=\"in\"/>"
                         "<arg type=\"as\" name=\"propertyNames\" direction=\"in\"/>"
                         "<arg type=\"u\" name=\"revision\" direction=\"out\"/>"
                         "<arg type=\"(ia{sv}av)\" name=\"layout\" direction=\"out\"/></method>\n"))
        << text;
    for (const char* line : {
             "  <method name=\"Event\"><arg type=\"i\" name=\"id\" direction=\"in\"/>"
             "<arg type=\"s\" name=\"eventId\" direction=\"in\"/><arg type=\"v\" name=\"data\" direction=\"in\"/>"
             "<arg type=\"u\" name=\"timestamp\" direction=\"in\"/></method>\n",
             "  <method name=\"AboutToShowGroup\"><arg type=\"ai\" name=\"ids\" direction=\"in\"/>"
             "<arg type=\"ai\" name=\"updatesNeeded\" direction=\"out\"/>"
             "<arg type=\"ai\" name=\"idErrors\" direction=\"out\"/></method>\n",
             "  <signal name=\"LayoutUpdated\"><arg type=\"u\" name=\"revision\"/><arg type=\"i\" name=\"parent\"/>"
             "</signal>\n",
             "  <signal name=\"ItemActivationRequested\"><arg type=\"i\" name=\"id\"/>"
             "<arg type=\"u\" name=\"timestamp\"/></signal>\n",
         }) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    EXPECT_TRUE(
        text.ends_with(" </interface>\n <interface name=\"org.freedesktop.DBus.Properties\">\n"
                       "  <method name=\"Get\"><arg type=\"s\" direction=\"in\"/>"
                       "<arg type=\"s\" direction=\"in\"/><arg type=\"v\" direction=\"out\"/></method>\n"
                       "  <method name=\"GetAll\"><arg type=\"s\" direction=\"in\"/>"
                       "<arg type=\"a{sv}\" direction=\"out\"/></method>\n"
                       " </interface>\n"));
}

// ---- served on a real bus ----

class TrayMenuBus : public TrayBus {
protected:
    Answer menu_call(std::optional<std::string> interface, const std::string& member,
                     std::vector<DbusValue> body = {}) {
        return call(std::string(MENU_PATH), std::move(interface), member, std::move(body));
    }
    Answer get_layout(std::vector<DbusValue> body) { return menu_call(MENU, "GetLayout", std::move(body)); }
    static DbusValue event(std::int32_t id, std::string name) {
        return DbusValue::Struct{{i(id), s(std::move(name)), DbusValue::variant(i(0)), u(0)}};
    }
};

TEST_F(TrayMenuBus, GetLayoutAnswersTheRevisionAndTheAskedPart) {
    {
        auto empty = register_app();
        ASSERT_TRUE(empty.has_value()) << empty.error();
        EXPECT_EQ(get_layout({i(0), i(-1), strings({})}).body, (std::vector<DbusValue>{u(1), layout(0, ROOT)}));
    }
    auto item = register_app(sample_menu());
    ASSERT_TRUE(item.has_value()) << item.error();

    EXPECT_EQ(get_layout({i(0), i(0), strings({})}).body, (std::vector<DbusValue>{u(1), layout(0, ROOT)}));
    EXPECT_EQ(
        get_layout({i(0), i(1), strings({"label"})}).body,
        (std::vector<DbusValue>{u(1), layout(0, {},
                                             {layout(1, {{"label", s("__Games")}}), layout(5, {{"label", s("Sound")}}),
                                              layout(6, {}), layout(7, {{"label", s("Quit")}})})}));
    const Properties open = {{"label", s("Open")}, {"enabled", b(true)}, {"visible", b(true)}};
    const Properties separator = {{"type", s("separator")}, {"visible", b(true)}};
    const Properties recent = {{"label", s("Recent")}, {"enabled", b(false)}, {"visible", b(true)}};
    const DbusValue games = layout(
        1, {{"label", s("__Games")}, {"enabled", b(true)}, {"visible", b(true)}, {"children-display", s("submenu")}},
        {layout(2, open), layout(3, separator), layout(4, recent)});
    EXPECT_EQ(get_layout({i(1), i(-1), strings({})}).body, (std::vector<DbusValue>{u(1), games}));
    // The filter argument is only read: one that is not an array lets everything through.
    EXPECT_EQ(get_layout({i(1), i(5), s("label")}).body, (std::vector<DbusValue>{u(1), games}));
    EXPECT_EQ(get_layout({i(2), i(-1), strings({"visible", "label"})}).body,
              (std::vector<DbusValue>{u(1), layout(2, {{"label", s("Open")}, {"visible", b(true)}})}));

    EXPECT_EQ(get_layout({i(99), i(-1), strings({})}).error, INVALID_ARGS + "no menu entry 99");
    for (const auto& bad : std::vector<std::vector<DbusValue>>{
             {i(0), i(-1)}, {u(0), i(-1), strings({})}, {i(0), s("-1"), strings({})}, {}}) {
        EXPECT_EQ(get_layout(bad).error, INVALID_ARGS + "expected (iias)");
    }
    // Without an interface the call reaches the menu all the same.
    EXPECT_EQ(menu_call(std::nullopt, "GetLayout", {i(0), i(0), strings({})}).body,
              (std::vector<DbusValue>{u(1), layout(0, ROOT)}));
}

TEST_F(TrayMenuBus, GroupPropertiesAndSingleProperties) {
    auto item = register_app(sample_menu());
    ASSERT_TRUE(item.has_value()) << item.error();
    const auto group = [&](std::vector<DbusValue> body) {
        const Answer answer = menu_call(MENU, "GetGroupProperties", std::move(body));
        std::vector<std::int32_t> ids;
        if (answer.ok() && answer.body.size() == 1 && answer.body[0].signature() == "a(ia{sv})") {
            const auto results = answer.body[0].array_items();
            for (const auto& result : *results) {
                ids.push_back(result.struct_fields()->front().get_if<DbusValue::Int32>()->value);
            }
        } else {
            ADD_FAILURE() << answer;
        }
        return ids;
    };
    EXPECT_EQ(group({ints({}), strings({})}), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(group({}), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(group({ints({7, 99, 2, 7})}), (std::vector<std::int32_t>{7, 2, 7}));
    EXPECT_EQ(menu_call(MENU, "GetGroupProperties", {ints({0, 99}), strings({})}).body,
              (std::vector<DbusValue>{DbusValue::Array{"(ia{sv})", {DbusValue::Struct{{i(0), dict(ROOT)}}}}}));
    EXPECT_EQ(menu_call(MENU, "GetGroupProperties", {ints({5}), strings({"toggle-state"})}).body,
              (std::vector<DbusValue>{
                  DbusValue::Array{"(ia{sv})", {DbusValue::Struct{{i(5), dict({{"toggle-state", i(1)}})}}}}}));

    EXPECT_EQ(menu_call(MENU, "GetProperty", {i(2), s("label")}).body,
              std::vector<DbusValue>{DbusValue::variant(s("Open"))});
    EXPECT_EQ(menu_call(MENU, "GetProperty", {i(0), s("children-display")}).body,
              std::vector<DbusValue>{DbusValue::variant(s("submenu"))});
    EXPECT_EQ(menu_call(MENU, "GetProperty", {i(99), s("label")}).error, INVALID_ARGS + "no menu entry 99");
    EXPECT_EQ(menu_call(MENU, "GetProperty", {i(3), s("label")}).error,
              "org.freedesktop.DBus.Error.UnknownProperty | no property label");
    for (const auto& bad : std::vector<std::vector<DbusValue>>{{u(2), s("label")}, {i(2)}, {i(2), s("label"), i(0)}}) {
        EXPECT_EQ(menu_call(MENU, "GetProperty", bad).error, INVALID_ARGS + "expected (is)");
    }
}

TEST_F(TrayMenuBus, ClicksOnEnabledEntriesAreDelivered) {
    auto item = register_app(sample_menu());
    ASSERT_TRUE(item.has_value()) << item.error();
    struct Case {
        std::vector<DbusValue> args;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {{i(2), s("clicked"), DbusValue::variant(s("")), u(0)}, std::nullopt},
        {{i(4), s("clicked"), DbusValue::variant(s("")), u(0)}, std::nullopt},  // disabled
        {{i(3), s("clicked"), DbusValue::variant(s("")), u(0)}, std::nullopt},  // separator
        {{i(2), s("hovered"), DbusValue::variant(s("")), u(0)}, std::nullopt},
        {{i(2), s("Clicked"), DbusValue::variant(s("")), u(0)}, std::nullopt},
        {{i(0), s("clicked"), DbusValue::variant(s("")), u(0)}, std::nullopt},
        {{i(7), s("clicked")}, std::nullopt},  // data and timestamp are not looked at
        {{i(99), s("clicked"), DbusValue::variant(s("")), u(0)}, INVALID_ARGS + "no menu entry 99"},
        {{i(2)}, INVALID_ARGS + "expected (isvu)"},
        {{s("clicked"), i(2)}, INVALID_ARGS + "expected (isvu)"},
    };
    for (const auto& c : cases) {
        const Answer answer = menu_call(MENU, "Event", c.args);
        EXPECT_EQ(answer.error, c.error) << answer;
        if (answer.ok()) {
            EXPECT_TRUE(answer.body.empty()) << answer;
        }
    }
    EXPECT_EQ(events(), (std::vector<TrayEvent>{TrayEvent::MenuItem{2}, TrayEvent::MenuItem{7}}));

    EXPECT_EQ(menu_call(MENU, "EventGroup",
                        {DbusValue::Array{"(isvu)", {event(99, "clicked"), event(5, "clicked"), event(0, "clicked")}}})
                  .body,
              std::vector<DbusValue>{ints({99})});
    // Elements of another shape are skipped without an error.
    EXPECT_EQ(menu_call(MENU, "EventGroup", {DbusValue::Array{"(si)", {DbusValue::Struct{{s("clicked"), i(7)}}}}}).body,
              std::vector<DbusValue>{ints({})});
    EXPECT_EQ(menu_call(MENU, "EventGroup", {ints({7})}).body, std::vector<DbusValue>{ints({})});
    EXPECT_EQ(menu_call(MENU, "EventGroup").body, std::vector<DbusValue>{ints({})});
    EXPECT_EQ(events(),
              (std::vector<TrayEvent>{TrayEvent::MenuItem{2}, TrayEvent::MenuItem{7}, TrayEvent::MenuItem{5}}));

    EXPECT_EQ(menu_call(MENU, "AboutToShow", {i(1)}).body, std::vector<DbusValue>{b(false)});
    EXPECT_EQ(menu_call(MENU, "AboutToShow").body, std::vector<DbusValue>{b(false)});
    EXPECT_EQ(menu_call(MENU, "AboutToShowGroup", {ints({0, 50, 2, 50})}).body,
              (std::vector<DbusValue>{ints({}), ints({50, 50})}));
    EXPECT_EQ(menu_call(MENU, "AboutToShowGroup").body, (std::vector<DbusValue>{ints({}), ints({})}));
    EXPECT_EQ(menu_call(MENU, "Frob").error,
              "org.freedesktop.DBus.Error.UnknownMethod | no method com.canonical.dbusmenu.Frob on /MenuBar");
}

TEST_F(TrayMenuBus, NewLayoutsRaiseTheRevisionAndAreAnnounced) {
    auto listener_connection = open();
    ASSERT_TRUE(listener_connection);
    SignalListener listener(*listener_connection, MENU);
    auto item = register_app(sample_menu());
    ASSERT_TRUE(item.has_value()) << item.error();

    const auto first = emit_layout_updated(*item, {entry(1, "Only")});
    const auto second = emit_layout_updated(*item, {entry(8, "Resume"), entry(9, "Quit")});
    ASSERT_TRUE(first && second);
    const auto signals = listener.wait_for(2);
    ASSERT_EQ(signals.size(), 2u);
    EXPECT_EQ(signals[0].body, (std::vector<DbusValue>{u(2), i(0)}));
    EXPECT_EQ(signals[1].body, (std::vector<DbusValue>{u(3), i(0)}));
    EXPECT_EQ(signals[1].serial, *second);
    EXPECT_EQ(signals[1].member, "LayoutUpdated");
    EXPECT_EQ(signals[1].path, std::string(MENU_PATH));

    const Properties plain = {{"enabled", b(true)}};
    EXPECT_EQ(get_layout({i(0), i(-1), strings({"enabled"})}).body,
              (std::vector<DbusValue>{u(3), layout(0, {}, {layout(8, plain), layout(9, plain)})}));
    EXPECT_EQ(menu_call(MENU, "GetProperty", {i(2), s("label")}).error, INVALID_ARGS + "no menu entry 2");
}

TEST_F(TrayMenuBus, AClickMayReplaceTheMenuFromTheHandler) {
    std::atomic<TrayItem*> target{nullptr};
    auto item = register_item(*app_, initial_state(), sample_menu(), [&](const TrayEvent& event) {
        if (TrayItem* it = target.load(); it && event.is<TrayEvent::MenuItem>()) {
            EXPECT_TRUE(emit_layout_updated(*it, {entry(30, "Replaced")}).has_value());
        }
    });
    ASSERT_TRUE(item.has_value()) << item.error();
    target = &*item;
    EXPECT_TRUE(menu_call(MENU, "Event", {i(7), s("clicked"), DbusValue::variant(i(0)), u(0)}).ok());
    EXPECT_EQ(get_layout({i(0), i(1), strings({"label"})}).body,
              (std::vector<DbusValue>{u(2), layout(0, {}, {layout(30, {{"label", s("Replaced")}})})}));
    target = nullptr;
}

TEST_F(TrayMenuBus, MenuWidePropertiesAndIntrospection) {
    auto item = register_app();
    ASSERT_TRUE(item.has_value()) << item.error();
    const auto properties = [&](const std::string& member, std::vector<DbusValue> body) {
        return menu_call(PROPERTIES, member, std::move(body));
    };
    EXPECT_EQ(properties("Get", {s(MENU), s("Version")}).body, std::vector<DbusValue>{DbusValue::variant(u(3))});
    EXPECT_EQ(properties("Get", {s(""), s("TextDirection")}).body,
              std::vector<DbusValue>{DbusValue::variant(s("ltr"))});
    EXPECT_EQ(properties("Get", {s("org.kde.StatusNotifierItem"), s("Version")}).error,
              "org.freedesktop.DBus.Error.UnknownProperty | no property Version");
    EXPECT_EQ(properties("Get", {s(MENU), s("Title")}).error,
              "org.freedesktop.DBus.Error.UnknownProperty | no property Title");
    EXPECT_EQ(properties("Get", {s(MENU), u(1)}).error, INVALID_ARGS + "argument 1 must be a string");
    EXPECT_EQ(properties("Get", {u(1), s("Version")}).error, INVALID_ARGS + "argument 0 must be a string");
    EXPECT_EQ(properties("GetAll", {s(MENU)}).body,
              std::vector<DbusValue>{dict({{"Version", u(3)},
                                           {"TextDirection", s("ltr")},
                                           {"Status", s("normal")},
                                           {"IconThemePath", DbusValue::Array{"s", {}}}})});
    EXPECT_EQ(properties("GetAll", {s("org.kde.StatusNotifierItem")}).body, std::vector<DbusValue>{dict({})});
    EXPECT_EQ(properties("GetAll", {}).error, INVALID_ARGS + "argument 0 must be a string");
    EXPECT_EQ(properties("Set", {s(MENU), s("Status"), DbusValue::variant(s("notice"))}).error,
              "org.freedesktop.DBus.Error.PropertyReadOnly | properties are read-only");

    const std::string document = dbus::introspection_xml(menu_interface_xml(), {});
    EXPECT_EQ(menu_call(std::nullopt, "Introspect").body, std::vector<DbusValue>{s(document)});
    EXPECT_EQ(menu_call("org.freedesktop.DBus.Introspectable", "Introspect").body, std::vector<DbusValue>{s(document)});
    EXPECT_EQ(menu_call("org.kde.StatusNotifierItem", "GetLayout", {i(0), i(0), strings({})}).error,
              "org.freedesktop.DBus.Error.UnknownMethod | no method org.kde.StatusNotifierItem.GetLayout on /MenuBar");
}

}  // namespace
}  // namespace qel_platform_linux::tray
