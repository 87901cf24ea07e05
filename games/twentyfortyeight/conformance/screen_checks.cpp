// 2048 played inside the running program by the conformance runner: the screen shown on its own in
// the test host, its first-open card dismissed, moved by the arrow keys, paused and resumed.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "gamekit/conformance.hpp"
#include "qel_core/diagnostics/conformance.hpp"
#include "qel_core/tree/any_value.hpp"
#include "qel_script/test_action.hpp"
#include "twentyfortyeight/screen.hpp"

namespace twentyfortyeight::conformance {

namespace {

namespace act = qel_script::conformance::action;
using qel_core::conformance::PendingResult;
using qel_core::conformance::TestDriver;
using qel_core::conformance::TestResult;
using qel_script::conformance::TestAction;

// The page's own colour, which the app shell paints behind it.
constexpr gamekit::Rgba kAccent{250.0 / 255.0, 248.0 / 255.0, 239.0 / 255.0, 1.0};

PendingResult run(const TestDriver& driver, TestAction action) {
    return (*driver)(qel_core::AnyValue(std::move(action)));
}

PendingResult plays_by_keys_and_pauses(TestDriver driver) {
    // The instructions come up on the first visit only; a store that has seen them opens the board.
    TestAction help_done = act::Tap{"tf_help_done"};
    (void)co_await run(driver, help_done);
    for (TestAction action : {
             TestAction(act::AssertMissing{"tf_instructions_card"}),
             TestAction(act::AssertVisible{"tf_score"}),
             TestAction(act::AssertVisible{"tf_best"}),
             TestAction(act::Key{"ArrowLeft", "tf_canvas"}),
             TestAction(act::Key{"ArrowUp", "tf_canvas"}),
             TestAction(act::Key{"ArrowRight", "tf_canvas"}),
             TestAction(act::Key{"ArrowDown", "tf_canvas"}),
             TestAction(act::WaitIdle{}),
             TestAction(act::Shot{"after-moves"}),
             TestAction(act::Tap{"tf_pause"}),
             TestAction(act::AssertVisible{"tf_pause_menu"}),
             TestAction(act::Tap{"tf_resume"}),
             TestAction(act::AssertMissing{"tf_pause_menu"}),
         }) {
        TestResult done = co_await run(driver, action);
        if (!done) co_return done;
    }
    co_return TestResult{};
}

}  // namespace

void twentyfortyeight_plays_by_keys_and_pauses(qel_core::conformance::TestCase& test) {
    test.proves = {"game:twentyfortyeight"};
    test.time_limit = 60.0;
    gamekit::conformance::show_screen(test, kAccent, [] { return open_screen(); });
    test.body = std::make_shared<const std::function<PendingResult(TestDriver)>>(plays_by_keys_and_pauses);
}

}  // namespace twentyfortyeight::conformance

QEL_TEST("twentyfortyeight", twentyfortyeight::conformance::twentyfortyeight_plays_by_keys_and_pauses);
