#!/usr/bin/env python3
"""Fruit Duel in the real program. The game is a party game, so its tile stays hidden with the
player filter off; its registered test in the conformance runner shows the screen in the test host
and plays it: player 0's corner tapped over several items (the board changes), the pause card,
the screen closed and built again from the stored documents (the same paused board), and Resume."""

import base64

from quindle_driver import Program, decode_png, run

FRUITDUEL = "fruitduel-plays-pauses-and-reopens"
SHOTS = ["before-taps", "swinging", "after-taps", "paused", "reopened", "resumed"]


def pixels(shot):
    width, height, rows = decode_png(base64.b64decode(shot["png_base64"]))
    return width, height, rows


def the_tile_stays_hidden_and_the_test_is_listed(binary):
    with Program(binary, extra_env={"QEL_GAMES_SEED": "20261219"}) as app:
        app.wait_for("home", 60)
        app.wait_for("tile_memory")
        app.ok({"op": "assert_missing", "id": "tile_fruitduel"})
        listing = app.ok({"op": "tests"})["data"]
        entry = next((test for test in listing if test["name"] == FRUITDUEL), None)
        assert entry is not None, [test["name"] for test in listing]
        assert entry["kind"] == "gui" and "game:fruitduel" in entry["proves"], entry


def the_duel_plays_pauses_and_comes_back_as_it_was(binary):
    with Program(binary, extra_env={"QEL_GAMES_SEED": "20261219"}) as app:
        app.wait_for("home", 60)
        report = app.ok({"op": "run_tests", "filter": [FRUITDUEL], "shots": "always",
                         "timeout_secs": 120})["data"]
        [result] = report["tests"]
        assert result["verdict"] == "pass", result
        assert result["shots"] == SHOTS, result
        shots = {shot["name"]: pixels(shot) for shot in report["shots"]}
        width, height, _ = shots["paused"]
        assert width > 100 and height > 100, f"shot of {width}x{height}"
        assert shots["before-taps"] != shots["swinging"], "a tap swings the sword"
        assert shots["before-taps"] != shots["after-taps"], "the taps changed the board"
        assert shots["paused"] == shots["reopened"], "the screen built again shows the same paused board"
        assert shots["reopened"] != shots["resumed"], "Resume continues the match"
        app.ok({"op": "assert_missing", "id": "fruitduel_board"})
        app.wait_for("tile_memory")


if __name__ == "__main__":
    run([the_tile_stays_hidden_and_the_test_is_listed, the_duel_plays_pauses_and_comes_back_as_it_was])
