#!/usr/bin/env python3
"""Dots and Boxes as a user meets it, played with the mouse and the keyboard through the X server: it
opens from its tile with its rules, the corner cards sit whole inside the window, a clicked line is
drawn and the computer answers, the pause card closes by Enter on its Resume, lines are drawn until
a box is claimed, and after the program is closed and started again the pause card shows over the
same lines, boxes and scores. Each screen on the way passes the accessibility audit."""

import shutil
import tempfile
import time

from quindle_driver import Program, run

# A fixed seed makes the computer's random lines the same every run.
SEED = {"QEL_GAMES_SEED": "4242"}

YOUR_TURN = "Player 1's turn"
COMPUTER_TURN = "Computer's turn"

# The person's lines are drawn in this colour, free ones in white. The board locks for 0.6 seconds of
# its clock after every line (and at the start): a click inside the lock is refused and draws nothing.
YOUR_LINE = "#ff5f57"


def reads(app, value, wait):
    """Whether the board says `value` (its accessible value) within `wait` seconds."""
    return app.shows_value("dotsboxes_board", value, wait)


def grid(width, height):
    """(cell, x0, y0) in board units: six dots a side on a square of min(0.9 w, (h - 120) / 1.064),
    centred, so that the dots (a radius of 0.16 cell) keep 60 clear above and below."""
    side = min(0.9 * width, max(height - 120, 0) / 1.064)
    return side / 5, (width - side) / 2, (height - side) / 2


def board_size(app):
    _, _, _, width, height = app.where("dotsboxes_board")
    return width, height


def edge_middle(edge, width, height):
    """The middle of a line in board units."""
    cell, x0, y0 = grid(width, height)
    if edge < 30:
        column, row = edge % 5 + 0.5, edge // 5
    else:
        column, row = (edge - 30) // 5, (edge - 30) % 5 + 0.5
    return x0 + column * cell, y0 + row * cell


def box_centre(box, width, height):
    cell, x0, y0 = grid(width, height)
    return (x0 + (box % 5 + 0.5) * cell) / width, (y0 + (box // 5 + 0.5) * cell) / height


# Behind a free box, the band of player 1 (index 0, to move first); a claimed box in its owner's
# colour, the computer's or player 1's.
FREE_BOX = "#ffe7e6"
OWNER_COLOURS = ("#ff5f57", "#00c2f0")


def shows(app, fx, fy, colour):
    """Whether the board shows `colour` at (fx, fy), fractions of its size (a passing check answers
    at once, a failing one takes its whole time)."""
    step = {"op": "sample_pixel", "id": "dotsboxes_board", "x": fx, "y": fy, "color": colour, "tolerance": 8,
            "timeout_secs": 0.2}
    return bool(app.step(step).get("ok"))


def click_line(app, edge, width, height, timeout=30):
    """Clicks the middle of a line until the board shows it drawn in the person's colour: a click
    inside the lock is refused, and one on a line already drawn changes nothing."""
    x, y = edge_middle(edge, width, height)
    deadline = time.monotonic() + timeout
    while True:
        app.click_at("dotsboxes_board", x, y)
        step = {"op": "sample_pixel", "id": "dotsboxes_board", "x": x / width, "y": y / height,
                "color": YOUR_LINE, "tolerance": 24, "timeout_secs": 1}
        if app.step(step).get("ok"):
            return
        assert time.monotonic() < deadline, f"line {edge} was never drawn"


def draw_line(app, edge, width, height):
    """Draws a line, then waits for the computer's answer when the turn went to it."""
    click_line(app, edge, width, height)
    assert reads(app, YOUR_TURN, 15), "the computer did not answer"


def open_game(app):
    app.open_from_tile("dotsboxes", "dotsboxes_board")


def cards_inside(app, width, height):
    """Whether the canvas's left and right edges show the board's light band or its background at the
    middle of the corner cards' rows, not a card's dark rim or face: a card that hangs past the edge
    is cut by the window."""
    for x, y in ((1, 26.5), (width - 2, 26.5), (1, height - 26.5), (width - 2, height - 26.5)):
        # Player 1's band (255, 231, 230) and colour (255, 95, 87) both lie within 80 of this; the
        # cards' rim (0, 0, 0) and face (47, 51, 62) do not.
        step = {"op": "sample_pixel", "id": "dotsboxes_board", "x": x / width, "y": y / height, "color": "#ffa0a0",
                "tolerance": 80, "timeout_secs": 0.2}
        if not app.step(step).get("ok"):
            return False
    return True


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
            width, height = board_size(app)
            fx, fy = box_centre(0, width, height)
            app.settled_screenshot()
            assert shows(app, fx, fy, FREE_BOX), "the top-left box does not show free"
            assert cards_inside(app, width, height), "a corner card is cut by the window's edge"

            # One line: the turn goes to the computer, which answers with a line of its own.
            click_line(app, 0, width, height)
            assert reads(app, COMPUTER_TURN, 2), "the line did not pass the turn"
            assert reads(app, YOUR_TURN, 15), "the computer did not answer"

            # The pause button stops play; Enter on the card's Resume, which holds the focus, goes on.
            app.tap("dotsboxes_pause")
            app.wait_for("board_pause_card")
            app.press("Enter", over="board_pause_card")
            app.ok({"op": "assert_missing", "id": "board_pause_card"})

            # The other sides of the top-left box: whoever closes it claims it.
            for edge in (5, 30, 31):
                draw_line(app, edge, width, height)
            app.settled_screenshot()
            claimed_box = next((colour for colour in OWNER_COLOURS if shows(app, fx, fy, colour)), None)
            assert claimed_box, "the top-left box was not claimed"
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
            assert shows(again, fx, fy, claimed_box), "the claimed box was not kept"
            assert again.settled_screenshot() == board, "the restored board differs from the one left"
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    run([dotsboxes_plays_pauses_and_is_restored])
