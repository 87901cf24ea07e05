#pragma once
// The private instance data of the backend's widget classes, shared by their virtual methods and
// the operations that write them.

#include <glib-object.h>

#include <optional>
#include <unordered_map>

#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/widgets.hpp"

namespace qel_toolkit_gtk::detail {

struct FixedPrivate {
    std::optional<FixedBorder> border;
    HitRecord hit;
    // Shared while painted, exclusive while written: a write from inside a paint is caught.
    RefCell<std::optional<FixedBackground>> background;
    // The corner radii of the rounded shape the container's surface clips its children to, when
    // the container clips them itself rather than through a hidden overflow.
    std::optional<CornerRadii> rounded_clip;
    // Whether, for a widget of another kind under it that reaches outside that shape, the
    // container has gone back to a hidden overflow.
    bool overflow_hidden = false;
};

struct CanvasPrivate {
    HitRecord hit;
};

struct CellPrivate {
    RefCell<CellWidthCallback> width_callback;
    RefCell<CellMeasureCallback> measure_callback;
    RefCell<std::unordered_map<GtkWidget*, Frame>> frames;
    RefCell<CellAllocationCallback> allocation_callback;
    int last_width = 0;
    bool in_width_callback = false;
    bool fill_mode = false;
};

extern gint g_fixed_private_offset;
extern gint g_canvas_private_offset;
extern gint g_cell_private_offset;

inline FixedPrivate* fixed_private(gpointer instance) {
    return static_cast<FixedPrivate*>(G_STRUCT_MEMBER_P(instance, g_fixed_private_offset));
}
inline CanvasPrivate* canvas_private(gpointer instance) {
    return static_cast<CanvasPrivate*>(G_STRUCT_MEMBER_P(instance, g_canvas_private_offset));
}
inline CellPrivate* cell_private(gpointer instance) {
    return static_cast<CellPrivate*>(G_STRUCT_MEMBER_P(instance, g_cell_private_offset));
}

}  // namespace qel_toolkit_gtk::detail
