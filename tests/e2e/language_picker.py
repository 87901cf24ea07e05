#!/usr/bin/env python3
"""The language as a person picks it in the preferences: the drop-down opened with a click and a
language chosen with the arrow keys and Enter. Arabic from the system's choice, then German from
Arabic (the next start, which keeps Arabic): each shows at once. Then twenty picks in a row in one
window, each of them renaming the options: every pick lands on the row the keys moved to. Renaming
the options from inside the choice once used objects GTK had released, which the driver finds in the
program's log, and once left the open list without its keyboard row, so that every other pick
landed a row short."""

import shutil
import tempfile
import time

from quindle_driver import Program, Skip, StepFailed, need_xdotool, run, xdotool

# The picker lists the system choice first, then the program's languages by code.
LANGUAGES = ["", "ar", "de", "en", "es", "fr", "hi", "id", "it", "ja", "ko", "pt-BR", "ru", "zh-CN"]
NAMES = {
    "ar": "العربية", "de": "Deutsch", "en": "English", "es": "Español", "fr": "Français", "hi": "हिन्दी",
    "id": "Bahasa Indonesia", "it": "Italiano", "ja": "日本語", "ko": "한국어", "pt-BR": "Português (Brasil)",
    "ru": "Русский", "zh-CN": "简体中文",
}
# Twenty picks, each another language than the one before: down the list and back up, long moves and
# one-row ones, the last row, and Arabic, which turns the window right to left, twice.
PICKS = ["de", "en", "es", "fr", "id", "en", "de", "fr", "es", "it", "en", "ar", "de", "zh-CN", "ja",
         "ru", "ar", "ko", "pt-BR", "hi"]
# How long the list may take to open or close, and a pick to show.
OPENS_WITHIN = 10.0
SHOWS_WITHIN = 15


def open_preferences(app):
    app.wait_for("home", 60)
    opened = app.step({"op": "menu", "key": "qel_preferences"})
    if app.unsupported(opened):
        raise Skip("the step executor has no menu step yet, so the settings cannot be opened")
    if not opened.get("ok"):
        raise AssertionError(f"opening the settings: {opened.get('error')}")
    app.wait_for("language_picker")


def windows_become(app, count, what):
    """Waits until the program shows `count` windows (the open list is a window of its own)."""
    deadline = time.monotonic() + OPENS_WITHIN
    while len(app.windows()) != count:
        if time.monotonic() > deadline:
            raise StepFailed(f"{what}: {len(app.windows())} windows, not {count}, after {OPENS_WITHIN} s")
        time.sleep(0.05)


def choose(app, language):
    """Opens the drop-down with a click, goes to the list's first row (Home) and down to the
    language's row, and takes it with Enter; waits until the list has closed again."""
    row = LANGUAGES.index(language)
    window, x, y, width, height = app.where("language_picker")
    # The hand comes to the drop-down from the page below it: under Xvfb a click from a pointer that
    # has not moved since the list closed over it does not reach the drop-down.
    xdotool("mousemove", "--window", str(window), str(round(x + width / 2)), str(round(y + height + 120)))
    before = len(app.windows())
    app.tap("language_picker")
    windows_become(app, before + 1, f"the language list for {language}")
    xdotool("key", "--delay", "40", "Home", *["Down"] * row, "Return")
    windows_become(app, before, f"the language list closing on {language}")


def arabic_then_german_from_the_drop_down(binary):
    need_xdotool()
    data = tempfile.mkdtemp(prefix="quindle-e2e-picker-")
    try:
        for language in ("ar", "de"):
            with Program(binary, data_dir=data) as app:
                open_preferences(app)
                choose(app, language)
                app.ok({"op": "assert_text", "id": "language_picker", "text": NAMES[language],
                        "timeout_secs": SHOWS_WITHIN})
                app.assert_native("language_picker", text=NAMES[language])
    finally:
        shutil.rmtree(data, ignore_errors=True)


def twenty_picks_in_one_window(binary):
    need_xdotool()
    with Program(binary) as app:
        open_preferences(app)
        landed = []
        for language in PICKS:
            choose(app, language)
            reply = app.step({"op": "assert_text", "id": "language_picker", "text": NAMES[language],
                              "timeout_secs": SHOWS_WITHIN})
            landed.append((language, reply.get("ok"), reply.get("error")))
            if not reply.get("ok"):
                # The pick that went astray chose another language: the rest go on from there.
                continue
            app.assert_native("language_picker", text=NAMES[language])
        astray = [f"{language}: {error}" for language, ok, error in landed if not ok]
        if astray:
            raise AssertionError(f"{len(astray)} of {len(PICKS)} picks missed their row: " + "; ".join(astray))


if __name__ == "__main__":
    run([arabic_then_german_from_the_drop_down, twenty_picks_in_one_window])
