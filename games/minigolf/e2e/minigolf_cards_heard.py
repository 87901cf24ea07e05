#!/usr/bin/env python3
"""Mini Golf's corner cards as a screen reader in another process hears them, over AT-SPI, while
putts are dragged with the mouse through the X server: each player's card is read as the player's
name and then the holes sunk ("Player 1 0", "Computer 0"), and once a ball drops the card of whoever
putted it reads the new count."""

from minigolf import COMPUTER_TURN, SEED, YOUR_TURN, ball_and_pull, reads
from quindle_driver import Program, opened_with_cards_heard, played_until_counted, run, wait_until

CARD = r"(Player 1|Computer) (\d+)"

# Putts straight up the lane at the hole, each round on the next course.
ROUNDS = 7


def putt(app):
    """Drags a putt straight back from the ball and lets go, again while the turn's first moment
    refuses it, until the turn passes to the computer; then waits for it to come back or the match
    to end. Whether the putt was taken."""
    for _ in range(4):
        ball, pulled = ball_and_pull(app, 4)
        app.drag_at("minigolf_board", ball, pulled)
        if reads(app, COMPUTER_TURN, 3):
            wait_until(lambda: reads(app, YOUR_TURN, 0.2), 40)
            return True
    return False


def the_corner_cards_are_heard_with_their_counts(binary):
    with Program(binary, extra_env=SEED, accessibility_bus=True) as app:
        first = opened_with_cards_heard(app, "minigolf", CARD, {"Player 1": 0, "Computer": 0})
        assert reads(app, YOUR_TURN, 10), "the match does not start with the person"
        app.audit("Mini Golf board with its cards")
        putts, last = played_until_counted(app, CARD, lambda: putt(app), ROUNDS)
        print(f"heard before play {first}, after {putts} putts {last}")
        assert set(last) == {"Player 1", "Computer"}, last
        assert sum(last.values()) > 0, f"no card counts a hole after {putts} putts: {last}"
        app.audit("Mini Golf board after a ball dropped")

if __name__ == "__main__":
    run([the_corner_cards_are_heard_with_their_counts])
