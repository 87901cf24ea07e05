#include "qel_core/menu/commands.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel_core/menu/menu.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/toolbar/toolbar.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"

namespace {

using qel_core::NodeId;
namespace tree = qel_core::tree;

TEST(StandardCommands, EachCommandIsMadeOnceAndRoutedToItsCallback) {
    qel_test::on_fresh_thread([] {
        std::uint64_t paste = qel_core::menu::standard_action_handler(qel_core::menu::StandardAction::Paste);
        EXPECT_EQ(qel_core::menu::standard_action_handler(qel_core::menu::StandardAction::Paste), paste);
        EXPECT_EQ(qel_core::menu::next_id(), paste + 1);  // made once
        std::vector<qel_core::menu::Command> commands{*qel_core::menu::lookup_command(paste)};
        EXPECT_EQ(qel_core::menu::standard_action_handler(qel_core::menu::StandardAction::Preferences),
                  qel_core::menu::standard_action_handler(qel_core::menu::StandardAction::Cut));
        std::uint64_t redo = qel_core::menu::standard_toggle_handler(true);
        EXPECT_NE(redo, qel_core::menu::standard_toggle_handler(false));

        std::vector<std::string> heard;
        (*commands[0])();  // no callback installed yet: nothing happens
        qel_core::set_standard_callback(
            qel_core::StandardSlot::Action,
            std::make_shared<const std::function<void(std::uint8_t)>>(
                [&](std::uint8_t kind) { heard.push_back("action " + std::to_string(kind)); }));
        qel_core::set_standard_callback(
            qel_core::StandardSlot::Toggle,
            std::make_shared<const std::function<void(std::uint8_t)>>([&](std::uint8_t flag) {
                heard.push_back("toggle " + std::to_string(flag));
                // A callback may replace itself while it runs.
                qel_core::set_standard_callback(qel_core::StandardSlot::Toggle, nullptr);
            }));
        (*commands[0])();
        EXPECT_TRUE(qel_core::invoke_standard_toggle(1));
        EXPECT_FALSE(qel_core::invoke_standard_toggle(1));
        EXPECT_EQ(heard, (std::vector<std::string>{"action 2", "toggle 1"}));
    });
}

TEST(SearchFields, TheLatestRegistrationUnderTheActiveScopeWins) {
    qel_test::on_fresh_thread([] {
        NodeId scope_a{1, 1};
        NodeId scope_b{1, 2};
        NodeId active = scope_b;
        qel_core::command_services().active_window_scope = [&] { return active; };
        auto in_scope = [](NodeId scope, auto body) {
            qel_core::toolbar::with_frame(
                qel_core::toolbar::ScopeFrame{scope, scope, nullptr, qel_core::toolbar::ToolbarPlacement::Default},
                body);
        };
        NodeId first{1, 10};
        NodeId second{1, 11};
        in_scope(scope_a, [&] { qel_core::register_search_field(first); });
        EXPECT_EQ(qel_core::search_field_for_active_window(), std::nullopt);
        in_scope(scope_b, [&] { qel_core::register_search_field(first); });  // moves to scope B
        active = scope_a;
        EXPECT_EQ(qel_core::search_field_for_active_window(), std::nullopt);
        active = scope_b;
        EXPECT_EQ(qel_core::search_field_for_active_window(), first);
        in_scope(scope_b, [&] { qel_core::register_search_field(second); });
        EXPECT_EQ(qel_core::search_field_for_active_window(), second);
        qel_core::unregister_search_field(second);
        EXPECT_EQ(qel_core::search_field_for_active_window(), first);
    });
}

TEST(SearchFields, InputTextSetsTheFieldAndReportsTyping) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId root = recording.make_root();
        NodeId field = tree::mount_element(root, "qel.text_field", {}, {});
        std::vector<std::string> typed;
        tree::add_event_handler(field, tree::make_handler([&](const qel_core::NativeEvent& e) {
                                    if (const auto* text = e.as<std::string>()) typed.push_back(*text);
                                }));
        qel_core::register_search_field(field);  // no services: the root is the scope of both
        EXPECT_EQ(qel_core::search_field_for_active_window(), field);
        qel_core::input_text(field, "queen");
        EXPECT_EQ(typed, std::vector<std::string>{"queen"});
        ASSERT_FALSE(recording.at(field).updates.empty());
        EXPECT_EQ(recording.at(field).updates.back().get<tree::TextFieldTextUpdate>().text, "queen");
    });
}

}  // namespace
