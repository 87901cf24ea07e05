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

#include <functional>
#include <memory>

namespace gamekit::conformance {

// What a case shows in the test host: a freshly opened screen over the game's colour.
struct ScreenUnderTest {
    Rgba accent;
    std::shared_ptr<const std::function<qel_pieces::BoxedPiece()>> open;
};

// Has the test host show the screen `open` builds while `test` runs.
void show_screen(qel_core::conformance::TestCase& test, Rgba accent, std::function<qel_pieces::BoxedPiece()> open);

// The program's root: the content `app` builds, replaced by the current case's screen while the
// conformance runner shows a case, and built anew when the case is hidden.
qel_pieces::BoxedPiece test_host(std::function<qel_pieces::BoxedPiece()> app);

}  // namespace gamekit::conformance
