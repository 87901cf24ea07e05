#!/usr/bin/env python3
"""What assistive technology is shown matches what the program declared, on the 2048 screen opened
from the home screen: every element with an id is exposed with that id, its role, its name and
value."""

from quindle_driver import Program, Skip, run


def audit(app, where):
    reply = app.step({"op": "a11y_audit"})
    if app.unsupported(reply):
        raise Skip("the step executor has no a11y_audit step yet")
    if not reply.get("ok"):
        raise AssertionError(f"{where}: {reply.get('error')}")


def twentyfortyeight_passes_the_audit(binary):
    # On a real accessibility bus, where GTK keeps what each widget exposes for the audit to read.
    with Program(binary, accessibility_bus=True) as app:
        app.wait_for("home", 60)
        app.wait_for("tile_twentyfortyeight")
        app.tap("tile_twentyfortyeight")
        app.wait_for("tf_canvas")
        audit(app, "2048 with its instructions")
        # A first visit (a fresh data folder): the instructions come up, late on a busy machine.
        app.dismiss_card("tf_instructions_card", "tf_help_done")
        audit(app, "2048 board")


if __name__ == "__main__":
    run([twentyfortyeight_passes_the_audit])
