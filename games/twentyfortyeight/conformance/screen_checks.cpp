// 2048 played inside the running program by the conformance runner: the screen shown on its own in
// the test host with no game and no settings stored, its first-open card dismissed, moved by the
// arrow keys, paused and resumed.

#include "gamekit/conformance_play.hpp"
#include "qel_core/diagnostics/conformance.hpp"
#include "qel_script/test_action.hpp"
#include "twentyfortyeight/screen.hpp"

namespace twentyfortyeight::conformance {

namespace {

namespace act = qel_script::conformance::action;

// The page's own colour, which the app shell paints behind it.
constexpr gamekit::Rgba kAccent{250.0 / 255.0, 248.0 / 255.0, 239.0 / 255.0, 1.0};

}  // namespace

void twentyfortyeight_plays_by_keys_and_pauses(qel_core::conformance::TestCase& test) {
    gamekit::conformance::play_screen(test, "twentyfortyeight", kAccent, [] { return open_screen(); },
                                      {.fresh = {.forget = {"twentyfortyeight.v1", "twentyfortyeight.settings"}},
                                       .help_done = "tf_help_done",
                                       .steps = {
                                           act::AssertMissing{"tf_instructions_card"},
                                           act::AssertVisible{"tf_score"},
                                           act::AssertVisible{"tf_best"},
                                           act::Key{"ArrowLeft", "tf_canvas"},
                                           act::Key{"ArrowUp", "tf_canvas"},
                                           act::Key{"ArrowRight", "tf_canvas"},
                                           act::Key{"ArrowDown", "tf_canvas"},
                                           act::WaitIdle{},
                                           act::Shot{"after-moves"},
                                           act::Tap{"tf_pause"},
                                           act::AssertVisible{"tf_pause_menu"},
                                           act::Tap{"tf_resume"},
                                           act::AssertMissing{"tf_pause_menu"},
                                       }});
}

}  // namespace twentyfortyeight::conformance

QEL_TEST("twentyfortyeight", twentyfortyeight::conformance::twentyfortyeight_plays_by_keys_and_pauses);
