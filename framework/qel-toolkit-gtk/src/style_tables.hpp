#pragma once
// The per-thread tables of the styling code: the button style and text colour tables, the tint
// classes whose rule is installed, and the once-per-thread flags of the shared sheets.

#include <string>
#include <unordered_set>

#include "qel_pieces/leaves.hpp"
#include "qel_spec/color.hpp"
#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/widget_map.hpp"

namespace qel_toolkit_gtk {

struct ButtonStyleEntry {
    WeakRef button;
    qel_pieces::leaves::ButtonStyle style;
    // A button with an icon follows the appearance whatever its style: the icon takes the text
    // colour.
    bool has_icon = false;
};

struct StyleTables {
    qel_spec::WidgetMap<ButtonStyleEntry> button_styles;
    qel_spec::WidgetMap<qel_spec::Rgba> button_text_colors;
    RefCell<std::unordered_set<std::string>> tint_keys;
    bool theme_css_installed = false;
    bool focus_css_installed = false;
    bool restyle_pending = false;
};

StyleTables& style_tables();

}  // namespace qel_toolkit_gtk
