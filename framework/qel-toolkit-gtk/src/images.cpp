// QelSvgPaintable, icon widgets for names and the icon-cache names of vector icons.

#include "qel_toolkit_gtk/images.hpp"

#include <adwaita.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "qel/cairo_handles.hpp"
#include "qel/gobject_ref.hpp"
#include "qel/log.hpp"
#include "qel/svg_library.hpp"
#include "qel_spec/assets.hpp"
#include "qel_toolkit_gtk/icons.hpp"

namespace qel_toolkit_gtk {

namespace {

constexpr const char* kVectorTarget = "qel_toolkit_gtk::vector";
constexpr int kIconPixels = 20;
constexpr int kCachePixels = 80;

// The paintable's instance: plain fields only, set up and torn down by hand.
struct QelSvgPaintable {
    GObject parent;
    RsvgHandle* handle;
    std::string* path;
    double width;
    double height;
    bool tinted;
    double tint[4];
};
struct QelSvgPaintableClass {
    GObjectClass parent_class;
};

GObjectClass* svg_parent_class = nullptr;

void svg_finalize(GObject* object) {
    auto* self = reinterpret_cast<QelSvgPaintable*>(object);
    if (self->handle != nullptr) g_object_unref(self->handle);
    delete self->path;
    svg_parent_class->finalize(object);
}

void svg_snapshot(GdkPaintable* paintable, GdkSnapshot* snapshot, double width, double height) {
    auto* self = reinterpret_cast<QelSvgPaintable*>(paintable);
    if (self->handle == nullptr || width <= 0 || height <= 0) return;
    graphene_rect_t area = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    qel::CairoContext cr(gtk_snapshot_append_cairo(GTK_SNAPSHOT(snapshot), &area));
    const RsvgRectangle viewport{0, 0, width, height};
    GError* error = nullptr;
    if (self->tinted) cairo_push_group(cr.get());
    // A paintable has a handle only once the library is open.
    qel::svg_library()->render_document(self->handle, cr.get(), &viewport, &error);
    qel::GErrorHandle failure(error);
    if (self->tinted) {
        // The document's coverage painted in the tint colour.
        qel::CairoPattern group(cairo_pop_group(cr.get()));
        cairo_set_source_rgba(cr.get(), self->tint[0], self->tint[1], self->tint[2], self->tint[3]);
        cairo_mask(cr.get(), group.get());
    }
    if (failure) QEL_LOG_WARN(kVectorTarget, "SVG render failed: {}", failure->message);
}

int svg_intrinsic_width(GdkPaintable* paintable) {
    return static_cast<int>(std::ceil(reinterpret_cast<QelSvgPaintable*>(paintable)->width));
}
int svg_intrinsic_height(GdkPaintable* paintable) {
    return static_cast<int>(std::ceil(reinterpret_cast<QelSvgPaintable*>(paintable)->height));
}

void svg_paintable_init(gpointer g_iface, gpointer) {
    auto* iface = static_cast<GdkPaintableInterface*>(g_iface);
    iface->snapshot = svg_snapshot;
    iface->get_intrinsic_width = svg_intrinsic_width;
    iface->get_intrinsic_height = svg_intrinsic_height;
}

GType svg_paintable_type() {
    static const GType type = [] {
        GType registered = g_type_register_static_simple(
            G_TYPE_OBJECT, g_intern_static_string("QelSvgPaintable"), sizeof(QelSvgPaintableClass),
            [](gpointer klass, gpointer) {
                svg_parent_class = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
                G_OBJECT_CLASS(klass)->finalize = svg_finalize;
            },
            sizeof(QelSvgPaintable), nullptr, GTypeFlags(0));
        const GInterfaceInfo paintable{svg_paintable_init, nullptr, nullptr};
        g_type_add_interface_static(registered, GDK_TYPE_PAINTABLE, &paintable);
        return registered;
    }();
    return type;
}

// The document's size in pixels: its own width and height, else its view box, else 16 square.
std::pair<double, double> intrinsic_size(const qel::SvgLibrary& svg, RsvgHandle* handle) {
    double width = 0;
    double height = 0;
    if (svg.intrinsic_size_in_pixels(handle, &width, &height) && width > 0 && height > 0) {
        return {width, height};
    }
    gboolean has_width = FALSE;
    gboolean has_height = FALSE;
    gboolean has_viewbox = FALSE;
    RsvgLength w{};
    RsvgLength h{};
    RsvgRectangle box{};
    svg.intrinsic_dimensions(handle, &has_width, &w, &has_height, &h, &has_viewbox, &box);
    if (has_viewbox && box.width > 0 && box.height > 0) return {box.width, box.height};
    return {16, 16};
}

void set_tint_fields(QelSvgPaintable* self, std::optional<qel_spec::Rgba> tint) {
    self->tinted = tint.has_value();
    if (tint) {
        self->tint[0] = std::clamp(tint->red, 0.0, 1.0);
        self->tint[1] = std::clamp(tint->green, 0.0, 1.0);
        self->tint[2] = std::clamp(tint->blue, 0.0, 1.0);
        self->tint[3] = std::clamp(tint->alpha, 0.0, 1.0);
    }
}

std::uint8_t tint_byte(double channel) { return static_cast<std::uint8_t>(std::clamp(channel * 255, 0.0, 255.0)); }

bool ends_with_svg(std::string_view name) {
    return name.size() >= 4 && g_ascii_strcasecmp(std::string(name.substr(name.size() - 4)).c_str(), ".svg") == 0;
}

std::optional<std::filesystem::path> svg_file_for(std::string_view name) {
    if (std::optional<std::filesystem::path> found = qel_spec::vector_svg_path(name)) return found;
    std::error_code error;
    if (ends_with_svg(name) && std::filesystem::is_regular_file(std::filesystem::path(name), error)) {
        return std::filesystem::path(name);
    }
    return std::nullopt;
}

std::optional<std::string> served_name(const std::string& icon_name, const std::filesystem::path& file) {
    if (!icon_theme_serves(icon_name, file)) return std::nullopt;
    return icon_name;
}

bool save_png(GdkPixbuf* pixbuf, const std::filesystem::path& path) {
    GError* error = nullptr;
    const bool saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, nullptr) != FALSE;
    qel::GErrorHandle failure(error);
    if (saved) return true;
    QEL_LOG_WARN(kVectorTarget, "gtk: icon cache file {} not written: {}", path.string(),
                 failure ? failure->message : "unknown error");
    return false;
}

}  // namespace

namespace vector {

std::optional<ObjectRef> load_svg(const std::string& path, std::optional<qel_spec::Rgba> tint, bool sized, int size) {
    const qel::SvgLibrary* svg = qel::svg_library();
    if (svg == nullptr) {
        QEL_LOG_WARN(kVectorTarget, "SVG decode failed: the SVG library is not available ({})", path);
        return std::nullopt;
    }
    GError* error = nullptr;
    RsvgHandle* handle = svg->new_from_file(path.c_str(), &error);
    qel::GErrorHandle failure(error);
    if (handle == nullptr) {
        QEL_LOG_WARN(kVectorTarget, "SVG decode failed: {}", failure ? failure->message : path);
        return std::nullopt;
    }
    ObjectRef paintable = ObjectRef::adopt(g_object_new(svg_paintable_type(), nullptr));
    auto* self = paintable.as<QelSvgPaintable>();
    self->handle = handle;
    self->path = new std::string(path);
    if (sized) {
        self->width = self->height = std::max(size, 1);
    } else {
        std::tie(self->width, self->height) = intrinsic_size(*svg, handle);
    }
    set_tint_fields(self, tint);
    return paintable;
}

bool is_svg_paintable(gpointer object) {
    return object != nullptr && G_TYPE_CHECK_INSTANCE_TYPE(object, svg_paintable_type());
}

bool same_svg_source(GdkPaintable* paintable, const std::string& path) {
    if (!is_svg_paintable(paintable)) return false;
    const std::string* stored = reinterpret_cast<QelSvgPaintable*>(paintable)->path;
    return stored != nullptr && *stored == path;
}

void set_svg_tint(GdkPaintable* paintable, std::optional<qel_spec::Rgba> tint) {
    if (!is_svg_paintable(paintable)) return;
    set_tint_fields(reinterpret_cast<QelSvgPaintable*>(paintable), tint);
    gdk_paintable_invalidate_contents(paintable);
}

std::optional<ObjectRef> render_svg_to_pixbuf(std::string_view data, int pixels) {
    const qel::SvgLibrary* svg = qel::svg_library();
    if (svg == nullptr) {
        QEL_LOG_WARN(kVectorTarget, "SVG decode failed: the SVG library is not available");
        return std::nullopt;
    }
    GError* error = nullptr;
    ObjectRef handle =
        ObjectRef::adopt(svg->new_from_data(reinterpret_cast<const guint8*>(data.data()), data.size(), &error));
    qel::GErrorHandle decode_failure(error);
    if (!handle) {
        QEL_LOG_WARN(kVectorTarget, "SVG decode failed: {}", decode_failure ? decode_failure->message : "no document");
        return std::nullopt;
    }
    auto* raw = handle.as<RsvgHandle>();
    const auto [width, height] = intrinsic_size(*svg, raw);
    const double scale = std::max(pixels, 1) / std::max(width, height);
    const int out_width = std::max(1, static_cast<int>(std::lround(width * scale)));
    const int out_height = std::max(1, static_cast<int>(std::lround(height * scale)));
    qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, out_width, out_height));
    const RsvgRectangle viewport{0, 0, double(out_width), double(out_height)};
    error = nullptr;
    bool drawn = false;
    {
        qel::CairoContext cr(cairo_create(surface.get()));
        drawn = svg->render_document(raw, cr.get(), &viewport, &error);
    }
    qel::GErrorHandle render_failure(error);
    if (!drawn) {
        QEL_LOG_WARN(kVectorTarget, "SVG render failed: {}",
                     render_failure ? render_failure->message : "unknown error");
        return std::nullopt;
    }
    cairo_surface_flush(surface.get());
    ObjectRef pixbuf = ObjectRef::adopt(gdk_pixbuf_get_from_surface(surface.get(), 0, 0, out_width, out_height));
    if (!pixbuf) return std::nullopt;
    return pixbuf;
}

}  // namespace vector

qel_spec::Rgba default_icon_tint() {
    const double channel = default_tint_byte() / 255.0;
    return qel_spec::Rgba{channel, channel, channel, 1};
}

GtkWidget* image_widget_for(std::string_view name, std::optional<qel_spec::Rgba> tint) {
    const qel_spec::Rgba colour = tint.value_or(default_icon_tint());
    if (std::optional<std::filesystem::path> svg = svg_file_for(name)) {
        std::optional<ObjectRef> paintable = vector::load_svg(svg->string(), colour, true, kIconPixels);
        if (!paintable) return nullptr;
        GtkWidget* image = gtk_image_new_from_paintable(paintable->as<GdkPaintable>());
        gtk_widget_set_halign(image, GTK_ALIGN_CENTER);
        gtk_widget_set_valign(image, GTK_ALIGN_CENTER);
        return image;
    }
    std::optional<std::filesystem::path> raster = qel_spec::image_path(name);
    if (!raster) return nullptr;
    GdkPixbuf* loaded = gdk_pixbuf_new_from_file(raster->c_str(), nullptr);
    if (loaded == nullptr) return nullptr;
    ObjectRef pixbuf = ObjectRef::adopt(loaded);
    ObjectRef recoloured = ObjectRef::adopt(
        recolor_pixbuf(pixbuf.as<GdkPixbuf>(), tint_byte(colour.red), tint_byte(colour.green), tint_byte(colour.blue)));
    if (!recoloured) return nullptr;
    ObjectRef texture = ObjectRef::adopt(gdk_texture_new_for_pixbuf(recoloured.as<GdkPixbuf>()));
    GtkWidget* image = gtk_image_new_from_paintable(texture.as<GdkPaintable>());
    gtk_image_set_pixel_size(GTK_IMAGE(image), kIconPixels);
    return image;
}

std::optional<std::string> resolve_icon(std::string_view name) {
    if (name.empty()) return std::nullopt;
    std::optional<std::filesystem::path> svg = qel_spec::vector_svg_path(name);
    if (!svg) return std::nullopt;
    std::optional<std::filesystem::path> cache = icon_cache_dir();
    if (!cache) return std::nullopt;
    const std::string icon_name = std::string(name) + "-symbolic";
    const std::filesystem::path file = *cache / (icon_name + ".symbolic.png");
    std::error_code svg_error;
    std::error_code file_error;
    const auto svg_time = std::filesystem::last_write_time(*svg, svg_error);
    const auto file_time = std::filesystem::last_write_time(file, file_error);
    if (svg_error || file_error || file_time < svg_time) {
        gchar* contents = nullptr;
        gsize length = 0;
        if (!g_file_get_contents(svg->c_str(), &contents, &length, nullptr)) return std::nullopt;
        qel::GMemory<gchar> owned_contents(contents);
        std::optional<ObjectRef> rendered =
            vector::render_svg_to_pixbuf(std::string_view(contents, length), kCachePixels);
        if (!rendered) return std::nullopt;
        ObjectRef black = ObjectRef::adopt(recolor_pixbuf(rendered->as<GdkPixbuf>(), 0, 0, 0));
        if (!black || !save_png(black.as<GdkPixbuf>(), file)) return std::nullopt;
        refresh_icon_theme();
    }
    return served_name(icon_name, file);
}

std::optional<std::string> blank_icon_name() {
    std::optional<std::filesystem::path> cache = icon_cache_dir();
    if (!cache) return std::nullopt;
    const std::filesystem::path file = *cache / "qel-blank-symbolic.symbolic.png";
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        ObjectRef pixbuf = ObjectRef::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, kIconPixels, kIconPixels));
        if (!pixbuf) return std::nullopt;
        gdk_pixbuf_fill(pixbuf.as<GdkPixbuf>(), 0);
        if (!save_png(pixbuf.as<GdkPixbuf>(), file)) return std::nullopt;
        refresh_icon_theme();
    }
    return served_name("qel-blank-symbolic", file);
}

}  // namespace qel_toolkit_gtk
