#!/usr/bin/env python3
"""Tic-Tac-Toe as a user meets it: it opens from its tile with its rules, a tapped cell gets a cross
and the computer answers after its pause, the arrows and Enter play on to the result card (the
person never beats the computer), Play Again keeps the round wins, and after the program is closed
mid-round and started again the pause card shows over the same board. Each screen on the way passes
the accessibility audit."""

import shutil
import tempfile

from quindle_driver import Program, frame_within, run, size, stored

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


def cell_centre(cell, width, height):
    """The centre of a cell in board units: cells of min(0.66 w / 3, (h - 12) / 3) up to 120, centred."""
    side = max(0.0, min(0.66 * width / 3, (height - 12) / 3, 120.0))
    x0, y0 = (width - 3 * side) / 2, (height - 3 * side) / 2
    return x0 + (cell % 3 + 0.5) * side, y0 + (cell // 3 + 0.5) * side


def describe(cell, state):
    return f"Row {cell // 3 + 1}, column {cell % 3 + 1}: {state}"


def open_game(app):
    app.open_from_tile("tictactoe", "tictactoe_board")


def key(app, name):
    app.ok({"op": "key", "id": "tictactoe_board", "key": name})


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
            for _ in range((target - selection) % 9):
                key(app, "ArrowRight")
            selection = target
            if selected(app, describe(target, "Empty")):
                break
            taken.add(target)
        else:
            raise AssertionError("no empty cell left while the round runs")
        key(app, "Enter")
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

            # A tap by point: a cross, then the computer's ring after its pause.
            width, height = size(app, "tictactoe_board")
            x, y = cell_centre(0, width, height)
            for phase in ("began", "ended"):
                app.ok({"op": "touches", "id": "tictactoe_board", "points": [[x, y]], "phase": phase})
            assert selected(app, describe(0, "Cross"), 2), "the tap placed no cross"
            assert says(app, YOUR_TURN, 5), "the computer did not answer"
            key(app, "ArrowRight")
            key(app, "ArrowRight")
            key(app, "ArrowRight")
            key(app, "ArrowRight")
            assert selected(app, describe(4, "Ring"), 2), "the corner opening was not answered in the centre"
            app.wait_for("tictactoe_selection")

            play_to_the_end(app, 4, {0, 4})
            outcome = [text for text in OUTCOMES if says(app, text, 0.2)]
            assert outcome, "the person beat the computer"
            app.audit("Tic-Tac-Toe result card")

            # Play Again: a new round, the series kept.
            app.tap("tictactoe_play_again")
            app.ok({"op": "assert_missing", "id": "tictactoe_play_again"})
            assert says(app, YOUR_TURN, 5), "Play Again did not start a round"
            x, y = cell_centre(8, width, height)
            for phase in ("began", "ended"):
                app.ok({"op": "touches", "id": "tictactoe_board", "points": [[x, y]], "phase": phase})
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
