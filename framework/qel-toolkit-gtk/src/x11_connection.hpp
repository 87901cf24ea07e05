#pragma once
// The X server's connection as the application's endings see it (x11/x11_connection.cpp, compiled
// on its own: Xlib's headers define names such as None and Status as macros, which would reach the
// sources batched after it).

#include <gdk/gdk.h>

namespace qel_toolkit_gtk {

// When the display is an X server's: from now on a broken connection to it (the server ended or
// went away) calls `lost` on the thread that met it, where GDK would end the program at once;
// when `lost` returns, the program goes on and whatever it then asks of the server does nothing.
// False for another display.
bool watch_x11_connection(GdkDisplay* display, void (*lost)());

}  // namespace qel_toolkit_gtk
