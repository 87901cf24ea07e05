// Basketball played inside the running program by the conformance runner: the screen shown on its
// own in the test host, a ball swiped from the waiting ball towards the hoop, paused by Escape, set
// to Hard; and the same play, the screen closed and built again from what it stored, on the same
// paused court; and balls swiped until one goes in, the players' cards heard with their scores
// before and after. Each case starts with nothing of the game stored, so it passes alone or after any
// other.

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "basketball/canvases.hpp"
#include "basketball/documents.hpp"
#include "basketball/screen.hpp"
#include "gamekit/conformance_play.hpp"
#include "gamekit/multiplayer.hpp"
#include "qel_core/diagnostics/conformance.hpp"
#include "qel_script/test_action.hpp"

namespace basketball::conformance {

namespace {

namespace act = qel_script::conformance::action;
using qel_core::conformance::PendingResult;
using qel_core::conformance::TestDriver;
using qel_core::conformance::TestResult;
using qel_script::conformance::TestAction;

// The screen the host shows now, to aim at its waiting ball.
std::weak_ptr<Screen>& shown_screen() {
    static std::weak_ptr<Screen> screen;
    return screen;
}

qel_pieces::BoxedPiece open_for(std::uint32_t players) {
    OpenedScreen opened = open_game(players);
    shown_screen() = opened.state;
    return std::move(opened.piece);
}

qel_pieces::BoxedPiece open_for_test() { return open_for(1); }

// A swipe from the waiting ball towards the rim, on the canvas as the court lies on it now.
TestAction swipe_at_hoop() {
    std::shared_ptr<Screen> screen = shown_screen().lock();
    if (!screen) return act::AssertVisible{"basketball_no_screen"};
    const CourtFit fit = court_fit(screen->canvas_width, screen->canvas_height);
    auto game = screen->game.borrow();
    const double x = ready_screen_x(*game);
    const DesignPoint ball = court_to_canvas(fit, game->rotation, {x, kReadyScreenY});
    const DesignPoint aim = court_to_canvas(fit, game->rotation, {x + (180 - x) * 0.4, kReadyScreenY - 170});
    return act::DragWithVelocity{"basketball_board", {ball.x, ball.y}, {aim.x, aim.y}, {0, -2400 * fit.s}};
}

using gamekit::conformance::run_step;
using gamekit::conformance::run_steps;

// Each action is a named local before it is awaited: the compiler destroys a temporary of a
// co_await expression twice.
PendingResult throws_and_pauses(TestDriver driver) {
    TestAction help_done = act::Tap{"basketball_help_done"};
    (void)co_await run_step(driver, help_done);
    std::vector<TestAction> before = {act::AssertVisible{"basketball_board"}, act::AssertMissing{"basketball_menu"},
                                      // The waiting ball needs a moment on the court before it can be thrown.
                                      act::Pause{0.6}, act::Shot{"before-throw"}};
    TestResult ready = co_await run_steps(driver, std::move(before));
    if (!ready) co_return ready;
    TestAction swipe = swipe_at_hoop();
    TestResult swiped = co_await run_step(driver, swipe);
    if (!swiped) co_return swiped;
    std::vector<TestAction> after = {act::Pause{0.25},
                                     act::Shot{"in-flight"},
                                     act::Key{"Escape", std::string("basketball_board")},
                                     act::AssertVisible{"basketball_menu"},
                                     act::Tap{"basketball_settings"},
                                     act::Select{"basketball_difficulty", 2},
                                     act::Tap{"basketball_done"},
                                     act::AssertVisible{"basketball_resume"},
                                     act::WaitIdle{},
                                     act::Shot{"paused"}};
    co_return co_await run_steps(driver, std::move(after));
}

PendingResult reopens_paused(TestDriver driver) {
    const std::optional<qel_core::conformance::TestCase> shown = qel_core::conformance::current_case();
    if (!shown) co_return TestResult(std::unexpected(std::string("no case is shown")));
    TestResult paused = co_await throws_and_pauses(driver);
    if (!paused) co_return paused;
    gamekit::conformance::show_again(*shown);
    std::vector<TestAction> steps = {act::AssertVisible{"basketball_menu"},
                                     act::AssertVisible{"basketball_resume"},
                                     act::Pause{0.3},
                                     act::WaitIdle{},
                                     act::Shot{"reopened"},
                                     act::Tap{"basketball_resume"},
                                     act::AssertMissing{"basketball_menu"},
                                     act::Pause{0.3},
                                     act::Shot{"resumed"}};
    co_return co_await run_steps(driver, std::move(steps));
}

// The players' cards at the top of the court are heard as the player and the score: both 0 under
// the pause card, which the pause button opens, held there for a reader in another process; then
// balls are swiped at the hoop until one goes in, and the court is held under the pause card again
// with the first player's card heard with its new score.
PendingResult cards_are_heard_with_their_scores(TestDriver driver) {
    std::vector<TestAction> start = {act::Tap{"basketball_help_done"}, act::AssertVisible{"basketball_board"},
                                     act::Tap{"basketball_pause"}, act::AssertVisible{"basketball_menu"}};
    TestResult started = co_await run_steps(driver, std::move(start));
    if (!started) co_return started;
    // Each argument is a named local before it is awaited: the compiler destroys a temporary of a
    // co_await expression twice.
    std::vector<std::string> zeros = {"Player 1 0", "Player 2 0"};
    std::string card = "basketball_menu";
    std::string resume = "basketball_resume";
    TestResult held = co_await gamekit::conformance::hold_once_heard(driver, zeros, card, resume, 6);
    if (!held) co_return held;

    std::function<bool()> scored = [] { return !gamekit::conformance::heard_now("Player 1 0"); };
    std::string flying;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!scored()) {
        if (std::chrono::steady_clock::now() > deadline) {
            co_return std::unexpected(std::string("no ball swiped at the hoop in 30 s changed the first card"));
        }
        // The next ball waits a moment on the court before it can be thrown; a throw refused
        // then is thrown again.
        TestAction swipe = swipe_at_hoop();
        TestResult swiped = co_await run_step(driver, swipe);
        if (!swiped) co_return swiped;
        (void)co_await gamekit::conformance::until(driver, scored, 1.0, flying);
    }
    std::vector<TestAction> pause = {act::Tap{"basketball_pause"}, act::AssertVisible{"basketball_menu"},
                                     act::Shot{"scored"}};
    TestResult paused = co_await run_steps(driver, std::move(pause));
    if (!paused) co_return paused;
    co_return co_await gamekit::conformance::hold_for_a_reader(driver, card, resume, 6);
}

void describe(qel_core::conformance::TestCase& test, PendingResult (*body)(TestDriver)) {
    test.proves = {"game:basketball"};
    test.time_limit = 60.0;
    gamekit::conformance::show_fresh_screen(
        test, kBackground, {.forget = {std::string(kSaveKey), std::string(kSettingsKey)}}, open_for_test);
    test.body = std::make_shared<const std::function<PendingResult(TestDriver)>>(body);
}

}  // namespace

void basketball_throws_and_pauses(qel_core::conformance::TestCase& test) { describe(test, throws_and_pauses); }

void basketball_reopens_paused(qel_core::conformance::TestCase& test) { describe(test, reopens_paused); }

void basketball_cards_are_heard_with_their_scores(qel_core::conformance::TestCase& test) {
    test.proves = {"game:basketball"};
    test.time_limit = 90.0;
    gamekit::conformance::show_fresh_screen(
        test, kBackground, {.forget = {std::string(kSaveKey), std::string(kSettingsKey)}}, [] { return open_for(2); });
    test.body = std::make_shared<const std::function<PendingResult(TestDriver)>>(cards_are_heard_with_their_scores);
}

}  // namespace basketball::conformance

QEL_TEST("basketball", basketball::conformance::basketball_throws_and_pauses);
QEL_TEST("basketball", basketball::conformance::basketball_reopens_paused);
QEL_TEST("basketball", basketball::conformance::basketball_cards_are_heard_with_their_scores);
