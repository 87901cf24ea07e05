#pragma once
// Measurement for the core's layout: texts in a text style (with the same font description canvas
// text is drawn with, so measured and drawn sizes agree), native views under a size proposal, and
// the installed font families.

#include "qel_raster/replay.hpp"
#include "qel_draw/font_weight.hpp"
#include "qel_spec/markup.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"

#include <gtk/gtk.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qel_toolkit_gtk {

// Ink and logical extents, baseline and cap height, in user-space units; never fails.
qel_spec::TextMetrics measure_text(std::string_view text, const qel_raster::CanvasTextStyle& style, double size);

// The size a view wants for the proposal, by kind.
std::pair<double, double> measure_view(GtkToolkit& toolkit, GtkWidget* view, std::string_view kind,
                                       qel_spec::SizeProposal proposal);
// The label rule of `measure_view` (a label with runs is laid out from their markup).
std::pair<double, double> measure_label(GtkWidget* label, std::optional<double> proposed_width);

struct FontFace {
    std::string name;
    bool italic = false;
    qel_draw::canvas::FontWeight weight_class = qel_draw::canvas::FontWeight::Normal;
};
struct FontFamilyRecord {
    std::string name;
    std::vector<FontFace> faces;
};
// The weight class of a Pango weight: its number clamped to 100..900, to the nearest hundred.
qel_draw::canvas::FontWeight weight_class_of(int pango_weight);
// Every family of the default PangoCairo font map with its faces, in Pango's order.
std::vector<FontFamilyRecord> font_families();

}  // namespace qel_toolkit_gtk
