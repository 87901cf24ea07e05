// Paint Fight played inside the running program by the conformance runner, its screen shown on its
// own in the test host (its tile stays hidden and its route closed while the player filter is
// off). Each case starts with nothing of the game stored, so it passes alone or after any other:
//   a: a person steers seat 0 with a held D and a drag on its joystick, then pauses;
//   b: the same, then the screen is closed, which stores the round, and built again from the stored
//      documents: it opens paused on the same arena with the same time left, and Resume plays on;
//   c: two people steer seats 0 and 1 with WASD and the arrows at once.
// Each shot is taken for the script that runs the cases to compare.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gamekit/conformance.hpp"
#include "gamekit/conformance_play.hpp"
#include "gamekit/documents.hpp"
#include "paintfight/documents.hpp"
#include "paintfight/draw.hpp"
#include "paintfight/screen.hpp"
#include "paintfight/texts.hpp"
#include "qel_core/diagnostics/conformance.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_script/test_action.hpp"

namespace paintfight::conformance {

namespace {

namespace act = qel_script::conformance::action;
using qel_core::conformance::PendingResult;
using qel_core::conformance::TestDriver;
using qel_core::conformance::TestResult;
using qel_script::conformance::TestAction;

constexpr const char* kBoard = "paintfight_board";
// The three-second countdown after the instructions runs on frame time, slower than the wall's on a
// busy machine: it is waited out by the status of the round's first second, for up to this long.
constexpr double kCountdownLimit = 30;

// The status of the round's first second, once the countdown is over.
TestAction counted_down() {
    Game playing = Game::create(1);
    playing.countdown = 0;
    playing.elapsed = 0;
    return act::AssertText{"paintfight_status", status_text(playing)};
}

// A point of the arena in the board canvas's own pixels, where a finger on it lands.
std::optional<qel_script_protocol::Point> board_point(Vec2 at) {
    const std::optional<qel_core::NodeId> board = qel_core::tree::find_by_id(kBoard);
    if (!board) return std::nullopt;
    const std::optional<qel_core::tree::Rect> frame = qel_core::tree::element_frame(*board);
    if (!frame) return std::nullopt;
    const std::optional<gamekit::arena::Fit> fit = gamekit::arena_input::fit(frame->width, frame->height);
    if (!fit) return std::nullopt;
    const gamekit::arena::Point point = fit->to_canvas({at.x, at.y});
    return qel_script_protocol::Point{point.x, point.y};
}

void describe(qel_core::conformance::TestCase& test, std::uint64_t players,
              std::function<PendingResult(TestDriver)> body) {
    test.proves = {"game:paintfight"};
    test.time_limit = 60.0;
    gamekit::conformance::show_fresh_screen(test, kScreenBackground,
                                            {.forget = {std::string(kSaveKey), std::string(kSettingsKey)}},
                                            [players] { return open_screen(players); });
    test.body = std::make_shared<const std::function<PendingResult(TestDriver)>>(std::move(body));
}

PendingResult steer_and_pause(TestDriver driver) {
    // The instructions show on the first visit only; a store that has seen them opens the board.
    TestAction done = act::Tap{"paintfight_help_done"};
    (void)co_await gamekit::conformance::run_step(driver, done);
    // Each list is a named local before it is awaited: the compiler mishandles a braced temporary in a
    // co_await expression.
    std::vector<TestAction> shown = {act::AssertVisible{kBoard}, act::AssertVisible{"paintfight_status"}};
    TestResult ready = co_await gamekit::conformance::run_steps(driver, std::move(shown));
    if (!ready) co_return ready;
    TestAction playing = counted_down();
    ready = co_await gamekit::conformance::run_until(driver, playing, kCountdownLimit);
    if (!ready) co_return ready;
    std::vector<TestAction> by_key = {act::Shot{"before-paint"}, act::KeyPhase{"d", "down", kBoard}, act::Pause{1.0},
                                      act::KeyPhase{"d", "up", kBoard}};
    ready = co_await gamekit::conformance::run_steps(driver, std::move(by_key));
    if (!ready) co_return ready;
    const auto centre = board_point(gamekit::arena_input::kJoystickCentres[0]);
    const auto aside = board_point(
        {gamekit::arena_input::kJoystickCentres[0].x - 30, gamekit::arena_input::kJoystickCentres[0].y - 40});
    if (!centre || !aside) co_return std::unexpected(std::string("the arena has no size"));
    std::vector<TestAction> by_joystick = {act::Touches{kBoard, {*centre}, "began"},
                                           act::Touches{kBoard, {*aside}, "moved"},
                                           act::Pause{1.0},
                                           act::Touches{kBoard, {*aside}, "ended"},
                                           act::Shot{"after-paint"},
                                           act::Key{"Escape", kBoard},
                                           act::AssertVisible{"paintfight_menu"},
                                           act::Shot{"paused"}};
    co_return co_await gamekit::conformance::run_steps(driver, std::move(by_joystick));
}

PendingResult reopen_paused(TestDriver driver) {
    const std::optional<qel_core::conformance::TestCase> shown = qel_core::conformance::current_case();
    if (!shown) co_return std::unexpected(std::string("no case is shown"));
    TestResult paused = co_await steer_and_pause(driver);
    if (!paused) co_return paused;
    gamekit::conformance::show_again(*shown);
    const std::optional<Game> stored = gamekit::load<Game>(kSaveKey);
    if (!stored) co_return std::unexpected(std::string("no stored round"));
    if (!(stored->elapsed > 0) || stored->scores[0] == 0) {
        co_return std::unexpected("the stored round was not played: " + std::to_string(stored->elapsed) + " s, " +
                                  std::to_string(stored->scores[0]) + " cells of seat 0");
    }
    const std::string left = status_text(*stored);
    std::vector<TestAction> resumed = {act::AssertVisible{"paintfight_menu"},
                                       act::Shot{"reopened"},
                                       act::AssertText{"paintfight_status", left},
                                       act::Tap{"paintfight_resume"},
                                       act::AssertMissing{"paintfight_menu"},
                                       act::Pause{0.5},
                                       act::Key{"Escape", kBoard},
                                       act::AssertVisible{"paintfight_menu"}};
    co_return co_await gamekit::conformance::run_steps(driver, std::move(resumed));
}

PendingResult two_seats_at_once(TestDriver driver) {
    TestAction done = act::Tap{"paintfight_help_done"};
    (void)co_await gamekit::conformance::run_step(driver, done);
    TestAction no_menu = act::AssertMissing{"paintfight_menu"};
    TestResult ready = co_await gamekit::conformance::run_step(driver, no_menu);
    if (!ready) co_return ready;
    TestAction playing = counted_down();
    ready = co_await gamekit::conformance::run_until(driver, playing, kCountdownLimit);
    if (!ready) co_return ready;
    std::vector<TestAction> both = {
        act::Shot{"two-before"}, act::KeyPhase{"w", "down", kBoard}, act::KeyPhase{"ArrowDown", "down", kBoard},
        act::Pause{1.0},         act::KeyPhase{"w", "up", kBoard},   act::KeyPhase{"ArrowDown", "up", kBoard},
        act::Shot{"two-after"}};
    co_return co_await gamekit::conformance::run_steps(driver, std::move(both));
}

}  // namespace

void paintfight_a_steers_by_keys_and_joystick_then_pauses(qel_core::conformance::TestCase& test) {
    describe(test, 1, steer_and_pause);
}

void paintfight_b_reopens_paused_from_the_store(qel_core::conformance::TestCase& test) {
    describe(test, 1, reopen_paused);
}

void paintfight_c_two_people_steer_at_once(qel_core::conformance::TestCase& test) {
    describe(test, 2, two_seats_at_once);
}

}  // namespace paintfight::conformance

QEL_TEST("paintfight", paintfight::conformance::paintfight_a_steers_by_keys_and_joystick_then_pauses);
QEL_TEST("paintfight", paintfight::conformance::paintfight_b_reopens_paused_from_the_store);
QEL_TEST("paintfight", paintfight::conformance::paintfight_c_two_people_steer_at_once);
