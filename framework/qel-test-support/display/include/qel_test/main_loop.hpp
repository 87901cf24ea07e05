#pragma once
// Waiting on the main loop in tests that run GTK: until the awaited thing has happened, up to a
// limit that only a fault reaches. A count of loop turns lasts as long as the machine takes to turn
// the loop, often less than a frame when nothing else is pending, and a slow or busy machine then
// fails the test; a wait for the condition itself lasts as long as the condition takes.

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string_view>

namespace qel_test {

// Long enough that a condition that holds on a slow machine with busy processors has come by then.
inline constexpr std::chrono::milliseconds kWaitLimit{10000};

// Runs the default main context until `done()` holds or `limit` has passed on the monotonic clock,
// and answers whether it holds. Between looks the thread sleeps until one of the context's sources
// is due; a short timer of its own wakes it meanwhile, so that a condition that changes without
// any source firing (another thread's work, the clock) is looked at again.
bool run_main_loop_until(const std::function<bool()>& done, std::chrono::milliseconds limit = kWaitLimit);

// `run_main_loop_until` for a test: the failure names what was awaited, as in
// `ASSERT_TRUE(wait_until("the list mapped", [&] { return gtk_widget_get_mapped(list); }))`.
[[nodiscard]] ::testing::AssertionResult wait_until(std::string_view what, const std::function<bool()>& done,
                                                    std::chrono::milliseconds limit = kWaitLimit);

// Waits for the next frame of `widget`'s frame clock to end (its after-paint), asking for one:
// whatever that frame does (tick callbacks, layout, drawing) has then been done. The widget must be
// in a window that is shown.
[[nodiscard]] ::testing::AssertionResult wait_for_frame(GtkWidget* widget);

// Waits until the main context has nothing of higher priority ready than an idle of the lowest
// priority: what the handlers run so far put on the loop (idles, sources already due) has run. A
// test that checks that something did not happen waits for this, or for a frame, first.
[[nodiscard]] ::testing::AssertionResult wait_for_idle();

// Waits for a timer of `delay` started now, of the lowest priority, to run: a timer of no longer
// delay started before it has run by then. For a test that checks that a timer the code under test
// may have started (a tap held back for the double-click time) did not report.
[[nodiscard]] ::testing::AssertionResult wait_for_timer(std::chrono::milliseconds delay);

}  // namespace qel_test
