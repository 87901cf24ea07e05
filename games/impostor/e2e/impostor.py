#!/usr/bin/env python3
"""Impostor's registered test in the program's conformance runner. The game's tile stays hidden and
its route is refused (nothing in this program turns the player filter on), so its screen is played
in the test host: three players each hold the card and pass it on, the group votes and the next
round starts; the first card of that round is held, the screen is closed and built again from the
stored documents, and after Resume the same turn goes on. The script asks for the run and checks
the report, and on the picture of the discussion, in a window wider than its text, finds its Done
button in the middle."""

import base64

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


def a_round_plays_and_the_reopened_match_goes_on(binary):
    # On a real accessibility bus: the test's audits of the vote cards and the result read what GTK
    # exposes there, roles included.
    with Program(binary, extra_env={**SEED, "QEL_WINDOW": "1200x800"}, accessibility_bus=True) as app:
        app.wait_for("home", 60)
        report = app.ok({"op": "run_tests", "filter": [IMPOSTOR], "shots": "always",
                         "timeout_secs": 120})["data"]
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


if __name__ == "__main__":
    run([the_game_stays_hidden_and_its_test_is_listed, a_round_plays_and_the_reopened_match_goes_on])
