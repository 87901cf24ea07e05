#!/usr/bin/env python3
"""Charades inside the real program: its tile stays off the home screen and its route is refused
(nothing here turns the player filter on), so its screen is played by the program's conformance
runner in the test host. The first test plays a round of the animals deck by keys and buttons and
ends it from the pause menu; the second builds the screen again from the stored documents and finds
the deck's best and a round dealing on with a card not answered before. On the pictures of both, the
rows of buttons sit centred as the text above them does."""

import base64

from quindle_driver import Program, decode_png, pixels, run

SEED = {"QEL_GAMES_SEED": "8080"}
TESTS = ["charades-plays-a-round", "charades-reopens-with-its-records"]


BACKGROUND = (26, 18, 51)


def drawn_bands(rows):
    """The horizontal reach (leftmost, rightmost x) of each run of rows that draw anything on the
    page's background colour."""
    bands, reach = [], None
    for row in rows:
        drawn = [x for x, pixel in enumerate(row) if max(abs(a - b) for a, b in zip(pixel, BACKGROUND)) > 8]
        if drawn:
            reach = (min(drawn), max(drawn)) if reach is None else (min(reach[0], drawn[0]), max(reach[1], drawn[-1]))
        elif reach is not None:
            bands.append(reach)
            reach = None
    if reach is not None:
        bands.append(reach)
    return bands


def charades_is_hidden_from_the_home_screen(binary):
    with Program(binary, extra_env=SEED) as app:
        app.wait_for("home", 60)
        assert not app.step({"op": "assert_visible", "id": "tile_charades"}).get("ok"), \
            "the charades tile shows without the player filter"
        assert not app.step({"op": "navigate", "route": "charades"}).get("ok"), "the charades route opens"
        listing = app.ok({"op": "tests"})["data"]
        for name in TESTS:
            entry = next((test for test in listing if test["name"] == name), None)
            assert entry is not None, f"{name} is not registered"
            assert entry["kind"] == "gui" and "game:charades" in entry["proves"], entry


def charades_plays_and_reopens_in_the_test_host(binary):
    with Program(binary, extra_env=SEED) as app:
        app.wait_for("home", 60)
        report = app.ok({"op": "run_tests", "filter": ["charades-*"], "shots": "always",
                         "timeout_secs": 120})["data"]
        results = {test["name"]: test for test in report["tests"]}
        assert sorted(results) == TESTS, report["tests"]
        for name in TESTS:
            assert results[name]["verdict"] == "pass", results[name]
        shots = {(shot["test"], shot["name"]): shot for shot in report["shots"]}
        for key in [(TESTS[0], "results"), (TESTS[1], "ready")]:
            assert key in shots, f"no shot {key}: {list(shots)}"
            width, height, _ = decode_png(base64.b64decode(shots[key]["png_base64"]))
            assert width > 100 and height > 100, f"shot {key} of {width}x{height}"
        # The deck list below its title bar and the buttons under the ready card: every band of
        # drawing is as far from the left edge as from the right.
        for key, top, bottom in [((TESTS[0], "decks"), 50, 1.0), ((TESTS[1], "ready"), 0.93, 1.0)]:
            width, height, rows = pixels(base64.b64decode(shots[key]["png_base64"]))
            first = top if top >= 1 else int(top * height)
            for band in drawn_bands(rows[first:int(bottom * height)]):
                left, right = band
                assert abs(left - (width - 1 - right)) <= 3, f"{key}: a band from x {left} to {right} of {width}"
        # The screen is gone with the run and the home screen is back.
        app.ok({"op": "assert_missing", "id": "ch_decks"})
        app.wait_for("home")


if __name__ == "__main__":
    run([charades_is_hidden_from_the_home_screen, charades_plays_and_reopens_in_the_test_host])
