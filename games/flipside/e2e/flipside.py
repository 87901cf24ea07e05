#!/usr/bin/env python3
"""Flipside as a user meets it, played with the mouse and the keyboard through the X server: it opens
from its tile with its rules, a clicked dotted square gets a black disc and White answers, the arrows
and Enter place the next one, P pauses and Escape resumes as the help says, New Game starts a game
for two players chosen from the opponent list, and after the program is closed and started again
the same board, mode and side to move show without a card. Each screen on the way passes the
accessibility audit."""

import shutil
import subprocess
import tempfile

from quindle_driver import Program, run, size, wait_until, xdotool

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


def click_square(app, square, width, height):
    app.click_at("fs_board", *square_centre(square, width, height))


def open_game(app):
    app.open_from_tile("flipside", "fs_board")


def keys(app, *pressed):
    """Types the keys with the pointer over the board, which holds the focus while no card shows."""
    if pressed:
        app.press(*pressed, over="fs_board")


# A drop-down list's rows in its popup window, as the toolkit's theme lays them out: centred, this
# far apart.
LIST_ROW = 37


def choose(app, picker, option, options):
    """Chooses option `option` of a drop-down list of `options` as a person does with the mouse: a
    click opens the list in a popup window of its own, a click on the row takes the option."""
    before = len(app.windows())
    app.tap(picker)
    assert wait_until(lambda: len(app.windows()) > before, 5), f"{picker} opened no list"
    popup = app.windows()[-1]
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(popup)], capture_output=True,
                              text=True).stdout
    size = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
    width, height = int(size["WIDTH"]), int(size["HEIGHT"])
    row = height / 2 + (option - (options - 1) / 2) * LIST_ROW
    xdotool("mousemove", "--window", str(popup), str(width // 2), str(round(row)))
    xdotool("click", "1")
    assert wait_until(lambda: len(app.windows()) == before, 5), f"{picker}'s list stayed open"


def glide_and_click(app, element, steps=8):
    """Moves the pointer to the element's centre through a few points on the way, as a mouse
    travels, and clicks there. Once a list's popup window has closed, the toolkit sends a click that
    follows a single jump of the pointer (one xdotool move) to the closed list, where it is lost; a
    pointer that travels over the window, as a hand on a mouse moves it, clicks where it is."""
    window, x, y = app.point(element)
    location = subprocess.run(["xdotool", "getmouselocation", "--shell"], capture_output=True, text=True).stdout
    here = dict(line.split("=", 1) for line in location.split() if "=" in line)
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)], capture_output=True,
                              text=True).stdout
    origin = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
    x0 = int(here["X"]) - int(origin["X"])
    y0 = int(here["Y"]) - int(origin["Y"])
    moves = []
    for step in range(1, steps + 1):
        moves += ["mousemove", "--window", str(window), str(round(x0 + (x - x0) * step / steps)),
                  str(round(y0 + (y - y0) * step / steps)), "sleep", "0.015"]
    xdotool(*moves, "click", "1")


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
    rights = (target % 8 - selection % 8) % 8
    downs = (target // 8 - selection // 8) % 8
    keys(app, *["ArrowRight"] * rights, *["ArrowDown"] * downs)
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

            # D3 by a click: four black discs, then White's answer.
            width, height = size(app, "fs_board")
            click_square(app, 19, width, height)
            assert reads(app, "fs_board", "D3: Black", 2), "the click placed no disc"
            assert says(app, BLACK_TO_MOVE, 10), "White did not answer"
            assert reads(app, "fs_white_score", "3", 2), "White's answer did not change the counts"

            # The outline and Enter. Black's D3 turned D4; White answers where it can turn a disc.
            board = {19: "B", 27: "B", 28: "B", 35: "B", 36: "W"}
            square = outline_to_a_legal_move(app, 19, board, [18, 20, 34])
            keys(app, "Enter")
            assert reads(app, "fs_board", f"{name(square)}: Black", 2), "Enter placed no disc"
            assert says(app, BLACK_TO_MOVE, 10), "White did not answer the second move"

            # P pauses and Escape resumes, as the rules card says; Escape pauses too, and Enter takes
            # the pause card's Resume, which holds the focus. The board has the keys back each time.
            keys(app, "p")
            assert app.step({"op": "wait_for", "id": "fs_pause_menu", "timeout_secs": 3}).get("ok"), \
                "P did not pause the game"
            keys(app, "Escape")
            assert app.step({"op": "assert_missing", "id": "fs_pause_menu", "timeout_secs": 3}).get("ok"), \
                "Escape did not resume from the pause card"
            keys(app, "Escape")
            app.wait_for("fs_pause_menu", 3)
            keys(app, "Enter")
            app.ok({"op": "assert_missing", "id": "fs_pause_menu"})
            placed = f"{name(square)}: Black"
            assert app.shows_text("fs_selection", placed, 2)
            keys(app, "ArrowRight")
            assert wait_until(lambda: not app.shows_text("fs_selection", placed, 0), 3), \
                "the board lost the keys after the pause card closed"

            # New Game for two players, from the pause button.
            app.tap("fs_pause")
            app.wait_for("fs_pause_menu")
            app.tap("fs_new_game")
            app.wait_for("fs_new_card")
            app.audit("Flipside new-game card")
            choose(app, "fs_mode", 1, 2)
            app.assert_native("fs_mode", text="Two players")
            glide_and_click(app, "fs_start")
            app.ok({"op": "assert_missing", "id": "fs_new_card"})
            assert says(app, BLACK_TO_MOVE, 5), "the new game does not start with Black"
            click_square(app, 19, width, height)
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
