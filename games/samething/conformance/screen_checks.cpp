// Same Thing played inside the running program by the conformance runner against the computer: the
// screen shown on its own in the test host, the shared picture of the first deal pressed on the
// bottom card (a point), a wrong picture of the next deal pressed (the computer's point), the
// computer left to score on its own; then the screen closed and built again from the stored
// documents, which must open paused with the scores kept.
//
// The case starts with nothing of the game stored and deals from its own seed, whatever seed the
// program runs with, so it knows where every picture lies and what the computer will pick; it
// presses by point, as a finger does.

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gamekit/conformance_play.hpp"
#include "qel_core/diagnostics/conformance.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_script/test_action.hpp"
#include "samething/documents.hpp"
#include "samething/draw.hpp"
#include "samething/model.hpp"
#include "samething/screen.hpp"

namespace samething::conformance {

namespace {

namespace act = qel_script::conformance::action;
using qel_core::conformance::PendingResult;
using qel_core::conformance::TestDriver;
using qel_core::conformance::TestResult;
using qel_script::conformance::TestAction;

constexpr const char* kBoard = "samething_board";
// The seed the case's screen deals from (odd, as a fixed seed is taken).
constexpr std::uint64_t kSeed = 20261219;

// The board's accessible value, the scores as a screen reader hears them.
std::string board_value() {
    std::optional<qel_core::NodeId> board = qel_core::tree::find_by_id(kBoard);
    if (!board) return {};
    std::optional<qel_core::tree::AccessibilitySnapshot> snapshot = qel_core::tree::accessibility_snapshot(*board);
    if (!snapshot || !snapshot->value) return {};
    return qel_localization::without_isolation_marks(*snapshot->value);
}

// Where `picture` lies on `player`'s card of the board as shown.
std::optional<qel_script::conformance::Point> picture_on_board(const Game& game, std::size_t player,
                                                               std::uint8_t picture) {
    std::optional<qel_core::NodeId> board = qel_core::tree::find_by_id(kBoard);
    std::optional<qel_core::tree::Rect> frame = board ? qel_core::tree::element_frame(*board) : std::nullopt;
    if (!frame || frame->width <= 0 || frame->height <= 0) return std::nullopt;
    const Card& card = game.cards[player];
    std::size_t slot = 0;
    while (slot < kSlots && card[slot] != picture) ++slot;
    Circle circle = card_circle(player, frame->width, frame->height);
    if (slot == 0) return qel_script::conformance::Point{circle.cx, circle.cy};
    double angle = ring_turn(card) + static_cast<double>(slot - 1) * 2 * std::numbers::pi / 7;
    return qel_script::conformance::Point{circle.cx + 0.65 * circle.r * std::cos(angle),
                                          circle.cy + 0.65 * circle.r * std::sin(angle)};
}

std::vector<TestAction> press_at(qel_script::conformance::Point point) {
    return {act::Touches{kBoard, {point}, "began"}, act::Touches{kBoard, {point}, "ended"}};
}

// Presses `point` (when given) and waits, a tenth of a second at a time, until the board reads
// `wanted`; fails after `seconds`.
PendingResult until_value(TestDriver driver, std::string wanted, double seconds,
                          std::optional<qel_script::conformance::Point> point) {
    for (double waited = 0; waited < seconds; waited += 0.1) {
        if (board_value() == wanted) co_return TestResult{};
        if (point) {
            std::vector<TestAction> press = press_at(*point);
            TestResult pressed = co_await gamekit::conformance::run_steps(driver, std::move(press));
            if (!pressed) co_return pressed;
        }
        TestAction pause = act::Pause{0.1};
        (void)co_await gamekit::conformance::run_step(driver, pause);
    }
    if (board_value() == wanted) co_return TestResult{};
    co_return std::unexpected("the board reads \"" + board_value() + "\", not \"" + wanted + "\"");
}

PendingResult plays_against_the_computer(TestDriver driver) {
    // The instructions come up on a first visit only.
    TestAction help_done = act::Tap{"samething_help_done"};
    (void)co_await gamekit::conformance::run_step(driver, help_done);
    TestAction idle = act::WaitIdle{};
    (void)co_await gamekit::conformance::run_step(driver, idle);

    // The match the screen dealt from the case's seed, followed step by step.
    Game match = Game::create(1, kSeed);
    std::optional<qel_script::conformance::Point> answer = picture_on_board(match, 0, match.answer);
    if (!answer) co_return std::unexpected(std::string("no board shown"));
    std::vector<TestAction> first = {act::AssertMissing{"board_pause_card"}, act::Shot{"dealt"}};
    for (TestAction& press : press_at(*answer)) first.push_back(std::move(press));
    TestResult played = co_await gamekit::conformance::run_steps(driver, std::move(first));
    if (!played) co_return played;
    const std::string first_point = "Player 1: 1 · Computer: 0";
    played = co_await until_value(driver, first_point, 5, std::nullopt);
    if (!played) co_return played;
    TestAction revealed = act::Shot{"found"};
    (void)co_await gamekit::conformance::run_step(driver, revealed);

    // The reveal ends in the next deal; a wrong picture of it, pressed until the new pair is down,
    // gives the computer its point.
    std::size_t right = 0;
    while (match.cards[0][right] != match.answer) ++right;
    match.pick(0, right);
    match.tick(kRevealTime);
    right = 0;
    while (match.cards[0][right] != match.answer) ++right;
    const std::size_t wrong_slot = (right + 1) % kSlots;
    std::optional<qel_script::conformance::Point> wrong = picture_on_board(match, 0, match.cards[0][wrong_slot]);
    if (!wrong) co_return std::unexpected(std::string("no board shown"));
    // On this seed the computer's next pick after the miss is right, whenever its wait ends.
    match.pick(0, wrong_slot);
    for (int frame = 0; frame < 1000 && match.scores == std::array<std::uint8_t, 2>{1, 1}; ++frame) match.tick(0.016);
    if (match.scores != std::array<std::uint8_t, 2>{1, 2})
        co_return std::unexpected(std::string("the case's seed has the computer pick wrong after the miss"));
    const std::string computer_given = "Player 1: 1 · Computer: 1";
    played = co_await until_value(driver, computer_given, 10, wrong);
    if (!played) co_return played;
    TestAction missed = act::Shot{"missed"};
    (void)co_await gamekit::conformance::run_step(driver, missed);

    // The computer finds the picture on its own within its wait.
    const std::string computer_found = "Player 1: 1 · Computer: 2";
    played = co_await until_value(driver, computer_found, 15, std::nullopt);
    if (!played) co_return played;
    std::vector<TestAction> settle = {act::Pause{1.2}, act::WaitIdle{}, act::Shot{"computer-scored"}};
    played = co_await gamekit::conformance::run_steps(driver, std::move(settle));
    if (!played) co_return played;

    // Closing the screen stores the match (its save hook); the screen built again reads it back.
    std::optional<qel_core::conformance::TestCase> current = qel_core::conformance::current_case();
    if (!current) co_return std::unexpected(std::string("no case shown"));
    qel_core::conformance::show_case(std::move(*current));
    qel_reactive::flush();
    std::vector<TestAction> reopened = {act::WaitIdle{}, act::AssertVisible{"board_pause_card"},
                                        act::AssertVisible{"board_resume"}, act::Shot{"reopened"}};
    played = co_await gamekit::conformance::run_steps(driver, std::move(reopened));
    if (!played) co_return played;
    if (board_value() != computer_found)
        co_return std::unexpected("reopened, the board reads \"" + board_value() + "\"");
    std::vector<TestAction> resumed = {act::Tap{"board_resume"}, act::AssertMissing{"board_pause_card"}};
    co_return co_await gamekit::conformance::run_steps(driver, std::move(resumed));
}

}  // namespace

void samething_plays_against_the_computer(qel_core::conformance::TestCase& test) {
    test.proves = {"game:samething"};
    test.time_limit = 60.0;
    gamekit::conformance::show_fresh_screen(
        test, ACCENT, {.forget = {std::string(kMatchKey), std::string(kSettingsKey)}, .seed = kSeed},
        [] { return open_screen(1); });
    test.body = std::make_shared<const std::function<PendingResult(TestDriver)>>(
        [](TestDriver driver) { return plays_against_the_computer(std::move(driver)); });
}

}  // namespace samething::conformance

QEL_TEST("samething", samething::conformance::samething_plays_against_the_computer);
