#pragma once
// The play controller and the table's input as plain state: deals with their shuffle and flights,
// the clock and the rolling score, the automatic finish, the dead end, hints from the solver, undo,
// the win celebration and counting, taps, drags and keys. Every operation returns what the screen
// must do about it (sounds, documents, the card to show), so a whole game is played and tested
// without a window.

#include "solitaire/table.hpp"
#include "gamekit/sound.hpp"
#include "solitaire/records.hpp"
#include "solitaire/solver.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace solitaire {

// The card or menu over the table.
enum class Overlay : std::uint8_t {
    None = 0,
    PauseMenu = 1,
    WinCard = 2,
    StuckCard = 3,
    DrawPicker = 4,
    SettingsCard = 5,
    InstructionsCard = 6,
};

inline constexpr double kDealWait = 0.8;
inline constexpr double kStuckWait = 0.6;

inline constexpr gamekit::SoundEffect kShuffleSound{
    .path = "sounds/solitaire/shuffle.wav",
    .haptic_pattern = {{0, 6}, {70, 6}, {140, 6}, {210, 6}, {280, 6}, {350, 0}}};
inline constexpr gamekit::SoundEffect kWinSound{.path = "sounds/solitaire/win.wav",
                                                .haptic_pattern = {{0, 3}, {100, 0}, {200, 1}, {300, 2}, {460, 3}}};
inline constexpr gamekit::SoundEffect kUndoSound{.path = "sounds/solitaire/undo.wav", .haptic_pattern = {{0, 0}}};
inline constexpr gamekit::SoundEffect kDrawSound{.path = "sounds/solitaire/draw.wav", .haptic_pattern = {{0, 6}}};
inline constexpr gamekit::SoundEffect kRecycleSound{.path = "sounds/solitaire/recycle.wav",
                                                    .haptic_pattern = {{0, 0}, {60, 0}, {120, 1}}};
inline constexpr gamekit::SoundEffect kPickupSound{.path = "sounds/solitaire/pickup.wav", .haptic_pattern = {{0, 6}}};
inline constexpr gamekit::SoundEffect kDropSound{.path = "sounds/solitaire/drop.wav", .haptic_pattern = {{0, 0}}};
inline constexpr gamekit::SoundEffect kHomeSound{.path = "sounds/solitaire/home.wav",
                                                 .haptic_pattern = {{0, 1}, {70, 0}}};
inline constexpr gamekit::SoundEffect kSuitSound{.path = "sounds/solitaire/suit.wav",
                                                 .haptic_pattern = {{0, 3}, {120, 0}, {240, 1}}};
inline constexpr gamekit::SoundEffect kFlipSound{
    .path = "sounds/solitaire/flip.wav", .haptic_pattern = {{150, 0}}, .delay_ms = 150};
inline constexpr gamekit::SoundEffect kEmptiedEffect{.path = "", .haptic_pattern = {{120, 0}, {200, 0}}};

// What the screen does after an operation.
struct Reaction {
    // In order; each with its own delay and volume.
    std::vector<gamekit::SoundEffect> sounds;
    bool store_stats = false;
    bool remove_save = false;
    // The three triggers: the static layer, the moving layer, the status texts.
    bool table_changed = false;
    bool motion_changed = false;
    bool status_changed = false;
    std::optional<Overlay> overlay;

    void merge(Reaction other);
    void redraw_all() { table_changed = motion_changed = status_changed = true; }
};

// The plain state of one open table: the table state and what the screen keeps beside it.
struct Play {
    TableState table;
    Stats stats;
    std::optional<Solver> hint_search;
    std::uint64_t finish_count = 0;
    bool win_recorded = false;
    bool new_best_time = false;
    bool pointer_seen = false;
};

struct TickEvents {
    bool moving = false;
    bool scene_changed = false;
    bool status_changed = false;
    bool deal_installed = false;
    bool automatic_move = false;
    bool win_started = false;
    bool bounce = false;
    bool celebration_finished = false;
    bool stuck_reached = false;
};

// --- the controller ---------------------------------------------------------------------------------

// Prepares a new deal: ready at once, or searched for a winnable one over the coming frames.
void begin_deal(TableState& state, DrawMode mode, std::uint64_t seed, bool winnable);
// One frame of `delta` seconds (animations take at most 0.1 s of it, the clock all of it).
TickEvents tick(TableState& state, double delta);
// The value whose change redraws the static layer.
std::uint64_t scene_key(const TableState& state);
// Anything moves, the clock runs, a search runs or the dead-end test is due.
bool needs_frames(const Play& play);
// The frame callback's work: the hint search's slice, the tick and what its events ask for.
Reaction on_frame(Play& play, double delta);
// A fresh deal in `mode`, counting the replaced game as abandoned when it was played and not won.
Reaction new_game(Play& play, DrawMode mode, std::uint64_t seed, bool winnable);
Reaction undo_move(Play& play);
Reaction start_hint(Play& play);
void show_hint(TableState& state, const SolveOutcome& outcome);
// Counts the win once per game.
Reaction record_win(Play& play);
// A restored game on the table, won or in play.
void restore_game(Play& play, Game game);

// Applies a move with its flights and effects; none when refused (nothing changes then).
std::optional<MoveOutcome> perform_move(TableState& state, const Move& move, const Poses* prior);
void spawn_confetti(TableState& state, int count, double x, double y);

// --- input ------------------------------------------------------------------------------------------

struct InputResult {
    enum class Kind : std::uint8_t { Ignored, Moved, Turned, Undone, Picked, Refused };
    Kind kind = Kind::Ignored;
    std::optional<MoveOutcome> outcome;
};

// The table takes input: not won, no deal pending, no automatic finish, no celebration, no drag.
bool accepts_input(const TableState& state);
InputResult on_tap(Play& play, double x, double y);
// A key press, or a repeat of a held key (`repeat`).
InputResult on_key(Play& play, std::string_view key, bool repeat);
InputResult send_to_best_spot(TableState& state, Pile pile, std::uint32_t count);
InputResult move_pick_to(TableState& state, Pile pile, std::uint32_t count, Pile to);
InputResult turn_stock(TableState& state);
bool begin_drag(Play& play, double x, double y);
// The pointer moved during a drag: the tick sound when the drop target changed.
Reaction drag_to(Play& play, double x, double y);
void update_drop_target(TableState& state);
InputResult end_drag(Play& play);
// The pointer over the table (none: it left); true when the hover changed.
bool hover_at(Play& play, std::optional<Point> point);
// The answering sounds of an input; every trigger is notified.
Reaction feedback(Play& play, const InputResult& result);
// A tap during a running celebration ends it and opens the win card.
Reaction finish_celebration(Play& play);

}  // namespace solitaire
