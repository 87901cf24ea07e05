// Navigation container support.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "qel_core/tree/mount.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/nav_support.hpp"
#include "qel_pieces/sources.hpp"

namespace qel_pieces::nav {

namespace layout = qel_core::layout;

ToolbarScopeCapture capture_toolbar_scope() {
    ToolbarScopeCapture capture;
    capture.scope_node = qel_core::toolbar::current_scope();
    if (Predicate visibility = qel_core::toolbar::scope_predicate()) capture.scope_visibility = std::move(visibility);
    capture.stack_top = qel_core::toolbar::scope_stack_top();
    capture.scope_placement = qel_core::toolbar::scope_style();
    return capture;
}

Predicate gate_with_scope_visibility(Predicate predicate) {
    Predicate visibility = qel_core::toolbar::scope_predicate();
    if (!visibility) return predicate;
    return std::make_shared<const std::function<bool()>>([visibility, predicate = std::move(predicate)] {
        if (!(*visibility)()) return false;
        return predicate && (*predicate)();
    });
}

Predicate condition(std::optional<qel_reactive::Signal<bool>> enabled,
                    std::optional<qel_reactive::Signal<std::optional<Predicate>>> veto,
                    std::optional<qel_reactive::Signal<std::optional<bool>>> mode) {
    return std::make_shared<const std::function<bool()>>([enabled, veto, mode] {
        bool active = enabled ? enabled->get() : true;
        std::optional<bool> forced = mode ? mode->get() : std::nullopt;
        if (!active) return false;
        // A mode of false overrides the veto; true defers to it like no mode at all.
        if (forced && !*forced) return true;
        if (!veto) return true;
        std::optional<Predicate> predicate = veto->get();
        if (!predicate || !*predicate) return true;
        return !(**predicate)();
    });
}

void busy_change(const BusyNode& node, bool busy) {
    std::uint64_t old = *node.count;
    std::uint64_t next = busy ? old + 1 : (old == 0 ? 0 : old - 1);
    *node.count = next;
    if ((old == 0) != (next == 0)) {
        send_update(node.node, qel_core::AnyValue(BusyUpdate{next != 0}), false);
    }
}

layout::Size LeadingOffsetLayout::measure(layout::LayoutHost& host, const std::vector<NodeId>& children,
                                          layout::SizeProposal proposal) {
    double lead = *value_ * factor_;
    if (children.empty()) return {lead, 0};
    layout::SizeProposal inner = proposal;
    if (inner.width) inner.width = std::max(*inner.width - lead, 0.0);
    layout::Size child = host.measure_child(children.front(), inner);
    return {lead + child.width, child.height};
}

void LeadingOffsetLayout::place(layout::LayoutHost& host, const std::vector<NodeId>& children, layout::Rect bounds) {
    if (children.empty()) return;
    double lead = *value_ * factor_;
    if (!std::isnan(bounds.width)) lead = std::min(lead, bounds.width);
    double width = bounds.width - lead;
    host.measure_child(children.front(), {width, bounds.height});
    host.place_child(children.front(), {lead, 0, width, bounds.height});
}

NodeId offset_container(std::shared_ptr<double> value, double factor, ChildBuilder child, const NodeId& parent) {
    NodeId element = qel_core::tree::mount_element_with_layout(
        parent, "qel.container", qel_core::AnyValue(decorators::ContainerProps{}),
        std::make_shared<LeadingOffsetLayout>(std::move(value), factor), {}, false);
    child(element);
    return element;
}

ScopedBuilder scoped_builder(ContentCallback content) {
    return std::make_shared<const std::function<RowScope(NodeId)>>([content](NodeId node) {
        qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
        qel_reactive::with_owner(owner, [&] {
            ChildBuilder builder = (*content)();
            builder(node);
        });
        return RowScope{owner, std::shared_ptr<void>(nullptr, [](void*) {})};
    });
}

}  // namespace qel_pieces::nav
