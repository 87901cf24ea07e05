#!/usr/bin/env python3
"""The conformance runner inside the program: it lists no registered test, and a run answers once
it has finished with a report of the toolkit's capabilities and no test results."""

from quindle_driver import Program, run

CAPABILITIES = 104


def run_reports_the_capability_table(binary):
    with Program(binary) as app:
        app.wait_for("home", 60)
        listing = app.ok({"op": "tests"})
        assert listing["data"] == [], f"registered tests: {listing['data']}"
        # The first attempt starts the run and answers "tests running"; the program retries the
        # step until the run has ended, then answers with the report.
        report = app.ok({"op": "run_tests", "timeout_secs": 30})["data"]
        assert report["tests"] == [] and report["shots"] == [], report
        caps = report["caps"]
        assert len(caps) == CAPABILITIES, f"{len(caps)} capabilities"
        assert set(caps.values()) <= {"N", "E", "-"}, caps
        assert list(caps) == sorted(caps), "capabilities out of order"
        # The run is forgotten once reported; the program still answers afterwards.
        app.ok({"op": "run_tests", "filter": ["none-*"], "timeout_secs": 30})
        app.wait_for("home")


if __name__ == "__main__":
    run([run_reports_the_capability_table])
