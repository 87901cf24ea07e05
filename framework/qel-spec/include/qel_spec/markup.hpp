#pragma once
// Styled text: a UTF-8 string with runs over byte ranges, each with its own style. The text piece
// validates the runs; the backend turns text and runs into Pango markup. Also the small font
// functions shared by the backend and the core's text measurement.

#include "qel_draw/font_weight.hpp"
#include "qel_spec/color.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel_spec {

// The built-in text styles (the label's base size in points; the default weight is normal unless
// stated), then a custom size, and a custom size with a custom family.
enum class TextStyleKind : std::uint8_t {
    Display = 0,     // 26
    Title = 1,       // 22
    Heading = 2,     // 17
    Subheading = 3,  // 15
    Emphasis = 4,    // 13, semibold
    Small = 5,       // 11
    Body = 6,        // 13
    Detail = 7,      // 12
    Caption = 8,     // 10
    Label = 9,       // 10
    Tiny = 10,       // 10
    CustomSize = 11,
    CustomFamily = 12,
};

struct TextStyle {
    TextStyleKind font = TextStyleKind::Display;
    double custom_size = 0;  // points
    std::optional<std::string> family;
    double scale = 1;
    bool italic = false;
    bool tabular_numbers = false;
    bool monospace = false;
    bool small_caps = false;
    bool old_style_numbers = false;
    qel_draw::canvas::FontWeight weight = qel_draw::canvas::FontWeight::Unset;

    bool has_named_size() const { return font < TextStyleKind::CustomSize; }
    // "tnum", "smcp", "onum", in that order, for the flags that are set.
    std::vector<std::string_view> font_features() const;
    std::optional<std::uint16_t> css_weight() const { return css_weight(weight); }
    // 100 × (index + 1); none when unset.
    static std::optional<std::uint16_t> css_weight(qel_draw::canvas::FontWeight weight);
};

// Where a label that its width or line limit cuts puts the ellipsis.
enum class Truncation : std::uint8_t { End = 0, Start = 1, Middle = 2 };

// Alternate is a third look that markup writes as single.
enum class UnderlineStyle : std::uint8_t { Single = 0, Double = 1, Alternate = 2, Error = 3 };

struct Underline {
    std::optional<Color> color;
    UnderlineStyle style = UnderlineStyle::Single;
};

// Pango draws one kind of strike line; `Attribute` writes it as a span attribute even without a
// colour, where `Plain` writes an s tag.
enum class StrikethroughStyle : std::uint8_t { Plain = 0, Attribute = 1 };

struct Strikethrough {
    std::optional<Color> color;
    StrikethroughStyle style = StrikethroughStyle::Plain;
};

struct TextRun {
    TextStyle style;
    std::optional<std::string> link;
    std::optional<Color> foreground;
    std::optional<Color> background;
    std::optional<Underline> underline;
    std::optional<Strikethrough> strikethrough;
    std::size_t start = 0;  // byte offsets into the text
    std::size_t end = 0;
};

// None when the runs are ascending, non-overlapping, inside the text and on character boundaries;
// else the first problem found.
std::optional<std::string> validate_spans(std::string_view text, const std::vector<TextRun>& runs);

// The markup for `text` and `runs`, colours resolved against the current theme. `base_size` is the
// label's font size in points. Invalid runs are skipped; their text stays plain.
std::string pango_markup(std::string_view text, const std::vector<TextRun>& runs, double base_size);

// Each OpenType feature tag of the style followed by " 1" ("tnum 1"); markup joins them with ", ".
std::vector<std::string> feature_texts(const TextStyle& style);

// Escapes &, <, >, " and ' for markup.
void escape_markup(std::string& out, std::string_view text);

// The weight of a numeric weight (clamped to 100..900, nearest hundred, halves up).
qel_draw::canvas::FontWeight font_weight_class(std::uint16_t weight);
// "Ultra Light" ... "Black", with " Italic" appended when italic; unset reads as the heaviest.
std::string font_face_name(qel_draw::canvas::FontWeight weight, bool italic);

struct TextMetrics {
    double ink_x = 0, ink_y = 0, ink_width = 0, ink_height = 0;
    double width = 0, height = 0;
    double baseline = 0, cap_height = 0;
    friend bool operator==(const TextMetrics&, const TextMetrics&) = default;
};

// Metrics without a font system: 0.6 × size per character, 1.2 × size per line.
TextMetrics estimate_text_extent(std::string_view text, double size);

}  // namespace qel_spec
