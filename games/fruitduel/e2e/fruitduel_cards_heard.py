#!/usr/bin/env python3
"""Fruit Duel's corner cards as a screen reader in another process hears them, over AT-SPI. The game
is a party game whose tile and route stay closed, so its registered check plays it in the program's
test host: it holds the board under the pause card at the start and again once a cut has changed a
score, and at each hold this script's reader reads the cards and presses Resume over the bus, as a
screen reader's "activate" does. Each card is heard as the player's name and then the score
("Player 1 0", "Computer 0"), and at the second hold with the new score."""

from quindle_driver import heard_at_two_holds, run

HEARD = "fruitduel-cards-are-heard-with-their-scores"
CARD = r"(Player 1|Computer) (\d+)"


def the_corner_cards_are_heard_with_their_scores(binary):
    (start, _), (scored, _) = heard_at_two_holds(binary, HEARD, CARD)
    assert start == {"Player 1": 0, "Computer": 0}, start
    assert set(scored) == {"Player 1", "Computer"} and sum(scored.values()) > 0, scored


if __name__ == "__main__":
    run([the_corner_cards_are_heard_with_their_scores])
