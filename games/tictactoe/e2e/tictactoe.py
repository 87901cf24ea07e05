#!/usr/bin/env python3
"""Tic-Tac-Toe as a user meets it, played with the mouse and the keyboard through the X server: it
opens from its tile with its rules, a clicked cell gets a cross and the computer answers after its
pause, the keyboard's highlight shows on every cell (the centre one, with grid lines on all four
sides, included), P pauses and Escape resumes, the arrows and Enter play on to the result card (the
person never beats the computer), Play Again keeps the round wins, and after the program is closed
mid-round and started again the pause card shows over the same board. Each screen on the way passes
the accessibility audit."""

import math
import shutil
import tempfile

from quindle_driver import Program, frame_within, run, stored

SEED = {"QEL_GAMES_SEED": "4545"}

YOUR_TURN = "Player 1's turn"
COMPUTER_TURN = "Computer's turn"
OUTCOMES = ("Computer wins!", "It's a draw!")


def says(app, text, wait):
    """Whether the status line reads `text` within `wait` seconds."""
    step = {"op": "assert_text", "id": "tictactoe_status", "text": text, "timeout_secs": wait}
    return app.step(step).get("ok")


def selected(app, value, wait=0.3):
    """Whether the board's selected cell is described as `value` ("Row 1, column 2: Empty")."""
    step = {"op": "assert_value", "id": "tictactoe_board", "value": value, "timeout_secs": wait}
    return app.step(step).get("ok")


# The keyboard's highlight.
HIGHLIGHT = "#ffd640"


def geometry(width, height):
    """(cell, x0, y0) in board units: cells of min(0.66 w / 3, (h - 12) / 3) up to 120, centred."""
    side = max(0.0, min(0.66 * width / 3, (height - 12) / 3, 120.0))
    return side, (width - 3 * side) / 2, (height - 3 * side) / 2


def cell_centre(cell, width, height):
    side, x0, y0 = geometry(width, height)
    return x0 + (cell % 3 + 0.5) * side, y0 + (cell // 3 + 0.5) * side


def gold_at(app, x, y, width, height):
    """Whether the board shows the highlight's gold at (x, y) in its units (a passing check answers
    at once; a failing one takes its whole time)."""
    step = {"op": "sample_pixel", "id": "tictactoe_board", "x": x / width, "y": y / height, "color": HIGHLIGHT,
            "tolerance": 48, "timeout_secs": 0.2}
    return bool(app.step(step).get("ok"))


def highlight_shows(app, cell):
    """Whether the highlight's gold shows on each side of the cell, a little inside its border: the
    grid lines (0.14 of a cell wide, centred on the borders) are drawn over it."""
    width, height = board_size(app)
    side, x0, y0 = geometry(width, height)
    left, top = x0 + (cell % 3) * side, y0 + (cell // 3) * side
    inset = 0.07 * side + 2
    middle_x, middle_y = left + side / 2, top + side / 2
    sides = [(middle_x, top + inset, "y"), (middle_x, top + side - inset, "y"),
             (left + inset, middle_y, "x"), (left + side - inset, middle_y, "x")]
    for x, y, across in sides:
        # The pixel whose middle lies nearest the 2-wide stroke's is wholly gold; its neighbours are
        # asked only if the board's pixels fall otherwise.
        centre = (x, math.floor(y) + 0.5) if across == "y" else (math.floor(x) + 0.5, y)
        tries = [(centre[0], centre[1] + d) if across == "y" else (centre[0] + d, centre[1]) for d in (0, -1, 1)]
        if not any(gold_at(app, px, py, width, height) for px, py in tries):
            return False
    return True


def describe(cell, state):
    return f"Row {cell // 3 + 1}, column {cell % 3 + 1}: {state}"


def open_game(app):
    app.open_from_tile("tictactoe", "tictactoe_board")


def keys(app, *names):
    """Types the keys with the pointer over the board, which holds the focus while no card shows."""
    if names:
        app.press(*names, over="tictactoe_board")


def board_size(app):
    """The board's size now: it shrinks while the selection line shows under it."""
    _, _, _, width, height = app.where("tictactoe_board")
    return width, height


def click_cell(app, cell):
    app.click_at("tictactoe_board", *cell_centre(cell, *board_size(app)))


def play_to_the_end(app, selection, taken):
    """From `selection`, moves with ArrowRight to the first empty cell in reading order and plays it
    with Enter, answer after answer, until the result card shows. Answers the selection. The cells
    in `taken` are known to be played and are passed over: a cell found not empty costs the check's
    whole time."""
    taken = set(taken)
    for _ in range(5):
        for target in range(9):
            if target in taken:
                continue
            keys(app, *["ArrowRight"] * ((target - selection) % 9))
            selection = target
            if selected(app, describe(target, "Empty")):
                break
            taken.add(target)
        else:
            raise AssertionError("no empty cell left while the round runs")
        keys(app, "Enter")
        assert selected(app, describe(selection, "Cross"), 2), "Enter placed no cross"
        taken.add(selection)
        if app.step({"op": "wait_for", "id": "tictactoe_play_again", "timeout_secs": 0.1}).get("ok"):
            return selection
        if says(app, YOUR_TURN, 5):
            continue
        app.wait_for("tictactoe_play_again", 5)
        return selection
    raise AssertionError("the round did not end")


def round_wins(match):
    return match["round_wins"] if isinstance(match, dict) else match[7]


def tictactoe_plays_against_a_perfect_computer_and_is_restored(binary):
    data = tempfile.mkdtemp(prefix="quindle-e2e-tictactoe-")
    try:
        with Program(binary, data_dir=data, extra_env=SEED) as app:
            open_game(app)
            app.wait_for("tictactoe_help_done")
            app.audit("Tic-Tac-Toe with its rules")
            app.tap("tictactoe_help_done")
            app.ok({"op": "assert_missing", "id": "tictactoe_help"})
            assert says(app, YOUR_TURN, 5), "the round does not start with the person"
            app.audit("Tic-Tac-Toe board")
            # The player cards have their room beside the status line (a row without a layout once
            # gave them none).
            # Asked as ranges, which a frame check answers at once when they hold: the cards have no
            # view of their own, so measuring them would take checks that fail only after their time.
            assert frame_within(app, "tictactoe_scores", "width", 100, 4096), "the player cards are narrower than 100"
            assert frame_within(app, "tictactoe_scores", "height", 30, 4096), "the player cards are lower than 30"

            # A click: a cross, then the computer's ring after its pause.
            click_cell(app, 0)
            assert selected(app, describe(0, "Cross"), 2), "the click placed no cross"
            assert says(app, YOUR_TURN, 5), "the computer did not answer"
            keys(app, "ArrowRight", "ArrowRight", "ArrowRight", "ArrowRight")
            app.wait_for("tictactoe_selection")
            assert selected(app, describe(4, "Ring"), 2), "the corner opening was not answered in the centre"
            app.settled_screenshot()
            assert highlight_shows(app, 4), "the highlight does not show on the centre cell"

            # P pauses and Escape resumes; Escape pauses too, and Enter takes the card's Resume.
            keys(app, "p")
            assert app.step({"op": "wait_for", "id": "tictactoe_resume", "timeout_secs": 3}).get("ok"), \
                "P did not pause the round"
            keys(app, "Escape")
            app.ok({"op": "assert_missing", "id": "tictactoe_resume"})
            keys(app, "Escape")
            app.wait_for("tictactoe_resume", 3)
            keys(app, "Enter")
            app.ok({"op": "assert_missing", "id": "tictactoe_resume"})

            play_to_the_end(app, 4, {0, 4})
            outcome = [text for text in OUTCOMES if says(app, text, 0.2)]
            assert outcome, "the person beat the computer"
            app.audit("Tic-Tac-Toe result card")

            # Play Again, the result card's first button, which holds the focus: Enter starts a new
            # round, the series kept.
            app.press("Enter", over="tictactoe_play_again")
            app.ok({"op": "assert_missing", "id": "tictactoe_play_again"})
            assert says(app, YOUR_TURN, 5), "Play Again did not start a round"
            click_cell(app, 8)
            assert says(app, YOUR_TURN, 5), "the computer did not answer in the second round"
            board = app.settled_screenshot()
            app.ok({"op": "nav_back"})
            app.wait_for("tile_tictactoe")

        match = stored(data, "save.tictactoe.v1")
        assert match is not None, "the match was not stored when the game closed"
        wins = round_wins(match)
        if outcome[0] == "Computer wins!":
            assert wins[1] == 1 and wins[0] == 0, f"Play Again lost the round wins: {wins}"
        else:
            assert wins == [0, 0, 0, 0], f"a draw counted a round win: {wins}"

        with Program(binary, data_dir=data, extra_env=SEED) as again:
            open_game(again)
            again.wait_for("tictactoe_resume")
            again.ok({"op": "assert_missing", "id": "tictactoe_help"})
            again.audit("Tic-Tac-Toe pause card")
            again.tap("tictactoe_resume")
            again.ok({"op": "assert_missing", "id": "tictactoe_resume"})
            assert says(again, YOUR_TURN, 5), "the restored round is not the person's to play"
            assert again.settled_screenshot() == board, "the restored board differs from the one left"
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    run([tictactoe_plays_against_a_perfect_computer_and_is_restored])
