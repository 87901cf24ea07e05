#include "qel_core/menu/menu.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "../src/menu_part.hpp"
#include "qel/testing/capture_logger.hpp"
#include "qel_core/menu/commands.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/windows/windows.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"

namespace {

using qel_core::EventKind;
using qel_core::NativeEvent;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
namespace menu = qel_core::menu;
namespace windows = qel_core::windows;
namespace tree = qel_core::tree;
using menu::CommandId;
using menu::MenuAction;
using menu::MenuItem;
using menu::MenuSubmenu;
using menu::StandardAction;
using menu::StandardMenu;

menu::Command counting(int& runs) {
    return std::make_shared<const std::function<void()>>([&runs] { ++runs; });
}

std::uint8_t code(StandardAction action) { return static_cast<std::uint8_t>(action); }

MenuItem action(std::string label, CommandId command = 0, StandardAction standard = menu::kNoStandardAction) {
    MenuAction item;
    item.label = std::move(label);
    item.command = command;
    item.standard_action = standard;
    return MenuItem{std::move(item)};
}

MenuItem submenu(std::string title, std::vector<MenuItem> items = {}, StandardMenu kind = menu::kNotStandardMenu) {
    return MenuItem{MenuSubmenu{std::move(title), std::move(items), kind}};
}

const MenuSubmenu& sub(const MenuItem& item) {
    const MenuSubmenu* found = item.submenu();
    if (found == nullptr) throw std::runtime_error("not a submenu");
    return *found;
}

const MenuAction& act(const MenuItem& item) {
    const MenuAction* found = item.action();
    if (found == nullptr) throw std::runtime_error("not an action");
    return *found;
}

std::vector<std::string> titles(const std::vector<MenuItem>& bar) {
    std::vector<std::string> out;
    for (const MenuItem& item : bar) out.push_back(item.submenu() != nullptr ? item.submenu()->title : "<item>");
    return out;
}

std::vector<std::uint8_t> standard_actions(const std::vector<MenuItem>& items) {
    std::vector<std::uint8_t> out;
    for (const MenuItem& item : items)
        out.push_back(item.action() != nullptr ? code(item.action()->standard_action) : 254);
    return out;
}

std::string tr(std::string_view key) { return qel_localization::tr(key); }

// --- the command registry -------------------------------------------------------------------------

TEST(MenuCommands, IdsStartAtOneShareTheCounterAndSkipZeroOnWrap) {
    on_fresh_thread([] {
        int runs = 0;
        CommandId first = menu::register_command(counting(runs));
        CommandId handle = menu::next_id();  // a toolbar handle taken in between
        CommandId second = menu::register_command(counting(runs));
        EXPECT_EQ(first, 1u);
        EXPECT_EQ(handle, 2u);
        EXPECT_EQ(second, 3u);

        menu::menu_part().next_id = std::numeric_limits<CommandId>::max();
        EXPECT_EQ(menu::next_id(), std::numeric_limits<CommandId>::max());
        EXPECT_EQ(menu::next_id(), 1u);
    });
}

TEST(MenuCommands, MissingCommandsWarnAndRunNothingDirectlyAndThroughTheSettlePass) {
    on_fresh_thread([] {
        qel::testing::CaptureLogger* logs = qel::testing::CaptureLogger::install();
        ASSERT_NE(logs, nullptr);
        logs->clear();
        RecordingTree::install().make_root();
        int runs = 0;
        CommandId gone = menu::register_command(counting(runs));
        CommandId live = menu::register_command(counting(runs));
        menu::unregister_command(gone);

        menu::activate_item(0);
        menu::activate_item(gone);
        tree::dispatch_event(qel_core::kAppTarget, NativeEvent{EventKind::MenuAction, std::uint64_t{0}});
        tree::dispatch_event(qel_core::kAppTarget, NativeEvent{EventKind::MenuAction, gone});
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(logs->count(qel::log::Level::Warn, "menu action 0 has no handler"), 2u);
        EXPECT_EQ(logs->count(qel::log::Level::Warn, "menu action " + std::to_string(gone) + " has no handler"), 2u);

        menu::activate_item(live);
        tree::dispatch_event(qel_core::kAppTarget, NativeEvent{EventKind::MenuAction, live});
        EXPECT_EQ(runs, 2);
    });
}

TEST(MenuCommands, OwnedCommandLeavesWithItsOwner) {
    on_fresh_thread([] {
        int runs = 0;
        qel_reactive::OwnerKey owner = qel_reactive::create_root_owner();
        CommandId id = qel_reactive::with_owner(owner, [&] { return menu::register_owned_command(counting(runs)); });
        EXPECT_TRUE(menu::lookup_command(id).has_value());
        qel_reactive::dispose_owner(owner);
        EXPECT_FALSE(menu::lookup_command(id).has_value());

        // Registered under an owner that is already gone: it simply stays.
        qel_reactive::OwnerKey dead = qel_reactive::create_root_owner();
        qel_reactive::dispose_owner(dead);
        CommandId kept = qel_reactive::with_owner(dead, [&] { return menu::register_owned_command(counting(runs)); });
        EXPECT_TRUE(menu::lookup_command(kept).has_value());
    });
}

TEST(MenuCommands, RekeyMovesTheCommandAndDropsTheTargetsOld) {
    on_fresh_thread([] {
        int a_runs = 0;
        int b_runs = 0;
        CommandId a = menu::register_command(counting(a_runs));
        CommandId b = menu::register_command(counting(b_runs));
        menu::rekey_command(a, b);
        EXPECT_FALSE(menu::lookup_command(a).has_value());
        menu::activate_item(b);
        EXPECT_EQ(a_runs, 1);
        EXPECT_EQ(b_runs, 0);

        // A source without a command changes nothing.
        menu::rekey_command(a, b);
        menu::activate_item(b);
        EXPECT_EQ(a_runs, 2);
    });
}

TEST(MenuCommands, ACommandThatUnregistersItselfStillCompletes) {
    on_fresh_thread([] {
        CommandId self = 0;
        std::vector<std::string> steps;
        auto text = std::make_shared<std::string>("captured");
        self = menu::register_command(std::make_shared<const std::function<void()>>([&steps, &self, text] {
            steps.push_back("start");
            menu::unregister_command(self);
            steps.push_back("after " + *text);  // the closure's captures are still alive
        }));
        menu::activate_item(self);
        EXPECT_EQ(steps, (std::vector<std::string>{"start", "after captured"}));
        EXPECT_FALSE(menu::lookup_command(self).has_value());
    });
}

TEST(MenuCommands, EffectsTriggeredByACommandRunOnceAfterIt) {
    on_fresh_thread([] {
        qel_reactive::Signal<int> value{0};
        std::vector<int> seen;
        qel_reactive::Effect effect([&] { seen.push_back(value.get()); });
        qel_reactive::flush();
        seen.clear();
        CommandId id = menu::register_command(std::make_shared<const std::function<void()>>([&] {
            value.set(1);
            value.set(2);
            EXPECT_TRUE(seen.empty());
        }));
        menu::activate_item(id);
        EXPECT_EQ(seen, (std::vector<int>{2}));
    });
}

// --- the standard menus ---------------------------------------------------------------------------

TEST(MenuBar, StyleOneWithNoAppMenusGivesEditViewAndHelp) {
    on_fresh_thread([] {
        std::vector<MenuItem> bar = menu::menu_bar_with_standard_menus(menu::MenuBarStyle::Help, {});
        ASSERT_EQ(titles(bar), (std::vector<std::string>{tr("qel_edit"), tr("qel_view"), tr("qel_help")}));
        EXPECT_EQ(standard_actions(sub(bar[0]).items),
                  (std::vector<std::uint8_t>{code(StandardAction::Undo), code(StandardAction::Redo), 254,
                                             code(StandardAction::Cut), code(StandardAction::Copy),
                                             code(StandardAction::Paste), code(StandardAction::Delete),
                                             code(StandardAction::SelectAll)}));
        EXPECT_TRUE(sub(bar[0]).items[2].is_separator());
        EXPECT_EQ(standard_actions(sub(bar[1]).items), (std::vector<std::uint8_t>{code(StandardAction::Fullscreen)}));
        ASSERT_EQ(standard_actions(sub(bar[2]).items), (std::vector<std::uint8_t>{code(StandardAction::About)}));
        const MenuAction& about = act(sub(bar[2]).items[0]);
        EXPECT_EQ(about.command, 0u);
        EXPECT_EQ(about.label, "");
        EXPECT_TRUE(about.enabled);
        EXPECT_EQ(about.check_state, menu::CheckState::None);
        for (const MenuItem& built_in : bar) EXPECT_EQ(sub(built_in).kind, menu::kNotStandardMenu);

        // Registered about and check-for-updates commands reach the built-in Help menu.
        windows::set_about_command(41);
        windows::set_check_for_updates_command(42);
        bar = menu::menu_bar_with_standard_menus(menu::MenuBarStyle::HelpOnly, {});
        const MenuSubmenu& help = sub(bar.back());
        ASSERT_EQ(help.items.size(), 2u);
        EXPECT_EQ(act(help.items[0]).command, 41u);
        EXPECT_EQ(act(help.items[1]).command, 42u);
        EXPECT_EQ(act(help.items[1]).standard_action, StandardAction::CheckForUpdates);
    });
}

TEST(MenuBar, StyleZeroPutsWindowBeforeAnEmptyHelp) {
    on_fresh_thread([] {
        windows::set_about_command(41);
        for (bool by_kind : {true, false}) {
            MenuItem window = by_kind ? submenu("Arrange", {action("Tile")}, StandardMenu::Window)
                                      : submenu(" " + tr("qel_window"), {action("Tile")});
            std::vector<MenuItem> bar = menu::menu_bar_with_standard_menus(menu::MenuBarStyle::WindowAndHelp,
                                                                           {window, submenu("Tools"), submenu("Go")});
            std::string window_title = by_kind ? "Arrange" : " " + tr("qel_window");
            EXPECT_EQ(titles(bar), (std::vector<std::string>{tr("qel_edit"), tr("qel_view"), "Tools", "Go",
                                                             window_title, tr("qel_help")}));
            EXPECT_TRUE(sub(bar.back()).items.empty());
        }
    });
}

TEST(MenuBar, OtherStylesTrailWithHelpOnlyOrExtraAndHelp) {
    on_fresh_thread([] {
        std::vector<MenuItem> app = {submenu("Arrange", {}, StandardMenu::Window), submenu("Tools"),
                                     submenu("More", {}, StandardMenu::Extra)};
        // Window is not trailing here: it keeps its place among the unconsumed app menus, after Help.
        EXPECT_EQ(
            titles(menu::menu_bar_with_standard_menus(menu::MenuBarStyle::Help, app)),
            (std::vector<std::string>{tr("qel_edit"), tr("qel_view"), "Tools", tr("qel_help"), "Arrange", "More"}));
        EXPECT_EQ(
            titles(menu::menu_bar_with_standard_menus(menu::MenuBarStyle::ExtraAndHelp, app)),
            (std::vector<std::string>{tr("qel_edit"), tr("qel_view"), "Tools", "More", tr("qel_help"), "Arrange"}));
        // A menu merely titled like Extra is not taken for it: Extra has no title.
        EXPECT_EQ(titles(menu::menu_bar_with_standard_menus(menu::MenuBarStyle::ExtraAndHelp, {submenu("Extra")})),
                  (std::vector<std::string>{tr("qel_edit"), tr("qel_view"), "Extra", tr("qel_help")}));
    });
}

TEST(MenuBar, TitleMatchingAndKindPrecedence) {
    on_fresh_thread([] {
        const std::string edit = tr("qel_edit");
        std::string fancy = "\u00a0 &" + edit + "\t";
        for (char& c : fancy) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

        std::vector<MenuItem> bar =
            menu::menu_bar_with_standard_menus(menu::MenuBarStyle::Help, {submenu(fancy, {action("Mine")})});
        ASSERT_EQ(titles(bar), (std::vector<std::string>{fancy, tr("qel_view"), tr("qel_help")}));
        EXPECT_EQ(sub(bar[0]).items.size(), 1u);

        // A menu of kind Edit wins over one titled Edit, which stays among the app's menus.
        bar = menu::menu_bar_with_standard_menus(
            menu::MenuBarStyle::Help,
            {submenu(edit, {action("Titled")}), submenu("Bearbeiten", {action("Kind")}, StandardMenu::Edit)});
        EXPECT_EQ(titles(bar), (std::vector<std::string>{"Bearbeiten", tr("qel_view"), edit, tr("qel_help")}));

        // A File menu appears only when the app brings one; loose actions sit among the app's menus.
        bar = menu::menu_bar_with_standard_menus(menu::MenuBarStyle::Help, {action("Loose"), submenu(tr("qel_file"))});
        EXPECT_EQ(titles(bar),
                  (std::vector<std::string>{tr("qel_file"), edit, tr("qel_view"), "<item>", tr("qel_help")}));
    });
}

TEST(MenuLabels, NormaliseRemovesAmpersandsTrimsUnicodeSpaceAndFoldsCase) {
    struct Case {
        std::string_view label;
        std::string_view normalised;
    };
    const Case cases[] = {
        {"&Edit", "edit"},
        {"  E&d&it \t", "edit"},
        {"\u2003\u00a0Help\u3000", "help"},  // em space, no-break space, ideographic space
        {"& &", ""},
        {"", ""},
        {"ÉDITION", "édition"},
        {"İ", "i\u0307"},              // full case mapping, not the Turkish rule
        {"Save  As", "save  as"},      // inner space is kept
        {"\xff\xfe", "\ufffd\ufffd"},  // bytes that are not UTF-8 do not break the comparison
    };
    for (const Case& c : cases) EXPECT_EQ(menu::normalise_label(c.label), c.normalised) << c.label;
    EXPECT_TRUE(menu::labels_match("&File ", "file"));
    EXPECT_FALSE(menu::labels_match("Fi le", "file"));
}

// --- installing app menus -------------------------------------------------------------------------

TEST(AppMenus, PreferencesGoesToTheFirstSubmenuOrTheTopLevel) {
    on_fresh_thread([] {
        RecordingTree& recording = RecordingTree::install();
        recording.make_root();
        windows::set_preferences_command(77);

        menu::apply_app_menus({action("Open", 0)});
        ASSERT_EQ(recording.menu_bar.size(), 2u);
        const MenuAction& prefs = act(recording.menu_bar[1]);
        EXPECT_EQ(prefs.command, 77u);
        EXPECT_EQ(prefs.standard_action, StandardAction::Preferences);
        EXPECT_EQ(prefs.label, "");
        ASSERT_TRUE(prefs.accelerator.has_value());
        EXPECT_EQ(*prefs.accelerator, (menu::Accelerator{",", true, false, false, false}));

        menu::apply_app_menus({action("Loose"), submenu("App", {action("Open")}), submenu("Tools")});
        const std::vector<MenuItem>& bar = recording.menu_bar;
        ASSERT_EQ(bar.size(), 3u);
        ASSERT_EQ(sub(bar[1]).items.size(), 3u);
        EXPECT_TRUE(sub(bar[1]).items[1].is_separator());
        EXPECT_EQ(act(sub(bar[1]).items[2]).command, 77u);
        EXPECT_TRUE(sub(bar[2]).items.empty());

        // An app's own Preferences item gets the command when it has none; nothing is added.
        menu::apply_app_menus(
            {submenu("App", {submenu("Deep", {action("Settings", 0, StandardAction::Preferences)})})});
        ASSERT_EQ(sub(recording.menu_bar[0]).items.size(), 1u);
        EXPECT_EQ(act(sub(sub(recording.menu_bar[0]).items[0]).items[0]).command, 77u);
    });
}

TEST(AppMenus, AboutAndUpdatesFillExistingItemsOrJoinTheHelpMenu) {
    on_fresh_thread([] {
        RecordingTree& recording = RecordingTree::install();
        recording.make_root();
        windows::set_about_command(50);
        windows::set_check_for_updates_command(51);

        // Existing items take the ids; nothing is appended.
        menu::apply_app_menus({submenu("App", {action("About Me", 0, StandardAction::About)}),
                               submenu(tr("qel_help"), {action("Updates", 9, StandardAction::CheckForUpdates)})});
        EXPECT_EQ(act(sub(recording.menu_bar[0]).items[0]).command, 50u);
        ASSERT_EQ(sub(recording.menu_bar[1]).items.size(), 1u);
        EXPECT_EQ(act(sub(recording.menu_bar[1]).items[0]).command, 9u);

        // The Help menu is found by kind, or by the exact localised title only.
        const std::string help = tr("qel_help");
        std::string lower = help;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        ASSERT_NE(lower, help);
        struct Case {
            MenuItem menu;
            bool gets_items;
        };
        const Case cases[] = {
            {submenu(help), true},        {submenu("Support", {}, StandardMenu::Help), true},
            {submenu(lower), false},      {submenu(help + " "), false},
            {submenu("&" + help), false},
        };
        for (const Case& c : cases) {
            menu::apply_app_menus({submenu("App"), c.menu});
            const MenuSubmenu& found = sub(recording.menu_bar[1]);
            if (c.gets_items) {
                ASSERT_EQ(found.items.size(), 2u) << found.title;
                EXPECT_EQ(act(found.items[0]).standard_action, StandardAction::About);
                EXPECT_EQ(act(found.items[0]).command, 50u);
                EXPECT_EQ(act(found.items[1]).standard_action, StandardAction::CheckForUpdates);
                EXPECT_EQ(act(found.items[1]).command, 51u);
            } else {
                EXPECT_TRUE(found.items.empty()) << found.title;
            }
            EXPECT_TRUE(sub(recording.menu_bar[0]).items.empty());
        }
    });
}

TEST(AppMenus, SameStructureTwiceKeepsTheNativeIds) {
    on_fresh_thread([] {
        RecordingTree& recording = RecordingTree::install();
        recording.make_root();
        int first_runs = 0;
        int second_runs = 0;
        auto build = [](int& runs) {
            CommandId open = menu::register_command(counting(runs));
            CommandId close = menu::register_command(counting(runs));
            return std::vector<MenuItem>{
                submenu("File", {action("Open", open), submenu("Recent", {action("Close", close)})})};
        };

        std::vector<MenuItem> first = build(first_runs);
        CommandId open_id = act(sub(first[0]).items[0]).command;
        CommandId close_id = act(sub(sub(first[0]).items[1]).items[0]).command;
        menu::apply_app_menus(first);
        ASSERT_EQ(recording.menu_bar_calls, 1u);

        std::vector<MenuItem> second = build(second_runs);
        CommandId new_open = act(sub(second[0]).items[0]).command;
        menu::apply_app_menus(second);
        EXPECT_EQ(recording.menu_bar_calls, 1u);
        EXPECT_EQ(menu::app_menus_snapshot(), first);  // same ids as the native side has
        EXPECT_FALSE(menu::lookup_command(new_open).has_value());

        menu::activate_item(open_id);
        menu::activate_item(close_id);
        EXPECT_EQ(first_runs, 0);
        EXPECT_EQ(second_runs, 2);
    });
}

TEST(AppMenus, AStructuralChangeRemovesStaleCommandsButKeepsSharedOnes) {
    on_fresh_thread([] {
        RecordingTree& recording = RecordingTree::install();
        recording.make_root();
        int runs = 0;
        CommandId cut = menu::standard_action_handler(menu::StandardAction::Cut);
        CommandId undo = menu::standard_toggle_handler(false);
        CommandId prefs = menu::register_command(counting(runs));
        windows::set_preferences_command(prefs);
        CommandId stale = menu::register_command(counting(runs));
        CommandId both = menu::register_command(counting(runs));

        menu::apply_app_menus(
            {submenu("Edit", {action("Cut", cut), action("Undo", undo), action("Old", stale), action("Both", both)})});
        ASSERT_EQ(recording.menu_bar_calls, 1u);
        ASSERT_EQ(act(sub(recording.menu_bar[0]).items.back()).command, prefs);

        CommandId fresh = menu::register_command(counting(runs));
        menu::apply_app_menus({submenu("Edit", {action("New", fresh), action("Both", both)})});
        EXPECT_EQ(recording.menu_bar_calls, 2u);
        EXPECT_FALSE(menu::lookup_command(stale).has_value());
        for (CommandId kept : {cut, undo, prefs, both, fresh})
            EXPECT_TRUE(menu::lookup_command(kept).has_value()) << kept;
        EXPECT_EQ(menu::app_menus_snapshot(), recording.menu_bar);

        // Repeated rebuilds with a changing structure do not grow the registry.
        for (int round = 0; round < 3; ++round) {
            CommandId a = menu::register_command(counting(runs));
            CommandId b = menu::register_command(counting(runs));
            menu::apply_app_menus({submenu("Edit", {action("R" + std::to_string(round), a), action("B", b)})});
            EXPECT_EQ(menu::menu_part().commands.borrow_mut()->size(), 6u + 3u);  // six shared, prefs, a, b
        }
    });
}

TEST(AppMenus, AnItemGainingItsCommandIsSentToTheNativeSide) {
    on_fresh_thread([] {
        RecordingTree& recording = RecordingTree::install();
        recording.make_root();
        // The app's About item exists before the about window is registered.
        menu::apply_app_menus({submenu("App", {action("About", 0, StandardAction::About)})});
        ASSERT_EQ(recording.menu_bar_calls, 1u);

        int runs = 0;
        windows::set_about_command(menu::register_command(counting(runs)));
        menu::refresh_app_menus();
        EXPECT_EQ(recording.menu_bar_calls, 2u);
        CommandId sent = act(sub(recording.menu_bar[0]).items[0]).command;
        EXPECT_EQ(sent, windows::about_command());
        menu::activate_item(sent);
        EXPECT_EQ(runs, 1);
    });
}

TEST(AppMenus, RefreshWithNothingInstalledDoesNothing) {
    on_fresh_thread([] {
        RecordingTree& recording = RecordingTree::install();
        recording.make_root();
        windows::set_preferences_command(5);
        menu::refresh_app_menus();
        EXPECT_EQ(recording.menu_bar_calls, 0u);
        EXPECT_TRUE(menu::app_menus_snapshot().empty());

        // Once menus are installed, a refresh adds the items of newly registered windows.
        menu::apply_app_menus({submenu("App"), submenu(tr("qel_help"))});
        windows::set_about_command(6);
        menu::refresh_app_menus();
        EXPECT_EQ(recording.menu_bar_calls, 2u);
        ASSERT_EQ(sub(recording.menu_bar[1]).items.size(), 1u);
        EXPECT_EQ(act(sub(recording.menu_bar[1]).items[0]).command, 6u);
        EXPECT_EQ(sub(recording.menu_bar[0]).items.size(), 2u);  // separator and Preferences, not twice
    });
}

}  // namespace
