#pragma once
// The constructions of the kinds the builder makes itself. Each takes props already recognised as
// its kind's record and answers a new floating widget.

#include <gtk/gtk.h>

#include <cstdint>

#include "qel_draw/container_props.hpp"
#include "qel_pieces/containers_scroll.hpp"
#include "qel_pieces/image.hpp"
#include "qel_pieces/inputs.hpp"
#include "qel_pieces/leaves.hpp"

namespace qel_toolkit_gtk::detail {

GtkWidget* build_label(const qel_pieces::leaves::LabelProps& props, std::uint64_t node);
GtkWidget* build_button(const qel_pieces::leaves::ButtonProps& props, std::uint64_t node);
GtkWidget* build_toggle(const qel_pieces::leaves::ToggleProps& props, std::uint64_t node);
GtkWidget* build_slider(const qel_pieces::leaves::SliderProps& props, std::uint64_t node);
GtkWidget* build_text_field(const qel_pieces::leaves::TextFieldProps& props, std::uint64_t node);
GtkWidget* build_divider(bool vertical);
GtkWidget* build_image(const qel_pieces::image::ImageProps& props);
GtkWidget* build_progress(const qel_pieces::leaves::ProgressProps& props);
GtkWidget* build_canvas(std::uint64_t node);
// Props of another type give the plain container, or a vertical scroll view reporting nothing.
GtkWidget* build_container(const qel_draw::decorators::ContainerProps* props);
GtkWidget* build_scroll(const qel_pieces::containers::ScrollProps* props, std::uint64_t node);

// A button's checked state and, once it has been selected at all, its pressed state for assistive
// technology (a button never selected announces no pressed state, so it is not read as a toggle).
void set_button_selected(GtkWidget* button, bool selected);

// A focus controller on `widget` whose "enter" and "leave" report focus in and out for `node`.
void add_focus_reporting(GtkWidget* widget, std::uint64_t node);

}  // namespace qel_toolkit_gtk::detail
