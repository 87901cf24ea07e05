#!/usr/bin/env python3
"""Sudoku in Arabic, a right-to-left language: the page mirrors, but the board keeps column 1 at the
left, the arrow keys move the cursor the way they point, and the keypad reads 1 2 3 from the left.
A screen reader meets the cells and keys named in the digits the board shows."""

import shutil
import tempfile
import time

from quindle_driver import Program, run, stored, stored_when

# A fixed seed deals the same puzzles every run.
SEED = {"QEL_GAMES_SEED": "4242"}
# The marks that keep a number's direction inside a right-to-left text; a screen reader skips them.
ISOLATES = dict.fromkeys(map(ord, "\u2066\u2067\u2068\u2069"))
ARABIC_INDIC = set("٠١٢٣٤٥٦٧٨٩")


def new_easy_game(app):
    app.tap("su_pause")
    app.wait_for("su_pause_menu")
    app.tap("su_new_game")
    app.wait_for("su_difficulty_picker")
    app.tap("su_diff_easy")
    app.ok({"op": "assert_missing", "id": "su_difficulty_picker"})


def arrows_and_keypad_read_left_to_right_in_arabic(binary):
    """The page mirrors in Arabic, but the key that points right moves the cursor one cell right on
    screen, and the leftmost key of the keypad enters 1."""
    data = tempfile.mkdtemp(prefix="quindle-e2e-sudoku-ar-")
    try:
        with Program(binary, data_dir=data, extra_env={**SEED, "QEL_LOCALE": "ar"}) as app:
            app.open_from_tile("sudoku", "su_board")
            app.dismiss_card("su_instructions_card", "su_help_done")
            new_easy_game(app)
            game = stored_when(data, "save.sudoku.v2", lambda game: game and game["difficulty"] == "Easy")
            # Two open cells side by side in the model's columns, and a third open cell elsewhere.
            open_cells = [i for i in range(81) if not game["original"][i]]
            cell = next(i for i in open_cells if i % 9 < 8 and i + 1 in open_cells)
            other = next(i for i in open_cells if i not in (cell, cell + 1))
            # Where the cell and its two neighbours in the row are on screen: the arrow moves to one of them.
            row = [i for i in (cell - 1, cell, cell + 1) if i // 9 == cell // 9]
            screen_x = {i: app.where(f"su_cell:{i}")[1] for i in row}
            app.tap(f"su_cell:{cell}")
            app.press("ArrowRight")
            app.press("5")
            # A click on the keypad's top row where it is leftmost on screen.
            _, _, _, pad_width, pad_height = app.where("su_keypad")
            app.tap(f"su_cell:{other}")
            app.click_at("su_keypad", pad_width / 6, pad_height / 6)
            app.screenshot("sudoku-arabic")
            app.tap("close_game")
            app.wait_for("tile_sudoku")
        left = stored(data, "save.sudoku.v2")
        filled = [i for i in range(81) if left["values"][i] != game["values"][i]]
        moved_to = next((i for i in filled if i != other), None)
        assert moved_to in screen_x, f"ArrowRight and 5 filled cell {moved_to}, not a neighbour of cell {cell}"
        assert screen_x[moved_to] > screen_x[cell], \
            f"ArrowRight moved the cursor from cell {cell} to cell {moved_to}, to its left on screen"
        assert left["values"][other] == 1, f"the leftmost key entered {left['values'][other]}, not 1"
    finally:
        shutil.rmtree(data, ignore_errors=True)


def a_screen_reader_reads_the_cells_and_keys_in_the_boards_digits(binary):
    """Over AT-SPI, as a screen reader reads the board: the cells and keypad keys are named with the
    digits the board, the keypad and the hint count show (0-9), none with Arabic-Indic ones."""
    with Program(binary, extra_env={**SEED, "QEL_LOCALE": "ar"}, accessibility_bus=True) as app:
        app.open_from_tile("sudoku", "su_board")
        app.dismiss_card("su_instructions_card", "su_help_done")
        wanted = {"الصف 1، العمود 1", "الصف 9، العمود 9"} | {f"إدخال {digit}" for digit in range(1, 10)}
        # The board's nodes reach the bus a moment after the card has gone.
        deadline = time.monotonic() + 10
        while True:
            names = {node.name.translate(ISOLATES) for node in app.accessibility_tree()}
            if wanted <= names or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        assert wanted <= names, f"not read: {sorted(wanted - names)}"
        mixed = sorted(name for name in names if ARABIC_INDIC & set(name))
        assert not mixed, f"named in Arabic-Indic digits beside a board of 0-9: {mixed}"


if __name__ == "__main__":
    run([arrows_and_keypad_read_left_to_right_in_arabic,
         a_screen_reader_reads_the_cells_and_keys_in_the_boards_digits])
