#!/usr/bin/env python3
"""Dots and Boxes' corner cards as a screen reader in another process hears them, over AT-SPI, while
lines are clicked through the X server: each player's card is read as the player's name and then the
boxes ("Player 1 0", "Computer 0"), and once boxes are claimed the card of whoever claimed them reads
the new count."""

from dotsboxes import COMPUTER_TURN, SEED, YOUR_TURN, board_size, edge_middle, reads
from quindle_driver import Program, cards_heard, opened_with_cards_heard, played_until_counted, run, wait_until

CARD = r"(Player 1|Computer) (\d+)"

# The sides of the top row's boxes and the lines under them, in the order clicked: three sides of a
# box hand it to the computer, which the greedy player takes.
EDGES = (0, 30, 5, 1, 6, 2, 7, 3, 8, 4, 9, 31, 32, 33, 34, 35, 10, 11, 12, 13, 14)


def line_taken(app, edge, width, height):
    """Clicks a line until the board takes it (the turn passes, or stays with a box claimed) or finds
    it drawn already; then waits for the person's turn again. Whether the line was the person's."""
    before = cards_heard(app, CARD)
    for _ in range(4):
        app.click_at("dotsboxes_board", *edge_middle(edge, width, height))
        # The board refuses a click for a moment after each line; a taken click turns the board to
        # the computer or, a box closed, adds to the person's count.
        if wait_until(lambda: reads(app, COMPUTER_TURN, 0.2) or cards_heard(app, CARD) != before, 1.5):
            assert reads(app, YOUR_TURN, 20), "the computer did not hand the turn back"
            return True
    return False


def the_corner_cards_are_heard_with_their_counts(binary):
    with Program(binary, extra_env=SEED, accessibility_bus=True) as app:
        first = opened_with_cards_heard(app, "dotsboxes", CARD, {"Player 1": 0, "Computer": 0})
        assert reads(app, YOUR_TURN, 10), "the match does not start with the person"
        app.audit("Dots and Boxes board with its cards")
        width, height = board_size(app)
        edges = iter(EDGES)
        lines, last = played_until_counted(app, CARD, lambda: line_taken(app, next(edges), width, height),
                                           len(EDGES))
        print(f"heard before play {first}, after {lines} lines {last}")
        assert set(last) == {"Player 1", "Computer"}, last
        assert sum(last.values()) > 0, f"no card counts a box after {lines} lines: {last}"
        # What the reader hears is what the screen counts: the audit compares it with the tree.
        app.audit("Dots and Boxes board after boxes were claimed")

if __name__ == "__main__":
    run([the_corner_cards_are_heard_with_their_counts])
