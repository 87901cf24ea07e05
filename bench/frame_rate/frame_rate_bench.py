#!/usr/bin/env python3
"""Frames a second a person sees, for the program's games in motion and for the plainest GTK
programs that show a window-sized picture each frame (bench/frame_rate/anchor.c), measured the same
way: each runs on a virtual screen of its own of the size asked for, its window as large as the
screen, with the renderer asked for (GTK's default unless told), and the frames are counted as the
X server receives them (the damage reported to the window, bench/frame_rate/frame_count.c). A game
is opened as a person opens it and kept moving by real input through the X server (xdotool), as a
person plays it; the automation connection only finds where things are and starts the party games'
checks. The rate is that of the frames while the picture moves: a game whose motion is short (a
slide, a swap, a card turned) is given input again and again, and the pauses between its motions
are left out and shown beside the rate as the seconds it moved of those counted. Beside each rate:
the CPU time the process spent per frame, all its threads (the renderer's among them) and its main
thread alone. A span with too little motion to give a rate says so instead.

    bench/frame_rate/frame_rate_bench.py [path/to/quindle] [--seconds N] [--sizes 1920x1080,1280x800]
                                          [--renderer default|gl|cairo]
                                          [--only plain-whole,adw-kept,breakout,snakes,...]

Not a test: the figures depend on the machine and on what else runs on it. The program is run as a
user runs it: no LP_NUM_THREADS is set, nor a renderer unless --renderer names one."""

import argparse
import math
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


# A gap between two frames longer than this is a pause in the motion (a game waiting for the
# next input, a countdown's second, a click that only moves a cursor's frame), not a slow frame.
# A picture that moves at fewer than ten frames a second reads as too little motion to count.
MOTION_GAP = 0.1
# Less motion than this in a span gives no figure worth printing.
LEAST_MOTION_SECONDS, LEAST_MOTION_FRAMES = 1.0, 20


class Frames:
    """The times of the frames the X server receives for `window`, from now for at most `limit`
    seconds (bench/frame_rate/frame_count.c), read as they come."""

    def __init__(self, counter, window, limit):
        self.process = subprocess.Popen([counter, str(window), str(limit)], stdout=subprocess.PIPE, text=True)
        self.times = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            self.times.append(float(line))

    def close(self):
        self.process.terminate()
        self.process.wait()
        self.reader.join()


def mark(pid):
    """A span's end: the monotonic time (frame_count's clock), the CPU seconds of the process and of
    its main thread."""
    return time.monotonic(), cpu_seconds(pid), cpu_seconds(pid, pid)


class Figures:
    """What a span of frames gives: the frames a second while the picture moves (the pauses between
    motions left out), the share of the span in motion, and the CPU time per frame."""

    def __init__(self, times, start, stop):
        inside = [t for t in times if start[0] <= t < stop[0]]
        gaps = [later - earlier for earlier, later in zip(inside, inside[1:]) if later - earlier < MOTION_GAP]
        self.moving = sum(gaps)
        self.frames = len(inside)
        self.span = stop[0] - start[0]
        self.fps = len(gaps) / self.moving if self.moving else float("nan")
        per_frame = 1000 / self.frames if self.frames else float("nan")
        self.cpu, self.main = (stop[1] - start[1]) * per_frame, (stop[2] - start[2]) * per_frame
        self.enough = self.moving >= LEAST_MOTION_SECONDS and len(gaps) >= LEAST_MOTION_FRAMES

    def row(self, name, size):
        if not self.enough:
            return (f"{name:<22} {size:>10}      -  too little motion to count: {self.frames} frames, "
                    f"{self.moving:.1f} s moving of {self.span:.1f} s")
        moving = f"{self.moving:.1f}/{self.span:.1f}"
        return f"{name:<22} {size:>10} {self.fps:6.1f} {moving:>10} {self.cpu:13.1f} {self.main:14.1f}"


def count_frames(counter, pid, window, seconds, warm_up=1.0, keep_moving=None):
    """Counts the frames of `window` for `seconds` after `warm_up`, driving `keep_moving()`
    meanwhile (called again and again until the count ends)."""
    done = threading.Event()

    def drive():
        while not done.is_set():
            keep_moving()

    driver = None
    if keep_moving:
        driver = threading.Thread(target=drive, daemon=True)
        driver.start()
    frames = Frames(counter, window, warm_up + seconds + 5)
    try:
        time.sleep(warm_up)
        start = mark(pid)
        time.sleep(seconds)
        stop = mark(pid)
    finally:
        done.set()
        frames.close()
        if driver:
            driver.join()
    return Figures(frames.times, start, stop)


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

    def __init__(self, app, element, fy, low=0.2, high=0.8, click_every=None, place=None):
        window, left, top, width, height = place or app.where(element)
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
    keys = ["Left", "Left", "Right", "Right", "Up"] * 4

    def keep_moving():
        # The board changes only as the piece moves, so its rate is at most the keys': a held key
        # repeats 30 ms apart on most desktops, 33 moves a second. The keys come 12 ms apart, as
        # the other games' pointer steps do, faster than the display's frames, so that the rate
        # is the canvas's own; given by one xdotool so that starting it sets no pace of its own.
        xdotool("key", "--delay", "12", *keys)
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


def wander(window, x, y, rx, ry, seconds):
    """The pointer circled around (x, y) for `seconds`, a step every frame or so."""
    end = time.monotonic() + seconds
    turn = 0
    while time.monotonic() < end:
        move(window, x + rx * math.cos(turn / 9), y + ry * math.sin(turn / 9))
        turn += 1
        time.sleep(0.012)


def twentyfortyeight(app):
    app.open_from_tile("twentyfortyeight", "tf_canvas")
    app.dismiss_card("tf_instructions_card", "tf_help_done")
    app.pointer_to("tf_canvas")
    keys = ["Left", "Up", "Right", "Down"]
    turn = [0]

    def keep_moving():
        # A slide lasts 0.11 s: an arrow as each slide ends, as a person playing fast (or holding a
        # key) gives them; the four in turn always leave a move that slides something.
        xdotool("key", keys[turn[0] % len(keys)])
        turn[0] += 1
        time.sleep(0.11)
    return keep_moving


def matchthree(app):
    board = "mt_board"
    app.open_from_tile("matchthree", board)
    app.dismiss_card("mt_help", "mt_help_done")
    window, left, top, width, height = app.where(board)
    side = max(0.0, min(min(width, height) - 24, 560.0))
    cell = side / 7
    turn = [0]

    def keep_moving():
        # Neighbours dragged one onto the other across the board, as a person trying swaps: a swap
        # that makes a run clears and the board falls, one that does not swaps and goes back.
        row, column = divmod((turn[0] * 5) % 42, 6)
        turn[0] += 1
        x = left + (width - side) / 2 + (column + 0.5) * cell
        y = top + (height - side) / 2 + (row + 0.5) * cell
        move(window, x, y)
        xdotool("mousedown", "1")
        for step in range(1, 7):
            move(window, x + cell * step / 6, y)
            time.sleep(0.015)
        xdotool("mouseup", "1")
        time.sleep(0.3)
    return keep_moving


def solitaire(app):
    canvas = "sol_canvas"
    app.open_from_tile("solitaire", canvas)
    app.tap("sol_help_done")
    window, left, top, width, height = app.where(canvas)
    # The table's layout as the game lays it out (as in its end-to-end script): the last column's
    # face-up card on a fresh deal.
    c = min(max(0.025 * min(width, height), 6), 18)
    aw, ah = max(width - 2 * c, 60), max(height - 2 * c, 60)
    upright = min(aw / 7.72, ah / 8.4, 124)
    wide_w = min(aw / 10.56, ah / 6.608, 124)
    wide = wide_w > 1.04 * upright
    w = wide_w if wide else upright
    g, h = 0.12 * w, 1.4 * w
    if wide:
        x0 = (width - (2 * 0.3 * w + 8 * g + 9 * w)) / 2 + w + g + 0.3 * w
        top_row = c
    else:
        x0 = (width - 7 * w - 6 * g) / 2
        top_row = c + 1.22 * h
    x = left + x0 + 6 * (w + g) + w / 2
    y = top + top_row + 6 * 0.13 * h + h / 2
    # The deal flies in first.
    time.sleep(2.0)

    def keep_moving():
        # The last column's card picked up and carried about the table, then put back where it
        # was, as a person weighing where a card goes: the card follows the pointer.
        move(window, x, y)
        xdotool("mousedown", "1")
        wander(window, x - 2.5 * w, y - 0.5 * h, 2.5 * w, 1.5 * h, 2.0)
        move(window, x, y)
        time.sleep(0.05)
        xdotool("mouseup", "1")
        time.sleep(0.1)
    return keep_moving


def minigolf(app):
    board = "minigolf_board"
    app.open_from_tile("minigolf", board)
    app.wait_for("minigolf_help_done")
    app.tap("minigolf_help_done")
    app.ok({"op": "assert_missing", "id": "board_help_card"})
    window, left, top, width, height = app.where(board)
    scale = min(width / 9.75, height / 21.2)
    ball = (left + width / 2, top + height / 2 + 5 * scale)
    # A turn starts with a moment in which no putt is taken.
    time.sleep(1.0)

    def keep_moving():
        # The ball held and the pull swung about below it, as a person aims before a putt: the aim
        # follows the pointer. Let go over the ball, no putt is taken: a putt rolls the ball for a
        # second or two and then waits for the computer's turn.
        move(window, *ball)
        xdotool("mousedown", "1")
        wander(window, ball[0], ball[1] + 2 * scale, 1.5 * scale, 1.2 * scale, 2.0)
        move(window, *ball)
        time.sleep(0.05)
        xdotool("mouseup", "1")
        time.sleep(0.1)
    return keep_moving


def blockblast(app):
    canvas = "bb_canvas"
    app.open_from_tile("blockblast", canvas)
    app.dismiss_card("bb_instructions_card", "bb_help_done")
    window, left, top, width, height = app.where(canvas)
    # The board and tray as the game lays them out (as in its end-to-end script).
    avail_h, avail_w = max(height - 24 - 18, 40), max(width - 24, 40)
    side = min(avail_h / 1.41, avail_w, 460)
    board_x = left + (width - side) / 2
    board_y = top + max(avail_h - side - 0.41 * side, 0) / 2 + 12
    slot = (board_x + 1.5 * side / 3, board_y + side + 18 + 0.41 * side / 2)
    # The tray drops in first.
    time.sleep(0.8)

    def keep_moving():
        # The tray's middle piece picked up and carried over the board, where its shadow shows
        # where it would land, then taken back to the tray: the piece follows the pointer.
        move(window, *slot)
        xdotool("mousedown", "1")
        wander(window, board_x + side / 2, board_y + side / 2, side / 3, side / 3, 2.0)
        move(window, *slot)
        time.sleep(0.05)
        xdotool("mouseup", "1")
        # It flies back into its slot, and takes no press until it is there.
        time.sleep(0.5)
    return keep_moving


def memory(app):
    board = "memory_board"
    app.open_from_tile("memory", board)
    app.wait_for("memory_help_done")
    app.tap("memory_help_done")
    app.ok({"op": "assert_missing", "id": "memory_help"})
    window, left, top, width, height = app.where(board)
    side = max(0.0, min((width - 12) / 4, (height - 12) / 8, 120.0))
    x0, y0 = left + (width - 4 * side) / 2, top + (height - 8 * side) / 2

    def centre(card):
        row, column = (1, card + 1) if card < 3 else ((card - 3) // 4 + 2, (card - 3) % 4 + 1) if card < 27 else (
            8, card - 26)
        shift = 0.5 if row in (1, 8) else 0.0
        return x0 + (column - 1 + shift + 0.5) * side, y0 + (row - 0.5) * side
    turn = [0]

    def keep_moving():
        # Card after card clicked as it turns, as a person looking for pairs: each turns over,
        # a pair that does not match turns back, and the computer turns its own in its turn
        # (clicks then change nothing).
        move(window, *centre((turn[0] * 7) % 30))
        turn[0] += 1
        xdotool("click", "1")
        time.sleep(0.35)
    return keep_moving


def chess(app):
    board = "chess_board"
    app.open_from_tile("chess", board)
    app.wait_for("chess_untimed")
    # Two people at one board: no computer moves in the middle of the drag.
    app.tap("chess_opponent", fx=0.75)
    app.tap("chess_untimed")
    app.ok({"op": "assert_missing", "id": "chess_menu"})
    window, left, top, width, height = app.where(board)
    band = min(max(0.07 * height, 20.0), 34.0)
    side = min(width, max(height - 2 * band, 0.0), 720.0)
    step = side / 8
    knight = (left + (width - side) / 2 + 6.5 * step, top + (height - side) / 2 + 7.5 * step)

    def keep_moving():
        # White's knight picked up and carried about the board, then set down where it stood, as a
        # person weighing a move: the piece follows the pointer.
        move(window, *knight)
        xdotool("mousedown", "1")
        wander(window, knight[0] - 2 * step, knight[1] - 2.5 * step, 2 * step, 1.5 * step, 2.0)
        move(window, *knight)
        time.sleep(0.05)
        xdotool("mouseup", "1")
        time.sleep(0.1)
    return keep_moving


def pipes(app):
    board = "pp_board"
    app.open_from_tile("pipes", board)
    app.tap("pp_help_done")
    window, left, top, width, height = app.where(board)
    side = max(0.0, min(min(width, height) - 16, 560.0))
    size = 5
    cell = side / size
    turn = [0]

    def keep_moving():
        # Tile after tile clicked as the last one's turn ends (0.16 s), as a person trying the
        # pieces: each click turns its tile a quarter.
        row, column = divmod((turn[0] * 7) % (size * size), size)
        turn[0] += 1
        move(window, left + (width - side) / 2 + (column + 0.5) * cell, top + (height - side) / 2 + (row + 0.5) * cell)
        xdotool("click", "1")
        time.sleep(0.16)
    return keep_moving


STEPS = [(-1, -1), (-1, 0), (-1, 1), (0, -1), (0, 1), (1, -1), (1, 0), (1, 1)]


def flipped(board, square, player):
    """The squares a disc of `player` on `square` turns over, by Flip Side's rules."""
    if square in board:
        return []
    row, column = divmod(square, 8)
    turned = []
    for dr, dc in STEPS:
        line, r, c = [], row + dr, column + dc
        while 0 <= r < 8 and 0 <= c < 8 and board.get(r * 8 + c) == 1 - player:
            line.append(r * 8 + c)
            r, c = r + dr, c + dc
        if line and 0 <= r < 8 and 0 <= c < 8 and board.get(r * 8 + c) == player:
            turned += line
    return turned


def flipside(app):
    board_id = "fs_board"
    app.open_from_tile("flipside", board_id)
    app.wait_for("fs_help_done")
    app.tap("fs_help_done")
    app.ok({"op": "assert_missing", "id": "fs_help"})
    # A new game for two people at one board, so that every move is one given here: the mode's
    # list opens in a popup window of its own, its second row is "Two players".
    app.tap("fs_pause")
    app.wait_for("fs_pause_menu")
    app.tap("fs_new_game")
    app.wait_for("fs_new_card")
    before = len(app.windows())
    app.tap("fs_mode")
    deadline = time.monotonic() + 5
    while len(app.windows()) <= before and time.monotonic() < deadline:
        time.sleep(0.05)
    popup = app.windows()[-1]
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(popup)], capture_output=True,
                              text=True).stdout
    popup_size = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
    move(popup, int(popup_size["WIDTH"]) / 2, int(popup_size["HEIGHT"]) / 2 + 0.5 * 37)
    xdotool("click", "1")
    while len(app.windows()) > before and time.monotonic() < deadline + 5:
        time.sleep(0.05)
    for _ in range(3):
        app.tap("fs_start")
        if app.step({"op": "assert_missing", "id": "fs_new_card", "timeout_secs": 3}).get("ok"):
            break
    app.ok({"op": "assert_missing", "id": "fs_new_card"})
    window, left, top, width, height = app.where(board_id)
    side = max(0.0, min(min(width, height) - 16, 560.0))
    cell = side / 8
    board = {27: 1, 28: 0, 35: 0, 36: 1}
    turn = [0, 0]  # the side to move (0 black), the moves made

    def keep_moving():
        # A move as the last one's discs have turned (0.4 s), both sides played from here by the
        # rules: the disc is placed and its lines turn over.
        player = turn[0]
        legal = [square for square in range(64) if flipped(board, (square * 11 + turn[1]) % 64, player)]
        if not legal:
            turn[0] = 1 - player
            if not any(flipped(board, square, turn[0]) for square in range(64)):
                time.sleep(0.4)  # the game is over: nothing more moves
            return
        square = (legal[0] * 11 + turn[1]) % 64
        for each in flipped(board, square, player):
            board[each] = player
        board[square] = player
        turn[0], turn[1] = 1 - player, turn[1] + 1
        move(window, left + (width - side) / 2 + (square % 8 + 0.5) * cell,
             top + (height - side) / 2 + (square // 8 + 0.5) * cell)
        xdotool("click", "1")
        time.sleep(0.42)
    return keep_moving


GAMES = {
    "breakout": (breakout, {"QEL_GAMES_SEED": "5252"}),
    "pool": (pool, {"QEL_GAMES_SEED": "4242"}),
    "sirtet": (sirtet, {"QEL_GAMES_SEED": "5050"}),
    "fruitmerge": (fruitmerge, {"QEL_GAMES_SEED": "7211"}),
    "buttonsoccer": (buttonsoccer, {"QEL_GAMES_SEED": "4242"}),
    "twentyfortyeight": (twentyfortyeight, {"QEL_GAMES_SEED": "4242"}),
    "matchthree": (matchthree, {"QEL_GAMES_SEED": "5454"}),
    "solitaire": (solitaire, {"QEL_GAMES_SEED": "4242"}),
    "minigolf": (minigolf, {"QEL_GAMES_SEED": "4242"}),
    "blockblast": (blockblast, {"QEL_GAMES_SEED": "5151"}),
    "memory": (memory, {"QEL_GAMES_SEED": "4242"}),
    "chess": (chess, {"QEL_GAMES_SEED": "5757"}),
    "pipes": (pipes, {"QEL_GAMES_SEED": "15"}),
    "flipside": (flipside, {"QEL_GAMES_SEED": "4242"}),
}

# The party games: the home screen offers them only while its player filter is on, and nothing in
# the program turns it on yet, so each is shown by its registered check in the program's test host
# (the automation step "run_tests", as their end-to-end scripts run them). The check plays for a few
# seconds by itself; the span counted runs from its instructions closed to its pause card shown,
# with real input meanwhile as a person adds it. The check's own captures (its shots, rendered and
# encoded on the main thread) fall inside the span and cost it frames: these rates are a floor.
# Each: the check's name, the board, the instructions' button, the pause card, and what keeps it
# moving.


def place_now(app, window, element):
    """(window, x, y, width, height) of an element as it lies now, without waiting for the screen to
    stand still (a party game's never does)."""
    data = app.ok({"op": "assert_frame", "id": element})["data"]
    return window, data["surface_x"], data["surface_y"], data["width"], data["height"]


def steer_by_arrows(app, window, board):
    # The arrows are the second seat's keys: a second person steering while the check steers the
    # first.
    _, left, top, width, height = place_now(app, window, board)
    move(window, left + width / 2, top + height / 2)
    keys = ["Up", "Right", "Down", "Left"]
    turn = [0]

    def keep_moving():
        xdotool("keydown", keys[turn[0] % 4])
        time.sleep(0.3)
        xdotool("keyup", keys[turn[0] % 4])
        turn[0] += 1
    return keep_moving


def sweep_board(app, window, board):
    # The pointer over the field, as a person's hand follows the play.
    return Sweep(app, board, 0.5, place=place_now(app, window, board))


PARTY = {
    "snakes": ("snakes-steers-by-keys-and-joystick-and-pauses", "snakes_board", "snakes_help_done",
               "snakes_menu", steer_by_arrows),
    "paintfight": ("paintfight-a-steers-by-keys-and-joystick-then-pauses", "paintfight_board",
                   "paintfight_help_done", "paintfight_menu", steer_by_arrows),
    "basketball": ("basketball-throws-and-pauses", "basketball_board", "basketball_help_done", "basketball_menu",
                   sweep_board),
    "fruitduel": ("fruitduel-plays-pauses-and-reopens", "fruitduel_board", "fruitduel_help_done",
                  "board_pause_card", sweep_board),
    "moles": ("moles-a-plays-a-point-and-pauses", "moles_board", "moles_help_done", "moles_menu", sweep_board),
}

# Not measured: Mines, Sudoku, Tic-Tac-Toe, Dots and Boxes, Charades, Same Thing and Impostor change
# only where a click or key lands and otherwise stand still: their frame rate is the input's.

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


def measure_party(binary, counter, name, width, height):
    case, board, help_done, pause, moving = PARTY[name]
    with Program(binary) as app:
        app.wait_for("home", 60)
        pid = app.process.pid
        window = window_of(pid)
        fill_screen(window, width, height)
        listed = [test["name"] for test in app.ok({"op": "tests"})["data"]]
        if case not in listed:
            raise RuntimeError(f"no registered check {case}")
        frames = Frames(counter, window, 120)
        done = threading.Event()
        driver = None
        try:
            # The first step starts the run and answers that it runs; the check then plays by itself.
            app.step({"op": "run_tests", "filter": [case], "shots": "never", "timeout_secs": 0.1})
            # The check closes the instructions at once: the span starts once the board shows
            # without them.
            app.wait_for(board, 30)
            app.ok({"op": "assert_missing", "id": help_done, "timeout_secs": 30})
            start = mark(pid)
            keep_moving = moving(app, window, board)

            def drive():
                while not done.is_set():
                    keep_moving()
            driver = threading.Thread(target=drive, daemon=True)
            driver.start()
            app.wait_for(pause, 60)
            stop = mark(pid)
        finally:
            done.set()
            if driver:
                driver.join()
            frames.close()
        # The run's report, once the check has finished.
        deadline = time.monotonic() + 60
        while not app.step({"op": "run_tests", "filter": [case], "timeout_secs": 1}).get("ok"):
            if time.monotonic() > deadline:
                break
        return Figures(frames.times, start, stop)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("binary", nargs="?", default=os.path.join(ROOT, "build", "src", "quindle"))
    parser.add_argument("--seconds", type=float, default=6.0)
    parser.add_argument("--sizes", default="1920x1080,1280x800")
    parser.add_argument("--renderer", choices=["default", "gl", "cairo"], default="default",
                        help="GTK's renderer for the program and the anchors alike (GSK_RENDERER)")
    parser.add_argument("--only", default="", help="anchors and games to measure (anchor names: plain-whole, ...)")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "dbus-daemon", "cc", "pkg-config"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is needed")
    if args.renderer == "default":
        os.environ.pop("GSK_RENDERER", None)
    else:
        os.environ["GSK_RENDERER"] = args.renderer
    only = set(filter(None, args.only.split(",")))
    work = tempfile.mkdtemp(prefix="quindle-frame-rate-")
    try:
        anchor, counter = build_helpers(work)
        print(f"renderer: {os.environ.get('GSK_RENDERER', 'GTK default')}; fps while the picture moves, "
              f"the seconds it moved of those counted, CPU per frame")
        print(f"{'what':<22} {'size':>10} {'fps':>6} {'moving s':>10} {'cpu ms/frame':>13} {'main ms/frame':>14}")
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
                    figures = measure_anchor(anchor, counter, kind, frame, width, height, args.seconds)
                    print(figures.row("anchor " + name, size), flush=True)
                for name in [*GAMES, *PARTY]:
                    if only and name not in only:
                        continue
                    try:
                        if name in PARTY:
                            figures = measure_party(args.binary, counter, name, width, height)
                        else:
                            figures = measure_game(args.binary, counter, name, width, height, args.seconds)
                        print(figures.row(name, size), flush=True)
                    except Exception as error:  # noqa: BLE001 - one game that fails leaves the others measured
                        print(f"{name:<22} {size:>10} failed: {type(error).__name__}: {error}", flush=True)
            finally:
                display.close()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
