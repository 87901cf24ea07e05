#!/usr/bin/env python3
"""The language as a person picks it in the preferences: the drop-down opened with a click and a
language chosen with the arrow keys and Enter. Arabic from the system's choice, then German from
Arabic (the next start, which keeps Arabic): each shows at once. Renaming the options from inside
the choice once used objects GTK had released, which the driver finds in the program's log."""

import shutil
import tempfile
import time

from quindle_driver import Program, Skip, need_xdotool, run, xdotool

# The picker lists the system choice first, then the program's languages by code.
LANGUAGES = ["", "ar", "de", "en", "es", "fr", "hi", "id", "it", "ja", "ko", "pt-BR", "ru", "zh-CN"]


def open_preferences(app):
    app.wait_for("home", 60)
    opened = app.step({"op": "menu", "key": "qel_preferences"})
    if app.unsupported(opened):
        raise Skip("the step executor has no menu step yet, so the settings cannot be opened")
    if not opened.get("ok"):
        raise AssertionError(f"opening the settings: {opened.get('error')}")
    app.wait_for("language_picker")


def choose(app, row):
    """Opens the drop-down with a click, goes to the list's first row (Home) and down to `row`,
    and takes it with Enter."""
    app.tap("language_picker")
    # The list opens in a popover of its own: the keys go there once it shows.
    time.sleep(1.0)
    xdotool("key", "Home")
    time.sleep(0.2)
    for _ in range(row):
        xdotool("key", "Down")
        time.sleep(0.2)
    xdotool("key", "Return")


def arabic_then_german_from_the_drop_down(binary):
    need_xdotool()
    data = tempfile.mkdtemp(prefix="quindle-e2e-picker-")
    try:
        for language, shown in (("ar", "العربية"), ("de", "Deutsch")):
            with Program(binary, data_dir=data) as app:
                open_preferences(app)
                choose(app, LANGUAGES.index(language))
                app.ok({"op": "assert_text", "id": "language_picker", "text": shown, "timeout_secs": 15})
                app.assert_native("language_picker", text=shown)
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    run([arabic_then_german_from_the_drop_down])
