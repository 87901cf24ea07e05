#!/usr/bin/env python3
"""2048's matches through an outage of the preference store, where the outage meets the program's
other ways of keeping a game: the set-aside of a save that does not read, the program's end, and
the copies of what gave way that runs side by side keep.

The store's file holds a match that does not read (cut short) and becomes a folder after the
program read it: 2048 opens on a fresh match, which is played until two tiles merge and left, and
the file is put back. Then the program is quit by its close button, or (once the match is in the
file) killed: either way the file holds the match played, and the cut text is kept as ".unreadable".

The store's file becomes a folder during play; the folder is then removed and nothing is put back,
and the program is ended by SIGTERM at once, or as soon as the game's screen has closed on the
missing store: the match is in a new file.

Two runs live side by side, each started while the store's file is a folder, each plays a fresh
match that gives way to the real one once the file is back: each run's match is in a copy of its
own, though copies of ended runs crowd the names in between.

The moves are real key presses and the close button a real click, through the X server. Each check
runs once; QUINDLE_E2E_REPEAT runs it that many times."""

import glob
import json
import os
import signal
import subprocess

from quindle_driver import Program, data_folder, need_xdotool, run, stored, wait_until

import twentyfortyeight_endings as endings
import twentyfortyeight_store_faults as faults

SAVE_KEY = faults.SAVE_KEY
UNREADABLE_KEY = SAVE_KEY + ".unreadable"
ARROWS = faults.ARROWS
REPEAT = int(os.environ.get("QUINDLE_E2E_REPEAT", "1"))
# The store's writer tries what the file refused within 2 s of the fault's end; the rest is a busy
# machine.
WRITTEN_SECONDS = 10
ENDED_SECONDS = 30


def score_in(entries):
    """The score of the match the store's entries hold, or None (none, or the cut text)."""
    try:
        return json.loads(entries[SAVE_KEY])["score"]
    except (KeyError, ValueError):
        return None


def ended(app, name):
    try:
        app.process.wait(timeout=ENDED_SECONDS)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"{name}: the program had not ended {ENDED_SECONDS} s later") from None
    log = app.log_text()
    failure = endings.FAILURE_IN_LOG.search(log)
    assert not failure, f"{name}: the log holds {failure.group(0)!r}:\n{log[-2000:]}"
    return log


def a_match_played_over_an_unreadable_save_is_written(binary):
    need_xdotool()
    with data_folder("2048-promise-unreadable") as data:
        faults.leave_a_match(binary, data)
        store = faults.store_file(data)
        away = store + ".away"
        whole = faults.read_store(store)
        cut = whole[SAVE_KEY][: len(whole[SAVE_KEY]) // 2]
        for turn in range(REPEAT):
            for name in ("the close button", "SIGKILL"):
                entries = dict(whole)
                entries[SAVE_KEY] = cut
                entries.pop(UNREADABLE_KEY, None)
                faults.write_store(store, entries)
                app = Program(binary, data_dir=data, keep_log=True)
                try:
                    app.start()
                    # The program reads its store as it builds its home grid, before the grid's
                    # first tile: once that is shown the store has been read, and then the file
                    # goes. (The program listens for these steps before it has built anything.)
                    app.wait_for("tile_twentyfortyeight")
                    os.rename(store, away)
                    faults.plant_folder(store)
                    endings.open_match(app, False)
                    score = endings.play_until(app, lambda score: score > 0)
                    app.ok({"op": "nav_back"})
                    app.back_home("twentyfortyeight", "tf_canvas")
                    faults.put_in_place(away, store)
                    if name == "SIGKILL":
                        assert wait_until(lambda: score_in(faults.read_store(store)) == score, WRITTEN_SECONDS), \
                            f"{name} {turn}: {WRITTEN_SECONDS} s after the file came back it held no match of " \
                            f"{score}"
                        os.kill(app.process.pid, signal.SIGKILL)
                    else:
                        endings.close_button(app)
                    log = ended(app, name)
                finally:
                    app.stop()
                now = faults.read_store(store)
                assert score_in(now) == score, f"{name} {turn}: the file holds the match {score_in(now)}, not {score}"
                assert now.get(UNREADABLE_KEY) == cut, \
                    f"{name} {turn}: the cut text was not kept: {now.get(UNREADABLE_KEY)!r}"
                assert "cannot set aside unreadable save twentyfortyeight.v1" in log, \
                    f"{name} {turn}: the log does not say the text could not be moved:\n{log[-2000:]}"
                assert "gamekit: set aside unreadable save" not in log, \
                    f"{name} {turn}: the log says the text was moved:\n{log[-2000:]}"
                with open(store, encoding="utf-8", newline="\n") as file:
                    assert file.read().endswith("\n"), f"{name} {turn}: the store's file ends mid-line"
                print(f"{name} {turn}: the match of {score} is in the file, the cut text kept")


def the_end_writes_a_match_to_a_new_file(binary):
    need_xdotool()
    with data_folder("2048-promise-end") as data:
        faults.leave_a_match(binary, data)
        store = faults.store_file(data)
        away = store + ".away"
        for turn in range(REPEAT):
            for name in ("ended at once", "ended as the screen closed on the missing store"):
                left = stored(data, SAVE_KEY)
                # A store made anew holds the match alone: the instructions come again.
                first_visit = faults.SETTINGS_KEY not in faults.read_store(store)
                app = Program(binary, data_dir=data, keep_log=True)
                try:
                    app.start()
                    endings.open_match(app, first_visit)
                    assert app.read_number("tf_score", left["score"]) == left["score"], "the match was not resumed"
                    os.rename(store, away)
                    faults.plant_folder(store)
                    score = endings.play_until(app, lambda score: score > left["score"])
                    if name == "ended at once":
                        app.ok({"op": "nav_back"})
                        app.back_home("twentyfortyeight", "tf_canvas")
                        os.rmdir(store)
                    else:
                        os.rmdir(store)
                        app.ok({"op": "nav_back"})
                        app.back_home("twentyfortyeight", "tf_canvas")
                    os.kill(app.process.pid, signal.SIGTERM)
                    log = ended(app, name)
                finally:
                    app.stop()
                os.remove(away)
                assert os.path.isfile(store), f"{name} {turn}: no file was made:\n{log[-2000:]}"
                now = faults.read_store(store)
                assert score_in(now) == score, f"{name} {turn}: the new file holds {score_in(now)}, not {score}"
                assert "left unwritten" not in log, f"{name} {turn}: the end left changes unwritten:\n{log[-2000:]}"
                print(f"{name} {turn}: the match of {score} is in a new file")


def copies_of(store):
    """The matches in the copies beside the store, by copy."""
    found = {}
    for path in sorted(glob.glob(store + ".unmerged*")):
        if not os.path.isfile(path):
            continue
        entries = faults.read_store(path)
        if SAVE_KEY in entries:
            found[os.path.basename(path)] = json.loads(entries[SAVE_KEY])
    return found


def a_run_from_defaults(binary, data, store, avoid):
    """A run started while the store's file is a folder: it plays a fresh match until two tiles
    merge (to a score other than `avoid`), its screen closes, and the file is put back, so the
    match gives way to the file's and is kept in the run's copy. Answers the run, still alive, and
    its match's score."""
    away = store + ".away"
    os.rename(store, away)
    faults.plant_folder(store)
    app = Program(binary, data_dir=data, keep_log=True)
    try:
        app.start()
        endings.open_match(app, True)
        score = endings.play_until(app, lambda score: score > 0 and score not in avoid)
        app.ok({"op": "nav_back"})
        app.back_home("twentyfortyeight", "tf_canvas")
        faults.put_in_place(away, store)
        assert wait_until(lambda: score in [match["score"] for match in copies_of(store).values()], WRITTEN_SECONDS), \
            f"the run's match of {score} was kept in no copy: {copies_of(store)}; the store holds " \
            f"{faults.read_store(store).get(SAVE_KEY, '(none)')[:80]}; the program's log ends:\n{app.log_text()[-3000:]}"
    except BaseException:
        app.stop()
        raise
    return app, score


def two_runs_keep_their_own_copies(binary):
    need_xdotool()
    for turn in range(REPEAT):
        with data_folder("2048-promise-copies") as data:
            faults.leave_a_match(binary, data)
            store = faults.store_file(data)
            first, first_score = a_run_from_defaults(binary, data, store, [])
            try:
                # Copies of runs that ended, newer than the first run's, take the next names.
                for n in range(1, 5):
                    with open(f"{store}.unmerged.{n}", "w", encoding="utf-8") as file:
                        file.write(f"ended.run={n}\n")
                second, second_score = a_run_from_defaults(binary, data, store, [first_score])
                try:
                    for app in (second, first):
                        os.kill(app.process.pid, signal.SIGTERM)
                        ended(app, "SIGTERM")
                finally:
                    second.stop()
            finally:
                first.stop()
            kept = copies_of(store)
            holding = {score: [name for name, match in kept.items() if match["score"] == score]
                       for score in (first_score, second_score)}
            assert all(len(names) == 1 for names in holding.values()), \
                f"turn {turn}: each run's match is not in a copy of its own: {holding} ({kept})"
            assert holding[first_score] != holding[second_score], f"turn {turn}: both matches in one copy: {holding}"
            print(f"turn {turn}: the runs' matches ({first_score}, {second_score}) are in {holding}")


if __name__ == "__main__":
    run([a_match_played_over_an_unreadable_save_is_written, the_end_writes_a_match_to_a_new_file,
         two_runs_keep_their_own_copies])
