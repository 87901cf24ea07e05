#!/usr/bin/env python3
"""2048's registered test in the program's conformance runner: listed as a GUI test that proves the
game, run in the test host (the game's screen shown on its own), answered once the run has finished
with a report of the result, its shot and the toolkit's capabilities, and the home screen put back
afterwards."""

import base64

from quindle_driver import Program, decode_png, run

CAPABILITIES = 104
TWENTYFORTYEIGHT = "twentyfortyeight-plays-by-keys-and-pauses"


def listing_names_the_twentyfortyeight_test(binary):
    with Program(binary) as app:
        app.wait_for("home", 60)
        listing = app.ok({"op": "tests"})["data"]
        names = [test["name"] for test in listing]
        entry = next((test for test in listing if test["name"] == TWENTYFORTYEIGHT), None)
        assert entry is not None, f"registered tests: {names}"
        assert entry["kind"] == "gui" and entry["requires"] == [], entry
        assert "game:twentyfortyeight" in entry["proves"], entry


def run_plays_twentyfortyeight_in_the_test_host(binary):
    with Program(binary) as app:
        app.wait_for("home", 60)
        # The first attempt starts the run and answers "tests running"; the program retries the
        # step until the run has ended, then answers with the report.
        report = app.ok({"op": "run_tests", "filter": [TWENTYFORTYEIGHT], "shots": "always",
                         "timeout_secs": 120})["data"]
        assert [test["name"] for test in report["tests"]] == [TWENTYFORTYEIGHT], report["tests"]
        result = report["tests"][0]
        assert result["verdict"] == "pass", result
        assert result["kind"] == "gui" and result["shots"] == ["after-moves"], result
        [shot] = report["shots"]
        assert shot["test"] == TWENTYFORTYEIGHT and shot["name"] == "after-moves", shot
        width, height, _ = decode_png(base64.b64decode(shot["png_base64"]))
        assert width > 100 and height > 100, f"shot of {width}x{height}"
        caps = report["caps"]
        assert len(caps) == CAPABILITIES, f"{len(caps)} capabilities"
        assert set(caps.values()) <= {"N", "E", "-"}, caps
        assert list(caps) == sorted(caps), "capabilities out of order"

        # The game's screen is gone with the run and the home screen is back, still working.
        app.ok({"op": "assert_missing", "id": "tf_canvas"})
        app.wait_for("tile_twentyfortyeight")
        app.tap("tile_twentyfortyeight")
        app.wait_for("tf_canvas")


if __name__ == "__main__":
    run([listing_names_the_twentyfortyeight_test, run_plays_twentyfortyeight_in_the_test_host])
