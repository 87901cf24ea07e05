// Sudoku played inside the running program by the conformance runner: the screen shown on its own in
// the test host, its first-open card dismissed, a cell chosen and filled by the keys, paused and
// resumed.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "gamekit/conformance.hpp"
#include "qel_core/diagnostics/conformance.hpp"
#include "qel_core/tree/any_value.hpp"
#include "qel_script/test_action.hpp"
#include "sudoku/screen.hpp"

namespace sudoku::conformance {

namespace {

namespace act = qel_script::conformance::action;
using qel_core::conformance::PendingResult;
using qel_core::conformance::TestDriver;
using qel_core::conformance::TestResult;
using qel_script::conformance::TestAction;

// The page's own colour, which the app shell paints behind it.
constexpr gamekit::Rgba kAccent{0.04, 0.04, 0.1, 1.0};

PendingResult run(const TestDriver& driver, TestAction action) {
    return (*driver)(qel_core::AnyValue(std::move(action)));
}

PendingResult plays_by_keys_and_pauses(TestDriver driver) {
    // The instructions come up on the first visit only; a store that has seen them opens the board.
    TestAction help_done = act::Tap{"su_help_done"};
    (void)co_await run(driver, help_done);
    for (TestAction action : {
             TestAction(act::AssertMissing{"su_instructions_card"}),
             TestAction(act::AssertVisible{"su_time"}),
             TestAction(act::AssertVisible{"su_keypad"}),
             TestAction(act::Key{"ArrowRight", "su_backdrop"}),
             TestAction(act::Key{"ArrowDown", "su_backdrop"}),
             TestAction(act::Key{"5", "su_backdrop"}),
             TestAction(act::WaitIdle{}),
             TestAction(act::Shot{"after-keys"}),
             TestAction(act::Tap{"su_pause"}),
             TestAction(act::AssertVisible{"su_pause_menu"}),
             TestAction(act::Tap{"su_resume"}),
             TestAction(act::AssertMissing{"su_pause_menu"}),
         }) {
        TestResult done = co_await run(driver, action);
        if (!done) co_return done;
    }
    co_return TestResult{};
}

}  // namespace

void sudoku_plays_by_keys_and_pauses(qel_core::conformance::TestCase& test) {
    test.proves = {"game:sudoku"};
    test.time_limit = 60.0;
    gamekit::conformance::show_screen(test, kAccent, [] { return open_screen(); });
    test.body = std::make_shared<const std::function<PendingResult(TestDriver)>>(plays_by_keys_and_pauses);
}

}  // namespace sudoku::conformance

QEL_TEST("sudoku", sudoku::conformance::sudoku_plays_by_keys_and_pauses);
