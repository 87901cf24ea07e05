#pragma once
// Small operations a navigation container builds on: the toolbar scope in force while it is built,
// page conditions over reactive sources, a per-node busy counter that only reports the idle/busy transitions, a container that keeps a
// leading strip of shared, changing width free, and rows built in scopes of their own.

#include "qel_core/toolbar/toolbar.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace qel_pieces::nav {

using Predicate = std::shared_ptr<const std::function<bool()>>;

// The toolbar scope in force while a container is built, so that builders it runs later (pages,
// sidebar rows) put their toolbar items where the container's own items went.
struct ToolbarScopeCapture {
    NodeId scope_node;
    std::optional<Predicate> scope_visibility;
    std::pair<bool, NodeId> stack_top;
    qel_core::toolbar::ToolbarPlacement scope_placement = qel_core::toolbar::ToolbarPlacement::Default;

    // The frame that makes this scope current again around a later builder.
    qel_core::toolbar::ScopeFrame frame() const {
        return qel_core::toolbar::ScopeFrame{stack_top.second, scope_node, scope_visibility.value_or(nullptr),
                                             scope_placement};
    }
};

ToolbarScopeCapture capture_toolbar_scope();

// When the innermost toolbar scope has a visibility predicate: a predicate that asks it first and
// asks `predicate` only when it answers true. Otherwise `predicate` itself.
Predicate gate_with_scope_visibility(Predicate predicate);

// Answers, reading every source tracked: false when `enabled` is false; true when `mode` is some
// false; otherwise the negation of the `veto` predicate, or true without one.
Predicate condition(std::optional<qel_reactive::Signal<bool>> enabled,
                    std::optional<qel_reactive::Signal<std::optional<Predicate>>> veto,
                    std::optional<qel_reactive::Signal<std::optional<bool>>> mode);

// The navigation container's busy update, sent only on the idle/busy transitions.
struct BusyUpdate {
    bool busy = false;
};

struct BusyNode {
    NodeId node;
    std::shared_ptr<std::uint64_t> count = std::make_shared<std::uint64_t>(0);
};

// One more piece of busy work (true) or one finished (false; a count of 0 stays 0).
void busy_change(const BusyNode& node, bool busy);

// Lays out the first child beside a leading strip `value × factor` wide, read at every pass.
class LeadingOffsetLayout final : public qel_core::layout::Layout {
public:
    LeadingOffsetLayout(std::shared_ptr<double> value, double factor) : value_(std::move(value)), factor_(factor) {}
    qel_core::layout::Size measure(qel_core::layout::LayoutHost& host, const std::vector<NodeId>& children,
                                   qel_core::layout::SizeProposal proposal) override;
    void place(qel_core::layout::LayoutHost& host, const std::vector<NodeId>& children,
               qel_core::layout::Rect bounds) override;

private:
    std::shared_ptr<double> value_;
    double factor_;
};

NodeId offset_container(std::shared_ptr<double> value, double factor, ChildBuilder child, const NodeId& parent);

struct RowScope {
    qel_reactive::OwnerKey owner;
    std::shared_ptr<void> marker;
};

using ContentCallback = std::shared_ptr<const std::function<ChildBuilder()>>;
using ScopedBuilder = std::shared_ptr<const std::function<RowScope(NodeId)>>;

// Builds each row in a child owner of the owner current at the call; the caller disposes it
// through the answered key when the row goes away.
ScopedBuilder scoped_builder(ContentCallback content);

}  // namespace qel_pieces::nav
