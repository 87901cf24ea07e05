#!/usr/bin/env python3
"""Snakes late in a long round, maximised on a 5K screen at twice the pixels (5120 x 2880,
GDK_SCALE=2): four trails at their longest fill the arena, and every frame shows all four, read
from the X server's own pixels while the round plays; the program's log never says that a frame's
drawing was cut short. A frame cut short drew the first trails and left the last snake's out.

The tile stays hidden while the player filter is off, so the round is the game's registered test
that stores such a match, opens on it and plays on."""

import threading

from quindle_driver import Program, fill_screen, run, wait_until, window_pixels

CASE = "snakes-plays-on-late-in-a-long-round"
SCREEN = (5120, 2880)
SCALE = 2
# What the canvas logs when it stops drawing a list part way.
WORK_CUT = "a draw list asked for more work than a frame may take"
# Every 8th pixel of every 8th row of the window: 230,400 of them.
STEP = 8


def floor(pixel):
    """The arena's floor, rgb(89, 66, 102), where no trail lies: the four lanes of the round."""
    return all(abs(a - b) <= 6 for a, b in zip(pixel, (89, 66, 102)))


def last_snake(pixel):
    """The fourth snake's amber (#FFC54E), shaded: neither the first's red nor the third's green."""
    red, green, blue = pixel
    return red > 190 and 140 < green < 215 and blue < 130


def shares(window):
    """The window's shares of bare floor and of the fourth snake's trail."""
    pixels = [pixel for row in window_pixels(window, 0, 0, *SCREEN, step=STEP) for pixel in row]
    return sum(map(floor, pixels)) / len(pixels), sum(map(last_snake, pixels)) / len(pixels)


def snakes_long_round_is_drawn_whole_on_a_5k_screen(binary):
    with Program(binary, keep_log=True, extra_env={"GDK_SCALE": str(SCALE)}) as app:
        app.wait_for("home", 60)
        assert wait_until(app.windows, 20), "the program mapped no window"
        window = app.windows()[-1]
        fill_screen(window, *SCREEN)
        listing = {test["name"] for test in app.ok({"op": "tests"})["data"]}
        assert CASE in listing, sorted(listing)

        # The screen is only there while the case runs: it is read while the reply is awaited.
        replies = []
        app.conn.send({"op": "run_tests", "filter": [CASE], "timeout_secs": 120})
        reader = threading.Thread(target=lambda: replies.append(app.conn.read_reply()), daemon=True)
        reader.start()
        in_play = []
        while reader.is_alive():
            bare, amber = shares(window)
            # Bare floor shows only in play (the pause card dims the arena under it): the lanes,
            # 3 % of the window as the round resumes, less as the snakes run along them, and the
            # arena's last rows below the trails, 0.9 %.
            if bare > 0.004:
                in_play.append(amber)
        reader.join()
        report = replies[0]["data"]
        verdicts = [(test["name"], test["verdict"]) for test in report["tests"]]
        assert verdicts == [(CASE, "pass")], report["tests"]

        assert in_play, "no capture caught the round in play"
        cut = WORK_CUT in app.log_text()
        assert min(in_play) > 0.02 and not cut, (
            f"on the {SCREEN[0]}x{SCREEN[1]} screen the fourth trail covers {min(in_play):.1%} of the window at "
            f"least (of {len(in_play)} captures in play); the log says a frame was cut: {cut}")


if __name__ == "__main__":
    run([snakes_long_round_is_drawn_whole_on_a_5k_screen], screen=f"{SCREEN[0]}x{SCREEN[1]}x24")
