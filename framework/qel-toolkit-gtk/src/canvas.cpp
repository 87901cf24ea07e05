#include "qel_toolkit_gtk/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "qel/cairo_handles.hpp"
#include "qel/gobject_ref.hpp"
#include "qel/panic.hpp"
#include "qel/saturating.hpp"
#include "qel_spec/lower.hpp"
#include "qel_spec/platform.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/image_table.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/replay.hpp"
#include "qel_toolkit_gtk/state.hpp"

namespace qel_toolkit_gtk {

void set_canvas_commands(GtkWidget* canvas, const qel_pieces::canvas::DrawCommands& commands) {
    store_canvas_draw_list(canvas, qel_spec::lower_canvas(commands));
}

void store_canvas_draw_list(GtkWidget* canvas, DrawList list) {
    // Kept for as long as the canvas shows it: without the room its lowering grew into, which for
    // a large list (a board of shaded pieces) is as much again. The copy costs little beside the
    // replay every new list goes through.
    list.ops.shrink_to_fit();
    list.strings.shrink_to_fit();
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

namespace {

// The list's scale: the capture scale or the widget's scale factor, factors below 2 counting as 1.
double drawing_scale(GtkWidget* canvas) {
    const int factor = gtk_widget_get_scale_factor(canvas);
    return std::max(capture_scale(), factor < 2 ? 1.0 : static_cast<double>(factor));
}

void release_surface(gpointer surface) { cairo_surface_destroy(static_cast<cairo_surface_t*>(surface)); }

// The texture of a list that shows nothing but one decoded picture over the whole canvas, fully
// opaque: a ready-made picture (a home tile's art) is handed to the renderer as it is, which
// scales it, instead of being painted into a surface of the canvas's own first.
std::optional<ObjectRef> whole_canvas_picture(const DrawList& list, int width, int height) {
    if (list.record_count() != 1) return std::nullopt;
    const DrawRecord record = read_record(list.ops, 0);
    // The canvas's frame may stand a fraction of a pixel off the widget's whole-pixel size.
    if (record.code != static_cast<std::int32_t>(qel_spec::DrawOp::Image) || record.a1 != 0 || record.a2 != 0 ||
        !(std::fabs(record.a3 - width) < 1) || !(std::fabs(record.a4 - height) < 1) || !(record.a6 >= 1)) {
        return std::nullopt;
    }
    std::optional<ImageObjects> image = image_objects(qel::saturating_cast<std::uint64_t>(record.a5));
    if (!image || !image->texture) return std::nullopt;
    return std::move(image->texture);
}

}  // namespace

void draw_canvas(GtkWidget* canvas, cairo_t* cr) {
    std::shared_ptr<const DrawList> list = canvas_draw_list(canvas);
    if (!list) return;
    replay_draw_list(cr, list->ops, list->strings, drawing_scale(canvas));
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

void snapshot_canvas(GtkWidget* canvas, GtkSnapshot* snapshot) {
    ffi_guard([&] {
        const int width = gtk_widget_get_width(canvas), height = gtk_widget_get_height(canvas);
        std::shared_ptr<const DrawList> list = canvas_draw_list(canvas);
        if (width <= 0 || height <= 0 || !list) return;
        const double scale = drawing_scale(canvas);
        // A canvas laid out at a fraction of a pixel (a tile in a grid of uneven widths) would have
        // its image sampled between pixels and blurred: the image is placed on the pixel nearest to the
        // canvas's corner, as the toolkit places the drawings it renders itself.
        double shift_x = 0, shift_y = 0;
        if (GtkNative* native = gtk_widget_get_native(canvas)) {
            graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0), at;
            if (gtk_widget_compute_point(canvas, GTK_WIDGET(native), &origin, &at)) {
                shift_x = (at.x * scale - std::round(at.x * scale)) / scale;
                shift_y = (at.y * scale - std::round(at.y * scale)) / scale;
            }
        }
        if (std::optional<ObjectRef> picture = whole_canvas_picture(*list, width, height)) {
            graphene_rect_t bounds = GRAPHENE_RECT_INIT(static_cast<float>(-shift_x), static_cast<float>(-shift_y),
                                                        static_cast<float>(width), static_cast<float>(height));
            gtk_snapshot_append_texture(snapshot, picture->as<GdkTexture>(), &bounds);
            return;
        }
        const int pixel_width = static_cast<int>(std::ceil(width * scale));
        const int pixel_height = static_cast<int>(std::ceil(height * scale));
        qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixel_width, pixel_height));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return;
        cairo_surface_set_device_scale(surface.get(), scale, scale);
        {
            qel::CairoContext cr(cairo_create(surface.get()));
            canvas_draw_func(GTK_DRAWING_AREA(canvas), cr.get(), width, height, nullptr);
        }
        cairo_surface_flush(surface.get());
        // The texture reads the surface's pixels in place and lets it go with its last reference.
        const auto stride = static_cast<gsize>(cairo_image_surface_get_stride(surface.get()));
        std::uint8_t* data = cairo_image_surface_get_data(surface.get());
        qel::GBytesHandle pixels(g_bytes_new_with_free_func(data, stride * static_cast<gsize>(pixel_height),
                                                            release_surface, surface.release()));
        ObjectRef texture = ObjectRef::adopt(
            gdk_memory_texture_new(pixel_width, pixel_height, GDK_MEMORY_DEFAULT, pixels.get(), stride));
        graphene_rect_t bounds =
            GRAPHENE_RECT_INIT(static_cast<float>(-shift_x), static_cast<float>(-shift_y),
                               static_cast<float>(pixel_width / scale), static_cast<float>(pixel_height / scale));
        gtk_snapshot_append_texture(snapshot, texture.as<GdkTexture>(), &bounds);
    });
}

}  // namespace qel_toolkit_gtk
