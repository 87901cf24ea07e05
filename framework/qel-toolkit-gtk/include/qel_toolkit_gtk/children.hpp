#pragma once
// Native children: the core lays every element out itself, so a container only holds its child
// views (in a GtkFixed, or at stored frames in a QelCell) and never lets GTK place them.

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace qel_toolkit_gtk {

// The widget that holds a view's children: a scrolled window's content (inside GTK's viewport),
// otherwise the view itself.
GtkWidget* content_container(GtkWidget* view);

// Puts `child` into the parent's content container: at (0, 0) of a GtkFixed, or into a QelCell.
// A parent of another type takes no child.
void attach_child(GtkWidget* parent, GtkWidget* child, std::size_t index);
void detach_child(GtkWidget* parent, GtkWidget* child);

// Whether a kind lays out its own children, so text direction leaves it alone.
bool lays_out_own_children(std::string_view kind);
// 0 left to right, 1 right to left; reaches a view's inner widgets but stops at every GtkFixed,
// whose children are elements with their own calls.
void apply_direction(GtkWidget* view, std::string_view kind, std::uint8_t direction);
// Makes GTK's default direction the layout direction in force (qel_core::layout_is_rtl) once it
// has changed since the last call; at the first call only a right-to-left layout is applied, and
// GTK's own choice is otherwise left alone. The widgets no element places (header bars and their
// controls, the preferences window, dialogs) take their direction from the default.
void follow_layout_direction();

// Both rounded up (ceiling), clamped to the i32 range, NaN 0.
void set_size_request(GtkWidget* view, double width, double height);
// On the view's content container, rounded to nearest; nothing when that is the view itself.
void set_outer_size_request(GtkWidget* view, double width, double height);
// The width (vertical) or height (horizontal) a scrolled window's bar takes from its viewport: 0
// for a bar laid over the content, and for a view that is not a scrolled window.
double scrollbar_room(GtkWidget* view, bool vertical);

// Whether the kind has a text baseline worth reporting.
bool kind_has_baseline(std::string_view kind);
// The natural baseline for `width` (for-size -1 when not positive), none when GTK gives none.
std::optional<double> view_baseline(GtkWidget* view, std::string_view kind, double width);

}  // namespace qel_toolkit_gtk
