#!/usr/bin/env python3
"""Whack-a-Mole inside the program. Its tile stays hidden while the home screen's player filter is
off, so the game's registered tests play it in the conformance runner's test host. Each case deals
from its own seed and starts with nothing stored, so they run here without the program's seed, the
second first: it plays a point by the keys (the first player's mole is in a known hole on the case's
seed), touches the field and pauses, closes the screen, which stores the match, and builds it again
from the store; it must find the pause card over the same field (an equal capture), then resumes.
The first plays the same point and pauses. The home screen is back and working after the runs."""

import base64

from quindle_driver import Program, decode_png, run

PLAYS = "moles-a-plays-a-point-and-pauses"
REOPENS = "moles-b-reopens-paused-and-resumes"


def run_one(app, name, shots):
    report = app.ok({"op": "run_tests", "filter": [name], "shots": "always", "timeout_secs": 120})["data"]
    assert [test["name"] for test in report["tests"]] == [name], report["tests"]
    result = report["tests"][0]
    assert result["verdict"] == "pass", result
    assert result["shots"] == shots, result
    return {shot["name"]: base64.b64decode(shot["png_base64"]) for shot in report["shots"]}


def moles_plays_then_reopens_paused_on_the_same_field(binary):
    with Program(binary) as app:
        app.wait_for("home", 60)
        listing = app.ok({"op": "tests"})["data"]
        names = [test["name"] for test in listing]
        for name in (PLAYS, REOPENS):
            entry = next((test for test in listing if test["name"] == name), None)
            assert entry is not None, f"registered tests: {names}"
            assert entry["kind"] == "gui" and "game:moles" in entry["proves"], entry
        # Hidden game: the route stays closed and no tile shows at start.
        app.ok({"op": "assert_missing", "id": "moles_board"})

        reopened = run_one(app, REOPENS, ["playing", "paused", "reopened"])
        # The field in play differs from the field under the pause card.
        assert decode_png(reopened["playing"]) != decode_png(reopened["paused"])
        paused = decode_png(reopened["paused"])
        assert paused[0] > 100 and paused[1] > 100, f"shot of {paused[0]}x{paused[1]}"
        assert paused == decode_png(reopened["reopened"]), "the reopened screen differs from the one left"
        # The first case after the second: it finds none of what the second stored.
        played = run_one(app, PLAYS, ["playing", "paused"])
        assert decode_png(played["playing"]) != decode_png(played["paused"])

        # The runs are over: the home screen is back and still answers.
        app.ok({"op": "assert_missing", "id": "moles_menu"})
        app.wait_for("home")


if __name__ == "__main__":
    run([moles_plays_then_reopens_paused_on_the_same_field])
