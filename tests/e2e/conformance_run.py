#!/usr/bin/env python3
"""The conformance runner inside the program: it lists the games' registered tests in order, and a
run that matches none answers with the toolkit's capabilities alone and leaves the program working.
(A game's own tests are run with the game.)"""

from quindle_driver import Program, run

CAPABILITIES = 104


def listing_names_the_registered_tests_in_order(binary):
    with Program(binary) as app:
        app.wait_for("home", 60)
        listing = app.ok({"op": "tests"})["data"]
        names = [test["name"] for test in listing]
        assert names == sorted(names), f"listed out of order: {names}"


def run_of_no_test_reports_only_the_capabilities(binary):
    with Program(binary) as app:
        app.wait_for("home", 60)
        report = app.ok({"op": "run_tests", "filter": ["none-*"], "timeout_secs": 30})["data"]
        assert report["tests"] == [] and report["shots"] == [], report
        assert len(report["caps"]) == CAPABILITIES
        # The run is forgotten once reported; the program still answers afterwards.
        app.wait_for("home")


if __name__ == "__main__":
    run([listing_names_the_registered_tests_in_order, run_of_no_test_reports_only_the_capabilities])
