#pragma once
// Styled text: a UTF-8 string with runs over byte ranges, each with its own style. The text piece
// validates the runs; the backend turns text and runs into Pango markup. Also the small font
// functions shared by the backend and the core's text measurement.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qel_draw/font_weight.hpp"
#include "qel_spec/color.hpp"

namespace qel_spec {

struct TextStyle {
    // 0..10 name the built-in sizes (the label's base size); 11 is a custom size, 12 a custom size
    // with a custom family.
    static constexpr std::uint8_t kCustomSize = 11;
    static constexpr std::uint8_t kCustomFamily = 12;

    std::uint8_t font = 0;
    double custom_size = 0;  // points
    std::optional<std::string> family;
    double scale = 1;
    bool italic = false;
    bool tabular_numbers = false;
    bool monospace = false;
    bool small_caps = false;
    bool old_style_numbers = false;
    std::uint8_t weight = qel_draw::canvas::kWeightUnset;  // 0..8 for CSS weights 100..900

    bool has_named_size() const { return font < kCustomSize; }
    // "tnum", "smcp", "onum", in that order, for the flags that are set.
    std::vector<std::string_view> font_features() const;
    std::optional<std::uint16_t> css_weight() const { return css_weight(weight); }
    // 100 × (index + 1); none for the unset byte 255.
    static std::optional<std::uint16_t> css_weight(std::uint8_t weight);
};

struct Underline {
    std::optional<Color> color;
    std::uint8_t style = 0;  // 0 single, 1 double, 2 single, 3 error
};

struct Strikethrough {
    std::optional<Color> color;
    std::uint8_t style = 0;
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

// The weight index 0..8 of a numeric weight (clamped to 100..900, nearest hundred, halves up).
std::uint8_t font_weight_class(std::uint16_t weight);
// "Ultra Light" ... "Black", with " Italic" appended when italic.
std::string font_face_name(std::uint8_t weight_index, bool italic);

struct TextMetrics {
    double ink_x = 0, ink_y = 0, ink_width = 0, ink_height = 0;
    double width = 0, height = 0;
    double baseline = 0, cap_height = 0;
    friend bool operator==(const TextMetrics&, const TextMetrics&) = default;
};

// Metrics without a font system: 0.6 × size per character, 1.2 × size per line.
TextMetrics estimate_text_extent(std::string_view text, double size);

}  // namespace qel_spec
