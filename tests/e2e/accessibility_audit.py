#!/usr/bin/env python3
"""What assistive technology is shown matches what the program declared, on the home screen: every
element with an id is exposed with that id, its role, its name and value. (A game's screen is
audited with the game.)"""

from quindle_driver import Program, Skip, run


def audit(app, where):
    reply = app.step({"op": "a11y_audit"})
    if app.unsupported(reply):
        raise Skip("the step executor has no a11y_audit step yet")
    if not reply.get("ok"):
        raise AssertionError(f"{where}: {reply.get('error')}")


def home_passes_the_audit(binary):
    with Program(binary) as app:
        app.wait_for("home", 60)
        audit(app, "home")


if __name__ == "__main__":
    run([home_passes_the_audit])
