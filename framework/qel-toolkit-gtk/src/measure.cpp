// Measuring texts and views, and listing font families.

#include "qel_toolkit_gtk/measure.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "qel/gobject_ref.hpp"
#include "qel/saturating.hpp"
#include "qel_toolkit_gtk/label_style.hpp"
#include "qel_toolkit_gtk/registries.hpp"
#include "qel_toolkit_gtk/state.hpp"
#include "qel_toolkit_gtk/structure.hpp"
#include "qel_toolkit_gtk/textarea.hpp"

namespace qel_toolkit_gtk {

namespace {

using Layout = qel::CHandle<PangoLayout, &g_object_unref>;
using Context = qel::CHandle<PangoContext, &g_object_unref>;
using LayoutIter = qel::CHandle<PangoLayoutIter, &pango_layout_iter_free>;

// One context per thread for measuring: nothing in it changes between measurements, and making one
// per text cost more than laying the text out.
PangoContext* measuring_context() {
    thread_local Context context;
    PangoFontMap* font_map = pango_cairo_font_map_get_default();
    if (!context || pango_context_get_font_map(context.get()) != font_map) {
        context = Context(pango_font_map_create_context(font_map));
    }
    return context.get();
}

std::pair<int, int> natural_size(GtkWidget* view) {
    int width = 0;
    int height = 0;
    gtk_widget_measure(view, GTK_ORIENTATION_HORIZONTAL, -1, nullptr, &width, nullptr, nullptr);
    gtk_widget_measure(view, GTK_ORIENTATION_VERTICAL, -1, nullptr, &height, nullptr, nullptr);
    return {width, height};
}

// The natural size with the view's own size request lifted for the measurement.
std::pair<int, int> unrequested_natural_size(GtkWidget* view, int for_width = -1) {
    int request_width = -1;
    int request_height = -1;
    gtk_widget_get_size_request(view, &request_width, &request_height);
    gtk_widget_set_size_request(view, -1, -1);
    int width = 0;
    int height = 0;
    gtk_widget_measure(view, GTK_ORIENTATION_HORIZONTAL, -1, nullptr, &width, nullptr, nullptr);
    gtk_widget_measure(view, GTK_ORIENTATION_VERTICAL, for_width, nullptr, &height, nullptr, nullptr);
    gtk_widget_set_size_request(view, request_width, request_height);
    return {width, height};
}

// What a label measured for the inputs it was last measured with: its size with no width to fit,
// with the narrowest width that still leaves it so, and its size at the last width proposed. A
// layout pass asks a label for its size several times, at the same widths again and again.
struct LabelMeasures {
    struct Inputs {
        bool markup = false;
        // The markup, or the text and its attributes.
        std::string text;
        guint serial = 0;
        double spacing = 0;
        std::uint32_t lines = 0;
        int ellipsize = 0;
        bool wraps = false;
        friend bool operator==(const Inputs&, const Inputs&) = default;
    };
    struct Measured {
        double width = 0;
        std::pair<double, double> size;
    };
    Inputs inputs;
    std::optional<Measured> free;
    std::optional<Measured> last;
};

LabelMeasures& label_measures(GtkWidget* view) {
    static const GQuark key = g_quark_from_static_string("qel-label-measures");
    auto* measures = static_cast<LabelMeasures*>(g_object_get_qdata(G_OBJECT(view), key));
    if (measures == nullptr) {
        measures = new LabelMeasures;
        g_object_set_qdata_full(G_OBJECT(view), key, measures,
                                [](gpointer data) { delete static_cast<LabelMeasures*>(data); });
    }
    return *measures;
}

}  // namespace

qel_spec::TextMetrics measure_text(std::string_view text, const qel_raster::CanvasTextStyle& style, double size) {
    // Measured as it is drawn: laid out at the canvas's layout size and scaled.
    const bool scaled = size > 0 && std::isfinite(size);
    PangoContext* context = measuring_context();
    qel_raster::FontDescription font =
        qel_raster::font_description(style, scaled ? qel_raster::kCanvasLayoutSize : size);
    Layout layout(pango_layout_new(context));
    pango_layout_set_font_description(layout.get(), font.get());
    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    PangoRectangle ink{};
    PangoRectangle logical{};
    pango_layout_get_extents(layout.get(), &ink, &logical);
    const int baseline = pango_layout_get_baseline(layout.get());

    Layout capital(pango_layout_new(context));
    pango_layout_set_font_description(capital.get(), font.get());
    pango_layout_set_single_paragraph_mode(capital.get(), TRUE);
    pango_layout_set_text(capital.get(), "H", 1);
    PangoRectangle capital_ink{};
    pango_layout_get_extents(capital.get(), &capital_ink, nullptr);
    const int cap_height = pango_layout_get_baseline(capital.get()) - capital_ink.y;

    const double unit = scaled ? PANGO_SCALE * qel_raster::kCanvasLayoutSize / size : PANGO_SCALE;
    return qel_spec::TextMetrics{ink.x / unit,         ink.y / unit,          ink.width / unit, ink.height / unit,
                                 logical.width / unit, logical.height / unit, baseline / unit,  cap_height / unit};
}

std::pair<double, double> measure_label(GtkWidget* view, std::optional<double> proposed_width) {
    if (!GTK_IS_LABEL(view)) {
        auto [width, height] = natural_size(view);
        return {static_cast<double>(width), static_cast<double>(height)};
    }
    std::optional<std::shared_ptr<LabelState>> found = toolkit_state().label_styles.get(view);
    LabelState state;
    state.wraps = true;
    if (found && *found) state = **found;
    PangoContext* context = gtk_widget_get_pango_context(view);
    double spacing = 0;
    if (std::optional<int> units =
            letter_spacing_units(state.letter_spacing, font_pixel_size(state.style, screen_dpi()))) {
        spacing = std::fmax(*units / static_cast<double>(PANGO_SCALE), 0.0);
    }
    const std::uint32_t lines = state.wraps ? std::min<std::uint32_t>(state.line_limit, 2147483647U) : 1;

    // Everything the measurement depends on: the text as laid out, how it wraps and is cut, and the
    // context's serial, which moves with its font, its resolution and the fonts there are.
    LabelMeasures::Inputs inputs{static_cast<bool>(state.runs),
                                 {},
                                 pango_context_get_serial(context),
                                 spacing,
                                 lines,
                                 static_cast<int>(ellipsize_of(state.truncation)),
                                 state.wraps};
    if (state.runs) {
        StyledText plain = *state.runs;
        for (qel_spec::TextRun& run : plain.runs) run.link.reset();
        inputs.text = pango_markup_for_runs(plain, state, screen_dpi());
    } else {
        inputs.text = gtk_label_get_text(GTK_LABEL(view));
        if (PangoAttrList* attributes = gtk_label_get_attributes(GTK_LABEL(view))) {
            qel::GMemory<char> listed(pango_attr_list_to_string(attributes));
            inputs.text += '\0';
            inputs.text += listed.get();
        }
    }
    LabelMeasures& measures = label_measures(view);
    if (measures.inputs != inputs) measures = LabelMeasures{std::move(inputs), {}, {}};
    const bool proposed = proposed_width && !std::isnan(*proposed_width);
    // A width the text fits in measures as no width at all.
    if (measures.free && (!proposed || *proposed_width >= measures.free->width)) return measures.free->size;
    if (proposed && measures.last && measures.last->width == *proposed_width) return measures.last->size;

    Layout layout(pango_layout_new(context));
    if (state.runs) {
        pango_layout_set_markup(layout.get(), measures.inputs.text.c_str(), -1);
    } else {
        pango_layout_set_text(layout.get(), gtk_label_get_text(GTK_LABEL(view)), -1);
        pango_layout_set_attributes(layout.get(), gtk_label_get_attributes(GTK_LABEL(view)));
    }
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);

    int pixel_width = 0;
    int pixel_height = 0;
    pango_layout_get_pixel_size(layout.get(), &pixel_width, &pixel_height);
    const double natural_width = pixel_width + std::ceil(spacing);
    double width = natural_width;
    if (proposed) width = std::fmin(width, *proposed_width);
    // Text that keeps its own width and is within its line limit is laid out at that width as it
    // was without one: its height stands, and the text is not laid out a second time.
    const bool as_laid_out =
        width == natural_width && (lines == 0 || pango_layout_get_line_count(layout.get()) <= static_cast<int>(lines));
    if (!as_laid_out) {
        pango_layout_set_width(layout.get(), qel::saturating_cast<int>(std::round(width * PANGO_SCALE)));
        if (lines > 0) {
            pango_layout_set_ellipsize(layout.get(), ellipsize_of(state.truncation));
            if (state.wraps) pango_layout_set_height(layout.get(), -static_cast<int>(lines));
        }
        pango_layout_get_pixel_size(layout.get(), nullptr, &pixel_height);
    }
    double height = pixel_height;
    if (state.wraps && lines > 0 && pango_layout_get_line_count(layout.get()) > static_cast<int>(lines)) {
        LayoutIter iter(pango_layout_get_iter(layout.get()));
        for (std::uint32_t i = 0; i + 1 < lines && pango_layout_iter_next_line(iter.get());) ++i;
        PangoRectangle line{};
        pango_layout_iter_get_line_extents(iter.get(), nullptr, &line);
        height = std::ceil((line.y + line.height) / static_cast<double>(PANGO_SCALE));
    }
    const std::pair<double, double> measured{std::ceil(width), height};
    if (width == natural_width) measures.free = LabelMeasures::Measured{natural_width, measured};
    if (proposed) measures.last = LabelMeasures::Measured{*proposed_width, measured};
    return measured;
}

std::pair<double, double> measure_view(GtkToolkit& toolkit, GtkWidget* view, std::string_view kind,
                                       qel_spec::SizeProposal proposal) {
    const double proposed_width = proposal.width.value_or(0);
    const double proposed_height = proposal.height.value_or(0);
    if (kind == "qel.list" || kind == "qel.tree" || kind == "qel.canvas") return {proposed_width, proposed_height};
    if (kind == "qel.divider") return {proposed_width, 1};
    if (kind == "qel.label") return measure_label(view, proposal.width);
    if (kind == "qel.picker") {
        auto [width, height] = natural_size(view);
        return {std::fmax(width, 60), std::fmax(height, 22)};
    }
    if (kind == "qel.slider" || kind == "qel.text_field") {
        return {proposal.width.value_or(180), std::fmax(natural_size(view).second, 24)};
    }
    if (kind == "qel.progress") {
        if (std::optional<double> size = spinner_sizes().get(view)) return {*size, *size};
        return {proposal.width.value_or(180), std::fmax(natural_size(view).second, 6)};
    }
    if (kind == "qel.nav_menu") {
        const double rows = static_cast<double>(nav_menu_row_count(view));
        return {proposal.width.value_or(220), proposal.height.value_or(rows * 36 + 8)};
    }
    if (kind == "qel.text_area") return textarea::measure_text_area(view, proposal.width);
    if (kind == "qel.list_item") {
        const int for_width = proposal.width ? qel::saturating_cast<int>(std::round(*proposal.width)) : -1;
        auto [width, height] = unrequested_natural_size(view, for_width);
        return {proposal.width.value_or(width), std::fmax(height, 44)};
    }
    if (const qel_spec::RendererEntry* entry = toolkit.renderer_for(kind); entry != nullptr && entry->measure) {
        if (std::optional<std::pair<double, double>> measured = entry->measure(toolkit, view, proposal))
            return *measured;
    }
    auto [width, height] = unrequested_natural_size(view);
    return {static_cast<double>(width), static_cast<double>(height)};
}

qel_draw::canvas::FontWeight weight_class_of(int pango_weight) {
    return qel_spec::font_weight_class(static_cast<std::uint16_t>(std::clamp(pango_weight, 100, 900)));
}

std::vector<FontFamilyRecord> font_families() {
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_context_list_families(measuring_context(), &families, &count);
    qel::GMemory<PangoFontFamily*> owned_families(families);
    std::vector<FontFamilyRecord> out;
    for (int i = 0; i < count; ++i) {
        FontFamilyRecord record{pango_font_family_get_name(families[i]), {}};
        PangoFontFace** faces = nullptr;
        int face_count = 0;
        pango_font_family_list_faces(families[i], &faces, &face_count);
        qel::GMemory<PangoFontFace*> owned_faces(faces);
        for (int j = 0; j < face_count; ++j) {
            qel_raster::FontDescription described(pango_font_face_describe(faces[j]));
            const qel_draw::canvas::FontWeight weight =
                weight_class_of(pango_font_description_get_weight(described.get()));
            const bool italic = pango_font_description_get_style(described.get()) != PANGO_STYLE_NORMAL;
            std::string name =
                pango_font_face_get_face_name(faces[j]) != nullptr ? pango_font_face_get_face_name(faces[j]) : "";
            if (name.empty()) name = qel_spec::font_face_name(weight, italic);
            record.faces.push_back(FontFace{std::move(name), italic, weight});
        }
        out.push_back(std::move(record));
    }
    return out;
}

}  // namespace qel_toolkit_gtk
