// Sudoku played inside the running program by the conformance runner: the screen shown on its own in
// the test host with nothing of the game stored, its first-open card dismissed, a cell chosen and
// filled by the keys, paused and resumed.

#include <string>

#include "gamekit/conformance_play.hpp"
#include "qel_core/diagnostics/conformance.hpp"
#include "qel_script/test_action.hpp"
#include "sudoku/save.hpp"
#include "sudoku/screen.hpp"
#include "sudoku/settings.hpp"

namespace sudoku::conformance {

namespace {

namespace act = qel_script::conformance::action;

// The page's own colour, which the app shell paints behind it.
constexpr gamekit::Rgba kAccent{0.04, 0.04, 0.1, 1.0};

}  // namespace

void sudoku_plays_by_keys_and_pauses(qel_core::conformance::TestCase& test) {
    gamekit::conformance::play_screen(test, "sudoku", kAccent, [] { return open_screen(); },
                                      {.fresh = {.forget = {std::string(kSaveKey), std::string(kSettingsKey)}},
                                       .help_done = "su_help_done",
                                       .steps = {
                                           act::AssertMissing{"su_instructions_card"},
                                           act::AssertVisible{"su_time"},
                                           act::AssertVisible{"su_keypad"},
                                           act::Key{"ArrowRight", "su_backdrop"},
                                           act::Key{"ArrowDown", "su_backdrop"},
                                           act::Key{"5", "su_backdrop"},
                                           act::WaitIdle{},
                                           act::Shot{"after-keys"},
                                           act::Tap{"su_pause"},
                                           act::AssertVisible{"su_pause_menu"},
                                           act::Tap{"su_resume"},
                                           act::AssertMissing{"su_pause_menu"},
                                       }});
}

}  // namespace sudoku::conformance

QEL_TEST("sudoku", sudoku::conformance::sudoku_plays_by_keys_and_pauses);
