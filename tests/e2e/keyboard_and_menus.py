#!/usr/bin/env python3
"""The keyboard and the menu as a person uses them: real key presses and clicks from the X server
(xdotool), not automation steps. Tab and Enter open 2048 from the home screen, the arrows play it,
Escape pauses and resumes it; Ctrl+, opens the preferences, the primary menu (F10) opens About, and
Ctrl+Q ends the program while the preferences have the focus. The automation connection only
watches."""

import shutil
import subprocess
import time

from quindle_driver import Program, Skip, run

ARROWS = ["Left", "Up", "Right", "Down"]
# Inside the main window, which a virtual display without a window manager puts at its corner.
INSIDE_WINDOW = (360, 420)


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def press(*keys):
    """Real key presses, to the window under the pointer (no window manager hands out focus)."""
    xdotool("mousemove", *map(str, INSIDE_WINDOW))
    for key in keys:
        xdotool("key", key)
        time.sleep(0.25)


def need_xdotool():
    if shutil.which("xdotool") is None:
        raise Skip("xdotool is not installed")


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


def the_keyboard_opens_and_plays_2048(binary):
    need_xdotool()
    with Program(binary) as app:
        app.wait_for("tile_twentyfortyeight", 60)
        # 2048 is the third tile: Tab walks the tiles, one stop each, and Enter opens the one reached.
        press("Tab", "Tab", "Tab", "Return")
        app.wait_for("tf_canvas")
        # A first visit (a fresh data folder): the instructions come up, late on a busy machine.
        app.dismiss_card("tf_instructions_card", "tf_help_done")
        # A click on the board gives it the keyboard; the arrows move until two tiles merge.
        xdotool("mousemove", *map(str, INSIDE_WINDOW), "click", "1")
        score = 0
        for move in range(80):
            press(ARROWS[move % len(ARROWS)])
            score = app.read_number("tf_score", 0)
            if score > 0:
                break
        assert score > 0, "the arrow keys never merged two tiles"
        press("Escape")
        app.wait_for("tf_pause_menu")
        press("Escape")
        app.ok({"op": "assert_missing", "id": "tf_pause_menu"})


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
            press("F10")
            menu = wait_for_windows(app, before, 5)
            if menu:
                break
        assert menu, "F10 did not open the primary menu"
        press("Down", "Return")
        assert wait_for_windows(app, before | menu, 20), "About did not open from the primary menu"

    with Program(binary) as app:
        app.wait_for("home", 60)
        press("ctrl+comma")
        app.wait_for("language_picker")
        # The preferences window lies over the main window and has the keyboard now.
        press("ctrl+q")
        try:
            app.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise AssertionError("Ctrl+Q did not end the program from the preferences") from None


if __name__ == "__main__":
    run([the_keyboard_opens_and_plays_2048, the_menu_opens_preferences_and_about])
