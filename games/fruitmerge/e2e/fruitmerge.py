#!/usr/bin/env python3
"""Fruit Merge as a user meets it, with the real mouse and keyboard: it opens from its tile with the
instructions; fruits are aimed and dropped by pressing, dragging and releasing over the jar until two
of a kind merge and the score (the board's value) rises; Escape pauses; Undo on the pause card takes
back the last drop; Hard is chosen on the settings card. Closed and started again, the game comes
back under its pause card with its score, best and difficulty."""

import subprocess
import time

from quindle_driver import Program, data_folder, run, size, stored, wait_until, xdotool

# A fixed seed draws the same queue of fruits every run.
SEED = {"QEL_GAMES_SEED": "7211"}
SAVE_KEY = "save.fruitmerge.v2"
BOARD = "fruitmerge_board"
# Places across the jar (board units, 0 to 731) where the fruits are let go, in turn.
DROPS = [365, 250, 480, 300, 420, 365, 200, 530, 330, 400]
# The drop lock after a drop is 0.4 s of the game's time.
DROP_LOCK = 0.45


def board_point(width, height, x, y):
    """The board point (x, y) in board units as pixels on a canvas of that size: the game's own
    mapping (scale, left face, dotted line at 0.305 of the height)."""
    scale = min(0.909 * width / 731, 0.555 * height / 903)
    left = (width - 731 * scale) / 2
    return left + x * scale, 0.305 * height + y * scale


def as_game(save):
    names = ["shapes", "fruits", "next", "score", "best", "difficulty", "aim", "delay", "elapsed",
             "finished", "held", "seed", "history", "swept", "bursts", "accumulator"]
    return dict(zip(names, save)) if isinstance(save, list) else save


def drop(app, width, height, x):
    """A press a little to one side, a drag to x and a release, 30 units under the dotted line. One
    inside the drop lock lets nothing go: the next is tried at once."""
    start = board_point(width, height, 731 - x, 30)
    end = board_point(width, height, x, 30)
    app.drag_at(BOARD, start, end, steps=6)


def close_game(app):
    """Escape by the real keyboard pauses; Close Game on the pause card leaves for the home screen."""
    app.press("Escape", over=BOARD)
    app.wait_for("board_pause_card")
    app.tap("board_quit")
    app.back_home("fruitmerge", BOARD)


def fruit_merge_plays_undoes_and_is_restored(binary):
    with data_folder("fruitmerge") as data:
        with Program(binary, data_dir=data, extra_env=SEED) as app:
            app.open_from_tile("fruitmerge", BOARD)
            app.dismiss_card("board_help_card", "fruitmerge_help_done")
            assert app.read_number(BOARD, 0) == 0, "a first game starts at 0"
            width, height = size(app, BOARD)

            # Drops until two fruits merge: the jar's clock runs slower than the wall's on a busy
            # machine, so the drops the lock lets through are waited for, not counted.
            score = 0
            deadline = time.monotonic() + 60
            turn = 0
            while time.monotonic() < deadline and score == 0:
                drop(app, width, height, DROPS[turn % len(DROPS)])
                turn += 1
                score = app.read_number(BOARD, 0)
            assert score > 0, f"no merge after {turn} drops"

            close_game(app)
            before = as_game(stored(data, SAVE_KEY))
            assert before is not None, "leaving stored no game"
            assert before["score"] == score, f"stored score {before['score']}, shown {score}"
            assert not before["held"], "a stored game holds no fruit in hand"
            drops = len(before["history"])
            assert drops >= 2, f"{drops} drops stored"

            # Undo from the pause card the game reopens on.
            app.open_from_tile("fruitmerge", BOARD)
            app.wait_for("board_pause_card")
            app.tap("board_command:0")
            app.ok({"op": "assert_missing", "id": "board_pause_card"})

            # Hard, on the settings card.
            app.press("Escape", over=BOARD)
            app.wait_for("board_pause_card")
            app.tap("board_settings")
            app.wait_for("fruitmerge_difficulty")
            before_windows = len(app.windows())
            app.tap("fruitmerge_difficulty")
            assert wait_until(lambda: len(app.windows()) > before_windows, 5), "the picker opened no list"
            popup = app.windows()[-1]
            # The last of the three rows, one row under the list's middle.
            geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(popup)],
                                      capture_output=True, text=True).stdout
            fields = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
            xdotool("mousemove", "--window", str(popup), str(int(fields["WIDTH"]) // 2),
                    str(round(int(fields["HEIGHT"]) / 2 + 37)))
            xdotool("click", "1")
            assert wait_until(lambda: len(app.windows()) == before_windows, 5), "the list stayed open"
            app.tap("board_settings_done")
            app.wait_for("board_pause_card")
            app.tap("board_quit")
            app.back_home("fruitmerge", BOARD)
            after = as_game(stored(data, SAVE_KEY))
            assert len(after["history"]) == drops - 1, f"{len(after['history'])} drops left after one undo"
            last = before["history"][-1]
            assert after["next"] == last["next"] and after["seed"] == last["seed"], "the undo gave another queue"
            assert after["difficulty"] == 2, f"difficulty {after['difficulty']} after choosing Hard"
            kept = after

        with Program(binary, data_dir=data, extra_env=SEED) as again:
            again.open_from_tile("fruitmerge", BOARD)
            again.wait_for("board_pause_card")
            again.ok({"op": "assert_missing", "id": "board_help_card"})
            # Read under the pause card: once play resumes, fruits still settling may merge and score.
            assert again.read_number(BOARD, kept["score"]) == kept["score"], "the score was not kept"
            again.tap("board_resume")
            again.ok({"op": "assert_missing", "id": "board_pause_card"})
            close_game(again)
            last = as_game(stored(data, SAVE_KEY))
            assert last["best"] == kept["best"], f"best {last['best']} after {kept['best']}"
            assert last["difficulty"] == 2, "the difficulty was not kept"


if __name__ == "__main__":
    run([fruit_merge_plays_undoes_and_is_restored])
