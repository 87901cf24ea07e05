#include "qel_pieces/inputs.hpp"

#include <gtest/gtest.h>

#include <string>

#include "qel_core/input/events.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_pieces/picker.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/post_queue.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace {

using qel_core::EventKind;
using qel_core::NativeEvent;
using qel_core::NodeId;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
using qel_test::with_tree;
namespace leaves = qel_pieces::leaves;

TEST(InputsToggle, TwoWayBindingWritesOnceAndTellsTheSwitch) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::Signal<bool> on{false};
        int writes = 0;
        qel_reactive::Effect count([&] {
            on.get();
            ++writes;
        });
        NodeId node = leaves::mount_toggle({on, true}, root);
        on.set(false);  // unchanged: nothing sent
        qel_reactive::flush_now();
        EXPECT_TRUE(recording.at(node).updates.empty());

        // A reported flip writes the value and is sent back: a flip automation reports has not
        // moved the switch, and the backend leaves one that already shows it alone.
        recording.dispatch(node, NativeEvent{EventKind::SwitchFlipped, true});
        qel_reactive::flush_now();
        EXPECT_TRUE(on.get_untracked());
        ASSERT_EQ(recording.at(node).updates.size(), 1u);
        EXPECT_EQ(std::get<bool>(recording.at(node).updates[0].get<leaves::InputUpdate>().value), true);
        int before = writes;
        recording.dispatch(node, NativeEvent{EventKind::SwitchFlipped, true});  // reports the current value
        qel_reactive::flush_now();
        EXPECT_EQ(writes, before);
        EXPECT_EQ(recording.at(node).updates.size(), 1u);

        on.set(false);
        qel_reactive::flush_now();
        ASSERT_EQ(recording.at(node).updates.size(), 2u);
        EXPECT_EQ(std::get<bool>(recording.at(node).updates[1].get<leaves::InputUpdate>().value), false);

        auto binding = qel_pieces::sources::binding_from_signal(on);
        binding.set(true);
        EXPECT_TRUE(binding.get());
    });
}

TEST(InputsSlider, StepSnappingAndReversedBounds) {
    struct Case {
        double v;
        std::optional<double> step;
        double written;
    };
    const Case cases[] = {{0.6, 0.25, 0.5},    {1.2, 0.25, 1.0}, {1.2, std::nullopt, 1.2},
                          {0.125, 0.25, 0.25}, {-3, 0.25, 0.0},  {0.6, 0.0, 0.6}};
    for (const Case& c : cases) EXPECT_EQ(leaves::slider_value(0, 1, c.step, c.v), c.written) << c.v;

    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::Signal<double> value{0.5};
        // Minimum above maximum: ordered at build, never undefined clamping.
        NodeId node = leaves::mount_slider({1.0, 0.0, value, 0.25, true}, root);
        EXPECT_EQ(recording.props_as<leaves::SliderProps>(node)->minimum, 0.0);
        recording.dispatch(node, NativeEvent{EventKind::ValueChanged, 7.0});
        EXPECT_EQ(value.get_untracked(), 1.0);
        qel_reactive::flush_now();
        ASSERT_EQ(recording.at(node).updates.size(), 1u);  // the snapped value goes back to the control
        EXPECT_EQ(std::get<double>(recording.at(node).updates[0].get<leaves::InputUpdate>().value), 1.0);
        recording.dispatch(node, NativeEvent{EventKind::ValueReported, 0.75});  // already on a step
        qel_reactive::flush_now();
        EXPECT_EQ(value.get_untracked(), 0.75);
        EXPECT_EQ(recording.at(node).updates.size(), 1u);
    });
}

TEST(InputsTextField, TypingUpdatesTheValueWithoutEchoAndRespectsTheLimit) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::Signal<std::string> value{std::string()};
        leaves::TextField field{.value = value};
        field.max_length = 4;
        int submits = 0;
        field.on_submit = std::make_shared<const std::function<void()>>([&] { ++submits; });
        NodeId node = leaves::mount_text_field(std::move(field), root);
        ASSERT_TRUE(recording.at(node).text_field_options.has_value());
        EXPECT_EQ(recording.at(node).text_field_options->max_length, std::optional<std::uint32_t>(4));

        recording.dispatch(node, NativeEvent{EventKind::TextChanged, std::string("ab")});
        EXPECT_EQ(value.get_untracked(), "ab");
        qel_reactive::flush_now();
        EXPECT_TRUE(recording.at(node).updates.empty());  // no echo of the typed text

        recording.dispatch(node, NativeEvent{EventKind::TextChanged, std::string("h\xC3\xA9llo!")});
        EXPECT_EQ(value.get_untracked(), "h\xC3\xA9ll");
        ASSERT_EQ(recording.at(node).updates.size(), 1u);  // the field is corrected once
        EXPECT_EQ(std::get<std::string>(recording.at(node).updates[0].get<leaves::InputUpdate>().value), "h\xC3\xA9ll");
        qel_reactive::flush_now();
        EXPECT_EQ(recording.at(node).updates.size(), 1u);

        value.set("new");  // the app's own change reaches the field
        qel_reactive::flush_now();
        ASSERT_EQ(recording.at(node).updates.size(), 2u);
        recording.dispatch(node, NativeEvent::simple(EventKind::TextCommitted));
        EXPECT_EQ(submits, 1);
        EXPECT_EQ(value.get_untracked(), "new");
    });
}

// A selection goes to the field only when asked, after the field was made, kept within the text
// counted in characters and put in order.
TEST(InputsTextField, AskedSelectionsReachTheFieldWithinTheText) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_test::PostQueue& posted = qel_test::PostQueue::get();
        qel_reactive::Signal<std::string> value{std::string("\xC3\xA9\xC3\xA9\xC3\xA9")};  // three two-byte characters
        auto range = std::make_shared<std::pair<std::size_t, std::size_t>>(5, 1);
        qel_reactive::Trigger changed = qel_reactive::create_trigger();
        leaves::TextField field{.value = value};
        field.selection = leaves::TextSelectionBinding{
            changed,
            std::make_shared<const std::function<std::pair<std::size_t, std::size_t>()>>([range] { return *range; })};
        NodeId node = leaves::mount_text_field(std::move(field), root);
        auto selections = [&] {
            std::vector<leaves::TextSelectionUpdate> out;
            for (const qel_core::AnyValue& update : recording.at(node).updates) {
                if (const auto* selection = update.get_if<leaves::TextSelectionUpdate>()) out.push_back(*selection);
            }
            return out;
        };
        qel_reactive::flush_now();
        posted.run();
        EXPECT_TRUE(selections().empty());

        changed.notify();
        qel_reactive::flush_now();
        posted.run();
        ASSERT_EQ(selections().size(), 1u);
        EXPECT_EQ(selections()[0], (leaves::TextSelectionUpdate{1, 3}));

        *range = {0, 2};
        changed.notify();
        qel_reactive::flush_now();
        posted.run();
        ASSERT_EQ(selections().size(), 2u);
        EXPECT_EQ(selections()[1], (leaves::TextSelectionUpdate{0, 2}));
    });
}

TEST(InputsPicker, SelectionOptionsAndIndices) {
    with_tree([](RecordingTree& recording, NodeId root) {
        using qel_pieces::inputs::PickerOptions;
        using qel_pieces::inputs::PickerUpdate;
        qel_reactive::Signal<PickerOptions> options{PickerOptions{}};
        options.set(PickerOptions{{10, qel_pieces::text_from_str("a")},
                                  {20, qel_pieces::text_from_str("b")},
                                  {30, qel_pieces::text_from_str("c")}});
        qel_reactive::Signal<std::optional<std::uint64_t>> selection{std::optional<std::uint64_t>(99)};
        qel_pieces::inputs::Picker picker{
            "Size", qel_pieces::Source<PickerOptions>::from_fn([options] { return options.get(); }), selection, true,
            qel_pieces::inputs::PickerStyle::DropDown};
        NodeId node = qel_pieces::inputs::mount_picker(std::move(picker), root);
        const auto* props = recording.props_as<qel_pieces::inputs::PickerProps>(node);
        EXPECT_EQ(props->selected, 0);  // matches nothing: the first option shows
        EXPECT_EQ(props->labels, (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_EQ(props->enabled, 1);

        for (std::int64_t bad : {-1, 3, 7}) {
            recording.dispatch(node, NativeEvent{EventKind::SelectionChanged, static_cast<std::uint64_t>(bad)});
        }
        EXPECT_EQ(selection.get_untracked(), std::optional<std::uint64_t>(99));
        recording.dispatch(node, NativeEvent{EventKind::SelectionChanged, std::uint64_t{2}});
        EXPECT_EQ(selection.get_untracked(), std::optional<std::uint64_t>(30));
        qel_reactive::flush_now();
        ASSERT_EQ(recording.at(node).updates.size(), 1u);
        EXPECT_EQ(std::get<PickerUpdate::Selected>(recording.at(node).updates[0].get<PickerUpdate>().change).index, 2);

        options.set(PickerOptions{});  // no options: disabled whatever enabled says
        qel_reactive::flush_now();
        bool disabled = false;
        for (const auto& update : recording.at(node).updates) {
            if (const auto* e = std::get_if<PickerUpdate::Enabled>(&update.get<PickerUpdate>().change))
                disabled = e->enabled == 0;
        }
        EXPECT_TRUE(disabled);
    });
}

}  // namespace
