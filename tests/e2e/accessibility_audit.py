#!/usr/bin/env python3
"""What a screen reader meets matches what the program declared, read on a real accessibility bus:
the program runs with its toolkit's AT-SPI backend on the accessibility bus of its private session,
and the tree is read over AT-SPI as a screen reader reads it.

Every screen a person reaches is visited through the X server: the home screen; each game whose
tile shows, on its first opening, its board, its pause card and every card the pause card opens;
the preferences; About. On each, no control a player operates or moves the focus to is without a
name, and the program's audit compares every shown element's accessibility record (role, label,
value, hint) with what arrives on the accessibility bus (role, name, description, and the value of
a view with one of its own): a value is read in the name after its label. No name or description
carries the direction isolation marks of drawn text, and every button offers an action to press
it. A pause button and a Close Game control are exposed as push buttons. 2048's score, read over
the bus after real moves, Breakout's lives, and Sudoku's and Solitaire's time, read while the pause
card holds the clock, are what the screen counts; the player cards of Memory and Pool, and those
Dots and Boxes, Button Soccer and Mini Golf draw on their boards, read each player's name, then the
score. The party games, whose tiles stay hidden, are swept by the shell's registered check in the
program's test host, on the same bus.

The native-state and displayed-state checks compare what they are given on the real program: the
sound preference's role is a switch's, not a slider's; a role that cannot be read fails; and the
home grid's last tile, below the window's edge, is not displayed at its size."""

import re
import time

import atspi
from quindle_driver import Program, Skip, home_order, need_xdotool, press_in_window, run, wait_until

SWEEP = "every-game-screen-passes-the-accessibility-audit"

# The cards a pause card opens, by the endings of the ids of the buttons that open them.
OPENERS = ("_settings", "_instructions", "_help")


def audit(app, where, element=None):
    step = {"op": "a11y_audit"}
    if element is not None:
        step["id"] = element
    reply = app.step(step)
    if app.unsupported(reply):
        raise Skip("the step executor has no a11y_audit step yet")
    if not reply.get("ok"):
        raise AssertionError(f"{where}: {reply.get('error')}")


def findings_here(app, where):
    """What is wrong on the screen shown now, by the program's audit and by the AT-SPI tree."""
    found = []
    reply = app.step({"op": "a11y_audit"})
    if not reply.get("ok"):
        found.append(f"{where}: {reply.get('error')}")
    found.extend(app.accessibility_findings(where))
    return found


def tile_height(app, tile):
    return app.ok({"op": "assert_frame", "id": tile})["data"]["height"]


def shown(app, element):
    """Whether the element is on screen now. Of the checks, only the wait takes a patience of its
    own: a short one says whether the element has a frame, and the frame check, which answers at
    once for an element with one, whether it lies on the screen."""
    if not app.step({"op": "wait_for", "id": element, "timeout_secs": 0.3}).get("ok"):
        return False
    reply = app.step({"op": "assert_frame", "id": element})
    return bool(reply.get("ok") and (reply.get("data") or {}).get("on_screen"))


def first_shown(app, endings, seconds=20, leave_out=()):
    """The first mounted element that shows and whose id ends in one of `endings`, the earlier
    endings first, once one does."""
    deadline = time.monotonic() + seconds
    while True:
        mounted = app.mounted_ids()
        for ending in endings:
            for element in mounted:
                if element.endswith(ending) and element not in leave_out and shown(app, element):
                    return element
        if time.monotonic() > deadline:
            return None
        time.sleep(0.2)


def gone(app, element, seconds=10):
    deadline = time.monotonic() + seconds
    while shown(app, element):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.1)
    return True


def buttons_named(nodes, name, where):
    """Whether the tree holds a control named `name`, and what is wrong with each: every one must
    reach the accessibility tree as a push button. A button's own label, inside it, is no control."""
    named = [node for node in nodes if node.name == name and not node.inside_control()]
    return bool(named), [f"{where}: {name!r} is exposed as {node.role}, not as a push button"
                         for node in named if node.role not in atspi.BUTTON_ROLES]


def pause_is_a_button(nodes, where):
    """The pause control reaches the accessibility tree as a push button, named."""
    present, wrong = buttons_named(nodes, "Pause", where)
    return wrong if present else [f"{where}: no control named 'Pause' in the accessibility tree"]


# The status cells whose value a screen reader must hear after the caption, by game: the cell's id
# and what its name reads once the value follows its caption.
STATUS_CELLS = {
    "twentyfortyeight": ("tf_score", re.compile(r"Score (\d+)")),
    # A row of lives, drawn as dots, is heard as their count.
    "breakout": ("bk_lives", re.compile(r"Lives (\d+)")),
    "sudoku": ("su_time", re.compile(r"Time (\d+:\d\d(?::\d\d)?)")),
    "solitaire": ("sol_time", re.compile(r"Time (\d+:\d\d(?::\d\d)?)")),
}


def status_cell_reads_its_value(app, game, nodes, where):
    """The game's status cell reads its caption and then the value the screen counts: the name on
    the bus carries the value automation reads from the cell."""
    if game not in STATUS_CELLS:
        return []
    cell, name = STATUS_CELLS[game]
    values = [found.group(1) for found in (name.fullmatch(node.name) for node in nodes) if found]
    if len(values) != 1:
        return [f"{where}: {cell}: no single name on the bus reads {name.pattern!r} "
                f"({[node.name for node in nodes if node.name.startswith(name.pattern.split()[0])]})"]
    reply = app.step({"op": "assert_value", "id": cell, "value": values[0], "timeout_secs": 2})
    if not reply.get("ok"):
        return [f"{where}: {cell}: the bus reads {values[0]!r}, the screen {reply.get('error')}"]
    return []


# The games whose players' cards show each player's score: a card is heard as whose it is, then the
# score ("Player 1 0"), the cards a game draws on its board itself as the kit's own.
PLAYER_PANELS = {"memory", "pool", "dotsboxes", "buttonsoccer", "minigolf"}
PANEL = re.compile(r"(?:Player \d|Computer) (\d+)")


def panels_read_their_scores(game, nodes, where):
    """Each player's card (the player and the computer in a game for one) reads the player's name
    and then the score."""
    if game not in PLAYER_PANELS:
        return []
    panels = [node.name for node in nodes if PANEL.fullmatch(node.name)]
    if len(panels) < 2:
        return [f"{where}: the players' cards read {panels}, not a name and a score each"]
    return []


def visit_game(app, game):
    """Opens the game from its tile and checks each of its screens; returns what was found."""
    found = []
    app.where(f"tile_{game}", 60)
    app.tap(f"tile_{game}")
    first = first_shown(app, ("_help_done",) + OPENERS + ("_pause",))
    if first is None:
        return [f"{game}: its screen showed neither instructions, a pause button nor a card"]
    found += findings_here(app, f"{game} on its first opening")
    # The instructions come up on the first visit; the board lies under them.
    if first.endswith("_help_done"):
        app.tap(first)
        gone(app, first)
        found += findings_here(app, f"{game} board")
    pause = first if first.endswith("_pause") else first_shown(app, ("_pause",), seconds=2)
    if game == "twentyfortyeight":
        # Real moves, so that the score read is one the moves made.
        press_in_window("Left", "Up", "Right", "Down", "Left")
        app.ok({"op": "wait_idle"})
        found += status_cell_reads_its_value(app, game, app.accessibility_tree(), f"{game} board")
    # The Close Game control of the top bar, or of the pause card where the bar has none.
    closes = False
    if pause:
        board = app.accessibility_tree()
        found += pause_is_a_button(board, f"{game} board")
        found += panels_read_their_scores(game, board, f"{game} board")
        present, wrong = buttons_named(board, "Close Game", f"{game} board")
        closes, found = present, found + wrong
        app.tap(pause)
        if first_shown(app, OPENERS, seconds=10) is None:
            return found + [f"{game}: its pause card offers no card"]
        found += findings_here(app, f"{game} pause card")
        # The pause card holds the clock: the time read on the bus is the one the screen counts.
        card = app.accessibility_tree()
        present, wrong = buttons_named(card, "Close Game", f"{game} pause card")
        closes, found = closes or present, found + wrong
        if not closes:
            found.append(f"{game}: no Close Game button on its board or its pause card")
        if game != "twentyfortyeight":
            found += status_cell_reads_its_value(app, game, card, f"{game} pause card")
    # The cards this screen offers, as the pause card (or a screen without one) shows them now.
    openers = [element for element in app.mounted_ids() if element.endswith(OPENERS) and shown(app, element)]
    for opener in openers:
        if pause and not shown(app, opener):
            # The last card closed to the board: the pause card comes back with the pause button.
            app.tap(pause)
            first_shown(app, (opener,), seconds=10)
        before = set(app.mounted_ids())
        app.tap(opener)
        done = first_shown(app, ("_done",), seconds=10, leave_out=before)
        if done is None:
            found.append(f"{game}: the card of {opener} shows no Done button")
            break
        found += findings_here(app, f"{game} card of {opener}")
        app.tap(done)
        gone(app, done)
    app.ok({"op": "nav_back"})
    app.where(f"tile_{game}", 30)
    return found


def every_screen_a_player_reaches_is_named_and_declared(binary):
    need_xdotool()
    with Program(binary, accessibility_bus=True) as app:
        app.wait_for("home", 60)
        found = findings_here(app, "home")
        mounted = set(app.mounted_ids())
        for game in [each for each in home_order() if f"tile_{each}" in mounted]:
            found += visit_game(app, game)

        press_in_window("ctrl+comma")
        app.wait_for("language_picker")
        found += findings_here(app, "preferences")
        audit(app, "preferences", "language_picker")
        # A check of the role compares it: the sound preference is a switch, not a slider, and the
        # language picker's control is what is read, not the row that carries its id.
        app.assert_native("pref:games.sounds", role="switch")
        bogus = app.step({"op": "assert_native", "id": "pref:games.sounds", "role": "slider", "timeout_secs": 1})
        assert not bogus.get("ok") and "native role switch ≠ expected slider" in bogus.get("error", ""), bogus
        app.assert_native("language_picker", text="System")
        assert not found, "\n".join(found)

    with Program(binary, accessibility_bus=True) as app:
        app.wait_for("home", 60)
        # The primary menu's first entry is About.
        windows = set(app.windows())
        for _ in range(4):
            press_in_window("F10")
            if wait_until(lambda: len(set(app.windows()) - windows) > 0, 5):
                break
        press_in_window("Down", "Return")
        deadline = time.monotonic() + 20
        # About opens in a window of its own beside the main one.
        while not any(node.role in ("dialog", "frame", "window") and node.name == "About"
                      for node in app.accessibility_tree()):
            assert time.monotonic() < deadline, "About did not open from the primary menu"
            time.sleep(0.5)
        found = app.accessibility_findings("About")
        assert not found, "\n".join(found)


def home_a_game_and_the_preferences_pass_the_audit(binary):
    need_xdotool()
    with Program(binary, accessibility_bus=True) as app:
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
        audit(app, f"the screen of {game}", "close_game")

    # Without an accessibility bus no role can be read: a check of one fails, whatever the role.
    with Program(binary) as app:
        app.wait_for("home", 60)
        for role in ("slider", "switch"):
            reply = app.step({"op": "assert_native", "id": "home", "role": role, "timeout_secs": 1})
            assert not reply.get("ok") and "native role cannot be read" in reply.get("error", ""), reply


def every_game_screen_and_its_cards_pass_the_audit(binary):
    with Program(binary, accessibility_bus=True) as app:
        app.wait_for("home", 60)
        report = app.ok({"op": "run_tests", "filter": [SWEEP], "timeout_secs": 280})["data"]
        [result] = report["tests"]
        assert result["verdict"] == "pass", result.get("message") or result


if __name__ == "__main__":
    run([every_screen_a_player_reaches_is_named_and_declared, home_a_game_and_the_preferences_pass_the_audit,
         every_game_screen_and_its_cards_pass_the_audit])
