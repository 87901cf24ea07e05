#pragma once
// Records a view keeps in the per-thread registries from its construction on, so later updates and
// appearance changes can re-apply the whole look from one place.

#include "qel_pieces/image.hpp"
#include "qel_spec/color.hpp"
#include "qel_spec/markup.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel_toolkit_gtk {

// A label's text with its styled runs.
struct StyledText {
    std::string text;
    std::vector<qel_spec::TextRun> runs;
};

// One per label, in the label style table.
struct LabelState {
    qel_spec::TextStyle style;
    std::optional<StyledText> runs;
    // In multiples of the font size; 0 means none.
    double letter_spacing = 0;
    // In multiples of the font size; 0 or anything not positive and finite means none.
    double line_height = 0;
    // 0 means unlimited.
    std::uint32_t line_limit = 0;
    // Where the line limit cuts the text.
    qel_spec::Truncation truncation = qel_spec::Truncation::End;
    std::optional<qel_spec::Color> colour;
    WeakRef widget;
    bool wraps = false;
};

// One per picture built for an image element, in the image tint table.
struct ImageState {
    qel_pieces::image::ImageSource source;
    // Shown instead of the source when set.
    qel_pieces::image::EncodedImage encoded;
    std::optional<qel_spec::Color> tint;
    WeakRef picture;
    // Load the source as a template image (recoloured by the tint).
    bool template_image = false;
    // Whether an untinted image follows the appearance.
    bool adaptive = false;
};

}  // namespace qel_toolkit_gtk
