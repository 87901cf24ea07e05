#!/usr/bin/env python3
"""Dots and Boxes as a user meets it: it opens from its tile with its rules, a tapped line is drawn
and the computer answers, lines are drawn until a box is claimed, the pause card stops play, and
after the program is closed and started again the pause card shows over the same lines, boxes and
scores. Each screen on the way passes the accessibility audit."""

import re
import shutil
import tempfile
import time

from quindle_driver import Program, run, size

# A fixed seed makes the computer's random lines the same every run.
SEED = {"QEL_GAMES_SEED": "4242"}

YOUR_TURN = "Player 1's turn"
COMPUTER_TURN = "Computer's turn"

# The board locks for 0.6 seconds after every line; a tap inside the lock is refused.
LOCK = 0.8


def reads(app, value, wait):
    """Whether the board says `value` (its accessible value) within `wait` seconds."""
    step = {"op": "assert_value", "id": "dotsboxes_board", "value": value, "timeout_secs": wait}
    return app.step(step).get("ok")


def edge_middle(edge, width, height):
    """The middle of a line in board units: six dots a side on a square of min(0.9 w, h - 120), centred."""
    side = min(0.9 * width, max(height - 120, 0))
    cell = side / 5
    x0, y0 = (width - side) / 2, (height - side) / 2
    if edge < 30:
        column, row = edge % 5 + 0.5, edge // 5
    else:
        column, row = (edge - 30) // 5, (edge - 30) % 5 + 0.5
    return x0 + column * cell, y0 + row * cell


def box_centre(box, width, height):
    side = min(0.9 * width, max(height - 120, 0))
    cell = side / 5
    x0, y0 = (width - side) / 2, (height - side) / 2
    return (x0 + (box % 5 + 0.5) * cell) / width, (y0 + (box // 5 + 0.5) * cell) / height


def pixel(app, fx, fy):
    """The colour of the board at (fx, fy), fractions of its size, as #rrggbb: a check asked for a
    colour no pixel of the board has names the one it found."""
    step = {"op": "sample_pixel", "id": "dotsboxes_board", "x": fx, "y": fy, "color": "#010203", "tolerance": 0,
            "timeout_secs": 0.2}
    reply = app.step(step)
    found = re.search(r"#([0-9a-f]{6}) ≠", reply.get("error") or "")
    assert found, f"no pixel read: {reply!r}"
    return found.group(1)


def draw_line(app, edge, width, height):
    """Taps the middle of a line once the lock has passed, then waits for the computer's answer when
    the turn went to it."""
    time.sleep(LOCK)
    x, y = edge_middle(edge, width, height)
    for phase in ("began", "ended"):
        app.ok({"op": "touches", "id": "dotsboxes_board", "points": [[x, y]], "phase": phase})
    if reads(app, COMPUTER_TURN, 0.3):
        assert reads(app, YOUR_TURN, 15), "the computer did not answer"


def open_game(app):
    app.wait_for("tile_dotsboxes", 60)
    app.tap("tile_dotsboxes")
    app.wait_for("dotsboxes_board")


def dotsboxes_plays_pauses_and_is_restored(binary):
    data = tempfile.mkdtemp(prefix="quindle-e2e-dotsboxes-")
    try:
        with Program(binary, data_dir=data, extra_env=SEED) as app:
            open_game(app)
            app.wait_for("dotsboxes_help_done")
            app.audit("Dots and Boxes with its rules")
            app.tap("dotsboxes_help_done")
            app.ok({"op": "assert_missing", "id": "board_help_card"})
            assert reads(app, YOUR_TURN, 5), "the match does not start with the person"
            app.audit("Dots and Boxes board")
            width, height = size(app, "dotsboxes_board")
            fx, fy = box_centre(0, width, height)
            app.settled_screenshot()
            free_box = pixel(app, fx, fy)

            # One line: the turn goes to the computer, which answers with a line of its own.
            time.sleep(LOCK)
            x, y = edge_middle(0, width, height)
            for phase in ("began", "ended"):
                app.ok({"op": "touches", "id": "dotsboxes_board", "points": [[x, y]], "phase": phase})
            assert reads(app, COMPUTER_TURN, 2), "the line was not drawn"
            assert reads(app, YOUR_TURN, 15), "the computer did not answer"

            # The other sides of the top-left box: whoever closes it claims it.
            for edge in (5, 30, 31):
                draw_line(app, edge, width, height)
            app.settled_screenshot()
            claimed_box = pixel(app, fx, fy)
            assert claimed_box != free_box, f"the top-left box was not claimed (#{free_box})"
            board = app.settled_screenshot()

            app.tap("dotsboxes_pause")
            app.wait_for("board_pause_card")
            app.audit("Dots and Boxes pause card")
            app.ok({"op": "nav_back"})
            app.wait_for("tile_dotsboxes")

        with Program(binary, data_dir=data, extra_env=SEED) as again:
            open_game(again)
            again.wait_for("board_resume")
            again.ok({"op": "assert_missing", "id": "board_help_card"})
            again.tap("board_resume")
            again.ok({"op": "assert_missing", "id": "board_pause_card"})
            assert reads(again, YOUR_TURN, 5), "the restored match is not the person's to play"
            assert pixel(again, fx, fy) == claimed_box, "the claimed box was not kept"
            assert again.settled_screenshot() == board, "the restored board differs from the one left"
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    run([dotsboxes_plays_pauses_and_is_restored])
