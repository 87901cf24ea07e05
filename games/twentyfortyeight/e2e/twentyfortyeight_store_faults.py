#!/usr/bin/env python3
"""2048 when the preference store is not the program's alone.

Another process holds the store's lock (a second instance, a backup tool flock-ing
"preferences.store.lock"): the match plays, its screen closes to the home grid and opens again, all
while the lock stays held, so nothing on the UI thread waits for it. The program then ends (by
SIGTERM, by its close button) within a few seconds, logs that another process holds the lock and
names what it leaves unwritten, and the store's file is whole and as it was.

The store's file is replaced for a while by a folder or a FIFO (a sync tool, a failed mount): the
program starts, 2048 opens from its defaults (its instructions again, a best of 0) and is played,
the file is put back while the screen is open, and the program ends. The match (with its best score)
and settings the file held stand, and the next start shows the best the file holds. What was made
from the defaults is kept beside the store, in "preferences.store.unmerged", and the log says so.

The store's file becomes a folder during play, after the game read it: the match plays on and the
screen closes to the home grid, its save refused. The file is put back and the program left idle on
the home grid, and within a few seconds the store's writer puts the match in the file by itself.
A SIGKILL then costs nothing: the next start shows the match as it was left, and its best.

The store's file holds a match that does not read (cut short, as a damaged disk or a newer build
leaves it), and becomes a folder after the program read it: 2048 opens on a fresh match, which is
played and left, and the file is put back. The text cannot be set aside while the file cannot be
read, and the log says so; the fresh match is never saved over it. With the program left idle and
then killed, the file still holds the text, under its key or set aside as ".unreadable".

The moves are real key presses and the close button a real click, through the X server."""

import ctypes
import fcntl
import glob
import os
import shutil
import signal
import subprocess
import time

from quindle_driver import Program, need_xdotool, run, stored, stored_text, data_folder, unescape

import twentyfortyeight_endings as endings

SAVE_KEY = "save.twentyfortyeight.v1"
SETTINGS_KEY = "save.twentyfortyeight.settings"
ARROWS = ["ArrowLeft", "ArrowUp", "ArrowRight", "ArrowDown"]
# The store waits 3 s for a lock another process holds as the program ends; what is left of this
# is the program's own ending and the machine being busy. A frozen program never ends by itself.
ENDED_SECONDS = 15


def store_file(data):
    paths = glob.glob(os.path.join(data, "config", "*", "preferences.store"))
    assert len(paths) == 1, f"store files: {paths}"
    return paths[0]


class HeldLock:
    """The store's lock, held by this script's process with flock() until the block ends."""

    def __init__(self, store):
        self.path = store + ".lock"

    def __enter__(self):
        self.fd = os.open(self.path, os.O_RDWR | os.O_CREAT, 0o666)
        fcntl.flock(self.fd, fcntl.LOCK_EX)
        return self

    def __exit__(self, *exc):
        fcntl.flock(self.fd, fcntl.LOCK_UN)
        os.close(self.fd)


def ends_in_time(app, name):
    try:
        app.process.wait(timeout=ENDED_SECONDS)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"{name}: with the lock held elsewhere the program had not ended "
                             f"{ENDED_SECONDS} s later") from None
    log = app.log_text()
    failure = endings.FAILURE_IN_LOG.search(log)
    assert not failure, f"{name}: the log holds {failure.group(0)!r}:\n{log[-2000:]}"
    assert "another process holds preferences.store.lock" in log, f"{name}: the held lock was not logged:\n{log[-2000:]}"
    assert "left unwritten (another process holds its lock)" in log, \
        f"{name}: the ending did not name what it left unwritten:\n{log[-2000:]}"


def a_held_lock_freezes_nothing(binary):
    need_xdotool()
    with data_folder("2048-held-store") as data:
        # A first run leaves a match in the store.
        with Program(binary, data_dir=data, keep_log=True) as app:
            endings.open_match(app, True)
            app.press(*ARROWS, over="tf_canvas", pause=0.3)
            app.settled_screenshot()
            app.ok({"op": "nav_back"})
            app.back_home("twentyfortyeight", "tf_canvas")
            endings.close_button(app)
            app.process.wait(timeout=30)
        store = store_file(data)
        with open(store, "rb") as file:
            before = file.read()
        assert stored_text(data, SAVE_KEY), "the first run stored no match"

        for name, end in (("SIGTERM", lambda app: os.kill(app.process.pid, signal.SIGTERM)),
                          ("the close button", endings.close_button)):
            with HeldLock(store):
                app = Program(binary, data_dir=data, keep_log=True)
                try:
                    app.start()
                    endings.open_match(app, False)
                    app.press(*ARROWS, over="tf_canvas", pause=0.3)
                    shown = app.settled_screenshot()
                    # The screen's close hands its save to the store's writer and goes on: the home
                    # grid comes and the game opens again, its board as it was left, while the lock
                    # is still held.
                    app.ok({"op": "nav_back"})
                    app.back_home("twentyfortyeight", "tf_canvas")
                    endings.open_match(app, False)
                    assert app.settled_screenshot() == shown, f"{name}: the board came back changed"
                    app.press(*ARROWS, over="tf_canvas", pause=0.3)
                    app.settled_screenshot()
                    end(app)
                    ends_in_time(app, name)
                finally:
                    app.stop()
                with open(store, "rb") as file:
                    assert file.read() == before, f"{name}: the store's file changed under a lock held elsewhere"
            endings.store_is_whole(data)


def plant_folder(store):
    os.mkdir(store)


def put_in_place(source, target):
    """Puts `source` where `target` is in one step (renameat2 with RENAME_EXCHANGE), then removes
    what was there: the store's path never names nothing meanwhile, which the program's writer,
    trying again just then, would take for a store that is missing."""
    libc = ctypes.CDLL(None, use_errno=True)
    at_fdcwd, rename_exchange = -100, 2
    if libc.renameat2(at_fdcwd, os.fsencode(source), at_fdcwd, os.fsencode(target), rename_exchange) != 0:
        error = ctypes.get_errno()
        raise OSError(error, os.strerror(error), target)
    if os.path.isdir(source):
        shutil.rmtree(source)
    else:
        os.remove(source)


def plant_fifo(store):
    os.mkfifo(store, 0o600)


def an_unreadable_store_keeps_what_it_holds(binary):
    need_xdotool()
    with data_folder("2048-unreadable-store") as data:
        # A first run leaves a match (with its best score) and the settings (instructions seen) in
        # the store.
        with Program(binary, data_dir=data, keep_log=True) as app:
            endings.open_match(app, True)
            best = endings.play_until(app)
            app.ok({"op": "nav_back"})
            app.back_home("twentyfortyeight", "tf_canvas")
            endings.close_button(app)
            app.process.wait(timeout=30)
        store = store_file(data)
        held = {key: stored_text(data, key) for key in (SAVE_KEY, SETTINGS_KEY)}
        assert all(held.values()), f"the first run left {held}"
        away = store + ".away"

        for name, plant in (("a folder", plant_folder), ("a FIFO", plant_fifo)):
            os.rename(store, away)
            plant(store)
            with Program(binary, data_dir=data, keep_log=True) as app:
                # Nothing the file holds is seen: the instructions come as on a first visit, and
                # the best reads 0.
                endings.open_match(app, True)
                assert app.read_number("tf_best") == 0, f"{name}: a best was read from no file"
                endings.play_until(app)
                # The file comes back while the screen is open, which plays on and closes.
                put_in_place(away, store)
                app.press(*ARROWS, over="tf_canvas", pause=0.3)
                app.settled_screenshot()
                app.ok({"op": "nav_back"})
                app.back_home("twentyfortyeight", "tf_canvas")
                endings.close_button(app)
                app.process.wait(timeout=30)
                log = app.log_text()
            assert "cannot be read" in log, f"{name}: the unreadable store was not logged:\n{log[-2000:]}"
            endings.store_is_whole(data)
            now = {key: stored_text(data, key) for key in held}
            assert now == held, f"{name}: values made while the store could not be read replaced its own: " \
                f"{held} became {now}"
            # What was made from the defaults is not lost without a word: it is kept beside the
            # store, and the log names it.
            kept = store + ".unmerged"
            assert f"are kept as {kept}" in log, f"{name}: the changes that gave way were not named:\n{log[-2000:]}"
            with open(kept, encoding="utf-8") as file:
                unmerged = file.read()
            assert f"{SAVE_KEY}=" in unmerged, f"{name}: the match played was not kept aside: {unmerged[:200]!r}"
            os.remove(kept)

        # Once the file reads again, a screen shows what it holds.
        with Program(binary, data_dir=data, keep_log=True) as app:
            endings.open_match(app, False)
            assert app.read_number("tf_best", best) == best, "the best the file holds is not shown"
            endings.close_button(app)
            app.process.wait(timeout=30)


def leave_a_match(binary, data):
    """A first run: a match is played until two tiles merge, and left in the store."""
    with Program(binary, data_dir=data, keep_log=True) as app:
        endings.open_match(app, True)
        endings.play_until(app)
        app.ok({"op": "nav_back"})
        app.back_home("twentyfortyeight", "tf_canvas")
        endings.close_button(app)
        app.process.wait(timeout=30)


# After the file is back, the writer tries the refused save again on its own within 2 s at most; the
# rest is a busy machine.
WRITTEN_SECONDS = 10


def an_outages_save_reaches_the_file_by_itself(binary):
    need_xdotool()
    with data_folder("2048-outage-ends") as data:
        leave_a_match(binary, data)
        store = store_file(data)
        away = store + ".away"
        left = stored(data, SAVE_KEY)
        assert left and left["score"] > 0, f"the first run left {left}"

        app = Program(binary, data_dir=data, keep_log=True)
        try:
            app.start()
            # The game reads its match and best from the file; then the file is gone.
            endings.open_match(app, False)
            assert app.read_number("tf_score", left["score"]) == left["score"], "the match left was not resumed"
            os.rename(store, away)
            plant_folder(store)
            score = left["score"]
            for move in range(64):
                if score > left["score"]:
                    break
                app.press(ARROWS[move % len(ARROWS)], over="tf_canvas")
                app.settled_screenshot()
                score = app.read_number("tf_score", score)
            assert score > left["score"], f"64 moves never merged two tiles (score {score})"
            best = app.read_number("tf_best", score)
            # The screen closes: its save cannot be written, and stays in memory.
            app.ok({"op": "nav_back"})
            app.back_home("twentyfortyeight", "tf_canvas")
            assert stored(data, SAVE_KEY) is None, "a save was read from a folder"
            put_in_place(away, store)
            # Idle on the home grid: no change, no flush, nothing but the time passing.
            back = time.monotonic()
            deadline = back + WRITTEN_SECONDS
            while time.monotonic() < deadline:
                saved = stored(data, SAVE_KEY)
                if saved and saved["score"] == score:
                    break
                time.sleep(0.05)
            took = time.monotonic() - back
            saved = stored(data, SAVE_KEY)
            assert saved and saved["score"] == score, \
                f"{WRITTEN_SECONDS} s after the file came back it still held {saved and saved['score']}, not {score}"
            print(f"the refused save reached the file {took:.2f} s after the file came back")
            os.kill(app.process.pid, signal.SIGKILL)
            app.process.wait(timeout=30)
            log = app.log_text()
        finally:
            app.stop()
        assert "cannot be read" in log, f"the store's outage was not logged:\n{log[-2000:]}"
        endings.store_is_whole(data)

        # The next start shows the match as it was left, with its best.
        with Program(binary, data_dir=data, keep_log=True) as app:
            endings.open_match(app, False)
            assert app.read_number("tf_score", score) == score, "the match played during the outage was lost"
            assert app.read_number("tf_best", best) == best, "the best reached during the outage was lost"
            endings.close_button(app)
            app.process.wait(timeout=30)


def write_store(store, entries):
    """Replaces the store's file with `entries` (key to text), as another writer would: whole."""
    def escape(text):
        return text.replace("\\", "\\\\").replace("=", "\\e").replace("\n", "\\n").replace("\r", "\\r")
    lines = "".join(f"{escape(key)}={escape(value)}\n" for key, value in sorted(entries.items()))
    with open(store + ".by-script", "w", encoding="utf-8", newline="\n") as file:
        file.write(lines)
    os.rename(store + ".by-script", store)


def read_store(store):
    with open(store, encoding="utf-8", newline="\n") as file:
        lines = file.read().split("\n")
    entries = {}
    for line in lines:
        name, equals, value = line.partition("=")
        if equals:
            entries[unescape(name)] = unescape(value)
    return entries


# How long the idle program is watched once the file is back: the writer tries what the file refused
# within 0.1-2 s of the outage's end, and wrote the fresh match over the text 1.0 s after it.
WATCHED_SECONDS = 4


def an_unreadable_save_met_in_an_outage_is_kept(binary):
    need_xdotool()
    with data_folder("2048-unreadable-save") as data:
        leave_a_match(binary, data)
        store = store_file(data)
        away = store + ".away"
        whole = read_store(store)
        assert SAVE_KEY in whole, f"the first run left {sorted(whole)}"
        cut = whole[SAVE_KEY][: len(whole[SAVE_KEY]) // 2]
        unreadable_key = SAVE_KEY + ".unreadable"

        for run_ in range(5):
            entries = dict(whole)
            entries[SAVE_KEY] = cut
            write_store(store, entries)
            app = Program(binary, data_dir=data, keep_log=True)
            try:
                app.start()
                # The program reads its store as it builds its home grid, before the grid's first
                # tile: once that is shown the store has been read, and then the file goes. (The
                # program listens for these steps before it has built anything.)
                app.wait_for("tile_twentyfortyeight")
                os.rename(store, away)
                plant_folder(store)
                endings.open_match(app, False)
                app.press(*ARROWS, over="tf_canvas", pause=0.3)
                app.settled_screenshot()
                app.ok({"op": "nav_back"})
                app.back_home("twentyfortyeight", "tf_canvas")
                put_in_place(away, store)
                # Idle on the home grid: the text must stay all the while.
                deadline = time.monotonic() + WATCHED_SECONDS
                while time.monotonic() < deadline:
                    now = read_store(store)
                    assert now.get(SAVE_KEY) == cut or now.get(unreadable_key) == cut, \
                        f"run {run_}: the unreadable text was replaced: {now.get(SAVE_KEY)!r}"
                    time.sleep(0.05)
                os.kill(app.process.pid, signal.SIGKILL)
                app.process.wait(timeout=30)
                log = app.log_text()
            finally:
                app.stop()
            now = read_store(store)
            assert now.get(SAVE_KEY) == cut or now.get(unreadable_key) == cut, \
                f"run {run_}: after the kill the file holds {now.get(SAVE_KEY)!r} and {now.get(unreadable_key)!r}"
            assert "cannot set aside unreadable save twentyfortyeight.v1" in log, \
                f"run {run_}: the log does not say the text could not be set aside:\n{log[-2000:]}"
            assert "setting aside unreadable save twentyfortyeight.v1" not in log, \
                f"run {run_}: the log says the text was set aside while it was not:\n{log[-2000:]}"


if __name__ == "__main__":
    run([a_held_lock_freezes_nothing, an_unreadable_store_keeps_what_it_holds,
         an_outages_save_reaches_the_file_by_itself, an_unreadable_save_met_in_an_outage_is_kept])
