#!/usr/bin/env python3
"""Impostor's registered test in the program's conformance runner. The game's tile stays hidden and
its route is refused (nothing in this program turns the player filter on), so its screen is played
in the test host: three players each hold the card and pass it on, the group votes and the next
round starts; the first card of that round is held, the screen is closed and built again from the
stored documents, and after Resume the same turn goes on. The script asks for the run and checks
the report, and on the picture of the discussion, in a window wider than its text, finds its Done
button in the middle. Meanwhile it reads the reveal card as a screen reader does, over the
accessibility bus: named "Hold to reveal", it describes itself as "The word for Player 1", then,
while held, as the word or "You are the impostor!", and once let go as the player's card again.
In a second registered test, which leaves the vote open, it presses the third player's card
through the card's AT-SPI action, as a screen reader's "activate" does, and the confirm button then
asks for a vote for that player."""

import base64
import threading
import time

import atspi
from quindle_driver import Program, decode_png, pixels, run

SEED = {"QEL_GAMES_SEED": "8181"}
IMPOSTOR = "impostor-plays-a-round-and-reopens"
# The colour of the buttons drawn in ink.
INK = (25, 27, 28)


def the_game_stays_hidden_and_its_test_is_listed(binary):
    with Program(binary, extra_env=SEED) as app:
        app.wait_for("home", 60)
        app.ok({"op": "assert_missing", "id": "tile_impostor"})
        listing = app.ok({"op": "tests"})["data"]
        entry = next((test for test in listing if test["name"] == IMPOSTOR), None)
        assert entry is not None, [test["name"] for test in listing]
        assert entry["kind"] == "gui" and "game:impostor" in entry["proves"], entry


# Isolation marks that localisation puts around an argument ("The word for ⁨Player 1⁩").
MARKS = str.maketrans("", "", "\u2068\u2069")


def card_descriptions(app, running):
    """What the reveal card's description reads, each change once, for as long as `running` is
    alive: found by its name, then read alone, many times a second, as the card changes."""
    tree = atspi.AccessibilityTree(app.bus.address)
    read = []
    card = None
    try:
        while running.is_alive():
            if card is None:
                card = next((node for node in tree.nodes() if node.name == "Hold to reveal"), None)
                continue
            description = tree.description(card)
            if description is None:
                # The round's view was built anew (the next round, the screen reopened).
                card = None
                continue
            description = description.translate(MARKS)
            if not read or read[-1] != description:
                read.append(description)
            # A few hundred looks a second: the card is held for a second, and the program that
            # answers each look has a round to play meanwhile.
            time.sleep(0.005)
    finally:
        tree.close()
    return read


def a_round_plays_and_the_reopened_match_goes_on(binary):
    # On a real accessibility bus: the test's audits of the vote cards and the result read what GTK
    # exposes there, roles included.
    with Program(binary, extra_env={**SEED, "QEL_WINDOW": "1200x800"}, accessibility_bus=True) as app:
        app.wait_for("home", 60)
        answer = {}

        def ask():
            answer["report"] = app.ok({"op": "run_tests", "filter": [IMPOSTOR], "shots": "always",
                                       "timeout_secs": 120})["data"]

        running = threading.Thread(target=ask)
        running.start()
        described = card_descriptions(app, running)
        running.join()
        report = answer["report"]
        # Covered, the card names whose it is; held, it shows the word or the impostor's line; let
        # go, it is that player's card again. On a busy machine the reader may find the card only
        # once the first player holds it, so the first hold read is what the rest is read around.
        held = next(at for at, text in enumerate(described) if not text.startswith("The word for"))
        assert described[held], described
        assert held == 0 or described[held - 1] == "The word for Player 1", described
        assert described[held + 1] == "The word for Player 1", described
        assert "The word for Player 2" in described[held + 2:], described
        [result] = report["tests"]
        assert result["name"] == IMPOSTOR and result["verdict"] == "pass", result
        assert result["shots"] == ["first-card-seen", "discussion", "result", "reopened"], result
        for shot in report["shots"]:
            width, height, _ = decode_png(base64.b64decode(shot["png_base64"]))
            assert width > 100 and height > 100, f"{shot['name']}: {width}x{height}"
        # The discussion's Done button, drawn in ink, lies as far from either edge.
        [discussion] = [shot for shot in report["shots"] if shot["name"] == "discussion"]
        width, _, rows = pixels(base64.b64decode(discussion["png_base64"]))
        ink = [x for row in rows for x, pixel in enumerate(row) if max(abs(a - b) for a, b in zip(pixel, INK)) <= 3]
        assert ink, "no Done button on the discussion"
        assert abs(min(ink) - (width - 1 - max(ink))) <= 3, f"Done from x {min(ink)} to {max(ink)} of {width}"
        # The run is over: the home screen is back and the game's screen gone.
        app.ok({"op": "assert_missing", "id": "impostor_reveal"})
        app.wait_for("home")


VOTE = "impostor-leaves-the-vote-to-a-screen-reader"


def a_vote_card_is_pressed_as_a_screen_reader_presses_it(binary):
    """While the registered test leaves the vote open, the third player's card is found over the
    accessibility bus by its name and role and pressed through its first action, as a screen
    reader's "activate" does; the confirm button then asks for a vote for that player."""
    with Program(binary, extra_env=SEED, accessibility_bus=True) as app:
        app.wait_for("home", 60)
        answer = {}

        def ask():
            answer["report"] = app.ok({"op": "run_tests", "filter": [VOTE], "timeout_secs": 120})["data"]

        running = threading.Thread(target=ask)
        running.start()
        found = {}
        tree = atspi.AccessibilityTree(app.bus.address)
        try:
            while running.is_alive() and "pressed" not in found:
                card = next((node for node in tree.nodes()
                             if node.name == "Player 3" and node.role in atspi.BUTTON_ROLES), None)
                if card is not None:
                    found["actions"] = tree.actions(card)
                    found["pressed"] = tree.do_action(card, 0)
            while running.is_alive() and "asked" not in found:
                asked = {node.name for node in tree.nodes() if node.name.startswith("Vote for")}
                if asked:
                    found["asked"] = asked
        finally:
            tree.close()
        running.join()
        [result] = answer["report"]["tests"]
        assert result["name"] == VOTE and result["verdict"] == "pass", result
        # The card offers the press GTK's own buttons offer, and the press chose the player.
        assert found.get("actions") == ["click"] and found.get("pressed") is True, found
        assert found.get("asked") == {"Vote for Player 3?"}, found


if __name__ == "__main__":
    run([the_game_stays_hidden_and_its_test_is_listed, a_round_plays_and_the_reopened_match_goes_on,
         a_vote_card_is_pressed_as_a_screen_reader_presses_it])
