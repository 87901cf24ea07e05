#!/usr/bin/env python3
"""Block Blast as a user meets it, with the real mouse and keyboard: it opens from its tile with the
instructions, takes a piece dragged with the pointer from the tray onto the board and one carried by
the keys, puts a piece picked up by its digit back with Backspace, pauses by Escape, starts a new
game on Easy from the pause card and places two more pieces. Left and started again, the program
shows the board, the score and the best as they were left."""

from quindle_driver import Program, data_folder, run, size, stored

# A fixed seed deals the same pieces every run.
SEED = {"QEL_GAMES_SEED": "5151"}


def layout(app):
    """The board's corner and cell size, and the tray's top, slot width and height, as the game lays
    them out on its canvas."""
    width, height = size(app, "bb_canvas")
    avail_h = max(height - 24 - 18, 40)
    avail_w = max(width - 24, 40)
    board = min(avail_h / 1.41, avail_w, 460)
    board_x = (width - board) / 2
    board_y = max(avail_h - board - 0.41 * board, 0) / 2 + 12
    return {"x": board_x, "y": board_y, "cell": board / 8, "tray_y": board_y + board + 18,
            "slot_w": board / 3, "tray_h": 0.41 * board}


def settled_number(app, element_id, guess=0):
    """The number a counter shows once it has stopped counting, when the window has come to rest. A
    right `guess` is read at once; a wrong one costs the check's whole time."""
    app.settled_screenshot()
    return app.read_number(element_id, guess)


def key(app, name):
    app.key("bb_canvas", name)


def carry_by_keys(app, digit):
    """Picks the piece of a slot up by its digit (it lands where it fits nearest the centre) and drops
    it with the same digit."""
    key(app, digit)
    key(app, digit)


def pieces_on(board):
    return sum(1 for cell in board if cell >= 0)


def blockblast_plays_and_is_restored(binary):
    with data_folder("blockblast") as data:
        with Program(binary, data_dir=data, extra_env=SEED) as app:
            app.open_from_tile("blockblast", "bb_canvas")
            app.dismiss_card("bb_instructions_card", "bb_help_done")
            assert app.read_number("bb_score") == 0, "a first game starts at 0"
            # The tray drops in first; a mouse over the board keeps the piece under the pointer.
            app.settled_screenshot()
            app.pointer_to("bb_canvas")

            # The middle piece dragged to the middle of the empty board fits whatever its shape.
            geometry = layout(app)
            start = [geometry["x"] + 1.5 * geometry["slot_w"], geometry["tray_y"] + geometry["tray_h"] / 2]
            middle = [geometry["x"] + 4 * geometry["cell"], geometry["y"] + 4 * geometry["cell"]]
            app.drag_at("bb_canvas", start, middle)
            dragged = settled_number(app, "bb_score")
            assert dragged > 0, "the dragged piece scored nothing"

            carry_by_keys(app, "1")
            carried = settled_number(app, "bb_score")
            assert carried > dragged, f"the carried piece did not score ({dragged} then {carried})"

            # Backspace puts a piece picked up by its digit back in the tray: the same digit then
            # picks it up again instead of placing it. The pause card, opened by the keys that
            # follow, shows once the board has taken them all.
            key(app, "3")
            key(app, "Backspace")
            key(app, "3")
            key(app, "Escape")
            app.wait_for("bb_pause_menu")
            assert settled_number(app, "bb_score", carried) == carried, "Backspace did not put the piece back"
            app.tap("bb_new_game")
            app.wait_for("bb_difficulty_picker")
            app.tap("bb_diff_easy")
            app.ok({"op": "assert_missing", "id": "bb_difficulty_picker"})
            assert settled_number(app, "bb_score") == 0, "the new game starts at 0"
            best = settled_number(app, "bb_best", carried)
            assert best == carried, f"the best {best} is not the last game's score {carried}"

            # The new game's tray drops in first.
            app.settled_screenshot()
            carry_by_keys(app, "1")
            carry_by_keys(app, "3")
            score = settled_number(app, "bb_score")
            assert score > 0, "two placements scored nothing"

            app.ok({"op": "nav_back"})
            app.back_home("blockblast", "bb_canvas")
            saved = stored(data, "save.blockblast.v1")
            assert saved is not None, "leaving stored no game"
            assert saved["difficulty"] == "Easy", f"stored difficulty {saved['difficulty']}"
            assert saved["score"] == score, f"stored score {saved['score']}, shown {score}"
            assert pieces_on(saved["grid"]) > 0, "the board was stored empty"
            assert saved["tray"][1] is not None and saved["tray"][0] is None and saved["tray"][2] is None

        with Program(binary, data_dir=data, extra_env=SEED) as again:
            again.open_from_tile("blockblast", "bb_canvas")
            again.ok({"op": "assert_missing", "id": "bb_instructions_card"})
            again.ok({"op": "assert_missing", "id": "bb_pause_menu"})
            assert settled_number(again, "bb_score", score) == score, "the score was not kept"
            assert settled_number(again, "bb_best", best) == best, "the best was not kept"
            again.ok({"op": "nav_back"})
            again.back_home("blockblast", "bb_canvas")
            assert stored(data, "save.blockblast.v1") == saved, "the board came back changed"


if __name__ == "__main__":
    run([blockblast_plays_and_is_restored])
