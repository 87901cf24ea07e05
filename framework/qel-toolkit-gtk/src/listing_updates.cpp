// The update steps of lists, trees and text areas, reached from the update dispatch. Scrolling and
// selecting wait for an idle moment so that they act on rows already laid out.

#include <memory>

#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/scroll_views.hpp"
#include "qel_toolkit_gtk/structure.hpp"
#include "qel_toolkit_gtk/textarea.hpp"
#include "qel_toolkit_gtk/tree_view.hpp"

namespace qel_toolkit_gtk {

namespace {

void update_list(GtkWidget* view, const ListUpdate& update) {
    if (list_scrolled_window(view) == nullptr) return;
    switch (update.variant) {
        case ListUpdate::Variant::Reload:
            list_reload(view);
            break;
        case ListUpdate::Variant::Splice:
            list_apply_deltas(view, update.deltas);
            break;
        case ListUpdate::Variant::RowResized:
            if (update.cell != nullptr) list_row_resized(view, update.cell);
            break;
        case ListUpdate::Variant::ScrollToEnd:
            (void)scroll_view_to(
                view, ListScrollTarget{ListScrollTarget::Mode::End, 0, scroll::RevealAlignment::Nearest, false});
            break;
        case ListUpdate::Variant::ScrollToRow:
            (void)scroll_view_to(view, ListScrollTarget{ListScrollTarget::Mode::Row, update.row,
                                                        scroll::RevealAlignment::Nearest, false});
            break;
        case ListUpdate::Variant::Select:
            list_select(view, update.positions);
            break;
        case ListUpdate::Variant::None:
            break;
    }
}

void update_tree(GtkWidget* view, const TreeUpdate& update) {
    switch (update.variant) {
        case TreeUpdate::Variant::Refresh:
            tree_refresh(view);
            break;
        case TreeUpdate::Variant::Expand:
            tree_expand(view, update.key, update.expanded);
            break;
        case TreeUpdate::Variant::SelectKeys:
            tree_select(view, update.keys);
            break;
        case TreeUpdate::Variant::ScrollToKey:
            tree_scroll_to_key(view, update.key);
            break;
    }
}

}  // namespace

bool update_listing_view(GtkWidget* view, std::string_view kind, const qel_core::AnyValue& update) {
    if (kind == "qel.list") {
        if (const auto* change = update.get_if<ListUpdate>()) update_list(view, *change);
        return true;
    }
    if (kind == "qel.tree") {
        if (const auto* change = update.get_if<TreeUpdate>()) update_tree(view, *change);
        return true;
    }
    if (kind == "qel.text_area") {
        (void)textarea::update_text_area(view, update);
        return true;
    }
    return false;
}

}  // namespace qel_toolkit_gtk
