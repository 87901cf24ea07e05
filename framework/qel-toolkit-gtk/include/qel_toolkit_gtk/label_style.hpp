#pragma once
// A label's look from its `LabelState`: Pango attributes for plain text, Pango markup around the
// styled runs, wrapping, line limit and ellipsizing; and the pixel font size measurement uses.
//
// Weights follow CSS and Pango: the style's weight index i stands for weight 100 × (i + 1), so
// 0 thin, 1 ultralight, ..., 6 bold, 7 ultrabold, 8 heavy. Anything placed into markup (family
// names included) is escaped, so a quote or "<" in a family name cannot break the label.

#include "qel_toolkit_gtk/view_records.hpp"
#include "qel_spec/markup.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <string>

namespace qel_toolkit_gtk {

// The size in points of a text style before scaling (custom sizes for styles 11 and 12).
// Where a label that does not fit is cut: 1 at the start, 2 in the middle, anything else at the end.
PangoEllipsizeMode ellipsize_of(qel_spec::Truncation truncation);

double text_style_points(const qel_spec::TextStyle& style);
// The base size: points × the style's scale factor, never below 1.
double base_font_size(const qel_spec::TextStyle& style);
// The numeric weight: the style's own, else its text style's default (600 for style 4, else 400).
int pango_weight_of(const qel_spec::TextStyle& style);
// "monospace", the family of a custom-family style, or none.
std::optional<std::string> label_family(const qel_spec::TextStyle& style);
// "tnum 1, smcp 1, ..." for the style's features; empty without any.
std::string font_features_text(const qel_spec::TextStyle& style);

// The screen resolution: "gtk-xft-dpi" / 1024 of the default settings; 96 when there are none or
// the value is 0 or less.
double screen_dpi();
// The base size in pixels at `dpi`.
double font_pixel_size(const qel_spec::TextStyle& style, double dpi);

// Letter spacing and line height in Pango units for a font of `pixel_size` (none when they round
// to nothing: spacing 0, a line height that is not positive and finite).
std::optional<int> letter_spacing_units(double letter_spacing, double pixel_size);
std::optional<int> line_height_units(double line_height, double pixel_size);

// The `span` around the runs' markup; `dpi` sizes letter spacing and line height.
std::string pango_markup_for_runs(const StyledText& runs, const LabelState& state, double dpi);
// The attribute list of a label without runs.
PangoAttrList* label_attributes(const LabelState& state, double dpi);

// Applies the whole record to the label (attributes or markup, wrap, lines, ellipsizing, clipping).
void apply_label_state(GtkWidget* label, const LabelState& state);
// The label's record, a fresh default one stored for it when it has none.
std::shared_ptr<LabelState> label_state_for(GtkWidget* label);
// Re-applies every live label's record (the text scale changed).
void reapply_label_styles();
// Whether the record uses colours that follow the appearance.
bool label_is_theme_dependent(const LabelState& state);

}  // namespace qel_toolkit_gtk
