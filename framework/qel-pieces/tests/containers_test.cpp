#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "qel_core/input/events.hpp"
#include "qel_core/layout/content.hpp"
#include "qel_core/layout/flow.hpp"
#include "qel_core/layout/stack.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/containers.hpp"
#include "qel_pieces/containers_scroll.hpp"
#include "qel_reactive/poster.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/post_queue.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace {

using qel_core::NodeId;
using qel_pieces::ChildBuilder;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
using qel_test::with_tree;
namespace containers = qel_pieces::containers;
namespace layout = qel_core::layout;
namespace tree = qel_core::tree;

// A concrete child piece, built by value.
struct Leaf {
    std::string kind;
    NodeId build(const NodeId& parent) && { return tree::mount_element(parent, kind, {}, {}); }
};

std::vector<std::string> kinds_of(RecordingTree& recording, NodeId node) {
    std::vector<std::string> out;
    for (NodeId child : recording.children_of(node)) out.push_back(recording.at(child).kind);
    return out;
}

TEST(ContainerPieces, MountTheirLayoutAndChildrenInOrder) {
    with_tree([](RecordingTree& recording, NodeId root) {
        NodeId empty = containers::stack({}).build(root);
        EXPECT_EQ(recording.at(empty).kind, "qel.container");
        EXPECT_TRUE(recording.children_of(empty).empty());
        EXPECT_EQ(*recording.props_as<qel_pieces::decorators::ContainerProps>(empty),
                  qel_pieces::decorators::ContainerProps{});

        ChildBuilder boxed = [](const NodeId& parent) { return tree::mount_element(parent, "qel.c", {}, {}); };
        NodeId row = containers::stack({8, layout::CrossAlignment::Center, containers::Axis::Horizontal}, Leaf{"qel.a"},
                                       qel_pieces::make_piece([](const NodeId& parent) {
                                           return tree::mount_element(parent, "qel.b", {}, {});
                                       }),
                                       std::move(boxed))
                         .build(root);
        EXPECT_EQ(kinds_of(recording, row), (std::vector<std::string>{"qel.a", "qel.b", "qel.c"}));
        auto* stack = dynamic_cast<layout::StackLayout*>(recording.at(row).layout.get());
        ASSERT_NE(stack, nullptr);
        EXPECT_TRUE(stack->horizontal);
        EXPECT_EQ(stack->spacing, 8);

        NodeId layered =
            containers::overlay({layout::Alignment::TopLeading}, Leaf{"qel.back"}, Leaf{"qel.front"}).build(root);
        auto* overlay = dynamic_cast<layout::OverlayLayout*>(recording.at(layered).layout.get());
        ASSERT_NE(overlay, nullptr);
        EXPECT_FALSE(overlay->first_sizes);
        EXPECT_EQ(kinds_of(recording, layered), (std::vector<std::string>{"qel.back", "qel.front"}));

        containers::StackOptions wrap_mode;
        wrap_mode.mode = containers::StackMode::WrapUniform;
        NodeId wrapped = containers::stack(wrap_mode, Leaf{"qel.a"}).build(root);
        auto* flow = dynamic_cast<layout::FlowLayout*>(recording.at(wrapped).layout.get());
        ASSERT_NE(flow, nullptr);
        EXPECT_TRUE(flow->uniform);

        containers::StackOptions scrolling;
        scrolling.mode = static_cast<containers::StackMode>(5);  // past the named modes: scrolls
        NodeId scroll = containers::stack(scrolling, Leaf{"qel.a"}, Leaf{"qel.b"}).build(root);
        EXPECT_EQ(recording.at(scroll).kind, "qel.scroll");
        EXPECT_TRUE(recording.at(scroll).layout_boundary);
        ASSERT_EQ(kinds_of(recording, scroll), std::vector<std::string>{"qel.container"});
        NodeId inner = recording.children_of(scroll)[0];
        EXPECT_NE(dynamic_cast<layout::StackLayout*>(recording.at(inner).layout.get()), nullptr);
        EXPECT_EQ(kinds_of(recording, inner), (std::vector<std::string>{"qel.a", "qel.b"}));
    });
}

TEST(ScrollPiece, UserScrollingReachesTheBindingWithoutEcho) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::Signal<double> offset{0.0};
        qel_reactive::Signal<std::pair<double, double>> position{std::pair<double, double>{0, 0}};
        std::vector<double> set_calls;
        containers::ScrollOptions options;
        options.offset = containers::ScrollOffsetBinding{[offset] { return offset.get(); },
                                                         [offset, &set_calls](double v) {
                                                             set_calls.push_back(v);
                                                             offset.set(v);
                                                         },
                                                         std::pair<double, double>{200, 0}};  // given backwards
        options.position = position;
        options.content = [](const NodeId& parent) { return tree::mount_element(parent, "qel.label", {}, {}); };
        NodeId scroll = containers::scroll(std::move(options), root);
        qel_reactive::flush_now();
        auto sent = [&] {
            std::vector<double> out;
            for (const auto& update : recording.at(scroll).updates)
                out.push_back(update.get<containers::ScrollOffsetUpdate>().offset);
            return out;
        };
        EXPECT_EQ(sent(), std::vector<double>{0});

        recording.dispatch(scroll, {qel_core::EventKind::ScrollOffset, 120.0});
        qel_reactive::flush_now();
        EXPECT_EQ(set_calls, std::vector<double>{120});
        EXPECT_EQ(sent(), std::vector<double>{0});  // nothing sent back

        offset.set(300.0);
        qel_reactive::flush_now();
        EXPECT_EQ(sent(), (std::vector<double>{0, 200}));  // limited to the range

        recording.dispatch(scroll, {qel_core::EventKind::ScrollPosition, qel_core::event::Pair{3, 4}});
        EXPECT_EQ(position.get_untracked(), (std::pair<double, double>{3, 4}));
    });
}

// The timers handed to the process's delayed poster, waiting until the test fires them.
struct HeldTimers {
    std::mutex mutex;
    std::vector<std::pair<std::uint32_t, qel_reactive::Task>> pending;

    static HeldTimers& get() {
        static HeldTimers* held = [] {
            auto* made = new HeldTimers();
            qel_reactive::install_delayed_poster([made](std::uint32_t delay, qel_reactive::Task task) {
                std::lock_guard lock(made->mutex);
                made->pending.emplace_back(delay, std::move(task));
            });
            return made;
        }();
        return *held;
    }
    std::vector<std::pair<std::uint32_t, qel_reactive::Task>> take() {
        std::lock_guard lock(mutex);
        return std::exchange(pending, {});
    }
};

// Without scroll phases the view counts as scrolling from each movement until 150 ms after the
// last one (a movement within that time starts the wait again); once the view reports phases,
// they decide alone.
TEST(ScrollPiece, ScrollingEndsAfterTheLastMovementOrWithTheReportedPhase) {
    with_tree([](RecordingTree& recording, NodeId root) {
        HeldTimers& timers = HeldTimers::get();
        (void)timers.take();
        qel_test::PostQueue& posted = qel_test::PostQueue::get();
        std::vector<bool> told;
        containers::ScrollOptions options;
        options.on_scrolling =
            std::make_shared<const std::function<void(bool)>>([&](bool now) { told.push_back(now); });
        options.content = [](const NodeId& parent) { return tree::mount_element(parent, "qel.label", {}, {}); };
        NodeId scroll = containers::scroll(std::move(options), root);
        const auto* props = recording.props_as<containers::ScrollProps>(scroll);
        ASSERT_NE(props, nullptr);
        EXPECT_TRUE(props->report_offset);
        EXPECT_TRUE(props->report_phase);

        recording.dispatch(scroll, {qel_core::EventKind::ScrollOffset, qel_core::event::Pair{0, 10}});
        recording.dispatch(scroll, {qel_core::EventKind::ScrollOffset, qel_core::event::Pair{0, 20}});
        EXPECT_EQ(told, (std::vector<bool>{true, true}));
        std::vector<std::pair<std::uint32_t, qel_reactive::Task>> fired = timers.take();
        ASSERT_EQ(fired.size(), 2u);
        EXPECT_EQ(fired[0].first, containers::kScrollSettleMs);
        for (auto& [delay, task] : fired) task();
        posted.run();
        EXPECT_EQ(told, (std::vector<bool>{true, true, false}));  // the first wait was dropped

        told.clear();
        recording.dispatch(scroll, {qel_core::EventKind::ScrollPhase, qel_core::event::ScrollPhase::Scrolling});
        recording.dispatch(scroll, {qel_core::EventKind::ScrollOffset, qel_core::event::Pair{0, 30}});
        recording.dispatch(scroll, {qel_core::EventKind::ScrollPhase, qel_core::event::ScrollPhase::Idle});
        EXPECT_EQ(told, (std::vector<bool>{true, false}));
        EXPECT_TRUE(timers.take().empty());
    });
}

TEST(ScrollPiece, RangeLimitIsDefinedForAnyBounds) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(containers::limit_to_range(50, {0, 100}), 50);
    EXPECT_EQ(containers::limit_to_range(-5, {100, 0}), 0);
    EXPECT_EQ(containers::limit_to_range(500, {100, 0}), 100);
    EXPECT_EQ(containers::limit_to_range(500, {0, kNaN}), 500);
}

}  // namespace
