#include "qel_toolkit_gtk/canvas.hpp"

#include <algorithm>
#include <unordered_set>

#include "qel/panic.hpp"
#include "qel_spec/platform.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/replay.hpp"
#include "qel_toolkit_gtk/state.hpp"

namespace qel_toolkit_gtk {

void set_canvas_commands(GtkWidget* canvas, const qel_pieces::canvas::DrawCommands& commands) {
    store_canvas_draw_list(canvas, qel_spec::lower_canvas(commands));
}

void store_canvas_draw_list(GtkWidget* canvas, DrawList list) {
    (void)toolkit_state().canvases.insert(canvas, std::make_shared<const DrawList>(std::move(list)));
    gtk_widget_queue_draw(canvas);
}

std::shared_ptr<const DrawList> canvas_draw_list(GtkWidget* canvas) {
    return toolkit_state().canvases.get(canvas).value_or(nullptr);
}

double capture_scale() {
    static const double scale = qel_spec::capture_scale_from_env().value_or(1.0);
    return scale;
}

void draw_canvas(GtkWidget* canvas, cairo_t* cr) {
    std::shared_ptr<const DrawList> list = canvas_draw_list(canvas);
    if (!list) return;
    const int factor = gtk_widget_get_scale_factor(canvas);
    const double widget_scale = factor < 2 ? 1.0 : static_cast<double>(factor);
    replay_draw_list(cr, list->ops, list->strings, std::max(capture_scale(), widget_scale));
}

void canvas_draw_func(GtkDrawingArea* area, cairo_t* cr, int /*width*/, int /*height*/, gpointer /*data*/) {
    ffi_guard([&] {
        // A canvas is drawn by one draw call at a time; a draw that comes back into the same canvas
        // is a programming error, contained here like any other failure of the call.
        thread_local std::unordered_set<const void*> drawing;
        if (!drawing.insert(area).second) qel::panic("qel: canvas draw already borrowed");
        struct Release {
            const void* canvas;
            ~Release() { drawing.erase(canvas); }
        } release{area};
        draw_canvas(GTK_WIDGET(area), cr);
    });
}

}  // namespace qel_toolkit_gtk
