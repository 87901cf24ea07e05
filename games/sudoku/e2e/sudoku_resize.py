#!/usr/bin/env python3
"""Sudoku played by the arrow keys while the window is resized, on a machine under load: each key is
followed within 0.12 s by a resize through large, medium and small windows and back (the board
goes beside its controls in the short window and back above them), and by two captures. The clock,
read as a screen reader reads it, never goes back, and the game stored when it closes carries at
least the time last read."""

import re
import shutil
import tempfile

from quindle_driver import (LARGE_SCREEN, BusyCores, Program, accessible_name, resize_while_playing, run,
                            stored_when)

KEYS = ["ArrowRight", "ArrowDown", "ArrowLeft", "ArrowUp"]
# Five times through the sequence of four sizes.
ROUNDS = 5
SEED = {"QEL_GAMES_SEED": "4242"}


def clock(app):
    """The clock's seconds."""
    name = accessible_name(app, "Time")
    found = re.fullmatch(r"Time (\d+):(\d\d)", name or "")
    assert found, f"the clock reads {name!r}"
    return int(found.group(1)) * 60 + int(found.group(2))


def sudoku_keeps_its_game_through_resizes(binary):
    data = tempfile.mkdtemp(prefix="quindle-e2e-sudoku-resize-")
    try:
        with BusyCores() as busy:
            with Program(binary, data_dir=data, extra_env=SEED, preexec_fn=busy.pin, accessibility_bus=True) as app:
                app.open_from_tile("sudoku", "su_board")
                app.dismiss_card("su_instructions_card", "su_help_done")
                window = app.windows()[-1]
                times = resize_while_playing(app, window, KEYS, clock, ROUNDS)
                assert times[-1] > times[0], f"the clock did not run: {times}"
                app.tap("close_game")
                app.wait_for("tile_sudoku")
        left = stored_when(data, "save.sudoku.v2", lambda game: game and game["elapsed_secs"] >= times[-1])
        assert left and left["elapsed_secs"] >= times[-1], f"stored at {left and left['elapsed_secs']} s, read {times[-1]}"
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    run([sudoku_keeps_its_game_through_resizes], screen=LARGE_SCREEN)
