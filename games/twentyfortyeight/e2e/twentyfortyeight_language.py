#!/usr/bin/env python3
"""Languages end to end, read on 2048's labels: the settings switch the program to French and the
labels read French at once and after a restart; a French locale from the environment shows French
labels from the start."""

import shutil
import tempfile

from quindle_driver import Program, Skip, run

# The picker lists the system choice first, then the program's languages by code.
LANGUAGES = ["", "ar", "de", "en", "es", "fr", "hi", "id", "it", "ja", "ko", "pt-BR", "ru", "zh-CN"]


def open_twentyfortyeight(app):
    app.wait_for("tile_twentyfortyeight", 60)
    app.tap("tile_twentyfortyeight")
    app.wait_for("tf_canvas")


def french_locale_from_the_environment(binary):
    with Program(binary, extra_env={"QEL_LOCALE": "fr"}) as app:
        open_twentyfortyeight(app)
        app.ok({"op": "assert_text", "id": "tf_help_done", "text": "Terminé"})
        app.ok({"op": "assert_text", "id": "tf_best", "text": "Record"})


def settings_switch_the_language_to_french(binary):
    data = tempfile.mkdtemp(prefix="quindle-e2e-lang-")
    try:
        with Program(binary, data_dir=data) as app:
            app.wait_for("home", 60)
            # The settings open from the application menu's Preferences command.
            opened = app.step({"op": "menu", "key": "qel_preferences"})
            if app.unsupported(opened):
                raise Skip("the step executor has no menu step yet, so the settings cannot be opened")
            if not opened.get("ok"):
                raise AssertionError(f"opening the settings: {opened.get('error')}")
            app.wait_for("language_picker")
            # The sound switch: a toggle turns it off and a second one on again, and the stored
            # setting, the switch on screen and what automation reads agree each time.
            for on in (False, True):
                app.ok({"op": "toggle", "id": "pref:games.sounds"})
                app.ok({"op": "assert_value", "id": "pref:games.sounds", "value": on})
                app.assert_native("pref:games.sounds", checked=on)
            app.ok({"op": "select", "id": "language_picker", "index": LANGUAGES.index("fr")})
            # The picker shows the chosen language at once, on screen and in what automation reads.
            app.ok({"op": "assert_text", "id": "language_picker", "text": "Français"})
            app.assert_native("language_picker", text="Français")
            # The settings read French at once, and so does a game opened once the settings window is
            # closed (Escape, as a person closes it: it covers the main window).
            app.press("Escape", over="language_picker")
            app.ok({"op": "assert_missing", "id": "language_picker"})
            open_twentyfortyeight(app)
            app.ok({"op": "assert_text", "id": "tf_best", "text": "Record"})

        # The choice is stored: the next start is French without being asked again.
        with Program(binary, data_dir=data) as again:
            open_twentyfortyeight(again)
            again.ok({"op": "assert_text", "id": "tf_best", "text": "Record"})
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    run([french_locale_from_the_environment, settings_switch_the_language_to_french])
