#!/usr/bin/env python3
"""Mines as a user meets it, with the mouse and the keyboard: it opens from its tile with the
instructions, plants and lifts a flag by a long press, uncovers by Space and by a click, plants a
flag with F, keeps its clock running only while play is on screen, closes its pause card with
Escape, and comes back as it was left, its flag planted and its clock going on, after the program
is closed and started again. Each screen on the way passes the accessibility audit."""

import shutil
import tempfile
import time

from quindle_driver import Program, run

# A fixed seed lays the same field every run.
SEED = {"QEL_GAMES_SEED": "4242"}


def reads(app, element_id, value, wait=0.05):
    """Whether the element reads out the number `value` within `wait` seconds."""
    return app.step({"op": "assert_value", "id": element_id, "value": value, "timeout_secs": wait}).get("ok")


def clock_moves(app, wait=10):
    """Whether the window changes within `wait` seconds while nothing else on it moves: the clock
    ticked."""
    before = app.screenshot()
    deadline = time.monotonic() + wait
    while time.monotonic() < deadline:
        if app.screenshot() != before:
            return True
    return False


def clock_stands(app, seconds=1.6):
    """Whether the window stays as it is in every capture for `seconds` while nothing else on it
    moves: a clock that ran would have ticked. Standing still is only seen over time."""
    before = app.screenshot()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if app.screenshot() != before:
            return False
    return True


def open_mines(app):
    app.wait_for("tile_mines", 60)
    app.tap("tile_mines")
    app.wait_for("mi_board")


def mines_plays_pauses_and_is_restored(binary):
    data = tempfile.mkdtemp(prefix="quindle-e2e-mines-")
    try:
        with Program(binary, data_dir=data, extra_env=SEED) as app:
            open_mines(app)
            app.wait_for("mi_instructions_card")
            app.audit("Mines with its instructions")
            app.tap("mi_help_done")
            app.ok({"op": "assert_missing", "id": "mi_instructions_card"})
            app.audit("Mines board")
            assert reads(app, "mi_mines_left", 10, 5), "an Easy board has 10 mines"
            fresh = app.settled_screenshot()
            assert clock_stands(app), "the clock runs before the first reveal"
            # A long press on a covered cell plants a flag, and a second one lifts it: the field is
            # still covered everywhere, and the top left cell lies a little inside the grid's corner.
            app.long_press("mi_board", 0.2, 0.2)
            assert reads(app, "mi_mines_left", 9, 5), "a long press planted no flag"
            app.long_press("mi_board", 0.2, 0.2)
            assert reads(app, "mi_mines_left", 10, 5), "a second long press did not lift the flag"
            fresh = app.settled_screenshot()
            # Space uncovers the middle cell: the first reveal is always safe and opens a clearing.
            # The board holds the keyboard since the instructions closed; the keyboard goes to the
            # window under the pointer.
            app.press(" ", over="mi_board")
            spaced = app.settled_screenshot()
            assert spaced != fresh, "Space uncovered nothing"
            # A click on a corner cell.
            app.click_at("mi_board", 30, 30)
            # F plants a flag under the cursor, moved until it stands on a covered cell.
            for key in ["ArrowDown", "ArrowRight", "ArrowDown", "ArrowRight", "ArrowDown", "ArrowRight"]:
                app.press(key, "f")
                # Asked whether the count still stands, which holds at once on an uncovered cell:
                # only the planted flag costs the check's whole time.
                if not reads(app, "mi_mines_left", 10):
                    break
            assert reads(app, "mi_mines_left", 9), "F planted no flag"

            # The clock runs while the board is in play ...
            app.settled_screenshot()
            assert clock_moves(app), "the clock stands still in play"
            # ... and stands still under the pause card.
            app.tap("mi_pause")
            app.wait_for("mi_pause_menu")
            app.audit("Mines pause card")
            app.settled_screenshot()
            assert clock_stands(app, 2.5), "the clock ran under the pause card"
            app.tap("mi_resume")
            app.ok({"op": "assert_missing", "id": "mi_pause_menu"})
            # Escape pauses on the board and resumes on the pause card, whose Resume holds the focus.
            app.press("Escape", over="mi_board")
            app.wait_for("mi_pause_menu")
            app.press("Escape")
            assert app.step({"op": "assert_missing", "id": "mi_pause_menu", "timeout_secs": 5}).get("ok"), \
                "Escape did not close the pause card"

            app.tap("close_game")
            app.wait_for("tile_mines")

        with Program(binary, data_dir=data, extra_env=SEED) as again:
            open_mines(again)
            again.ok({"op": "assert_missing", "id": "mi_instructions_card"})
            assert reads(again, "mi_mines_left", 9, 5), "the flag was not kept"
            # The restored round goes on with its clock running.
            again.settled_screenshot()
            assert clock_moves(again), "the restored clock does not go on"
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    run([mines_plays_pauses_and_is_restored])
