#!/usr/bin/env python3
"""Solitaire maximised on a 5K screen at twice the pixels (5120 x 2880, GDK_SCALE=2), played a little
with the real mouse: the deal's first turn of the stock by a click, then the queen of diamonds dragged
from the sixth column onto the king of clubs on the first. Every one of the seven columns shows on
the screen afterwards, read from the X server's own pixels, and the program's log never says that a
frame's drawing was cut short: a canvas filling 14.7 million device pixels draws as much as it
shows.

The moves are those of the seed of solitaire.py, whose table layout this script shares."""

from quindle_driver import Program, fill_screen, run, wait_until, window_pixels
from solitaire import KING_COLUMN, QUEEN_COLUMN, SEED, fresh_top, layout, moves_read, turn_once_dealt

SCREEN = (5120, 2880)
SCALE = 2
# What the canvas logs when it stops drawing a list part way.
WORK_CUT = "a draw list asked for more work than a frame may take"


def table_green(pixel):
    """The felt, not a card: the backs are blue, the faces white."""
    red, green, blue = pixel
    return green > red + 25 and green > blue + 10


def missing_columns(app, window, table):
    """The columns (1 to 7) whose first card shows as bare felt: the middle of the card lying at
    the column's top, in the screen's device pixels."""
    _, x, y, _, _ = app.where("sol_canvas")
    w, h = table["w"], table["h"]
    missing = []
    for number, left in enumerate(table["columns"], start=1):
        box = (x + left + 0.2 * w, y + table["top"] + 0.2 * h, 0.6 * w, 0.6 * h)
        rows = window_pixels(window, *(round(SCALE * value) for value in box))
        felt = sum(table_green(pixel) for row in rows for pixel in row)
        if felt > 0.5 * sum(len(row) for row in rows):
            missing.append(number)
    return missing


def solitaire_is_drawn_whole_on_a_5k_screen(binary):
    with Program(binary, keep_log=True, extra_env=dict(SEED, GDK_SCALE=str(SCALE))) as app:
        app.wait_for("home", 60)
        assert wait_until(app.windows, 20), "the program mapped no window"
        window = app.windows()[-1]
        fill_screen(window, *SCREEN)
        app.open_from_tile("solitaire", "sol_canvas")
        app.tap("sol_help_done")
        app.ok({"op": "assert_missing", "id": "sol_instructions_card"})
        _, _, _, width, height = app.where("sol_canvas")
        assert width * SCALE > 0.9 * SCREEN[0], f"the table is {width} wide: the window was not maximised"
        table = layout(width, height)

        turn_once_dealt(app, table, 0)
        app.settled_screenshot()
        end = fresh_top(table, KING_COLUMN)
        app.drag_at("sol_canvas", fresh_top(table, QUEEN_COLUMN), (end[0], end[1] + 0.25 * table["h"]))
        assert moves_read(app, 2), "the dragged queen did not land on the king"

        # The card moved and the one turned under it land within a second.
        missing = []

        def drawn():
            missing[:] = missing_columns(app, window, table)
            return not missing

        wait_until(drawn, 10)
        cut = WORK_CUT in app.log_text()
        assert not missing and not cut, (f"on the {SCREEN[0]}x{SCREEN[1]} screen, columns {missing} of 7 are "
                                         f"not drawn; the log says a frame was cut: {cut}")


if __name__ == "__main__":
    run([solitaire_is_drawn_whole_on_a_5k_screen], screen=f"{SCREEN[0]}x{SCREEN[1]}x24")
