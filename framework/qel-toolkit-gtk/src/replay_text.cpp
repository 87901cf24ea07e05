// Canvas text and images: the font description shared with text measurement, text placement by
// alignment code, and images drawn from the backend's image table.

#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <array>
#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "cairo_safe.hpp"
#include "qel/saturating.hpp"
#include "qel_spec/lower.hpp"
#include "qel_spec/markup.hpp"
#include "qel_toolkit_gtk/image_lookup.hpp"
#include "qel_toolkit_gtk/replay.hpp"
#include "replay_internal.hpp"

namespace qel_toolkit_gtk {

namespace {

// Pango weights of the CSS weight classes 100..900. Not the identity: CSS 100 gives ultralight and
// 200 thin, 800 and 900 give heavy and ultraheavy. Text measurement describes fonts through the same
// table, so a text measures the size it is drawn at.
constexpr std::array<PangoWeight, 9> kClassWeights = {
    PANGO_WEIGHT_ULTRALIGHT, PANGO_WEIGHT_THIN, PANGO_WEIGHT_LIGHT, PANGO_WEIGHT_NORMAL,     PANGO_WEIGHT_MEDIUM,
    PANGO_WEIGHT_SEMIBOLD,   PANGO_WEIGHT_BOLD, PANGO_WEIGHT_HEAVY, PANGO_WEIGHT_ULTRAHEAVY,
};

// The family of the desktop's interface font, read from GTK's settings at every call; none before
// GTK is initialised (off-screen use without a display) or when the setting names no family.
std::optional<std::string> interface_font_family() {
    if (!gtk_is_initialized()) return std::nullopt;
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) return std::nullopt;
    gchar* name = nullptr;
    g_object_get(settings, "gtk-font-name", &name, nullptr);
    if (name == nullptr) return std::nullopt;
    PangoFontDescription* parsed = pango_font_description_from_string(name);
    g_free(name);
    std::optional<std::string> family;
    const char* parsed_family = pango_font_description_get_family(parsed);
    if (parsed_family != nullptr && *parsed_family != '\0') family = parsed_family;
    pango_font_description_free(parsed);
    return family;
}

struct LayoutUnref {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};

thread_local ImagePixbufLookup t_image_lookup;

}  // namespace

FontDescription font_description(const CanvasTextStyle& style, double size) {
    FontDescription description(pango_font_description_new());
    if (!style.family.empty()) {
        pango_font_description_set_family(description.get(), style.family.c_str());
    } else if (std::optional<std::string> family = interface_font_family()) {
        pango_font_description_set_family(description.get(), family->c_str());
    }
    PangoWeight weight = PANGO_WEIGHT_NORMAL;
    if (style.weight > 0) {
        weight = kClassWeights[qel_spec::font_weight_class(qel::saturating_cast<std::uint16_t>(style.weight))];
    }
    pango_font_description_set_weight(description.get(), weight);
    pango_font_description_set_style(description.get(), style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Pango keeps sizes as ints of 1/1024 units and refuses negative ones with a critical warning.
    double units = std::max(0, qel::saturating_cast<int>(size * PANGO_SCALE));
    pango_font_description_set_absolute_size(description.get(), units);
    return description;
}

ImagePixbufLookup set_image_pixbuf_lookup(ImagePixbufLookup lookup) {
    return std::exchange(t_image_lookup, std::move(lookup));
}

PixbufRef lookup_image_pixbuf(std::uint64_t image_id) {
    if (!t_image_lookup) return nullptr;
    // A lookup that installs another must not destroy itself while it runs.
    ImagePixbufLookup lookup = t_image_lookup;
    return lookup(image_id);
}

namespace detail {

void draw_text(cairo_t* cr, const DrawRecord& r, std::string_view text, const PendingModifiers& pending) {
    set_source_packed(cr, decode_color(r.a8));
    std::unique_ptr<PangoLayout, LayoutUnref> layout(pango_cairo_create_layout(cr));
    FontDescription font = font_description(pending.text_style.value_or(CanvasTextStyle{}), r.a5);
    pango_layout_set_font_description(layout.get(), font.get());
    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    int length = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
    pango_layout_set_text(layout.get(), text.empty() ? "" : text.data(), length);

    double x = r.a1, y = r.a2;
    auto [horizontal, vertical] = qel_spec::decode_text_alignment(r.a6);
    if (horizontal != 0 || vertical != 0) {
        PangoRectangle logical;
        pango_layout_get_extents(layout.get(), nullptr, &logical);
        double width = logical.width / static_cast<double>(PANGO_SCALE);
        double height = logical.height / static_cast<double>(PANGO_SCALE);
        double baseline = pango_layout_get_baseline(layout.get()) / static_cast<double>(PANGO_SCALE);
        if (horizontal == 1) x -= width / 2;
        if (horizontal == 2) x -= width;
        if (vertical == 1) y -= height / 2;
        if (vertical == 2) y -= baseline;
        if (vertical == 3) y -= height;
    }
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout.get());
    cairo_new_path(cr);
}

void draw_image(cairo_t* cr, const DrawRecord& r, const PendingModifiers& pending) {
    PixbufRef pixbuf = lookup_image_pixbuf(qel::saturating_cast<std::uint64_t>(r.a5));
    if (!pixbuf) return;
    double image_width = gdk_pixbuf_get_width(pixbuf.get());
    double image_height = gdk_pixbuf_get_height(pixbuf.get());

    ImageSourceRect source{0, 0, image_width, image_height};
    if (pending.image_source) {
        source = *pending.image_source;
        bool overlaps = std::fmax(source.x, 0.0) < std::fmin(source.x + source.width, image_width) &&
                        std::fmax(source.y, 0.0) < std::fmin(source.y + source.height, image_height);
        if (!(source.width > 0 && source.height > 0 && overlaps)) return;
    }
    double x = r.a1, y = r.a2, width = r.a3, height = r.a4;
    if (!(width > 0 && height > 0 && image_width > 0 && image_height > 0)) return;

    cairo_save(cr);
    if (pending.image_source) {
        cairo_rectangle(cr, x, y, width, height);
        cairo_clip(cr);
    }
    if (try_translate(cr, x, y) && try_scale(cr, width / source.width, height / source.height)) {
        gdk_cairo_set_source_pixbuf(cr, pixbuf.get(), -source.x, -source.y);
        cairo_paint_with_alpha(cr, std::fmax(0.0, std::fmin(r.a6, 1.0)));
    }
    cairo_restore(cr);
}

}  // namespace detail

}  // namespace qel_toolkit_gtk
