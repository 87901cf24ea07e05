#!/usr/bin/env python3
"""Basketball in the program's test host: its tile stays hidden and its route closed, so its registered
tests show the screen on its own. Each starts with nothing of the game stored, so they run here
against their listed order. One swipes a ball from the waiting ball at the hoop (the court changes
while it flies), pauses with Escape and sets Hard. The other plays the same, closes the screen, which
stores the match, and builds it again from what was stored: the pause card over the same court, and
Resume plays on."""

import base64

from quindle_driver import Program, decode_png, run

THROWS = "basketball-throws-and-pauses"
REOPENS = "basketball-reopens-paused"


def run_one(app, name):
    report = app.ok({"op": "run_tests", "filter": [name], "shots": "always", "timeout_secs": 120})["data"]
    assert [test["name"] for test in report["tests"]] == [name], report["tests"]
    result = report["tests"][0]
    assert result["verdict"] == "pass", result
    assert "game:basketball" in result.get("proves", ["game:basketball"]), result
    return {shot["name"]: base64.b64decode(shot["png_base64"]) for shot in report["shots"]}


def throw_pause_and_reopen(binary):
    with Program(binary) as app:
        app.wait_for("home", 60)
        listing = {test["name"]: test for test in app.ok({"op": "tests"})["data"]}
        for name in (THROWS, REOPENS):
            assert name in listing and listing[name]["kind"] == "gui", sorted(listing)
        # A party game: no tile while the player filter is off, and no route opens it.
        app.ok({"op": "assert_missing", "id": "tile_basketball"})

        second = run_one(app, REOPENS)
        assert decode_png(second["reopened"]) == decode_png(second["paused"]), "the reopened court differs"
        assert second["resumed"] != second["reopened"]

        first = run_one(app, THROWS)
        width, height, _ = decode_png(first["before-throw"])
        assert width > 100 and height > 100, f"shot of {width}x{height}"
        assert first["in-flight"] != first["before-throw"], "the court did not change after the swipe"

        # The run is over: the home screen is back and the game's screen gone.
        app.wait_for("home")
        app.ok({"op": "assert_missing", "id": "basketball_board"})


if __name__ == "__main__":
    run([throw_pause_and_reopen])
