// The operations that write the state of QelFixed, QelCanvas and QelCell, and the pure rules of
// their hit test and sizes.

#include <cmath>
#include <limits>

#include "qel/saturating.hpp"
#include "qel_spec/hooks.hpp"
#include "qel_toolkit_gtk/animation.hpp"
#include "qel_toolkit_gtk/canvas.hpp"
#include "qel_toolkit_gtk/state.hpp"
#include "qel_toolkit_gtk/widgets.hpp"
#include "widgets_private.hpp"

namespace qel_toolkit_gtk {

bool hit_test(const HitRecord& record, double width, double height, bool right_to_left, double x, double y) {
    if (!record.targetable) {
        if (!record.node || !qel_spec::is_handler_node(*record.node)) return false;
    }
    const HitInsets& insets = record.insets;
    const double left = right_to_left ? insets.trailing : insets.leading;
    const double right = right_to_left ? insets.leading : insets.trailing;
    return -insets.top <= y && y <= height + insets.bottom && -left <= x && x <= width + right;
}

int round_length(double length) { return qel::saturating_cast<int>(std::round(length)); }

int cell_frame_height(std::optional<double> measured, std::span<const Frame> frames) {
    if (measured && *measured > 0) return qel::saturating_cast<int>(std::ceil(*measured));
    int lowest = 0;
    for (const Frame& frame : frames)
        lowest = std::max(lowest, qel::saturating_cast<int>(std::ceil(frame.y + frame.height)));
    return lowest;
}

double border_draw_width(double border_width, double width, double height) {
    return std::fmin(border_width, 0.5 * std::fmin(width, height));
}

void set_hit_slop(GtkWidget* view, HitInsets insets) {
    if (is_qel_fixed(view)) {
        detail::fixed_private(view)->hit.insets = insets;
    } else if (is_qel_canvas(view)) {
        detail::canvas_private(view)->hit.insets = insets;
    }
}

std::optional<HitRecord> hit_record_of(GtkWidget* view) {
    if (is_qel_fixed(view)) return detail::fixed_private(view)->hit;
    if (is_qel_canvas(view)) return detail::canvas_private(view)->hit;
    return std::nullopt;
}

namespace input {

void mark_targetable(GtkWidget* view) {
    if (is_qel_fixed(view)) {
        detail::fixed_private(view)->hit.targetable = true;
    } else if (is_qel_canvas(view)) {
        detail::canvas_private(view)->hit.targetable = true;
    } else if (view != nullptr) {
        gtk_widget_set_can_target(view, TRUE);
    }
}

}  // namespace input

void set_cell_callbacks(GtkWidget* cell, CellWidthCallback width, CellMeasureCallback measure) {
    if (!is_qel_cell(cell)) return;
    detail::CellPrivate* priv = detail::cell_private(cell);
    CellWidthCallback old_width;
    CellMeasureCallback old_measure;
    {
        auto slot = priv->width_callback.borrow_mut();
        old_width = std::exchange(*slot, width);
    }
    {
        auto slot = priv->measure_callback.borrow_mut();
        old_measure = std::exchange(*slot, std::move(measure));
    }
    const int current = gtk_widget_get_width(cell);
    if (current >= 1) {
        priv->last_width = current;
        if (width && *width) (*width)(cell, static_cast<double>(current));
    } else {
        priv->last_width = 0;
    }
}

void set_cell_allocation_callback(GtkWidget* cell, CellAllocationCallback callback) {
    if (!is_qel_cell(cell)) return;
    CellAllocationCallback old;
    auto slot = detail::cell_private(cell)->allocation_callback.borrow_mut();
    old = std::exchange(*slot, std::move(callback));
}

void remove_cell_child(GtkWidget* cell, GtkWidget* child) {
    if (!is_qel_cell(cell)) return;
    detail::cell_private(cell)->frames.borrow_mut()->erase(child);
    if (gtk_widget_get_parent(child) == cell) gtk_widget_unparent(child);
}

std::optional<Frame> cell_child_frame(GtkWidget* cell, GtkWidget* child) {
    if (!is_qel_cell(cell)) return std::nullopt;
    auto frames = detail::cell_private(cell)->frames.borrow();
    auto found = frames->find(child);
    if (found == frames->end()) return std::nullopt;
    return found->second;
}

namespace {

int size_request_length(double length) {
    if (std::isnan(length) || length < 0) return 0;
    return round_length(length);
}

void store_position(GtkWidget* view, Frame frame) {
    (void)toolkit_state().child_positions.insert(
        view, ChildPosition{static_cast<float>(frame.x), static_cast<float>(frame.y)});
}

}  // namespace

void apply_fixed_frame(GtkFixed* parent, GtkWidget* view, Frame frame) {
    store_position(view, frame);
    gtk_fixed_move(parent, view, frame.x, frame.y);
    // A rotated or scaled view keeps its transform, rebuilt about the new origin and size.
    if (ViewTransform transform = current_transform(view); !transform.is_identity())
        apply_child_transform(parent, view, transform, frame.width, frame.height);
    gtk_widget_set_size_request(view, size_request_length(frame.width), size_request_length(frame.height));
    refresh_size_dependent_css(view, frame.width, frame.height);
    redraw_culled_canvases();
}

void set_view_frame(GtkWidget* view, Frame frame) {
    GtkWidget* parent = gtk_widget_get_parent(view);
    if (parent != nullptr && is_qel_cell(parent)) {
        store_position(view, frame);
        detail::CellPrivate* priv = detail::cell_private(parent);
        priv->frames.borrow_mut()->insert_or_assign(view, frame);
        if (!priv->in_width_callback) gtk_widget_queue_resize(parent);
        redraw_culled_canvases();
        return;
    }
    if (parent != nullptr && GTK_IS_FIXED(parent)) {
        apply_fixed_frame(GTK_FIXED(parent), view, frame);
        return;
    }
    gtk_widget_set_size_request(view, size_request_length(frame.width), size_request_length(frame.height));
}

bool set_fixed_background(GtkWidget* view, std::optional<FixedBackground> background) {
    if (!is_qel_fixed(view)) return false;
    std::optional<FixedBackground> old;
    {
        auto slot = detail::fixed_private(view)->background.borrow_mut();
        old = std::exchange(*slot, std::move(background));
        if (!old && !*slot) return true;
    }
    gtk_widget_queue_draw(view);
    return true;
}

bool set_fixed_border(GtkWidget* view, std::optional<FixedBorder> border) {
    if (!is_qel_fixed(view)) return false;
    std::optional<FixedBorder>& slot = detail::fixed_private(view)->border;
    const bool both_absent = !slot && !border;
    slot = std::move(border);
    if (!both_absent) gtk_widget_queue_draw(view);
    return true;
}

bool set_fixed_rounded_clip(GtkWidget* view, std::optional<CornerRadii> radii) {
    if (!is_qel_fixed(view)) return false;
    detail::FixedPrivate* priv = detail::fixed_private(view);
    if (priv->rounded_clip == radii) return true;
    const bool had = priv->rounded_clip.has_value();
    priv->rounded_clip = radii;
    priv->overflow_hidden = false;
    if (radii) gtk_widget_set_overflow(view, GTK_OVERFLOW_VISIBLE);
    if (radii || had) gtk_widget_queue_draw(view);
    return true;
}

bool clips_children(GtkWidget* view) {
    if (gtk_widget_get_overflow(view) == GTK_OVERFLOW_HIDDEN) return true;
    return is_qel_fixed(view) && detail::fixed_private(view)->rounded_clip.has_value();
}

}  // namespace qel_toolkit_gtk
