#!/usr/bin/env python3
"""Match Three as a user meets it: it opens from its tile with the rules, H then Enter plays the hinted
swap (a move is spent, the score rises), a drag with the pointer plays a legal pair found on the
stored board, the level map and the settings open, the stones theme is chosen; started again, the
program shows the same board, moves, score and theme."""

import time

from quindle_driver import Program, data_folder, run, size, stored, wait_until

# A fixed seed deals the same board every run.
SEED = {"QEL_GAMES_SEED": "5454"}
COLUMNS = 7


def colour(cell):
    """A stored cell's colour and kind, or None for an empty cell."""
    if cell is None:
        return None
    if isinstance(cell, list):
        return cell[0], cell[1]
    kind = cell["special"]
    if isinstance(kind, dict):
        kind = next(iter(kind))
    return cell["color"], kind


def makes_run(grid, at):
    """Whether the candy at `at` stands in a line of three of its colour."""
    here = colour(grid[at])
    if here is None or here[1] == "Rainbow":
        return False
    row, col = divmod(at, COLUMNS)
    for dr, dc in ((0, 1), (1, 0)):
        count = 1
        for sign in (1, -1):
            r, c = row + sign * dr, col + sign * dc
            while 0 <= r < COLUMNS and 0 <= c < COLUMNS:
                other = colour(grid[r * COLUMNS + c])
                if other is None or other[1] == "Rainbow" or other[0] != here[0]:
                    break
                count += 1
                r, c = r + sign * dr, c + sign * dc
        if count >= 3:
            return True
    return False


def legal_pair(grid):
    """The first pair of neighbours whose swap makes a run (or involves a rainbow)."""
    for i in range(COLUMNS * COLUMNS):
        pairs = []
        if i % COLUMNS < COLUMNS - 1:
            pairs.append(i + 1)
        if i + COLUMNS < COLUMNS * COLUMNS:
            pairs.append(i + COLUMNS)
        for j in pairs:
            a, b = colour(grid[i]), colour(grid[j])
            if a is None or b is None:
                continue
            if a[1] == "Rainbow" or b[1] == "Rainbow":
                return i, j
            swapped = list(grid)
            swapped[i], swapped[j] = swapped[j], swapped[i]
            if makes_run(swapped, i) or makes_run(swapped, j):
                return i, j
    return None


def centre(width, height, cell):
    """The centre of a cell within the board canvas, with the screen's board geometry."""
    side = max(0.0, min(min(width, height) - 24, 560.0))
    size = side / COLUMNS
    row, col = divmod(cell, COLUMNS)
    return [(width - side) / 2 + (col + 0.5) * size, (height - side) / 2 + (row + 0.5) * size]


def open_matchthree(app):
    app.wait_for("tile_matchthree", 60)
    app.tap("tile_matchthree")
    app.wait_for("mt_board")


def matchthree_plays_and_is_restored(binary):
    with data_folder("matchthree") as data:
        with Program(binary, data_dir=data, extra_env=SEED) as app:
            open_matchthree(app)
            app.wait_for("mt_help")
            app.tap("mt_help_done")
            app.ok({"op": "assert_missing", "id": "mt_help"})
            # The lines around the board read as text.
            app.ok({"op": "assert_text", "id": "mt_level", "text": "01  /  Classic"})
            app.ok({"op": "assert_text", "id": "mt_status", "text": "Swap neighbors to match three or more"})
            app.ok({"op": "assert_visible", "id": "mt_goal_row:0"})
            app.ok({"op": "assert_missing", "id": "mt_goal_row:1"})
            app.audit("the board")
            moves = app.read_number("mt_moves", 22)
            assert moves == 22, f"level 1 starts with {moves} moves"
            assert app.read_number("mt_score") == 0

            app.ok({"op": "key", "id": "mt_board", "key": "h"})
            app.ok({"op": "key", "id": "mt_board", "key": "Enter"})
            assert app.read_number("mt_moves", 21) == 21, "the hinted swap spent no move"
            assert wait_until(lambda: (stored(data, "save.matchthree.v1") or {}).get("game") is not None)
            saved = stored(data, "save.matchthree.v1")
            score = saved["game"]["score"] if isinstance(saved, dict) else saved[0][4]
            assert score > 0, "the swap scored nothing"
            assert app.read_number("mt_score", score) == score

            # A drag with the pointer over a legal pair of the stored board, once the cascade rests.
            grid = saved["game"]["grid"] if isinstance(saved, dict) else saved[0][1]
            pair = legal_pair(grid)
            assert pair is not None, "the stored board offers no swap"
            width, height = size(app, "mt_board")
            for _ in range(30):
                app.ok({"op": "drag", "id": "mt_board", "from": centre(width, height, pair[0]),
                        "to": centre(width, height, pair[1])})
                if app.step({"op": "assert_value", "id": "mt_moves", "value": 20}).get("ok"):
                    break
                time.sleep(0.2)
            assert app.read_number("mt_moves", 20) == 20, "the drag did not swap"

            app.tap("mt_map")
            app.wait_for("mt_levels_card")
            app.tap("mt_map_done")
            app.ok({"op": "assert_missing", "id": "mt_levels_card"})
            app.tap("mt_pause")
            app.wait_for("mt_pause_card")
            app.audit("the pause card")
            app.tap("mt_settings")
            app.wait_for("mt_settings_card")
            app.ok({"op": "select", "id": "mt_theme", "index": 1})
            assert wait_until(lambda: (stored(data, "save.matchthree.settings") or {}).get("theme") == "stones")
            app.tap("mt_settings_done")
            app.wait_for("mt_pause_card")
            app.tap("mt_resume")
            # Leaving stores the running level through the kit's hook.
            app.ok({"op": "nav_back"})
            app.wait_for("tile_matchthree")
            before = stored(data, "save.matchthree.v1")

        with Program(binary, data_dir=data, extra_env=SEED) as again:
            open_matchthree(again)
            again.ok({"op": "assert_missing", "id": "mt_help"})
            assert again.read_number("mt_moves", 20) == 20, "the moves were not kept"
            game = before["game"] if isinstance(before, dict) else before[0]
            kept = game["score"] if isinstance(game, dict) else game[4]
            assert again.read_number("mt_score", kept) == kept, "the score was not kept"
            again.ok({"op": "nav_back"})
            again.wait_for("tile_matchthree")
            after = stored(data, "save.matchthree.v1")
            assert after == before, "the board changed across the restart"
            assert stored(data, "save.matchthree.settings")["theme"] == "stones", "the theme was not kept"


if __name__ == "__main__":
    run([matchthree_plays_and_is_restored])
