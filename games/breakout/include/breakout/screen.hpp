#pragma once
// The Breakout page and the entry points the app shell calls. The page is the kit's board-game
// screen (gamekit/board_game.hpp): the kit restores and stores the game, runs the frames while no
// card shows, keeps the cards and their way back, and hands the field its size and the mouse, drags,
// taps and keys. What is Breakout's own is here: the session the kit holds (the game and what the
// field's handlers remember), the hooks that drive it, and the cards of its phases.
//
// The field follows the board canvas: the kit hands each new canvas size to `Game::resize` outside
// drawing, and the drawing only reads the game.
//
// The game in progress reaches the store through the kit's save hook (the app resigning active or
// quitting, and the page closing); the best is stored when a step that ended the game or the level
// raised it. A new match or level leaves the stored game until the next save replaces it.
//
// UI thread only.

#include "breakout/model.hpp"
#include "breakout/play.hpp"
#include "gamekit/board_game.hpp"
#include "qel_core/tasks/future.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_pieces/modifiers.hpp"
#include "qel_pieces/piece.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace breakout {

using gamekit::board_game::BoardCard;
using gamekit::board_game::BoardScreen;
using qel_pieces::BoxedPiece;

// What the open page holds: the live game, what the field's handlers remember, and whether the
// mouse is over the control zone (the cursor hides there).
struct Session {
    Game game;
    InputState input;
    bool pointer_in_zone = false;
};

// The level-complete card, the game's own beside the kit's.
inline constexpr BoardCard kLevelCard = gamekit::board_game::game_card(0);

// The card that shows a phase (none for Playing).
BoardCard card_of(Phase phase);
// The instructions' paragraphs.
std::vector<gamekit::chrome::Paragraph> help_paragraphs();

// --- entry points of the app shell ----------------------------------------------------------------

// The page, living as long as the owner scope current when it is built.
BoxedPiece open_screen();
// The artwork of the game's tile on the home screen: the fixed demonstration scene.
BoxedPiece home_tile();

// --- the cards ------------------------------------------------------------------------------------

// The game's builder of the settings, instructions, level and game-over cards; none for the others
// (the kit's pause card carries the game's ids).
std::optional<BoxedPiece> card_for(const BoardScreen& screen, BoardCard card);
// The in-game "Reset High Score?" alert; resets on Reset, changes nothing otherwise.
qel_core::present::Future<> confirm_reset_best();
// A figure of a card: a dimmed caption over the value in `colour`, the id on the value's column.
BoxedPiece card_stat(qel_localization_ui::LocalizedText caption, std::int64_t value, gamekit::Rgba colour,
                     qel_pieces::ElementId id);
// The game-over card's "New High Score!" line shows for a score above 0 that reached the best.
bool new_high_score_line(std::int64_t score, std::int64_t best);

}  // namespace breakout
