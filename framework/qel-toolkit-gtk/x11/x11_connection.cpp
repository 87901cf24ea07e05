#include "../src/x11_connection.hpp"

#include <X11/Xlib.h>
#include <gdk/x11/gdkx.h>

#include "qel/log.hpp"

namespace qel_toolkit_gtk {

namespace {

void (*g_connection_lost)() = nullptr;

// Xlib's handler of a broken connection, for every display of the process. GDK's own ends the
// program on the spot (_exit), which loses what the player did since the last save; this one only
// reports it, and Xlib goes on to the display's exit handler below. It may come again, for a
// request the program makes on the broken connection while it saves.
int report_broken_connection(Display* display) {
    QEL_LOG_WARN("qel_toolkit_gtk::display", "the connection to the X server {} broke",
                 display != nullptr ? DisplayString(display) : "");
    return 0;
}

// Xlib calls this with the display unlocked, so the program may save from here; the ending ends
// the process before it returns. Returning leaves the display marked broken: Xlib answers every
// later request at once with nothing.
void on_connection_lost(Display*, void*) {
    if (g_connection_lost != nullptr) g_connection_lost();
}

}  // namespace

bool watch_x11_connection(GdkDisplay* display, void (*lost)()) {
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return false;
    g_connection_lost = lost;
    XSetIOErrorHandler(report_broken_connection);
    XSetIOErrorExitHandler(gdk_x11_display_get_xdisplay(display), on_connection_lost, nullptr);
    return true;
}

}  // namespace qel_toolkit_gtk
