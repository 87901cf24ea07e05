#!/usr/bin/env python3
"""2048 by the keyboard as a person plays it: real key presses from the X server (xdotool), not
automation steps. Tab walks the home tiles to 2048 and Enter opens it, Enter closes its
instructions, the arrows play it with no click on the board, Escape pauses and resumes it. The
automation connection only watches."""

from quindle_driver import Program, need_xdotool, press_in_window, run

ARROWS = ["Left", "Up", "Right", "Down"]


def the_keyboard_opens_and_plays_2048(binary):
    need_xdotool()
    with Program(binary) as app:
        app.wait_for("tile_twentyfortyeight", 60)
        # 2048 is the third tile: Tab walks the tiles, one stop each, and Enter opens the one reached.
        press_in_window("Tab", "Tab", "Tab", "Return")
        app.wait_for("tf_canvas")
        # A first visit (a fresh data folder): the instructions come up, late on a busy machine, with
        # their button holding the keyboard. Enter closes them and gives the board the keyboard.
        app.wait_for("tf_instructions_card")
        app.step({"op": "assert_focused", "id": "tf_help_done", "timeout_secs": 10})
        press_in_window("Return")
        app.ok({"op": "assert_missing", "id": "tf_instructions_card", "timeout_secs": 10})
        # No click on the board: the arrows move until two tiles merge. A key while the tiles slide
        # is dropped, so each move is let come to rest before the next.
        score = 0
        for move in range(80):
            press_in_window(ARROWS[move % len(ARROWS)])
            app.settled_screenshot()
            score = app.read_number("tf_score", 0)
            if score > 0:
                break
        assert score > 0, "the arrow keys never merged two tiles"
        press_in_window("Escape")
        app.wait_for("tf_pause_menu")
        press_in_window("Escape")
        app.ok({"op": "assert_missing", "id": "tf_pause_menu"})


if __name__ == "__main__":
    run([the_keyboard_opens_and_plays_2048])
