#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "qel_core/input/events.hpp"
#include "qel_core/layout/decorators.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_reactive/poster.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/post_queue.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace {

using qel_core::NodeId;
using qel_pieces::ChildBuilder;
using qel_pieces::Source;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
using qel_test::with_tree;
namespace deco = qel_pieces::decorators;
namespace layout = qel_core::layout;
namespace tree = qel_core::tree;
using deco::CornerRadius;
using deco::Surface;

// Records the element calls the recording tree leaves out.
struct ElementCallTree : RecordingTree {
    std::vector<std::pair<NodeId, std::string>> cursors;
    std::vector<std::pair<NodeId, bool>> focus_requests;
    void set_cursor(NodeId element, std::string cursor) override { cursors.emplace_back(element, std::move(cursor)); }
    void focus_element(NodeId element, bool focused) override { focus_requests.emplace_back(element, focused); }
};

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

ChildBuilder label_child(NodeId* built = nullptr) {
    return [built](const NodeId& parent) {
        NodeId label = tree::mount_element(parent, "qel.label", {}, {});
        if (built) *built = label;
        return label;
    };
}

Surface relative(double factor) { return Surface{{CornerRadius::Kind::Relative, factor}, {}, {}, {}, 15}; }
Surface absolute(double radius) { return Surface{{CornerRadius::Kind::Absolute, radius}, {}, {}, {}, 15}; }

TEST(ContainerPropsFromSurface, ResolvesRadiusAndClip) {
    struct Case {
        double width, height;
        Surface surface;
        bool clip;
        double radius;
        bool clipped;
    };
    deco::SurfaceShadow shadow{deco::Color::literal({0, 0, 0, 0.5}), 4, 0, 2};
    Surface shadowed = absolute(8);
    shadowed.shadow = shadow;
    const Case cases[] = {
        {200, 100, relative(0.5), false, 25, true},
        {200, 100, relative(3), false, 50, true},
        {200, 100, relative(-1), false, 0, true},  // a relative radius clips even at 0
        {200, kNotANumber, relative(1), false, 100, true},
        {200, 100, relative(kNotANumber), false, 0, true},
        {200, 100, absolute(-4), false, 0, false},
        {200, 100, absolute(kNotANumber), false, 0, false},
        {200, 100, absolute(8), false, 8, true},
        {200, 100, shadowed, false, 8, false},
        {200, 100, shadowed, true, 8, true},
    };
    for (const Case& c : cases) {
        deco::ContainerProps props = deco::container_props_from_surface(c.width, c.height, c.surface, c.clip);
        EXPECT_EQ(props.corner_radius, c.radius) << c.surface.radius.value;
        EXPECT_EQ(props.clip, c.clipped) << c.surface.radius.value;
        EXPECT_EQ(props.reserved, std::nullopt);
        EXPECT_EQ(props.shadow, c.surface.shadow);
    }
}

TEST(SurfaceDecorator, RelativeRadiusFollowsTheSizeBeyondAQuarterPixel) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
        NodeId label;
        NodeId container = qel_reactive::with_owner(owner, [&] {
            return deco::surface({relative(0.5), false, label_child(&label)}, root);
        });
        EXPECT_EQ(recording.at(container).kind, "qel.container");
        EXPECT_EQ(recording.children_of(container), std::vector<NodeId>{label});
        EXPECT_EQ(recording.props_as<deco::ContainerProps>(container)->corner_radius, 0);  // before any layout

        auto hook = layout::sized_props(container);
        ASSERT_NE(hook, nullptr);
        EXPECT_EQ(hook->build(100, 40).get<deco::ContainerProps>().corner_radius, 10);
        EXPECT_FALSE(hook->build(100.2, 40).has_value());
        EXPECT_EQ(hook->build(100.3, 40).get<deco::ContainerProps>().corner_radius, 10);
        EXPECT_EQ(hook->build(100.3, 60).get<deco::ContainerProps>().corner_radius, 15);

        qel_reactive::dispose_owner(owner);
        EXPECT_EQ(layout::sized_props(container), nullptr);
    });
}

TEST(SurfaceDecorator, FunctionSurfaceSendsOnlyChangesAtTheLastSize) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::Signal<double> radius{8.0};
        auto source = Source<Surface>::from_fn([radius] { return absolute(radius.get()); });
        NodeId container = deco::surface({source, false, label_child()}, root);
        EXPECT_EQ(recording.props_as<deco::ContainerProps>(container)->corner_radius, 8);
        EXPECT_TRUE(layout::sized_props(container)->build(50, 50).has_value());
        recording.at(container);

        radius.set(8.0);
        qel_reactive::flush_now();
        EXPECT_TRUE(recording.at(container).updates.empty());
        radius.set(12.0);
        qel_reactive::flush_now();
        ASSERT_EQ(recording.at(container).updates.size(), 1u);
        EXPECT_EQ(recording.at(container).updates[0].get<deco::ContainerProps>().corner_radius, 12);
        // Later frames use the new surface.
        EXPECT_EQ(layout::sized_props(container)->build(80, 80).get<deco::ContainerProps>().corner_radius, 12);
    });
}

TEST(BackgroundDecorator, EqualGradientSendsNothing) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::Signal<double> end{1.0};
        auto gradient = [](double end_offset) {
            qel_pieces::canvas::LinearGradient linear;
            linear.stops = {{0, deco::Color::literal({1, 0, 0, 1})}, {end_offset, deco::Color::literal({0, 0, 1, 1})}};
            return deco::Paint(linear);
        };
        auto paint = Source<deco::Paint>::from_fn([end, gradient] { return gradient(end.get()); });
        NodeId container = deco::background({paint, label_child()}, root);
        EXPECT_EQ(recording.props_as<deco::ContainerProps>(container)->background, gradient(1.0));
        end.set(1.0);
        qel_reactive::flush_now();
        EXPECT_TRUE(recording.at(container).updates.empty());
        end.set(0.5);
        qel_reactive::flush_now();
        ASSERT_EQ(recording.at(container).updates.size(), 1u);
        EXPECT_EQ(recording.at(container).updates[0].get<deco::BackgroundUpdate>().background, gradient(0.5));
    });
}

TEST(LayoutDecorators, FollowFunctionValuesAndNest) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::Signal<double> inset{4.0};
        NodeId label;
        auto insets = Source<layout::EdgeInsets>::from_fn([inset] {
            double v = inset.get();
            return layout::EdgeInsets{v, v, v, v};
        });
        NodeId container = deco::surface({absolute(4), false,
                                          [&](const NodeId& parent) {
                                              return deco::padding({insets, label_child(&label)}, parent);
                                          }},
                                         root);
        NodeId pad = recording.children_of(container).at(0);
        EXPECT_EQ(recording.at(pad).kind, "qel.layout");
        EXPECT_EQ(recording.children_of(pad), std::vector<NodeId>{label});
        auto* padding = dynamic_cast<layout::PaddingLayout*>(recording.at(pad).layout.get());
        ASSERT_NE(padding, nullptr);
        EXPECT_EQ(padding->insets.top, 4);
        inset.set(10.0);
        qel_reactive::flush_now();
        EXPECT_EQ(padding->insets.trailing, 10);

        NodeId fixed = deco::frame({std::optional<double>(100), std::optional<double>(50), label_child()}, root);
        NodeId half = deco::frame({std::optional<double>(100), std::optional<double>(), label_child()}, root);
        EXPECT_TRUE(recording.at(fixed).layout_boundary);
        EXPECT_FALSE(recording.at(half).layout_boundary);

        qel_reactive::Signal<double> max{300.0};
        NodeId limited = deco::limit(
            {Source<double>::from_fn([max] { return max.get(); }), deco::LimitKind::MaxHeight, label_child()}, root);
        auto* limit = dynamic_cast<layout::MaxHeightLayout*>(recording.at(limited).layout.get());
        ASSERT_NE(limit, nullptr);
        max.set(120.0);
        qel_reactive::flush_now();
        EXPECT_EQ(limit->max, 120);
    });
}

TEST(ElementDecorators, EnabledCursorAndAccessibilityChangeTheChild) {
    with_tree<ElementCallTree>([](auto& recording, NodeId root) {
        qel_reactive::Signal<bool> on{false};
        NodeId button = deco::enabled({Source<bool>::from_fn([on] { return on.get(); }), label_child()}, root);
        EXPECT_EQ(recording.at(button).kind, "qel.label");
        EXPECT_TRUE(recording.is_disabled(button));
        on.set(true);
        qel_reactive::flush_now();
        EXPECT_FALSE(recording.is_disabled(button));

        qel_reactive::Signal<std::string> shape{std::string("pointer")};
        NodeId pointed =
            deco::cursor({Source<std::string>::from_fn([shape] { return shape.get(); }), label_child()}, root);
        shape.set("pointer");
        qel_reactive::flush_now();
        shape.set("text");
        qel_reactive::flush_now();
        using Call = std::pair<NodeId, std::string>;
        EXPECT_EQ(recording.cursors, (std::vector<Call>{{pointed, "pointer"}, {pointed, "text"}}));

        qel_reactive::Signal<int> score{1};
        qel_pieces::AccessibilitySpec spec;
        spec.label = qel_pieces::text_from_str("Score");
        spec.value = qel_pieces::Text::dynamic([score] { return std::to_string(score.get()); });
        NodeId described = deco::accessible({std::move(spec), label_child()}, root);
        EXPECT_EQ(recording.at(described).accessibility.label, "Score");
        EXPECT_EQ(recording.at(described).accessibility.value, "1");
        score.set(7);
        qel_reactive::flush_now();
        EXPECT_EQ(recording.at(described).accessibility.label, "Score");
        EXPECT_EQ(recording.at(described).accessibility.value, "7");
    });
}

TEST(FocusDecorator, ReportedFocusReachesTheBindingWithoutEcho) {
    // The process's one main poster, shared with the other tests that post.
    std::deque<qel_reactive::Task>& posted = qel_test::PostQueue::get().tasks;
    with_tree<ElementCallTree>([&posted](auto& recording, NodeId root) {
        qel_reactive::Signal<bool> focused{false};
        NodeId field = deco::focus(
            {{[focused] { return focused.get(); }, [focused](bool v) { focused.set(v); }}, label_child()}, root);
        qel_reactive::flush_now();
        EXPECT_TRUE(posted.empty());  // a first false asks nothing

        recording.dispatch(field, qel_core::NativeEvent::focus(true));
        qel_reactive::flush_now();
        EXPECT_TRUE(focused.get_untracked());
        EXPECT_TRUE(posted.empty());  // the element already has it

        focused.set(false);
        qel_reactive::flush_now();
        ASSERT_EQ(posted.size(), 1u);
        std::exchange(posted, {}).front()();
        using Call = std::pair<NodeId, bool>;
        EXPECT_EQ(recording.focus_requests, (std::vector<Call>{{field, false}}));
    });
}

}  // namespace
