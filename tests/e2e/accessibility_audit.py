#!/usr/bin/env python3
"""What assistive technology is shown matches what the program declared: on the home screen, on the
screen of the first tile's game reached by a click on its tile, and in the preferences opened with
Ctrl+, every shown element with an id is exposed natively with that id, and with the role, name and
value it declared. The screens are reached through the X server as a person reaches them; the
connection only reads. Every game's screen, the party games' among them, with each card its pause
card opens, is audited by the shell's registered check in the program's test host.

The native-state and displayed-state checks compare what they are given on the real program: the
sound preference's role is a switch's, not a slider's, and the home grid's last tile, below the
window's edge, is not displayed at its size."""

from quindle_driver import Program, Skip, home_order, need_xdotool, press_in_window, run

SWEEP = "every-game-screen-passes-the-accessibility-audit"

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


def tile_height(app, tile):
    return app.ok({"op": "assert_frame", "id": tile})["data"]["height"]


def home_a_game_and_the_preferences_pass_the_audit(binary):
    need_xdotool()
    with Program(binary, extra_env=READABLE) as app:
        app.wait_for("home", 60)
        game = home_order()[0]
        audit(app, "home")
        # The home screen's own element is one of the records the audit compares.
        audit(app, "home", "home")
        # The grid is taller than the window: its last tile lies below the window's edge, where
        # nothing of it is displayed, while the first shows whole.
        mounted = app.mounted_ids()
        first, *_, last = [f"tile_{each}" for each in home_order() if f"tile_{each}" in mounted]
        app.ok({"op": "assert_displayed", "id": first, "height": tile_height(app, first)})
        below = app.step({"op": "assert_displayed", "id": last, "height": tile_height(app, last)})
        assert not below.get("ok") and "displayed frame 0.000" in below.get("error", ""), below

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
        # A check of the role compares it: the sound preference is a switch, not a slider.
        app.assert_native("pref:games.sounds", role="switch")
        bogus = app.step({"op": "assert_native", "id": "pref:games.sounds", "role": "slider", "timeout_secs": 1})
        assert not bogus.get("ok") and "native role switch ≠ expected slider" in bogus.get("error", ""), bogus


def every_game_screen_and_its_cards_pass_the_audit(binary):
    with Program(binary, extra_env=READABLE) as app:
        app.wait_for("home", 60)
        report = app.ok({"op": "run_tests", "filter": [SWEEP], "timeout_secs": 280})["data"]
        [result] = report["tests"]
        assert result["verdict"] == "pass", result.get("message") or result


if __name__ == "__main__":
    run([home_a_game_and_the_preferences_pass_the_audit, every_game_screen_and_its_cards_pass_the_audit])
