#!/usr/bin/env python3
"""Fruit Merge left while its fruits still fall: a fruit is dropped, and a moment later the player
clicks another program's window with the real mouse. The game pauses and stores itself at once, as
the program resigns active, even while every frame is busy with the falling fruit: the pause card
shows and the stored game holds the drop within a second of the click."""

import subprocess
import sys
import time

from quindle_driver import Program, Skip, data_folder, run, size, stored, wait_until, xdotool

from fruitmerge import BOARD, DROP_LOCK, SAVE_KEY, SEED, as_game, board_point

# Within this long of the click the pause card shows and the game is in the store.
AT_ONCE = 1.0


# Another program's window. With no window manager to hand out the focus on a click, the window
# takes it itself when clicked, as a desktop's click-to-focus would give it.
OTHER_PROGRAM = """
import sys, tkinter
root = tkinter.Tk()
root.title(sys.argv[1])
root.geometry("240x80+1000+900")
tkinter.Label(root, text="another program").pack(expand=True, fill="both")
root.bind_all("<Button-1>", lambda event: root.focus_force())
root.mainloop()
"""


def other_window():
    """A small window of another program, away from the program's own in the screen's lower right."""
    try:
        import tkinter  # noqa: F401  (only whether it is there)
    except ImportError:
        raise Skip("Python's tkinter is not installed")
    title = f"quindle-other-{time.monotonic_ns()}"
    other = subprocess.Popen([sys.executable, "-c", OTHER_PROGRAM, title],
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    found = []

    def mapped():
        search = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                                capture_output=True, text=True)
        found[:] = [int(window) for window in search.stdout.split()]
        return bool(found)

    if not wait_until(mapped, 10):
        other.kill()
        raise RuntimeError("the other program's window never showed")
    return other, found[0]


def switching_away_while_fruits_fall_pauses_and_stores(binary):
    with data_folder("fruitmerge-switch") as data:
        with Program(binary, data_dir=data, extra_env=SEED) as app:
            app.open_from_tile("fruitmerge", BOARD)
            app.dismiss_card("board_help_card", "fruitmerge_help_done")
            width, height = size(app, BOARD)
            time.sleep(DROP_LOCK)
            other, window = other_window()
            try:
                # A drop from high up, so the fruit is still falling at the click.
                start = board_point(width, height, 300, 30)
                end = board_point(width, height, 365, 30)
                app.drag_at(BOARD, start, end, steps=6)
                time.sleep(0.3)
                xdotool("mousemove", "--window", str(window), "120", "40")
                xdotool("click", "1")
                clicked = time.monotonic()

                app.ok({"op": "wait_for", "id": "board_pause_card", "timeout_secs": AT_ONCE})
                paused = time.monotonic() - clicked
                assert paused <= AT_ONCE, f"the pause card showed {paused:.2f} s after the click"

                def drop_stored():
                    game = as_game(stored(data, SAVE_KEY))
                    return game is not None and len(game["history"]) == 1

                assert wait_until(drop_stored, max(AT_ONCE - (time.monotonic() - clicked), 0.05)), \
                    f"the game with its drop was not stored within {AT_ONCE} s of the click"
                game = as_game(stored(data, SAVE_KEY))
                assert not game["held"], "the stored game holds a fruit in hand"
            finally:
                other.kill()
                other.wait()


if __name__ == "__main__":
    run([switching_away_while_fruits_fall_pauses_and_stores])
