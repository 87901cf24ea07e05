#!/usr/bin/env python3
"""Flipside as a user meets it: it opens from its tile with its rules, a tapped dotted square gets a
black disc and White answers, the arrows and Enter place the next one, New Game starts a game for
two players, and after the program is closed and started again the same board, mode and side to
move show without a card. Each screen on the way passes the accessibility audit."""

import shutil
import tempfile

from quindle_driver import Program, run, size

SEED = {"QEL_GAMES_SEED": "4646"}

BLACK_TO_MOVE = "Black to move"
WHITE_TO_MOVE = "White to move"


def says(app, text, wait):
    step = {"op": "assert_text", "id": "fs_status", "text": text, "timeout_secs": wait}
    return app.step(step).get("ok")


def reads(app, element, value, wait=0.2):
    step = {"op": "assert_value", "id": element, "value": value, "timeout_secs": wait}
    return app.step(step).get("ok")


def name(square):
    return f"{chr(ord('A') + square % 8)}{square // 8 + 1}"


def square_centre(square, width, height):
    """The centre of a square in board units: a side of min(w, h) - 16 up to 560, centred, 8 cells."""
    side = max(0.0, min(min(width, height) - 16, 560.0))
    cell = side / 8
    x0, y0 = (width - side) / 2, (height - side) / 2
    return x0 + (square % 8 + 0.5) * cell, y0 + (square // 8 + 0.5) * cell


def tap_square(app, square, width, height):
    x, y = square_centre(square, width, height)
    for phase in ("began", "ended"):
        app.ok({"op": "touches", "id": "fs_board", "points": [[x, y]], "phase": phase})


def open_game(app):
    app.open_from_tile("flipside", "fs_board")


def key(app, pressed):
    app.ok({"op": "key", "id": "fs_board", "key": pressed})


STEPS = [(-1, -1), (-1, 0), (-1, 1), (0, -1), (0, 1), (1, -1), (1, 0), (1, 1)]


def flipped(board, square, player):
    """The squares a disc of `player` ("B" or "W") on `square` turns, by the game's rules; `board`
    maps the squares that hold a disc to its colour."""
    if square in board:
        return []
    other = "W" if player == "B" else "B"
    row, column = divmod(square, 8)
    turned = []
    for dr, dc in STEPS:
        line, r, c = [], row + dr, column + dc
        while 0 <= r < 8 and 0 <= c < 8 and board.get(r * 8 + c) == other:
            line.append(r * 8 + c)
            r, c = r + dr, c + dc
        if line and 0 <= r < 8 and 0 <= c < 8 and board.get(r * 8 + c) == player:
            turned += line
    return turned


def play(board, square, player):
    for turned in flipped(board, square, player):
        board[turned] = player
    board[square] = player


def move_outline(app, selection, target):
    """Moves the outline with the arrows (right along a row, down a column, each wrapping round)."""
    for _ in range((target % 8 - selection % 8) % 8):
        key(app, "ArrowRight")
    for _ in range((target // 8 - selection // 8) % 8):
        key(app, "ArrowDown")
    return target


def outline_to_a_legal_move(app, selection, board, answers):
    """Finds White's answer among `answers` by walking the outline there (each square that does not
    hold it costs a check's whole time, so the few possible answers are asked, not the whole board),
    then walks the outline to a legal move for Black, which the board must read out as one; answers
    that square."""
    for answer in answers:
        selection = move_outline(app, selection, answer)
        if reads(app, "fs_board", f"{name(answer)}: White"):
            play(board, answer, "W")
            break
    else:
        raise AssertionError(f"White answered none of {[name(a) for a in answers]}")
    legal = [square for square in range(64) if flipped(board, square, "B")]
    assert legal, "no legal move for Black"
    selection = move_outline(app, selection, legal[0])
    assert reads(app, "fs_board", f"{name(selection)}: Legal move"), f"{name(selection)} is no legal move"
    return selection


def flipside_plays_against_the_computer_and_two_players_and_is_restored(binary):
    data = tempfile.mkdtemp(prefix="quindle-e2e-flipside-")
    try:
        with Program(binary, data_dir=data, extra_env=SEED) as app:
            open_game(app)
            app.wait_for("fs_help_done")
            app.audit("Flipside with its rules")
            app.tap("fs_help_done")
            app.ok({"op": "assert_missing", "id": "fs_help"})
            assert says(app, BLACK_TO_MOVE, 5), "the game does not start with Black"
            assert reads(app, "fs_black_score", "2", 2) and reads(app, "fs_white_score", "2", 2)
            app.audit("Flipside board")

            # D3 by point: four black discs, then White's answer.
            width, height = size(app, "fs_board")
            tap_square(app, 19, width, height)
            assert reads(app, "fs_board", "D3: Black", 2), "the tap placed no disc"
            assert says(app, BLACK_TO_MOVE, 10), "White did not answer"
            assert reads(app, "fs_white_score", "3", 2), "White's answer did not change the counts"

            # The outline and Enter. Black's D3 turned D4; White answers where it can turn a disc.
            board = {19: "B", 27: "B", 28: "B", 35: "B", 36: "W"}
            square = outline_to_a_legal_move(app, 19, board, [18, 20, 34])
            key(app, "Enter")
            assert reads(app, "fs_board", f"{name(square)}: Black", 2), "Enter placed no disc"
            assert says(app, BLACK_TO_MOVE, 10), "White did not answer the second move"

            # New Game for two players.
            app.tap("fs_pause")
            app.wait_for("fs_pause_menu")
            app.tap("fs_new_game")
            app.wait_for("fs_new_card")
            app.audit("Flipside new-game card")
            app.ok({"op": "select", "id": "fs_mode", "index": 1})
            app.tap("fs_start")
            app.ok({"op": "assert_missing", "id": "fs_new_card"})
            assert says(app, BLACK_TO_MOVE, 5), "the new game does not start with Black"
            tap_square(app, 19, width, height)
            assert says(app, WHITE_TO_MOVE, 5), "the second player is not to move"
            app.ok({"op": "nav_back"})
            app.wait_for("tile_flipside")

        with Program(binary, data_dir=data, extra_env=SEED) as again:
            open_game(again)
            assert says(again, WHITE_TO_MOVE, 5), "the restored game is not White's to move"
            for card in ("fs_help", "fs_pause_menu", "fs_new_card", "fs_result"):
                again.ok({"op": "assert_missing", "id": card})
            assert reads(again, "fs_black_score", "4", 2) and reads(again, "fs_white_score", "1", 2)
            # The outline rests on D3 again, with the disc placed there before leaving.
            assert reads(again, "fs_board", "D3: Black", 2), "the restored board differs from the one left"
            again.audit("Flipside restored")
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    run([flipside_plays_against_the_computer_and_two_players_and_is_restored])
