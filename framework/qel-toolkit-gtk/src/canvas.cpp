#include "qel_toolkit_gtk/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "qel_raster/writing_pixels.hpp"
#include "qel/cairo_handles.hpp"
#include "qel/gobject_ref.hpp"
#include "qel/panic.hpp"
#include "qel/saturating.hpp"
#include "qel_core/tasks/after_first_frame.hpp"
#include "qel_spec/lower.hpp"
#include "qel_spec/platform.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/image_table.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_raster/replay.hpp"
#include "qel_toolkit_gtk/state.hpp"
#include "hidden_nodes.hpp"

namespace qel_toolkit_gtk {

namespace {

// What a canvas keeps beside the list it shows: the room of a list it no longer shows, which the
// next list is lowered into, and the count of the image table's changes when the shown list was
// stored.
struct CanvasSpare {
    DrawList list;
    std::uint64_t images_changed = 0;
};

CanvasSpare& canvas_spare(GtkWidget* canvas) {
    static const GQuark key = g_quark_from_static_string("qel-canvas-spare-list");
    if (auto* kept = static_cast<CanvasSpare*>(g_object_get_qdata(G_OBJECT(canvas), key))) return *kept;
    auto* spare = new CanvasSpare();
    g_object_set_qdata_full(G_OBJECT(canvas), key, spare,
                            [](gpointer data) { delete static_cast<CanvasSpare*>(data); });
    return *spare;
}

// The same records and strings, compared as stored: a NaN matches itself, and 0 never matches -0,
// which may draw otherwise.
bool same_list(const DrawList& a, const DrawList& b) {
    return a.ops.size() == b.ops.size() &&
           (a.ops.empty() || std::memcmp(a.ops.data(), b.ops.data(), a.ops.size() * sizeof(double)) == 0) &&
           a.strings == b.strings;
}

// Room a list keeps past what it uses: at most as much again as it uses, or a quarter of a
// megabyte. Within that the next frame's list, lowered over this one, grows into room it already
// has; past it (a list that once grew huge, a board that has since emptied) the room is let go.
template <class Vector>
void bound_room(Vector& items) {
    constexpr std::size_t kSpareBytes = std::size_t{256} << 10;
    const std::size_t spare = (items.capacity() - items.size()) * sizeof(typename Vector::value_type);
    if (spare > kSpareBytes && spare > items.size() * sizeof(typename Vector::value_type)) items.shrink_to_fit();
}

}  // namespace

void set_canvas_commands(GtkWidget* canvas, const qel_pieces::canvas::DrawCommands& commands) {
    // A canvas given a list every frame (a board in play) lowers it over a list it no longer shows:
    // its outlines' and stops' strings keep their room, where each would otherwise be allocated
    // anew every frame.
    CanvasSpare& spare = canvas_spare(canvas);
    qel_spec::lower_canvas(commands, spare.list);
    std::optional<std::shared_ptr<const DrawList>> shown = toolkit_state().canvases.get(canvas);
    // A list the same as the one shown (a board at rest whose screen sends its frame all the same)
    // changes nothing: the canvas is not drawn again, so GTK keeps the frame it has, and the
    // renderer the textures it uploaded. A picture it names may have changed meanwhile.
    if (shown && *shown && spare.images_changed == toolkit_state().images_changed && same_list(**shown, spare.list)) {
        return;
    }
    DrawList list = std::move(spare.list);
    spare.list = DrawList();
    if (shown) {
        std::shared_ptr<const DrawList>& held = *shown;
        // Held by the table and by `shown` alone. Every list stored is made as a list of its own,
        // not a constant one (below), so the one no one else sees may be taken apart.
        if (held && held.use_count() == 2) spare.list = std::move(const_cast<DrawList&>(*held));
    }
    store_canvas_draw_list(canvas, std::move(list));
}

void store_canvas_draw_list(GtkWidget* canvas, DrawList list) {
    // Kept for as long as the canvas shows it, with the room its lowering grew into (within
    // bounds): trimming it would copy the list every frame, and the next lowering would grow it
    // again.
    bound_room(list.ops);
    bound_room(list.strings);
    canvas_spare(canvas).images_changed = toolkit_state().images_changed;
    (void)toolkit_state().canvases.insert(canvas,
                                          std::shared_ptr<const DrawList>(std::make_shared<DrawList>(std::move(list))));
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

// The canvas-sized images no canvas needs any more, kept for the next frames: a new image of a
// large canvas is zeroed memory fresh from the system every frame, and a board in play asks for
// one each frame. A canvas keeps the image of its last frame, to compare the next with, and gives
// it back here once the next is drawn. A few are kept, the most recently returned first; what a
// resize leaves of another size goes as newer ones come back.
class ImagePool {
public:
    // Never destroyed: a canvas may give its image back while the process exits.
    static ImagePool& get() {
        static auto* const pool = new ImagePool();
        return *pool;
    }

    // An image of that size whose texture is gone, or none.
    qel::CairoSurface take(int width, int height) {
        std::lock_guard lock(mutex_);
        for (auto image = kept_.rbegin(); image != kept_.rend(); ++image) {
            if (cairo_image_surface_get_width(*image) == width && cairo_image_surface_get_height(*image) == height) {
                cairo_surface_t* taken = *image;
                bytes_ -= image_bytes(taken);
                kept_.erase(std::next(image).base());
                return qel::CairoSurface(taken);
            }
        }
        return qel::CairoSurface();
    }

    // Takes the image back; one that anything else still holds is let go.
    void give(cairo_surface_t* image) {
        if (cairo_surface_get_reference_count(image) != 1 || image_bytes(image) > kKeptBytes) {
            cairo_surface_destroy(image);
            return;
        }
        std::vector<cairo_surface_t*> gone;
        {
            std::lock_guard lock(mutex_);
            kept_.push_back(image);
            bytes_ += image_bytes(image);
            while (kept_.size() > kKeptImages || bytes_ > kKeptBytes) {
                bytes_ -= image_bytes(kept_.front());
                gone.push_back(kept_.front());
                kept_.erase(kept_.begin());
            }
        }
        for (cairo_surface_t* surface : gone) cairo_surface_destroy(surface);
    }

private:
    // A canvas in play gives back one image a frame and takes one: two kept serve two canvases in
    // play at once, and bound what stays kept once play stops, up to two frames of a 4K window.
    static constexpr std::size_t kKeptImages = 2;
    static constexpr std::size_t kKeptBytes = std::size_t{72} << 20;

    static std::size_t image_bytes(cairo_surface_t* image) {
        return static_cast<std::size_t>(cairo_image_surface_get_stride(image)) *
               static_cast<std::size_t>(cairo_image_surface_get_height(image));
    }

    std::mutex mutex_;
    std::vector<cairo_surface_t*> kept_;
    std::size_t bytes_ = 0;
};

// An image for the canvas's frame, blank unless the list paints every pixel itself (`painted`).
qel::CairoSurface frame_image(int pixel_width, int pixel_height, bool painted) {
    qel::CairoSurface image = ImagePool::get().take(pixel_width, pixel_height);
    if (!image) return qel::CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixel_width, pixel_height));
    if (!painted) {
        qel_raster::WritingPixels writing(image.get());
        std::memset(writing.data(), 0,
                    static_cast<std::size_t>(writing.stride()) * static_cast<std::size_t>(pixel_height));
    }
    return image;
}

// The texture of a list that shows nothing but one decoded picture over the whole canvas, fully
// opaque: a ready-made picture (a home tile's art) is handed to the renderer as it is, which
// scales it, instead of being painted into a surface of the canvas's own first.
std::optional<ObjectRef> whole_canvas_picture(const DrawList& list, int width, int height) {
    if (list.record_count() != 1) return std::nullopt;
    const qel_raster::DrawRecord record = qel_raster::read_record(list.ops, 0);
    // The canvas's frame may stand a fraction of a pixel off the widget's whole-pixel size.
    if (record.code != static_cast<std::int32_t>(qel_spec::DrawOp::Image) || record.a1 != 0 || record.a2 != 0 ||
        !(std::fabs(record.a3 - width) < 1) || !(std::fabs(record.a4 - height) < 1) || !(record.a6 >= 1)) {
        return std::nullopt;
    }
    std::optional<ImageObjects> image = image_objects(qel::saturating_cast<std::uint64_t>(record.a5));
    if (!image || !image->texture) return std::nullopt;
    return std::move(image->texture);
}

// Canvases left unpainted outside their scroll view, and the mark each carries while listed.
std::vector<qel::WeakRef>& culled_canvases() {
    thread_local std::vector<qel::WeakRef> culled;
    return culled;
}

GQuark culled_mark() {
    static const GQuark mark = g_quark_from_static_string("qel-canvas-culled");
    return mark;
}

void watch_scrolling(GtkAdjustment* adjustment) {
    static const GQuark watched = g_quark_from_static_string("qel-culling-watch");
    if (adjustment == nullptr || g_object_get_qdata(G_OBJECT(adjustment), watched) != nullptr) return;
    g_object_set_qdata(G_OBJECT(adjustment), watched, GINT_TO_POINTER(1));
    for (const char* signal : {"value-changed", "changed"}) {
        connect_guarded<void(GtkAdjustment*)>(adjustment, signal, [](GtkAdjustment*) { redraw_culled_canvases(); });
    }
}

// How much of the canvas its nearest scroll view shows: none, all, or (for a canvas only moved, not
// turned or scaled) the part inside it, in the canvas's own units. Only the nearest one is asked: a
// canvas it shows is drawn even where an outer one hides it.
struct ShownPart {
    GtkScrolledWindow* scroll = nullptr;
    bool hidden = false;
    std::optional<graphene_rect_t> part;
};

ShownPart shown_part(GtkWidget* canvas, int width, int height) {
    GtkWidget* scroll = gtk_widget_get_ancestor(canvas, GTK_TYPE_SCROLLED_WINDOW);
    if (scroll == nullptr) return {};
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(canvas, scroll, &bounds)) return {};
    const graphene_rect_t view = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(gtk_widget_get_width(scroll)),
                                                    static_cast<float>(gtk_widget_get_height(scroll)));
    graphene_rect_t inside;
    if (!graphene_rect_intersection(&bounds, &view, &inside) || inside.size.width <= 0 || inside.size.height <= 0) {
        return {GTK_SCROLLED_WINDOW(scroll), true, std::nullopt};
    }
    const bool moved_only = std::fabs(bounds.size.width - static_cast<float>(width)) < 0.01F &&
                            std::fabs(bounds.size.height - static_cast<float>(height)) < 0.01F;
    if (!moved_only || graphene_rect_equal(&inside, &bounds)) return {GTK_SCROLLED_WINDOW(scroll), false, std::nullopt};
    // Whole pixels of the canvas, so that no edge of the part is drawn half.
    const float left = std::floor(inside.origin.x - bounds.origin.x);
    const float top = std::floor(inside.origin.y - bounds.origin.y);
    const float right = std::ceil(inside.origin.x + inside.size.width - bounds.origin.x);
    const float bottom = std::ceil(inside.origin.y + inside.size.height - bounds.origin.y);
    return {GTK_SCROLLED_WINDOW(scroll), false, GRAPHENE_RECT_INIT(left, top, right - left, bottom - top)};
}

// Whether the canvas was ever painted: only its first painting may leave out what its scroll view
// does not show yet.
bool painted_before(GtkWidget* canvas) {
    static const GQuark mark = g_quark_from_static_string("qel-canvas-painted");
    if (g_object_get_qdata(G_OBJECT(canvas), mark) != nullptr) return true;
    g_object_set_qdata(G_OBJECT(canvas), mark, GINT_TO_POINTER(1));
    return false;
}

void cull(GtkWidget* canvas, GtkScrolledWindow* scroll) {
    watch_scrolling(gtk_scrolled_window_get_vadjustment(scroll));
    watch_scrolling(gtk_scrolled_window_get_hadjustment(scroll));
    if (g_object_get_qdata(G_OBJECT(canvas), culled_mark()) != nullptr) return;
    g_object_set_qdata(G_OBJECT(canvas), culled_mark(), GINT_TO_POINTER(1));
    culled_canvases().emplace_back(canvas);
}

// Asked once for all the canvases the first frame leaves out.
void redraw_culled_after_first_frame() {
    thread_local bool asked = false;
    if (std::exchange(asked, true)) return;
    qel_core::present::after_first_frame([] {
        asked = false;
        redraw_culled_canvases();
    });
}

}  // namespace

void redraw_culled_canvases() {
    if (culled_canvases().empty()) return;
    const std::vector<qel::WeakRef> culled = std::exchange(culled_canvases(), {});
    for (const qel::WeakRef& weak : culled) {
        if (auto canvas = weak.lock()) {
            g_object_set_qdata(G_OBJECT(canvas.get()), culled_mark(), nullptr);
            gtk_widget_queue_draw(GTK_WIDGET(canvas.get()));
        }
    }
}

namespace {

// The layers a canvas drew, kept with the widget and let go with it: a canvas made anew (a screen
// built again) starts with none.
qel_raster::LayerCache& canvas_layers(GtkWidget* canvas) {
    static const GQuark key = g_quark_from_static_string("qel-canvas-layers");
    if (auto* kept = static_cast<qel_raster::LayerCache*>(g_object_get_qdata(G_OBJECT(canvas), key))) return *kept;
    auto* layers = new qel_raster::LayerCache();
    g_object_set_qdata_full(G_OBJECT(canvas), key, layers,
                            [](gpointer data) { delete static_cast<qel_raster::LayerCache*>(data); });
    return *layers;
}

}  // namespace

void draw_canvas(GtkWidget* canvas, cairo_t* cr) {
    std::shared_ptr<const DrawList> list = canvas_draw_list(canvas);
    if (!list) return;
    qel_raster::replay_draw_list(cr, *list, drawing_scale(canvas), &canvas_layers(canvas));
}

namespace {

// Runs `draw` as the one draw of the canvas under way: a draw that comes back into the same canvas
// is a programming error, contained by the caller's guard like any other failure of the call.
template <class Draw>
void drawing(GtkDrawingArea* area, Draw&& draw) {
    thread_local std::unordered_set<const void*> under_way;
    if (!under_way.insert(area).second) qel::panic("qel: canvas draw already borrowed");
    struct Release {
        const void* canvas;
        ~Release() { under_way.erase(canvas); }
    } release{area};
    draw();
}

// What a canvas keeps of the frame it handed last: what the composition compares the next with, and
// the texture of each square of the frame's grid that held ink, which serves again while the
// square's pixels stay the same (a board's field where nothing moved). Each texture holds a copy of
// its pixels, so the frame's image is free for the next frame once it is compared, and no frame
// image stays alive for a square of it that lasts.
struct CanvasFrames {
    qel_raster::FrameMemory memory;
    struct Square {
        qel_raster::PixelRect rect;
        ObjectRef texture;
    };
    std::vector<Square> squares;
};

CanvasFrames& canvas_frames(GtkWidget* canvas) {
    static const GQuark key = g_quark_from_static_string("qel-canvas-frames");
    if (auto* kept = static_cast<CanvasFrames*>(g_object_get_qdata(G_OBJECT(canvas), key))) return *kept;
    auto* frames = new CanvasFrames();
    g_object_set_qdata_full(G_OBJECT(canvas), key, frames, [](gpointer data) {
        auto* frames = static_cast<CanvasFrames*>(data);
        if (frames->memory.image) ImagePool::get().give(frames->memory.image.release());
        delete frames;
    });
    return *frames;
}

// The canvas's list replayed onto `cr` as pieces: its kept layers' pictures apart from what is drawn
// anew (`qel_raster::compose_draw_list`), compared with the frame before.
qel_raster::Composition compose_canvas(GtkWidget* canvas, cairo_t* cr, bool opaque) {
    std::shared_ptr<const DrawList> list = canvas_draw_list(canvas);
    if (!list) return {};
    return qel_raster::compose_draw_list(cr, *list, drawing_scale(canvas), canvas_layers(canvas), opaque,
                                         &canvas_frames(canvas).memory);
}

void let_surface_go(gpointer surface) { cairo_surface_destroy(static_cast<cairo_surface_t*>(surface)); }

// A texture of the image's pixels `part` (within the image), reading them in place from `pixels`,
// which hold the whole image.
ObjectRef part_texture(GBytes* pixels, gsize stride, const qel_raster::PixelRect& part) {
    const gsize offset = static_cast<gsize>(part.y) * stride + static_cast<gsize>(part.x) * 4;
    const gsize length = static_cast<gsize>(part.height - 1) * stride + static_cast<gsize>(part.width) * 4;
    qel::GBytesHandle bytes(g_bytes_new_from_bytes(pixels, offset, length));
    return ObjectRef::adopt(gdk_memory_texture_new(part.width, part.height, GDK_MEMORY_DEFAULT, bytes.get(), stride));
}

// A texture of a copy of the image's pixels `part`.
ObjectRef copied_texture(const std::uint8_t* data, gsize stride, const qel_raster::PixelRect& part) {
    const auto row = static_cast<gsize>(part.width) * 4;
    auto* copy = static_cast<std::uint8_t*>(g_malloc(row * static_cast<gsize>(part.height)));
    for (int y = 0; y < part.height; ++y) {
        std::memcpy(copy + static_cast<gsize>(y) * row,
                    data + static_cast<gsize>(part.y + y) * stride + static_cast<gsize>(part.x) * 4, row);
    }
    qel::GBytesHandle bytes(g_bytes_new_take(copy, row * static_cast<gsize>(part.height)));
    return ObjectRef::adopt(gdk_memory_texture_new(part.width, part.height, GDK_MEMORY_DEFAULT, bytes.get(), row));
}

// What the renderer is handed of one kept picture: its pixels, held while the picture is kept, and
// the textures of the squares of it the frames showed, each the picture's own bytes read in place.
// A square the next frame shows again (a table's felt where no ball lies) is the same texture,
// which the renderer keeps uploaded; each texture is the square alone, so the renderer draws no
// more of the picture than the frame shows.
struct HandedPicture {
    qel::GBytesHandle bytes;
    gsize stride = 0;
    struct Part {
        qel_raster::PixelRect rect;  // in the picture's pixels
        ObjectRef texture;
        std::uint64_t shown = 0;  // the frame that last showed it
    };
    std::vector<Part> parts;
    std::uint64_t frames = 0;

    // The texture of `rect` of the picture, made the first time the frame shows it.
    GdkTexture* part(const qel_raster::PixelRect& rect, bool opaque) {
        for (Part& kept : parts) {
            if (kept.rect == rect) {
                kept.shown = frames;
                return kept.texture.as<GdkTexture>();
            }
        }
        ObjectRef texture = part_texture(bytes.get(), stride, rect);
        if (opaque) mark_opaque_texture(texture.as<GdkTexture>());
        parts.push_back({rect, std::move(texture), frames});
        return parts.back().texture.as<GdkTexture>();
    }
    // After a frame: the parts no frame showed for a second are let go. The squares of a picture do
    // not overlap, so what stays is at most the picture once over, but for squares cut otherwise at
    // the frame's edge as the layer moves.
    void settle() {
        constexpr std::uint64_t kUnshownFrames = 60;
        std::erase_if(parts, [&](const Part& kept) { return frames - kept.shown > kUnshownFrames; });
    }
};

// The pieces of a canvas's frame as render nodes, in order, each on whole device pixels (moved by
// the canvas's part of a pixel, `shift_x`, `shift_y`): its ground as a colour, then the textures
// of its pieces. A kept picture is handed by the textures of the parts the frame shows of it, kept
// with it from frame to frame (`HandedPicture`), so the renderer uploads each once; the frame's own
// pixels are handed square by square, each the texture of the frame before where its pixels are
// the same (`CanvasFrames`), else a new one.
void append_composition(GtkSnapshot* snapshot, const qel_raster::Composition& composition, CanvasFrames& frames,
                        double scale, double shift_x, double shift_y) {
    auto bounds = [&](const qel_raster::PixelRect& rect) {
        return GRAPHENE_RECT_INIT(static_cast<float>(rect.x / scale - shift_x),
                                  static_cast<float>(rect.y / scale - shift_y), static_cast<float>(rect.width / scale),
                                  static_cast<float>(rect.height / scale));
    };
    if (composition.ground) {
        const std::uint32_t pixel = *composition.ground;
        const GdkRGBA colour{static_cast<float>((pixel >> 16) & 0xFF) / 255.0F,
                             static_cast<float>((pixel >> 8) & 0xFF) / 255.0F,
                             static_cast<float>(pixel & 0xFF) / 255.0F, 1.0F};
        graphene_rect_t at = bounds({0, 0, composition.width, composition.height});
        gtk_snapshot_append_color(snapshot, &colour, &at);
    }
    // The pictures handed this frame, each told once that a frame went by.
    std::vector<HandedPicture*> settled;
    std::vector<CanvasFrames::Square> squares(
        static_cast<std::size_t>(qel_raster::frame_squares_across(composition.width)) *
        static_cast<std::size_t>((composition.height + qel_raster::kFrameSquare - 1) / qel_raster::kFrameSquare));
    for (const qel_raster::FramePiece& piece : composition.pieces) {
        graphene_rect_t at = bounds(piece.shown);
        if (piece.kept()) {
            std::shared_ptr<void>& held = piece.slot->held;
            if (!held) {
                auto made = std::make_shared<HandedPicture>();
                cairo_surface_t* picture = piece.pixels.get();
                cairo_surface_flush(picture);
                made->stride = static_cast<gsize>(cairo_image_surface_get_stride(picture));
                made->bytes.reset(g_bytes_new_with_free_func(
                    cairo_image_surface_get_data(picture),
                    made->stride * static_cast<gsize>(cairo_image_surface_get_height(picture)), let_surface_go,
                    cairo_surface_reference(picture)));
                held = made;
            }
            auto* handed = static_cast<HandedPicture*>(held.get());
            if (std::find(settled.begin(), settled.end(), handed) == settled.end()) {
                ++handed->frames;
                settled.push_back(handed);
            }
            const qel_raster::PixelRect part{piece.shown.x - piece.at.x, piece.shown.y - piece.at.y, piece.shown.width,
                                             piece.shown.height};
            gtk_snapshot_append_texture(snapshot, handed->part(part, piece.opaque), &at);
            continue;
        }
        // The frame's own pixels in one square of its grid.
        const auto index = static_cast<std::size_t>(piece.square);
        if (index >= squares.size()) continue;
        CanvasFrames::Square& square = squares[index];
        if (piece.unchanged && index < frames.squares.size() && frames.squares[index].rect == piece.shown &&
            frames.squares[index].texture) {
            square = std::move(frames.squares[index]);
        } else {
            cairo_surface_t* image = piece.pixels.get();
            cairo_surface_flush(image);
            square.rect = piece.shown;
            square.texture = copied_texture(cairo_image_surface_get_data(image),
                                            static_cast<gsize>(cairo_image_surface_get_stride(image)), piece.shown);
            // Pieces that cover the canvas opaque hide what lies under it (the page's background),
            // which the window then leaves out (`drop_hidden_nodes`).
            if (piece.opaque) mark_opaque_texture(square.texture.as<GdkTexture>());
        }
        gtk_snapshot_append_texture(snapshot, square.texture.as<GdkTexture>(), &at);
    }
    frames.squares = std::move(squares);
    for (HandedPicture* handed : settled) handed->settle();
}

}  // namespace

void canvas_draw_func(GtkDrawingArea* area, cairo_t* cr, int /*width*/, int /*height*/, gpointer /*data*/) {
    ffi_guard([&] { drawing(area, [&] { draw_canvas(GTK_WIDGET(area), cr); }); });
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
        ShownPart shown = shown_part(canvas, width, height);
        if (shown.hidden) {
            cull(canvas, shown.scroll);
            return;
        }
        // A canvas at the edge of its scroll view is first painted only where it shows, and whole
        // when anything may show more of it. The window's first frame shows what lies wholly in
        // view; such a canvas (a row of tiles cut by the bottom of the window) is painted right after.
        if (shown.part && qel_core::present::first_frame_pending()) {
            cull(canvas, shown.scroll);
            redraw_culled_after_first_frame();
            return;
        }
        if (painted_before(canvas)) shown.part.reset();
        if (shown.part) cull(canvas, shown.scroll);
        const int pixel_width = static_cast<int>(std::ceil(width * scale));
        const int pixel_height = static_cast<int>(std::ceil(height * scale));
        const bool opaque =
            !shown.part && qel_raster::paints_whole_frame_opaque(*list, scale, pixel_width, pixel_height);
        qel::CairoSurface surface = frame_image(pixel_width, pixel_height, opaque);
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return;
        cairo_surface_set_device_scale(surface.get(), scale, scale);
        CanvasFrames& frames = canvas_frames(canvas);
        // The frame before, given back for another frame once this one is compared with it.
        qel::CairoSurface before(frames.memory.image ? cairo_surface_reference(frames.memory.image.get()) : nullptr);
        qel_raster::Composition composition;
        {
            qel::CairoContext cr(cairo_create(surface.get()));
            if (shown.part) {
                cairo_rectangle(cr.get(), shown.part->origin.x, shown.part->origin.y, shown.part->size.width,
                                shown.part->size.height);
                cairo_clip(cr.get());
            }
            drawing(GTK_DRAWING_AREA(canvas), [&] { composition = compose_canvas(canvas, cr.get(), opaque); });
        }
        append_composition(snapshot, composition, frames, scale, shift_x, shift_y);
        composition = {};
        surface.reset();
        if (before && before.get() != frames.memory.image.get()) ImagePool::get().give(before.release());
    });
}

}  // namespace qel_toolkit_gtk
