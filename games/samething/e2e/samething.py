#!/usr/bin/env python3
"""Same Thing in the real program. The game is a party game, so its tile stays hidden with the
player filter off and its route is refused; its registered test in the conformance runner shows the
screen in the test host and plays it against the computer: the shared picture of the first deal
pressed on the bottom card, a wrong picture of the next deal, the computer left to score, then the
screen closed and built again from the stored documents, paused with the scores kept.

The deal follows from QEL_GAMES_SEED; the few lines below mirror the match's generator to check
that this seed lets the computer find the picture on its first turn, as the test expects."""

import base64

from quindle_driver import Program, decode_png, run

SAMETHING = "samething-plays-against-the-computer"
SHOTS = ["dealt", "found", "missed", "computer-scored", "reopened"]
SEED = 20261219


def computer_turn_after_two_deals(seed):
    """The computer's roll (below 100) at its first turn after the second deal of a medium match."""
    state = seed | 1

    def below(n):
        nonlocal state
        state = (state * 6364136223846793005 + 1442695040888963407) % 2**64
        return (state >> 32) % n

    for _ in range(2):
        pictures = list(range(32))
        for i in range(31, 0, -1):
            j = below(i + 1)
            pictures[i], pictures[j] = pictures[j], pictures[i]
        for _ in range(2 * 7 + 1):
            below(8)  # the slot shuffles and the wait: only their number of draws matters here
    return below(100)


def pixels(shot):
    return decode_png(base64.b64decode(shot["png_base64"]))


def the_tile_stays_hidden_and_the_test_is_listed(binary):
    with Program(binary, extra_env={"QEL_GAMES_SEED": str(SEED)}) as app:
        app.wait_for("home", 60)
        app.wait_for("tile_memory")
        app.ok({"op": "assert_missing", "id": "tile_samething"})
        listing = app.ok({"op": "tests"})["data"]
        entry = next((test for test in listing if test["name"] == SAMETHING), None)
        assert entry is not None, [test["name"] for test in listing]
        assert entry["kind"] == "gui" and "game:samething" in entry["proves"], entry


def the_match_plays_and_comes_back_paused(binary):
    assert computer_turn_after_two_deals(SEED) >= 10, "the seed must let the medium computer pick right"
    with Program(binary, extra_env={"QEL_GAMES_SEED": str(SEED)}) as app:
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
