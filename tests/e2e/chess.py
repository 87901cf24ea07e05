#!/usr/bin/env python3
"""Chess as a user meets it: it opens from its tile on the setup card, two players at one device
choose Untimed, White plays e2-e4 by keys (Enter on e2, ArrowUp twice, Enter) and Black e7-e5 by touch
steps at square centres taken from the board's frame; the status line reads "White to move". The game
paused and the program closed, it comes back after a restart on its pause card, resumed as it was
left. Then one move against the computer, which answers."""


from quindle_driver import Program, data_folder, run, size, stored

SEED = {"QEL_GAMES_SEED": "5757"}


def centre(board, square):
    """The centre of a square ("e7") in the board's own coordinates, White at the bottom, on a board
    of `board` = (width, height)."""
    width, height = board
    band = min(max(0.07 * height, 20.0), 34.0)
    side = min(width, max(height - 2 * band, 0.0), 720.0)
    x0, y0, step = (width - side) / 2, (height - side) / 2, side / 8
    file, rank = ord(square[0]) - ord("a"), int(square[1]) - 1
    return [x0 + (file + 0.5) * step, y0 + (7 - rank + 0.5) * step]


def touch_square(app, board, square):
    point = centre(board, square)
    app.ok({"op": "touches", "id": "chess_board", "points": [point], "phase": "began"})
    app.ok({"op": "touches", "id": "chess_board", "points": [point], "phase": "ended"})


def status_is(app, text):
    app.ok({"op": "assert_text", "id": "chess_status", "text": text, "timeout_secs": 10})


def open_chess(app):
    app.open_from_tile("chess", "chess_board")


def two_players_play_and_are_restored(binary):
    with data_folder("chess") as data:
        with Program(binary, data_dir=data, extra_env=SEED) as app:
            open_chess(app)
            app.wait_for("chess_untimed")
            app.ok({"op": "select", "id": "chess_opponent", "index": 1})
            app.tap("chess_untimed")
            app.ok({"op": "assert_missing", "id": "chess_menu"})
            status_is(app, "White to move")

            for key in ("Enter", "ArrowUp", "ArrowUp", "Enter"):
                app.ok({"op": "key", "id": "chess_board", "key": key})
            status_is(app, "Black to move")
            # Measured once: the board keeps its size while the window does.
            board = size(app, "chess_board")
            touch_square(app, board, "e7")
            touch_square(app, board, "e5")
            status_is(app, "White to move")

            app.tap("chess_pause")
            app.wait_for("chess_resume")
            app.ok({"op": "assert_visible", "id": "chess_offer"})
            app.ok({"op": "nav_back"})
            app.wait_for("tile_chess")
            saved = stored(data, "save.chess.desktop.v1")
            assert saved and saved["moves"] == ["e2e4", "e7e5"], f"stored {saved}"
            assert saved["players"] == 2, f"stored {saved}"

        with Program(binary, data_dir=data, extra_env=SEED) as again:
            open_chess(again)
            again.wait_for("chess_resume")
            again.ok({"op": "assert_missing", "id": "chess_untimed"})
            again.tap("chess_resume")
            again.ok({"op": "assert_missing", "id": "chess_menu"})
            status_is(again, "White to move")

            # A new game against the computer: one move, and it answers.
            again.tap("chess_pause")
            again.wait_for("chess_new")
            again.tap("chess_new")
            again.wait_for("chess_untimed")
            again.ok({"op": "select", "id": "chess_opponent", "index": 0})
            again.tap("chess_untimed")
            board = size(again, "chess_board")
            touch_square(again, board, "d2")
            touch_square(again, board, "d4")
            status_is(again, "White to move")


if __name__ == "__main__":
    run([two_players_play_and_are_restored])
