#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "qel_core/input/events.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/actions.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace {

using qel_core::NodeId;
using qel_pieces::Action;
using qel_pieces::ElementId;
using qel_pieces::Source;
using qel_pieces::Text;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
using qel_test::with_tree;
namespace leaves = qel_pieces::leaves;

qel_core::NativeEvent press() { return qel_core::NativeEvent::simple(qel_core::EventKind::ButtonPressed); }

TEST(Action, RunsOnlyWhileItsOwnerLivesAndItIsEnabled) {
    on_fresh_thread([] {
        RecordingTree::install();
        qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
        int runs = 0;
        qel_reactive::Signal<bool> enabled{true};
        Action action = qel_reactive::with_owner(owner, [&] {
            return Action(ElementId::from_static("game.undo"), qel_pieces::text_from_str("Undo"), [&] { ++runs; });
        });
        action.enabled = Source<bool>::from_fn([enabled] { return enabled.get(); });

        // Activating inside an effect subscribes it to nothing the action reads.
        int effect_runs = 0;
        qel_reactive::create_render_effect([&] {
            ++effect_runs;
            action.activate();
        });
        EXPECT_EQ(runs, 1);
        enabled.set(false);
        qel_reactive::flush_now();
        EXPECT_EQ(effect_runs, 1);

        EXPECT_FALSE(action.activate());
        enabled.set(true);
        EXPECT_TRUE(action.activate());
        EXPECT_EQ(runs, 2);

        Action copy = action;
        EXPECT_TRUE(copy.id.is_static());
        qel_reactive::dispose_owner(owner);
        EXPECT_FALSE(action.activate());
        EXPECT_FALSE(copy.activate());
        EXPECT_EQ(runs, 2);
    });
}

TEST(ActionButton, CarriesIdIconAndGoesQuietOnceTheOwnerIsGone) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
        qel_reactive::Signal<std::string> title{"Hint"};
        qel_reactive::Signal<bool> enabled{true};
        int runs = 0;
        Action action = qel_reactive::with_owner(owner, [&] {
            return Action(ElementId(std::string("game.hint")), Text::dynamic([title] { return title.get(); }),
                          [&] { ++runs; });
        });
        action.enabled = Source<bool>::from_fn([enabled] { return enabled.get(); });
        action.icon = std::string("lightbulb");

        NodeId button = qel_pieces::build_with_modifiers(action.into_button(), root);
        const auto* props = recording.props_as<leaves::ButtonProps>(button);
        ASSERT_NE(props, nullptr);
        EXPECT_EQ(props->title, "Hint");
        EXPECT_EQ(props->icon, leaves::Icon{std::string("lightbulb")});
        EXPECT_EQ(qel_core::tree::find_by_id("game.hint"), button);

        recording.dispatch(button, press());
        EXPECT_EQ(runs, 1);
        enabled.set(false);
        qel_reactive::flush_now();
        EXPECT_EQ(recording.props_as<leaves::ButtonProps>(button)->enabled, 1);
        ASSERT_FALSE(recording.at(button).updates.empty());
        EXPECT_EQ(std::get<leaves::ButtonUpdate::Enabled>(
                      recording.at(button).updates.back().get<leaves::ButtonUpdate>().change)
                      .enabled,
                  0);
        recording.dispatch(button, press());
        EXPECT_EQ(runs, 1);

        enabled.set(true);
        qel_reactive::flush_now();
        qel_reactive::dispose_owner(owner);
        recording.dispatch(button, press());
        EXPECT_EQ(runs, 1);
        title.set("Other");
        qel_reactive::flush_now();
        // A button with an icon sends its title together with the icon.
        const auto& change = recording.at(button).updates.back().get<leaves::ButtonUpdate>().change;
        const auto* with_icon = std::get_if<leaves::ButtonUpdate::TitleAndIcon>(&change);
        ASSERT_NE(with_icon, nullptr);
        EXPECT_EQ(with_icon->title, "");

        // A built-in symbol, and no icon at all.
        Action symbol(ElementId::from_static("a.symbol"), qel_pieces::text_from_str("S"), [] {});
        symbol.icon = std::uint8_t{4};
        NodeId with_symbol = qel_pieces::build_with_modifiers(symbol.into_button(), root);
        EXPECT_EQ(recording.props_as<leaves::ButtonProps>(with_symbol)->icon, leaves::Icon{std::uint8_t{4}});
        Action plain(ElementId::from_static("a.plain"), qel_pieces::text_from_str("P"), [] {});
        NodeId without = qel_pieces::build_with_modifiers(plain.into_button(), root);
        EXPECT_FALSE(recording.props_as<leaves::ButtonProps>(without)->icon.present());
        EXPECT_EQ(recording.at(without).element_id, "a.plain");
    });
}

}  // namespace
