#!/usr/bin/env python3
"""2048's difficulty as a player changes it: a new game on Easy, chosen by a click, brings the Undo
button below the board, inside the window at the opening size and taller, without reopening the
game, and the new board plays by the arrow keys at once."""

from quindle_driver import Program, frame_within, run, size

# Window sizes (width, height) the undo button must fit in.
SIZES = [(720, 780), (720, 900)]


def open_twentyfortyeight(app):
    app.wait_for("tile_twentyfortyeight", 60)
    app.tap("tile_twentyfortyeight")
    app.wait_for("tf_canvas")
    # A first visit (a fresh data folder): the instructions come up, late on a busy machine.
    app.dismiss_card("tf_instructions_card", "tf_help_done")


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
            _, board_height = size(app, "tf_canvas")
            _, undo_height = size(app, "tf_undo")
            where = f"{width}x{height}: board {board_height} high, undo {undo_height} high"
            assert undo_height > 0, f"{where}: the undo button has no height"
            # Each a single frame check that answers at once when it holds.
            assert frame_within(app, "tf_undo", "y", board_height - 1, 4096, relative_to="tf_canvas"), \
                f"{where}: the undo button overlaps the board"
            assert frame_within(app, "tf_undo", "y", -4096, height - undo_height), \
                f"{where}: the undo button lies below the window"
            app.ok({"op": "assert_visible", "id": "tf_undo"})
            # The card closed with the choice: the board holds the keyboard, nothing clicked first.
            before = app.settled_screenshot()
            app.press("ArrowLeft", "ArrowUp", "ArrowRight", "ArrowDown", over="tf_canvas")
            assert app.settled_screenshot() != before, f"{where}: the arrows after a difficulty choice moved nothing"


if __name__ == "__main__":
    run([undo_button_fits_when_easy_is_chosen])
