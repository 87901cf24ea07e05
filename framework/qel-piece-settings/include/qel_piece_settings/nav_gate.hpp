#pragma once
// Destination pages of a sidebar with a gate page (content that stands in front of the
// destinations a predicate marks as gated) while the gate is not a page of its own. Where there is
// room, the gate content stands beside the destination's page, as wide as the sidebar; otherwise
// the page shows the gate content and, with a gate binding, the destination's page is presented
// over it while the binding reads true — in a navigation element of its own when the window is
// compact, inline in the sidebar's navigation otherwise.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qel_piece_settings/nav_stack.hpp"
#include "qel_piece_settings/sidebar.hpp"
#include "qel_pieces/toolbar.hpp"
#include "qel_reactive/signal.hpp"

namespace qel_pieces::nav {

using GatePageBuilder = std::shared_ptr<const std::function<BoxedPiece()>>;
using GatePredicate = std::shared_ptr<const std::function<bool(const std::string&)>>;
// The horizontal and vertical size-class bytes of the node the pages follow (255: none), read
// tracked.
using SizeClassBytes = std::shared_ptr<const std::function<std::pair<std::uint8_t, std::uint8_t>()>>;

// Side by side (mode 0) the gate stands beside the page; in mode 1 never; stacked (2, 3) only
// with a known horizontal class and a vertical class other than 0.
bool gate_beside_page(std::uint8_t mode, std::uint8_t horizontal, std::uint8_t vertical);
// Stacked and without room for the gate beside the page.
bool gated_page_compact(std::uint8_t mode, std::uint8_t horizontal, std::uint8_t vertical);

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
    qel_reactive::Signal<std::uint8_t> mode{std::uint8_t{0}};
    SizeClassBytes size_classes;
    // Absent: every destination is gated.
    GatePredicate gate_predicate;
    double sidebar_width = 300;
    std::optional<qel_reactive::Signal<bool>> gate;
};

// The page of one destination: its own page when the predicate lets it through, else a region that
// follows the mode and the size classes between the gate beside the page and the gated page.
BoxedPiece destination_frame(const std::shared_ptr<const DestinationFrame>& frame, const std::string& id);

// The gated page alone: compact or inline, as `gated_page_compact` answers now and later.
BoxedPiece gated_page_region(GatedPageRecord record, qel_reactive::Signal<std::uint8_t> mode,
                             SizeClassBytes size_classes);

// Whether a gate page of its own shows its content: never while the predicate refuses the
// selection; otherwise beside the list (mode 0), without a binding, or while the binding is closed.
bool gate_page_visible(bool passes, std::uint8_t mode, std::optional<bool> gate);

// Mounts the sidebar's gate page under the scope's navigation node and builds the gate content into
// it, shown while `gate_page_visible` holds for the signals. Answers the page node.
NodeId mount_gate_page(const NavScope& scope, const std::string& title, GatePageBuilder gate_page,
                       qel_reactive::Signal<std::uint8_t> passes, qel_reactive::Signal<std::uint8_t> mode,
                       std::optional<qel_reactive::Signal<bool>> gate);

}  // namespace qel_pieces::nav
