#pragma once
// The Flipside page, on the kit's board-game screen. The live match and what the board shows beyond
// it (the keyboard selection, the flip animation, the computer's wait) are one record
// (`ScreenState`), the screen's model: the input and tick operations change it and answer the
// sounds to play, and ask for the card to open in `card_wanted`. The cards' buttons work through
// the screen's handle (`BoardScreen`), which opens and closes the cards, sounds select on every
// change of card and redraws the board.
//
// Moves are never stored one by one: the kit's save hook writes the match when the page closes and
// when the app resigns active or terminates.
//
// UI thread only.

#include "gamekit/still_tile.hpp"
#include "flipside/rules.hpp"
#include "gamekit/board_game.hpp"
#include "gamekit/settings.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_pieces/piece.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace flipside {

using qel_pieces::BoxedPiece;
using Cues = std::vector<gamekit::board_game::BoardCue>;

inline constexpr std::string_view kPlaceSound = "sounds/flipside/place.wav";
// The computer's pause after the flip animation before it places its disc.
inline constexpr double kComputerWait = 0.45;

// The card over the board; the values are fixed. The kit shows the pause, settings and instructions
// cards as its own and the new-game and result cards as the game's (`board_card`).
enum class Card : std::uint8_t { None = 0, Pause = 1, NewGame = 2, Settings = 3, Help = 4, Result = 5 };
// The kit's card for `card`, and the game's card for the kit's `shown` (None for any other).
gamekit::board_game::BoardCard board_card(Card card);
Card card_of(gamekit::board_game::BoardCard shown);

struct ScreenState {
    SaveState game;
    // The square the gold outline marks on the board.
    std::uint64_t selection = 19;
    std::uint64_t previous_black = 0;
    std::uint64_t flipped = 0;
    std::optional<std::uint64_t> last_move;
    // The side that placed moves again: the other had no move.
    bool passed = false;
    double anim_time = 1.0;
    double computer_wait = 0;
    // The home screen's count fixed the opponent: New Game starts at once.
    bool count_given = false;
    // The card the last input or tick asks the screen to open.
    std::optional<Card> card_wanted;
};

ScreenState make_state(const SaveState& game, bool count_given);

// A disc of the side to move on the square, with no gate; an illegal square plays the warning.
Cues place(ScreenState& state, std::uint64_t square);
// A person's disc (the screen passes input only while no card shows): only while a person is to
// move and the last flip is 0.32 s old.
Cues human_place(ScreenState& state, std::uint64_t square);
// Asks for the pause card.
void pause(ScreenState& state);

// Ticks run while no card shows and this holds.
bool wants_ticks(const ScreenState& state);
// One frame of `dt` seconds (at most 0.1 counted): the flip animation, then the result card once the
// match is over, else the computer's wait and move.
Cues tick(ScreenState& state, double dt);

// The frame subscription is the kit's: it runs while no card shows and `wants_ticks` holds, and hands
// each frame's time here, which is one `tick`.
Cues tick_driver(ScreenState& state, double dt);

Cues tap(ScreenState& state, double x, double y, double width, double height);
Cues on_key(ScreenState& state, const qel_core::event::Key& key);

// The cards' operations.
void resume(const gamekit::board_game::BoardScreen& screen);
// New Game while the home screen's count fixed the opponent starts one at once.
void show_card(const gamekit::board_game::BoardScreen& screen, Card card);
void close_card(const gamekit::board_game::BoardScreen& screen);
void new_game(const gamekit::board_game::BoardScreen& screen, std::uint64_t mode, std::uint64_t difficulty);

// The kit stores the settings whenever a switch changes and after a new game: under `key`, the
// switches with the difficulty in force.
void settings_saver(std::string_view key, const gamekit::GameSettings& switches, const ScreenState& state);

// The piece of a card other than None, built in the kit's card layer; none for the instructions,
// which are the kit's card with the game's ids.
std::optional<BoxedPiece> card_view(const gamekit::board_game::BoardScreen& screen, Card card);
// The number of Black's and of White's discs, the two score cells' texts.
std::string black_count_text(const ScreenState& state);
std::string white_count_text(const ScreenState& state);

// --- entry points of the app shell ----------------------------------------------------------------

// The page; with a player count the opponent is fixed by it (2 or more: two players).
BoxedPiece open_screen(std::optional<std::uint64_t> players);
BoxedPiece home_tile();
// The tile's art, drawn once by the build (gamekit/still_tile.hpp).
gamekit::StillTile tile_art();

}  // namespace flipside
