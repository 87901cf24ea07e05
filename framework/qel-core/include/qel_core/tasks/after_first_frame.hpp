#pragma once
// Work the first frame of the main window need not wait for: checks whose answer seldom changes
// what that frame shows, and that cost more than the frame can spare. A backend whose main window
// tells when its first frame is on the screen says so before it builds that window; until the frame
// has shown, such work is held, and then it runs in the order it was asked for. Where no backend
// said so (a tree with no window, a test), or once the frame has shown, it runs at once.

#include <functional>

namespace qel_core::present {

// Runs `work` now, or once the main window's first frame has shown.
void after_first_frame(std::function<void()> work);
// Whether work asked for now would be held.
bool first_frame_pending();

// The backend: the main window it builds now will tell when its first frame has shown (work asked
// for from here on waits for that frame).
void expect_first_frame();
// The backend: the first frame has shown; runs what was held (work asked for meanwhile runs too).
void first_frame_shown();

}  // namespace qel_core::present
