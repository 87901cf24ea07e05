#!/usr/bin/env python3
"""Frames a second a person sees, for the program's games in motion and for the plainest GTK
programs that show a window-sized picture each frame (bench/frame_rate/anchor.c), measured the same
way: each runs on a virtual screen of its own of the size asked for, its window as large as the
screen, with GTK's default renderer, and the frames are counted as the X server receives them (the
damage reported to the window, bench/frame_rate/frame_count.c). A game is opened from its tile and
kept moving by real input through the X server (xdotool), as a person plays it; the automation
connection only finds where things are. Beside each rate: the CPU time the process spent per frame,
all its threads (the renderer's among them) and its main thread alone.

    bench/frame_rate/frame_rate_bench.py [path/to/quindle] [--seconds N] [--sizes 1920x1080,1280x800]
                                          [--only plain-whole,adw-kept,breakout,...]

The games are those whose tiles the home screen shows; the party games stay hidden behind its
player filter.

Not a test: the figures depend on the machine and on what else runs on it. The program is run as a
user runs it: no LP_NUM_THREADS or renderer is set unless the environment sets one."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from quindle_driver import Program, VirtualDisplay, xdotool  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def build_helpers(folder):
    """Compiles the anchor and the frame counter into `folder`."""
    def flags(*packages):
        return subprocess.run(["pkg-config", "--cflags", "--libs", *packages], check=True, capture_output=True,
                              text=True).stdout.split()
    anchor = os.path.join(folder, "anchor")
    count = os.path.join(folder, "frame_count")
    subprocess.run(["cc", "-O2", "-o", anchor, os.path.join(HERE, "anchor.c"), *flags("libadwaita-1")], check=True)
    subprocess.run(["cc", "-O2", "-o", count, os.path.join(HERE, "frame_count.c"), *flags("x11", "xdamage")],
                   check=True)
    return anchor, count


def cpu_seconds(pid, task=None):
    path = f"/proc/{pid}/task/{task}/stat" if task else f"/proc/{pid}/stat"
    with open(path) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def window_of(pid, timeout=30):
    """The visible top-level window of a process (GTK names its process on each window)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], capture_output=True,
                               text=True).stdout.split()
        if found:
            return found[-1]
        time.sleep(0.1)
    raise RuntimeError(f"no window of process {pid}")


def count_frames(counter, pid, window, seconds, warm_up=1.0, keep_moving=None):
    """Counts frames of `window` for `seconds` after `warm_up`, driving `keep_moving()` meanwhile
    (called again and again until the count ends); returns (fps, ms of CPU per frame for the
    process, for its main thread)."""
    done = threading.Event()

    def drive():
        while not done.is_set():
            keep_moving()

    driver = None
    if keep_moving:
        driver = threading.Thread(target=drive, daemon=True)
        driver.start()
    time.sleep(warm_up)
    process_before, main_before = cpu_seconds(pid), cpu_seconds(pid, pid)
    out = subprocess.run([counter, window, str(seconds)], check=True, capture_output=True, text=True).stdout
    process_after, main_after = cpu_seconds(pid), cpu_seconds(pid, pid)
    done.set()
    if driver:
        driver.join()
    frames, counted = out.split()
    frames, counted = int(frames), float(counted)
    per_frame = (lambda cpu: 1000 * cpu / frames) if frames else (lambda cpu: float("nan"))
    return frames / counted, per_frame(process_after - process_before), per_frame(main_after - main_before)


def fill_screen(window, width, height):
    """Without a window manager the window is placed and sized by hand, as large as the screen."""
    xdotool("windowmove", window, "0", "0")
    xdotool("windowsize", window, str(width), str(height))
    time.sleep(1.0)


# Games: how each is opened and set in motion, and what input keeps it moving. -----------------

def move(window, x, y):
    xdotool("mousemove", "--window", str(window), str(round(x)), str(round(y)))


class Sweep:
    """The pointer swept to and fro across an element, a step every frame or so."""

    def __init__(self, app, element, fy, low=0.2, high=0.8, click_every=None):
        window, left, top, width, height = app.where(element)
        self.window, self.left, self.top, self.width, self.height = window, left, top, width, height
        self.fy, self.low, self.high = fy, low, high
        self.click_every = click_every
        self.step = 0
        self.last_click = time.monotonic()

    def __call__(self):
        phase = (self.step % 120) / 60
        share = phase if phase <= 1 else 2 - phase
        x = self.left + (self.low + (self.high - self.low) * share) * self.width
        y = self.top + self.fy * self.height
        move(self.window, x, y)
        self.step += 1
        if self.click_every and time.monotonic() - self.last_click > self.click_every:
            xdotool("click", "1")
            self.last_click = time.monotonic()
        time.sleep(0.012)


def breakout(app):
    app.open_from_tile("breakout", "bk_canvas")
    app.dismiss_card("bk_instructions_card", "bk_help_done")
    # The paddle follows the pointer in the lower half; a click launches the ball, and again after
    # a life is lost.
    app.tap("bk_canvas", 0.5, 0.85)
    return Sweep(app, "bk_canvas", 0.85, click_every=1.5)


def sirtet(app):
    app.open_from_tile("sirtet", "st_canvas")
    app.wait_for("st_instructions_card")
    app.tap("st_help_done")
    app.pointer_to("st_canvas")
    keys = ["Left", "Left", "Right", "Right", "Up"]
    turn = [0]

    def keep_moving():
        # The board changes only as the piece moves: keys as fast as a held key repeats.
        xdotool("key", keys[turn[0] % len(keys)])
        turn[0] += 1
        time.sleep(0.03)
    return keep_moving


def fruitmerge(app):
    board = "fruitmerge_board"
    app.open_from_tile("fruitmerge", board)
    app.dismiss_card("board_help_card", "fruitmerge_help_done")
    window, left, top, width, height = app.where(board)
    scale = min(0.909 * width / 731, 0.555 * height / 903)
    across = (width - 731 * scale) / 2
    drops = [365, 250, 480, 300, 420, 200, 530, 330]
    turn = [0]

    def keep_moving():
        # Aimed by a drag across the jar and let go: the fruit falls, rolls and merges.
        x = drops[turn[0] % len(drops)]
        turn[0] += 1
        y = top + 0.305 * height + 30 * scale
        move(window, left + across + (731 - x) * scale, y)
        xdotool("mousedown", "1")
        for step in range(1, 7):
            aim = (731 - x) + (2 * x - 731) * step / 6
            move(window, left + across + aim * scale, y)
            time.sleep(0.015)
        xdotool("mouseup", "1")
        time.sleep(0.5)
    return keep_moving


def pool(app):
    app.open_from_tile("pool", "pool_board")
    app.wait_for("pool_help_done")
    app.tap("pool_help_done")
    window, left, top, width, height = app.where("pool_board")
    scale = min(width / 360, height / 560)

    def at(x, y):
        return (left + (width - 360 * scale) / 2 + x * scale, top + (height - 560 * scale) / 2 + y * scale)

    def keep_moving():
        # The pointer circles the table: the cue follows it while a shot is aimed, and between the
        # shots the balls roll; a drag back from the cue ball's place takes the shot when it is
        # the person's turn.
        x, y = at(180, 410)
        move(window, x, y)
        xdotool("mousedown", "1")
        for step in range(1, 17):
            move(window, x + 2 * scale * step / 16, y + 100 * scale * step / 16)
            time.sleep(0.015)
        xdotool("mouseup", "1")
        end = time.monotonic() + 2.0
        turn = 0
        while time.monotonic() < end:
            px, py = at(180 + 120 * ((turn % 40) / 20 - 1), 300)
            move(window, px, py)
            turn += 1
            time.sleep(0.012)
    return keep_moving


def buttonsoccer(app):
    board = "buttonsoccer_board"
    app.open_from_tile("buttonsoccer", board)
    app.wait_for("buttonsoccer_help_done")
    app.tap("buttonsoccer_help_done")
    window, left, top, width, height = app.where(board)
    scale = min(width / 21.5, height / 47.5)

    def at(x, y):
        return round(left + width / 2 + x * scale), round(top + height / 2 - y * scale)

    def keep_moving():
        # A disc of the person's team dragged back and let go; the discs fly and the computer
        # answers. Drags refused while others move change nothing.
        for disc in [(6.0, -12.0), (-6.0, -12.0), (0.0, -18.0), (0.0, -6.0)]:
            x0, y0 = at(*disc)
            x1, y1 = at(disc[0], disc[1] - 3.5)
            move(window, x0, y0)
            xdotool("mousedown", "1")
            for step in range(1, 13):
                move(window, x0 + (x1 - x0) * step / 12, y0 + (y1 - y0) * step / 12)
                time.sleep(0.015)
            xdotool("mouseup", "1")
            time.sleep(0.6)
    return keep_moving


GAMES = {
    "breakout": (breakout, {"QEL_GAMES_SEED": "5252"}),
    "pool": (pool, {"QEL_GAMES_SEED": "4242"}),
    "sirtet": (sirtet, {"QEL_GAMES_SEED": "5050"}),
    "fruitmerge": (fruitmerge, {"QEL_GAMES_SEED": "7211"}),
    "buttonsoccer": (buttonsoccer, {"QEL_GAMES_SEED": "4242"}),
}

ANCHORS = [("plain", "whole"), ("plain", "kept"), ("adw", "whole"), ("adw", "kept")]


def measure_anchor(anchor, counter, kind, frame, width, height, seconds):
    process = subprocess.Popen([anchor, frame, kind, str(width), str(height)], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        window = window_of(process.pid)
        fill_screen(window, width, height)
        return count_frames(counter, process.pid, window, seconds)
    finally:
        process.terminate()
        process.wait()


def measure_game(binary, counter, name, width, height, seconds):
    opener, env = GAMES[name]
    with Program(binary, extra_env=env) as app:
        app.wait_for("home", 60)
        window = window_of(app.process.pid)
        fill_screen(window, width, height)
        keep_moving = opener(app)
        return count_frames(counter, app.process.pid, window, seconds, warm_up=1.5, keep_moving=keep_moving)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("binary", nargs="?", default=os.path.join(ROOT, "build", "src", "quindle"))
    parser.add_argument("--seconds", type=float, default=6.0)
    parser.add_argument("--sizes", default="1920x1080,1280x800")
    parser.add_argument("--only", default="", help="anchors and games to measure (anchor names: plain-whole, ...)")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "dbus-daemon", "cc", "pkg-config"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is needed")
    only = set(filter(None, args.only.split(",")))
    work = tempfile.mkdtemp(prefix="quindle-frame-rate-")
    try:
        anchor, counter = build_helpers(work)
        print(f"{'what':<22} {'size':>10} {'fps':>6} {'cpu ms/frame':>13} {'main ms/frame':>14}")
        for size in args.sizes.split(","):
            width, height = map(int, size.split("x"))
            display = VirtualDisplay(screen=f"{width}x{height}x24")
            os.environ["DISPLAY"] = display.name
            os.environ.pop("WAYLAND_DISPLAY", None)
            try:
                for kind, frame in ANCHORS:
                    name = f"{kind}-{frame}"
                    if only and name not in only:
                        continue
                    fps, cpu, main_cpu = measure_anchor(anchor, counter, kind, frame, width, height, args.seconds)
                    print(f"{'anchor ' + name:<22} {size:>10} {fps:6.1f} {cpu:13.1f} {main_cpu:14.1f}", flush=True)
                for name in GAMES:
                    if only and name not in only:
                        continue
                    try:
                        fps, cpu, main_cpu = measure_game(args.binary, counter, name, width, height, args.seconds)
                        print(f"{name:<22} {size:>10} {fps:6.1f} {cpu:13.1f} {main_cpu:14.1f}", flush=True)
                    except Exception as error:  # noqa: BLE001 - one game that fails leaves the others measured
                        print(f"{name:<22} {size:>10} failed: {type(error).__name__}: {error}", flush=True)
            finally:
                display.close()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
