// The canvas construction: a QelCanvas that draws its element's display list, takes keyboard
// focus, reports focus changes, and takes focus when pressed anywhere but on a focusable view
// inside it.

#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/input.hpp"
#include "qel_toolkit_gtk/style.hpp"
#include "qel_toolkit_gtk/widgets.hpp"
#include "builder_private.hpp"

namespace qel_toolkit_gtk {

namespace {

void focus_on_press(GtkWidget* canvas, double x, double y) {
    // A focusable view inside the canvas keeps the focus it takes from the press itself.
    for (GtkWidget* on_way = gtk_widget_pick(canvas, x, y, GTK_PICK_DEFAULT); on_way != nullptr && on_way != canvas;
         on_way = gtk_widget_get_parent(on_way)) {
        if (gtk_widget_get_focusable(on_way)) return;
    }
    gtk_widget_grab_focus(canvas);
}

}  // namespace

namespace detail {

GtkWidget* build_canvas(std::uint64_t node) {
    GtkWidget* canvas = new_qel_canvas(node);
    gtk_widget_set_focusable(canvas, TRUE);
    gtk_widget_set_can_focus(canvas, TRUE);
    add_focus_reporting(canvas, node);

    GtkGesture* press = gtk_gesture_click_new();
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(press), GTK_PHASE_CAPTURE);
    connect_guarded<void(GtkGestureClick*, int, double, double)>(
        press, "pressed", [](GtkGestureClick* gesture, int, double x, double y) {
            if (GtkWidget* pressed = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(gesture)))
                focus_on_press(pressed, x, y);
        });
    gtk_widget_add_controller(canvas, GTK_EVENT_CONTROLLER(press));

    // Keys reach the canvas's element like those of any focusable view.
    input::attach_im_context(canvas, node);
    install_focus_css();
    gtk_widget_add_css_class(canvas, "qel-focusable");
    return canvas;
}

}  // namespace detail

}  // namespace qel_toolkit_gtk
