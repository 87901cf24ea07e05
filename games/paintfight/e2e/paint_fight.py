#!/usr/bin/env python3
"""Paint Fight in the real program. Its tile stays hidden and its route closed while the player
filter is off, so its screen is played inside the program by its registered tests: the conformance
runner shows it in the test host and plays it through test actions, and this script checks that
each test passes and what its shots show: a held key and a dragged joystick paint seat 0's colour
while the round runs; the screen built again from the stored documents shows the very arena that
was paused; two people steer two seats at once. Each test starts with nothing of the game stored.
Afterwards the home screen is back."""

import base64

from quindle_driver import Program, pixels, run

TESTS = [
    "paintfight-a-steers-by-keys-and-joystick-then-pauses",
    "paintfight-b-reopens-paused-from-the-store",
    "paintfight-c-two-people-steer-at-once",
]
SEAT_COLOURS = [(255, 97, 93), (5, 187, 220)]


def painted(png, colour):
    """Pixels within a small distance of a seat's colour."""
    _, _, rows = pixels(png)
    return sum(1 for row in rows for (r, g, b) in row
               if abs(r - colour[0]) + abs(g - colour[1]) + abs(b - colour[2]) < 24)


def the_registered_tests_play_the_screen(binary):
    with Program(binary) as app:
        app.wait_for("home", 60)
        listing = {test["name"]: test for test in app.ok({"op": "tests"})["data"]}
        for name in TESTS:
            assert name in listing, f"registered tests: {sorted(listing)}"
            assert "game:paintfight" in listing[name]["proves"], listing[name]
        report = app.ok({"op": "run_tests", "filter": TESTS, "shots": "always", "timeout_secs": 150})["data"]
        verdicts = {test["name"]: test for test in report["tests"]}
        assert sorted(verdicts) == sorted(TESTS), report["tests"]
        for name in TESTS:
            assert verdicts[name]["verdict"] == "pass", verdicts[name]
        shots = {(shot["test"], shot["name"]): base64.b64decode(shot["png_base64"]) for shot in report["shots"]}
        steered, reopened, two = ({name: png for (test, name), png in shots.items() if test == case} for case in TESTS)

        # The held D and the joystick painted seat 0's colour over the floor.
        before = painted(steered["before-paint"], SEAT_COLOURS[0])
        after = painted(steered["after-paint"], SEAT_COLOURS[0])
        assert after > before + 500, f"seat 0's colour from {before} to {after} pixels"
        # Built again from the store, the screen shows the arena exactly as it was paused.
        assert pixels(reopened["reopened"]) == pixels(reopened["paused"]), \
            "the reopened arena differs from the paused one"
        # W and the arrows at the same time: both seats painted.
        for seat, colour in enumerate(SEAT_COLOURS):
            before, after = painted(two["two-before"], colour), painted(two["two-after"], colour)
            assert after > before + 300, f"seat {seat}'s colour from {before} to {after} pixels"

        # The run is over: the home screen is back and still answers.
        app.ok({"op": "assert_missing", "id": "paintfight_board"})
        app.wait_for("home")


if __name__ == "__main__":
    run([the_registered_tests_play_the_screen])
