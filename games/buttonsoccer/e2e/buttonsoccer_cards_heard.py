#!/usr/bin/env python3
"""Button Soccer's corner cards as a screen reader in another process hears them, over AT-SPI, with
the discs flicked by the mouse through the X server: each player's card is read as the player's name
and then the goals ("Player 1 0", "Computer 0"); a match is left with the ball set in front of the
computer's goal and one of the person's discs behind it in line, and once the person's flick puts
the ball in, the person's card reads "Player 1 1"."""

import shutil
import tempfile

from buttonsoccer import SEED, YOUR_TURN, on_board, reads
from buttonsoccer_cards import MATCH, rewrite_stored
from quindle_driver import Program, cards_heard, opened_with_cards_heard, run, wait_until

CARD = r"(Player 1|Computer) (\d+)"

# Team A's second disc (the person's), set on the middle line, the ball ahead of it before the
# computer's goal (its mouth at y 15.84, x within ±3.23), and the computer's keeper moved aside.
DISC_INDEX, BALL_INDEX, KEEPER_INDEX = 1, 10, 9
DISC = (0.0, 8.0)
BALL = (0.0, 12.0)
KEEPER = (8.0, 14.5)
# The disc dragged 3.5 units straight back: a strong shot up the middle.
PULL = (0.0, 4.5)


def place(body, point):
    """Sets a stored body (an object with "p" and "v", or their array) at rest at `point`."""
    def vector(old, x, y):
        return {**old, "x": x, "y": y} if isinstance(old, dict) else [x, y]
    if isinstance(body, dict):
        body["p"], body["v"] = vector(body["p"], *point), vector(body["v"], 0.0, 0.0)
    else:
        body[0], body[1] = vector(body[0], *point), vector(body[1], 0.0, 0.0)


def ball_before_the_goal(document):
    bodies = document["bodies"]
    place(bodies[DISC_INDEX], DISC)
    place(bodies[BALL_INDEX], BALL)
    place(bodies[KEEPER_INDEX], KEEPER)


def the_corner_cards_are_heard_with_their_goals(binary):
    data = tempfile.mkdtemp(prefix="quindle-e2e-buttonsoccer-heard-")
    try:
        with Program(binary, data_dir=data, extra_env=SEED, accessibility_bus=True) as app:
            first = opened_with_cards_heard(app, "buttonsoccer", CARD, {"Player 1": 0, "Computer": 0})
            assert reads(app, YOUR_TURN, 10), "the match does not start with the person"
            app.audit("Button Soccer board with its cards")
            app.tap("buttonsoccer_pause")
            app.wait_for("board_pause_card")
            app.ok({"op": "nav_back"})
            app.back_home("buttonsoccer", "buttonsoccer_board")
        rewrite_stored(data, MATCH, ball_before_the_goal)

        with Program(binary, data_dir=data, extra_env=SEED, accessibility_bus=True) as app:
            app.open_from_tile("buttonsoccer", "board_resume")
            app.tap("board_resume")
            app.ok({"op": "assert_missing", "id": "board_pause_card"})
            assert reads(app, YOUR_TURN, 10), "the set match is not the person's to play"
            assert cards_heard(app, CARD) == {"Player 1": 0, "Computer": 0}, cards_heard(app, CARD)
            _, _, _, width, height = app.where("buttonsoccer_board")
            # A drag in the pause after a resume is refused: flicked again until the goal counts.
            for _ in range(5):
                app.drag_at("buttonsoccer_board", on_board(DISC, width, height), on_board(PULL, width, height))
                if wait_until(lambda: cards_heard(app, CARD).get("Player 1") == 1 or not reads(app, YOUR_TURN, 0.2), 4):
                    break
            assert wait_until(lambda: cards_heard(app, CARD).get("Player 1") == 1, 10), cards_heard(app, CARD)
            last = cards_heard(app, CARD)
            print(f"heard before play {first}, after the flick {last}")
            assert last == {"Player 1": 1, "Computer": 0}, last
            app.audit("Button Soccer board after a goal")
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    run([the_corner_cards_are_heard_with_their_goals])
