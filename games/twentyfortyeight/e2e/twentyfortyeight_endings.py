#!/usr/bin/env python3
"""2048's match in progress outlives every way the program ends: the window's close button, the
window manager's close of the main window while the preferences are open over it, the quit action
a desktop sends over D-Bus, SIGTERM (logging out), SIGHUP (the session going), SIGINT
(Ctrl+C in a terminal) and the X server going away. After each, the program has ended by itself
with the status that ending calls for, its log holds no panic, the store's file is whole, and the
next start shows the board as it was left. The close button, clicked while the tiles still slide,
ends the program cleanly twenty times in a row. Under a file-size limit of 64 KiB the program starts,
plays and ends as well.

The moves are real key presses, the close button a real click and the window manager's close a
real WM_DELETE_WINDOW message, through the X server."""

import glob
import json
import os
import re
import resource
import signal
import subprocess

import quindle_driver
from quindle_driver import (Program, Skip, VirtualDisplay, close_by_window_manager, data_folder, need_xdotool,
                            press_in_window, run, stored, wait_until, xdotool)

SAVE_KEY = "save.twentyfortyeight.v1"
ARROWS = ["ArrowLeft", "ArrowUp", "ArrowRight", "ArrowDown"]
# How long an ending may take, from the request to the process gone: saving and writing the store
# take well under a second; anything near this is a hang.
ENDED_SECONDS = 30
CLOSES = 20
# What a log must never hold: a panic (contained or not), an uncaught exception, an abort.
FAILURE_IN_LOG = re.compile(r"panic|terminate called|Aborted|core dumped", re.IGNORECASE)


def play_until(app, done=lambda score: score > 0, moves=96):
    """Plays the arrows in turn until `done(score)` holds; answers the score (by default, once two
    equal tiles merged).

    Each move without a merge adds a tile, so a full board forces a merge long before `moves` run out
    unless no two neighbours match, which a game of 2s and 4s all but never reaches. The board drops
    a key while tiles slide, so each move waits for the window to settle before the next."""
    score = app.read_number("tf_score")
    app.pointer_to("tf_canvas")
    for move in range(moves):
        if done(score):
            return score
        app.press(ARROWS[move % len(ARROWS)])
        app.settled_screenshot()
        score = app.read_number("tf_score", score)
    raise AssertionError(f"{moves} moves never reached the score wanted (score {score})")


def close_button(app):
    """Clicks the window's own close button, at the right end of its header bar, with the X
    server's pointer: the buttons are drawn by the program (there is no window manager), the close
    one 28 pixels in from the window's right edge and 27 down."""
    window = app.windows()[0]
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)],
                              capture_output=True, text=True, check=True).stdout
    width = int(dict(line.split("=", 1) for line in geometry.split() if "=" in line)["WIDTH"])
    xdotool("mousemove", "--window", str(window), str(width - 28), "27")
    xdotool("click", "1")


def close_over_the_preferences(app):
    """The window manager's close of the main window while the preferences, a modal window, lie over
    it: Ctrl+, opens them from the game's screen."""
    main = app.windows()
    press_in_window("ctrl+comma")
    app.wait_for("language_picker")
    assert wait_until(lambda: len(app.windows()) > len(main), 20), "the preferences window never showed"
    close_by_window_manager(main[0])


def quit_action(app):
    """The application's quit action, activated over the session bus as a desktop's menu does."""
    app_id = "org.tollivar.QuindleEndToEnd"
    subprocess.run(["gdbus", "call", "--session", "--dest", app_id, "--object-path", "/" + app_id.replace(".", "/"),
                    "--method", "org.gtk.Actions.Activate", "quit", "[]", "{}"],
                   env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=app.bus.address), check=True,
                   capture_output=True, timeout=20)


def sends(number):
    def send(app):
        os.kill(app.process.pid, number)
    return send


class Ending:
    def __init__(self, name, act, status, own_display=False):
        self.name = name
        self.act = act
        # The process's return code as Python reports it: minus the signal that ended it.
        self.status = status
        # The program runs on a virtual screen of its own, which the ending kills.
        self.own_display = own_display


ENDINGS = [
    Ending("the close button", close_button, 0),
    Ending("the window manager's close over the preferences", close_over_the_preferences, 0),
    Ending("the quit action over D-Bus", quit_action, 0),
    Ending("SIGTERM", sends(signal.SIGTERM), -signal.SIGTERM),
    Ending("SIGHUP", sends(signal.SIGHUP), -signal.SIGHUP),
    Ending("SIGINT", sends(signal.SIGINT), -signal.SIGINT),
    # GTK ends a program whose display went away with status 1.
    Ending("the X server killed", lambda app: app.display.process.kill(), 1, own_display=True),
]


def store_is_whole(data):
    """The store's file as a reader finds it: complete lines of key=value, the last one ended, and
    every saved 2048 document readable; nothing was set aside as unreadable."""
    paths = glob.glob(os.path.join(data, "config", "*", "preferences.store"))
    assert len(paths) == 1, f"store files: {paths}"
    folder = os.path.dirname(paths[0])
    set_aside = [name for name in os.listdir(folder) if ".corrupt" in name]
    assert not set_aside, f"the store set its file aside as unreadable: {set_aside}"
    with open(paths[0], encoding="utf-8", newline="\n") as file:
        text = file.read()
    assert text.endswith("\n"), f"the store's file ends in the middle of a line: {text[-80:]!r}"
    for line in text.split("\n")[:-1]:
        name, equals, value = line.partition("=")
        assert equals and name, f"a line of the store's file is not key=value: {line[:80]!r}"
        if name.startswith("save.twentyfortyeight."):
            json.loads(quindle_driver.unescape(value))


def grid(data):
    document = stored(data, SAVE_KEY)
    assert document and "grid" in document, f"no match in the store: {document}"
    return document["grid"]


class Run:
    """One start of the program on the shared data folder, on the script's screen or on one of its
    own, with its error stream kept."""

    def __init__(self, binary, data, own_display=False, **options):
        self.display = VirtualDisplay() if own_display else None
        self.screen = os.environ.get("DISPLAY")
        if self.display:
            os.environ["DISPLAY"] = self.display.name
        self.app = Program(binary, data_dir=data, keep_log=True, **options)
        self.app.display = self.display

    def __enter__(self):
        try:
            self.app.start()
        except BaseException:
            self.__exit__()
            raise
        return self.app

    def __exit__(self, *exc):
        self.app.stop()
        if self.display:
            self.display.close()
            os.environ["DISPLAY"] = self.screen

    def ended(self, ending):
        """Waits for the program to end by itself; checks its status and its log."""
        try:
            status = self.app.process.wait(timeout=ENDED_SECONDS)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"{ending.name}: the program had not ended {ENDED_SECONDS} s later") from None
        log = self.app.log_text()
        failure = FAILURE_IN_LOG.search(log)
        assert not failure, f"{ending.name}: the log holds {failure.group(0)!r}:\n{log[-2000:]}"
        assert status == ending.status, f"{ending.name}: ended with {status}, not {ending.status}:\n{log[-2000:]}"


def open_match(app, first_visit):
    app.open_from_tile("twentyfortyeight", "tf_canvas")
    if first_visit:
        app.dismiss_card("tf_instructions_card", "tf_help_done")


def every_ending_keeps_the_match(binary):
    """Each ending in turn on the same data: a start shows the match the ending before left (drawn
    the same, pixel for pixel), four arrows move it, and the ending under test ends the program."""
    need_xdotool()
    if subprocess.run(["which", "gdbus"], capture_output=True).returncode != 0:
        raise Skip("gdbus is not installed")
    with data_folder("2048-endings") as data:
        left = None
        for index, ending in enumerate(ENDINGS):
            run_ = Run(binary, data, own_display=ending.own_display)
            with run_ as app:
                open_match(app, index == 0)
                if left is not None:
                    assert app.settled_screenshot() == left[1], f"the match {left[0]} ended came back changed"
                before = app.settled_screenshot()
                app.press(*ARROWS, over="tf_canvas", pause=0.3)
                shown = app.settled_screenshot()
                assert shown != before, "four arrow keys left the board as it was"
                ending.act(app)
                run_.ended(ending)
            store_is_whole(data)
            left = (ending.name, shown)
        # The last ending's match, seen by one more start, which the closes below begin with.
        closes_end_cleanly(binary, data, left)


def closes_end_cleanly(binary, data, left):
    """The close button clicked at once after four arrow keys, while the board still slides: the
    program ends with status 0 and no panic each time, and the store holds the moved board."""
    ending = ENDINGS[0]
    for close in range(CLOSES):
        previous = grid(data)
        run_ = Run(binary, data)
        with run_ as app:
            open_match(app, False)
            if left is not None:
                assert app.settled_screenshot() == left[1], f"the match {left[0]} ended came back changed"
                left = None
            app.press(*ARROWS, over="tf_canvas", pause=0.03)
            close_button(app)
            run_.ended(ending)
        store_is_whole(data)
        # Keys that come while the tiles slide are dropped, but the first of the four that can move
        # the board moves it (and a board none can move is replaced by a new game).
        assert grid(data) != previous, f"close {close + 1}: the store holds the board from before the moves"


def starts_and_ends_under_a_file_size_limit(binary):
    """With RLIMIT_FSIZE at 64 KiB, a write past it fails rather than ending the program (SIGXFSZ):
    drawn with OpenGL and a shader cache of its own to fill, the program starts, plays, and its
    close button ends it cleanly with the match in the store."""
    need_xdotool()
    limit = 64 * 1024

    def limited():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    with data_folder("2048-fsize") as data:
        environment = {"GSK_RENDERER": "ngl", "MESA_SHADER_CACHE_DIR": os.path.join(data, "shader-cache")}
        run_ = Run(binary, data, extra_env=environment, preexec_fn=limited)
        with run_ as app:
            open_match(app, True)
            app.press(*ARROWS, over="tf_canvas", pause=0.3)
            app.settled_screenshot()
            close_button(app)
            run_.ended(ENDINGS[0])
        store_is_whole(data)
        grid(data)


if __name__ == "__main__":
    run([every_ending_keeps_the_match, starts_and_ends_under_a_file_size_limit])
