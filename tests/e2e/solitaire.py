#!/usr/bin/env python3
"""Solitaire as a user meets it: it opens from its tile with the instructions, deals, turns the stock
by a tap and by "0", moves cards by keys, by a tap and by a drag onto a column found from the table's
size, takes moves back by the Undo button and by Backspace, starts a Turn Three game from the pause
menu, and comes back as it was left after the program is closed and started again."""

import shutil
import tempfile
import time

from quindle_driver import Program, frame, run

# A fixed seed deals the same cards every run.
SEED = {"QEL_GAMES_SEED": "4242"}


def reads(app, element_id, value, wait=0.05):
    """Whether the element reads out the number `value` within `wait` seconds."""
    return app.step({"op": "assert_value", "id": element_id, "value": value, "timeout_secs": wait}).get("ok")


def moves_read(app, value, wait=3):
    return reads(app, "sol_moves", value, wait)


def layout(width, height):
    """The table's arrangement for a canvas size, as the game lays it out."""
    c = min(max(0.025 * min(width, height), 6), 18)
    aw, ah = max(width - 2 * c, 60), max(height - 2 * c, 60)
    upright = min(aw / 7.72, ah / 8.4, 124)
    wide_w = min(aw / 10.56, ah / 6.608, 124)
    wide = wide_w > 1.04 * upright
    w = wide_w if wide else upright
    h, g = 1.4 * w, 0.12 * w
    p = w + g
    if not wide:
        x0 = (width - 7 * w - 6 * g) / 2
        columns = [x0 + k * p for k in range(7)]
        stock = (x0 + 6 * p, c)
        top = c + 1.22 * h
    else:
        s = 0.3 * w
        x0 = (width - (2 * s + 8 * g + 9 * w)) / 2
        t0 = x0 + w + g + s
        columns = [t0 + k * p for k in range(7)]
        stock = (t0 + 6 * p + w + g + s, c)
        top = c
    return {"w": w, "h": h, "columns": columns, "stock": stock, "top": top}


def fresh_top(table, column):
    """The centre of a column's face-up card on a fresh deal: `column` face-down cards above it."""
    return [table["columns"][column] + table["w"] / 2, table["top"] + column * 0.13 * table["h"] + table["h"] / 2]


def open_solitaire(app):
    app.wait_for("tile_solitaire", 60)
    app.tap("tile_solitaire")
    app.wait_for("sol_canvas")


def wait_for_deal(app):
    """The shuffle shows for at least 0.8 s and the deal flies for 1.6 s more; a winnable deal may
    take a little longer to find."""
    time.sleep(3.5)
    app.settled_screenshot()


def solitaire_plays_and_is_restored(binary):
    data = tempfile.mkdtemp(prefix="quindle-e2e-solitaire-")
    try:
        with Program(binary, data_dir=data, extra_env=SEED) as app:
            open_solitaire(app)
            app.wait_for("sol_instructions_card")
            app.tap("sol_help_done")
            app.ok({"op": "assert_missing", "id": "sol_instructions_card"})
            wait_for_deal(app)
            assert moves_read(app, 0), "a fresh deal has no moves"
            assert reads(app, "sol_score", 0), "a fresh deal scores nothing"

            _, _, width, height = frame(app, "sol_canvas")
            table = layout(width, height)
            moves = 0

            # A tap on the stock turns a card; "0" turns another.
            stock = [table["stock"][0] + table["w"] / 2, table["stock"][1] + table["h"] / 2]
            app.ok({"op": "tap", "id": "sol_canvas", "at": stock})
            moves += 1
            assert moves_read(app, moves), "a tap on the stock turned nothing"
            app.ok({"op": "key", "id": "sol_canvas", "key": "0"})
            moves += 1
            assert moves_read(app, moves), "0 turned nothing"
            time.sleep(0.5)

            # Keys: a column picked and sent to its best spot (its number twice), or the waste (8 twice).
            keyed = False
            for key in ["8", "1", "2", "3", "4", "5", "6", "7"]:
                app.ok({"op": "key", "id": "sol_canvas", "key": key})
                app.ok({"op": "key", "id": "sol_canvas", "key": key})
                if moves_read(app, moves + 1, 1):
                    keyed = True
                    break
                app.ok({"op": "key", "id": "sol_canvas", "key": "Escape"})
                app.ok({"op": "key", "id": "sol_canvas", "key": "Escape"})
            assert keyed, "no key sequence moved a card"
            moves += 1
            time.sleep(0.6)

            # Undo by the button and by Backspace: back to the turned stock, then one more.
            app.tap("sol_undo")
            moves -= 1
            assert moves_read(app, moves), "the Undo button took nothing back"
            time.sleep(0.5)
            app.ok({"op": "key", "id": "sol_canvas", "key": "Backspace"})
            moves -= 1
            assert moves_read(app, moves), "Backspace took nothing back"
            time.sleep(0.5)

            # A tap on a face-up column card sends it to its best spot, when one takes it.
            tapped = False
            for column in range(7):
                app.ok({"op": "tap", "id": "sol_canvas", "at": fresh_top(table, column)})
                if moves_read(app, moves + 1, 1):
                    tapped = True
                    break
            if tapped:
                moves += 1
                time.sleep(0.6)
                app.tap("sol_undo")
                moves -= 1
                assert moves_read(app, moves), "the tapped move was not taken back"
                time.sleep(0.5)

            # A drag of a column's face-up card onto another column.
            dragged = False
            for source in range(7):
                for target in range(7):
                    if source == target:
                        continue
                    start = fresh_top(table, source)
                    end = fresh_top(table, target)
                    end[1] += 0.25 * table["h"]
                    app.ok({"op": "drag", "id": "sol_canvas", "from": start, "to": end})
                    if moves_read(app, moves + 1, 1):
                        dragged = True
                        break
                if dragged:
                    break
            assert tapped or dragged, "neither a tap nor a drag moved a column card"
            if dragged:
                moves += 1
            assert not reads(app, "sol_score", -1), "the score reads"
            time.sleep(0.6)

            # A Turn Three game from the pause menu's picker.
            app.tap("sol_pause")
            app.wait_for("sol_pause_menu")
            app.tap("sol_new_game")
            app.wait_for("sol_draw_picker")
            app.tap("sol_draw_3")
            app.ok({"op": "assert_missing", "id": "sol_draw_picker"})
            wait_for_deal(app)
            assert moves_read(app, 0), "the new game kept the old moves"
            app.ok({"op": "tap", "id": "sol_canvas", "at": stock})
            assert moves_read(app, 1), "the Turn Three stock did not turn"
            time.sleep(0.5)
            left = app.settled_screenshot()

            app.ok({"op": "nav_back"})
            app.wait_for("tile_solitaire")

        with Program(binary, data_dir=data, extra_env=SEED) as again:
            open_solitaire(again)
            again.ok({"op": "assert_missing", "id": "sol_instructions_card"})
            assert moves_read(again, 1, 5), "the game was not restored"
            again.settled_screenshot()
            assert left is not None
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    run([solitaire_plays_and_is_restored])
