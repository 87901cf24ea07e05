#pragma once
// The board's pictures as draw commands, and where a press lands. The board is split in two halves:
// player 0 owns the bottom one and its card, player 1 the top one. Each function only appends to the
// painter it is given and reads nothing but its arguments (and the language of its texts), so a
// picture is a pure function of the match, the picture sheet and the canvas size.
//
// The picture sheet is one image of square cells, eight to a row: picture p sits in column p % 8,
// row p / 8, each cell an eighth of the image's width.

#include "samething/model.hpp"
#include "qel_core/environment/image.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_pieces/canvas.hpp"

#include <cstddef>
#include <optional>

namespace samething {

using Rgba = qel_pieces::canvas::Rgba;
using Sheet = std::optional<qel_core::image::Image>;

// The page's background, the card rims, the badges, the banner and the divider.
inline constexpr Rgba ACCENT{32 / 255.0, 38 / 255.0, 55 / 255.0, 1.0};

struct Circle {
    double cx = 0;
    double cy = 0;
    double r = 0;
    friend bool operator==(const Circle&, const Circle&) = default;
};

// A text's place: rotated by `turn` about the origin, then moved to (x, y).
struct Placement {
    double x = 0;
    double y = 0;
    double turn = 0;
};

// The card radius on a W × H board: min(0.227 H, 0.456 W).
double card_radius(double width, double height);
// Player p's card: centred across, a quarter from the bottom (player 0) or the top (player 1).
Circle card_circle(std::size_t player, double width, double height);
// The sheet's display width the board asks for: 5.4 card radii, so a cell is just larger than the
// largest picture.
double sheet_width(double width, double height);
// How far a card's ring is turned: its centre picture times 0.41 radians.
double ring_turn(const Card& card);

// The whole board: both halves in the player colours with their cards (none until the sheet
// exists), the loser's half dimmed once the match is over, the score badges, the winner's banner
// and the divider.
void draw_board(qel_pieces::canvas::Painter& painter, const Game& game, const Sheet& sheet, double width,
                double height);
// Card `index` (0 or 1) in `circle`: shadow, rim and face, then its eight pictures growing in over
// the deal, the answer haloed during a reveal (with turning rays on the card of the player who
// scored) while the others dim, and the miss cross of a running lock-out. Card 1's pictures are
// upside down.
void draw_card(qel_pieces::canvas::Painter& painter, const Game& game, const qel_core::image::Image& sheet,
               const Circle& circle, std::size_t index);
// The score of `player` on its badge.
void draw_score_badge(qel_pieces::canvas::Painter& painter, const Placement& placement, const Game& game,
                      std::size_t player, Rgba colour);
// The result over the winner's card, fitted to 1.85 card radii.
void draw_result_banner(qel_pieces::canvas::Painter& painter, const Placement& placement, double radius,
                        const Game& game, Rgba colour);

// The slot under (x, y) on a card turned by `turn`: the centre within 0.34 r, else the first ring
// slot within 0.275 r of its centre; none between them.
std::optional<std::size_t> slot_at(const Circle& circle, double x, double y, double turn);

// The player whose half holds the height fraction `v`: 1 above the middle, 0 from it down.
std::size_t player_at(double v);
// The board's pointer hook: a press (nothing else) on the half of a human player picks the slot
// under it on that player's card. `u`, `v` are the point as fractions of the board.
Outcome pointer(Game& game, qel_core::event::TouchPhase phase, double u, double v, double width, double height);

// The home tile's match: two humans, seed 72, dealt and shown at full size.
Game preview_match();
// The tile: the halves side by side in the player colours and the preview's two cards.
void draw_home_tile(qel_pieces::canvas::Painter& painter, const Game& preview, const Sheet& sheet, double width,
                    double height);

}  // namespace samething
