#pragma once
// Destination pages of a sidebar with a gate page (content that stands in front of the
// destinations a predicate marks as gated) while the gate is not a page of its own. Where there is
// room, the gate content stands beside the destination's page, as wide as the sidebar; otherwise
// the page shows the gate content and, with a gate binding, the destination's page is presented
// over it while the binding reads true — in a navigation element of its own when the window is
// compact, inline in the sidebar's navigation otherwise.

#include "qel_piece_settings/sidebar.hpp"
#include "qel_piece_settings/nav_stack.hpp"
#include "qel_pieces/toolbar.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qel_pieces::nav {

using GatePageBuilder = std::shared_ptr<const std::function<BoxedPiece()>>;
using GatePredicate = std::shared_ptr<const std::function<bool(const std::string&)>>;
// The horizontal and vertical size classes of the node the pages follow, read tracked.
using SizeClassSource = std::shared_ptr<const std::function<LayoutSizeClasses()>>;

// Side by side the gate stands beside the page; in `NavMode::Single` never; stacked only with a
// known horizontal class and a vertical class other than compact.
bool gate_beside_page(NavMode mode, LayoutSizeClasses classes);
// Stacked and without room for the gate beside the page.
bool gated_page_compact(NavMode mode, LayoutSizeClasses classes);

struct GatedPageRecord {
    std::string id;
    std::string title;
    std::vector<toolbar::ToolbarItem> frame_captures;
    std::optional<Text> live_title;
    // Shown in place of the title while the destination's page is presented.
    std::optional<Text> fixed_title;
    std::optional<qel_reactive::Signal<bool>> gate;
    GatePageBuilder gate_page;
    std::shared_ptr<NavModel> model;
    NavScope scope;
};

struct DestinationFrame {
    // Toolbar items of a compact gated page.
    std::vector<toolbar::ToolbarItem> frame_captures;
    std::optional<Text> fixed_title;
    std::shared_ptr<NavModel> model;
    GatePageBuilder gate_page;
    NavScope scope;
    // The destinations and their titles, in sidebar order.
    std::vector<std::string> ids;
    std::vector<std::string> titles;
    qel_reactive::Signal<NavMode> mode{NavMode::SideBySide};
    SizeClassSource size_classes;
    // Absent: every destination is gated.
    GatePredicate gate_predicate;
    double sidebar_width = 300;
    std::optional<qel_reactive::Signal<bool>> gate;
};

// The page of one destination: its own page when the predicate lets it through, else a region that
// follows the mode and the size classes between the gate beside the page and the gated page.
BoxedPiece destination_frame(const std::shared_ptr<const DestinationFrame>& frame, const std::string& id);

// The gated page alone: compact or inline, as `gated_page_compact` answers now and later.
BoxedPiece gated_page_region(GatedPageRecord record, qel_reactive::Signal<NavMode> mode, SizeClassSource size_classes);

// Whether a gate page of its own shows its content: never while the predicate refuses the
// selection; otherwise side by side, without a binding, or while the binding is closed.
bool gate_page_visible(bool passes, NavMode mode, std::optional<bool> gate);

// Mounts the sidebar's gate page under the scope's navigation node and builds the gate content into
// it, shown while `gate_page_visible` holds for the signals. Answers the page node.
NodeId mount_gate_page(const NavScope& scope, const std::string& title, GatePageBuilder gate_page,
                       qel_reactive::Signal<bool> passes, qel_reactive::Signal<NavMode> mode,
                       std::optional<qel_reactive::Signal<bool>> gate);

}  // namespace qel_pieces::nav
