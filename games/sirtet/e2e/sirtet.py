#!/usr/bin/env python3
"""Sirtet as a user meets it, with the real mouse and keyboard: it opens from its tile with the
instructions, moves its piece by the arrow keys, turns it by a click and by ArrowUp, follows a drag
across and down, pauses by Escape and by the button, and plays on by drags until the well is full.
Only cleared rows raise the best, so the points of soft drops in a game that clears none never reach
it: the best stored at the end is the one the game began with, the score of the game left earlier. A
second game keeps that best. A game left with points comes back after the program is started again
under its pause card, with the same score and lines."""


from quindle_driver import Program, data_folder, run, size, stored

# A fixed seed deals the same pieces every run.
SEED = {"QEL_GAMES_SEED": "5050"}


def cell_of(app):
    """The board's cell size as the drag measures it, and the board's size."""
    width, height = size(app, "st_canvas")
    return max(min((width - 8) / 10, (height - 8) / 20), 6), width, height


def pause_and_resume(app):
    app.press("Escape", over="st_canvas")
    app.wait_for("st_pause_menu")
    app.press("Escape", over="st_canvas")
    app.ok({"op": "assert_missing", "id": "st_pause_menu"})
    app.tap("st_pause")
    app.wait_for("st_pause_menu")
    app.tap("st_resume")
    app.ok({"op": "assert_missing", "id": "st_pause_menu"})


def play_to_the_end(app, board, drop_share):
    """Drops every piece where it enters, dragged down by `drop_share` of the board's height, until
    the well is full; answers the final score. `board` is what `cell_of` measured."""
    cell, width, height = board
    for _ in range(80):
        if app.step({"op": "wait_for", "id": "st_game_over", "timeout_secs": 0.05}).get("ok"):
            break
        end = [width / 2, cell + drop_share * (height - 2 * cell)]
        app.drag_at("st_canvas", [width / 2, cell], end)
        # The piece locks once gravity finds it resting.
        if app.step({"op": "wait_for", "id": "st_game_over", "timeout_secs": 1.2}).get("ok"):
            break
    app.wait_for("st_game_over", 30)
    return app.read_number("st_score")


def best_is(data, number):
    """Whether the best the game stored is `number` (the card's figures are not read out)."""
    return stored(data, "save.sirtet.best") == number


def sirtet_plays_ends_and_is_restored(binary):
    with data_folder("sirtet") as data:
        with Program(binary, data_dir=data, extra_env=SEED) as app:
            app.open_from_tile("sirtet", "st_canvas")
            app.wait_for("st_instructions_card")
            # Measured while the card holds the game still: measuring takes many round trips, and
            # gravity would move the piece meanwhile on a busy machine.
            board = cell_of(app)
            cell, width, _ = board
            app.tap("st_help_done")
            app.ok({"op": "assert_missing", "id": "st_instructions_card"})
            assert app.read_number("st_score") == 0, "a first game starts at 0"

            # Two steps left, two quarter turns (a click and ArrowUp), then a drag two cells right
            # and three and a half down: back at the spawn column, three rows lower for 3 points.
            app.press("ArrowLeft", "ArrowLeft", over="st_canvas")
            app.tap("st_canvas")
            app.press("ArrowUp")
            start = [width / 2, 2 * cell]
            app.drag_at("st_canvas", start, [start[0] + 2.2 * cell, start[1] + 3.5 * cell])
            score = app.read_number("st_score", 3)
            assert score == 3, f"the drag down scored {score}, not 3"
            pause_and_resume(app)

            # Leaving stores the game: the piece turned twice and is back in its column.
            app.ok({"op": "nav_back"})
            app.back_home("sirtet", "st_canvas")
            saved = stored(data, "save.sirtet.v1")
            assert saved is not None, "leaving stored no game"
            assert saved["rot"] == 2 and saved["pcol"] == 3, f"the piece stands at {saved}"
            assert saved["score"] == 3, f"stored score {saved['score']}"

            # Reopened, the game counts its score of 3 for the best. Pieces dropped where they enter
            # never fill a row, so the game ends with soft-drop points alone.
            app.tap("tile_sirtet")
            app.wait_for("st_pause_menu")
            app.tap("st_resume")
            first = play_to_the_end(app, board, 1.0)
            assert first > 3, f"a game of full drops ended at {first}"
            assert best_is(data, 3), f"the best stored is {stored(data, 'save.sirtet.best')}, not 3"
            app.ok({"op": "assert_visible", "id": "st_new_high_score"})

            # A second game of short drops ends lower: the best stays.
            app.tap("st_play_again")
            app.ok({"op": "assert_missing", "id": "st_game_over"})
            assert app.read_number("st_score") == 0
            second = play_to_the_end(app, board, 0.35)
            assert second < first, f"the second game ({second}) did not end below the first ({first})"
            assert best_is(data, 3), "the best changed with a game that cleared no row"

            # A third game left with points.
            app.tap("st_play_again")
            app.press("ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown", "Escape", over="st_canvas")
            app.wait_for("st_pause_menu")
            left_score = app.read_number("st_score", 4)
            left_lines = app.read_number("st_lines")
            assert left_score >= 4, f"four soft drops scored {left_score}"
            app.ok({"op": "nav_back"})
            app.wait_for("tile_sirtet")

        with Program(binary, data_dir=data, extra_env=SEED) as again:
            again.open_from_tile("sirtet", "st_canvas")
            again.wait_for("st_pause_menu")
            again.ok({"op": "assert_missing", "id": "st_instructions_card"})
            assert again.read_number("st_score", left_score) == left_score, "the score was not kept"
            assert again.read_number("st_lines", left_lines) == left_lines, "the lines were not kept"
            again.tap("st_new_game")
            again.ok({"op": "assert_missing", "id": "st_pause_menu"})
            assert again.read_number("st_score") == 0


if __name__ == "__main__":
    run([sirtet_plays_ends_and_is_restored])
