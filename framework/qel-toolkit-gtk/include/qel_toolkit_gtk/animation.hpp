#pragma once
// Native children at the core's frames, their transforms, and the view animations: opacity, frame,
// transform and background colour, four channels of one record per view, all driven by one frame
// clock tick callback per view. Also the one-shot frame callbacks the core asks for.
//
// A change animates only with an animation whose delay or duration is not zero on a mapped view;
// otherwise it is applied at once. A view's first frame is always applied at once.

#include "qel_toolkit_gtk/style.hpp"
#include "qel_core/tree/records.hpp"
#include "qel_spec/animation.hpp"
#include "qel_toolkit_gtk/widgets.hpp"

#include <gtk/gtk.h>

#include <optional>

namespace qel_toolkit_gtk {

// Translation, scale, rotation (degrees) about an anchor given as fractions of the view's size:
// the record the core's tree passes through.
using ViewTransform = qel_core::tree::ViewTransform;

// Whether a change with `animation` on `view` animates at all.
bool should_animate(GtkWidget* view, const std::optional<qel_spec::Animation>& animation);
// Whether a frame change is large enough to animate: more than 0.25 in some component.
bool frame_moves(const Frame& from, const Frame& to);

void animate_opacity(GtkWidget* view, std::optional<qel_spec::Animation> animation, double opacity);
// Only for children of a GtkFixed; width and height size the anchor (the view's own when not
// positive).
void animate_position(GtkWidget* view, ViewTransform transform, std::optional<qel_spec::Animation> animation,
                      double width, double height);
// Places the view at `frame` as the core laid it out, animating inside a GtkFixed when allowed.
void set_view_frame(GtkWidget* view, Frame frame, std::optional<qel_spec::Animation> animation);
// Sets a container's fill: a colour-to-colour change animates, anything else is applied at once.
void animate_background(GtkWidget* view, const std::optional<Paint>& fill,
                        std::optional<qel_spec::Animation> animation);

// The view's child transform in its GtkFixed: the recorded origin plus `transform` about its anchor.
void apply_child_transform(GtkFixed* parent, GtkWidget* view, const ViewTransform& transform, double width,
                           double height);
// The transform the view shows now (identity without a record).
ViewTransform current_transform(GtkWidget* view);

// The tick callback of every view animation.
gboolean view_animation_tick(GtkWidget* view, GdkFrameClock* clock, gpointer data);

// One call of `callback` with the next frame's time in seconds; dropping the handle cancels it.
qel_core::tree::Subscription add_frame_callback(GtkWidget* view, qel_core::tree::FrameCallback callback);

}  // namespace qel_toolkit_gtk
