#pragma once

// The computer's turn as the chess screen runs it: whenever the board's card or the game changes,
// `schedule_computer_move` cancels the search in flight and, when the computer is to move in plain
// play, starts `computer_move_task`, a local task of the UI thread. The task pauses 200 ms when the
// computer has more than 2 seconds left, hands the search job to the worker pool with a deadline of
// a tenth of the computer's time (at most 1.25 s), waits for the answer without blocking the UI,
// and applies it only if the game still waits for it: charges the thinking time to Black, then
// shows the result if the flag fell, claims a draw instead of moving when one stands and the score
// is at most 0, or plays the move.
//
// The task reaches the screen only through the hooks the screen gives it, which hold the screen
// weakly: a closed screen answers no game, and a late answer is dropped.

#include "chess/engine.hpp"
#include "chess/model.hpp"
#include "qel_core/tasks/future.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace chess {

struct ComputerTurnHooks {
    // The live game while the screen lives; nullptr once it is closed.
    std::function<Game*()> game;
    // Whether the board is in plain play (no card shown).
    std::function<bool()> playing;
    // Charges the time since the clock's last update to the side to move.
    std::function<void()> tick_clock;
    // Plays the move as a player's move is played (clock, record, sound, redraw).
    std::function<void(Move)> make_move;
    // Shows the result of the ended game.
    std::function<void()> finish;
    // The millisecond clock of the deadline and the engine; tests replace it.
    engine::MillisClock clock = engine::clock_ms;
    // How the job reaches a worker; tests replace it.
    engine::Submit submit = qel_async::spawn_blocking;
};

// The request in flight: its local task and its cancel flag.
struct PendingMove {
    qel_core::present::TaskId task = 0;
    std::shared_ptr<std::atomic<bool>> cancel;
};
// Shared by the scheduling effect and the screen's cleanup.
using PendingCell = std::shared_ptr<std::optional<PendingMove>>;

// Cancels the request in flight, if any: sets its cancel flag and drops its task.
void cancel_computer_move(const PendingCell& pending);

// Cancels the request in flight, then starts a new one when the computer is to move in plain play.
void schedule_computer_move(const PendingCell& pending, const std::shared_ptr<const ComputerTurnHooks>& hooks);

// The task of one computer turn; `remaining` is the computer's time (nullopt when untimed).
qel_core::present::Future<> computer_move_task(std::shared_ptr<const ComputerTurnHooks> hooks, engine::SearchJob job,
                                               std::optional<double> remaining);

}  // namespace chess
