#pragma once
// The parts a sidebar row cell is made of besides its title: the row's icon and badge (an image
// file when the text is a path, else a symbolic icon name) and its state region (a progress ring
// for a known fraction, a spinner for an unknown one). Each part reads the cell's row signal, so it
// follows the row; the state region also follows whatever the app's row-state function reads.
// Also the messages the sidebar sends about row states and its layout mode.

#include "qel_piece_settings/routines.hpp"
#include "qel_core/environment/size_classes.hpp"
#include "qel_piece_settings/nav_rules.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qel_pieces::nav {

// The progress the app wants shown beside destinations, asked again whenever it may have changed.
using RowStatesSource = std::shared_ptr<const std::function<std::vector<qel_piece_settings::RowStateRequest>()>>;

// Sent to the navigation menu element: the state of every row a request names.
struct NavMenuRowStates {
    std::vector<qel_piece_settings::RowState> states;
    friend bool operator==(const NavMenuRowStates&, const NavMenuRowStates&) = default;
};

// How the sidebar shows its destinations' pages. In the two side-by-side modes one page stands
// beside the list; in `Single` the list may also stand alone with nothing selected, and it is the
// only mode in which a gated destination waits for the gate binding. The two stacked modes show
// the pages as a stack, `StackedTall` where the window has room in height.
enum class NavMode : std::uint8_t { SideBySide = 0, Single = 1, Stacked = 2, StackedTall = 3 };
inline bool nav_mode_stacked(NavMode mode) { return mode == NavMode::Stacked || mode == NavMode::StackedTall; }

// The app's layout preference: chosen by the window's size, always stacked, or side by side
// (which the backend may still have to show as `NavMode::Single`).
enum class NavLayout : std::uint8_t { Adaptive = 0, Stacked = 1, SideBySide = 2 };

// A size class of the node the sidebar's layout follows, as far as the layout tells them apart.
enum class SizeClass : std::uint8_t { Compact = 0, Regular = 1, None = 255 };
struct LayoutSizeClasses {
    SizeClass horizontal = SizeClass::None;
    SizeClass vertical = SizeClass::None;
    friend bool operator==(const LayoutSizeClasses&, const LayoutSizeClasses&) = default;
};

// Sent to the sidebar's "qel.nav" element when the window's size calls for another layout mode.
struct NavModeUpdate {
    NavMode mode = NavMode::SideBySide;
    friend bool operator==(const NavModeUpdate&, const NavModeUpdate&) = default;
};

enum class RowImage : std::uint8_t { Icon = 0, Badge = 1 };
enum class RowImageForm : std::uint8_t { File = 0, Symbolic = 1 };

// Icons, badges and state marks are all this many points square, whatever the image.
inline constexpr double kRowMarkSize = 20.0;

// The icon or badge of the row in the given form, tinted, inside a fixed 20 x 20 frame. The form
// travels as the image's third flag (1: a symbolic icon, drawn in the theme's colour when untinted).
BoxedPiece row_icon_piece(qel_reactive::Signal<ListRowView> row, RowImage which, RowImageForm form);
// The icon or badge as an image file while its text begins with "/", else as a symbolic name.
BoxedPiece row_image_region(qel_reactive::Signal<ListRowView> row, RowImage which);
// Nothing unless a request names the row's destination (the first such request decides): a ring
// for its fraction, else an indeterminate spinner. Header rows never show a state.
BoxedPiece row_state_region(qel_reactive::Signal<ListRowView> row, RowStatesSource states);

// The first request that names the destination, read tracked; none for a header row.
const qel_piece_settings::RowStateRequest* row_state_request(
    const std::vector<qel_piece_settings::RowStateRequest>& requests, const ListRowView& row);
// The ring of a known fraction: an arc from the top, clockwise, its sweep 360 degrees times the
// fraction clamped to [0, 1] (NaN draws an empty ring), stroke width 2, inside the canvas.
void draw_row_progress_ring(qel_pieces::canvas::Painter& painter, double fraction,
                            const qel_pieces::canvas::Color& tint, double width, double height);

// A tree row's cell: title and subtitle, the icon with the row's state while the row has an
// icon, and the badge while it has one, spaced 8 apart and filling the cell.
BoxedPiece two_line_row(qel_reactive::Signal<ListRowView> row, RowStatesSource states);

// The horizontal and vertical size classes the layout choice reads: none while the window has not
// reported a size.
LayoutSizeClasses layout_size_classes(qel_core::ambient::SizeClasses classes);

}  // namespace qel_pieces::nav
