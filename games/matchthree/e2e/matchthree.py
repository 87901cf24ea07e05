#!/usr/bin/env python3
"""Match Three as a user meets it, with the real mouse and keyboard: it opens from its tile with the
rules, P pauses, H then Enter plays the hinted swap (a move is spent, the score rises), a drag with
the pointer and then two clicks play legal pairs found on the stored board, Escape closes the pause
card and pauses again, the level map and the settings open, the stones theme is chosen with a
click; started again, the program shows the same board, moves, score and theme. A goal figure of
four-digit numbers shows whole, at the opening size and at the smallest window. With the stones
chosen, a drag plays a swap and the pebbles show through the window made smaller and larger."""

import base64

from quindle_driver import Program, data_folder, pixels, run, size, stored, wait_until

# A fixed seed deals the same board every run.
SEED = {"QEL_GAMES_SEED": "5454"}
COLUMNS = 7
SAVE_KEY = "save.matchthree.v1"
RESTING = "Swap neighbors to match three or more"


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


def game_of(saved):
    """The running game of a stored save, written as an object or as an array."""
    return saved["game"] if isinstance(saved, dict) else saved[0]


def field(game, name, index):
    return game[name] if isinstance(game, dict) else game[index]


def at_rest(app, moves):
    """Waits until `moves` are left and the cascade has ended (the status line reads its resting
    text again), when the board takes the next swap."""
    assert app.read_number("mt_moves", moves) == moves, f"{moves} moves should be left"
    app.ok({"op": "assert_text", "id": "mt_status", "text": RESTING, "timeout_secs": 15})


def stored_game(data):
    """The running game stored in the data folder, or None."""
    saved = stored(data, SAVE_KEY)
    return game_of(saved) if saved is not None else None


def stored_pair(data, moves):
    """A legal pair of the board stored once `moves` are left."""
    def stored_moves():
        game = stored_game(data)
        return None if game is None else field(game, "moves", 3)

    assert wait_until(lambda: stored_moves() == moves), f"no board with {moves} moves left was stored"
    pair = legal_pair(field(stored_game(data), "grid", 1))
    assert pair is not None, "the stored board offers no swap"
    return pair


def open_matchthree(app):
    app.open_from_tile("matchthree", "mt_board")


def matchthree_plays_and_is_restored(binary):
    with data_folder("matchthree") as data:
        with Program(binary, data_dir=data, extra_env=SEED) as app:
            open_matchthree(app)
            app.dismiss_card("mt_help", "mt_help_done")
            # The lines around the board read as text.
            app.ok({"op": "assert_text", "id": "mt_level", "text": "01  /  Classic"})
            app.ok({"op": "assert_text", "id": "mt_status", "text": RESTING})
            app.ok({"op": "assert_visible", "id": "mt_goal_row:0"})
            app.ok({"op": "assert_missing", "id": "mt_goal_row:1"})
            app.audit("the board")
            moves = app.read_number("mt_moves", 22)
            assert moves == 22, f"level 1 starts with {moves} moves"
            assert app.read_number("mt_score") == 0

            # The board holds the keyboard once the rules are closed: P pauses; H shows a legal
            # swap, Enter plays it. Both letters are asked before either is required.
            app.press("p", over="mt_board")
            paused = app.step({"op": "wait_for", "id": "mt_pause_card", "timeout_secs": 5}).get("ok")
            if paused:
                app.dismiss_card("mt_pause_card", "mt_resume")
            app.press("h", "Enter", over="mt_board")
            swapped = app.shows_value("mt_moves", 21, 5)
            assert paused and swapped, f"P opened the pause card: {paused}; H then Enter swapped: {swapped}"
            assert wait_until(lambda: stored_game(data) is not None), "the swap stored no game"
            score = field(stored_game(data), "score", 4)
            assert score > 0, "the swap scored nothing"
            assert app.read_number("mt_score", score) == score
            at_rest(app, 21)

            # A drag with the pointer over a legal pair of the stored board, then two clicks on
            # the next one.
            width, height = size(app, "mt_board")
            first, second = stored_pair(data, 21)
            app.drag_at("mt_board", centre(width, height, first), centre(width, height, second))
            at_rest(app, 20)
            first, second = stored_pair(data, 20)
            app.click_at("mt_board", *centre(width, height, first))
            app.click_at("mt_board", *centre(width, height, second))
            at_rest(app, 19)

            # Escape closes the pause card, whose Resume holds the focus, and pauses again once the
            # board holds the keyboard.
            app.press("p", over="mt_board")
            app.wait_for("mt_pause_card")
            app.press("Escape")
            assert app.step({"op": "assert_missing", "id": "mt_pause_card", "timeout_secs": 5}).get("ok"), \
                "Escape did not close the pause card"
            app.ok({"op": "assert_focused", "id": "mt_board", "timeout_secs": 10})
            app.press("Escape", over="mt_board")
            app.wait_for("mt_pause_card")
            app.dismiss_card("mt_pause_card", "mt_resume")

            app.tap("mt_map")
            app.dismiss_card("mt_levels_card", "mt_map_done")
            app.tap("mt_pause")
            app.wait_for("mt_pause_card")
            app.audit("the pause card")
            app.tap("mt_settings")
            app.wait_for("mt_settings_card")
            # The theme picker's two halves: jewels, stones.
            app.tap("mt_theme", fx=0.75)
            assert wait_until(lambda: (stored(data, "save.matchthree.settings") or {}).get("theme") == "stones")
            app.tap("mt_settings_done")
            app.wait_for("mt_pause_card")
            app.dismiss_card("mt_pause_card", "mt_resume")
            # Leaving stores the running level through the kit's hook.
            app.ok({"op": "nav_back"})
            app.back_home("matchthree", "mt_board")
            before = stored(data, SAVE_KEY)

        with Program(binary, data_dir=data, extra_env=SEED) as again:
            open_matchthree(again)
            again.ok({"op": "assert_missing", "id": "mt_help"})
            assert again.read_number("mt_moves", 19) == 19, "the moves were not kept"
            kept = field(game_of(before), "score", 4)
            assert again.read_number("mt_score", kept) == kept, "the score was not kept"
            again.ok({"op": "nav_back"})
            again.back_home("matchthree", "mt_board")
            assert stored(data, SAVE_KEY) == before, "the board changed across the restart"
            assert stored(data, "save.matchthree.settings")["theme"] == "stones", "the theme was not kept"


def glyph_heights(rows, box):
    """The ink height of each glyph of light text on the dark page inside box (x, y, width, height)
    of a capture, left to right: columns with ink, split where a column has none."""
    x0, y0, width, height = (round(v) for v in box)
    heights, top, bottom = [], None, None
    for x in range(max(x0, 0), min(x0 + width, len(rows[0])) + 1):
        inked = [y for y in range(max(y0, 0), min(y0 + height, len(rows)))
                 if x < x0 + width and x < len(rows[0]) and sum(rows[y][x]) > 3 * 140]
        if inked:
            top = inked[0] if top is None else min(top, inked[0])
            bottom = inked[-1] if bottom is None else max(bottom, inked[-1])
        elif top is not None:
            heights.append(bottom - top + 1)
            top = bottom = None
    return heights


def figure_shows_whole(app, where):
    """The score goal's figure ends in a digit as tall as its others, not in the three low dots of
    a text cut short, and lies inside the window."""
    frame = app.ok({"op": "assert_frame", "id": "mt_goal_row:0"})["data"]
    shot = app.ok({"op": "screenshot", "name": f"goal-{where}", "timeout_secs": 20})
    width, _, rows = pixels(base64.b64decode(shot["png_base64"]))
    box = (frame["x"], frame["y"], frame["width"], frame["height"])
    inside = frame["x"] >= 0 and frame["x"] + frame["width"] <= width
    assert inside, f"{where}: the figure leaves the window {box}"
    glyphs = glyph_heights(rows, box)
    assert len(glyphs) >= 5, f"{where}: no figure drawn in {box}: {glyphs}"
    assert glyphs[-1] >= 0.6 * max(glyphs), f"{where}: the figure is cut short (glyph heights {glyphs})"


def four_digit_goal_figure_shows_whole(binary):
    with data_folder("matchthree-goal") as data:
        with Program(binary, data_dir=data, extra_env=SEED) as app:
            open_matchthree(app)
            app.dismiss_card("mt_help", "mt_help_done")
            # Leaving stores the dealt board, where the swaps below are found.
            app.ok({"op": "nav_back"})
            open_matchthree(app)
            width, height = size(app, "mt_board")
            # Swaps by two clicks until the score has four digits, short of the level's 1,200.
            moves = 22
            while True:
                first, second = stored_pair(data, moves)
                app.click_at("mt_board", *centre(width, height, first))
                app.click_at("mt_board", *centre(width, height, second))
                moves -= 1
                at_rest(app, moves)
                if field(stored_game(data), "score", 4) >= 1000:
                    break
                assert moves > 12, "a dozen swaps did not reach 1,000 points"
            figure_shows_whole(app, "720x780")
            app.ok({"op": "resize", "width": 480, "height": 640, "timeout_secs": 30})
            app.ok({"op": "wait_idle", "timeout_secs": 30})
            figure_shows_whole(app, "480x640")


# The stones' main colours, by which a pebble's body is told in a capture.
STONE_COLOURS = [(0xa8, 0x67, 0x5a), (0x5e, 0x7c, 0x91), (0xb7, 0x98, 0x5a), (0x7b, 0x6f, 0x92), (0x6a, 0x8b, 0x71),
                 (0xcf, 0xc6, 0xb8)]


def stones_shown(app, where):
    """The board as captured shows pebbles of at least four of the stones' colours."""
    frame = app.ok({"op": "assert_frame", "id": "mt_board"})["data"]
    shot = app.ok({"op": "screenshot", "name": f"stones-{where}", "timeout_secs": 20})
    width, height, rows = pixels(base64.b64decode(shot["png_base64"]))
    x0, y0 = max(int(frame["x"]), 0), max(int(frame["y"]), 0)
    x1, y1 = min(int(frame["x"] + frame["width"]), width), min(int(frame["y"] + frame["height"]), height)
    found = [0] * len(STONE_COLOURS)
    for y in range(y0, y1, 2):
        for x in range(x0, x1, 2):
            r, g, b = rows[y][x]
            for i, (cr, cg, cb) in enumerate(STONE_COLOURS):
                if abs(r - cr) + abs(g - cg) + abs(b - cb) < 36:
                    found[i] += 1
    shown = sum(1 for count in found if count >= 20)
    assert shown >= 4, f"{where}: the board shows pebbles of {shown} colours ({found})"


def stones_board_plays_through_a_resize(binary):
    """The stones theme chosen, a drag plays a legal pair and the pebbles show before and after the
    window is made smaller, and made larger again."""
    with data_folder("matchthree-stones") as data:
        with Program(binary, data_dir=data, extra_env=SEED) as app:
            open_matchthree(app)
            app.dismiss_card("mt_help", "mt_help_done")
            app.tap("mt_pause")
            app.wait_for("mt_pause_card")
            app.tap("mt_settings")
            app.wait_for("mt_settings_card")
            app.tap("mt_theme", fx=0.75)
            assert wait_until(lambda: (stored(data, "save.matchthree.settings") or {}).get("theme") == "stones")
            app.tap("mt_settings_done")
            app.wait_for("mt_pause_card")
            app.dismiss_card("mt_pause_card", "mt_resume")
            # Leaving stores the dealt board, where the swap below is found.
            app.ok({"op": "nav_back"})
            open_matchthree(app)
            stones_shown(app, "dealt")
            width, height = size(app, "mt_board")
            first, second = stored_pair(data, 22)
            app.drag_at("mt_board", centre(width, height, first), centre(width, height, second))
            at_rest(app, 21)
            stones_shown(app, "after a swap")
            for w, h in ((480, 640), (1100, 900)):
                app.ok({"op": "resize", "width": w, "height": h, "timeout_secs": 30})
                app.ok({"op": "wait_idle", "timeout_secs": 30})
                stones_shown(app, f"{w}x{h}")


if __name__ == "__main__":
    run([matchthree_plays_and_is_restored, four_digit_goal_figure_shows_whole, stones_board_plays_through_a_resize])
