#!/usr/bin/env python3
"""2048 played by the arrow keys while the window is resized, on a machine under load: each move is
followed within 0.12 s by a resize through large, medium and small windows and back, and by two
captures. The score, read as a screen reader reads it, never goes back, and the game stored when
it closes is the one played to the end, not an older board."""

import re
import shutil
import tempfile

from quindle_driver import (LARGE_SCREEN, BusyCores, Program, accessible_name, resize_while_playing, run,
                            stored_when)

ARROWS = ["ArrowLeft", "ArrowUp", "ArrowRight", "ArrowDown"]
# Five times through the sequence of four sizes.
ROUNDS = 5


def score(app):
    name = accessible_name(app, "Score")
    found = re.fullmatch(r"Score (\d+)", name or "")
    assert found, f"the score cell reads {name!r}"
    return int(found.group(1))


def twentyfortyeight_keeps_its_game_through_resizes(binary):
    data = tempfile.mkdtemp(prefix="quindle-e2e-2048-resize-")
    try:
        with BusyCores() as busy:
            with Program(binary, data_dir=data, preexec_fn=busy.pin, accessibility_bus=True) as app:
                app.open_from_tile("twentyfortyeight", "tf_canvas")
                app.dismiss_card("tf_instructions_card", "tf_help_done")
                window = app.windows()[-1]
                scores = resize_while_playing(app, window, ARROWS, score, ROUNDS)
                app.tap("close_game")
                app.wait_for("tile_twentyfortyeight")
        left = stored_when(data, "save.twentyfortyeight.v1", lambda game: game and game["score"] == scores[-1])
        assert left is not None, "nothing was stored as the game closed"
        assert left["score"] == scores[-1], f"stored with a score of {left['score']}, played to {scores[-1]}"
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    run([twentyfortyeight_keeps_its_game_through_resizes], screen=LARGE_SCREEN)
