// The update steps of lists, trees and text areas, reached from the update dispatch.

#include "qel_toolkit_gtk/structure.hpp"
#include "qel_toolkit_gtk/textarea.hpp"

namespace qel_toolkit_gtk {

bool update_listing_view(GtkWidget* view, std::string_view kind, const qel_core::AnyValue& update) {
    if (kind == "qel.text_area") {
        (void)textarea::update_text_area(view, update);
        return true;
    }
    return false;
}

}  // namespace qel_toolkit_gtk
