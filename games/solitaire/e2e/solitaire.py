#!/usr/bin/env python3
"""Solitaire as a user meets it, with the real mouse and keyboard: it opens from its tile with the
instructions, deals, turns the stock by clicks and by "0", moves cards by keys, takes moves back by
the Undo button, by Backspace and by Delete, sends a card home by a click, by a drag, by a double
click and by "9", drops a pick made by an arrow key with Backspace, moves a column card by a click
and by a drag onto another column, opens and closes the pause menu by Escape, starts a Turn Three
game from the pause menu, and comes back as it was left after the program is closed and started
again. What assistive technology is shown of the table and of its cards matches what the screen
declared.

The moves are those of this seed's deal, found by playing it: the stock turns up the ace of spades
sixth, the ace of diamonds eleventh and the two of diamonds twelfth, and the queen of diamonds on the
sixth column goes onto the king of clubs on the first. A person's input reaches the program on its
own way, beside the steps: every check waits for the count it expects."""

import time

from quindle_driver import Program, data_folder, run

# A fixed seed deals the same cards every run.
SEED = {"QEL_GAMES_SEED": "4242"}

# On this seed's deal: the column whose number twice moves a card, and the column whose face-up card
# goes onto the first column by a click or a drag.
KEYED_COLUMN = "6"
QUEEN_COLUMN, KING_COLUMN = 5, 0
# How many turns of the stock bring each card up, counted from the deal.
ACE_OF_SPADES, ACE_OF_DIAMONDS, TWO_OF_DIAMONDS = 6, 11, 12


def reads(app, element_id, value, wait=3):
    """Whether the element reads out the number `value` within `wait` seconds."""
    return app.step({"op": "assert_value", "id": element_id, "value": value, "timeout_secs": wait}).get("ok")


def moves_read(app, value, wait=3):
    return reads(app, "sol_moves", value, wait)


def audit(app, where):
    """What assistive technology is shown matches what the screen declared."""
    reply = app.step({"op": "a11y_audit"})
    if not app.unsupported(reply) and not reply.get("ok"):
        raise AssertionError(f"{where}: {reply.get('error')}")


def layout(width, height):
    """The table's arrangement for a canvas size, as the game lays it out: each place is the centre
    of a card lying there, in the table's own coordinates."""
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
        foundations = [(x0 + k * p, c) for k in range(4)]
        stock = (x0 + 6 * p, c)
        waste = (x0 + 5 * p, c)
        top = c + 1.22 * h
    else:
        s = 0.3 * w
        x0 = (width - (2 * s + 8 * g + 9 * w)) / 2
        t0 = x0 + w + g + s
        columns = [t0 + k * p for k in range(7)]
        foundations = [(x0, c + k * (h + g)) for k in range(4)]
        stock = (t0 + 6 * p + w + g + s, c)
        waste = (stock[0], c + h + 2 * g + 0.44 * h)
        top = c

    def centre(corner):
        return (corner[0] + w / 2, corner[1] + h / 2)

    return {"w": w, "h": h, "columns": columns, "top": top, "stock": centre(stock), "waste": centre(waste),
            "foundations": [centre(each) for each in foundations]}


def fresh_top(table, column):
    """The centre of a column's face-up card on a fresh deal: `column` face-down cards above it."""
    return (table["columns"][column] + table["w"] / 2, table["top"] + column * 0.13 * table["h"] + table["h"] / 2)


def open_solitaire(app):
    app.open_from_tile("solitaire", "sol_canvas")


def table_of(app):
    _, _, _, width, height = app.where("sol_canvas")
    return layout(width, height)


def double_click_at(app, element_id, x, y):
    """A double click at (x, y) in the element's own coordinates."""
    _, _, _, width, height = app.where(element_id)
    app.double_click(element_id, x / width, y / height)


def turn_once_dealt(app, table, moves, timeout=30):
    """Clicks the stock until it turns: a click while the deal is still shuffled or searched is
    ignored, one after it lands turns the first card. The shuffle shows for 0.8 s at least, and only
    while no card covers the table; Hint comes alive once the deal is in. (A read that fails takes
    the program's five seconds: by then a click taken late has long counted.)"""
    app.ok({"op": "assert_native", "id": "sol_hint", "enabled": True, "timeout_secs": timeout})
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        app.click_at("sol_canvas", *table["stock"])
        if moves_read(app, moves + 1, 1):
            return
    raise AssertionError("the deal never took a click on the stock")


def turn_stock(app, table, moves, times):
    """Turns the stock `times` times by clicks, each awaited; the move count after them."""
    for _ in range(times):
        app.click_at("sol_canvas", *table["stock"])
        moves += 1
        assert moves_read(app, moves), f"a click on the stock did not turn it (move {moves})"
    return moves


def solitaire_plays_and_is_restored(binary):
    with data_folder("solitaire") as data:
        with Program(binary, data_dir=data, extra_env=SEED) as app:
            open_solitaire(app)
            app.wait_for("sol_instructions_card")
            audit(app, "the instructions card")
            app.tap("sol_help_done")
            app.ok({"op": "assert_missing", "id": "sol_instructions_card"})
            assert moves_read(app, 0), "a fresh deal has no moves"
            assert reads(app, "sol_score", 0), "a fresh deal scores nothing"

            table = table_of(app)
            moves = 0

            # A click on the stock turns a card once the deal is in; "0" turns another.
            turn_once_dealt(app, table, moves)
            moves += 1
            audit(app, "the table")
            app.press("0", over="sol_canvas")
            moves += 1
            assert moves_read(app, moves), "0 turned nothing"
            assert reads(app, "sol_score", 0), "turning the stock scores nothing"

            # A column's number twice sends its face-up card to its best spot: the queen onto the king.
            app.press(KEYED_COLUMN, KEYED_COLUMN, over="sol_canvas")
            moves += 1
            assert moves_read(app, moves), f"{KEYED_COLUMN} twice moved no card"
            assert reads(app, "sol_score", 5), "the card turned up under the moved one scores 5"

            # Undo by the button and by Backspace: back to the first turn of the stock.
            app.tap("sol_undo")
            moves -= 1
            assert moves_read(app, moves), "the Undo button took nothing back"
            app.press("Backspace", over="sol_canvas")
            moves -= 1
            assert moves_read(app, moves), "Backspace took nothing back"
            assert reads(app, "sol_score", 0), "the undone moves kept their score"

            # Clicks on the stock until the ace of spades shows on the waste, and a click on the waste
            # sends it home.
            moves = turn_stock(app, table, moves, ACE_OF_SPADES - moves)
            app.click_at("sol_canvas", *table["waste"])
            moves += 1
            assert moves_read(app, moves), "a click on the ace of spades moved nothing"
            assert reads(app, "sol_score", 10), "an ace sent home scores 10"

            # A click on a face-up column card sends it to its best spot; Delete takes it back.
            app.click_at("sol_canvas", *fresh_top(table, QUEEN_COLUMN))
            moves += 1
            assert moves_read(app, moves), "a click on the queen moved nothing"
            assert reads(app, "sol_score", 15), "the card turned up under the queen scores 5"
            app.press("Delete", over="sol_canvas")
            moves -= 1
            assert moves_read(app, moves), "Delete took nothing back"
            assert reads(app, "sol_score", 10), "the undone move kept its score"

            # The same card dragged onto the king, dropped a quarter card below the king. A drag
            # takes the card from where it is drawn: the card flying back lands first.
            app.settled_screenshot()
            end = fresh_top(table, KING_COLUMN)
            app.drag_at("sol_canvas", fresh_top(table, QUEEN_COLUMN), (end[0], end[1] + 0.25 * table["h"]))
            moves += 1
            assert moves_read(app, moves), "the dragged queen did not land on the king"
            assert reads(app, "sol_score", 15), "the card turned up under the dragged queen scores 5"

            # The ace of diamonds dragged from the waste onto the second foundation.
            moves = turn_stock(app, table, moves, ACE_OF_DIAMONDS - ACE_OF_SPADES)
            app.settled_screenshot()
            app.drag_at("sol_canvas", table["waste"], table["foundations"][1])
            moves += 1
            assert moves_read(app, moves), "the ace dragged to a foundation did not land"
            assert reads(app, "sol_score", 25), "an ace dragged home scores 10"

            # A double click on the waste: the two of diamonds goes home on the first click, and the
            # second finds the six of diamonds under it, which goes nowhere. "9" then sends the first
            # card that can go home there, the three of diamonds of the fourth column: once it
            # counts, both clicks before it have been taken.
            moves = turn_stock(app, table, moves, TWO_OF_DIAMONDS - ACE_OF_DIAMONDS)
            double_click_at(app, "sol_canvas", *table["waste"])
            app.press("9", over="sol_canvas")
            moves += 2
            assert moves_read(app, moves), "a double click on the two and 9 made other than two moves"
            assert reads(app, "sol_score", 50), "two cards sent home and one turned up score 25"

            # An arrow picks a pile; Backspace with a pick only drops it, and the next one undoes.
            app.press("ArrowLeft", "Backspace", "Backspace", over="sol_canvas")
            moves -= 1
            assert moves_read(app, moves), "Backspace after a pick undid other than one move"
            assert reads(app, "sol_score", 35), "the undone 9 kept its score"

            # Escape opens the pause menu and closes it again; the pause button opens it too.
            app.press("Escape", over="sol_canvas")
            app.wait_for("sol_pause_menu")
            app.press("Escape", over="sol_canvas")
            app.ok({"op": "assert_missing", "id": "sol_pause_menu"})

            # A Turn Three game from the pause menu's picker.
            app.tap("sol_pause")
            app.wait_for("sol_pause_menu")
            audit(app, "the pause menu")
            app.tap("sol_new_game")
            app.wait_for("sol_draw_picker")
            app.tap("sol_draw_3")
            app.ok({"op": "assert_missing", "id": "sol_draw_picker"})
            assert moves_read(app, 0, 6), "the new game kept the old moves"
            turn_once_dealt(app, table, 0)
            left = app.settled_screenshot()

            app.ok({"op": "nav_back"})
            app.wait_for("tile_solitaire")

        with Program(binary, data_dir=data, extra_env=SEED) as again:
            open_solitaire(again)
            again.ok({"op": "assert_missing", "id": "sol_instructions_card"})
            assert moves_read(again, 1, 5), "the game was not restored"
            again.settled_screenshot()
            assert left is not None


if __name__ == "__main__":
    run([solitaire_plays_and_is_restored])
