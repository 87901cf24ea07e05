#!/usr/bin/env python3
"""2048's difficulty as a player changes it: a new game on Easy brings the Undo button below the
board, inside the window at the opening size and taller, without reopening the game."""

from quindle_driver import Program, frame, run

# Window sizes (width, height) the undo button must fit in.
SIZES = [(720, 780), (720, 900)]


def open_twentyfortyeight(app):
    app.wait_for("tile_twentyfortyeight", 60)
    app.tap("tile_twentyfortyeight")
    app.wait_for("tf_canvas")
    if app.step({"op": "wait_for", "id": "tf_help_done", "timeout_secs": 5}).get("ok"):
        app.tap("tf_help_done")
    app.ok({"op": "assert_missing", "id": "tf_instructions_card"})


def new_game_on(app, difficulty):
    app.tap("tf_pause")
    app.wait_for("tf_new_game")
    app.tap("tf_new_game")
    app.wait_for(f"tf_diff_{difficulty}")
    app.tap(f"tf_diff_{difficulty}")
    app.ok({"op": "assert_missing", "id": "tf_difficulty_picker"})


def undo_button_fits_when_easy_is_chosen(binary):
    for width, height in SIZES:
        with Program(binary) as app:
            app.ok({"op": "resize", "width": width, "height": height, "timeout_secs": 30})
            open_twentyfortyeight(app)
            app.ok({"op": "assert_missing", "id": "tf_undo"})
            new_game_on(app, "easy")
            app.wait_for("tf_undo")
            app.ok({"op": "wait_idle", "timeout_secs": 30})
            board = frame(app, "tf_canvas")
            undo = frame(app, "tf_undo")
            where = f"{width}x{height}: board {board}, undo {undo}"
            assert undo[3] > 0, f"{where}: the undo button has no height"
            assert undo[1] >= board[1] + board[3] - 1, f"{where}: the undo button overlaps the board"
            assert undo[1] + undo[3] <= height, f"{where}: the undo button lies below the window"
            app.ok({"op": "assert_visible", "id": "tf_undo"})


if __name__ == "__main__":
    run([undo_button_fits_when_easy_is_chosen])
