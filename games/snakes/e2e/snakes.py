#!/usr/bin/env python3
"""Snakes in the real program, through its registered tests in the conformance runner: the tile stays
hidden while the player filter is off, so the program shows the game's screen in its test host.
Each case starts with nothing of the game stored, so they run here one by one against their names'
order: steering by keys and seat 0's joystick, pausing and closing (which stores the match), then
the screen built again from the stored documents opens on the pause card over the same arena, and
plays on; two people steer at once with WASD and the arrows; then the steering alone."""

import base64

from quindle_driver import Program, pixels, run

STEER = "snakes-steers-by-keys-and-joystick-and-pauses"
REOPEN = "snakes-reopens-paused-from-the-stored-match"
TWO = "snakes-two-players-steer-at-once"


def run_one(app, name, shots):
    report = app.ok({"op": "run_tests", "filter": [name], "shots": "always", "timeout_secs": 120})["data"]
    assert [test["name"] for test in report["tests"]] == [name], report["tests"]
    result = report["tests"][0]
    assert result["verdict"] == "pass", result
    assert result["kind"] == "gui" and result["shots"] == shots, result
    return {shot["name"]: base64.b64decode(shot["png_base64"]) for shot in report["shots"]}


def differing(first, second):
    """The share of pixels that differ between two captures of one size."""
    width, height, a = pixels(first)
    other_width, other_height, b = pixels(second)
    assert (width, height) == (other_width, other_height), f"{width}x{height} against {other_width}x{other_height}"
    changed = sum(1 for row_a, row_b in zip(a, b) for pa, pb in zip(row_a, row_b) if pa != pb)
    return changed / (width * height)


def snakes_plays_pauses_and_reopens_paused(binary):
    with Program(binary) as app:
        app.wait_for("home", 60)
        listing = {test["name"]: test for test in app.ok({"op": "tests"})["data"]}
        for name in (STEER, REOPEN, TWO):
            assert name in listing and "game:snakes" in listing[name]["proves"], sorted(listing)
        app.ok({"op": "assert_missing", "id": "tile_snakes"})

        two = run_one(app, TWO, ["playing", "steered"])
        assert differing(two["playing"], two["steered"]) > 0.001, "the two snakes did not move"
        reopened = run_one(app, REOPEN, ["playing", "steered", "paused", "reopened"])
        share = differing(reopened["paused"], reopened["reopened"])
        assert share == 0, f"{share:.4%} of the reopened pause card differs from the one closed"
        steered = run_one(app, STEER, ["playing", "steered", "paused"])
        assert differing(steered["playing"], steered["steered"]) > 0.001, "the arena did not change"

        # The screen is gone with the runs and the home screen is back.
        app.ok({"op": "assert_missing", "id": "snakes_board"})
        app.wait_for("home")


if __name__ == "__main__":
    run([snakes_plays_pauses_and_reopens_paused])
