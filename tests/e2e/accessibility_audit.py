#!/usr/bin/env python3
"""What assistive technology is shown matches what the program declared: on the home screen, on the
screen of the first tile's game reached by a click on its tile, and in the preferences opened with
Ctrl+, every shown element with an id is exposed natively with that id, and with the role, name and
value it declared. The screens are reached through the X server as a person reaches them; the
connection only reads. (What only a game's own screen shows is audited by the game's scripts.)"""

from quindle_driver import Program, Skip, home_order, need_xdotool, press_in_window, run

# GTK's own in-process accessibility backend: it keeps what each widget exposes, so the audit has a
# native side to read, and starts no services on the bus.
READABLE = {"GTK_A11Y": "test"}


def audit(app, where, element=None):
    step = {"op": "a11y_audit"}
    if element is not None:
        step["id"] = element
    reply = app.step(step)
    if app.unsupported(reply):
        raise Skip("the step executor has no a11y_audit step yet")
    if not reply.get("ok"):
        raise AssertionError(f"{where}: {reply.get('error')}")


def home_a_game_and_the_preferences_pass_the_audit(binary):
    need_xdotool()
    with Program(binary, extra_env=READABLE) as app:
        app.wait_for("home", 60)
        game = home_order()[0]
        audit(app, "home")
        # The home screen's own element is one of the records the audit compares.
        audit(app, "home", "home")

        # Every game's screen carries the game kit's close button.
        app.open_from_tile(game, "close_game")
        audit(app, f"the screen of {game}")
        audit(app, f"the screen of {game}", "close_game")

    with Program(binary, extra_env=READABLE) as app:
        app.wait_for("home", 60)
        press_in_window("ctrl+comma")
        app.wait_for("language_picker")
        audit(app, "preferences")
        audit(app, "preferences", "language_picker")


if __name__ == "__main__":
    run([home_a_game_and_the_preferences_pass_the_audit])
