// Label attributes and markup from the label's record.

#include "qel_toolkit_gtk/label_style.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "qel/saturating.hpp"
#include "qel_toolkit_gtk/a11y.hpp"
#include "qel_toolkit_gtk/state.hpp"

namespace qel_toolkit_gtk {

using qel_spec::Color;
using qel_spec::Rgba;

namespace {

// Points of the named text styles 0..10.
constexpr double kStylePoints[] = {26, 22, 17, 15, 13, 11, 13, 12, 10, 10, 10};
// The headline style (4) is semibold; every other style is regular.
constexpr qel_spec::TextStyleKind kHeadlineStyle = qel_spec::TextStyleKind::Emphasis;

using AttrList = qel::CHandle<PangoAttrList, &pango_attr_list_unref>;

int clamp_units(double units) { return qel::saturating_cast<int>(units); }

std::uint16_t colour_channel(double component) {
    if (std::isnan(component)) return 0;
    return static_cast<std::uint16_t>(std::round(std::clamp(component, 0.0, 1.0) * 65535));
}

int markup_byte(double component) {
    if (std::isnan(component)) return 0;
    return static_cast<int>(std::round(std::clamp(component, 0.0, 1.0) * 255));
}

void markup_attribute(std::string& out, const char* name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    qel_spec::escape_markup(out, value);
    out += '"';
}

// Alpha × 65535, never 0 (Pango reads 0 as "unset").
int alpha_units(double alpha) {
    const int units = static_cast<int>(std::round(std::clamp(std::isnan(alpha) ? 0.0 : alpha, 0.0, 1.0) * 65535));
    return std::max(units, 1);
}

}  // namespace

PangoEllipsizeMode ellipsize_of(qel_spec::Truncation truncation) {
    switch (truncation) {
        case qel_spec::Truncation::Start:
            return PANGO_ELLIPSIZE_START;
        case qel_spec::Truncation::Middle:
            return PANGO_ELLIPSIZE_MIDDLE;
        case qel_spec::Truncation::End:
            break;
    }
    // The end, also for a byte past the table.
    return PANGO_ELLIPSIZE_END;
}

double text_style_points(const qel_spec::TextStyle& style) {
    if (const auto index = static_cast<std::size_t>(style.font); index < std::size(kStylePoints)) {
        return kStylePoints[index];
    }
    return style.custom_size;
}

double base_font_size(const qel_spec::TextStyle& style) {
    const double size = text_style_points(style) * style.scale;
    return std::isnan(size) ? 1.0 : std::fmax(size, 1.0);
}

int pango_weight_of(const qel_spec::TextStyle& style) {
    if (std::optional<std::uint16_t> weight = style.css_weight()) return *weight;
    return style.font == kHeadlineStyle ? PANGO_WEIGHT_SEMIBOLD : PANGO_WEIGHT_NORMAL;
}

std::optional<std::string> label_family(const qel_spec::TextStyle& style) {
    if (style.monospace) return std::string("monospace");
    if (style.font == qel_spec::TextStyleKind::CustomFamily && style.family) return style.family;
    return std::nullopt;
}

std::string font_features_text(const qel_spec::TextStyle& style) {
    std::string out;
    for (const std::string& feature : qel_spec::feature_texts(style)) {
        if (!out.empty()) out += ", ";
        out += feature;
    }
    return out;
}

double screen_dpi() {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) return 96;
    int xft_dpi = 0;
    g_object_get(settings, "gtk-xft-dpi", &xft_dpi, nullptr);
    return xft_dpi > 0 ? xft_dpi / 1024.0 : 96.0;
}

double font_pixel_size(const qel_spec::TextStyle& style, double dpi) { return base_font_size(style) * dpi / 72.0; }

std::optional<int> letter_spacing_units(double letter_spacing, double pixel_size) {
    if (!std::isfinite(letter_spacing) || letter_spacing == 0) return std::nullopt;
    const int units = clamp_units(std::round(letter_spacing * pixel_size * PANGO_SCALE));
    if (units == 0) return std::nullopt;
    return units;
}

std::optional<int> line_height_units(double line_height, double pixel_size) {
    if (!std::isfinite(line_height) || line_height <= 0) return std::nullopt;
    return std::max(clamp_units(std::round(line_height * pixel_size * PANGO_SCALE)), PANGO_SCALE);
}

std::string pango_markup_for_runs(const StyledText& runs, const LabelState& state, double dpi) {
    const qel_spec::TextStyle& style = state.style;
    const double base = base_font_size(style);
    const double pixels = font_pixel_size(style, dpi);
    std::string out = "<span";
    if (std::optional<std::string> family = label_family(style)) markup_attribute(out, "font_family", *family);
    markup_attribute(out, "size", std::to_string(clamp_units(base * PANGO_SCALE)));
    markup_attribute(out, "weight", std::to_string(pango_weight_of(style)));
    if (std::string features = font_features_text(style); !features.empty())
        markup_attribute(out, "font_features", features);
    if (std::optional<int> spacing = letter_spacing_units(state.letter_spacing, pixels))
        markup_attribute(out, "letter_spacing", std::to_string(*spacing));
    if (std::optional<int> height = line_height_units(state.line_height, pixels))
        markup_attribute(out, "line_height", std::to_string(*height));
    if (state.colour) {
        const Rgba rgba = state.colour->resolve();
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", markup_byte(rgba.red), markup_byte(rgba.green),
                      markup_byte(rgba.blue));
        markup_attribute(out, "foreground", hex);
        if (rgba.alpha < 1) markup_attribute(out, "alpha", std::to_string(alpha_units(rgba.alpha)));
    }
    out += '>';
    out += qel_spec::pango_markup(runs.text, runs.runs, base);
    out += "</span>";
    return out;
}

PangoAttrList* label_attributes(const LabelState& state, double dpi) {
    const qel_spec::TextStyle& style = state.style;
    PangoAttrList* list = pango_attr_list_new();
    if (std::optional<std::string> family = label_family(style))
        pango_attr_list_insert(list, pango_attr_family_new(family->c_str()));
    pango_attr_list_insert(list, pango_attr_size_new(clamp_units(base_font_size(style) * PANGO_SCALE)));
    pango_attr_list_insert(list, pango_attr_weight_new(static_cast<PangoWeight>(pango_weight_of(style))));
    if (style.italic) pango_attr_list_insert(list, pango_attr_style_new(PANGO_STYLE_ITALIC));
    if (std::string features = font_features_text(style); !features.empty())
        pango_attr_list_insert(list, pango_attr_font_features_new(features.c_str()));
    const double pixels = font_pixel_size(style, dpi);
    if (std::optional<int> spacing = letter_spacing_units(state.letter_spacing, pixels))
        pango_attr_list_insert(list, pango_attr_letter_spacing_new(*spacing));
    if (std::optional<int> height = line_height_units(state.line_height, pixels))
        pango_attr_list_insert(list, pango_attr_line_height_new_absolute(*height));
    if (state.colour) {
        const Rgba rgba = state.colour->resolve();
        pango_attr_list_insert(list, pango_attr_foreground_new(colour_channel(rgba.red), colour_channel(rgba.green),
                                                               colour_channel(rgba.blue)));
        if (rgba.alpha < 1)
            pango_attr_list_insert(list,
                                   pango_attr_foreground_alpha_new(static_cast<guint16>(alpha_units(rgba.alpha))));
    }
    return list;
}

void apply_label_state(GtkWidget* widget, const LabelState& state) {
    if (widget == nullptr || !GTK_IS_LABEL(widget)) return;
    GtkLabel* label = GTK_LABEL(widget);
    const double dpi = screen_dpi();
    if (state.runs) {
        gtk_label_set_attributes(label, nullptr);
        gtk_label_set_markup(label, pango_markup_for_runs(*state.runs, state, dpi).c_str());
        name_plainly(widget);
    } else {
        AttrList attributes(label_attributes(state, dpi));
        gtk_label_set_attributes(label, attributes.get());
    }
    const bool limited = state.line_limit > 0;
    gtk_label_set_wrap(label, state.wraps);
    gtk_label_set_lines(label, state.wraps && limited ? static_cast<int>(std::min<std::uint32_t>(
                                                            state.line_limit, std::numeric_limits<int>::max()))
                                                      : -1);
    gtk_label_set_ellipsize(label, limited || !state.wraps ? ellipsize_of(state.truncation) : PANGO_ELLIPSIZE_NONE);
    gtk_widget_set_overflow(widget, state.wraps && limited ? GTK_OVERFLOW_HIDDEN : GTK_OVERFLOW_VISIBLE);
}

std::shared_ptr<LabelState> label_state_for(GtkWidget* label) {
    ToolkitState& state = toolkit_state();
    if (std::optional<std::shared_ptr<LabelState>> found = state.label_styles.get(label); found && *found)
        return *found;
    auto fresh = std::make_shared<LabelState>();
    fresh->style.font = qel_spec::TextStyleKind::Body;
    fresh->widget.set(label);
    (void)state.label_styles.insert(label, fresh);
    return fresh;
}

bool label_is_theme_dependent(const LabelState& state) {
    if (state.colour && !state.colour->is_literal()) return true;
    if (!state.runs) return false;
    auto themed = [](const std::optional<Color>& colour) { return colour && !colour->is_literal(); };
    return std::any_of(state.runs->runs.begin(), state.runs->runs.end(), [&](const qel_spec::TextRun& run) {
        return themed(run.foreground) || themed(run.background) || (run.underline && themed(run.underline->color)) ||
               (run.strikethrough && themed(run.strikethrough->color));
    });
}

void reapply_label_styles() {
    std::vector<std::pair<ObjectRef, LabelState>> labels;
    toolkit_state().label_styles.for_each([&](std::uint64_t, const std::shared_ptr<LabelState>& state) {
        if (!state) return;
        if (ObjectRef live = state->widget.lock()) labels.emplace_back(std::move(live), *state);
    });
    for (const auto& [label, state] : labels) apply_label_state(label.as<GtkWidget>(), state);
}

}  // namespace qel_toolkit_gtk
