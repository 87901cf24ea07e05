#include "qel_test/main_loop.hpp"

#include "qel/gobject_ref.hpp"

#include <string>

namespace qel_test {

namespace {

// How long a waiting thread sleeps at most before it looks at its condition again when none of the
// context's sources fires: short beside any wait a test makes, long beside a turn of the loop.
constexpr guint kLookAgainMs = 10;

// A timer on the default context that only wakes a blocked turn of the loop, for as long as it lives.
class WakeTimer {
public:
    WakeTimer() : source_(g_timeout_source_new(kLookAgainMs)) {
        g_source_set_callback(
            source_, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
        g_source_attach(source_, g_main_context_default());
    }
    ~WakeTimer() {
        g_source_destroy(source_);
        g_source_unref(source_);
    }
    WakeTimer(const WakeTimer&) = delete;
    WakeTimer& operator=(const WakeTimer&) = delete;

private:
    GSource* source_;
};

}  // namespace

bool run_main_loop_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    if (done()) return true;
    const gint64 deadline = g_get_monotonic_time() + std::chrono::microseconds(limit).count();
    WakeTimer wake;
    while (!done()) {
        if (g_get_monotonic_time() >= deadline) return false;
        g_main_context_iteration(g_main_context_default(), TRUE);
    }
    return true;
}

::testing::AssertionResult wait_until(std::string_view what, const std::function<bool()>& done,
                                      std::chrono::milliseconds limit) {
    if (run_main_loop_until(done, limit)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited " << std::chrono::duration<double>(limit).count() << " s for "
                                         << what << ", which did not come";
}

::testing::AssertionResult wait_for_frame(GtkWidget* widget) {
    GdkFrameClock* found = widget != nullptr ? gtk_widget_get_frame_clock(widget) : nullptr;
    if (found == nullptr) {
        return ::testing::AssertionFailure() << "a frame was awaited of a widget that is in no shown window";
    }
    // The clock outlives the wait even where the frame takes the window down.
    const qel::ObjectRef clock = qel::ObjectRef::retain(found);
    bool painted = false;
    const gulong handler =
        g_signal_connect_swapped(clock.get(), "after-paint", G_CALLBACK(+[](bool* flag) { *flag = true; }), &painted);
    gdk_frame_clock_request_phase(clock.as<GdkFrameClock>(), GDK_FRAME_CLOCK_PHASE_PAINT);
    ::testing::AssertionResult result = wait_until("the next frame to be painted", [&] { return painted; });
    g_signal_handler_disconnect(clock.get(), handler);
    return result;
}

::testing::AssertionResult wait_for_idle() {
    bool ran = false;
    const guint idle = g_idle_add_full(
        G_PRIORITY_LOW,
        +[](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &ran, nullptr);
    ::testing::AssertionResult result = wait_until("an idle of the lowest priority to run", [&] { return ran; });
    if (!ran) g_source_remove(idle);
    return result;
}

::testing::AssertionResult wait_for_timer(std::chrono::milliseconds delay) {
    bool ran = false;
    const guint timer = g_timeout_add_full(
        G_PRIORITY_LOW, static_cast<guint>(delay.count()),
        +[](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &ran, nullptr);
    ::testing::AssertionResult result = wait_until(
        "a timer of " + std::to_string(delay.count()) + " ms to run", [&] { return ran; }, delay + kWaitLimit);
    if (!ran) g_source_remove(timer);
    return result;
}

}  // namespace qel_test
