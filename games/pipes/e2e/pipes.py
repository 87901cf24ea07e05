#!/usr/bin/env python3
"""Pipes as a user meets it, with the real mouse and keyboard: it opens from its tile with the
instructions, turns tiles clicked on the board and the selected tile by Space and Enter, keeps a
tile locked with L from turning, locks and unlocks tiles by clicks in Lock mode, pauses by P, and,
turned tile by tile into the network its fixed seed grows, lights up and shows the rotations and
the best; after the program is closed and started again the solved board and its best come back,
and a New game at 9 × 9 opens a larger board, whose last tile the arrow keys reach.

A person's input reaches the program on its own way, beside the steps: a refused input is shown by
a later one that counts, not by a count that did not move (it would read the same before the input
arrived)."""

import re
import shutil
import tempfile

from quindle_driver import Program, frame, holds, run, unfiltered, wait_until

SEED = 15
ENV = {"QEL_GAMES_SEED": str(SEED)}
SIZE = 5
MASK = (1 << 64) - 1


# The game's generator, mirrored: a depth-first spanning tree from the centre on one xorshift
# stream, then every tile turned 0 to 3 quarter turns by a second stream.
def xorshift(state):
    while True:
        state ^= (state << 13) & MASK
        state ^= state >> 7
        state ^= (state << 17) & MASK
        yield state


def rotate_cw(mask):
    return ((mask << 1) | (mask >> 3)) & 15


def network(size, seed):
    n = size * size
    masks, visited = [0] * n, [False] * n
    source = n // 2
    visited[source] = True
    stack = [source]
    stream = xorshift(seed | 1)
    while stack:
        c = stack[-1]
        row, column = divmod(c, size)
        options = []
        if row > 0 and not visited[c - size]:
            options.append((1, c - size, 4))
        if column + 1 < size and not visited[c + 1]:
            options.append((2, c + 1, 8))
        if row + 1 < size and not visited[c + size]:
            options.append((4, c + size, 1))
        if column > 0 and not visited[c - 1]:
            options.append((8, c - 1, 2))
        if not options:
            stack.pop()
            continue
        port, j, back = options[next(stream) % len(options)]
        masks[c] |= port
        masks[j] |= back
        visited[j] = True
        stack.append(j)
    return masks


def reached(tiles, size):
    """How many tiles the flood from the centre reaches."""
    source = len(tiles) // 2
    seen = {source}
    queue = [source]
    for i in queue:
        row, column = divmod(i, size)
        for port, ok, j, back in ((1, row > 0, i - size, 4), (2, column + 1 < size, i + 1, 8),
                                  (4, row + 1 < size, i + size, 1), (8, column > 0, i - 1, 2)):
            if tiles[i] & port and ok and tiles[j] & back and j not in seen:
                seen.add(j)
                queue.append(j)
    return len(seen)


def puzzle(size, seed):
    tiles = network(size, seed)
    stream = xorshift((seed & ~1) ^ 0x9E3779B97F4A7C15)
    for i in range(len(tiles)):
        for _ in range(next(stream) & 3):
            tiles[i] = rotate_cw(tiles[i])
    return tiles


def turns_needed(tile, goal):
    for turns in range(4):
        if tile == goal:
            return turns
        tile = rotate_cw(tile)
    raise AssertionError("a puzzle tile is always a rotation of its network tile")


def value_of(app, element_id, timeout=0.05):
    """What an element reads out (a counter's accessible value), as text."""
    reply = app.step({"op": "assert_value", "id": element_id, "value": "\u0000", "timeout_secs": timeout})
    found = re.search(r" value=(.*) flag=(?:true|false)$", reply.get("error") or "")
    assert found, f"reading {element_id}: {reply!r}"
    return found.group(1)


def reads(app, element_id, value, wait=3):
    """Whether the element reads out `value` within `wait` seconds."""
    reply = app.step({"op": "assert_value", "id": element_id, "value": value, "timeout_secs": wait})
    return reply.get("ok")


def selection_text(app):
    """The selection line as it reads now (a text check that fails names what it found)."""
    error = app.step({"op": "assert_text", "id": "pp_selection", "text": "\u0000", "timeout_secs": 0.1}).get("error")
    return (error or "").replace("\u2068", "").replace("\u2069", "")


FRAMES = {}
# Where the window shows these at the size it opens at. A frame check that holds answers at once,
# where measuring a place takes several checks that fail only after their full time: the frame is
# measured only when the layout no longer puts the element here.
EXPECTED_FRAMES = {"pp_connected": (354.75, 43.75, 111.75, 35.75), "pp_best": (275.25, 351.25, 158.75, 68.75)}


def looks_of(app, element_id):
    """The pixels of the element's view as the window shows them now. Its frame is found once:
    every program here opens its window at the same size and nothing resizes it."""
    if element_id not in FRAMES:
        expected = EXPECTED_FRAMES.get(element_id)
        if expected and holds(app, element_id, **dict(zip(("x", "y", "width", "height"), expected)), tolerance=1):
            FRAMES[element_id] = expected
        else:
            FRAMES[element_id] = frame(app, element_id)
    x, y, width, height = FRAMES[element_id]
    rows, bpp = unfiltered(app.settled_screenshot(), int(y + height), int(x + width))
    left, right = int(x) * bpp, int(x + width) * bpp
    return [row[left:right] for row in rows[int(y):int(y + height)]]


class Board:
    def __init__(self, app, size):
        self.app = app
        self.size = size
        _, _, _, width, height = app.where("pp_board")
        side = max(0.0, min(min(width, height) - 16, 560.0))
        self.left = (width - side) / 2
        self.top = (height - side) / 2
        self.cell = side / size

    def click(self, tile):
        row, column = divmod(tile, self.size)
        self.app.click_at("pp_board", self.left + (column + 0.5) * self.cell, self.top + (row + 0.5) * self.cell)


def open_pipes(app):
    app.open_from_tile("pipes", "pp_board")


def pipes_solves_and_is_restored(binary):
    goal = network(SIZE, SEED)
    tiles = puzzle(SIZE, SEED)
    if reached(tiles, SIZE) == SIZE * SIZE:
        tiles[next(i for i, t in enumerate(tiles) if t != 15)] = rotate_cw(tiles[0])
    left = [turns_needed(tile, want) for tile, want in zip(tiles, goal)]
    data = tempfile.mkdtemp(prefix="quindle-e2e-pipes-")
    try:
        with Program(binary, data_dir=data, extra_env=ENV) as app:
            open_pipes(app)
            app.wait_for("pp_help")
            app.audit("Pipes with its instructions")
            app.tap("pp_help_done")
            app.ok({"op": "assert_missing", "id": "pp_help"})
            app.audit("Pipes board")
            assert reads(app, "pp_moves", 0), "a new board has no rotations"
            board = Board(app, SIZE)
            counter_before = looks_of(app, "pp_connected")

            # A click turns a tile: one that changes what reaches the source.
            moves = 0
            first = next(i for i in range(SIZE * SIZE)
                         if left[i] and reached(tiles[:i] + [rotate_cw(tiles[i])] + tiles[i + 1:], SIZE)
                         != reached(tiles, SIZE))

            def turned(tile, count=1):
                nonlocal moves
                for _ in range(count):
                    tiles[tile] = rotate_cw(tiles[tile])
                left[tile] = (left[tile] - count) % 4
                moves += count

            board.click(first)
            turned(first)
            assert reads(app, "pp_moves", moves), f"a click turned no tile: {value_of(app, 'pp_moves')}"
            # The connected counter reads out "n / 25", which is no number to the probe: its picture
            # tells instead.
            counter_after = looks_of(app, "pp_connected")
            assert counter_after != counter_before, "the connected counter did not change"

            # L locks the clicked (selected) tile, a click on it is refused, L again unlocks it, and
            # Space and Enter turn it: two turns, not three.
            app.press("l", over="pp_board")
            board.click(first)
            app.press("l", "Space", "Enter", over="pp_board")
            turned(first, 2)
            assert reads(app, "pp_moves", moves), f"locked, unlocked and turned twice: {value_of(app, 'pp_moves')}"

            # In Lock mode a click locks a tile and a second unlocks it; out of it a click turns it.
            app.tap("pp_lock_mode")
            board.click(first)
            board.click(first)
            app.tap("pp_lock_mode")
            board.click(first)
            turned(first)
            assert reads(app, "pp_moves", moves), f"two clicks in Lock mode, one out: {value_of(app, 'pp_moves')}"

            # P pauses; once the card is closed the board takes the keys back: Space turns again.
            app.press("p", over="pp_board")
            app.dismiss_card("pp_pause_menu", "pp_resume")
            app.press("Space", over="pp_board")
            turned(first)
            assert reads(app, "pp_moves", moves), f"Space after the pause: {value_of(app, 'pp_moves')}"

            # Every tile into its place.
            for tile in range(SIZE * SIZE):
                for _ in range(left[tile]):
                    board.click(tile)
                    moves += 1
            assert reads(app, "pp_moves", moves), value_of(app, "pp_moves")
            app.ok({"op": "assert_text", "id": "pp_status", "text": "All connected!", "timeout_secs": 3})
            app.wait_for("pp_result", 10)
            # The card's figures are plain labels without an accessible value: the rotations are the
            # counter's under the card, the best is compared by its picture after the restart.
            app.wait_for("pp_final_moves")
            app.audit("Pipes result card")
            assert reads(app, "pp_moves", moves), value_of(app, "pp_moves")
            best_shown = looks_of(app, "pp_best")
            # Leaving the game stores the puzzle.
            app.ok({"op": "nav_back"})
            app.wait_for("tile_pipes")

        with Program(binary, data_dir=data, extra_env=ENV) as again:
            open_pipes(again)
            again.ok({"op": "assert_missing", "id": "pp_help"})
            again.ok({"op": "assert_text", "id": "pp_status", "text": "All connected!", "timeout_secs": 5})
            assert reads(again, "pp_moves", moves), "the solved board was not kept"
            again.wait_for("pp_result", 10)
            assert looks_of(again, "pp_best") == best_shown, "the best did not come back"
            again.tap("pp_play_again")
            again.wait_for("pp_new_card")
            again.audit("Pipes new-game card")
            again.ok({"op": "select", "id": "pp_size", "index": 2})
            again.tap("pp_start")
            again.ok({"op": "assert_missing", "id": "pp_new_card"})
            assert reads(again, "pp_moves", 0)
            again.ok({"op": "assert_text", "id": "pp_status", "text": "Connect every pipe to the gold source.",
                      "timeout_secs": 3})
            # Row 9 exists only on a 9 × 9 board: the last tile's selection line names it.
            again.press("ArrowUp", "ArrowLeft", over="pp_board")
            assert wait_until(lambda: "Row 9, column 9" in selection_text(again), 15), selection_text(again)
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    run([pipes_solves_and_is_restored])
