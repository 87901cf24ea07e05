#pragma once
// The chess screen's state and what its controls do to it. The screen keeps one shared `View`:
// the live game, the card shown over the board (`Overlay`), the selection and its legal targets,
// the keyboard cursor, the press and drag of the pointer, the slide of the last move, the clock's
// last reading and the switches. Every function here runs on the UI thread and works on that record;
// none builds a piece, so the tests drive them directly.
//
// Time is charged only while the board is in play (no card, or the promotion card): every change of
// card and every move restarts the measurement.

#include "chess/model.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_reactive/signal.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace chess {

// The card shown above the board; 1 is plain play. The numbers are fixed.
enum class Overlay : std::uint8_t {
    Setup = 0,
    Playing = 1,
    Paused = 2,
    Help = 3,
    Settings = 4,
    Promotion = 5,
    Result = 6,
    DrawOffer = 7,
    ResignConfirm = 8,
};

inline constexpr std::uint8_t kNone = 255;

// The slide of the last move; `kind` none means no slide runs.
struct Anim {
    double started = 0;
    std::optional<Square> rook_from;
    Square rook_to = 0;
    std::optional<std::uint8_t> captured_kind;
    Square captured_square = 0;
    Square from = 0;
    Square to = 0;
    std::optional<std::uint8_t> kind;
};

inline constexpr double kSlideSeconds = 0.18;

// The pointer that went down on the board; `square` none while no press is tracked.
struct Press {
    std::uint64_t pointer = 0;
    std::optional<Square> square;
    double x = 0;
    double y = 0;
};

// One sound of the shared folder at the volume chess plays them.
inline constexpr float kSoundVolume = 0.58F;

struct View {
    Game game;
    std::vector<Move> targets;
    std::vector<Move> promotions;
    Press press;
    // The board canvas's size as its last resize reported it: the pointer's squares are found on
    // it, never on a size written while painting.
    std::array<double, 2> board_size{0, 0};
    Anim anim;
    qel_reactive::Signal<Overlay> overlay{Overlay::Setup};
    // The player count of the next new game (the setup card's opponent picker).
    qel_reactive::Signal<std::uint64_t> players{1};
    qel_reactive::Signal<bool> flip{false};
    qel_reactive::Signal<bool> sounds{true};
    qel_reactive::Signal<bool> vibrations{true};
    qel_reactive::Trigger redraw;
    qel_reactive::Signal<std::uint32_t> move_count{0};
    qel_reactive::Signal<bool> board_focus{false};
    bool dragging = false;
    std::array<double, 2> pointer{0, 0};
    double last_tick = 0;
    Overlay return_overlay = Overlay::Setup;
    // A game exists that can be resumed and saved; stays set after it ends.
    bool in_progress = false;
    std::optional<Square> selected;
    Square cursor = 12;
    bool cursor_visible = false;
    bool claiming = false;
    bool declined = false;
    // No player count was given: the setup card offers the opponent.
    bool desktop = true;

    // Monotonic seconds; tests replace it.
    std::function<double()> now;
    // Plays one shared sound by name ("sounds/shared/tap.wav"); tests replace it.
    std::function<void(std::string_view)> sound;
    // Whether moves slide; off under reduced motion.
    std::function<bool()> slides;
};

// A view over `game` with its signals made under the current owner, the clock and sound of the
// program, and the opening card.
std::shared_ptr<View> make_view(Game game, Overlay opening, bool in_progress, bool desktop);

// The card shown, read without subscribing.
Overlay overlay_of(const View& view);
// A game against the computer with Black to move.
bool computer_to_move(const View& view);
// Whether the side to move may claim a draw now or with some move (the pause card's claim button).
bool claim_possible(const View& view);
// Claim, offer and resign show on the pause card: not while the computer thinks nor while a
// promotion waits.
bool shows_game_actions(const View& view);

// --- the clock -----------------------------------------------------------------------------------

// Charges the time since the last reading to the side to move while the board is in play and the
// pace is timed; a clock that reaches 0 ends the game by flag.
void tick_clock(View& view);
// The frame tick: keeps clocks and the slide current; true when frames may stop.
bool frame_tick(View& view);
// Frames are needed while the board is in play and a slide runs or the clock is timed.
bool ticking_needed(const View& view);

// --- moves and cards -----------------------------------------------------------------------------

void select_square(View& view, std::optional<Square> square);
void tap_square(View& view, Square square);
void make_move(View& view, Move move);
void set_overlay(View& view, Overlay overlay);
// Stores the current card as where Help returns to, then switches.
void open_card(View& view, Overlay overlay);
void new_game(View& view, Pace pace);
void finish(View& view);
void resume(View& view);
void cancel_setup(View& view);
void claim_draw(View& view);
void offer_draw(View& view);
void choose_promotion(View& view, std::uint8_t kind);
void resign_or_agree(View& view, bool agreement);
// The pause button and the pause hook: pauses while the board is in play, leaving claim mode.
void pause_game(View& view);
// A key pressed or repeated on the board.
void on_key(View& view, const qel_core::event::Key& key);

// --- the board's pointer -------------------------------------------------------------------------

// The square under a canvas point, or none (off the board or the board takes no input now).
std::optional<Square> input_square(const View& view, double x, double y);
void on_board_touches(View& view, const std::vector<qel_core::event::TouchPoint>& points);
void on_board_tap(View& view, double x, double y);

// --- texts (resolved in the current locale, tracking `redraw`) -----------------------------------

std::string status_text(const View& view);
std::string outcome_text(const End& end);
std::string last_move_text(const View& view);
std::string cursor_text(const View& view);
// "e2".
std::string square_name(Square square);

}  // namespace chess
