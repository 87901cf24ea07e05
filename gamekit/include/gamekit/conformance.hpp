#pragma once
// Games' registered tests in the running program. A game registers a test (QEL_TEST) whose case
// shows the game's screen with `show_screen`; the program roots its content in `test_host`, which
// shows the current case's screen in place of the app while the conformance runner runs that case,
// and the app again once the run is over. The screen is opened directly, so games whose tiles and
// routes stay closed can be played by tests all the same.
//
// UI thread only.

#include "qel_core/diagnostics/conformance.hpp"
#include "gamekit/canvas.hpp"
#include "qel_pieces/piece.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gamekit::conformance {

// What a case shows in the test host: a freshly opened screen over the game's colour.
struct ScreenUnderTest {
    Rgba accent;
    std::shared_ptr<const std::function<qel_pieces::BoxedPiece()>> open;
};

// Has the test host show the screen `open` builds while `test` runs.
void show_screen(qel_core::conformance::TestCase& test, Rgba accent, std::function<qel_pieces::BoxedPiece()> open);

// Where a case starts whatever ran before it: a case reads only what it stored itself.
struct FreshStart {
    // The stored documents (a game's match, its settings) removed before the case's screen is first
    // built in a run.
    std::vector<std::string> forget;
    // The seed every new game takes while the case's screen is built, so that the case can predict
    // the deal; the seed fixed before (the program's, or none) is back once the screen is built.
    std::optional<std::uint64_t> seed = std::nullopt;
};

// `show_screen` from a fresh start. Showing the case again in the same run (`show_again`) forgets
// nothing: the screen is then built from what the case stored.
void show_fresh_screen(qel_core::conformance::TestCase& test, Rgba accent, FreshStart fresh,
                       std::function<qel_pieces::BoxedPiece()> open);

// Closes the case's screen, if it is still shown, and builds it again from what it stored as it
// closed, as a person who leaves a game and opens it again finds it. `test` is the case as its body
// found it (`qel_core::conformance::current_case()`): a screen closed by its own button hides it.
void show_again(const qel_core::conformance::TestCase& test);

// The program's root: the content `app` builds, replaced by the current case's screen while the
// conformance runner shows a case, and built anew when the case is hidden.
qel_pieces::BoxedPiece test_host(std::function<qel_pieces::BoxedPiece()> app);

}  // namespace gamekit::conformance
