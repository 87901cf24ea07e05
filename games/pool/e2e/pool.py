#!/usr/bin/env python3
"""Pool as a user meets it, through the X server: it opens from its tile with its rules, a drag back
from the cue ball with the mouse and its release shoots (the status line tells of the rolling
balls), the computer takes its turn on its own, Escape on the keyboard opens and closes the pause
card, and after the game is closed under the pause card and the program started again on the same
data the pause card shows over the same table, the status line as it was left."""

import shutil
import tempfile

from quindle_driver import Program, run, stored, wait_until

SEED = {"QEL_GAMES_SEED": "4242"}

YOUR_TURN = "Player 1's turn"
YOU_ROLLING = "Player 1's turn · Balls rolling…"
COMPUTER_TURN = "Computer's turn"
COMPUTER_ROLLING = "Computer's turn · Balls rolling…"


def table_point(app, x, y):
    """The board's pixel of table point (x, y): the 360 × 560 table fitted whole and centred."""
    _, _, _, width, height = app.where("pool_board")
    scale = min(width / 360, height / 560)
    return (width - 360 * scale) / 2 + x * scale, (height - 560 * scale) / 2 + y * scale, scale


def says(app, text, wait):
    return app.shows_text("pool_status", text, wait)


def pool_plays_a_turn_against_the_computer_and_is_restored(binary):
    data = tempfile.mkdtemp(prefix="quindle-e2e-pool-")
    try:
        with Program(binary, data_dir=data, extra_env=SEED) as app:
            app.open_from_tile("pool", "pool_board")
            app.wait_for("pool_help_done")
            app.audit("Pool with its rules")
            app.tap("pool_help_done")
            app.ok({"op": "assert_missing", "id": "pool_help_done"})
            assert says(app, YOUR_TURN, 5), "the match does not start with the person"
            app.audit("Pool table")

            # The break, as a person gives it: press on the cue ball, drag 100 units back towards
            # the bottom rail, let go. The cue ball runs up the table into the rack.
            x, y, scale = table_point(app, 180, 410)
            app.drag_at("pool_board", (x, y), (x + 2 * scale, y + 100 * scale), steps=16)
            assert says(app, YOU_ROLLING, 3), "the release did not shoot"
            # No solid drops on this rack's break: the turn passes and the computer shoots.
            assert says(app, COMPUTER_ROLLING, 40), "the computer did not take its turn"
            # Its shot rolls out and comes back to the person, at rest.
            assert says(app, YOUR_TURN, 60), "the computer's turn did not end"

            # The pause button: the card over the table at rest, captured as it is left.
            app.tap("pool_pause")
            app.wait_for("pool_resume", 5)
            paused = app.settled_screenshot()
            app.tap("pool_resume")
            app.ok({"op": "assert_missing", "id": "pool_menu"})

            # Escape on the keyboard, over the board that holds the focus: the pause card, and away.
            app.press("Escape", over="pool_board")
            app.wait_for("pool_menu", 5)
            app.press("Escape", over="pool_menu")
            app.ok({"op": "assert_missing", "id": "pool_menu"})
            assert says(app, YOUR_TURN, 3), "closing the pause card changed the turn"
            app.press("Escape", over="pool_board")
            app.wait_for("pool_quit", 5)
            app.tap("pool_quit")
            app.wait_for("tile_pool")
            # The page stores its match as it closes; on a slow machine the write may come a moment
            # after the home screen shows, and the program must not be ended before it.
            assert wait_until(lambda: stored(data, "save.pool.v1") is not None, 15), "nothing stored on close"

        match = stored(data, "save.pool.v1")
        assert match is not None, "the match was not stored when the game closed"
        assert match["humans"] == 1 and match["moving"] is False, f"unexpected stored match: {match}"

        with Program(binary, data_dir=data, extra_env=SEED) as again:
            again.open_from_tile("pool", "pool_board")
            again.wait_for("pool_resume")
            again.ok({"op": "assert_missing", "id": "pool_help_done"})
            assert says(again, YOUR_TURN, 5), "the restored status line differs"
            assert again.settled_screenshot() == paused, "the restored table differs from the one left"
            again.tap("pool_resume")
            again.ok({"op": "assert_missing", "id": "pool_menu"})
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    run([pool_plays_a_turn_against_the_computer_and_is_restored])
