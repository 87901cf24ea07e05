#include "qel_platform_linux/tray.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qel/testing/scoped_env.hpp"
#include "qel/testing/temp_dir.hpp"
#include "tray_fixture.hpp"

namespace qel_platform_linux::tray {
namespace {

using namespace test;
using qel::testing::ScopedEnv;
using qel::testing::TempDir;

constexpr const char* SNI = "org.kde.StatusNotifierItem";
const std::string UNKNOWN_METHOD = "org.freedesktop.DBus.Error.UnknownMethod | ";
const std::string UNKNOWN_PROPERTY = "org.freedesktop.DBus.Error.UnknownProperty | ";
const std::string UNKNOWN_OBJECT = "org.freedesktop.DBus.Error.UnknownObject | ";

const std::vector<std::string> ITEM_PROPERTY_NAMES = {"Category",
                                                      "Id",
                                                      "Title",
                                                      "Status",
                                                      "WindowId",
                                                      "IconName",
                                                      "IconThemePath",
                                                      "IconPixmap",
                                                      "OverlayIconName",
                                                      "OverlayIconPixmap",
                                                      "AttentionIconName",
                                                      "AttentionIconPixmap",
                                                      "AttentionMovieName",
                                                      "ToolTip",
                                                      "ItemIsMenu",
                                                      "Menu"};

DbusValue pixmap_struct(std::int32_t width, std::int32_t height, std::vector<std::uint8_t> bytes) {
    return DbusValue::Struct{{i(width), i(height), DbusValue::bytes(bytes)}};
}

// ---- pure pieces ----

TEST(TrayPixmaps, IconPixmapPacksRgbaBytesIntoArgbPixels) {
    struct Case {
        std::int32_t width;
        std::int32_t height;
        std::vector<std::uint8_t> rgba;
        std::optional<Pixmap> expected;
    };
    const Case cases[] = {
        {1, 1, {255, 0, 0, 128}, Pixmap{1, 1, {0x80FF0000u}}},
        {2, 1, {1, 2, 3, 4, 5, 6, 7, 8}, Pixmap{2, 1, {0x04010203u, 0x08050607u}}},
        {0, 0, {}, Pixmap{0, 0, {}}},
        {-1, 1, {1, 2, 3, 4}, std::nullopt},
        {1, -1, {1, 2, 3, 4}, std::nullopt},
        {2, 2, std::vector<std::uint8_t>(12), std::nullopt},  // three pixels for four
        {1, 1, {1, 2, 3, 4, 5}, std::nullopt},
        {INT32_MAX, INT32_MAX, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(icon_pixmap(c.width, c.height, c.rgba), c.expected) << c.width << "x" << c.height;
    }
}

TEST(TrayPixmaps, WireFormIsAlphaRedGreenBlueAndLeavesOutMalformedPixmaps) {
    const std::vector<Pixmap> pixmaps = {
        Pixmap{1, 1, {0x80FF0000u}},
        Pixmap{2, 2, {1, 2, 3}},  // one pixel short
        Pixmap{-1, 0, {}},
        Pixmap{2, 1, {0x01020304u, 0xA0B0C0D0u}},
        Pixmap{0, 0, {}},
    };
    const DbusValue value = pixmaps_value(pixmaps);
    EXPECT_EQ(value,
              (DbusValue::Array{"(iiay)",
                                {pixmap_struct(1, 1, {128, 255, 0, 0}),
                                 pixmap_struct(2, 1, {1, 2, 3, 4, 0xA0, 0xB0, 0xC0, 0xD0}), pixmap_struct(0, 0, {})}}));
    EXPECT_EQ(value.signature(), "a(iiay)");
    const DbusValue none = pixmaps_value({});
    EXPECT_EQ(none.signature(), "a(iiay)");
    dbus::WireWriter writer;
    EXPECT_TRUE(dbus::encode_value(writer, none, 0).has_value());
}

TEST(TraySandbox, FlatpakMarkerOrAnySnapVariableMeansSandboxed) {
    TempDir dir;
    const auto marker = dir.write("flatpak-info", "[Application]\n");
    const auto missing = dir / "missing";
    ScopedEnv env;
    env.unset("SNAP");
    EXPECT_TRUE(is_sandboxed(marker));
    EXPECT_TRUE(is_sandboxed(dir.path()));  // anything at the path counts
    EXPECT_FALSE(is_sandboxed(missing));
    EXPECT_FALSE(is_sandboxed(marker / "below-a-file"));  // unreadable metadata counts as absent
    env.set("SNAP", "");
    EXPECT_TRUE(is_sandboxed(missing));
    EXPECT_TRUE(is_sandboxed());
    env.set("SNAP", "/snap/quindle/7");
    EXPECT_TRUE(is_sandboxed(missing));
}

// The lines of an interface text that start with `prefix`.
std::vector<std::string> lines_starting(const std::string& text, std::string_view prefix) {
    std::vector<std::string> found;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        if (line.starts_with(prefix)) found.push_back(line);
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return found;
}

// No PropertiesChanged is ever sent for the item or its menu, so both interfaces say so: a host
// that assumed it would come would never read a new title, icon or tool tip.
TEST(TrayIntrospection, BothInterfacesDeclareThatPropertiesChangedIsNotSent) {
    const std::string annotation =
        "  <annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" value=\"false\"/>";
    struct Case {
        const char* interface;
        const std::string& text;
    };
    for (const Case& c : {Case{"org.kde.StatusNotifierItem", item_interface_xml()},
                          Case{"com.canonical.dbusmenu", menu_interface_xml()}}) {
        const std::string open = " <interface name=\"" + std::string(c.interface) + "\">\n";
        ASSERT_TRUE(c.text.starts_with(open)) << c.text;
        const std::string own = c.text.substr(0, c.text.find(" </interface>\n"));
        EXPECT_EQ(lines_starting(own, "  <annotation "), std::vector<std::string>{annotation}) << c.interface;
    }
}

TEST(TrayIntrospection, ItemTextHasOneElementPerLine) {
    const std::string& text = item_interface_xml();
    ASSERT_TRUE(text.ends_with(" </interface>\n"));
    // Every line is one element: the interfaces at one space, their members at two.
    for (const auto& line : lines_starting(text, "")) {
        EXPECT_TRUE((line.starts_with(" <") && !line.starts_with("  ")) || line.starts_with("  <")) << line;
        EXPECT_TRUE(line.ends_with(">")) << line;
    }
    EXPECT_EQ(lines_starting(text, " <"),
              (std::vector<std::string>{" <interface name=\"org.kde.StatusNotifierItem\">", " </interface>",
                                        " <interface name=\"org.freedesktop.DBus.Properties\">", " </interface>"}));
    const auto properties = lines_starting(text, "  <property ");
    ASSERT_EQ(properties.size(), ITEM_PROPERTY_NAMES.size());
    for (std::size_t n = 0; n < properties.size(); ++n) {
        EXPECT_TRUE(properties[n].starts_with("  <property name=\"" + ITEM_PROPERTY_NAMES[n] + "\" type=\""))
            << properties[n];
        EXPECT_TRUE(properties[n].ends_with("\" access=\"read\"/>")) << properties[n];
    }
    EXPECT_EQ(properties[13], "  <property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>");
    EXPECT_EQ(lines_starting(text, "  <method "),
              (std::vector<std::string>{
                  "  <method name=\"ContextMenu\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
                  "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>",
                  "  <method name=\"Activate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
                  "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>",
                  "  <method name=\"SecondaryActivate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
                  "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>",
                  "  <method name=\"Scroll\"><arg name=\"delta\" type=\"i\" direction=\"in\"/>"
                  "<arg name=\"orientation\" type=\"s\" direction=\"in\"/></method>",
                  "  <method name=\"Get\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                  "<arg type=\"v\" direction=\"out\"/></method>",
                  "  <method name=\"GetAll\"><arg type=\"s\" direction=\"in\"/>"
                  "<arg type=\"a{sv}\" direction=\"out\"/></method>"}));
    EXPECT_EQ(lines_starting(text, "  <signal "),
              (std::vector<std::string>{"  <signal name=\"NewTitle\"/>", "  <signal name=\"NewIcon\"/>",
                                        "  <signal name=\"NewAttentionIcon\"/>", "  <signal name=\"NewOverlayIcon\"/>",
                                        "  <signal name=\"NewToolTip\"/>",
                                        "  <signal name=\"NewStatus\"><arg name=\"status\" type=\"s\"/></signal>"}));
}

// ---- the item on a real bus ----

// "org.kde.StatusNotifierItem-<pid>-<n>": the number n, or none when the name has another form.
std::optional<std::uint64_t> name_number(const std::string& name) {
    const std::string prefix = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-";
    if (!name.starts_with(prefix) || name.size() == prefix.size()) return std::nullopt;
    const std::string digits = name.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoull(digits);
}

using TrayItemBus = TrayBus;

TEST_F(TrayItemBus, AWatcherThatStartsLaterIsSentTheSameName) {
    // With no watcher on the bus the registration is not attempted, so it cannot fail.
    auto item = register_app();
    ASSERT_TRUE(item.has_value()) << item.error();
    ASSERT_TRUE(name_number(item->service_name())) << item->service_name();
    EXPECT_TRUE(item->owns_name());
    EXPECT_TRUE(app_->name_has_owner(item->service_name()));
    EXPECT_FALSE(watcher_present(*app_));

    auto first_connection = open();
    ASSERT_TRUE(first_connection);
    Watcher first(*first_connection);
    first.take_name();
    EXPECT_TRUE(watcher_present(*app_));
    const Watcher::Registration expected{app_->unique_name(), item->service_name()};
    EXPECT_EQ(first.wait_for(1), std::vector{expected});

    // The watcher quits and another one starts: the item registers with it too.
    first.quit();
    auto second_connection = open();
    ASSERT_TRUE(second_connection);
    Watcher second(*second_connection);
    second.take_name();
    EXPECT_EQ(second.wait_for(1), std::vector{expected});
    EXPECT_EQ(first.registrations().size(), 1u);
}

TEST_F(TrayItemBus, OnlyAWatcherGainingAnOwnerIsSentTheItem) {
    auto watcher_connection = open();
    ASSERT_TRUE(watcher_connection);
    Watcher watcher(*watcher_connection);
    watcher.take_name();

    const auto owner_changed = [](std::vector<DbusValue> body) {
        DbusMessage signal =
            DbusMessage::signal("/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged", std::move(body));
        signal.sender = "org.freedesktop.DBus";
        return signal;
    };
    const std::string me = app_->unique_name();
    const std::string watcher_name(WATCHER_NAME);
    for (const auto& ignored : {
             owner_changed({s(watcher_name), s(":1.5"), s("")}),  // the watcher quit
             owner_changed({s("com.example.Other"), s(""), s(":1.5")}),
             owner_changed({s(watcher_name), s(":1.5")}),
             owner_changed({s(watcher_name), s(""), s(":1.5"), s("")}),
             owner_changed({s(watcher_name), s(""), i(5)}),
         }) {
        register_with_watcher("com.example.Ignored", *app_, ignored);
    }
    register_with_watcher("com.example.Item", *app_, owner_changed({s(watcher_name), s(""), s(":1.5")}));
    // Sent in order on one connection, so anything the ignored signals had sent would come first.
    EXPECT_EQ(watcher.wait_for(1), (std::vector<Watcher::Registration>{{me, "com.example.Item"}}));
}

TEST_F(TrayItemBus, ARunningWatcherIsSentTheItemDuringRegistration) {
    auto watcher_connection = open();
    ASSERT_TRUE(watcher_connection);
    Watcher watcher(*watcher_connection);
    watcher.take_name();
    auto item = register_app();
    ASSERT_TRUE(item.has_value()) << item.error();
    EXPECT_EQ(watcher.registrations(),
              (std::vector<Watcher::Registration>{{app_->unique_name(), item->service_name()}}));
}

TEST_F(TrayItemBus, AFailedRegistrationWithdrawsEverythingItDid) {
    {
        auto watcher_connection = open();
        ASSERT_TRUE(watcher_connection);
        Watcher refusing(*watcher_connection, /*refuse=*/true);
        refusing.take_name();
        auto item = register_app();
        ASSERT_FALSE(item.has_value());
        EXPECT_EQ(item.error(), DbusError(DbusError::Remote{"com.example.Refused", "not today"}));
        const auto sent = refusing.registrations();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(name_number(sent[0].item)) << sent[0].item;
        // Released before NameHasOwner, both from the app's connection, which the bus keeps in order.
        EXPECT_FALSE(app_->name_has_owner(sent[0].item));
        EXPECT_EQ(call(std::string(ITEM_PATH), SNI, "Activate", {i(1), i(2)}).error,
                  UNKNOWN_OBJECT + "no object at /StatusNotifierItem");
        EXPECT_EQ(call(std::string(MENU_PATH), std::nullopt, "AboutToShow", {i(0)}).error,
                  UNKNOWN_OBJECT + "no object at /MenuBar");
        refusing.quit();
    }
    // The connection is free for the next attempt.
    auto again = register_app();
    ASSERT_TRUE(again.has_value()) << again.error();

    // A menu path already served by someone else: the item's own path is withdrawn, the other stays.
    auto other = open();
    ASSERT_TRUE(other);
    ASSERT_TRUE(other
                    ->export_object(MENU_PATH,
                                    [](const MethodCall&) -> MethodResult {
                                        return std::vector<DbusValue>{s("someone else's menu")};
                                    })
                    .has_value());
    auto clash = register_item(*other, initial_state(), {}, recorder());
    ASSERT_FALSE(clash.has_value());
    EXPECT_EQ(clash.error(), DbusError::protocol("/MenuBar is already exported"));
    EXPECT_EQ(host_->call(other->unique_name(), std::string(ITEM_PATH), SNI, "Activate", {i(1), i(2)}).error,
              UNKNOWN_OBJECT + "no object at /StatusNotifierItem");
    EXPECT_EQ(host_->call(other->unique_name(), std::string(MENU_PATH), std::nullopt, "Anything").body,
              std::vector<DbusValue>{s("someone else's menu")});
}

TEST_F(TrayItemBus, ASecondItemOnOneConnectionIsRefusedAndTheFirstStays) {
    auto first = register_app();
    ASSERT_TRUE(first.has_value()) << first.error();
    auto second = register_app();
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error(), DbusError::protocol("/StatusNotifierItem is already exported"));
    EXPECT_EQ(second.error().to_string(), "D-Bus protocol error: /StatusNotifierItem is already exported");

    EXPECT_TRUE(app_->name_has_owner(first->service_name()));
    EXPECT_EQ(call(std::string(ITEM_PATH), PROPERTIES, "Get", {s(SNI), s("Title")}).body,
              std::vector<DbusValue>{DbusValue::variant(s("Quindle"))});
    EXPECT_TRUE(call(std::string(MENU_PATH), std::nullopt, "AboutToShow", {i(0)}).ok());
}

TEST_F(TrayItemBus, ItemsOnTwoConnectionsGetConsecutiveNames) {
    auto other = open();
    ASSERT_TRUE(other);
    auto first = register_app();
    ASSERT_TRUE(first.has_value()) << first.error();
    auto second = register_item(*other, initial_state(), {}, recorder());
    ASSERT_TRUE(second.has_value()) << second.error();
    const auto n1 = name_number(first->service_name());
    const auto n2 = name_number(second->service_name());
    ASSERT_TRUE(n1 && n2) << first->service_name() << " " << second->service_name();
    EXPECT_EQ(*n2, *n1 + 1);
}

TEST_F(TrayItemBus, ASandboxedItemGoesByTheConnectionsUniqueName) {
    env_.set("SNAP", "");
    auto watcher_connection = open();
    ASSERT_TRUE(watcher_connection);
    Watcher watcher(*watcher_connection);
    watcher.take_name();
    {
        auto item = register_app();
        ASSERT_TRUE(item.has_value()) << item.error();
        EXPECT_EQ(item->service_name(), app_->unique_name());
        EXPECT_FALSE(item->owns_name());
        EXPECT_EQ(watcher.registrations(),
                  (std::vector<Watcher::Registration>{{app_->unique_name(), app_->unique_name()}}));

        auto names =
            app_->call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames", {});
        ASSERT_TRUE(names.has_value()) << names.error();
        const auto listed = (*names)[0].array_items();
        ASSERT_TRUE(listed);
        for (const auto& name : *listed) {
            EXPECT_FALSE(name.as_str()->starts_with("org.kde.StatusNotifierItem")) << *name.as_str();
        }
    }
}

TEST_F(TrayItemBus, DestroyingTheHandleWithdrawsTheItemOnce) {
    std::string name;
    {
        auto item = register_app();
        ASSERT_TRUE(item.has_value()) << item.error();
        name = item->service_name();
        TrayItem moved = std::move(*item);  // the moved-from handle withdraws nothing
        EXPECT_TRUE(call(std::string(ITEM_PATH), SNI, "Activate", {i(0), i(0)}).ok());
    }
    EXPECT_EQ(call(std::string(ITEM_PATH), SNI, "Activate", {i(0), i(0)}).error,
              UNKNOWN_OBJECT + "no object at /StatusNotifierItem");
    EXPECT_EQ(call(std::string(MENU_PATH), "com.canonical.dbusmenu", "AboutToShow", {i(0)}).error,
              UNKNOWN_OBJECT + "no object at /MenuBar");
    EXPECT_FALSE(app_->name_has_owner(name));

    // Withdrawn early, a handle that goes later does not take down the item that replaced it.
    auto old_item = register_app();
    ASSERT_TRUE(old_item.has_value()) << old_item.error();
    unregister(*old_item);
    auto new_item = register_app();
    ASSERT_TRUE(new_item.has_value()) << new_item.error();
    old_item = std::unexpected(DbusError(DbusError::Closed{}));  // destroys the old handle
    EXPECT_TRUE(call(std::string(ITEM_PATH), SNI, "Activate", {i(0), i(0)}).ok());
    EXPECT_TRUE(call(std::string(MENU_PATH), std::nullopt, "AboutToShow", {i(0)}).ok());
    EXPECT_TRUE(app_->name_has_owner(new_item->service_name()));
}

TEST_F(TrayItemBus, PropertiesAreReadWithGetAndGetAllAndNeverWritten) {
    TrayState state = initial_state();
    state.pixmaps.push_back(Pixmap{2, 2, {1, 2, 3}});  // malformed: left out
    auto item = register_item(*app_, state, {}, recorder());
    ASSERT_TRUE(item.has_value()) << item.error();
    const std::string path(ITEM_PATH);

    for (const char* interface : {SNI, ""}) {
        EXPECT_EQ(call(path, PROPERTIES, "Get", {s(interface), s("Title")}).body,
                  std::vector<DbusValue>{DbusValue::variant(s("Quindle"))});
    }
    struct Refused {
        std::vector<DbusValue> args;
        std::string error;
    };
    const Refused refused[] = {
        {{s("com.example.Other"), s("Title")}, UNKNOWN_PROPERTY + "no property Title"},
        {{s(SNI), s("Colour")}, UNKNOWN_PROPERTY + "no property Colour"},
        {{i(1), s("Title")}, INVALID_ARGS + "argument 0 must be a string"},
        {{DbusValue::ObjectPath{"/a"}, i(2)}, INVALID_ARGS + "argument 0 must be a string"},
        {{s(SNI), i(2)}, INVALID_ARGS + "argument 1 must be a string"},
        {{s(SNI)}, INVALID_ARGS + "argument 1 must be a string"},
        {{}, INVALID_ARGS + "argument 0 must be a string"},
    };
    for (const auto& r : refused) EXPECT_EQ(call(path, PROPERTIES, "Get", r.args).error, r.error);

    const Answer all = call(path, PROPERTIES, "GetAll", {s("")});
    ASSERT_TRUE(all.ok()) << all;
    ASSERT_EQ(all.body.size(), 1u);
    EXPECT_EQ(all.body[0].signature(), "a{sv}");
    std::vector<std::string> names;
    std::vector<DbusValue> values;
    const auto entries = all.body[0].array_items();
    ASSERT_TRUE(entries);
    for (const auto& entry : *entries) {
        const auto& pair = *entry.get_if<DbusValue::DictEntry>();
        names.emplace_back(*pair.key->as_str());
        values.push_back(*pair.value->get_if<DbusValue::Variant>()->inner);
    }
    EXPECT_EQ(names, ITEM_PROPERTY_NAMES);
    const DbusValue no_pixmaps = DbusValue::Array{"(iiay)", {}};
    const std::vector<DbusValue> expected = {
        s("ApplicationStatus"), s("quindle"), s("Quindle"), s("Active"), i(0), s("quindle-tray"), s(""),
        DbusValue::Array{"(iiay)", {pixmap_struct(1, 1, {128, 255, 0, 0})}}, s(""), no_pixmaps, s(""), no_pixmaps,
        s(""),
        // With no tool-tip text of its own, the tool tip shows the title.
        DbusValue::Struct{{s(""), no_pixmaps, s("Quindle"), s("")}}, b(false), DbusValue::ObjectPath{"/MenuBar"}};
    EXPECT_EQ(values, expected);
    EXPECT_EQ(call(path, PROPERTIES, "GetAll", {s(SNI)}).body, all.body);
    EXPECT_EQ(call(path, PROPERTIES, "GetAll", {s("com.example.Other")}).body,
              std::vector<DbusValue>{DbusValue::string_variant_dict({})});
    EXPECT_EQ(call(path, PROPERTIES, "GetAll", {i(0)}).error, INVALID_ARGS + "argument 0 must be a string");
    EXPECT_EQ(call(path, PROPERTIES, "GetAll").error, INVALID_ARGS + "argument 0 must be a string");

    EXPECT_EQ(call(path, PROPERTIES, "Set", {s(SNI), s("Title"), DbusValue::variant(s("Hacked"))}).error,
              "org.freedesktop.DBus.Error.PropertyReadOnly | properties are read-only");
    EXPECT_EQ(call(path, PROPERTIES, "Frob").error,
              UNKNOWN_METHOD + "no method org.freedesktop.DBus.Properties.Frob on /StatusNotifierItem");

    const std::string document = dbus::introspection_xml(item_interface_xml(), {});
    EXPECT_EQ(call(path, std::nullopt, "Introspect").body, std::vector<DbusValue>{s(document)});
    EXPECT_EQ(call(path, "org.freedesktop.DBus.Introspectable", "Introspect").body,
              std::vector<DbusValue>{s(document)});
}

TEST_F(TrayItemBus, ActivationsAndScrollsReachTheEventHandler) {
    auto item = register_app();
    ASSERT_TRUE(item.has_value()) << item.error();
    struct Case {
        std::optional<std::string> interface;
        std::string member;
        std::vector<DbusValue> args;
        std::optional<std::string> error;
    };
    const std::string expected_ii = INVALID_ARGS + "expected (ii)";
    const std::string expected_is = INVALID_ARGS + "expected (is)";
    const Case cases[] = {
        {SNI, "Activate", {i(1), i(2)}, std::nullopt},
        {std::nullopt, "SecondaryActivate", {i(3), i(4)}, std::nullopt},
        {SNI, "ContextMenu", {i(-5), i(6)}, std::nullopt},
        {SNI, "Scroll", {i(-2), s("HORIZONTAL")}, std::nullopt},
        {SNI, "Scroll", {i(7), s("vertical")}, std::nullopt},
        {SNI, "Scroll", {i(8), s("horizontally")}, std::nullopt},
        {SNI, "ProvideXdgActivationToken", {s("token")}, std::nullopt},
        {SNI, "Activate", {i(1), i(2), i(3)}, expected_ii},
        {SNI, "Activate", {u(1), u(2)}, expected_ii},
        {SNI, "ContextMenu", {i(1)}, expected_ii},
        {std::nullopt, "SecondaryActivate", {}, expected_ii},
        {SNI, "Scroll", {i(1), i(2)}, expected_is},
        {SNI, "Scroll", {s("horizontal"), i(2)}, expected_is},
        {SNI, "Scroll", {i(1), s("horizontal"), s("extra")}, expected_is},
        {SNI, "Frob", {}, UNKNOWN_METHOD + "no method org.kde.StatusNotifierItem.Frob on /StatusNotifierItem"},
        {std::nullopt, "Frob", {}, UNKNOWN_METHOD + "no method *.Frob on /StatusNotifierItem"},
        {"com.example.Other",
         "Activate",
         {i(1), i(2)},
         UNKNOWN_METHOD + "no method com.example.Other.Activate on /StatusNotifierItem"},
    };
    for (const auto& c : cases) {
        const Answer answer = call(std::string(ITEM_PATH), c.interface, c.member, c.args);
        EXPECT_EQ(answer.error, c.error) << c.member;
        if (answer.ok()) {
            EXPECT_TRUE(answer.body.empty()) << c.member << ": " << answer;
        }
    }
    EXPECT_EQ(events(), (std::vector<TrayEvent>{TrayEvent::Activate{1, 2}, TrayEvent::SecondaryActivate{3, 4},
                                                TrayEvent::ContextMenu{-5, 6}, TrayEvent::Scroll{-2, true},
                                                TrayEvent::Scroll{7, false}, TrayEvent::Scroll{8, false}}));
}

TEST_F(TrayItemBus, EmittersReplaceTheValueAndAnnounceIt) {
    auto listener_connection = open();
    ASSERT_TRUE(listener_connection);
    SignalListener listener(*listener_connection, SNI);
    auto item = register_app();
    ASSERT_TRUE(item.has_value()) << item.error();

    const auto title = emit_new_title(*item, "Two games running");
    const auto tip = emit_new_tool_tip(*item, "Click to open");
    const auto icon = emit_new_icon(*item, "quindle-busy", {Pixmap{1, 1, {0x01020304u}}});
    ASSERT_TRUE(title && tip && icon);
    const auto signals = listener.wait_for(3);
    ASSERT_EQ(signals.size(), 3u);
    const std::pair<const char*, std::uint32_t> sent[] = {
        {"NewTitle", *title}, {"NewToolTip", *tip}, {"NewIcon", *icon}};
    for (std::size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(signals[n].member, sent[n].first);
        EXPECT_EQ(signals[n].serial, sent[n].second);
        EXPECT_EQ(signals[n].path, std::string(ITEM_PATH));
        EXPECT_EQ(signals[n].sender, app_->unique_name());
        EXPECT_TRUE(signals[n].body.empty());
    }

    const auto get = [&](const char* property) {
        return call(std::string(ITEM_PATH), PROPERTIES, "Get", {s(SNI), s(property)}).body;
    };
    EXPECT_EQ(get("Title"), std::vector<DbusValue>{DbusValue::variant(s("Two games running"))});
    EXPECT_EQ(get("ToolTip"), std::vector<DbusValue>{DbusValue::variant(DbusValue::Struct{
                                  {s(""), DbusValue::Array{"(iiay)", {}}, s("Click to open"), s("")}})});
    EXPECT_EQ(get("IconName"), std::vector<DbusValue>{DbusValue::variant(s("quindle-busy"))});
    EXPECT_EQ(
        get("IconPixmap"),
        std::vector<DbusValue>{DbusValue::variant(DbusValue::Array{"(iiay)", {pixmap_struct(1, 1, {1, 2, 3, 4})}})});
}

TEST_F(TrayItemBus, AnEventHandlerMayCallAnEmitter) {
    std::atomic<TrayItem*> target{nullptr};
    auto item = register_item(*app_, initial_state(), {}, [&](const TrayEvent& event) {
        if (TrayItem* it = target.load(); it && event.is<TrayEvent::Activate>()) {
            EXPECT_TRUE(emit_new_title(*it, "Activated").has_value());
        }
    });
    ASSERT_TRUE(item.has_value()) << item.error();
    target = &*item;
    EXPECT_TRUE(call(std::string(ITEM_PATH), SNI, "Activate", {i(1), i(1)}).ok());
    EXPECT_EQ(call(std::string(ITEM_PATH), PROPERTIES, "Get", {s(SNI), s("Title")}).body,
              std::vector<DbusValue>{DbusValue::variant(s("Activated"))});
    target = nullptr;
}

}  // namespace
}  // namespace qel_platform_linux::tray
