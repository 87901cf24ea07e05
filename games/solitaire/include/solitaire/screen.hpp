#pragma once
// The Solitaire page and the entry points the app shell calls. The page sits on the kit's board-game
// screen: the table is plain state (play.hpp) inside the screen's model (`Session`), drawn in two
// layers (the felt and the cards lying still, and everything that moves over them), with the status
// texts over the table, the Hint and Undo buttons under it and the game's own cards.
//
// A move changes only the live game. The game in progress reaches the store through the kit's save
// hook (when the app resigns active or terminates, and when the page closes); the statistics are
// stored after each win and at each new game, the settings whenever a switch changes.
//
// UI thread only.

#include "solitaire/play.hpp"
#include "gamekit/still_tile.hpp"
#include "gamekit/board_game.hpp"
#include "qel_pieces/piece.hpp"

#include <cstdint>
#include <optional>

namespace solitaire {

using gamekit::board_game::BoardScreen;
using qel_pieces::BoxedPiece;

// The model of the open page: the table, and what the page keeps beside it.
struct Session {
    Play play;
    // The "winnable deals only" switch, stored with the settings.
    bool winnable = true;
    // The card the last reaction asked for, until the screen takes it.
    std::optional<Overlay> asked;
    // Counts the changes of the still layer (the felt and the cards lying still).
    std::uint64_t table_version = 0;
};

// --- entry points of the app shell ----------------------------------------------------------------

BoxedPiece open_screen();
BoxedPiece home_tile();
// The tile's art, drawn once by the build (gamekit/still_tile.hpp).
gamekit::StillTile tile_art();
// Clears the statistics, stored and open; false when the store could not be rewritten.
bool reset_records();

// --- what the page's handlers do ------------------------------------------------------------------

// The screen's card for an overlay.
gamekit::board_game::BoardCard card_of(Overlay overlay);
// Stores what a reaction asks for and keeps its card for the screen; answers its sounds.
std::vector<gamekit::board_game::BoardCue> react(Session& session, Reaction reaction);
// The same from a card's or a panel's button: plays the sounds and shows the card at once.
void react(const BoardScreen& screen, Reaction reaction);
// Opens the overlay's card over the one showing; None closes every card.
void set_overlay(const BoardScreen& screen, Overlay overlay);
void store_settings(const gamekit::GameSettings& switches, const Session& session);
// What pausing does to the table: a drag under way is dropped.
void pause(Session& session);
void start_new_game(const BoardScreen& screen, DrawMode mode);

std::optional<BoxedPiece> card_for(const BoardScreen& screen, Overlay overlay);

}  // namespace solitaire
