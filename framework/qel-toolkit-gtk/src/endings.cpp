// How the application ends. The close button, the quit action, the signals a desktop or a terminal
// ends a program with (SIGTERM at logout, SIGHUP when its session goes, SIGINT from the keyboard)
// and the display going away all take the one quit: the application's "shutdown" then saves the
// open screen and the store writes it, and the launcher winds the rest down.

#include "qel_toolkit_gtk/app.hpp"

#include <glib-unix.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "qel/log.hpp"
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

void on_display_lost() {
    Ending& state = ending();
    if (!state.display_lost) {
        state.display_lost = true;
        QEL_LOG_WARN(kEndingsTarget, "the display went away: the program saves and quits");
    }
    quit_live_application();
}

}  // namespace

void quit_application(GApplication* application) { g_application_quit(application); }

void watch_endings(GApplication* application) {
    // Each run starts with nothing that ended it yet.
    Ending& state = ending();
    state.application.set(application);
    state.signal = 0;
    state.display_lost = false;
    if (std::exchange(state.watching, true)) return;
    for (int number : {SIGTERM, SIGHUP, SIGINT}) g_unix_signal_add(number, on_ending_signal, GINT_TO_POINTER(number));
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return;
    connect_guarded<void(GdkDisplay*, gboolean)>(display, "closed", [](GdkDisplay*, gboolean) { on_display_lost(); });
    (void)watch_x11_connection(display, on_display_lost);
}

void finish_ending() {
    const Ending& state = ending();
    if (state.signal != 0) {
        // Ended by the signal's own action, as whoever sent it expects to see.
        std::fflush(nullptr);
        ::signal(state.signal, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, state.signal);
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(state.signal);
    }
    // As GDK ends a program whose display went away.
    if (state.display_lost) std::exit(EXIT_FAILURE);
}

}  // namespace qel_toolkit_gtk
