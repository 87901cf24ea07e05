#!/usr/bin/env python3
"""Whack-a-Mole inside the program. Its tile stays hidden while the home screen's player filter is
off, so the game's registered tests play it in the conformance runner's test host: the first plays a
point by the keys (the first player's mole is in a known hole on this seed), touches the field and
pauses, which leaves the match stored when the case closes the screen; the second builds the screen
again from the store and must find the pause card over the same field (an equal capture), then
resumes. The home screen is back and working after the run."""

import base64

from quindle_driver import Program, decode_png, run

SEED = {"QEL_GAMES_SEED": "3939"}
PLAYS = "moles-a-plays-a-point-and-pauses"
REOPENS = "moles-b-reopens-paused-and-resumes"


def moles_plays_then_reopens_paused_on_the_same_field(binary):
    with Program(binary, extra_env=SEED) as app:
        app.wait_for("home", 60)
        listing = app.ok({"op": "tests"})["data"]
        names = [test["name"] for test in listing]
        for name in (PLAYS, REOPENS):
            entry = next((test for test in listing if test["name"] == name), None)
            assert entry is not None, f"registered tests: {names}"
            assert entry["kind"] == "gui" and "game:moles" in entry["proves"], entry
        # Hidden game: the route stays closed and no tile shows at start.
        app.ok({"op": "assert_missing", "id": "moles_board"})

        report = app.ok({"op": "run_tests", "filter": [PLAYS, REOPENS], "shots": "always",
                         "timeout_secs": 120})["data"]
        results = {test["name"]: test for test in report["tests"]}
        assert list(results) == [PLAYS, REOPENS], report["tests"]
        for name, result in results.items():
            assert result["verdict"] == "pass", (name, result)
        shots = {shot["name"]: base64.b64decode(shot["png_base64"]) for shot in report["shots"]}
        assert set(shots) == {"playing", "paused", "reopened"}, list(shots)
        # The field in play differs from the field under the pause card.
        assert decode_png(shots["playing"]) != decode_png(shots["paused"])
        paused = decode_png(shots["paused"])
        reopened = decode_png(shots["reopened"])
        assert paused[0] > 100 and paused[1] > 100, f"shot of {paused[0]}x{paused[1]}"
        assert paused == reopened, "the reopened screen differs from the one left"

        # The run is over: the home screen is back and still answers.
        app.ok({"op": "assert_missing", "id": "moles_menu"})
        app.wait_for("home")


if __name__ == "__main__":
    run([moles_plays_then_reopens_paused_on_the_same_field])
