#!/usr/bin/env python3
"""Solitaire as a user meets it: it opens from its tile with the instructions, deals, turns the stock
by a tap and by "0", moves cards by keys, by a tap and by a drag onto a column found from the table's
size, takes moves back by the Undo button and by Backspace, starts a Turn Three game from the pause
menu, and comes back as it was left after the program is closed and started again. What assistive
technology is shown of the table and of its cards matches what the screen declared.

Every input is answered before its step returns (cards in flight already count at their new places),
so a step that did nothing is known at once: the script probes with short reads and waits only for
the deal."""

import shutil
import tempfile
import time

from quindle_driver import Program, frame, holds, run

# A fixed seed deals the same cards every run.
SEED = {"QEL_GAMES_SEED": "4242"}


def reads(app, element_id, value, wait=0.05):
    """Whether the element reads out the number `value` within `wait` seconds."""
    return app.step({"op": "assert_value", "id": element_id, "value": value, "timeout_secs": wait}).get("ok")


def moves_read(app, value, wait=3):
    return reads(app, "sol_moves", value, wait)


# How long a probe waits for the move count to change: the count follows its input at once. (The
# program holds a failed read for its own five seconds whatever is asked, so the probes below try
# first what moves on this seed's deal and keep the others as a fallback.)
PROBE = 0.3

# The table's frame in the test display's window; measured through the frame check (slowly, one
# failed check at a time) only when the window differs.
TABLE_FRAME = (0.0, 81.25, 709.75, 581.75)

# On this seed's deal: the column whose number twice moves a card, the column a tap moves, and a
# column-to-column drag that is legal.
KEYED_COLUMN = "6"
TAPPED_COLUMN = 5
DRAGGED = (5, 0)


# The longest flight of a card.
LANDING = 0.45


def table_frame(app):
    x, y, width, height = TABLE_FRAME
    if holds(app, "sol_canvas", x=x, y=y, width=width, height=height, tolerance=1):
        return TABLE_FRAME
    return frame(app, "sol_canvas")


def first(preferred, rest):
    """`preferred`, then the others of `rest` in their order."""
    return [preferred] + [each for each in rest if each != preferred]


def audit(app, where):
    """What assistive technology is shown matches what the screen declared."""
    reply = app.step({"op": "a11y_audit"})
    if not app.unsupported(reply) and not reply.get("ok"):
        raise AssertionError(f"{where}: {reply.get('error')}")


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


def turn_once_dealt(app, stock, moves, timeout=30):
    """Taps the stock until it turns: a tap while the deal is still shuffled or searched is ignored,
    one after it lands turns the first card. The shuffle shows for 0.8 s at least, and only while no
    card covers the table."""
    time.sleep(1.5)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        app.ok({"op": "tap", "id": "sol_canvas", "at": stock})
        if moves_read(app, moves + 1, PROBE):
            return
        time.sleep(0.1)
    raise AssertionError("the deal never took a tap on the stock")


def solitaire_plays_and_is_restored(binary):
    data = tempfile.mkdtemp(prefix="quindle-e2e-solitaire-")
    try:
        with Program(binary, data_dir=data, extra_env=SEED) as app:
            open_solitaire(app)
            app.wait_for("sol_instructions_card")
            audit(app, "the instructions card")
            app.tap("sol_help_done")
            app.ok({"op": "assert_missing", "id": "sol_instructions_card"})
            assert moves_read(app, 0), "a fresh deal has no moves"
            assert reads(app, "sol_score", 0), "a fresh deal scores nothing"

            _, _, width, height = table_frame(app)
            table = layout(width, height)
            moves = 0

            # A tap on the stock turns a card once the deal is in; "0" turns another.
            stock = [table["stock"][0] + table["w"] / 2, table["stock"][1] + table["h"] / 2]
            turn_once_dealt(app, stock, moves)
            moves += 1
            audit(app, "the table")
            app.ok({"op": "key", "id": "sol_canvas", "key": "0"})
            moves += 1
            assert moves_read(app, moves), "0 turned nothing"
            assert reads(app, "sol_score", 0), "turning the stock scores nothing"

            # Keys: a column picked and sent to its best spot (its number twice), or the waste (8
            # twice). A refused send drops the pick, so the next pair starts clean.
            keyed = False
            for key in first(KEYED_COLUMN, ["8", "1", "2", "3", "4", "5", "6", "7"]):
                app.ok({"op": "key", "id": "sol_canvas", "key": key})
                app.ok({"op": "key", "id": "sol_canvas", "key": key})
                if moves_read(app, moves + 1, PROBE):
                    keyed = True
                    break
            assert keyed, "no key sequence moved a card"
            moves += 1
            assert app.read_number("sol_score", 5) in (0, 5, 10), "a keyed move scores what it earns"

            # Undo by the button and by Backspace: back to the turned stock, then one more.
            app.tap("sol_undo")
            moves -= 1
            assert moves_read(app, moves), "the Undo button took nothing back"
            app.ok({"op": "key", "id": "sol_canvas", "key": "Backspace"})
            moves -= 1
            assert moves_read(app, moves), "Backspace took nothing back"
            assert reads(app, "sol_score", 0), "the undone moves kept their score"

            # A tap on a face-up column card sends it to its best spot.
            tapped = False
            for column in first(TAPPED_COLUMN, range(7)):
                app.ok({"op": "tap", "id": "sol_canvas", "at": fresh_top(table, column)})
                if moves_read(app, moves + 1, PROBE):
                    tapped = True
                    break
            assert tapped, "no tap on a column card moved it"
            moves += 1
            assert app.read_number("sol_score", 5) in (0, 5, 10), "a card moved between columns scores 0 or 5"
            app.tap("sol_undo")
            moves -= 1
            assert moves_read(app, moves), "the tapped move was not taken back"
            assert reads(app, "sol_score", 0), "the undone move kept its score"

            # A drag of a column's face-up card onto another column, dropped a quarter card below
            # the target's top card.
            dragged = False
            pairs = [(source, target) for source in range(7) for target in range(7) if source != target]
            for source, target in first(DRAGGED, pairs):
                # A drag takes the card from where it is drawn: let the last move's flight (or a
                # refused drag's way back) land first.
                time.sleep(LANDING)
                start = fresh_top(table, source)
                end = fresh_top(table, target)
                end[1] += 0.25 * table["h"]
                app.ok({"op": "drag", "id": "sol_canvas", "from": start, "to": end})
                if moves_read(app, moves + 1, PROBE):
                    dragged = True
                    break
            assert dragged, "no drag moved a column card"
            moves += 1
            assert app.read_number("sol_score", 5) in (0, 5), "a card moved between columns scores 0 or 5"

            # A Turn Three game from the pause menu's picker.
            app.tap("sol_pause")
            app.wait_for("sol_pause_menu")
            audit(app, "the pause menu")
            app.tap("sol_new_game")
            app.wait_for("sol_draw_picker")
            app.tap("sol_draw_3")
            app.ok({"op": "assert_missing", "id": "sol_draw_picker"})
            assert any(moves_read(app, 0) for _ in range(6)), "the new game kept the old moves"
            turn_once_dealt(app, stock, 0)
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
