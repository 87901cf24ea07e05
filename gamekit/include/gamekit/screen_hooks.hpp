#pragma once
// What the open game page lends every chrome piece: its accent (the page's background colour, which
// decides whether texts and glyphs are drawn white or black) and the close-game hook (the one way out
// of a game). Both are per UI thread and live exactly as long as the owner scope that set them.
//
// Also the two text helpers the chrome canvases share: shrinking a font size until a text fits a
// width, and reading a piece text.

#include "gamekit/canvas.hpp"
#include "qel_core/tree/values.hpp"
#include "qel_pieces/text.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace gamekit {

// The same shared callback as the document hooks.
using Hook = std::shared_ptr<const std::function<void()>>;

// Wraps a callback into the shared hook form that cards, chrome and screens hand around.
inline Hook hook_of(std::function<void()> action) {
    return std::make_shared<const std::function<void()>>(std::move(action));
}

// Makes `colour` the accent until the owner scope current now is disposed. A later call from
// another scope takes over; the earlier scope's end then leaves the newer accent alone.
void set_accent(Rgba colour);

// Black at `alpha` when an accent is set and its luma 0.2126 r + 0.7152 g + 0.0722 b (on the stored
// components, no gamma) exceeds 0.5; white at `alpha` otherwise, including without an accent. Reads
// the accent without subscribing to anything.
Rgba contrast_color(double alpha);

// The size at which `text` in `font` is at most `max_width` wide, assuming width grows linearly with
// size: `size` itself when the text fits or measures no width, else never below 1. Never grows a text.
double fit_font_size(std::string_view text, const qel_core::TextStyle& font, double size, double max_width);

// The text's current string; a dynamic text is read with tracking, as any other read of it.
std::string resolve_text(const qel_pieces::Text& text);

// Installs the hook that leaves the open game, releasing the one held before, until the owner scope
// current now is disposed. A later installation from another scope takes over as with the accent.
void on_close_game(Hook hook);

// Calls the installed close-game hook; nothing without one. The hook runs with the registry
// released, so it may clear or replace itself.
void close_game();

}  // namespace gamekit
