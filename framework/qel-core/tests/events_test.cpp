#include "qel_core/input/events.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_spec/hooks.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace {

using qel_core::EventKind;
using qel_core::NativeEvent;
using qel_core::NodeId;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
using qel_test::with_tree;
namespace tree = qel_core::tree;

std::shared_ptr<qel_core::layout::Layout> wrapper_layout() { return std::make_shared<qel_core::layout::LeafLayout>(); }

// Records "<name> <wire number>" for every event an element hears.
void record(NodeId element, const std::string& name, std::vector<std::string>& log) {
    tree::add_event_handler(element, tree::make_handler([&log, name](const NativeEvent& event) {
                                log.push_back(name + " " + std::to_string(qel_core::wire_number(event.kind)));
                            }));
}

TEST(Dispatch, FocusGainIsHandledBeforeTheMatchingLoss) {
    with_tree([](RecordingTree& recording, NodeId root) {
        NodeId a = tree::mount_element(root, "qel.text_field", {}, {});
        NodeId b = tree::mount_element(root, "qel.text_field", {}, {});
        tree::set_focused(a, true);
        std::vector<std::string> order;
        NodeId focused_when_a_lost{};
        tree::add_event_handler(a, tree::make_handler([&](const NativeEvent& event) {
                                    order.push_back(*event.focus_gained() ? "a gained" : "a lost");
                                    focused_when_a_lost = tree::focused_node();
                                }));
        tree::add_event_handler(b, tree::make_handler([&](const NativeEvent& event) {
                                    order.push_back(*event.focus_gained() ? "b gained" : "b lost");
                                }));

        // The backend reports the loss first, both inside one of its callbacks.
        tree::with_native_context([&](void*) {
            tree::dispatch_event(a, NativeEvent::focus(false));
            tree::dispatch_event(b, NativeEvent::focus(true));
        });
        EXPECT_EQ(order, (std::vector<std::string>{"b gained", "a lost"}));
        EXPECT_EQ(focused_when_a_lost, b);
        EXPECT_FALSE(recording.at(a).focused);
        EXPECT_TRUE(recording.at(b).focused);

        // Two losses with no gain queued keep their order.
        order.clear();
        tree::with_native_context([&](void*) {
            tree::dispatch_event(b, NativeEvent::focus(false));
            tree::dispatch_event(a, NativeEvent::focus(false));
        });
        EXPECT_EQ(order, (std::vector<std::string>{"b lost", "a lost"}));
        EXPECT_TRUE(tree::focused_node().is_none());
    });
}

TEST(Dispatch, DisabledSubtreeReceivesNothingButEndsItsGestures) {
    with_tree([](RecordingTree& recording, NodeId root) {
        NodeId panel = tree::mount_element(root, "qel.container", {}, {});
        NodeId button = tree::mount_element(panel, "qel.button", {}, {});
        std::vector<std::string> heard;
        record(button, "button", heard);
        tree::set_node_enabled(panel, false);
        EXPECT_FALSE(recording.at(button).sensitive);

        struct Case {
            const char* name;
            NativeEvent event;
            bool delivered;
        };
        std::vector<Case> cases = {
            {"press (button)", NativeEvent::simple(EventKind::ButtonPressed), false},
            {"tap", NativeEvent::tap(1, 2), false},
            {"key", NativeEvent::key("a", 0, qel_core::event::KeyPhase::Pressed), false},
            {"drag", NativeEvent{EventKind::Drag, qel_core::event::Drag{}}, false},
            {"press down", NativeEvent::press(1, 2, true), false},
            {"hover moving",
             NativeEvent{EventKind::Hover, qel_core::event::Hover{0, 0, qel_core::event::HoverPhase::Moved}}, false},
            {"press up", NativeEvent::press(1, 2, false), true},
            {"hover ended",
             NativeEvent{EventKind::Hover, qel_core::event::Hover{0, 0, qel_core::event::HoverPhase::Left}}, true},
            {"size", NativeEvent{EventKind::SizeChanged, qel_core::event::Pair{3, 4}}, true},
        };
        for (const Case& c : cases) {
            heard.clear();
            recording.dispatch(button, c.event);
            EXPECT_EQ(heard.size(), c.delivered ? 1u : 0u) << c.name;
        }

        tree::set_node_enabled(panel, true);
        heard.clear();
        tree::dispatch_event(button, NativeEvent::tap(1, 2));
        EXPECT_EQ(heard, std::vector<std::string>{"button 12"});
    });
}

TEST(Dispatch, GesturesReachTheElementThatRegisteredThem) {
    with_tree([](RecordingTree&, NodeId root) {
        NodeId tile = tree::mount_element_with_layout(root, "qel.container", {}, wrapper_layout(), {}, false);
        NodeId label = tree::mount_element(tile, "qel.label", {}, {});
        std::vector<std::string> heard;
        record(tile, "tile", heard);
        record(label, "label", heard);

        tree::dispatch_event(label, NativeEvent::tap(1, 1));  // nobody registered taps yet
        tree::enable_gesture(tile, qel_core::gesture::GestureKind::Tap, false);
        tree::dispatch_event(label, NativeEvent::tap(1, 1));
        tree::dispatch_event(label, NativeEvent::simple(EventKind::LinkActivated));
        EXPECT_EQ(heard, (std::vector<std::string>{"label 12", "tile 12", "label 13"}));
    });
}

TEST(Dispatch, FocusAndKeysBubbleToWrappersInOrder) {
    with_tree([](RecordingTree& recording, NodeId root) {
        NodeId outer = tree::mount_layout_node(root, wrapper_layout(), {}, false);
        NodeId inner = tree::mount_layout_node(outer, wrapper_layout(), {}, false);
        NodeId field = tree::mount_element(inner, "qel.text_field", {}, {});
        std::vector<std::string> heard;
        record(field, "field", heard);
        record(field, "field-second", heard);  // handlers are appended, not replaced
        record(inner, "inner", heard);
        record(outer, "outer", heard);

        tree::dispatch_event(field,
                             NativeEvent::key("Return", qel_core::event::kShift, qel_core::event::KeyPhase::Pressed));
        EXPECT_EQ(heard, (std::vector<std::string>{"field 35", "field-second 35", "inner 35", "outer 35"}));
        heard.clear();
        tree::dispatch_event(field, NativeEvent::simple(EventKind::TextCommitted));  // no bubbling
        EXPECT_EQ(heard, (std::vector<std::string>{"field 2", "field-second 2"}));
        // The wrappers share the element's focus flag.
        tree::dispatch_event(field, NativeEvent::focus(true));
        EXPECT_TRUE(recording.at(outer).focused);
    });
}

// The backend gives keys and pointer input only to nodes in the handler set: a handler puts its
// element there, and the native view that hosts a layout-only element.
TEST(Dispatch, AHandlerMarksItsElementAndTheViewThatHostsIt) {
    with_tree([](RecordingTree&, NodeId root) {
        NodeId wrapper = tree::mount_layout_node(root, wrapper_layout(), {}, false);
        NodeId canvas = tree::mount_element(wrapper, "qel.canvas", {}, {});
        NodeId other = tree::mount_element(root, "qel.canvas", {}, {});
        std::vector<std::string> heard;
        EXPECT_FALSE(qel_spec::is_handler_node(canvas.to_u64()));
        record(wrapper, "wrapper", heard);
        EXPECT_TRUE(qel_spec::is_handler_node(wrapper.to_u64()));
        EXPECT_TRUE(qel_spec::is_handler_node(canvas.to_u64()));
        EXPECT_FALSE(qel_spec::is_handler_node(other.to_u64()));
    });
}

TEST(Dispatch, ObserverSeesEventsAndStaleTargetsHearNothing) {
    with_tree([](RecordingTree&, NodeId root) {
        NodeId gone = tree::mount_element(root, "qel.button", {}, {});
        std::vector<std::string> heard;
        record(gone, "gone", heard);
        record(root, "root", heard);
        std::vector<std::uint64_t> observed;
        tree::set_event_observer([&](std::uint64_t target, const NativeEvent&) { observed.push_back(target); });
        tree::remove_from_parent(gone);

        tree::dispatch_event(gone, NativeEvent::simple(EventKind::ButtonPressed));
        tree::dispatch_event(qel_core::kAppTarget, NativeEvent{EventKind::StandardAction, std::uint8_t{1}});
        EXPECT_EQ(heard, std::vector<std::string>{"root 9"});  // the application's events go to the root
        EXPECT_EQ(observed, (std::vector<std::uint64_t>{gone.to_u64(), qel_core::kAppTarget}));

        tree::set_event_observer(std::nullopt);
        tree::dispatch_event(root, NativeEvent::simple(EventKind::ButtonPressed));
        EXPECT_EQ(observed.size(), 2u);
    });
}

struct FieldUpdate {
    enum class What { Text, Enabled } what;
    bool enabled = false;
};

TEST(Dispatch, EnablingUpdateInsideDisabledSubtreeStaysDisabled) {
    on_fresh_thread([] {
        tree::register_enabled_update(tree::EnabledUpdateKind{
            "qel.text_field",
            [](bool enabled) {
                return qel_core::AnyValue(FieldUpdate{FieldUpdate::What::Enabled, enabled});
            },
            [](const qel_core::AnyValue& update) {
                const auto* field = update.get_if<FieldUpdate>();
                return field != nullptr && field->what == FieldUpdate::What::Enabled && field->enabled;
            }});
        RecordingTree& recording = RecordingTree::install();
        NodeId root = recording.make_root();
        NodeId form = tree::mount_element(root, "qel.container", {}, {});
        NodeId field = tree::mount_element(form, "qel.text_field", FieldUpdate{FieldUpdate::What::Text}, {});
        tree::set_node_enabled(form, false);

        tree::update_props(field, FieldUpdate{FieldUpdate::What::Enabled, true}, false);
        const auto& applied = recording.at(field).updates.back().get<FieldUpdate>();
        EXPECT_EQ(applied.what, FieldUpdate::What::Enabled);
        EXPECT_FALSE(applied.enabled);

        tree::set_node_enabled(form, true);
        tree::update_props(field, FieldUpdate{FieldUpdate::What::Enabled, true}, false);
        EXPECT_TRUE(recording.at(field).updates.back().get<FieldUpdate>().enabled);
        EXPECT_EQ(tree::enabled_update_for_kind("qel.label", false), std::nullopt);
    });
}

TEST(Dispatch, DisablingCancelsGesturesThroughTheGestureState) {
    with_tree([](RecordingTree&, NodeId root) {
        NodeId button = tree::mount_element(root, "qel.button", {}, {});
        int cancels = 0;
        std::vector<std::string> recognised;
        tree::gesture_hooks().cancel_disabled = [&] { ++cancels; };
        tree::gesture_hooks().recognise = [&](NodeId element, const NativeEvent& event) {
            recognised.push_back(std::to_string(element == button) + " " +
                                 std::to_string(qel_core::wire_number(event.kind)));
            return true;
        };
        tree::enable_gesture(button, qel_core::gesture::GestureKind::Press, false);
        tree::dispatch_event(button, NativeEvent::press(0, 0, true));
        tree::set_node_enabled(button, true);  // enabling never cancels
        tree::set_node_enabled(button, false);
        EXPECT_EQ(recognised, std::vector<std::string>{"1 17"});
        EXPECT_EQ(cancels, 1);
    });
}

}  // namespace
