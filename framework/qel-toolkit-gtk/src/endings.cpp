// How the application ends. The close button, the quit action and the signals a desktop or a
// terminal ends a program with (SIGTERM at logout, SIGHUP when its session goes, SIGINT from the
// keyboard) take the one quit: the application's "shutdown" then saves the open screen and the
// store writes it, and the launcher winds the rest down. The display going away cannot wait for
// that quit: GTK would go on painting frames on the dead connection until the main loop got there,
// and the renderer can fault on them, taking the unsaved game with it. So that ending saves, writes
// the store and ends the process on the spot, before the main loop runs again.

#include "qel_toolkit_gtk/app.hpp"

#include <glib-unix.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "qel/log.hpp"
#include "qel/panic.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "x11_connection.hpp"

namespace qel_toolkit_gtk {

namespace {

constexpr const char* kEndingsTarget = "qel_toolkit_gtk::endings";

// UI thread only; never destroyed, since it is read while the process ends.
struct Ending {
    WeakRef application;
    // The first signal that asked the program to end, raised again once it wound down; 0 for none.
    int signal = 0;
    bool display_lost = false;
    // The ending of a lost display is under way: what it does may meet the dead connection again.
    bool ending_at_once = false;
    // The signals and the display are watched once per process, for every run.
    bool watching = false;
};
Ending& ending() {
    static Ending* state = new Ending();
    return *state;
}

void quit_live_application() {
    if (ObjectRef live = ending().application.lock()) quit_application(live.as<GApplication>());
}

// The source stays: a second signal (SIGHUP and SIGTERM both come as a session ends) meets the
// quit already under way rather than the signal's default action in the middle of the saving.
gboolean on_ending_signal(gpointer data) {
    ffi_guard([&] {
        const int number = GPOINTER_TO_INT(data);
        Ending& state = ending();
        if (state.signal == 0) {
            state.signal = number;
            const char* name = sigabbrev_np(number);
            QEL_LOG_INFO(kEndingsTarget, "SIG{} asked the program to end: it saves and quits",
                         name != nullptr ? name : "?");
        }
        quit_live_application();
    });
    return G_SOURCE_CONTINUE;
}

// Ends the process as the run's ending calls for, at once: by the signal that asked first, else
// with the failure status GDK gives a program whose display went away.
[[noreturn]] void end_process() {
    const Ending& state = ending();
    std::fflush(nullptr);
    if (state.signal != 0) {
        ::signal(state.signal, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, state.signal);
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(state.signal);
    }
    std::_Exit(EXIT_FAILURE);
}

// What the quit's "shutdown" and the launcher's wind-down would do, short of closing the windows
// (GTK's own work on a display that is gone): the open screen saves (WillTerminate), the store
// writes it, the run reports its end (DidExit, "Clean exit"), and the process ends without running
// its exit handlers and destructors, which would reach GTK and the renderer on the dead display.
[[noreturn]] void end_at_once() {
    if (std::optional<std::string> failure = qel::catch_all([] { emit_shutdown(); }))
        QEL_LOG_ERROR(kEndingsTarget, "saving as the display went away failed: {}", *failure);
    (void)qel_part_preferences::flush_for_exit();
    (void)qel::catch_all(
        [] { emit_event(qel_core::kAppTarget, native_event::lifecycle(qel_core::lifecycle::Phase::DidExit)); });
    end_process();
}

void on_display_lost() {
    Ending& state = ending();
    if (state.ending_at_once) return;
    if (!state.display_lost) {
        state.display_lost = true;
        QEL_LOG_WARN(kEndingsTarget, "the display went away: the program saves and quits");
    }
    // Off the UI thread nothing of the app can be saved here: the UI thread takes the quit.
    if (!g_main_context_is_owner(g_main_context_default())) {
        quit_live_application();
        return;
    }
    state.ending_at_once = true;
    // In the middle of a tree call the screens are not to be reached: the ending runs as that call
    // returns, and the quit stands behind it.
    if (qel_core::tree::has_tree()) {
        qel_core::tree::defer([] { end_at_once(); });
        quit_live_application();
        return;
    }
    end_at_once();
}

}  // namespace

void quit_application(GApplication* application) { g_application_quit(application); }

void watch_endings(GApplication* application) {
    // Each run starts with nothing that ended it yet.
    Ending& state = ending();
    state.application.set(application);
    state.signal = 0;
    state.display_lost = false;
    state.ending_at_once = false;
    if (std::exchange(state.watching, true)) return;
    for (int number : {SIGTERM, SIGHUP, SIGINT}) g_unix_signal_add(number, on_ending_signal, GINT_TO_POINTER(number));
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return;
    connect_guarded<void(GdkDisplay*, gboolean)>(display, "closed", [](GdkDisplay*, gboolean) { on_display_lost(); });
    (void)watch_x11_connection(display, on_display_lost);
}

void finish_ending() {
    const Ending& state = ending();
    // Ended by the signal's own action, as whoever sent it expects to see.
    if (state.signal != 0) end_process();
    // As GDK ends a program whose display went away.
    if (state.display_lost) std::exit(EXIT_FAILURE);
}

}  // namespace qel_toolkit_gtk
