#!/usr/bin/env python3
"""Basketball's players' cards and its pause button as a screen reader in another process hears
them, over AT-SPI. The game is a party game whose tile and route stay closed, so its registered
check plays it for two players in the program's test host: it holds the court under the pause card
at the start and again once a ball swiped at the hoop has gone in, and at each hold this script's
reader reads the cards and presses Resume over the bus, as a screen reader's "activate" does. Each
card is heard as the player's name and then the score ("Player 1 0", "Player 2 0"), and at the
second hold the first player's with the new score; the pause button is a push button named "Pause",
as in every other game."""

from quindle_driver import heard_at_two_holds, run

HEARD = "basketball-cards-are-heard-with-their-scores"
CARD = r"(Player [12]) (\d+)"


def the_cards_are_heard_with_their_scores(binary):
    (start, buttons), (scored, _) = heard_at_two_holds(binary, HEARD, CARD)
    assert start == {"Player 1": 0, "Player 2": 0}, start
    assert scored["Player 1"] > 0 and scored["Player 2"] == 0, scored
    assert "Pause" in buttons and "PAUSED" not in buttons, buttons


if __name__ == "__main__":
    run([the_cards_are_heard_with_their_scores])
