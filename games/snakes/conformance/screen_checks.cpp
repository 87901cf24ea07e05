// Snakes played inside the running program by the conformance runner, its screen shown on its own in
// the test host (its tile stays hidden while the home screen's player filter is off):
//   - steering: Done on the instructions, after the countdown A held, then D, then seat 0's
//     joystick dragged, while the status reads "Everyone plays"; Escape opens the pause card, which
//     is captured, and Close Game stores the match;
//   - the same steering and closing, then the screen built again from the stored documents opens on
//     the pause card over the same arena (captured, for the script to compare), and Resume plays on;
//   - two people steering at once with WASD and the arrows;
//   - four people late in a long round, every trail at its longest: the match stored as it would
//     be after ten minutes of play opens paused, and plays on for a few seconds once resumed.
// Each case starts with nothing of the game stored, so it passes alone or after any other.

#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gamekit/conformance_play.hpp"
#include "qel_core/diagnostics/conformance.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_script/test_action.hpp"
#include "gamekit/arena_input.hpp"
#include "gamekit/documents.hpp"
#include "snakes/documents.hpp"
#include "snakes/draw.hpp"
#include "snakes/screen.hpp"

namespace snakes::conformance {

namespace {

namespace act = qel_script::conformance::action;
using qel_core::conformance::PendingResult;
using qel_core::conformance::TestDriver;
using qel_core::conformance::TestResult;
using qel_script::conformance::TestAction;
using qel_script_protocol::Point;

// The countdown runs on frame time: a loaded machine takes a while longer than its 3 s. It is waited
// out by the status it ends on, for up to this long.
constexpr double kCountdownLimit = 30;

// Seat 0's joystick centre, offset by (dx, dy) arena units, in the board's own pixels as the
// board lies now.
std::optional<Point> joystick_point(double dx, double dy) {
    std::optional<qel_core::NodeId> board = qel_core::tree::find_by_id("snakes_board");
    if (!board) return std::nullopt;
    std::optional<qel_core::layout::Rect> frame = qel_core::tree::element_frame(*board);
    if (!frame) return std::nullopt;
    const std::optional<gamekit::arena::Fit> fit = gamekit::arena_input::fit(frame->width, frame->height);
    if (!fit) return std::nullopt;
    const gamekit::Vec2 centre = gamekit::arena_input::kJoystickCentres[0];
    return Point{fit->x + (centre.x + dx) * fit->scale, fit->y + (centre.y + dy) * fit->scale};
}

// Once the countdown is over (`after_countdown` waits for it), each pair of keys held together for
// a moment.
std::vector<TestAction> into_play(std::vector<std::pair<std::string, std::string>> held) {
    std::vector<TestAction> actions = {act::Shot{"playing"}};
    for (auto& [first, second] : held) {
        actions.push_back(act::KeyPhase{first, "down", std::string("snakes_board")});
        if (!second.empty()) actions.push_back(act::KeyPhase{second, "down", std::string("snakes_board")});
        actions.push_back(act::Pause{0.4});
        actions.push_back(act::KeyPhase{first, "up", std::string("snakes_board")});
        if (!second.empty()) actions.push_back(act::KeyPhase{second, "up", std::string("snakes_board")});
    }
    return actions;
}

// Seat 0's joystick pulled and let go, then Escape, the pause card captured and Close Game.
std::optional<std::vector<TestAction>> drag_and_pause() {
    std::optional<Point> centre = joystick_point(0, 0);
    std::optional<Point> pulled = joystick_point(-30, -20);
    if (!centre || !pulled) return std::nullopt;
    return std::vector<TestAction>{
        act::Touches{"snakes_board", {*centre}, "began"},
        act::Touches{"snakes_board", {*pulled}, "moved"},
        act::Pause{0.4},
        act::Touches{"snakes_board", {*pulled}, "ended"},
        act::AssertText{"snakes_status", "Everyone plays"},
        act::Shot{"steered"},
        act::Key{"Escape", std::string("snakes_board")},
        act::AssertVisible{"snakes_menu"},
        act::AssertVisible{"snakes_resume"},
        act::WaitIdle{},
        act::Shot{"paused"},
        act::Tap{"snakes_quit"},
    };
}

// Done on the instructions, which show on a first visit only: its result is not checked.
PendingResult after_instructions(TestDriver driver, std::vector<TestAction> actions) {
    TestAction done = act::Tap{"snakes_help_done"};
    (void)co_await gamekit::conformance::run_step(driver, done);
    co_return co_await gamekit::conformance::run_steps(driver, std::move(actions));
}

// Done on the instructions, the countdown waited out by the status it ends on, then `actions`.
PendingResult after_countdown(TestDriver driver, std::vector<TestAction> actions) {
    TestAction done = act::Tap{"snakes_help_done"};
    (void)co_await gamekit::conformance::run_step(driver, done);
    TestAction playing = act::AssertText{"snakes_status", "Everyone plays"};
    TestResult counted = co_await gamekit::conformance::run_until(driver, playing, kCountdownLimit);
    if (!counted) co_return counted;
    co_return co_await gamekit::conformance::run_steps(driver, std::move(actions));
}

PendingResult steer_and_pause(TestDriver driver) {
    // Named before it is awaited: the compiler destroys a temporary of a co_await expression twice.
    std::vector<TestAction> keys = into_play({{"a", ""}, {"d", ""}});
    TestResult played = co_await after_countdown(driver, std::move(keys));
    if (!played) co_return played;

    // Seat 0's joystick, held and dragged up and to the left, then let go.
    std::optional<std::vector<TestAction>> drag = drag_and_pause();
    if (!drag) co_return TestResult(std::unexpected(std::string("the board has no size")));
    co_return co_await gamekit::conformance::run_steps(driver, std::move(*drag));
}

PendingResult steer_close_and_reopen(TestDriver driver) {
    const std::optional<qel_core::conformance::TestCase> shown = qel_core::conformance::current_case();
    if (!shown) co_return TestResult(std::unexpected(std::string("no case is shown")));
    TestResult closed = co_await steer_and_pause(driver);
    if (!closed) co_return closed;
    gamekit::conformance::show_again(*shown);
    std::vector<TestAction> actions = {
        act::AssertVisible{"snakes_menu"},
        act::AssertVisible{"snakes_resume"},
        // The snakes' sprites render in the background as the screen opens.
        act::Pause{1.0},
        act::WaitIdle{},
        act::Shot{"reopened"},
        act::Tap{"snakes_resume"},
        act::AssertMissing{"snakes_menu"},
        act::AssertText{"snakes_status", "Everyone plays"},
    };
    co_return co_await gamekit::conformance::run_steps(driver, std::move(actions));
}

// Four people ten minutes into a round: the trails at their longest fill the arena on a 3-unit
// grid, row by row each the other way along as a trail runs, around four lanes 40 units high that
// the heads run along, heading right. A lane lies more than a trail's reach from every other
// snake's trail, so the round plays on while nobody steers.
Game late_in_a_long_round() {
    Game game = Game::create(kMaxSeats);
    game.countdown = 0;
    game.growth = kMaxGrowth;
    game.elapsed = 600;
    game.next_growth = 600.5;
    constexpr double kLane = 140;
    constexpr std::size_t kColumns = 120;
    std::size_t row = 0;
    for (std::size_t seat = 0; seat < game.riders.size(); ++seat) {
        Rider& rider = game.riders[seat];
        const double lane = kLane / 2 + kLane * static_cast<double>(seat);
        rider.pos = {3.0 * static_cast<double>(seat), lane};
        rider.angle = 0;
        rider.body.clear();
        for (std::size_t cell = 0; rider.body.size() < game.body_limit(); ++cell) {
            if (cell % kColumns == 0 && cell > 0) ++row;
            double y = 1.5 + 3.0 * static_cast<double>(row);
            // Rows within 21 units of a lane's middle are left clear.
            while (std::abs(std::fmod(y, kLane) - kLane / 2) < 21) {
                ++row;
                y = 1.5 + 3.0 * static_cast<double>(row);
            }
            const std::size_t along = row % 2 == 0 ? cell % kColumns : kColumns - 1 - cell % kColumns;
            rider.body.push_back({1.5 + 3.0 * static_cast<double>(along), y});
        }
        ++row;
    }
    return game;
}

// Opens on the pause card over the long round, resumes and plays on.
PendingResult play_on_late_in_a_long_round(TestDriver driver) {
    std::vector<TestAction> actions = {
        act::AssertVisible{"snakes_menu"},
        act::AssertVisible{"snakes_resume"},
        // The snakes' sprites render in the background as the screen opens.
        act::Pause{1.0},
        act::WaitIdle{},
        act::Shot{"paused"},
        act::Tap{"snakes_resume"},
        act::AssertMissing{"snakes_menu"},
        act::Pause{3.0},
        act::AssertText{"snakes_status", "Everyone plays"},
        act::Shot{"playing"},
    };
    co_return co_await after_instructions(driver, std::move(actions));
}

void describe(qel_core::conformance::TestCase& test, std::size_t players) {
    test.proves = {"game:snakes"};
    test.time_limit = 60.0;
    gamekit::conformance::show_fresh_screen(test, kScreenBackground,
                                            {.forget = {std::string(kSaveKey), std::string(kSettingsKey)}},
                                            [players] { return open_screen(players); });
}

}  // namespace

void snakes_steers_by_keys_and_joystick_and_pauses(qel_core::conformance::TestCase& test) {
    describe(test, 1);
    test.body = std::make_shared<const std::function<PendingResult(TestDriver)>>(
        [](TestDriver driver) { return steer_and_pause(std::move(driver)); });
}

void snakes_reopens_paused_from_the_stored_match(qel_core::conformance::TestCase& test) {
    describe(test, 1);
    test.body = std::make_shared<const std::function<PendingResult(TestDriver)>>(
        [](TestDriver driver) { return steer_close_and_reopen(std::move(driver)); });
}

void snakes_two_players_steer_at_once(qel_core::conformance::TestCase& test) {
    describe(test, 2);
    std::vector<TestAction> actions = into_play({{"a", "ArrowRight"}, {"w", "ArrowDown"}});
    actions.push_back(act::AssertText{"snakes_status", "Everyone plays"});
    actions.push_back(act::Shot{"steered"});
    test.body = std::make_shared<const std::function<PendingResult(TestDriver)>>(
        [actions](TestDriver driver) { return after_countdown(std::move(driver), actions); });
}

void snakes_plays_on_late_in_a_long_round(qel_core::conformance::TestCase& test) {
    test.proves = {"game:snakes"};
    test.time_limit = 60.0;
    gamekit::conformance::show_fresh_screen(test, kScreenBackground,
                                            {.forget = {std::string(kSaveKey), std::string(kSettingsKey)}}, [] {
                                                (void)gamekit::store(kSaveKey, late_in_a_long_round());
                                                return open_screen(kMaxSeats);
                                            });
    test.body = std::make_shared<const std::function<PendingResult(TestDriver)>>(
        [](TestDriver driver) { return play_on_late_in_a_long_round(std::move(driver)); });
}

}  // namespace snakes::conformance

QEL_TEST("snakes", snakes::conformance::snakes_steers_by_keys_and_joystick_and_pauses);
QEL_TEST("snakes", snakes::conformance::snakes_reopens_paused_from_the_stored_match);
QEL_TEST("snakes", snakes::conformance::snakes_two_players_steer_at_once);
QEL_TEST("snakes", snakes::conformance::snakes_plays_on_late_in_a_long_round);
