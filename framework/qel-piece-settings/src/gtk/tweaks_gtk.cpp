// Native widget tweaks of the settings pieces.

#include <gtk/gtk.h>

#include "qel_core/tree/ops.hpp"
#include "qel_piece_settings/tweaks.hpp"

namespace qel_piece_settings::gtk {

bool add_destructive_class(qel_core::NodeId node, bool destructive) {
    std::optional<qel_core::tree::NativeView> view = qel_core::tree::native_view(node);
    if (!view || !*view) return false;
    void* object = view->get();
    if (!G_IS_OBJECT(object) || !GTK_IS_WIDGET(object)) return false;
    if (!destructive) return false;
    gtk_widget_add_css_class(GTK_WIDGET(object), "destructive-action");
    return true;
}

BoxedPiece destructive_tweak(BoxedPiece button, bool destructive) {
    return qel_pieces::make_piece([button = std::move(button), destructive](const qel_core::NodeId& parent) mutable {
        qel_core::NodeId node = qel_pieces::build(std::move(button), parent);
        (void)add_destructive_class(node, destructive);
        qel_core::tree::mark_tweaked(node);
        return node;
    });
}

}  // namespace qel_piece_settings::gtk
