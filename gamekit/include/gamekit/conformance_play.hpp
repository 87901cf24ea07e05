#pragma once
// A game's registered test that plays its screen: the screen shown on its own in the test host from
// a fresh start, its first-open instructions dismissed, then a list of test actions, each of which
// must pass.
//
//   void my_game_plays(qel_core::conformance::TestCase& test) {
//       gamekit::conformance::play_screen(test, "my_game", kAccent, [] { return open_screen(); },
//                                         {.fresh = {.forget = {"my_game.v1", "my_game.settings"}},
//                                          .help_done = "my_help_done", .steps = {act::Tap{"my_pause"}, ...}});
//   }
//   QEL_TEST("my_game", my_game_plays);
//
// Only the conformance sources include it (they link the script actions); UI thread only.

#include "gamekit/conformance.hpp"
#include "gamekit/canvas.hpp"
#include "gamekit/multiplayer.hpp"
#include "qel_core/diagnostics/conformance.hpp"
#include "qel_core/tree/any_value.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_script/test_action.hpp"

#include <algorithm>
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gamekit::conformance {

struct ScreenPlay {
    // What the screen is built from, whatever ran before: forgetting the stored match and settings
    // brings the instructions card up and starts a new game.
    FreshStart fresh;
    // The Done of the instructions card. The instructions come up on the first visit only (a store
    // that has seen them opens the board), so tapping it may find nothing: its result is not checked.
    std::string help_done;
    // What is done and checked on the screen, in order; the first that fails ends the test.
    std::vector<qel_script::conformance::TestAction> steps;
};

// One test action on the screen under test.
inline qel_core::conformance::PendingResult run_step(const qel_core::conformance::TestDriver& driver,
                                                     qel_script::conformance::TestAction action) {
    return (*driver)(qel_core::AnyValue(std::move(action)));
}

// The actions in order; the first that fails ends the run with its result.
inline qel_core::conformance::PendingResult run_steps(qel_core::conformance::TestDriver driver,
                                                      std::vector<qel_script::conformance::TestAction> actions) {
    // Each action is a named local before it is awaited: the compiler destroys a temporary of a
    // co_await expression twice.
    for (qel_script::conformance::TestAction action : actions) {
        qel_core::conformance::TestResult done = co_await run_step(driver, action);
        if (!done) co_return done;
    }
    co_return qel_core::conformance::TestResult{};
}

// Whether the element `id` shows on screen now.
inline bool shows(const std::string& id) {
    std::optional<qel_core::NodeId> node = qel_core::tree::find_by_id(id);
    std::optional<qel_core::tree::ScreenPresence> presence =
        node ? qel_core::tree::screen_presence(*node) : std::nullopt;
    return presence && presence->shown;
}

// Passes once `ready` holds, looked at every frame or so, and fails with `what` when it has not
// held within `seconds` on the monotonic clock.
inline qel_core::conformance::PendingResult until(qel_core::conformance::TestDriver driver, std::function<bool()> ready,
                                                  double seconds, std::string what) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) {
            co_return qel_core::conformance::TestResult(std::unexpected(std::move(what)));
        }
        qel_script::conformance::TestAction frame = qel_script::conformance::action::Pause{0.05};
        (void)co_await run_step(driver, frame);
    }
    co_return qel_core::conformance::TestResult{};
}

// Leaves the card `card` (a pause card over a still board) open for a screen reader in another
// process, which presses its `resume` button over the accessibility bus once it has heard what it
// came for; when no reader has within `seconds` (the test runs alone), the test presses it itself.
inline qel_core::conformance::PendingResult hold_for_a_reader(qel_core::conformance::TestDriver driver,
                                                              std::string card, std::string resume, double seconds) {
    // Each argument is a named local before it is awaited: the compiler destroys a temporary of a
    // co_await expression twice.
    std::function<bool()> closed = [card] { return !shows(card); };
    std::string unheard;
    (void)co_await until(driver, closed, seconds, unheard);
    if (shows(card)) {
        qel_script::conformance::TestAction press = qel_script::conformance::action::Tap{resume};
        qel_core::conformance::TestResult pressed = co_await run_step(driver, press);
        if (!pressed) co_return pressed;
    }
    std::string open = card + " stays open after its resume";
    co_return co_await until(driver, closed, 5, open);
}

// Whether a screen reader hears `name` (a label with its value after it: "Player 1 3") now.
inline bool heard_now(const std::string& name) {
    const std::vector<std::string> names = multiplayer::heard_names();
    return std::ranges::find(names, name) != names.end();
}

// Waits until a screen reader hears every one of `names` under the card `card`, then holds it for a
// reader in another process as `hold_for_a_reader` does.
inline qel_core::conformance::PendingResult hold_once_heard(qel_core::conformance::TestDriver driver,
                                                            std::vector<std::string> names, std::string card,
                                                            std::string resume, double seconds) {
    std::function<bool()> all_heard = [names] { return std::ranges::all_of(names, heard_now); };
    std::string unheard = "not heard, all of:";
    for (const std::string& name : names) unheard += " \"" + name + "\"";
    qel_core::conformance::TestResult heard = co_await until(driver, all_heard, 10, unheard);
    if (!heard) co_return heard;
    co_return co_await hold_for_a_reader(driver, card, resume, seconds);
}

// Runs `check` (an assertion step) until it passes or `seconds` have passed on the monotonic clock,
// and answers its last result: `until` for what only a step can read, such as an element's text.
// Each try waits as long as the runner retries one step, a few seconds. This waits for what a game's
// own clock brings, such as the end of a countdown, which runs on frame time and so takes longer than
// its seconds on a busy machine.
inline qel_core::conformance::PendingResult run_until(qel_core::conformance::TestDriver driver,
                                                      qel_script::conformance::TestAction check, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // A named local before it is awaited: the compiler destroys a temporary of a co_await
        // expression twice.
        qel_script::conformance::TestAction attempt = check;
        qel_core::conformance::TestResult result = co_await run_step(driver, attempt);
        if (result || std::chrono::steady_clock::now() >= deadline) co_return result;
    }
}

namespace detail {

inline qel_core::conformance::PendingResult play_steps(qel_core::conformance::TestDriver driver,
                                                       std::shared_ptr<const ScreenPlay> play) {
    using qel_script::conformance::TestAction;
    // Each action is a named local before it is awaited: the compiler destroys a temporary of a
    // co_await expression twice.
    TestAction help_done = qel_script::conformance::action::Tap{play->help_done};
    (void)co_await run_step(driver, help_done);
    co_return co_await run_steps(driver, play->steps);
}

}  // namespace detail

// Describes `test`: it proves "game:<game>", gives it a minute, shows the screen `open` builds over
// the game's colour `accent` from `play.fresh`, and plays `play` on it.
inline void play_screen(qel_core::conformance::TestCase& test, std::string_view game, Rgba accent,
                        std::function<qel_pieces::BoxedPiece()> open, ScreenPlay play) {
    test.proves = {"game:" + std::string(game)};
    test.time_limit = 60.0;
    show_fresh_screen(test, accent, std::move(play.fresh), std::move(open));
    auto steps = std::make_shared<const ScreenPlay>(std::move(play));
    test.body =
        std::make_shared<const std::function<qel_core::conformance::PendingResult(qel_core::conformance::TestDriver)>>(
            [steps](qel_core::conformance::TestDriver driver) { return detail::play_steps(std::move(driver), steps); });
}

}  // namespace gamekit::conformance
