#!/usr/bin/env python3
"""Memory as a user meets it, played with the mouse and the keyboard through the X server: it opens
from its tile with its rules; knowing the deal of the fixed seed, a pair clicked scores and keeps the
turn, a mismatch passes it to the computer, which plays its cards and hands it back; the arrows and
Enter find and take another pair, P pauses and Escape resumes; and after the program is closed and
started again the pause card shows over the same board, the collected pairs gone and the scores
kept. The screens on the way pass the accessibility audit."""

from quindle_driver import Program, data_folder, run, stored

SEED = 4848
ENV = {"QEL_GAMES_SEED": str(SEED)}

YOUR_TURN = "Player 1's turn"
COMPUTER_TURN = "Computer's turn"
# The board's panel, which shows where no card lies.
PANEL = "#523f42"
# The board's backdrop while player 1 is in turn.
PLAYER_1_TINT = "#f79877"


def deal(seed):
    """The cards' faces as the game deals them: xorshift (13, 7, 17) from the seed with its low bit
    set; the first draw leaves a face out, then the pairs in face order are shuffled from the top."""
    mask, state = (1 << 64) - 1, seed | 1

    def draw():
        nonlocal state
        state ^= (state << 13) & mask
        state ^= state >> 7
        state ^= (state << 17) & mask
        return state

    left_out = draw() % 16
    cells = [face for face in range(16) if face != left_out for _ in (0, 1)]
    for i in range(29, 0, -1):
        j = draw() % (i + 1)
        cells[i], cells[j] = cells[j], cells[i]
    return cells


def row_column(card):
    """Row and column from 1: three cards in the first and last rows, four in the six between."""
    if card < 3:
        return 1, card + 1
    if card < 27:
        return (card - 3) // 4 + 2, (card - 3) % 4 + 1
    return 8, card - 26


def centre(card, width, height):
    """The middle of a card's cell: cells of min((w - 12) / 4, (h - 12) / 8) up to 120, the 4 × 8
    grid centred, the three-card rows shifted by half a cell."""
    side = max(0.0, min((width - 12) / 4, (height - 12) / 8, 120.0))
    x0, y0 = (width - 4 * side) / 2, (height - 8 * side) / 2
    row, column = row_column(card)
    shift = 0.5 if row in (1, 8) else 0.0
    return [x0 + (column - 1 + shift + 0.5) * side, y0 + (row - 0.5) * side]


def describe(card, state):
    row, column = row_column(card)
    return f"Row {row}, column {column}: {state}"


def says(app, text, wait):
    return app.shows_text("memory_status", text, wait)


def selected(app, card, state, wait=0.5):
    """Whether the board's selected card is `card` in `state` ("Face down", "Matched", "Card 3")."""
    return app.shows_value("memory_board", describe(card, state), wait)


def keys(app, *names):
    """Types the keys with the pointer over the board, which holds the focus while no card shows."""
    if names:
        app.press(*names, over="memory_board")


def click_card(app, card):
    """Clicks the middle of a card's cell, on the board as it is now: it shrinks while the selection
    line shows under it."""
    _, _, _, width, height = app.where("memory_board")
    app.click_at("memory_board", *centre(card, width, height))


def walk(app, start, target):
    """Moves the selection from `start` to `target` by ArrowDown (four on) and ArrowRight (one on)."""
    steps = (target - start) % 30
    keys(app, *["ArrowDown"] * (steps // 4), *["ArrowRight"] * (steps % 4))


def memory_plays_pairs_against_the_computer_and_is_restored(binary):
    cells = deal(SEED)
    partner = {card: next(o for o in range(30) if o != card and cells[o] == cells[card]) for card in range(30)}
    with data_folder("memory") as data:
        with Program(binary, data_dir=data, extra_env=ENV) as app:
            app.open_from_tile("memory", "memory_board")
            app.wait_for("memory_help_done")
            app.audit("Memory with its rules")
            app.tap("memory_help_done")
            app.ok({"op": "assert_missing", "id": "memory_help"})
            assert says(app, YOUR_TURN, 5), "the match does not start with the person"

            # A pair by clicks: it scores and the turn stays.
            first, mate = 0, partner[0]
            click_card(app, first)
            assert selected(app, first, f"Card {cells[first] + 1}", 2), "the click turned no card"
            click_card(app, mate)
            assert selected(app, mate, "Matched", 2), "the pair was not collected"
            assert says(app, YOUR_TURN, 0.5), "a pair passed the turn"
            app.audit("Memory board")

            # A mismatch: shown, turned back, and the computer plays until it misses in turn.
            miss = next(c for c in range(30) if c not in (first, mate))
            other = next(c for c in range(30) if c not in (first, mate, miss) and cells[c] != cells[miss])
            click_card(app, miss)
            click_card(app, other)
            assert selected(app, other, f"Card {cells[other] + 1}", 2), "the second card did not turn"
            assert says(app, COMPUTER_TURN, 5), "the mismatch did not pass the turn to the computer"
            assert says(app, YOUR_TURN, 40), "the computer did not hand the turn back"

            # The arrows and Enter: the first pair still face down, taken by keys.
            selection = other
            for card in range(30):
                if card >= partner[card] or card in (first, mate):
                    continue
                walk(app, selection, card)
                selection = card
                if selected(app, card, "Face down"):
                    break
            else:
                raise AssertionError("no pair left face down")
            app.wait_for("memory_selection", 2)
            keys(app, "Enter")
            assert selected(app, card, f"Card {cells[card] + 1}", 2), "Enter turned no card"
            walk(app, card, partner[card])
            keys(app, "Enter")
            assert selected(app, partner[card], "Matched", 2), "the pair by keys was not collected"
            assert says(app, YOUR_TURN, 0.5), "a pair by keys passed the turn"

            # P pauses and Escape resumes, as the rules card says; Escape pauses too, and Enter takes
            # the pause card's Resume, which holds the focus.
            keys(app, "p")
            assert app.step({"op": "wait_for", "id": "memory_resume", "timeout_secs": 3}).get("ok"), \
                "P did not pause the match"
            keys(app, "Escape")
            app.ok({"op": "assert_missing", "id": "memory_resume"})
            keys(app, "Escape")
            app.wait_for("memory_resume", 3)
            keys(app, "Enter")
            app.ok({"op": "assert_missing", "id": "memory_resume"})

            # A click on the first, collected card only moves the selection there and hides it.
            click_card(app, first)
            app.ok({"op": "assert_missing", "id": "memory_selection"})
            # The pair rests, flies to the middle and leaves the board, whose panel shows through its
            # cells again. The flight runs on the game's clock, which a busy machine slows (no frame
            # moves it more than 0.1 s), so it is waited for by what shows, not by the wall clock.
            _, _, _, width, height = app.where("memory_board")
            for gone in (card, partner[card]):
                x, y = centre(gone, width, height)
                app.ok({"op": "sample_pixel", "id": "memory_board", "x": x / width, "y": y / height,
                        "color": PANEL, "tolerance": 8, "timeout_secs": 60})
            # The keys above made GTK draw the focus ring round the board, which it hides again a few
            # seconds after the last key; the restored board, resumed by the mouse, never shows it, so
            # the board is captured once the ring is gone from its edge.
            app.ok({"op": "sample_pixel", "id": "memory_board", "x": 0.5 / width, "y": 0.5,
                    "color": PLAYER_1_TINT, "tolerance": 8, "timeout_secs": 20})
            board = app.settled_screenshot()
            app.ok({"op": "nav_back"})
            app.wait_for("tile_memory")

        match = stored(data, "save.memory.v1")
        assert match is not None, "the match was not stored when the game closed"
        scores = match["scores"] if isinstance(match, dict) else match[2]
        collected = match["matched"] if isinstance(match, dict) else match[4]
        assert scores[0] == 2, f"the person's two pairs were not kept: {scores}"
        assert all(collected[c] for c in (first, mate, card, partner[card])), "a collected pair is face down again"

        with Program(binary, data_dir=data, extra_env=ENV) as again:
            again.open_from_tile("memory", "memory_board")
            again.wait_for("memory_resume")
            again.ok({"op": "assert_missing", "id": "memory_help"})
            assert selected(again, 0, "Matched"), "the collected pair came back"
            again.audit("Memory pause card")
            again.tap("memory_resume")
            again.ok({"op": "assert_missing", "id": "memory_resume"})
            assert says(again, YOUR_TURN, 5), "the restored match is not the person's to play"
            assert again.settled_screenshot() == board, "the restored board or scores differ from those left"


if __name__ == "__main__":
    run([memory_plays_pairs_against_the_computer_and_is_restored])
