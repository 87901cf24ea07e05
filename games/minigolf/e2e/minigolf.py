#!/usr/bin/env python3
"""Mini Golf as a user meets it, with the mouse and the keyboard through the X server: it opens from
its tile with its rules, a putt is dragged back from the ball with the mouse and released, the turn
passes to the computer, which putts by itself, and the second round comes back to the person; the
pause button pauses, and after the program is closed and started again the pause card shows over
the same board, and Enter on its Resume, which holds the focus, goes on."""

import shutil
import tempfile

from quindle_driver import Program, run

# A fixed seed gives every run the same course order.
SEED = {"QEL_GAMES_SEED": "4242"}

YOUR_TURN = "Player 1's turn"
COMPUTER_TURN = "Computer's turn"

# Every turn starts with 0.8 seconds of the match's clock in which no putt is taken: a drag then
# leaves the ball where it lies.
PUTT_TRIES = 3


def reads(app, value, wait):
    """Whether the board says `value` (its accessible value) within `wait` seconds."""
    return app.shows_value("minigolf_board", value, wait)


def ball_and_pull(app, pull):
    """The ball's place at the lower start (0, -5) in board pixels, and the point `pull` course units
    straight below it: the board fits 9.75 by 21.2 units, centred."""
    _, _, _, width, height = app.where("minigolf_board")
    scale = min(width / 9.75, height / 21.2)
    ball = (width / 2, height / 2 + 5 * scale)
    return ball, (ball[0], ball[1] + pull * scale)


def minigolf_putts_passes_and_is_restored(binary):
    data = tempfile.mkdtemp(prefix="quindle-e2e-minigolf-")
    try:
        with Program(binary, data_dir=data, extra_env=SEED) as app:
            app.open_from_tile("minigolf", "minigolf_board")
            app.wait_for("minigolf_help_done")
            app.audit("Mini Golf with its rules")
            app.tap("minigolf_help_done")
            app.ok({"op": "assert_missing", "id": "board_help_card"})
            assert reads(app, YOUR_TURN, 5), "the match does not start with the person"
            app.audit("Mini Golf board")

            # A real press on the ball, a drag three units back and the release: the ball rolls up
            # the open lane of the first course.
            ball, pulled = ball_and_pull(app, 3)
            for _ in range(PUTT_TRIES):
                app.drag_at("minigolf_board", ball, pulled)
                if reads(app, COMPUTER_TURN, 10):
                    break
            else:
                raise AssertionError("the putt did not pass the turn")
            assert reads(app, YOUR_TURN, 30), "the computer did not putt"

            # The pause button stops play; the board under the card is the one to find again. (Paused
            # with the mouse, the card shows no keyboard focus ring, as it does not when it opens by
            # itself on the next start.)
            app.tap("minigolf_pause")
            app.wait_for("board_pause_card")
            paused = app.settled_screenshot()
            app.audit("Mini Golf pause card")
            app.ok({"op": "nav_back"})
            app.wait_for("tile_minigolf")

        with Program(binary, data_dir=data, extra_env=SEED) as again:
            again.open_from_tile("minigolf", "board_resume")
            again.ok({"op": "assert_missing", "id": "board_help_card"})
            assert again.settled_screenshot() == paused, "the restored board differs from the one left"
            again.press("Enter", over="board_pause_card")
            again.ok({"op": "assert_missing", "id": "board_pause_card"})
            assert reads(again, YOUR_TURN, 5), "the restored match is not the person's to play"
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    run([minigolf_putts_passes_and_is_restored])
