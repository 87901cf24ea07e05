#!/usr/bin/env python3
"""Button Soccer as a user meets it, played with the mouse and the keyboard through the X server: it
opens from its tile with its rules, a team A disc dragged backwards with the mouse is flicked and the
turn goes to the computer, which answers with a shot of its own; the pause card closes by Enter on
its Resume; paused again, the program is closed, and started again on the same data it shows the
pause card over the same board. Each screen on the way passes the accessibility audit."""

import shutil
import tempfile
import time

from quindle_driver import Program, run, wait_until

# A fixed seed fixes the kick-off formation, so the disc dragged stands where the script expects it.
SEED = {"QEL_GAMES_SEED": "4242"}

YOUR_TURN = "Player 1's turn"
COMPUTER_TURN = "Computer's turn"

# Nothing can be flicked for the first 0.7 s of a match's clock and 0.6 s after a shot.

# The formations of buttonsoccer/formations.json chosen by the seed (4242 | 1 = 4243, and 4243 mod 5
# is 3): team A's second disc stands at (6, -12) in board units.
DISC = (6.0, -12.0)
# Where it is dragged to: 3.5 units straight down, a strong shot upwards.
PULL = (6.0, -15.5)
# The disc's face in player 1's colour, between the star and the rim: 0.65 units left of its centre.
FACE = (DISC[0] - 0.65, DISC[1])
PLAYER_1_DISC = "#ff5f57"


def reads(app, value, wait):
    """Whether the board says `value` (its accessible value) within `wait` seconds."""
    return app.shows_value("buttonsoccer_board", value, wait)


def on_board(point, width, height):
    """A board point in the canvas's pixels: the whole 21.5 × 47.5 view fitted, centred, y up."""
    scale = min(width / 21.5, height / 47.5)
    return width / 2 + point[0] * scale, height / 2 - point[1] * scale


def shows(app, point, colour, width, height):
    """Whether the board shows `colour` at a board point now."""
    x, y = on_board(point, width, height)
    step = {"op": "sample_pixel", "id": "buttonsoccer_board", "x": x / width, "y": y / height, "color": colour,
            "tolerance": 12, "timeout_secs": 0.2}
    return bool(app.step(step).get("ok"))


def flick(app, width, height):
    """Drags the disc back with the mouse until it flies: a drag inside the match's opening pause
    (0.7 s of frames, longer on a slow machine) is refused and changes nothing."""
    assert shows(app, FACE, PLAYER_1_DISC, width, height), "the disc is not where the formation puts it"
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        app.drag_at("buttonsoccer_board", on_board(DISC, width, height), on_board(PULL, width, height))
        if wait_until(lambda: not shows(app, FACE, PLAYER_1_DISC, width, height), 2):
            return
    raise AssertionError("the disc never left its place")


def open_game(app):
    app.open_from_tile("buttonsoccer", "buttonsoccer_board")


def buttonsoccer_flicks_pauses_and_is_restored(binary):
    data = tempfile.mkdtemp(prefix="quindle-e2e-buttonsoccer-")
    try:
        with Program(binary, data_dir=data, extra_env=SEED) as app:
            open_game(app)
            app.wait_for("buttonsoccer_help_done")
            app.audit("Button Soccer with its rules")
            app.tap("buttonsoccer_help_done")
            app.ok({"op": "assert_missing", "id": "board_help_card"})
            assert reads(app, YOUR_TURN, 5), "the match does not start with the person"
            app.audit("Button Soccer board")

            # The disc pressed with the mouse and drawn back: it flies, and once everything has
            # stopped the computer is to shoot, then the person again.
            _, _, _, width, height = app.where("buttonsoccer_board")
            flick(app, width, height)
            assert reads(app, COMPUTER_TURN, 20), "the flick did not pass the turn"
            assert reads(app, YOUR_TURN, 25), "the computer did not answer"

            # The pause button stops play; Enter on the card's Resume, which holds the focus, goes on.
            app.tap("buttonsoccer_pause")
            app.wait_for("board_pause_card")
            app.press("Enter", over="board_pause_card")
            app.ok({"op": "assert_missing", "id": "board_pause_card"})

            app.tap("buttonsoccer_pause")
            app.wait_for("board_pause_card")
            app.audit("Button Soccer pause card")
            board = app.settled_screenshot()
            app.ok({"op": "nav_back"})
            app.wait_for("tile_buttonsoccer")

        with Program(binary, data_dir=data, extra_env=SEED) as again:
            open_game(again)
            again.wait_for("board_resume")
            again.ok({"op": "assert_missing", "id": "board_help_card"})
            assert again.settled_screenshot() == board, "the restored board differs from the one left"
            again.tap("board_resume")
            again.ok({"op": "assert_missing", "id": "board_pause_card"})
            assert reads(again, YOUR_TURN, 5), "the restored match is not the person's to play"
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    run([buttonsoccer_flicks_pauses_and_is_restored])
