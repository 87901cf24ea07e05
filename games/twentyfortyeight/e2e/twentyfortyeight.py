#!/usr/bin/env python3
"""2048 as a user meets it, with the mouse and the keyboard: it opens from its tile, plays by the arrow
keys as soon as its instructions close by a click, after Resume and when it opens from its tile,
plays by drags, pauses and resumes by Escape, keeps its score readout, and comes back as it was left
after the program is closed and started again; in Arabic its rules scroll by a drag on their bar,
which stands at the card's left edge."""

import shutil
import tempfile

from quindle_driver import Program, run, xdotool

import twentyfortyeight_endings as endings

ARROWS = ["ArrowLeft", "ArrowUp", "ArrowRight", "ArrowDown"]
# Across the board and back, in the four directions (points in the board's own coordinates).
DRAGS = [([300, 300], [100, 300]), ([300, 300], [300, 100]), ([100, 300], [300, 300]), ([300, 100], [300, 300])]


def open_twentyfortyeight(app):
    app.wait_for("tile_twentyfortyeight", 60)
    app.tap("tile_twentyfortyeight")
    app.wait_for("tf_canvas")


def dismiss_instructions(app):
    """The instructions card comes up on a first visit (each run starts from an empty data folder);
    it dims the board until dismissed. Waited for in full: on a busy machine it may come up late, and
    a card that arrives after the check would swallow the moves. Its rules are longer than its room:
    Done holds the focus, and Shift+Tab takes it to the rules (whose arrows and page keys scroll
    them), not to the board or the buttons behind the scrim."""
    app.wait_for("tf_instructions_card")
    holds = {"focused": True, "timeout_secs": 5}
    assert app.step({"op": "assert_focused", "id": "tf_help_done", **holds}).get("ok"), \
        "Done does not hold the focus on the instructions card"
    app.press("shift+Tab", over="tf_instructions_card")
    # Each answered at once while the element does not hold the focus.
    for element in ("tf_help_done", "tf_canvas", "tf_pause", "close_game"):
        assert app.step({"op": "assert_focused", "id": element, "focused": False}).get("ok"), \
            f"Shift+Tab from Done went to {element}, not to the rules"
    app.press("PageDown")
    app.dismiss_card("tf_instructions_card", "tf_help_done")


def arrows_move_the_board(app, message):
    """The four arrows, typed with the pointer over the board and nothing clicked first, change the
    board: a board that can move at all moves in one of the four directions."""
    before = app.settled_screenshot()
    app.press(*ARROWS, over="tf_canvas")
    assert app.settled_screenshot() != before, message


def twentyfortyeight_plays_and_is_restored(binary):
    data = tempfile.mkdtemp(prefix="quindle-e2e-2048-")
    try:
        with Program(binary, data_dir=data) as app:
            open_twentyfortyeight(app)
            dismiss_instructions(app)
            # The status row reads out the score and the best score: captions and numbers.
            app.ok({"op": "assert_text", "id": "tf_score", "text": "Score"})
            app.ok({"op": "assert_text", "id": "tf_best", "text": "Best"})
            assert app.read_number("tf_score") == 0, "a first game starts at a score of 0"
            assert app.read_number("tf_best") == 0, "a first game starts at a best score of 0"

            # A fresh board of two tiles can always move in one of the four directions, and a move
            # adds a tile: the board is drawn differently afterwards.
            width, height, _ = app.settled_screenshot()
            assert width > 100 and height > 100, f"window captured at {width}x{height}"
            # The instructions closed by a click: the board holds the keyboard at once.
            arrows_move_the_board(app, "four arrow keys after Done left the board as it was")
            keyed = app.settled_screenshot()

            for start, end in DRAGS:
                app.drag_at("tf_canvas", start, end)
            assert app.settled_screenshot() != keyed, "four drags across the board left it as it was"

            # Escape pauses, and on the pause card (whose Resume holds the focus) resumes.
            app.press("Escape", over="tf_canvas")
            app.wait_for("tf_pause_menu")
            app.press("Escape")
            assert app.step({"op": "assert_missing", "id": "tf_pause_menu", "timeout_secs": 5}).get("ok"), \
                "Escape did not close the pause card"

            # The sound switch of the settings card: off, then on again by clicks; the switch on
            # screen and what automation reads agree with each toggle.
            app.tap("tf_pause")
            app.tap("tf_settings")
            app.wait_for("tf_sounds")
            for on in (False, True):
                app.tap("tf_sounds")
                app.ok({"op": "assert_value", "id": "tf_sounds", "value": on, "timeout_secs": 5})
                app.assert_native("tf_sounds", checked=on)
            app.tap("tf_done")
            app.tap("tf_resume")
            app.ok({"op": "assert_missing", "id": "tf_pause_menu"})
            arrows_move_the_board(app, "four arrow keys after Resume left the board as it was")

            score = endings.play_until(app)
            # Only merges score, each the value of the tile it makes: a power of two of 4 or more.
            assert score > 0 and score % 4 == 0, f"score {score} after merges"
            # The best score follows the score of a first game.
            assert app.read_number("tf_best", score) == score
            played = app.settled_screenshot()

            # The close button leaves the game for the home grid.
            app.tap("close_game")
            app.wait_for("tile_twentyfortyeight")
            app.ok({"op": "assert_missing", "id": "tf_canvas"})

        # Started again on the same data: the board, score and best come back as they were left,
        # and the instructions are not shown a second time.
        with Program(binary, data_dir=data) as again:
            open_twentyfortyeight(again)
            again.ok({"op": "assert_missing", "id": "tf_instructions_card"})
            restored = again.settled_screenshot()
            assert restored == played, "the reopened game is drawn differently from the one left"
            again.ok({"op": "assert_value", "id": "tf_score", "value": score})
            again.ok({"op": "assert_value", "id": "tf_best", "value": score})
            # Opened from its tile with no card, the board holds the keyboard at once.
            arrows_move_the_board(again, "four arrow keys after opening from the tile left the board as it was")
    finally:
        shutil.rmtree(data, ignore_errors=True)


def arabic_rules_scroll_by_their_bar(binary):
    """Right to left, the rules' scroll bar stands at the card's left edge beside the text, and a
    person scrolls them by dragging it down with the mouse. The pictures before and after are taken
    with the pointer off the card, so only the rules' place can tell them apart."""
    with Program(binary, extra_env={"QEL_LOCALE": "ar"}) as app:
        open_twentyfortyeight(app)
        app.wait_for("tf_instructions_card")
        window, left, top, _, _ = app.where("tf_instructions_card")

        def pointer_off_the_card():
            xdotool("mousemove", "--window", str(window), str(round(left)), str(round(top - 20)))

        pointer_off_the_card()
        before = app.settled_screenshot()
        # The card's panel starts 8 inside its frame and the rules 24 further in: the bar is there.
        app.drag_at("tf_instructions_card", (42, 100), (42, 260))
        pointer_off_the_card()
        after = app.settled_screenshot()
        assert after != before, "a drag down the left edge of the Arabic rules did not scroll them"


if __name__ == "__main__":
    run([twentyfortyeight_plays_and_is_restored, arabic_rules_scroll_by_their_bar])
