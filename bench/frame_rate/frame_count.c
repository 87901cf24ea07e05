/* Watches the frames the X server receives for one window, as a person's screen would show them:
 * every report of damage to the window, those that come within a few milliseconds of each other
 * taken as one frame (a frame may reach the server as several requests). Prints the time each frame
 * began (CLOCK_MONOTONIC seconds, the clock a caller's monotonic time reads) on a line of its own as
 * it comes, so that the caller counts the frames of whatever span it chooses afterwards: a span of
 * fixed length, or one that ends when a game stops on its own.
 *   frame_count WINDOW-ID SECONDS */
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s WINDOW-ID SECONDS\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    int event_base = 0, error_base = 0;
    if (display == NULL || !XDamageQueryExtension(display, &event_base, &error_base)) {
        fprintf(stderr, "no display with the damage extension\n");
        return 1;
    }
    const Window window = (Window)strtoul(argv[1], NULL, 0);
    const double end = now() + atof(argv[2]);
    XDamageCreate(display, window, XDamageReportRawRectangles);
    XSync(display, False);
    Time last = 0;
    int seen = 0;
    while (now() < end) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != event_base + XDamageNotify) continue;
            const XDamageNotifyEvent* damage = (const XDamageNotifyEvent*)&event;
            if (!seen || damage->timestamp - last > 4) {
                printf("%.4f\n", now());
                fflush(stdout);
            }
            seen = 1;
            last = damage->timestamp;
        }
        struct pollfd ready = {ConnectionNumber(display), POLLIN, 0};
        poll(&ready, 1, 5);
    }
    return 0;
}
