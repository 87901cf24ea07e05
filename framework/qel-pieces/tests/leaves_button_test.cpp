#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel_core/input/events.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace {

using qel_core::NodeId;
using qel_pieces::Source;
using qel_pieces::Text;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
using qel_test::with_tree;
namespace leaves = qel_pieces::leaves;

qel_core::NativeEvent button_press() { return qel_core::NativeEvent::simple(qel_core::EventKind::ButtonPressed); }

TEST(LeavesButton, DisabledButtonIgnoresPressEvenBeforeTheViewKnows) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::Signal<bool> allowed{true};
        int presses = 0;
        NodeId button = leaves::mount_button(
            leaves::Button(qel_pieces::text_from_str("Go")).on_press([&] { ++presses; }).enabled_when([allowed] {
                return allowed.get();
            }),
            root);
        EXPECT_EQ(recording.at(button).kind, "qel.button");
        EXPECT_EQ(recording.props_as<leaves::ButtonProps>(button)->enabled, 1);
        recording.dispatch(button, button_press());
        EXPECT_EQ(presses, 1);

        allowed.set(false);  // no flush: the native view still shows the button enabled
        recording.dispatch(button, button_press());
        EXPECT_EQ(presses, 1);
        qel_reactive::flush_now();
        ASSERT_EQ(recording.at(button).updates.size(), 1u);
        const auto& update = recording.at(button).updates[0].get<leaves::ButtonUpdate>();
        EXPECT_EQ(std::get<leaves::ButtonUpdate::Enabled>(update.change).enabled, 0);

        NodeId fixed =
            leaves::mount_button(leaves::Button(qel_pieces::text_from_str("No")).on_press([&] { ++presses; }), root);
        leaves::Button off(qel_pieces::text_from_str("Off"));
        off.enabled = false;
        NodeId disabled = leaves::mount_button(std::move(off).on_press([&] { ++presses; }), root);
        recording.dispatch(fixed, button_press());
        recording.dispatch(disabled, button_press());
        EXPECT_EQ(presses, 2);
    });
}

TEST(LeavesButton, TitleUpdatesAndTheIconForm) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::Signal<std::string> word{std::string("Play")};
        NodeId plain = leaves::mount_button(leaves::Button(Text::dynamic([word] { return word.get(); })), root);
        NodeId with_icon =
            leaves::mount_button(leaves::Button(Text::dynamic([word] { return word.get(); })).symbol(3), root);
        NodeId fixed_icon =
            leaves::mount_button(leaves::Button(qel_pieces::text_from_str("Fixed")).named_icon("star"), root);
        EXPECT_EQ(recording.props_as<leaves::ButtonProps>(with_icon)->icon, leaves::Icon{std::uint8_t{3}});
        word.set("Again");
        qel_reactive::flush_now();
        ASSERT_EQ(recording.at(plain).updates.size(), 1u);
        EXPECT_EQ(
            std::get<leaves::ButtonUpdate::Title>(recording.at(plain).updates[0].get<leaves::ButtonUpdate>().change)
                .title,
            "Again");
        EXPECT_TRUE(recording.at(plain).needs_measuring);
        ASSERT_EQ(recording.at(with_icon).updates.size(), 1u);
        const auto& both = std::get<leaves::ButtonUpdate::TitleAndIcon>(
            recording.at(with_icon).updates[0].get<leaves::ButtonUpdate>().change);
        EXPECT_EQ(both.title, "Again");
        EXPECT_EQ(both.icon, leaves::Icon{std::uint8_t{3}});
        EXPECT_TRUE(recording.at(fixed_icon).updates.empty());
    });
}

TEST(LeavesProgress, ValueIsClampedAndSpinningIgnoredBesideAValue) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::Signal<double> value{1.7};
        qel_reactive::Signal<bool> spin{false};
        leaves::Progress bar;
        bar.value = Source<double>::from_fn([value] { return value.get(); });
        bar.spinning = Source<bool>::from_fn([spin] { return spin.get(); });
        NodeId with_value = leaves::mount_progress(std::move(bar), root);
        leaves::Progress spinner;
        spinner.spinning = Source<bool>::from_fn([spin] { return spin.get(); });
        NodeId spinning = leaves::mount_progress(std::move(spinner), root);

        const auto* props = recording.props_as<leaves::ProgressProps>(with_value);
        EXPECT_EQ(props->has_value, 1);
        EXPECT_EQ(props->value, 1.0);
        EXPECT_EQ(recording.props_as<leaves::ProgressProps>(spinning)->has_value, 0);
        EXPECT_EQ(recording.props_as<leaves::ProgressProps>(spinning)->spinning, 0);

        value.set(3.0);  // still a full bar: nothing sent
        spin.set(true);
        qel_reactive::flush_now();
        EXPECT_TRUE(recording.at(with_value).updates.empty());
        ASSERT_EQ(recording.at(spinning).updates.size(), 1u);
        value.set(-2.0);
        qel_reactive::flush_now();
        ASSERT_EQ(recording.at(with_value).updates.size(), 1u);
        EXPECT_EQ(std::get<leaves::ProgressUpdate::Value>(
                      recording.at(with_value).updates[0].get<leaves::ProgressUpdate>().change)
                      .value,
                  0.0);
    });
}

}  // namespace
