// The painting decorators: surface and background containers around one child.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "qel/borrow_cell.hpp"
#include "qel_core/layout/decorators.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_reactive/signal.hpp"

namespace qel_pieces::decorators {

namespace layout = qel_core::layout;
namespace tree = qel_core::tree;

ContainerProps container_props_from_surface(double width, double height, const Surface& surface, bool clip) {
    ContainerProps props;
    bool relative = surface.radius.kind == CornerRadius::Kind::Relative;
    if (relative) {
        double smaller = std::isnan(height) ? width : std::fmin(width, height);
        // fmax/fmin keep a NaN factor or side from turning into a NaN radius.
        double factor = std::fmin(std::fmax(surface.radius.value, 0.0), 1.0);
        props.corner_radius = std::fmax(smaller * 0.5, 0.0) * factor;
    } else {
        props.corner_radius = surface.radius.value > 0 ? surface.radius.value : 0.0;
    }
    props.background = surface.background;
    props.shadow = surface.shadow;
    props.border = surface.border;
    props.corners = surface.corners;
    props.reserved = std::nullopt;
    props.clip = clip || (!surface.shadow && (props.corner_radius > 0 || relative));
    return props;
}

namespace {

struct SurfaceState {
    double last_width = 0;
    double last_height = 0;
    std::optional<Surface> surface;
    bool clip = false;
};

using SharedSurfaceState = std::shared_ptr<qel::BorrowCell<SurfaceState>>;

// Recomputes the props whenever the container gets a new frame that differs by more than a
// quarter pixel, so a relative radius follows the size without an update per sub-pixel change.
// An empty answer means there is nothing to apply.
class SurfaceSizeHook final : public layout::SizedPropsBuilder {
public:
    explicit SurfaceSizeHook(SharedSurfaceState state) : state_(std::move(state)) {}

    qel_core::AnyValue build(double width, double height) override {
        auto state = state_->borrow_mut();
        if (std::fabs(width - state->last_width) <= 0.25 && std::fabs(height - state->last_height) <= 0.25) return {};
        state->last_width = width;
        state->last_height = height;
        if (!state->surface) return {};
        return qel_core::AnyValue(container_props_from_surface(width, height, *state->surface, state->clip));
    }

private:
    SharedSurfaceState state_;
};

}  // namespace

NodeId surface(SurfaceDecorator decorator, const NodeId& parent) {
    Surface current = decorator.surface.get_untracked();
    ContainerProps props = container_props_from_surface(0, 0, current, decorator.clip);
    NodeId container = tree::mount_element_with_layout(parent, "qel.container", qel_core::AnyValue(props),
                                                       std::make_shared<layout::FillLayout>(), {}, false);
    decorator.child(container);

    bool relative = current.radius.kind == CornerRadius::Kind::Relative;
    auto state = std::make_shared<qel::BorrowCell<SurfaceState>>("qel-pieces: surface state already borrowed",
                                                                 SurfaceState{0, 0, current, decorator.clip});
    const Source<Surface>::Function* function = decorator.surface.function();
    if (relative || function != nullptr) {
        layout::set_sized_props(container, std::make_shared<SurfaceSizeHook>(state));
        qel_reactive::on_cleanup(qel_reactive::current_owner(), [container] { layout::remove_sized_props(container); });
    }
    if (function != nullptr) {
        qel_reactive::create_render_effect([state, container, function = *function] {
            Surface next = (*function)();
            std::optional<ContainerProps> update;
            {
                auto borrowed = state->borrow_mut();
                if (borrowed->surface && *borrowed->surface == next) return;
                update =
                    container_props_from_surface(borrowed->last_width, borrowed->last_height, next, borrowed->clip);
                borrowed->surface = std::move(next);
            }
            qel_reactive::untrack(
                [&] { tree::update_props(container, qel_core::AnyValue(std::move(*update)), false); });
        });
    }
    return container;
}

NodeId background(BackgroundDecorator decorator, const NodeId& parent) {
    ContainerProps props;
    props.background = decorator.paint.get_untracked();
    NodeId container = tree::mount_element_with_layout(parent, "qel.container", qel_core::AnyValue(props),
                                                       std::make_shared<layout::FillLayout>(), {}, false);
    decorator.child(container);
    bind_source(decorator.paint, container, false, [](const Paint& paint) { return BackgroundUpdate{paint}; });
    return container;
}

}  // namespace qel_pieces::decorators
