#include "qel_core/input/shortcuts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../src/menu_part.hpp"
#include "../src/shortcuts_part.hpp"
#include "qel_core/menu/menu.hpp"
#include "qel_core/environment/urls.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"

namespace {

namespace menu = qel_core::menu;
namespace shortcuts = qel_core::shortcuts;
using menu::MenuItem;
using Strings = std::vector<std::string>;

class LauncherTree : public qel_test::RecordingTree {
public:
    std::vector<std::vector<MenuItem>> launcher_menus;
    void set_app_menu(std::vector<MenuItem> items) override { launcher_menus.push_back(std::move(items)); }
};

// An item as text: "shortcut:<url>" for shortcut items, the label of other actions, "---" for a
// separator.
std::string describe_menu(const MenuItem& item) {
    if (item.is_separator()) return "---";
    const menu::MenuAction* action = item.action();
    if (action == nullptr) return "<submenu>";
    return action->element_id.value_or(action->label);
}

Strings describe_menu(const std::vector<MenuItem>& items) {
    Strings out;
    for (const MenuItem& item : items) out.push_back(describe_menu(item));
    return out;
}

MenuItem app_item(std::string label) {
    menu::MenuAction action;
    action.label = std::move(label);
    return MenuItem{std::move(action)};
}

void add_shortcut(std::string url, std::string title) {
    shortcuts::shortcuts_part().shortcuts.borrow_mut()->push_back({std::move(url), std::move(title)});
}

bool installed_flag() { return menu::menu_part().launcher_menu_installed; }

TEST(LauncherMenu, NothingToShowSendsNothing) {
    qel_test::on_fresh_thread([] {
        auto& tree = qel_test::RecordingTree::install_as<LauncherTree>();
        menu::rebuild_launcher_menu();
        menu::rebuild_launcher_menu();
        EXPECT_TRUE(tree.launcher_menus.empty());
        EXPECT_FALSE(installed_flag());
    });
}

TEST(LauncherMenu, ShortcutsComeFirstAndASeparatorOnlyWhenBothKindsAreThere) {
    struct Case {
        std::string name;
        Strings shortcut_urls;
        Strings app_items;
        Strings expected;
    };
    const std::vector<Case> cases = {
        {"shortcuts only", {"app://a", "app://b"}, {}, {"shortcut:app://a", "shortcut:app://b"}},
        {"launcher items only", {}, {"New Window"}, {"New Window"}},
        {"both", {"app://a"}, {"New Window", "Pause"}, {"shortcut:app://a", "---", "New Window", "Pause"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qel_test::on_fresh_thread([&] {
            auto& tree = qel_test::RecordingTree::install_as<LauncherTree>();
            for (const std::string& url : c.shortcut_urls) add_shortcut(url, "Title " + url);
            for (const std::string& label : c.app_items)
                menu::menu_part().launcher_items.borrow_mut()->push_back(app_item(label));
            menu::rebuild_launcher_menu();
            ASSERT_EQ(tree.launcher_menus.size(), 1u);
            EXPECT_EQ(describe_menu(tree.launcher_menus[0]), c.expected);
            EXPECT_TRUE(installed_flag());
        });
    }
}

TEST(LauncherMenu, AnEmptyListIsSentOnceToClearAnInstalledMenu) {
    qel_test::on_fresh_thread([] {
        auto& tree = qel_test::RecordingTree::install_as<LauncherTree>();
        menu::menu_part().launcher_items.borrow_mut()->push_back(app_item("Pause"));
        menu::rebuild_launcher_menu();
        ASSERT_TRUE(installed_flag());

        menu::menu_part().launcher_items.borrow_mut()->clear();
        menu::rebuild_launcher_menu();
        ASSERT_EQ(tree.launcher_menus.size(), 2u);
        EXPECT_TRUE(tree.launcher_menus[1].empty());
        EXPECT_FALSE(installed_flag());

        menu::rebuild_launcher_menu();
        EXPECT_EQ(tree.launcher_menus.size(), 2u);
    });
}

TEST(LauncherShortcuts, ItemsAreActionsWhoseCommandPostsTheUrl) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree::install();
        add_shortcut("game:new", "New Game");
        add_shortcut("game:scores", "Scores");
        add_shortcut("game:new", "Start Over");
        std::vector<MenuItem> items = shortcuts::launcher_shortcut_items();
        ASSERT_EQ(items.size(), 3u);

        menu::MenuAction expected;
        expected.label = "New Game";
        expected.element_id = "shortcut:game:new";
        expected.command = shortcuts::command_for_url("game:new");
        EXPECT_NE(expected.command, 0u);
        EXPECT_EQ(items[0], MenuItem{expected});
        EXPECT_EQ(expected.standard_action, menu::kNoStandardAction);
        EXPECT_EQ(expected.check_state, menu::CheckState::None);

        // One command per distinct URL, whatever the title.
        EXPECT_EQ(items[2].action()->command, expected.command);
        EXPECT_EQ(items[2].action()->label, "Start Over");
        EXPECT_NE(items[1].action()->command, expected.command);
        EXPECT_EQ(shortcuts::shortcuts_part().url_commands.borrow_mut()->size(), 2u);
        // A second build reuses the cached commands.
        EXPECT_EQ(shortcuts::launcher_shortcut_items(), items);
        EXPECT_EQ(shortcuts::shortcuts_part().url_commands.borrow_mut()->size(), 2u);

        Strings offered;
        qel_core::urls::add_url_handler([&](const std::string& address) {
            offered.push_back(address);
            return true;
        });
        menu::activate_item(items[1].action()->command);
        menu::activate_item(items[0].action()->command);
        qel_core::urls::drain_urls();
        EXPECT_EQ(offered, (Strings{"game:scores", "game:new"}));
    });
}

TEST(LauncherShortcuts, TableEntriesFollowTheRunTimeOnesWithLocalisedTitles) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree::install();
        const std::vector<shortcuts::LAUNCHER_SHORTCUTS::Record> table = {
            {{"app://help", "qel_help"}, {"app://edit", "qel_edit"}},
            {},
            {{"app://view", "qel_view"}},
        };
        std::vector<MenuItem> items = shortcuts::shortcut_items({{"app://mine", "Mine"}}, table);
        EXPECT_EQ(describe_menu(items), (Strings{"shortcut:app://mine", "shortcut:app://help", "shortcut:app://edit",
                                                 "shortcut:app://view"}));
        Strings labels;
        for (const MenuItem& item : items) labels.push_back(item.action()->label);
        EXPECT_EQ(labels, (Strings{"Mine", qel_localization::tr("qel_help"), qel_localization::tr("qel_edit"),
                                   qel_localization::tr("qel_view")}));
        EXPECT_NE(labels[1], "qel_help");
        EXPECT_EQ(items[1].action()->command, shortcuts::command_for_url("app://help"));
    });
}

}  // namespace
