#!/usr/bin/env python3
"""2048's page as the window is resized: the page follows the window's edges and covers the whole
window, its board's canvas takes the width the window gains, and its top bar keeps the pause button
at the close button's height."""

import base64

from quindle_driver import Program, frame_within, measure, pixels, run

# The window sizes the page is checked at: the smallest, a wide one and one between.
SIZES = [(480, 640), (1024, 768), (640, 700)]


def game_page_follows_the_window(binary):
    with Program(binary) as app:
        app.open_from_tile("twentyfortyeight", "tf_canvas")
        canvas_widths = {}
        first = None
        for width, height in SIZES:
            app.ok({"op": "resize", "width": width, "height": height, "timeout_secs": 30})
            app.ok({"op": "wait_idle", "timeout_secs": 30})
            canvas_widths[width] = measure(app, "tf_canvas", "width", low=0.0)
            # The pause button and the close button share the top bar, so the place of one from the
            # other is the same in the framework's frames and in the native ones. It is measured at
            # the first size; at the others, where the stretch between them must have taken the width
            # the window gained, one check asks whether it lies there.
            if first is None:
                first = (width, measure(app, "tf_pause", "x", relative_to="close_game"))
            else:
                expected = first[1] + (width - first[0])
                assert frame_within(app, "tf_pause", "x", expected - 1, expected + 1, relative_to="close_game"), \
                    f"pause from close: {first[1]} at {first[0]}, not near {expected} at {width}"
            app.ok({"op": "assert_frame", "id": "tf_pause", "y": 0, "relative_to": "close_game"})
            shot = app.ok({"op": "screenshot", "name": f"game-{width}", "timeout_secs": 30})
            page_covers_the_window(f"{width}x{height}", base64.b64decode(shot["png_base64"]))
        sizes = sorted(canvas_widths)
        for narrow, wide in zip(sizes, sizes[1:]):
            grown = wide - narrow
            a, b = canvas_widths[narrow], canvas_widths[wide]
            # The board's canvas takes the width the window gains.
            assert abs((b - a) - grown) <= 1, f"canvas width: {a} at {narrow}, {b} at {wide}"
        app.ok({"op": "nav_back"})
        app.wait_for("tile_twentyfortyeight")
        app.ok({"op": "assert_missing", "id": "tf_canvas"})


def page_covers_the_window(where, png):
    """The game page lies over the home page: its own fill runs to the window's right and bottom
    edges, with no strip of the home page showing past it."""
    width, height, rows = pixels(png)
    fill = rows[4][4]  # the page's top left corner, clear of the close button

    def same(colour):
        return all(abs(a - b) <= 3 for a, b in zip(colour, fill))

    right = [y for y in range(height // 4, 3 * height // 4) if not same(rows[y][width - 1])]
    bottom = [x for x in range(width // 4, 3 * width // 4) if not same(rows[height - 1][x])]
    assert not right, f"{where}: the right edge is not the page's fill {fill} at y={right[:5]}: {rows[right[0]][-12:]}"
    assert not bottom, f"{where}: the bottom edge is not the page's fill {fill} at x={bottom[:5]}"


if __name__ == "__main__":
    run([game_page_follows_the_window])
