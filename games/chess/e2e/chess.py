#!/usr/bin/env python3
"""Chess as a user meets it, with the real mouse and keyboard: it opens from its tile on the setup
card, two players at one device are chosen with a click on the opponent picker and the game with a
click on Untimed. White plays e2-e4 by keys (Enter on e2, ArrowUp twice, Space), Black e7-e5 by two
clicks (the pawn, then its target square) and White g1-f3 by a drag; the status line follows each
move. Escape pauses the game; the program closed, it comes back after a restart on its pause card,
resumed as it was left. Then a game against the computer: d2-d4 by two clicks, and it answers."""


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


def click_move(app, board, origin, target):
    """A move by two clicks: the piece, then the square it goes to."""
    app.click_at("chess_board", *centre(board, origin))
    app.click_at("chess_board", *centre(board, target))


def status_is(app, text, wait=10):
    app.ok({"op": "assert_text", "id": "chess_status", "text": text, "timeout_secs": wait})


def open_chess(app):
    app.open_from_tile("chess", "chess_board")


def two_players_play_and_are_restored(binary):
    with data_folder("chess") as data:
        with Program(binary, data_dir=data, extra_env=SEED) as app:
            open_chess(app)
            app.wait_for("chess_untimed")
            # The opponent picker's two halves: the computer, two players.
            app.tap("chess_opponent", fx=0.75)
            app.tap("chess_untimed")
            app.ok({"op": "assert_missing", "id": "chess_menu"})
            status_is(app, "White to move")

            # The board holds the keyboard once the setup card is gone: Enter picks the pawn under
            # the cursor, Space plays it where the cursor went.
            app.press("Enter", "ArrowUp", "ArrowUp", "Space", over="chess_board")
            status_is(app, "Black to move")
            # Measured once: the board keeps its size while the window does.
            board = size(app, "chess_board")
            click_move(app, board, "e7", "e5")
            status_is(app, "White to move")
            app.drag_at("chess_board", centre(board, "g1"), centre(board, "f3"))
            status_is(app, "Black to move")

            app.press("Escape", over="chess_board")
            app.wait_for("chess_resume")
            app.ok({"op": "assert_visible", "id": "chess_offer"})
            app.ok({"op": "nav_back"})
            app.back_home("chess", "chess_board")
            saved = stored(data, "save.chess.desktop.v1")
            assert saved and saved["moves"] == ["e2e4", "e7e5", "g1f3"], f"stored {saved}"
            assert saved["players"] == 2, f"stored {saved}"

        with Program(binary, data_dir=data, extra_env=SEED) as again:
            open_chess(again)
            again.wait_for("chess_resume")
            again.ok({"op": "assert_missing", "id": "chess_untimed"})
            again.tap("chess_resume")
            again.ok({"op": "assert_missing", "id": "chess_menu"})
            status_is(again, "Black to move")

            # A new game against the computer: one move, and it answers. It waits and thinks for
            # more than a second in an untimed game, long enough to be seen thinking.
            again.tap("chess_pause")
            again.wait_for("chess_new")
            again.tap("chess_new")
            again.wait_for("chess_untimed")
            again.tap("chess_opponent", fx=0.25)
            again.tap("chess_untimed")
            again.ok({"op": "assert_missing", "id": "chess_menu"})
            status_is(again, "White to move")
            click_move(again, size(again, "chess_board"), "d2", "d4")
            status_is(again, "Computer is thinking…")
            status_is(again, "White to move")
            again.ok({"op": "nav_back"})
            again.back_home("chess", "chess_board")
            saved = stored(data, "save.chess.desktop.v1")
            assert saved and saved["moves"][0] == "d2d4" and len(saved["moves"]) == 2, f"stored {saved}"
            assert saved["players"] == 1, f"stored {saved}"


if __name__ == "__main__":
    run([two_players_play_and_are_restored])
