#!/usr/bin/env python3
"""Every registered test stands alone: it seeds what it predicts and sets up what it reads, so it
passes whatever ran before it and whatever seed the program runs with. The program is started here
without a seed and runs each test on its own, the last name first, five times over; every failure
is named with its pass. One program runs all five passes: a start costs more than a pass saves."""

import os
import sys
import time

from quindle_driver import Program, run

PASSES = 5
# A test's own time limit is a minute; the step waits past it for the test's verdict.
RUN_SECONDS = 120


def every_test_passes_alone_in_reverse_order_without_a_seed(binary):
    # Not even one the script was handed.
    os.environ.pop("QEL_GAMES_SEED", None)
    with Program(binary) as app:
        app.wait_for("home", 60)
        names = [test["name"] for test in app.ok({"op": "tests"})["data"]]
        assert names, "no registered tests"
        failures = []
        for number in range(1, PASSES + 1):
            started = time.monotonic()
            for name in reversed(names):
                report = app.ok({"op": "run_tests", "filter": [name], "shots": "never",
                                 "timeout_secs": RUN_SECONDS})["data"]
                results = [test for test in report["tests"] if test["name"] == name]
                assert len(results) == 1, f"pass {number}: {name} ran as {report['tests']}"
                if results[0]["verdict"] == "fail":
                    failures.append(f"pass {number}: {name}: {results[0].get('message')}")
            print(f"  pass {number} of {len(names)} tests took {time.monotonic() - started:.1f} s", file=sys.stderr)
        # The runs are over: the home screen is back and still answers.
        app.wait_for("home")
        assert not failures, f"{len(failures)} failed:\n" + "\n".join(failures)


if __name__ == "__main__":
    run([every_test_passes_alone_in_reverse_order_without_a_seed])
