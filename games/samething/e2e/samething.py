#!/usr/bin/env python3
"""Same Thing in the real program. The game is a party game, so its tile stays hidden with the
player filter off and its route is refused; its registered test in the conformance runner shows the
screen in the test host and plays it against the computer: the shared picture of the first deal
pressed on the bottom card, a wrong picture of the next deal, the computer left to score, then the
screen closed and built again from the stored documents, paused with the scores kept. The test
deals from its own seed, so the program runs here without one."""

import base64

from quindle_driver import Program, decode_png, run

SAMETHING = "samething-plays-against-the-computer"
SHOTS = ["dealt", "found", "missed", "computer-scored", "reopened"]


def pixels(shot):
    return decode_png(base64.b64decode(shot["png_base64"]))


def the_tile_stays_hidden_and_the_test_is_listed(binary):
    with Program(binary) as app:
        app.wait_for("home", 60)
        app.wait_for("tile_memory")
        app.ok({"op": "assert_missing", "id": "tile_samething"})
        listing = app.ok({"op": "tests"})["data"]
        entry = next((test for test in listing if test["name"] == SAMETHING), None)
        assert entry is not None, [test["name"] for test in listing]
        assert entry["kind"] == "gui" and "game:samething" in entry["proves"], entry


def the_match_plays_and_comes_back_paused(binary):
    with Program(binary) as app:
        app.wait_for("home", 60)
        report = app.ok({"op": "run_tests", "filter": [SAMETHING], "shots": "always",
                         "timeout_secs": 120})["data"]
        [result] = report["tests"]
        assert result["verdict"] == "pass", result
        assert result["shots"] == SHOTS, result
        shots = {shot["name"]: pixels(shot) for shot in report["shots"]}
        width, height, _ = shots["reopened"]
        assert width > 100 and height > 100, f"shot of {width}x{height}"
        assert shots["dealt"] != shots["found"], "the found picture is revealed"
        assert shots["found"] != shots["missed"], "a new pair, and the miss marked"
        app.ok({"op": "assert_missing", "id": "samething_board"})
        app.wait_for("tile_memory")


if __name__ == "__main__":
    run([the_tile_stays_hidden_and_the_test_is_listed, the_match_plays_and_comes_back_paused])
