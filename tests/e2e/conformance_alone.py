#!/usr/bin/env python3
"""Every registered test stands alone: it seeds what it predicts and sets up what it reads, so it
passes whatever ran before it and whatever seed the program runs with. The program is started here
without a seed and runs each test on its own twice over: the last name first, then in a shuffled
order whose seed is printed (QUINDLE_E2E_ORDER_SEED replays it); every failure is named with its
pass. One program runs both passes: a start costs more than a pass saves.

Two passes rather than more of the same: in a fixed order every test follows the same test on
every pass, so a further pass in it finds no new order fault, only new draws of the unseeded
program; the shuffled pass gives most tests another predecessor, and the games' own scripts run
their tests in name order."""

import os
import random
import secrets
import sys
import time

from quindle_driver import Program, run

# A test's own time limit is a minute; the step waits past it for the test's verdict.
RUN_SECONDS = 120


def orders(names):
    """The passes' orders: the names last first, then shuffled."""
    seed = int(os.environ.get("QUINDLE_E2E_ORDER_SEED") or secrets.randbits(32))
    print(f"  the shuffled pass's order seed: {seed} (QUINDLE_E2E_ORDER_SEED)", file=sys.stderr)
    shuffled = list(names)
    random.Random(seed).shuffle(shuffled)
    return [("last first", list(reversed(names))), (f"shuffled, seed {seed}", shuffled)]


def every_test_passes_alone_in_two_orders_without_a_seed(binary):
    # Not even one the script was handed.
    os.environ.pop("QEL_GAMES_SEED", None)
    with Program(binary) as app:
        app.wait_for("home", 60)
        names = [test["name"] for test in app.ok({"op": "tests"})["data"]]
        assert names, "no registered tests"
        failures = []
        for order, ordered in orders(names):
            started = time.monotonic()
            for name in ordered:
                report = app.ok({"op": "run_tests", "filter": [name], "shots": "never",
                                 "timeout_secs": RUN_SECONDS})["data"]
                results = [test for test in report["tests"] if test["name"] == name]
                assert len(results) == 1, f"{order}: {name} ran as {report['tests']}"
                if results[0]["verdict"] == "fail":
                    failures.append(f"{order}: {name}: {results[0].get('message')}")
                if os.environ.get("QUINDLE_E2E_PROFILE"):
                    print(f"    {name}: {results[0].get('ms', 0) / 1000:.1f} s", file=sys.stderr)
            print(f"  {order}: {len(names)} tests took {time.monotonic() - started:.1f} s", file=sys.stderr)
        # The runs are over: the home screen is back and still answers.
        app.wait_for("home")
        assert not failures, f"{len(failures)} failed:\n" + "\n".join(failures)


if __name__ == "__main__":
    run([every_test_passes_alone_in_two_orders_without_a_seed])
