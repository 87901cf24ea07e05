#!/usr/bin/env python3
"""Button Soccer's cards as a user meets them, by clicks through the X server: the rules card is as
tall as its four lines, not as tall as its scroll limit; a finished match reopens on the game-over
card, whose Settings lead on Done to the pause card; and the winner's pill holds the whole outcome,
in English on one line and in Arabic on two rather than losing its end; Ctrl+Q then ends the program
with nothing in its log but its clean exit."""

import base64
import json
import os
import shutil
import subprocess
import tempfile

from quindle_driver import Program, pixels, press_in_window, run, stored, unescape

SEED = {"QEL_GAMES_SEED": "4242"}
MATCH = "save.buttonsoccer.v2"

# Player 1's colour, the pill's fill when the person has won.
PLAYER_1 = (255, 97, 93)

# The pill's padding (10 above and below) around its crown (30): one line of the outcome fits in
# it; a second line makes it taller.
ONE_LINE = 50


def escape(text):
    """A key or value as the preference store writes it (the reverse of `unescape`)."""
    return text.replace("\\", "\\\\").replace("=", "\\e").replace("\n", "\\n").replace("\r", "\\r")


def rewrite_stored(data, key, change):
    """Changes the JSON document stored under `key` while the program is not running."""
    for folder in os.listdir(os.path.join(data, "config")):
        path = os.path.join(data, "config", folder, "preferences.store")
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8", newline="\n") as file:
            lines = file.read().split("\n")
        for index, line in enumerate(lines):
            name, equals, value = line.partition("=")
            if equals and unescape(name) == key:
                document = json.loads(unescape(value))
                change(document)
                lines[index] = f"{name}={escape(json.dumps(document, separators=(',', ':')))}"
                with open(path, "w", encoding="utf-8", newline="\n") as file:
                    file.write("\n".join(lines))
                return
    raise AssertionError(f"nothing stored under {key}")


def won_by_the_person(document):
    document["finished"] = True
    document["scores"][0] = 3


def pill_height(app):
    """How tall the pill of player 1's colour on the game-over card is, in pixels: the longest run
    of rows across the window's middle, where the card stands, that are mostly that colour (its
    text and crown leave most of each row to it)."""
    app.settled_screenshot()
    shot = app.ok({"op": "screenshot", "name": "result", "timeout_secs": 20})
    width, height, rows = pixels(base64.b64decode(shot["png_base64"]))
    span = range(width // 2 - 120, width // 2 + 120)

    def mostly_filled(row):
        same = sum(all(abs(a - b) <= 6 for a, b in zip(rows[row][column], PLAYER_1)) for column in span)
        return same > len(span) / 3

    longest = run_length = 0
    for row in range(height):
        run_length = run_length + 1 if mostly_filled(row) else 0
        longest = max(longest, run_length)
    assert longest, "the game-over card shows no pill in player 1's colour"
    return longest


def finished_match(binary, data):
    """Plays into a match, leaves it and makes it one the person has won, as stored."""
    with Program(binary, data_dir=data, extra_env=SEED) as app:
        app.open_from_tile("buttonsoccer", "buttonsoccer_board")
        # Four lines of rules: the card holds them and its Done button right below them.
        _, _, card_y, _, card_height = app.where("board_help_card")
        _, _, done_y, _, _ = app.where("buttonsoccer_help_done")
        assert card_height < 300, f"the rules card is {card_height} tall for four lines"
        assert done_y - card_y < 230, f"Done lies {done_y - card_y} below the top of the rules card"
        app.tap("buttonsoccer_help_done")
        app.ok({"op": "assert_missing", "id": "board_help_card"})
        app.tap("buttonsoccer_pause")
        app.wait_for("board_pause_card")
        app.ok({"op": "nav_back"})
        app.back_home("buttonsoccer", "buttonsoccer_board")
    assert stored(data, MATCH), "leaving stored no match"
    rewrite_stored(data, MATCH, won_by_the_person)


def buttonsoccer_cards_fit_and_settings_return_to_the_pause_card(binary):
    data = tempfile.mkdtemp(prefix="quindle-e2e-buttonsoccer-cards-")
    try:
        finished_match(binary, data)
        with Program(binary, data_dir=data, extra_env=SEED) as app:
            app.open_from_tile("buttonsoccer", "buttonsoccer_board")
            app.wait_for("board_result_card")
            assert pill_height(app) <= ONE_LINE + 2, "\"Player 1 wins!\" left one line"
            app.tap("board_settings")
            app.wait_for("board_settings_card")
            app.tap("board_settings_done")
            app.wait_for("board_pause_card")
            app.ok({"op": "assert_missing", "id": "board_settings_card"})
            app.ok({"op": "assert_missing", "id": "board_result_card"})
            # Resume shows the finished board, and its game-over card comes back.
            app.tap("board_resume")
            app.wait_for("board_result_card")

        # Its error stream kept: the quit that ends this run must log no fault.
        with Program(binary, data_dir=data, extra_env={**SEED, "QEL_LOCALE": "ar"}, connect=False) as app:
            app.conn = app._connect()
            app.open_from_tile("buttonsoccer", "buttonsoccer_board")
            app.wait_for("board_result_card")
            height = pill_height(app)
            assert height > ONE_LINE + 8, f"the Arabic outcome is cut to one line ({height} px)"
            # Ctrl+Q, as a person quits.
            press_in_window("ctrl+q")
            try:
                app.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                raise AssertionError("Ctrl+Q did not end the program") from None
            log = app.log_text()
            assert "Clean exit" in log, f"the program did not end cleanly: {log[-2000:]!r}"
            assert "not released" not in log, f"the quit logged images it did not release: {log[-2000:]!r}"
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    run([buttonsoccer_cards_fit_and_settings_return_to_the_pause_card])
