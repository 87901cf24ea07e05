// Type registration and the virtual methods of QelFixed, QelCanvas and QelCell.
//
// Each type's additions live in GObject private instance data, built with placement new when an
// instance is made and destroyed in finalize, so C++ members (maps, shared callbacks) keep their
// usual lifetime rules. Every virtual method runs under the FFI guard.

#include "qel_toolkit_gtk/widgets.hpp"

#include <cmath>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "qel/cairo_handles.hpp"
#include "qel/panic.hpp"
#include "qel/saturating.hpp"
#include "qel_spec/hooks.hpp"
#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/canvas.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/input.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_raster/replay.hpp"
#include "hidden_nodes.hpp"
#include "widgets_private.hpp"

namespace qel_toolkit_gtk {

namespace detail {
gint g_fixed_private_offset = 0;
gint g_canvas_private_offset = 0;
gint g_cell_private_offset = 0;
}  // namespace detail

namespace {

gpointer g_fixed_parent_class = nullptr;
gpointer g_canvas_parent_class = nullptr;
gpointer g_cell_parent_class = nullptr;

GType register_type(GType parent, const char* name, guint class_size, GClassInitFunc class_init, guint instance_size,
                    GInstanceInitFunc instance_init, gsize private_size, gint* private_offset) {
    if (g_type_from_name(name) != 0)
        qel::panic(std::string("qel-toolkit-gtk: GObject type ") + name + " is already registered");
    GType type = g_type_register_static_simple(parent, g_intern_static_string(name), class_size, class_init,
                                               instance_size, instance_init, GTypeFlags(0));
    *private_offset = g_type_add_instance_private(type, private_size);
    return type;
}

// --- The press of assistive technology --------------------------------------------------------

// GTK offers assistive technology a widget's own enabled actions that take no parameter (AT-SPI's
// Action interface); its buttons offer "click". A container or canvas that acts as a button offers
// the same, and it presses the view as a tap in its middle does.
constexpr const char* kClickAction = "click";

void press_from_assistive_technology(GtkWidget* widget, const char*, GVariant*) {
    ffi_guard([&] {
        std::optional<std::uint64_t> node = input::gesture_node(widget, input::GestureKind::Tap);
        if (!node) return;
        emit_event(*node, native_event::tap(gtk_widget_get_width(widget) / 2.0, gtk_widget_get_height(widget) / 2.0));
    });
}

void install_click_action(gpointer klass) {
    gtk_widget_class_install_action(GTK_WIDGET_CLASS(klass), kClickAction, nullptr, press_from_assistive_technology);
}

// Offered only by the views that act as buttons (`set_click_action`).
void withhold_click_action(GTypeInstance* instance) {
    gtk_widget_action_set_enabled(GTK_WIDGET(instance), kClickAction, FALSE);
}

// --- QelFixed ----------------------------------------------------------------------------------

GskRoundedRect rounded_bounds(double width, double height, const CornerRadii& radii) {
    graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    std::array<graphene_size_t, 4> corners{};
    for (std::size_t i = 0; i < 4; ++i) {
        const float r = static_cast<float>(std::fmax(radii[i], 0.0));
        corners[i] = GRAPHENE_SIZE_INIT(r, r);
    }
    GskRoundedRect rect;
    gsk_rounded_rect_init(&rect, &bounds, &corners[0], &corners[1], &corners[2], &corners[3]);
    gsk_rounded_rect_normalize(&rect);
    return rect;
}

// Pops a snapshot push when the scope ends, however it ends: a paint that fails must not leave the
// push open under everything appended after it.
class SnapshotPop {
public:
    explicit SnapshotPop(GtkSnapshot* snapshot) : snapshot_(snapshot) {}
    SnapshotPop(const SnapshotPop&) = delete;
    SnapshotPop& operator=(const SnapshotPop&) = delete;
    ~SnapshotPop() { gtk_snapshot_pop(snapshot_); }

private:
    GtkSnapshot* snapshot_;
};

// Whether (x, y) of `widget` lies inside the rounded shape of every container around it (itself
// included) that clips its children itself: those take no input outside their shape, as a hidden
// overflow would see to.
bool inside_own_clips(GtkWidget* widget, double x, double y) {
    const graphene_point_t point = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y));
    for (GtkWidget* clip = widget; clip != nullptr; clip = gtk_widget_get_parent(clip)) {
        if (!is_qel_fixed(clip)) continue;
        const detail::FixedPrivate* priv = detail::fixed_private(clip);
        if (!priv->rounded_clip || priv->overflow_hidden) continue;
        graphene_point_t there = point;
        if (clip != widget && !gtk_widget_compute_point(widget, clip, &point, &there)) return false;
        const GskRoundedRect shape =
            rounded_bounds(gtk_widget_get_width(clip), gtk_widget_get_height(clip), *priv->rounded_clip);
        if (!gsk_rounded_rect_contains_point(&shape, &there)) return false;
    }
    return true;
}

gboolean fixed_contains(GtkWidget* widget, double x, double y) {
    return ffi_guard(FALSE, [&]() -> gboolean {
        const HitRecord& record = detail::fixed_private(widget)->hit;
        return hit_test(record, gtk_widget_get_width(widget), gtk_widget_get_height(widget),
                        gtk_widget_get_direction(widget) == GTK_TEXT_DIR_RTL, x, y) &&
               inside_own_clips(widget, x, y);
    });
}

// The most widgets looked at for other kinds of widget that reach outside a container's shape; a
// larger subtree is clipped by a hidden overflow.
constexpr int kOwnClipBudget = 256;

// Whether a widget of another kind than QelFixed and QelCanvas under `widget` (reached through
// visible overflows) can take input outside `shape`, given in `container`'s coordinates. Those
// widgets do not know of the container's clip, so for them only a hidden overflow keeps the input
// inside.
bool others_reach_outside(GtkWidget* container, GtkWidget* widget, const GskRoundedRect& shape, int& budget) {
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        if (!gtk_widget_get_visible(child)) continue;
        if (--budget < 0) return true;
        if (!is_qel_fixed(child) && !is_qel_canvas(child) && gtk_widget_get_can_target(child)) {
            graphene_rect_t bounds;
            if (!gtk_widget_compute_bounds(child, container, &bounds)) return true;
            if (!gsk_rounded_rect_contains_rect(&shape, &bounds)) return true;
        }
        if (gtk_widget_get_overflow(child) == GTK_OVERFLOW_VISIBLE &&
            others_reach_outside(container, child, shape, budget))
            return true;
    }
    return false;
}

// Whether the widget's units are whole pixels of its window: its corner on a pixel, at the
// window's scale.
bool on_whole_pixels(GtkWidget* widget) {
    GtkNative* native = gtk_widget_get_native(widget);
    if (native == nullptr) return false;
    graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0), at;
    if (!gtk_widget_compute_point(widget, GTK_WIDGET(native), &origin, &at)) return false;
    const float scale = static_cast<float>(gtk_widget_get_scale_factor(widget));
    return std::fabs(at.x * scale - std::round(at.x * scale)) < 1e-4F &&
           std::fabs(at.y * scale - std::round(at.y * scale)) < 1e-4F;
}

// Snapshots the children in order, each clipped to `shape` where it reaches outside it (none: not
// clipped), and leaves out what a later child covers with opaque pixels (a page laid over the one it
// was opened from, a background under an opaque picture): the renderer would paint it in full every
// frame, under pixels that hide it. Only where the container stands on whole pixels of its window.
void snapshot_children_seen(GtkWidget* widget, GtkSnapshot* snapshot, const GskRoundedRect* shape) {
    std::vector<GskRenderNode*> nodes;
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        GtkSnapshot* own = gtk_snapshot_new();
        gtk_widget_snapshot_child(widget, child, own);
        if (GskRenderNode* node = gtk_snapshot_free_to_node(own)) nodes.push_back(node);
    }
    if (on_whole_pixels(widget)) drop_hidden_nodes(nodes);
    for (GskRenderNode* node : nodes) {
        graphene_rect_t bounds;
        gsk_render_node_get_bounds(node, &bounds);
        if (shape == nullptr || gsk_rounded_rect_contains_rect(shape, &bounds)) {
            gtk_snapshot_append_node(snapshot, node);
        } else {
            gtk_snapshot_push_rounded_clip(snapshot, shape);
            SnapshotPop pop_clip(snapshot);
            gtk_snapshot_append_node(snapshot, node);
        }
        gsk_render_node_unref(node);
    }
}

void fixed_snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
    ffi_guard([&] {
        detail::FixedPrivate* priv = detail::fixed_private(widget);
        const double width = gtk_widget_get_width(widget);
        const double height = gtk_widget_get_height(widget);
        std::optional<FixedBackground> background = *priv->background.borrow();
        if (background && width >= 1 && height >= 1) {
            GskRoundedRect clip = rounded_bounds(width, height, background->radii);
            gtk_snapshot_push_rounded_clip(snapshot, &clip);
            SnapshotPop pop_clip(snapshot);
            graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
            qel::CairoContext cr(gtk_snapshot_append_cairo(snapshot, &bounds));
            qel_raster::paint_conic_background(cr.get(), background->gradient, width, height);
        }
        if (priv->rounded_clip && !priv->overflow_hidden && width >= 1 && height >= 1) {
            const GskRoundedRect shape = rounded_bounds(width, height, *priv->rounded_clip);
            int budget = kOwnClipBudget;
            if (others_reach_outside(widget, widget, shape, budget)) {
                // From the next frame on GTK clips; this one is clipped here all the same.
                priv->overflow_hidden = true;
                gtk_widget_set_overflow(widget, GTK_OVERFLOW_HIDDEN);
            }
            snapshot_children_seen(widget, snapshot, &shape);
        } else {
            snapshot_children_seen(widget, snapshot, nullptr);
        }
        std::optional<FixedBorder> border = priv->border;
        if (border && width >= 1 && height >= 1 && border->width > 0) {
            GskRoundedRect outline = rounded_bounds(width, height, border->radii);
            const float side = static_cast<float>(border_draw_width(border->width, width, height));
            const float widths[4] = {side, side, side, side};
            qel_pieces::canvas::Rgba rgba = border->color.resolve();
            GdkRGBA color{static_cast<float>(rgba.red), static_cast<float>(rgba.green), static_cast<float>(rgba.blue),
                          static_cast<float>(rgba.alpha)};
            const GdkRGBA colors[4] = {color, color, color, color};
            gtk_snapshot_append_border(snapshot, &outline, widths, colors);
        }
    });
}

void fixed_finalize(GObject* object) {
    ffi_guard([&] { detail::fixed_private(object)->~FixedPrivate(); });
    G_OBJECT_CLASS(g_fixed_parent_class)->finalize(object);
}

void fixed_class_init(gpointer klass, gpointer) {
    g_fixed_parent_class = g_type_class_peek_parent(klass);
    g_type_class_adjust_private_offset(klass, &detail::g_fixed_private_offset);
    G_OBJECT_CLASS(klass)->finalize = fixed_finalize;
    GTK_WIDGET_CLASS(klass)->contains = fixed_contains;
    GTK_WIDGET_CLASS(klass)->snapshot = fixed_snapshot;
    install_click_action(klass);
}

void fixed_init(GTypeInstance* instance, gpointer) {
    new (detail::fixed_private(instance)) detail::FixedPrivate();
    withhold_click_action(instance);
}

// --- QelCanvas ---------------------------------------------------------------------------------

gboolean canvas_contains(GtkWidget* widget, double x, double y) {
    return ffi_guard(FALSE, [&]() -> gboolean {
        const HitRecord& record = detail::canvas_private(widget)->hit;
        return hit_test(record, gtk_widget_get_width(widget), gtk_widget_get_height(widget),
                        gtk_widget_get_direction(widget) == GTK_TEXT_DIR_RTL, x, y) &&
               inside_own_clips(widget, x, y);
    });
}

void canvas_finalize(GObject* object) {
    ffi_guard([&] { detail::canvas_private(object)->~CanvasPrivate(); });
    G_OBJECT_CLASS(g_canvas_parent_class)->finalize(object);
}

void canvas_class_init(gpointer klass, gpointer) {
    g_canvas_parent_class = g_type_class_peek_parent(klass);
    g_type_class_adjust_private_offset(klass, &detail::g_canvas_private_offset);
    G_OBJECT_CLASS(klass)->finalize = canvas_finalize;
    GTK_WIDGET_CLASS(klass)->contains = canvas_contains;
    GTK_WIDGET_CLASS(klass)->snapshot = snapshot_canvas;
    install_click_action(klass);
}

void canvas_init(GTypeInstance* instance, gpointer) {
    new (detail::canvas_private(instance)) detail::CanvasPrivate();
    withhold_click_action(instance);
}

// --- QelCell -----------------------------------------------------------------------------------

void measure_child(GtkWidget* child, int* min_width, int* min_height) {
    gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, min_width, nullptr, nullptr, nullptr);
    gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, -1, min_height, nullptr, nullptr, nullptr);
}

void cell_measure(GtkWidget* widget, GtkOrientation orientation, int /*for_size*/, int* minimum, int* natural,
                  int* minimum_baseline, int* natural_baseline) {
    int answer = ffi_guard(0, [&] {
        detail::CellPrivate* priv = detail::cell_private(widget);
        if (orientation == GTK_ORIENTATION_HORIZONTAL || priv->fill_mode) return 0;
        CellMeasureCallback callback = *priv->measure_callback.borrow();
        std::optional<double> measured;
        if (callback && *callback) measured = (*callback)(widget);
        std::vector<Frame> frames;
        {
            auto map = priv->frames.borrow();
            frames.reserve(map->size());
            for (const auto& [child, frame] : *map) frames.push_back(frame);
        }
        return cell_frame_height(measured, frames);
    });
    *minimum = answer;
    *natural = answer;
    *minimum_baseline = -1;
    *natural_baseline = -1;
}

void allocate_at(GtkWidget* child, float x, float y, int width, int height) {
    GskTransform* transform = nullptr;
    if (x != 0 || y != 0) {
        graphene_point_t offset = GRAPHENE_POINT_INIT(x, y);
        transform = gsk_transform_translate(nullptr, &offset);
    }
    gtk_widget_allocate(child, width, height, -1, transform);
}

void cell_size_allocate(GtkWidget* widget, int width, int height, int /*baseline*/) {
    ffi_guard([&] {
        detail::CellPrivate* priv = detail::cell_private(widget);
        if (priv->fill_mode) {
            CellAllocationCallback callback = *priv->allocation_callback.borrow();
            if (callback && *callback) (*callback)(width, height);
            for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
                 child = gtk_widget_get_next_sibling(child)) {
                int min_width = 0, min_height = 0;
                measure_child(child, &min_width, &min_height);
                allocate_at(child, 0, 0, std::max(width, min_width), std::max(height, min_height));
            }
            return;
        }
        CellWidthCallback width_callback = *priv->width_callback.borrow();
        if (width > 0 && width != priv->last_width && width_callback && *width_callback) {
            priv->last_width = width;
            priv->in_width_callback = true;
            struct Clear {
                bool& flag;
                ~Clear() { flag = false; }
            } clear{priv->in_width_callback};
            (*width_callback)(widget, static_cast<double>(width));
        }
        // A copy: allocating a child may store frames in this very map.
        std::unordered_map<GtkWidget*, Frame> frames = *priv->frames.borrow();
        for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
             child = gtk_widget_get_next_sibling(child)) {
            int min_width = 0, min_height = 0;
            measure_child(child, &min_width, &min_height);
            auto found = frames.find(child);
            if (found == frames.end()) {
                allocate_at(child, 0, 0, min_width, min_height);
                continue;
            }
            const Frame& frame = found->second;
            allocate_at(child, static_cast<float>(frame.x), static_cast<float>(frame.y),
                        std::max(round_length(frame.width), min_width),
                        std::max(round_length(frame.height), min_height));
        }
    });
}

void cell_dispose(GObject* object) {
    ffi_guard([&] {
        GtkWidget* widget = GTK_WIDGET(object);
        while (GtkWidget* child = gtk_widget_get_first_child(widget)) {
            // Held across the unparent, which drops the cell's own reference.
            ObjectRef held = ObjectRef::retain(child);
            gtk_widget_unparent(child);
        }
    });
    G_OBJECT_CLASS(g_cell_parent_class)->dispose(object);
}

void cell_finalize(GObject* object) {
    ffi_guard([&] { detail::cell_private(object)->~CellPrivate(); });
    G_OBJECT_CLASS(g_cell_parent_class)->finalize(object);
}

void cell_class_init(gpointer klass, gpointer) {
    g_cell_parent_class = g_type_class_peek_parent(klass);
    g_type_class_adjust_private_offset(klass, &detail::g_cell_private_offset);
    G_OBJECT_CLASS(klass)->dispose = cell_dispose;
    G_OBJECT_CLASS(klass)->finalize = cell_finalize;
    GTK_WIDGET_CLASS(klass)->measure = cell_measure;
    GTK_WIDGET_CLASS(klass)->size_allocate = cell_size_allocate;
}

void cell_init(GTypeInstance* instance, gpointer) { new (detail::cell_private(instance)) detail::CellPrivate(); }

}  // namespace

GType register_qel_fixed() {
    return register_type(GTK_TYPE_FIXED, "QelFixed", sizeof(QelFixedClass), fixed_class_init, sizeof(QelFixed),
                         fixed_init, sizeof(detail::FixedPrivate), &detail::g_fixed_private_offset);
}

GType register_qel_canvas() {
    return register_type(GTK_TYPE_DRAWING_AREA, "QelCanvas", sizeof(QelCanvasClass), canvas_class_init,
                         sizeof(QelCanvas), canvas_init, sizeof(detail::CanvasPrivate),
                         &detail::g_canvas_private_offset);
}

GType register_qel_cell() {
    return register_type(GTK_TYPE_WIDGET, "QelCell", sizeof(QelCellClass), cell_class_init, sizeof(QelCell), cell_init,
                         sizeof(detail::CellPrivate), &detail::g_cell_private_offset);
}

void set_click_action(GtkWidget* view, bool offered) {
    if (view == nullptr || !(is_qel_fixed(view) || is_qel_canvas(view))) return;
    gtk_widget_action_set_enabled(view, kClickAction, offered);
}

GType qel_fixed_get_type() {
    static const GType type = register_qel_fixed();
    return type;
}

GType qel_canvas_get_type() {
    static const GType type = register_qel_canvas();
    return type;
}

GType qel_cell_get_type() {
    static const GType type = register_qel_cell();
    return type;
}

bool is_qel_fixed(const void* widget) {
    return widget != nullptr && G_TYPE_CHECK_INSTANCE_TYPE(const_cast<void*>(widget), qel_fixed_get_type());
}
bool is_qel_canvas(const void* widget) {
    return widget != nullptr && G_TYPE_CHECK_INSTANCE_TYPE(const_cast<void*>(widget), qel_canvas_get_type());
}
bool is_qel_cell(const void* widget) {
    return widget != nullptr && G_TYPE_CHECK_INSTANCE_TYPE(const_cast<void*>(widget), qel_cell_get_type());
}

GtkWidget* new_qel_fixed() { return GTK_WIDGET(g_object_new(qel_fixed_get_type(), nullptr)); }

GtkWidget* new_qel_canvas(std::optional<std::uint64_t> node) {
    GtkWidget* canvas = GTK_WIDGET(g_object_new(qel_canvas_get_type(), nullptr));
    detail::canvas_private(canvas)->hit.node = node;
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(canvas), canvas_draw_func, nullptr, nullptr);
    return canvas;
}

GtkWidget* new_qel_cell() { return GTK_WIDGET(g_object_new(qel_cell_get_type(), nullptr)); }

GtkWidget* new_fill_cell() {
    GtkWidget* cell = new_qel_cell();
    detail::cell_private(cell)->fill_mode = true;
    gtk_widget_set_overflow(cell, GTK_OVERFLOW_HIDDEN);
    return cell;
}

}  // namespace qel_toolkit_gtk
