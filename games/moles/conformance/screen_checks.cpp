// Whack-a-Mole played inside the running program by the conformance runner. Its tile stays hidden
// while the home screen's player filter is off, so the screen is shown on its own in the test host.
// Each case starts with nothing stored and its own seed: the first plays a point by the keys and
// taps a hole, then pauses. The second does the same, closes the screen, which stores the match,
// builds the screen again from what was stored and finds it on the pause card over the same field,
// then resumes it.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "gamekit/conformance_play.hpp"
#include "moles/draw.hpp"
#include "moles/screen.hpp"
#include "moles/texts.hpp"
#include "qel_core/diagnostics/conformance.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_script/test_action.hpp"

namespace moles::conformance {

namespace {

namespace act = qel_script::conformance::action;
using qel_core::conformance::PendingResult;
using qel_core::conformance::TestCase;
using qel_core::conformance::TestDriver;
using qel_core::conformance::TestResult;
using qel_script::conformance::TestAction;

// The countdown of a new match runs on frame time, slower than the wall's on a busy machine: it is
// waited out by the status it ends on, for up to this long.
constexpr double kCountdownLimit = 30;
// The seed the cases' screen deals its field from, whatever seed the program runs with.
constexpr std::uint64_t kSeed = 3939;

// The steps of a point once the countdown is over: the field of a new match is the seed's, so the
// first player's mole stands in a known hole until it has been up 1.4 s.
std::vector<TestAction> point_steps() {
    const Match field = Match::create(1, kSeed, {});
    const auto hole =
        static_cast<std::size_t>(std::find(field.cells.begin(), field.cells.end(), 1) - field.cells.begin());
    Match shown = field;
    shown.countdown = 0;
    std::vector<TestAction> steps{act::Shot{"playing"}};
    for (std::size_t step = 0; step < hole; ++step) steps.push_back(act::Key{"ArrowRight", "moles_board"});
    steps.push_back(act::AssertText{"moles_selection", selection_text(shown, hole)});
    steps.push_back(act::Key{"Enter", "moles_board"});
    shown.cells[hole] = 0;
    // The hole is empty once its mole is hit: a point for the first player.
    steps.push_back(act::AssertText{"moles_selection", selection_text(shown, hole)});
    // P pauses, Resume plays on.
    steps.push_back(act::Key{"p", "moles_board"});
    steps.push_back(act::AssertVisible{"moles_menu"});
    steps.push_back(act::Tap{"moles_resume"});
    steps.push_back(act::AssertMissing{"moles_menu"});
    return steps;
}

// A finger on the dirt in the field's corner, then on the middle of a hole: the tap on a hole puts
// the keyboard's cursor frame and selection line away, so the field as it is left is the field a
// reopened screen shows. Then the pause button, and the capture under the pause card.
std::vector<TestAction> pointer_steps() {
    std::vector<TestAction> steps;
    const std::optional<qel_core::NodeId> board = qel_core::tree::find_by_id("moles_board");
    const auto frame = board ? qel_core::tree::element_frame(*board) : std::nullopt;
    if (!frame) return {};
    const FieldLayout layout = field_layout(frame->width, frame->height);
    const double x = layout.x0 + (HOLES[4].x + 0.5) * layout.cell;
    const double y = layout.y0 + (HOLES[4].y + 0.5) * layout.cell;
    for (qel_script_protocol::Point at : {qel_script_protocol::Point{1, 1}, qel_script_protocol::Point{x, y}}) {
        steps.push_back(act::Touches{"moles_board", {at}, "began"});
        steps.push_back(act::Touches{"moles_board", {at}, "ended"});
    }
    steps.push_back(act::Tap{"moles_pause"});
    steps.push_back(act::AssertVisible{"moles_menu"});
    steps.push_back(act::Shot{"paused"});
    return steps;
}

PendingResult play_a_point(TestDriver driver) {
    TestAction done = act::Tap{"moles_help_done"};
    (void)co_await gamekit::conformance::run_step(driver, done);
    // The countdown waited out by the status it ends on.
    Match playing = Match::create(1, kSeed, {});
    playing.countdown = 0;
    TestAction counted_down = act::AssertText{"moles_status", status_text(playing)};
    TestResult counted = co_await gamekit::conformance::run_until(driver, counted_down, kCountdownLimit);
    if (!counted) co_return counted;
    TestResult played = co_await gamekit::conformance::run_steps(driver, point_steps());
    if (!played) co_return played;
    // The field's frame is read once the steps before have run: the board is laid out by then.
    std::vector<TestAction> pointer = pointer_steps();
    if (pointer.empty()) co_return std::unexpected(std::string("the field has no frame to touch"));
    co_return co_await gamekit::conformance::run_steps(driver, std::move(pointer));
}

PendingResult resume_the_stored_match(TestDriver driver) {
    const std::optional<TestCase> shown = qel_core::conformance::current_case();
    if (!shown) co_return std::unexpected(std::string("no case is shown"));
    TestResult played = co_await play_a_point(driver);
    if (!played) co_return played;
    gamekit::conformance::show_again(*shown);
    std::vector<TestAction> steps = {
        act::AssertVisible{"moles_menu"}, act::AssertVisible{"moles_resume"}, act::Shot{"reopened"},
        act::Tap{"moles_resume"},         act::AssertMissing{"moles_menu"},
    };
    co_return co_await gamekit::conformance::run_steps(driver, std::move(steps));
}

void describe(TestCase& test, PendingResult (*body)(TestDriver)) {
    test.proves = {"game:moles"};
    test.time_limit = 60.0;
    gamekit::conformance::show_fresh_screen(
        test, kScreenBackground, {.forget = {std::string(kSaveKey), std::string(kSettingsKey)}, .seed = kSeed},
        [] { return open_screen(1); });
    test.body = std::make_shared<const std::function<PendingResult(TestDriver)>>(body);
}

}  // namespace

void moles_a_plays_a_point_and_pauses(TestCase& test) { describe(test, play_a_point); }

void moles_b_reopens_paused_and_resumes(TestCase& test) { describe(test, resume_the_stored_match); }

}  // namespace moles::conformance

QEL_TEST("moles", moles::conformance::moles_a_plays_a_point_and_pauses);
QEL_TEST("moles", moles::conformance::moles_b_reopens_paused_and_resumes);
