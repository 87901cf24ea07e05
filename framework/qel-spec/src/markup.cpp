#include "qel_spec/markup.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "qel/saturating.hpp"
#include "qel_spec/text.hpp"

namespace qel_spec {

namespace {

std::string range_text(const TextRun& run) { return std::to_string(run.start) + ".." + std::to_string(run.end); }

bool valid_range(std::string_view text, const TextRun& run) {
    return run.start <= run.end && run.end <= text.size() && is_char_boundary(text, run.start) &&
           is_char_boundary(text, run.end);
}

std::string markup_color(const Color& color, const Theme& theme) {
    std::uint32_t argb = color.resolve_in(theme).to_argb32();
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(argb & 0xFFFFFF));
    return text;
}

void attribute(std::string& out, std::string_view name, std::string_view value) {
    out.push_back(' ');
    out += name;
    out += "=\"";
    out += value;
    out.push_back('"');
}

bool needs_span(const TextRun& run) {
    return run.foreground || run.background || !(run.style.scale == 1) || !run.style.font_features().empty() ||
           (run.underline && (run.underline->color || run.underline->style != UnderlineStyle::Single)) ||
           (run.strikethrough && (run.strikethrough->color || run.strikethrough->style != StrikethroughStyle::Plain)) ||
           run.style.monospace;
}

void open_span(std::string& out, const TextRun& run, double base_size, const Theme& theme) {
    static constexpr const char* kUnderlineNames[] = {"single", "double", "single", "error"};
    out += "<span";
    if (run.foreground) attribute(out, "foreground", markup_color(*run.foreground, theme));
    if (run.background) attribute(out, "background", markup_color(*run.background, theme));
    if (run.style.monospace) attribute(out, "font_family", "monospace");
    if (!(run.style.scale == 1)) {
        double points = run.style.has_named_size() ? base_size : run.style.custom_size;
        double units = std::round(std::fmax(run.style.scale * points, 1.0) * 1024.0);
        attribute(out, "size", std::to_string(qel::saturating_cast<std::int64_t>(units)));
    }
    std::vector<std::string> features = feature_texts(run.style);
    if (!features.empty()) {
        std::string joined;
        for (const std::string& feature : features) {
            if (!joined.empty()) joined += ", ";
            joined += feature;
        }
        attribute(out, "font_features", joined);
    }
    if (run.underline && (run.underline->color || run.underline->style != UnderlineStyle::Single)) {
        // Styles past the table draw as a single line, like style 2.
        const auto style = static_cast<std::uint8_t>(run.underline->style);
        attribute(out, "underline", style < 4 ? kUnderlineNames[style] : "single");
        if (run.underline->color) attribute(out, "underline_color", markup_color(*run.underline->color, theme));
    }
    if (run.strikethrough && (run.strikethrough->color || run.strikethrough->style != StrikethroughStyle::Plain)) {
        attribute(out, "strikethrough", "true");
        if (run.strikethrough->color) {
            attribute(out, "strikethrough_color", markup_color(*run.strikethrough->color, theme));
        }
    }
    out.push_back('>');
}

}  // namespace

std::vector<std::string_view> TextStyle::font_features() const {
    std::vector<std::string_view> tags;
    if (tabular_numbers) tags.emplace_back("tnum");
    if (small_caps) tags.emplace_back("smcp");
    if (old_style_numbers) tags.emplace_back("onum");
    return tags;
}

std::vector<std::string> feature_texts(const TextStyle& style) {
    std::vector<std::string> texts;
    for (std::string_view tag : style.font_features()) texts.push_back(std::string(tag) + " 1");
    return texts;
}

std::optional<std::uint16_t> TextStyle::css_weight(qel_draw::canvas::FontWeight weight) {
    if (weight == qel_draw::canvas::FontWeight::Unset) return std::nullopt;
    return static_cast<std::uint16_t>(100 * (qel_draw::canvas::weight_index(weight) + 1));
}

std::optional<std::string> validate_spans(std::string_view text, const std::vector<TextRun>& runs) {
    std::size_t previous_end = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const TextRun& run = runs[i];
        std::string index = std::to_string(i);
        if (run.start < previous_end) {
            return "run " + index + " starts at " + std::to_string(run.start) + " but the previous run ends at " +
                   std::to_string(previous_end) + " — runs must be ascending and non-overlapping";
        }
        if (run.end > text.size()) {
            return "run " + index + " ends at " + std::to_string(run.end) + " but the text is " +
                   std::to_string(text.size()) + " bytes";
        }
        if (run.end < run.start) return "run " + index + " has an inverted range " + range_text(run);
        if (!is_char_boundary(text, run.start) || !is_char_boundary(text, run.end)) {
            return "run " + index + " range " + range_text(run) + " splits a multi-byte character";
        }
        previous_end = run.end;
    }
    return std::nullopt;
}

void escape_markup(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out.push_back(c);
        }
    }
}

std::string pango_markup(std::string_view text, const std::vector<TextRun>& runs, double base_size) {
    std::string out;
    out.reserve(text.size());
    std::optional<Theme> theme;
    std::size_t cursor = 0;
    for (const TextRun& run : runs) {
        if (!valid_range(text, run)) continue;
        if (run.start > cursor) escape_markup(out, text.substr(cursor, run.start - cursor));

        bool link = run.link.has_value();
        bool span = needs_span(run);
        bool bold = run.style.weight >= qel_draw::canvas::FontWeight::SemiBold &&
                    run.style.weight != qel_draw::canvas::FontWeight::Unset;
        bool italic = run.style.italic;
        bool underline = run.underline && !run.underline->color && run.underline->style == UnderlineStyle::Single;
        bool strike =
            run.strikethrough && !run.strikethrough->color && run.strikethrough->style == StrikethroughStyle::Plain;

        if (link) {
            out += "<a href=\"";
            escape_markup(out, *run.link);
            out += "\">";
        }
        if (span) {
            if (!theme) theme = current_theme();
            open_span(out, run, base_size, *theme);
        }
        if (bold) out += "<b>";
        if (italic) out += "<i>";
        if (underline) out += "<u>";
        if (strike) out += "<s>";
        escape_markup(out, text.substr(run.start, run.end - run.start));
        if (strike) out += "</s>";
        if (underline) out += "</u>";
        if (italic) out += "</i>";
        if (bold) out += "</b>";
        if (span) out += "</span>";
        if (link) out += "</a>";
        cursor = run.end;
    }
    if (cursor < text.size()) escape_markup(out, text.substr(cursor));
    return out;
}

qel_draw::canvas::FontWeight font_weight_class(std::uint16_t weight) {
    unsigned clamped = std::clamp<unsigned>(weight, 100, 900);
    return static_cast<qel_draw::canvas::FontWeight>((clamped + 50) / 100 - 1);
}

std::string font_face_name(qel_draw::canvas::FontWeight weight, bool italic) {
    const std::uint8_t weight_index = qel_draw::canvas::weight_index(weight);
    // The names of the weight classes 100 to 900 for a face whose font gives none, the lightest
    // first: Ultra Light lies below Thin here, and 800 is Heavy.
    static constexpr const char* kNames[] = {"Ultra Light", "Thin", "Light", "Regular", "Medium",
                                             "Semibold",    "Bold", "Heavy", "Black"};
    std::string name = kNames[std::min<std::size_t>(weight_index, 8)];
    if (italic) name += " Italic";
    return name;
}

TextMetrics estimate_text_extent(std::string_view text, double size) {
    double width = static_cast<double>(count_scalars(text)) * 0.6 * size;
    double height = 1.2 * size;
    return {0, 0, width, height, width, height, 0.9 * size, 0.7 * size};
}

}  // namespace qel_spec
