#!/usr/bin/env python3
"""Breakout as a user meets it, with the real mouse and keyboard: it opens from its tile with the
instructions, the paddle follows the pointer in the lower half, a click launches the ball, the arrow
keys steer until bricks fall, and Escape pauses. A game left in flight comes back after the program is
started again under its pause card, with the same bricks, score, lives and level. In a new game the
paddle goes where the pointer moves and ArrowUp launches."""

import time

from quindle_driver import Program, data_folder, run, size, stored

# A fixed seed draws the same launch angle and carriers every run.
SEED = {"QEL_GAMES_SEED": "5252"}
SAVE_KEY = "save.breakout.v2"
# The paddle's colour halfway down its shading, where its middle is.
PADDLE_MIDDLE = "#939fbf"


def as_record(save):
    """The saved game as a record, whether it was written as an object or as an array."""
    names = ["paddle_x", "ball", "alive", "score", "lives", "level", "game_over", "level_complete",
             "launched"]
    return dict(zip(names, save)) if isinstance(save, list) else save


def key(app, name):
    """A real key press with the pointer over the upper half of the field, where it does not steer."""
    app.pointer_to("bk_canvas", 0.5, 0.25)
    app.press(name)


def breakout_plays_and_is_restored(binary):
    with data_folder("breakout") as data:
        with Program(binary, data_dir=data, extra_env=SEED) as app:
            app.open_from_tile("breakout", "bk_canvas")
            app.dismiss_card("bk_instructions_card", "bk_help_done")
            assert app.read_number("bk_score") == 0, "a first game starts at 0"
            assert app.read_number("bk_level", 1) == 1, "a first game starts on level 1"

            # A click in the lower half, where the pointer steers, launches the ball.
            app.tap("bk_canvas", 0.3, 0.85)

            # Steer with the arrows until the ball breaks a brick or a life is lost.
            score = 0
            deadline = time.monotonic() + 60
            turn = 0
            while time.monotonic() < deadline:
                key(app, "ArrowLeft" if turn % 4 < 2 else "ArrowRight")
                turn += 1
                # Answered at once while it still reads 0; the first brick costs one check's time.
                score = app.read_number("bk_score", 0)
                if score > 0:
                    break
                time.sleep(0.1)
            assert score > 0, "no brick fell within a minute of play"

            key(app, "Escape")
            app.wait_for("bk_pause_menu")
            paused_score = app.read_number("bk_score", score)
            level = app.read_number("bk_level", 1)
            app.ok({"op": "nav_back"})
            app.back_home("breakout", "bk_canvas")
            first = as_record(stored(data, SAVE_KEY))
            assert first is not None, "leaving stored no game"
            assert first["score"] == paused_score, f"stored score {first['score']}, shown {paused_score}"
            assert first["level"] == level
            assert first["alive"].count(False) >= 1, "no fallen brick was stored"

        with Program(binary, data_dir=data, extra_env=SEED) as again:
            again.open_from_tile("breakout", "bk_canvas")
            if first["launched"] and not first["game_over"] and not first["level_complete"]:
                again.wait_for("bk_pause_menu")
            again.ok({"op": "assert_missing", "id": "bk_instructions_card"})
            assert again.read_number("bk_score", paused_score) == paused_score, "the score was not kept"
            assert again.read_number("bk_level", level) == level, "the level was not kept"
            again.ok({"op": "nav_back"})
            again.back_home("breakout", "bk_canvas")
            second = as_record(stored(data, SAVE_KEY))
            for field in ("alive", "score", "lives", "level", "launched"):
                assert second[field] == first[field], f"{field}: {second[field]} after {first[field]}"


def breakout_follows_the_pointer_and_launches_by_key(binary):
    with data_folder("breakout-pointer") as data:
        with Program(binary, data_dir=data, extra_env=SEED) as app:
            app.open_from_tile("breakout", "bk_canvas")
            app.dismiss_card("bk_instructions_card", "bk_help_done")
            width, _ = size(app, "bk_canvas")
            # The paddle glides to the pointer over the frames that follow, until its middle lies under it.
            app.pointer_to("bk_canvas", 0.85, 0.9)
            under = {"op": "sample_pixel", "id": "bk_canvas", "x": 0.85, "y": 0.9, "color": PADDLE_MIDDLE,
                     "tolerance": 24, "timeout_secs": 10}
            assert app.step(under).get("ok"), "the paddle did not come under the pointer"
            key(app, "ArrowUp")
            key(app, "Escape")
            app.wait_for("bk_pause_menu")
            app.ok({"op": "nav_back"})
            app.back_home("breakout", "bk_canvas")
            saved = as_record(stored(data, SAVE_KEY))
            assert saved is not None, "leaving stored no game"
            assert saved["launched"], "ArrowUp did not launch the ball"
            assert saved["paddle_x"] > 0.65 * width, f"the paddle stands at {saved['paddle_x']} of {width}"


if __name__ == "__main__":
    run([breakout_plays_and_is_restored, breakout_follows_the_pointer_and_launches_by_key])
