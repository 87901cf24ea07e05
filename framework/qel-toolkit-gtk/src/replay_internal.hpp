#pragma once
// The text and image branches of the record drawer.

#include <string_view>

#include "qel_toolkit_gtk/replay.hpp"

namespace qel_toolkit_gtk::detail {

void draw_text(cairo_t* cr, const DrawRecord& record, std::string_view text, const PendingModifiers& pending);
void draw_image(cairo_t* cr, const DrawRecord& record, const PendingModifiers& pending);

}  // namespace qel_toolkit_gtk::detail
