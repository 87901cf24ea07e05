// Fruit Duel played inside the running program by the conformance runner: the screen shown on its
// own in the test host, player 0's corner tapped over several items, paused, then closed and built
// again from the stored documents, which must show the same paused board, and resumed. The case
// starts with nothing of the game stored, so a new match opens after the instructions. Another plays
// until a cut changes a score, and the corner cards are heard with the scores before and after.

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fruitduel/documents.hpp"
#include "fruitduel/draw.hpp"
#include "fruitduel/model.hpp"
#include "fruitduel/screen.hpp"
#include "gamekit/conformance_play.hpp"
#include "gamekit/multiplayer.hpp"
#include "qel_core/diagnostics/conformance.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_script/test_action.hpp"

namespace fruitduel::conformance {

namespace {

namespace act = qel_script::conformance::action;
using qel_core::conformance::PendingResult;
using qel_core::conformance::TestDriver;
using qel_core::conformance::TestResult;
using qel_script::conformance::TestAction;

PendingResult plays_pauses_and_resumes(TestDriver driver) {
    TestAction help_done = act::Tap{"fruitduel_help_done"};
    TestResult dismissed = co_await gamekit::conformance::run_step(driver, help_done);
    if (!dismissed) co_return dismissed;
    TestAction idle = act::WaitIdle{};
    (void)co_await gamekit::conformance::run_step(driver, idle);

    std::optional<qel_core::NodeId> board = qel_core::tree::find_by_id("fruitduel_board");
    std::optional<qel_core::tree::Rect> frame = board ? qel_core::tree::element_frame(*board) : std::nullopt;
    if (!frame || frame->width <= 0 || frame->height <= 0) co_return std::unexpected(std::string("no board shown"));
    Vec2 corner = corners(frame->width, frame->height).centres[0];
    act::Touches down{"fruitduel_board", {{corner.x, corner.y}}, "began"};
    act::Touches up{"fruitduel_board", {{corner.x, corner.y}}, "ended"};

    std::vector<TestAction> playing = {act::AssertMissing{"board_pause_card"}, act::Shot{"before-taps"}};
    // A swing, its cut or its clang, and the next items: a tap a little over each round's length.
    for (int round = 0; round < 4; ++round) {
        playing.insert(playing.end(), {down, up, act::Pause{0.35}});
        if (round == 0) playing.push_back(act::Shot{"swinging"});
        playing.push_back(act::Pause{1.3});
    }
    playing.insert(playing.end(),
                   {act::Shot{"after-taps"}, act::Tap{"fruitduel_pause"}, act::AssertVisible{"board_pause_card"},
                    act::Pause{0.5}, act::WaitIdle{}, act::Shot{"paused"}});
    TestResult played = co_await gamekit::conformance::run_steps(driver, std::move(playing));
    if (!played) co_return played;

    // Closing the screen stores the match (its save hook); the screen built again reads it back.
    std::optional<qel_core::conformance::TestCase> current = qel_core::conformance::current_case();
    if (!current) co_return std::unexpected(std::string("no case shown"));
    qel_core::conformance::show_case(std::move(*current));
    qel_reactive::flush();

    std::vector<TestAction> reopened = {act::WaitIdle{},
                                        act::AssertVisible{"board_pause_card"},
                                        act::AssertVisible{"fruitduel_board"},
                                        act::Pause{1.0},
                                        act::WaitIdle{},
                                        act::Shot{"reopened"},
                                        act::Tap{"board_resume"},
                                        act::AssertMissing{"board_pause_card"},
                                        act::Pause{0.5},
                                        act::Shot{"resumed"}};
    co_return co_await gamekit::conformance::run_steps(driver, std::move(reopened));
}

// The first card heard as `name` with a number other than `number` after it.
bool heard_other_than(const std::string& name, const std::string& number) {
    for (const std::string& heard : gamekit::multiplayer::heard_names()) {
        if (heard.starts_with(name + " ") && heard != name + " " + number) return true;
    }
    return false;
}

// The players' corner cards are heard as the player and the score: both read 0 under the pause
// card at the start, held there for a reader in another process; then the person's corner is
// tapped, round after round, until a cut fruit has changed a score, and the board is held under the
// pause card again with the card heard with its new score.
PendingResult cards_are_heard_with_their_scores(TestDriver driver) {
    std::vector<TestAction> start = {act::Tap{"fruitduel_help_done"}, act::AssertMissing{"board_help_card"},
                                     act::Tap{"fruitduel_pause"}, act::AssertVisible{"board_pause_card"}};
    TestResult started = co_await gamekit::conformance::run_steps(driver, std::move(start));
    if (!started) co_return started;
    // Each argument is a named local before it is awaited: the compiler destroys a temporary of a
    // co_await expression twice.
    std::vector<std::string> zeros = {"Player 1 0", "Computer 0"};
    std::string card = "board_pause_card";
    std::string resume = "board_resume";
    TestResult held = co_await gamekit::conformance::hold_once_heard(driver, zeros, card, resume, 6);
    if (!held) co_return held;

    std::optional<qel_core::NodeId> board = qel_core::tree::find_by_id("fruitduel_board");
    std::optional<qel_core::tree::Rect> frame = board ? qel_core::tree::element_frame(*board) : std::nullopt;
    if (!frame || frame->width <= 0 || frame->height <= 0) co_return std::unexpected(std::string("no board shown"));
    Vec2 corner = corners(frame->width, frame->height).centres[0];
    std::function<bool()> scored = [] {
        return heard_other_than("Player 1", "0") || heard_other_than("Computer", "0");
    };
    std::string swinging;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (!scored()) {
        if (std::chrono::steady_clock::now() > deadline) {
            co_return std::unexpected(std::string("no corner card was heard with a new score in 40 s of play"));
        }
        std::vector<TestAction> swing = {act::Touches{"fruitduel_board", {{corner.x, corner.y}}, "began"},
                                         act::Touches{"fruitduel_board", {{corner.x, corner.y}}, "ended"}};
        TestResult swung = co_await gamekit::conformance::run_steps(driver, std::move(swing));
        if (!swung) co_return swung;
        // The next swing once this one is over or a score has changed.
        (void)co_await gamekit::conformance::until(driver, scored, 1.6, swinging);
    }
    std::vector<TestAction> pause = {act::Tap{"fruitduel_pause"}, act::AssertVisible{"board_pause_card"},
                                     act::Shot{"scored"}};
    TestResult paused = co_await gamekit::conformance::run_steps(driver, std::move(pause));
    if (!paused) co_return paused;
    co_return co_await gamekit::conformance::hold_for_a_reader(driver, card, resume, 6);
}

}  // namespace

void fruitduel_cards_are_heard_with_their_scores(qel_core::conformance::TestCase& test) {
    test.proves = {"game:fruitduel"};
    test.time_limit = 90.0;
    gamekit::conformance::show_fresh_screen(
        test, ACCENT, {.forget = {std::string(kMatchKey), std::string(kSettingsKey)}, .seed = 4242},
        [] { return open_screen(1); });
    test.body = std::make_shared<const std::function<PendingResult(TestDriver)>>(
        [](TestDriver driver) { return cards_are_heard_with_their_scores(std::move(driver)); });
}

void fruitduel_plays_pauses_and_reopens(qel_core::conformance::TestCase& test) {
    test.proves = {"game:fruitduel"};
    test.time_limit = 60.0;
    gamekit::conformance::show_fresh_screen(
        test, ACCENT, {.forget = {std::string(kMatchKey), std::string(kSettingsKey)}}, [] { return open_screen(1); });
    test.body = std::make_shared<const std::function<PendingResult(TestDriver)>>(
        [](TestDriver driver) { return plays_pauses_and_resumes(std::move(driver)); });
}

}  // namespace fruitduel::conformance

QEL_TEST("fruitduel", fruitduel::conformance::fruitduel_plays_pauses_and_reopens);
QEL_TEST("fruitduel", fruitduel::conformance::fruitduel_cards_are_heard_with_their_scores);
