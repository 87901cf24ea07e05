#pragma once
// Party play's shared look for up to four people on one device: a fixed colour per player
// (`PLAYER_COLORS`), a scoreboard card per player with a state badge, a coloured status pill saying
// whose turn it is or who won, and a heading in the current player's colour.
//
// Each call builds its pieces afresh; games rebuild them when their own state changes. The texts
// stay localised values resolved at every draw, so a change of language shows at once.
//
// UI thread only.

#include "gamekit/canvas.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/modifiers.hpp"
#include "qel_pieces/piece.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gamekit {

// The state a player card shows. Turn, Playing and Winner are active (drawn in the player's
// colour); Turn and Winner are also emphasised (tinted background, thicker border).
enum class PartyBadge : std::uint8_t { Turn = 0, Playing = 1, Waiting = 2, Out = 3, Winner = 4, Finished = 5 };

}  // namespace gamekit

namespace gamekit::multiplayer {

using qel_localization_ui::LocalizedText;
using qel_pieces::BoxedPiece;

// A player's scoreboard card: the name, the value shown large (sized by `sample`, the widest value
// the game expects, which is never shown), the badge and, when given, a progress bar. The value is
// heard after the name. A player index above 3 is a programming error and panics.
BoxedPiece player_card(LocalizedText name, LocalizedText value, LocalizedText sample, std::size_t player,
                       PartyBadge badge, std::optional<double> progress);

// What a player card a game draws on its own canvas shows: whose it is and the number on it.
struct DrawnCard {
    LocalizedText name;
    LocalizedText value;
};

// `canvas`, on which a game draws player cards of its own look, with the cards heard as the kit's
// player cards are: under the canvas, at no height (taking neither room nor input from it), one
// accessible element a card, the name its label and the number its value ("Computer 4"). `cards`
// reads, tracked, what the canvas draws them from; every element reads again when it changes.
BoxedPiece with_drawn_cards(BoxedPiece canvas, std::function<std::vector<DrawnCard>()> cards);

// What a screen reader hears of the element tree now: each element's accessible label with its
// value after it ("Player 1 3"), without direction isolation marks, in tree order.
std::vector<std::string> heard_names();

// What the audit finds of the cards drawn on the canvases on screen: every player's name (the kit's
// "Player n" or "Computer") that a canvas draws with a number after it, where no element of the
// tree is heard as that name and that number. One finding a card ("Computer 4 is drawn, never
// heard"); none when every drawn card is heard.
std::vector<std::string> unheard_drawn_cards();

// Without a colour, a white heading. With one, a crown and the text on a pill of that colour, in a
// dark text when the colour is light (0.3 r + 0.59 g + 0.11 b above 0.53), else white.
BoxedPiece status_pill(LocalizedText text, std::optional<Rgba> colour);

// The text as a 22-point title in the player's colour, or white without a player. A player index
// above 3 is a programming error and panics.
BoxedPiece player_heading(LocalizedText text, std::optional<std::size_t> player);

// A party game's status line ("Player 2's turn", "Player 1 wins!"): `text` as a centred, wrapping
// semibold subheading in `colour` (the seat in turn's), both read again whenever what they read
// changes, carrying `id`.
BoxedPiece turn_status(std::function<std::string()> text, std::function<Rgba()> colour, qel_pieces::ElementId id);

// A row of player cards that is built again whenever `key` changes: `key` reads the reactive state
// the cards show (a turn, the scores, the badges) and answers a number that differs
// whenever the cards would; `cards` builds them. The row is laid out and expands in width, so the
// cards get their room wherever it is placed.
BoxedPiece players_row(std::function<std::uint8_t()> key, std::function<std::vector<BoxedPiece>()> cards,
                       double spacing);

// Draw routines of the party canvases; `width` by `height` is the canvas size (0 by 0 before layout).

// A value containing a letter is drawn centred at the size that fits `sample` to the width. Any
// other value is drawn in tabular digits, right-aligned in a centred block as wide as `sample`, so
// changing digits never shift their neighbours.
void score_value(qel_pieces::canvas::Painter& painter, double width, double height, const LocalizedText& value,
                 const LocalizedText& sample, Rgba colour);
// A 4-high track, and over it the fraction (capped at 1) in `colour` when above 0.
void progress_bar(qel_pieces::canvas::Painter& painter, double width, Rgba colour, double fraction);
// A crown 30 units across in canvas units, unscaled.
void crown(qel_pieces::canvas::Painter& painter, Rgba colour);

}  // namespace gamekit::multiplayer
