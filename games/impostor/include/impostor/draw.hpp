#pragma once
// Everything the game paints itself: the screen's backdrop, the reveal card (its face with the
// secret, its striped back), the ring of the selected vote card, the result's emblem and the home
// tile. Each function is size and state in, commands out; the canvases call them from their draw
// closures.

#include "gamekit/canvas.hpp"
#include "impostor/model.hpp"
#include "qel_pieces/canvas.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace impostor {

using gamekit::Rgba;
using qel_pieces::canvas::Painter;

inline constexpr Rgba kAccent = qel_pieces::canvas::rgb(57, 63, 112);
inline constexpr Rgba kWhite{1, 1, 1, 1};
// The players' colours (player i takes entry i mod 4), of the vote cards, result rows and backdrop.
inline constexpr std::array<Rgba, 4> PLAYER_PALETTE = {
    qel_pieces::canvas::rgb(255, 95, 87), qel_pieces::canvas::rgb(16, 175, 208), qel_pieces::canvas::rgb(121, 201, 55),
    qel_pieces::canvas::rgb(255, 195, 50)};
// Darker shades of the same hues for the face of the reveal card.
inline constexpr std::array<Rgba, 4> CARD_PALETTE = {
    qel_pieces::canvas::rgb(53, 24, 15), qel_pieces::canvas::rgb(16, 51, 59), qel_pieces::canvas::rgb(35, 59, 20),
    qel_pieces::canvas::rgb(59, 50, 16)};

Rgba player_colour(std::uint64_t player);

// The texts the card draws, already resolved in the current locale.
struct CardTexts {
    std::string hold;
    std::string role;
};

// The figure: a dark hatted silhouette with red eyes and a white collar, six commands.
void draw_emblem(Painter& painter, double cx, double cy, double s);
// The text split at white space into lines that fit `width` less 28, each centred at width / 2 and
// shrunk to fit, the lines stacked around `centre_y`.
void draw_wrapped_text(Painter& painter, std::string_view text, Rgba colour, double width, double centre_y,
                       double largest);
// The lines `draw_wrapped_text` makes of `text` for a character limit.
std::vector<std::string> wrap_words(std::string_view text, std::uint64_t limit);

void draw_backdrop(Painter& painter, double width, double height, const Game& game);
void draw_reveal_card(Painter& painter, double width, double height, const Game& game, bool hint,
                      const CardTexts& texts);
void draw_vote_ring(Painter& painter, double width, double height, std::optional<std::uint64_t> selected,
                    std::uint64_t player);
void draw_result_emblem(Painter& painter, double width, double height);
void draw_tile_art(Painter& painter, double width, double height);

}  // namespace impostor
