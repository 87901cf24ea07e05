#!/usr/bin/env python3
"""Sudoku as a user meets it: it opens from its tile with the instructions, starts an Easy game from
the pause card, takes cells by a tap and by the arrows, digits by the keys and the keypad, notes,
undo and redo, a checkpoint that is reverted, hints until the puzzle is solved and counted; and a
game left in progress comes back as it was, its clock no lower, after the program is started again;
and the settings card's captions fit the smallest window."""

import shutil
import tempfile

from quindle_driver import Program, holds, run, stored, stored_when

# A fixed seed deals the same puzzles every run.
SEED = {"QEL_GAMES_SEED": "4242"}


def key(app, name):
    """A real key press; the keyboard goes to the window under the pointer, and the cell clicked
    last (or the board, once a card closed) holds the focus, as it would for a person."""
    app.press(name)


def focused(app, element_id, wait=5):
    """Whether the element holds the keyboard focus (answered at once when it does)."""
    return app.step({"op": "assert_focused", "id": element_id, "timeout_secs": wait}).get("ok")


def unfocused(app, element_id):
    """Whether the element does not hold the keyboard focus (answered at once when it does not)."""
    return app.step({"op": "assert_focused", "id": element_id, "focused": False}).get("ok")


def clock_reads(app, seconds, wait=10):
    """Whether the clock reads out `seconds` (under an hour) within `wait` seconds."""
    return app.shows_value("su_time", f"{seconds // 60:02}:{seconds % 60:02}", wait)


def gone(app, element_id, wait=5):
    return app.step({"op": "assert_missing", "id": element_id, "timeout_secs": wait}).get("ok")


def instructions_close_by_keyboard(app):
    """The instructions card takes the keyboard: Done holds the focus, Tab goes round the card's text
    and Done without reaching the board or the buttons behind the scrim, and Enter closes it."""
    app.wait_for("su_instructions_card")
    assert focused(app, "su_help_done"), "Done does not hold the focus on the instructions card"
    app.pointer_to("su_instructions_card")
    for _ in range(3):
        key(app, "Tab")
        behind = [element for element in ("su_backdrop", "su_pause", "close_game", "su_notes", "su_cell:0")
                  if not unfocused(app, element)]
        assert not behind, f"Tab left the instructions card for {behind}"
    key(app, "Tab")
    assert focused(app, "su_help_done"), "Tab does not come round to Done"
    key(app, "Enter")
    assert gone(app, "su_instructions_card"), "Enter did not close the instructions card"


def board_look(app):
    """The window's captured rows from the board's top down: what the board and its controls show,
    without the clock above them, which ticks on its own."""
    top = int(app.ok({"op": "assert_frame", "id": "su_board"})["data"]["y"])
    _, height, raw = app.settled_screenshot()
    stride = len(raw) // height
    return raw[top * stride:]


def changes(app, action):
    """Whether the board looks different once `action` ran and the page settled."""
    before = board_look(app)
    action()
    return board_look(app) != before


def new_easy_game(app):
    app.tap("su_pause")
    app.wait_for("su_pause_menu")
    app.tap("su_new_game")
    app.wait_for("su_difficulty_picker")
    app.tap("su_diff_easy")
    app.ok({"op": "assert_missing", "id": "su_difficulty_picker"})


def sudoku_plays_and_is_restored(binary):
    data = tempfile.mkdtemp(prefix="quindle-e2e-sudoku-")
    try:
        with Program(binary, data_dir=data, extra_env=SEED) as app:
            app.open_from_tile("sudoku", "su_board")
            instructions_close_by_keyboard(app)
            app.ok({"op": "assert_text", "id": "su_time", "text": "Time"})
            # Escape pauses the board that took the keyboard back, and resumes on the pause card.
            key(app, "Escape")
            app.wait_for("su_pause_menu")
            key(app, "Escape")
            assert gone(app, "su_pause_menu"), "Escape did not close the pause card"

            new_easy_game(app)
            game = stored_when(data, "save.sudoku.v2", lambda game: game and game["difficulty"] == "Easy")
            assert game and game["difficulty"] == "Easy", "the new game is stored at once"
            open_cells = [i for i in range(81) if not game["original"][i]]
            first = open_cells[0]
            answer = str(game["solution"][first])

            # A tap takes a cell; a digit by the keys fills it and the same digit clears it again.
            app.tap(f"su_cell:{first}")
            assert changes(app, lambda: key(app, answer)), "the digit key placed nothing"
            assert changes(app, lambda: key(app, answer)), "the same digit did not clear the cell"
            # The keypad fills it; Backspace and Delete clear it.
            for erase in ("Backspace", "Delete"):
                app.tap(f"su_key:{answer}")
                app.pointer_to(f"su_cell:{first}")
                assert changes(app, lambda: key(app, erase)), f"{erase} cleared nothing"
            # The arrows move the cursor (from the clicked cell).
            assert changes(app, lambda: key(app, "ArrowDown")), "the arrow moved nothing"
            key(app, "ArrowUp")
            # Notes: a pencilled 1 and 2, then notes off.
            app.tap("su_notes")
            key(app, "1")
            key(app, "2")
            app.tap("su_notes")
            # Undo and redo: the pair shows once a redo is possible.
            key(app, answer)
            app.tap("su_undo")
            app.wait_for("su_redo")
            app.tap("su_redo")
            app.ok({"op": "assert_missing", "id": "su_redo"})
            # A checkpoint, a guess after it, and back to the checkpoint.
            app.tap("su_checkpoint")
            app.wait_for("su_revert")
            second = open_cells[1]
            app.tap(f"su_cell:{second}")
            key(app, str(game["solution"][second] % 9 + 1))
            app.tap("su_revert")
            app.wait_for("su_checkpoint")

            # Hints fill the board until the puzzle is solved (unlimited on Easy).
            for _ in range(90):
                if app.step({"op": "wait_for", "id": "su_solved", "timeout_secs": 0.05}).get("ok"):
                    break
                app.tap("su_hint")
            app.wait_for("su_solved")

            # Play Again, a second Easy game, and the records count the first one.
            app.tap("su_play_again")
            app.wait_for("su_difficulty_picker")
            app.tap("su_diff_easy")
            app.ok({"op": "assert_missing", "id": "su_solved"})
            app.tap("su_pause")
            app.wait_for("su_pause_menu")
            app.tap("su_settings")
            app.wait_for("su_settings_card")
            app.ok({"op": "assert_text", "id": "su_puzzles_solved", "text": "1"})
            app.tap("su_done")
            app.wait_for("su_pause_menu")
            app.tap("su_resume")
            app.ok({"op": "assert_missing", "id": "su_pause_menu"})

            # The second game is left in progress: a digit placed, the clock running.
            first_game = game
            game = stored_when(data, "save.sudoku.v2", lambda game: game and game["original"] != first_game["original"])
            cell = next(i for i in range(81) if not game["original"][i])
            app.tap(f"su_cell:{cell}")
            key(app, str(game["solution"][cell]))
            # Until the clock reads two seconds; one that read more already will do as well. What
            # was stored tells.
            clock_reads(app, 2)
            app.tap("close_game")
            app.wait_for("tile_sudoku")
        left = stored(data, "save.sudoku.v2")
        assert left["values"][cell] == game["solution"][cell], "the placed digit was not stored"
        assert left["elapsed_secs"] >= 2, "the clock did not run"

        with Program(binary, data_dir=data, extra_env=SEED) as again:
            again.open_from_tile("sudoku", "su_board")
            again.ok({"op": "assert_missing", "id": "su_instructions_card"})
            again.ok({"op": "assert_missing", "id": "su_pause_menu"})
            # The clock goes on from the time stored.
            clock_reads(again, left["elapsed_secs"] + 1)
            again.tap("close_game")
            again.wait_for("tile_sudoku")
        restored = stored(data, "save.sudoku.v2")
        assert restored["difficulty"] == left["difficulty"] == "Easy", "the difficulty was not restored"
        assert restored["values"] == left["values"], "the board was not restored"
        assert restored["elapsed_secs"] >= left["elapsed_secs"], "the clock went back"
    finally:
        shutil.rmtree(data, ignore_errors=True)


def settings_captions_fit_the_smallest_window(binary):
    """At the smallest window the font names leave no room for a caption beside the digit-font
    picker in any language (it read "Digit fo…"): the picker sits under its caption, at the leading
    edge of the row, where the sample under it starts too."""
    for locale in ("en", "de", "es"):
        with Program(binary, extra_env={**SEED, "QEL_LOCALE": locale}) as app:
            app.wait_for("home", 60)
            app.ok({"op": "resize", "width": 480, "height": 640, "timeout_secs": 30})
            app.open_from_tile("sudoku", "su_board")
            app.dismiss_card("su_instructions_card", "su_help_done")
            app.tap("su_pause")
            app.wait_for("su_pause_menu")
            app.tap("su_settings")
            app.wait_for("su_settings_card")
            app.step({"op": "wait_idle"})
            assert holds(app, "su_digit_font", x=0, tolerance=2, relative_to="su_digit_font_sample"), \
                f"{locale}: the digit-font picker is not under its caption"


if __name__ == "__main__":
    run([sudoku_plays_and_is_restored, settings_captions_fit_the_smallest_window])
