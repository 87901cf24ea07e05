#!/usr/bin/env bash
# Time to the first painted home grid and resident memory after it, for the program and, measured
# the same way, for a bare GTK 4 + libadwaita window and for the plainest home grid GTK can show: a
# header bar over a scrolling flow box of 18 tiles, each a ready-made 132 x 132 texture and a
# caption, with no drawing, no texts to look up and no framework. Runs under its own Xvfb. Beside the wall time
# it reports the CPU time the process spent up to that point (the time its threads ran, counted by
# the scheduler in nanoseconds), which a machine busy with other work disturbs far less, and the proportional set size beside the resident one.
#
# All three are timed from outside, as a person sees them: from the start of the process to the
# first frame of its window that the X server shows (the first damage to the window whose pixels are
# not all one colour, which passes over the background the server paints as the window is mapped).
# The program is measured as a user starts it, with no automation server.
#
# A second line times the program through its automation connection, as the end-to-end scripts
# see it (wait for the first tile, then a screenshot), against the grid capturing itself after its
# first frame. That path also counts what the automation server itself does before it answers:
# it waits 300 ms before it listens, and the screenshot renders a frame of its own.
#
# The program's figures are given as ratios to the plain grid's, all measured in the same run (a
# median of 8 runs each unless told otherwise).
#   tools/startup-bench.sh [path/to/quindle] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
program="${1:-build/src/quindle}"
runs="${2:-8}"
[[ -x "$program" ]] || { echo "no program at $program (build the quindle target)" >&2; exit 1; }
if [[ -z "${QUINDLE_BENCH_INNER:-}" ]]; then
    exec env QUINDLE_BENCH_INNER=1 xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- "$0" "$@"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The bare window: an empty libadwaita application window. With QUINDLE_BENCH_CAPTURE set, once its
# first frame is painted it captures itself as the program's screenshot step does (a snapshot of
# the window rendered to a texture, encoded as PNG and then base64) and says so, for the comparison
# through the automation connection, where both sides pay for the same capture. With
# QUINDLE_BENCH_GRID set it shows the plain grid instead: what any home screen of picture tiles
# costs before its own work.
cat >"$work/bare.c" <<'C'
#include <adwaita.h>
#include <stdio.h>
static GtkWidget* plain_tile(int index) {
    enum { kSide = 132 };
    guchar* pixels = g_malloc(kSide * kSide * 4);
    for (int p = 0; p < kSide * kSide; p++) {
        pixels[4 * p] = (guchar)(p * 7 + index * 40);
        pixels[4 * p + 1] = (guchar)(p / kSide * 2);
        pixels[4 * p + 2] = (guchar)(index * 13);
        pixels[4 * p + 3] = 255;
    }
    GBytes* bytes = g_bytes_new_take(pixels, kSide * kSide * 4);
    GdkTexture* texture = gdk_memory_texture_new(kSide, kSide, GDK_MEMORY_DEFAULT, bytes, kSide * 4);
    g_bytes_unref(bytes);
    GtkWidget* picture = gtk_picture_new_for_paintable(GDK_PAINTABLE(texture));
    g_object_unref(texture);
    gtk_widget_set_size_request(picture, kSide, kSide);
    gtk_picture_set_can_shrink(GTK_PICTURE(picture), FALSE);
    gtk_widget_set_overflow(picture, GTK_OVERFLOW_HIDDEN);
    GtkWidget* tile = gtk_box_new(GTK_ORIENTATION_VERTICAL, 18);
    gtk_widget_add_css_class(tile, "tile");
    gtk_box_append(GTK_BOX(tile), picture);
    char caption[16];
    snprintf(caption, sizeof caption, "Game %d", index + 1);
    gtk_box_append(GTK_BOX(tile), gtk_label_new(caption));
    return tile;
}
static GtkWidget* plain_grid(void) {
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css,
        ".tile { background: #1e1e2e; border-radius: 14px; padding: 12px; }"
        ".tile picture { border-radius: 10px; } .tile label { font-weight: 600; font-size: 17px; }", -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* header = adw_header_bar_new();
    adw_header_bar_set_title_widget(ADW_HEADER_BAR(header), adw_window_title_new("Games", NULL));
    adw_header_bar_pack_end(ADW_HEADER_BAR(header), gtk_button_new_from_icon_name("emblem-system-symbolic"));
    gtk_box_append(GTK_BOX(column), header);
    GtkWidget* flow = gtk_flow_box_new();
    gtk_flow_box_set_min_children_per_line(GTK_FLOW_BOX(flow), 4);
    gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(flow), GTK_SELECTION_NONE);
    for (int i = 0; i < 18; i++) gtk_flow_box_append(GTK_FLOW_BOX(flow), plain_tile(i));
    GtkWidget* scroll = gtk_scrolled_window_new();
    gtk_widget_set_vexpand(scroll, TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroll), flow);
    gtk_box_append(GTK_BOX(column), scroll);
    return column;
}
static void capture(GtkWidget* window) {
    int width = gtk_widget_get_width(window), height = gtk_widget_get_height(window);
    GdkPaintable* paintable = gtk_widget_paintable_new(window);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, snapshot, width, height);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    GskRenderer* renderer = gtk_native_get_renderer(gtk_widget_get_native(window));
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, NULL);
    GBytes* png = gdk_texture_save_to_png_bytes(texture);
    g_free(g_base64_encode(g_bytes_get_data(png, NULL), g_bytes_get_size(png)));
    g_bytes_unref(png);
    g_object_unref(texture);
    gsk_render_node_unref(node);
    g_object_unref(paintable);
}
static void painted(GdkFrameClock* clock, gpointer window) {
    g_signal_handlers_disconnect_by_func(clock, painted, window);
    capture(GTK_WIDGET(window));
    printf("painted\n");
    fflush(stdout);
}
static void mapped(GtkWidget* window, gpointer unused) {
    (void)unused;
    g_signal_connect(gtk_widget_get_frame_clock(window), "after-paint", G_CALLBACK(painted), window);
}
static void activate(GApplication* app, gpointer unused) {
    (void)unused;
    GtkWidget* window = adw_application_window_new(GTK_APPLICATION(app));
    gtk_window_set_default_size(GTK_WINDOW(window), 960, 720);
    if (g_getenv("QUINDLE_BENCH_GRID") != NULL)
        adw_application_window_set_content(ADW_APPLICATION_WINDOW(window), plain_grid());
    if (g_getenv("QUINDLE_BENCH_CAPTURE") != NULL) g_signal_connect(window, "map", G_CALLBACK(mapped), NULL);
    gtk_window_present(GTK_WINDOW(window));
}
int main(int argc, char** argv) {
    AdwApplication* app = adw_application_new("org.example.BareWindow", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(app, "activate", G_CALLBACK(activate), NULL);
    return g_application_run(G_APPLICATION(app), argc, argv);
}
C
# shellcheck disable=SC2046
cc -O2 -o "$work/bare" "$work/bare.c" $(pkg-config --cflags --libs libadwaita-1)

# The observer: starts a program and waits, on the X server, for its window's first frame. It
# follows every window the program creates, from before it is mapped, and on each damage reads the
# process's figures at once, then keeps them only if the window's pixels are not all one colour
# (the server's own fill of a newly mapped window is one colour). It prints the seconds since the
# start, the CPU seconds, VmRSS KiB and Pss KiB, and ends the program.
cat >"$work/first_frame.c" <<'C'
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
static pid_t child;
static void give_up(int signal) {
    (void)signal;
    if (child > 0) kill(child, SIGKILL);
    _exit(1);
}
static double now(void) {
    struct timespec at;
    clock_gettime(CLOCK_MONOTONIC, &at);
    return at.tv_sec + at.tv_nsec / 1e9;
}
static long field_kib(const char* path, const char* name) {
    FILE* file = fopen(path, "r");
    char line[256];
    long value = 0;
    while (file && fgets(line, sizeof line, file))
        if (strncmp(line, name, strlen(name)) == 0) value = atol(line + strlen(name));
    if (file) fclose(file);
    return value;
}
// The time the process's threads have run, from the scheduler's own count in nanoseconds, which
// is finer than the clock ticks of /proc/<pid>/stat (10 ms here, a tenth of what is measured).
// Without that count the ticks are read.
static double cpu_seconds(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
    DIR* tasks = opendir(path);
    if (!tasks) return -1;
    double seconds = 0;
    int counted = 0;
    for (struct dirent* task; (task = readdir(tasks)) != NULL;) {
        if (task->d_name[0] == '.') continue;
        char file[96];
        snprintf(file, sizeof file, "/proc/%d/task/%s/schedstat", (int)pid, task->d_name);
        FILE* stat = fopen(file, "r");
        unsigned long long ran = 0;
        if (stat && fscanf(stat, "%llu", &ran) == 1) {
            seconds += ran / 1e9;
            ++counted;
        }
        if (stat) fclose(stat);
    }
    closedir(tasks);
    if (counted > 0) return seconds;
    char text[1024];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE* file = fopen(path, "r");
    if (!file) return -1;
    size_t got = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[got] = 0;
    char* after = strrchr(text, ')');
    unsigned long user = 0, sys = 0;
    if (!after || sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &sys) != 2) return -1;
    return (double)(user + sys) / sysconf(_SC_CLK_TCK);
}
static int one_colour(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return 1;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return 1;
    const unsigned long first = XGetPixel(image, 0, 0);
    int uniform = 1;
    for (int y = 0; y < image->height && uniform; y += 3)
        for (int x = 0; x < image->width; x += 3)
            if (XGetPixel(image, x, y) != first) { uniform = 0; break; }
    XDestroyImage(image);
    return uniform;
}
int main(int argc, char** argv) {
    Display* display = XOpenDisplay(NULL);
    int damage_event, damage_error;
    if (!display || !XDamageQueryExtension(display, &damage_event, &damage_error) || argc < 2) {
        fprintf(stderr, "first_frame: needs an X display with the damage extension and a program\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    signal(SIGALRM, give_up);
    alarm(60);
    const double start = now();
    child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify) {
            XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
        } else if (event.type == damage_event + XDamageNotify) {
            const XDamageNotifyEvent* damage = (const XDamageNotifyEvent*)&event;
            const double seconds = now() - start, cpu = cpu_seconds(child);
            char path[64];
            snprintf(path, sizeof path, "/proc/%d/status", (int)child);
            const long rss = field_kib(path, "VmRSS:");
            snprintf(path, sizeof path, "/proc/%d/smaps_rollup", (int)child);
            const long pss = field_kib(path, "Pss:");
            XDamageSubtract(display, damage->damage, None, None);
            if (cpu < 0) break;
            if (!one_colour(display, damage->drawable)) {
                printf("%.4f %.4f %ld %ld\n", seconds, cpu, rss, pss);
                break;
            }
        }
    }
    fflush(stdout);
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
    return 0;
}
C
# shellcheck disable=SC2046
cc -O2 -o "$work/first_frame" "$work/first_frame.c" $(pkg-config --cflags --libs x11 xdamage)

python3 - "$program" "$work" "$runs" <<'PY'
import json, os, re, socket, statistics, subprocess, sys, time

program, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
token = "startup-bench"

def first_tile():
    """The id of the home grid's first tile, read from the shell's home order."""
    with open("src/include/quindle/games.hpp", encoding="utf-8") as table:
        order = re.search(r"kHomeOrder = \{(.*?)\};", table.read(), re.S)
    if not order:
        raise SystemExit("no home order in src/include/quindle/games.hpp")
    return "tile_" + re.findall(r"GameKind::(\w+)", order.group(1))[0]

waited_tile = first_tile()

def field_kib(path, name):
    with open(path) as lines:
        for line in lines:
            if line.startswith(name):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    """The time the process's threads have run: the scheduler's count in nanoseconds, else the
    clock ticks of /proc/<pid>/stat."""
    total, counted = 0, 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                total += int(stat.read().split()[0])
                counted += 1
        except (OSError, ValueError, IndexError):
            pass
    if counted:
        return total / 1e9
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

def usage(pid):
    """(CPU seconds so far, VmRSS KiB, Pss KiB) of a running process."""
    return cpu_seconds(pid), field_kib(f"/proc/{pid}/status", "VmRSS:"), field_kib(f"/proc/{pid}/smaps_rollup", "Pss:")

def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]

def bare_env(grid=False, capture=False):
    env = dict(os.environ)
    if grid:
        env["QUINDLE_BENCH_GRID"] = "1"
    if capture:
        env["QUINDLE_BENCH_CAPTURE"] = "1"
    return env

def program_env(run, port=None):
    home = f"{work}/home{run}"
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_DATA_HOME=f"{home}/data",
               QEL_APP_ID=f"org.tollivar.QuindleBench{run}", GSETTINGS_BACKEND="memory")
    if port is not None:
        env.update(QELSCRIPT_PORT=str(port), QELSCRIPT_TOKEN=token)
    else:
        env.pop("QELSCRIPT_PORT", None)
        env.pop("QELSCRIPT_TOKEN", None)
    return env

def first_frame(command, env):
    """(seconds, CPU seconds, VmRSS KiB, Pss KiB) at the first frame the X server shows."""
    seen = subprocess.run([f"{work}/first_frame"] + command, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True, check=False)
    fields = seen.stdout.split()
    if seen.returncode != 0 or len(fields) != 4:
        raise SystemExit(f"{command[0]} showed no frame")
    return float(fields[0]), float(fields[1]), int(fields[2]), int(fields[3])

def bare_captured(grid=False):
    start = time.monotonic()
    child = subprocess.Popen([f"{work}/bare"], stdout=subprocess.PIPE, text=True,
                             env=bare_env(grid=grid, capture=True))
    try:
        if child.stdout.readline().strip() != "painted":
            raise SystemExit("the bare window ended before painting")
        return (time.monotonic() - start,) + usage(child.pid)
    finally:
        child.terminate()
        child.wait()

def quindle_driven(run):
    port = free_port()
    start = time.monotonic()
    child = subprocess.Popen([program], env=program_env(run, port), stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    try:
        while True:
            if child.poll() is not None:
                raise SystemExit("the program ended before its home grid showed")
            try:
                connection = socket.create_connection(("127.0.0.1", port))
                break
            except OSError:
                time.sleep(0.005)
        lines = connection.makefile("rw")
        # The grid is up once its first tile has a frame (the grid lays its tiles out together);
        # the capture answers after it is painted. The bare window makes the same capture before
        # it reports.
        for step in ({"op": "wait_for", "id": waited_tile, "timeout_secs": 60},
                     {"op": "screenshot", "name": "home", "timeout_secs": 60}):
            lines.write(json.dumps({"token": token, "step": step}) + "\n")
            lines.flush()
            if not json.loads(lines.readline()).get("ok"):
                raise SystemExit(f"step {step['op']} failed")
        painted = time.monotonic() - start
        connection.close()
        return (painted,) + usage(child.pid)
    finally:
        child.terminate()
        child.wait()

def report(name, samples):
    times, cpu, memory, pss = ([sample[i] for sample in samples] for i in range(4))
    print(f"{name:8} first frame median {statistics.median(times) * 1000:7.0f} ms "
          f"(min {min(times) * 1000:.0f}), CPU median {statistics.median(cpu) * 1000:6.0f} ms, "
          f"RSS median {statistics.median(memory) / 1024:6.1f} MiB, Pss median {statistics.median(pss) / 1024:6.1f} MiB")
    return statistics.median(times), statistics.median(memory), statistics.median(cpu), statistics.median(pss)

# The three are run in turn, round by round, so that a machine whose speed changes during the run
# changes all three alike.
samples = {"bare": [], "grid": [], "quindle": [], "grid, captured": [], "quindle, driven": []}
for run in range(runs):
    samples["bare"].append(first_frame([f"{work}/bare"], bare_env()))
    samples["grid"].append(first_frame([f"{work}/bare"], bare_env(grid=True)))
    samples["quindle"].append(first_frame([program], program_env(run)))
    samples["grid, captured"].append(bare_captured(grid=True))
    samples["quindle, driven"].append(quindle_driven(runs + run))

print("Seen from outside, to the first frame on the screen:")
bare = report("bare", samples["bare"])
grid = report("grid", samples["grid"])
quindle = report("quindle", samples["quindle"])
# The goal is the plain grid: any home screen of picture tiles with captions costs that much over
# a bare window before it does any work of its own.
print(f"ratio    time {quindle[0] / grid[0]:.2f}x, CPU {quindle[2] / grid[2]:.2f}x, "
      f"memory {quindle[1] / grid[1]:.2f}x (target 1.1x each); Pss {quindle[3] / grid[3]:.2f}x (of the plain grid)")
print(f"bare     time {quindle[0] / bare[0]:.2f}x, CPU {quindle[2] / bare[2]:.2f}x, "
      f"memory {quindle[1] / bare[1]:.2f}x; the grid {grid[0] / bare[0]:.2f}x, {grid[2] / bare[2]:.2f}x, "
      f"{grid[1] / bare[1]:.2f}x (of the bare window)")
print("Through the automation connection, to a screenshot of the first tiles (the grid captures itself):")
grid_captured = report("grid", samples["grid, captured"])
driven = report("quindle", samples["quindle, driven"])
print(f"ratio    time {driven[0] / grid_captured[0]:.2f}x, CPU {driven[2] / grid_captured[2]:.2f}x, "
      f"memory {driven[1] / grid_captured[1]:.2f}x (the server waits 300 ms before it listens)")
PY
