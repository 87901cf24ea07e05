#pragma once
// The Tic-Tac-Toe page, on the kit's board-game screen in its party layout. The kit keeps the card
// over the board, the switches, the redraw and the stored match; the game's part of the open page is
// `ScreenState` (the live match, the keyboard selection and the drawn size of each mark), which the
// kit lends to the operations below one step at a time. Each answers the sounds it makes; a card it
// wants shown is asked for through `card_wanted`, which the kit takes after the step.
//
// Moves are never stored one by one: the kit's save hook writes the match when the page closes and
// when the app resigns active or terminates.
//
// UI thread only.

#include "gamekit/still_tile.hpp"
#include "gamekit/board_game.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_pieces/piece.hpp"
#include "tictactoe/draw.hpp"
#include "tictactoe/model.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tictactoe {

using qel_pieces::BoxedPiece;
using Cues = std::vector<gamekit::board_game::BoardCue>;

inline constexpr std::string_view kTapSound = "sounds/shared/tap.wav";
inline constexpr std::string_view kSuccessSound = "sounds/shared/success.wav";
inline constexpr float kSoundVolume = 0.7F;
// Frame time after the end of a round before its result card opens.
inline constexpr double kResultDelay = 1.1;

// The card over the board; the values are fixed. The kit shows them as its party cards
// (`board_card`).
enum class Card : std::uint8_t { None = 0, Pause = 1, Help = 2, Settings = 3, Result = 4 };
// The kit's card for `card`.
gamekit::board_game::BoardCard board_card(Card card);

struct ScreenState {
    Match game;
    std::size_t selection = 0;
    std::array<double, 9> mark_scale{};
    double end_clock = 0;
    // The keyboard selection is drawn (set by a key, cleared by a tap).
    bool selection_visible = false;
    // The card a step asked for, until the kit takes it.
    std::optional<Card> card_wanted;
};

// A state for `match`: the round recorded, nothing selected, no mark drawn yet.
ScreenState make_state(Match match);

// P and Escape on the board: the pause card.
void pause(ScreenState& state);
// Escape on the pause card: back to the board.
void resume(ScreenState& state);
// Play Again on the result card keeps the round wins; New Game starts the series again.
Cues new_round(ScreenState& state, bool series_goes_on);
// New Game: a new series.
Cues new_match(ScreenState& state);

// Settings and Instructions over the card showing, and their Done: back to the card they were opened
// from. The kit's cards do both; these name its calls.
void show_card(const gamekit::board_game::BoardScreen& screen, Card card);
void close_card(const gamekit::board_game::BoardScreen& screen);

// What the player cards show: each participant's badge and round wins. The kit builds the scores
// row again exactly when this changes.
using ScoreSnapshot = std::vector<std::uint64_t>;
ScoreSnapshot scores_view(const ScreenState& state);
// Whose colour the title takes: the participant to move, none once the round is finished.
std::optional<std::size_t> title_heading(const ScreenState& state);
// A touch point on the board, at (x, y) as shares of a board of `width` by `height`: every finger
// that comes down plays where it lands.
Cues board_touch(ScreenState& state, qel_core::event::TouchPhase phase, double x, double y, double width,
                 double height);

// Frames are wanted while the computer is to move or a mark is still growing (and, as the kit
// adds, while the round's end is counted).
bool wants_ticks(const ScreenState& state);
// One frame of `dt` seconds: the computer's wait and move, the marks' growth and the count to the
// result card.
Cues tick(ScreenState& state, double dt);

// A person's mark on the cell (a tap or Enter); refused moves change nothing and play nothing.
Cues play(ScreenState& state, std::size_t cell);
// A tap at (x, y) on a board of `width` by `height`: the cell under it becomes the selection
// (hidden) and is played.
Cues tap(ScreenState& state, double x, double y, double width, double height);
// A key on the board: arrows move the selection, Enter and Space play it, P and Escape pause.
Cues on_key(ScreenState& state, const qel_core::event::Key& key);

// The board's accessible value and the selection line: "Row 2, column 3: Ring".
std::string selection_description(const ScreenState& state);
// The board at `width` by `height`, the marks from `marks`: drawing only, the size handed in.
void board_redraw(const ScreenState& state, const MarkImages& marks, double width, double height,
                  qel_pieces::canvas::Painter& painter);
// The switches as they stand, the instructions counted as shown: stored once the page has opened
// and again whenever a switch changes (the kit runs it).
void settings_saver(const gamekit::GameSettings& switches);
// The line under the board: the selection while it is drawn, none otherwise.
std::optional<std::string> selection_label(const ScreenState& state);

// --- entry points of the app shell ----------------------------------------------------------------

// The page for the home screen's player count: 0 and 1 play against the computer, more as two people.
BoxedPiece open_screen(std::uint64_t players);
BoxedPiece home_tile();
// The tile's art, drawn once by the build (gamekit/still_tile.hpp).
gamekit::StillTile tile_art();

}  // namespace tictactoe
