#!/usr/bin/env python3
"""The keyboard and the menu as a person uses them: real key presses and clicks from the X server
(xdotool), not automation steps. Tab walks the home tiles and the tile reached wears the focus
ring; Ctrl+, opens the preferences, the primary menu (F10) opens About, and Ctrl+Q ends the program
while the preferences have the focus. The automation connection only watches."""

import subprocess
import time

from quindle_driver import (INSIDE_WINDOW, Program, frame, home_order, need_xdotool, press_in_window, run, unfiltered,
                            xdotool)

# A tile's padding around its content, the element its id names: the tile's edge lies this far out.
TILE_PADDING = 12
# How far in from the tile's edge the ring is looked for, and how much a pixel must change to count.
RING_BAND = 4
RING_CHANGE = 40


def program_windows(app):
    """The program's mapped top-level windows."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(app.process.pid), "--name", "."],
                           capture_output=True, text=True)
    return set(found.stdout.split())


def wait_for_windows(app, known, seconds):
    """The program's mapped windows that are not among `known`, once there are any or when
    `seconds` have passed (then none)."""
    deadline = time.monotonic() + seconds
    while True:
        new = program_windows(app) - known
        if new or time.monotonic() >= deadline:
            return new
        time.sleep(0.2)


def rgb_rows(shot, bottom, right):
    """Rows of (r, g, b) of a capture above `bottom` and left of `right`."""
    rows, bpp = unfiltered(shot, bottom, right)
    return [[tuple(line[i:i + 3]) for i in range(0, len(line), bpp)] for line in rows]


def unringed_sides(before, after, box):
    """The sides of `box` (left, top, right, bottom, in capture pixels) along which the band just
    inside the edge did not change from `before` to `after` over nearly its whole length: a focus
    ring changes all four."""
    left, top, right, bottom = box
    old, new = rgb_rows(before, bottom + 1, right + 1), rgb_rows(after, bottom + 1, right + 1)

    def changed(x, y):
        return sum(abs(p - q) for p, q in zip(old[y][x], new[y][x])) >= RING_CHANGE

    # The middle half of each side: the corners are rounded.
    rows = range(top + (bottom - top) // 4, bottom - (bottom - top) // 4)
    columns = range(left + (right - left) // 4, right - (right - left) // 4)
    sides = {
        "left": [any(changed(x, y) for x in range(left, left + RING_BAND)) for y in rows],
        "right": [any(changed(x, y) for x in range(right - RING_BAND, right)) for y in rows],
        "top": [any(changed(x, y) for y in range(top, top + RING_BAND)) for x in columns],
        "bottom": [any(changed(x, y) for y in range(bottom - RING_BAND, bottom)) for x in columns],
    }
    return [side for side, marks in sides.items() if sum(marks) < 0.9 * len(marks)]


def a_tabbed_tile_wears_the_focus_ring(binary):
    need_xdotool()
    with Program(binary) as app:
        app.wait_for("home", 60)
        # Tab walks the tiles shown, one stop each, in the grid's order: three presses reach the third.
        shown = set(app.mounted_ids())
        tile = [f"tile_{game}" for game in home_order() if f"tile_{game}" in shown][2]
        app.wait_for(tile, 60)
        # The pointer rests where it will be while the keys are pressed, so that only the focus differs.
        xdotool("mousemove", *map(str, INSIDE_WINDOW))
        before = app.settled_screenshot()
        # The tile's edge in capture pixels, once the window has settled: the element's frame in the
        # window's content, which is what the capture shows, widened by the tile's padding.
        x, y, width, height = frame(app, tile)
        box = (round(x) - TILE_PADDING, round(y) - TILE_PADDING,
               round(x + width) + TILE_PADDING, round(y + height) + TILE_PADDING)
        press_in_window("Tab", "Tab", "Tab")
        focused = app.step({"op": "assert_focused", "id": tile, "timeout_secs": 10})
        after = app.settled_screenshot()
        plain = unringed_sides(before, after, box)
        assert not plain, f"the tile reached by Tab shows no focus ring along its {', '.join(plain)} side"
        assert focused.get("ok"), f"the tile reached by Tab is not reported focused: {focused.get('error')}"


def the_menu_opens_preferences_and_about(binary):
    need_xdotool()
    with Program(binary) as app:
        app.wait_for("home", 60)
        # The main window first: a key sent before it is mapped reaches nothing.
        before = wait_for_windows(app, set(), 20)
        assert before, "the main window never showed"
        # F10 opens the menu in a window of its own. On a busy machine the first press can come
        # before the window takes keys; a person who sees no menu presses again.
        menu = set()
        for _ in range(4):
            press_in_window("F10")
            menu = wait_for_windows(app, before, 5)
            if menu:
                break
        assert menu, "F10 did not open the primary menu"
        press_in_window("Down", "Return")
        assert wait_for_windows(app, before | menu, 20), "About did not open from the primary menu"

    with Program(binary) as app:
        app.wait_for("home", 60)
        press_in_window("ctrl+comma")
        app.wait_for("language_picker")
        # The preferences window lies over the main window and has the keyboard now.
        press_in_window("ctrl+q")
        try:
            app.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise AssertionError("Ctrl+Q did not end the program from the preferences") from None


if __name__ == "__main__":
    run([a_tabbed_tile_wears_the_focus_ring, the_menu_opens_preferences_and_about])
