// Menu models, accelerators, presentation answers and the other pure rules of the shell.

#include "qel_toolkit_gtk/menus.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "qel_spec/dirs.hpp"
#include "qel_toolkit_gtk/app.hpp"
#include "qel_toolkit_gtk/icons.hpp"
#include "qel_toolkit_gtk/presentations.hpp"

namespace qel_toolkit_gtk {
namespace {

using qel_core::menu::Accelerator;
using qel_core::menu::MenuAction;
using qel_core::menu::MenuItem;
using qel_core::present::Response;

TEST(Accelerators, AreWrittenInGtkSyntax) {
    struct Row {
        Accelerator accelerator;
        const char* expected;
    };
    const Row rows[] = {
        {{"S", true, true, false, false}, "<Primary><Shift>s"},
        {{"Backspace", false, false, false, true}, "<Control>BackSpace"},
        {{"Delete", true, false, false, false}, "<Primary>Delete"},
        {{"+", true, false, false, false}, "<Primary>plus"},
        {{"Enter", false, false, true, false}, "<Alt>Return"},
        {{"Space", false, false, false, false}, "space"},
        {{"F5", false, false, false, false}, "F5"},
        {{"7", true, false, false, false}, "<Primary>7"},
    };
    for (const Row& row : rows) EXPECT_EQ(accelerator_text(row.accelerator), row.expected) << row.accelerator.key;
}

MenuItem command(std::string label, qel_core::menu::CommandId id,
                 qel_core::menu::StandardAction role = qel_core::menu::kNoStandardAction) {
    MenuAction action;
    action.label = std::move(label);
    action.command = id;
    action.standard_action = role;
    return MenuItem(std::move(action));
}

MenuItem submenu_of(MenuItem item) {
    qel_core::menu::MenuSubmenu submenu;
    submenu.title = "Menu";
    submenu.items.push_back(std::move(item));
    return MenuItem(std::move(submenu));
}

std::string attribute(GMenuModel* model, int index, const char* name) {
    char* value = nullptr;
    if (!g_menu_model_get_item_attribute(model, index, name, "s", &value)) return {};
    return qel::GMemory<char>(value).get();
}

TEST(MenuModel, SectionsSkipEmptyRunsAndStandardItemsUseGtkActions) {
    using qel_core::menu::StandardAction;
    MenuItem check = command("Sound", 4);
    check.action()->check_state = qel_core::menu::CheckState::On;
    MenuItem disabled = command("Later", 6);
    disabled.action()->enabled = false;
    const std::vector<MenuItem> items{
        MenuItem::separator(),
        MenuItem::separator(),
        command("A", 3),
        command("", 0, StandardAction::Copy),
        command("", 0, StandardAction::About),  // no action of its own: left out
        command("", 9, StandardAction::About),
        command("Nothing", 0),
        MenuItem::separator(),
        check,
        disabled,
    };
    ObjectRef group = ObjectRef::adopt(g_simple_action_group_new());
    ObjectRef model = build_menu_model(items, G_ACTION_MAP(group.get()));
    auto* root = model.as<GMenuModel>();
    ASSERT_EQ(g_menu_model_get_n_items(root), 2);
    ObjectRef first = ObjectRef::adopt(g_menu_model_get_item_link(root, 0, G_MENU_LINK_SECTION));
    auto* section = first.as<GMenuModel>();
    ASSERT_EQ(g_menu_model_get_n_items(section), 3);
    EXPECT_EQ(attribute(section, 0, "label"), "A");
    EXPECT_EQ(attribute(section, 0, "action"), "qelmenu.a3");
    EXPECT_EQ(attribute(section, 1, "label"), "Copy");
    EXPECT_EQ(attribute(section, 1, "action"), "clipboard.copy");
    EXPECT_EQ(attribute(section, 2, "label"), "About");
    EXPECT_EQ(attribute(section, 2, "action"), "qelmenu.a9");

    auto* actions = group.as<GActionGroup>();
    EXPECT_TRUE(g_action_group_has_action(actions, "a3"));
    qel::GVariantHandle state(g_action_group_get_action_state(actions, "a4"));
    ASSERT_TRUE(state);
    EXPECT_TRUE(g_variant_get_boolean(state.get()));
    EXPECT_FALSE(g_action_group_get_action_enabled(actions, "a6"));
}

TEST(MenuModel, ActivatingAnItemReportsItsCommandAndLeavesTheCheckMark) {
    std::vector<std::pair<std::uint64_t, qel_core::NativeEvent>> events;
    set_event_sink([&](std::uint64_t target, qel_core::NativeEvent e) { events.emplace_back(target, std::move(e)); });
    MenuItem check = command("Sound", 12);
    check.action()->check_state = qel_core::menu::CheckState::On;
    ObjectRef group = ObjectRef::adopt(g_simple_action_group_new());
    ObjectRef model = build_menu_model({submenu_of(check)}, G_ACTION_MAP(group.get()));
    g_action_group_activate_action(group.as<GActionGroup>(), "a12", nullptr);
    g_action_group_change_action_state(group.as<GActionGroup>(), "a12", g_variant_new_boolean(FALSE));
    replace_event_sink(nullptr);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, qel_core::kAppTarget);
    EXPECT_EQ(events[0].second.kind, qel_core::EventKind::MenuAction);
    EXPECT_EQ(*events[0].second.as<std::uint64_t>(), 12u);
    qel::GVariantHandle state(g_action_group_get_action_state(group.as<GActionGroup>(), "a12"));
    EXPECT_TRUE(g_variant_get_boolean(state.get()));
}

TEST(MenuModel, TheFirstPreferencesItemWithACommandIsTheApplicationsPreferences) {
    const auto preferences = qel_core::menu::StandardAction::Preferences;
    const std::vector<MenuItem> items{command("", 0, preferences), submenu_of(command("P", 5, preferences)),
                                      command("Q", 8, preferences)};
    EXPECT_EQ(find_preferences_command(items), 5u);
    EXPECT_EQ(find_preferences_command({command("x", 2)}), std::nullopt);
}

TEST(Presentations, AnswersFromResponsesAndChosenFiles) {
    EXPECT_EQ(alert_answer("0"), Response::button(0));
    EXPECT_EQ(alert_answer("+12"), Response::button(12));
    EXPECT_EQ(alert_answer("close"), Response::dismissed());
    EXPECT_EQ(alert_answer("1x"), Response::dismissed());
    EXPECT_EQ(alert_answer("99999999999999999999999"), Response::dismissed());
    EXPECT_EQ(alert_answer(""), Response::dismissed());

    EXPECT_EQ(file_chooser_answer({"/tmp/a.png", "/tmp/\u00e9.png"}),
              Response::paths({"/tmp/a.png", "/tmp/\u00e9.png"}));
    EXPECT_EQ(file_chooser_answer({}), Response::dismissed());
    // Replacing the bad byte would name a different file than the one chosen.
    EXPECT_EQ(file_chooser_answer({"/tmp/ok.png", "/tmp/bad\xff.png"}), Response::dismissed());
}

TEST(Shell, OnlyWebAndMailAddressesAreOpenedAndInvalidAppIdsFallBack) {
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "steam://run/1", "no scheme", ""}) {
        EXPECT_FALSE(open_uri(refused)) << refused;
    }
    EXPECT_EQ(application_id_from(std::nullopt), qel_spec::builtin_app_id());
    EXPECT_EQ(application_id_from(std::string("org.example.Game")), "org.example.Game");
    for (const char* invalid : {"", "nodots", "org..double", "org.example.bad!", "1org.example"}) {
        EXPECT_EQ(application_id_from(std::string(invalid)), qel_spec::builtin_app_id()) << invalid;
    }
}

TEST(IconCache, AFileIsRewrittenExactlyWhenItsContentDiffers) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "qel-icon-cache-test";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "qel-add-symbolic.symbolic.png";
    std::filesystem::remove(file);
    const std::vector<std::uint8_t> old_icon{1, 2, 3};
    const std::vector<std::uint8_t> new_icon{1, 2, 4, 5};
    EXPECT_EQ(store_if_different(file, old_icon), StoreResult::Written);
    EXPECT_EQ(store_if_different(file, old_icon), StoreResult::Unchanged);
    EXPECT_EQ(store_if_different(file, new_icon), StoreResult::Written);
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(stored, new_icon);
    EXPECT_EQ(store_if_different(dir / "missing" / "x.png", new_icon), StoreResult::Failed);

    const auto a = icon_cache_dir_for("/c", "/usr/bin/quindle");
    EXPECT_EQ(a, icon_cache_dir_for("/c", "/usr/bin/quindle"));
    EXPECT_NE(a, icon_cache_dir_for("/c", "/opt/quindle"));
    EXPECT_EQ(a.parent_path(), std::filesystem::path("/c/qel/symbolic"));
    EXPECT_EQ(a.filename().string().size(), 16u);
}

}  // namespace
}  // namespace qel_toolkit_gtk
