#!/usr/bin/env python3
"""The automation server as the program starts it: with a port but an empty token nothing listens,
since any local process could then drive the program, and the program's log says so; the program
itself starts as usual."""

import time

from quindle_driver import Program, need_xdotool, run

REFUSAL = "QELSCRIPT_TOKEN is empty — the automation server does not start"


def empty_token_starts_no_server_and_says_so(binary):
    need_xdotool()
    with Program(binary, extra_env={"QELSCRIPT_TOKEN": ""}, connect=False) as app:
        deadline = time.monotonic() + 60
        while REFUSAL not in app.log_text():
            assert app.process.poll() is None, f"the program ended (exit {app.process.returncode}): {app.log_text()!r}"
            assert time.monotonic() < deadline, f"no word of the refused server in the log: {app.log_text()!r}"
            time.sleep(0.1)
        # The refusal is decided before the window opens, and a server would listen from a thread
        # started before the toolkit: once the window shows, it would long have been listening.
        while not app.windows():
            assert app.process.poll() is None, f"the program ended (exit {app.process.returncode}): {app.log_text()!r}"
            assert time.monotonic() < deadline, "the program's window never showed"
            time.sleep(0.1)
        assert app.process.poll() is None, "the program did not keep running without its server"
        assert not app.listening(), f"the program listens on port {app.port} with an empty token"


if __name__ == "__main__":
    run([empty_token_starts_no_server_and_says_so])
