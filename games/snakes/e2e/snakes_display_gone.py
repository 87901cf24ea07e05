#!/usr/bin/env python3
"""A round of Snakes under way outlives its X server going away, twenty times over: each time the
program ends by itself with status 1 (as GTK ends a program whose display went away), its log says
"Clean exit" and holds no panic, and the store holds the match as the round stood, saved in the
moment the server went.

The round's countdown and then its snakes move on every frame, so the renderer is painting when the
server goes: a frame painted on the dead connection can fault in the renderer's threads, which
ended the program before the save in about one run of eight. The program draws as a desktop with a graphics processor does, through OpenGL (Mesa's
software renderer here, with its worker threads), where that fault showed.

The tile stays hidden while the player filter is off, so the round is one of the game's registered
tests in the program's test host: a case that forgets the stored match first, then plays."""

import os
import random
import re
import subprocess
import time

from quindle_driver import Program, VirtualDisplay, data_folder, run, stored

CASE = "snakes-two-players-steer-at-once"
SAVE_KEY = "save.snakes.v1"
ROUNDS = 20
# From the case's start: Done on the instructions, then the countdown's 3.5 s, then the snakes run.
# The server goes at a moment of its own each time, within the countdown, whose frames show the
# fault as often as the snakes' and cost a run two seconds instead of five.
KILLED_AFTER = (1.0, 2.5)
# Saving and writing the store take a fraction of a second; anything near this is a hang.
ENDED_SECONDS = 30
# What a log must never hold: a panic (contained or not), an uncaught exception, an abort.
FAILURE_IN_LOG = re.compile(r"panic|terminate called|Aborted|core dumped", re.IGNORECASE)


def one_round_outlives_its_display(binary, data, number):
    display = VirtualDisplay()
    environment = {"DISPLAY": display.name, "GSK_RENDERER": "ngl", "LP_NUM_THREADS": "2"}
    app = Program(binary, data_dir=data, keep_log=True, extra_env=environment)
    try:
        app.start()
        app.wait_for("home", 60)
        # The case's reply never comes: the program ends in the middle of it.
        app.conn.send({"op": "run_tests", "filter": [CASE], "timeout_secs": 120})
        time.sleep(random.uniform(*KILLED_AFTER))
        display.process.kill()
        try:
            status = app.process.wait(timeout=ENDED_SECONDS)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"round {number}: the program had not ended {ENDED_SECONDS} s later") from None
        log = app.log_text()
        failure = FAILURE_IN_LOG.search(log)
        assert not failure, f"round {number}: the log holds {failure.group(0)!r}:\n{log[-2000:]}"
        assert status == 1, f"round {number}: ended with {status}, not 1:\n{log[-2000:]}"
        assert "the display went away" in log and "Clean exit" in log, f"round {number}:\n{log[-2000:]}"
    finally:
        app.stop()
        display.close()
    match = stored(data, SAVE_KEY)
    # The case forgot the stored match as it began: this one is the round the server's end cut short.
    assert match is not None, f"round {number}: the store holds no match"
    assert match["humans"] == 2 and not match["finished"], f"round {number}: not the round in play: {match}"


def rounds_in_play_outlive_their_display(binary):
    with data_folder("snakes-display-gone") as folder:
        for number in range(1, ROUNDS + 1):
            data = os.path.join(folder, f"run-{number}")
            os.makedirs(data)
            one_round_outlives_its_display(binary, data, number)


if __name__ == "__main__":
    run([rounds_in_play_outlive_their_display])
