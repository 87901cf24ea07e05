#!/usr/bin/env python3
"""The home grid as the window is resized: the grid wraps its tiles into as many columns as fit (4 at
the opening size, 3 at the smallest, 6 at 1024 wide), the tiles stretch to share each line and
hidden games leave no gaps. (A game's page that follows the window is checked with the game.)"""

import base64

from quindle_driver import Program, home_order, pixels, run

PADDING = 20  # the page's padding around the grid
SPACING = 16  # between tiles and between lines
TILE = 128  # a tile's width when nothing stretches it
TILE_FILL = (35, 35, 54)  # the tile background (white at 8 %) over the page's dark blue

# (window size, columns the grid should show)
SIZES = [((480, 640), 3), ((1024, 768), 6), ((640, 700), 4), ((580, 700), 3), ((720, 780), 4)]


def columns_for(window_width):
    return (window_width - 2 * PADDING + SPACING) // (TILE + SPACING)


def tile_runs(row):
    """(start, length) of each stretch of tile background at least 40 pixels long in a pixel row."""
    runs, start = [], None
    for x, colour in enumerate(row + [(0, 0, 0)]):
        inside = all(abs(a - b) <= 3 for a, b in zip(colour, TILE_FILL))
        if inside and start is None:
            start = x
        elif not inside and start is not None:
            if x - start >= 40:
                runs.append((start, x - start))
            start = None
    return runs


def grid_lines(rows):
    """Each band of pixel rows crossing tile background, as (top, bottom, the fullest row's runs): a
    tile's artwork splits it into the band above the artwork and the band of its caption. A band cut
    by the window's bottom edge is left out."""
    bands, current = [], None
    for y, row in enumerate(rows):
        runs = tile_runs(row)
        if runs:
            if current is None:
                current = [y, y, runs]
            current[1] = y
            # The row that crosses the most tile background: below a caption's letters and clear
            # of the rounded corners, each tile is one whole run there.
            if sum(r[1] for r in runs) > sum(r[1] for r in current[2]):
                current[2] = runs
        elif current is not None:
            bands.append(tuple(current))
            current = None
    return bands  # a band still open at the bottom edge is cut off


def home_grid_reflows_with_the_window(binary):
    first = f"tile_{home_order()[0]}"
    with Program(binary) as app:
        app.wait_for(first, 60)
        for (width, height), columns in SIZES:
            assert columns_for(width) == columns, f"the table disagrees with the flow at {width}"
            app.ok({"op": "resize", "width": width, "height": height, "timeout_secs": 30})
            app.ok({"op": "wait_idle", "timeout_secs": 30})
            shot = app.ok({"op": "screenshot", "name": f"home-{width}", "timeout_secs": 30})
            shot_width, _, rows = pixels(base64.b64decode(shot["png_base64"]))
            assert shot_width == width, f"{width}x{height}: captured {shot_width} wide"
            lines = grid_lines(rows)
            assert len(lines) >= 2, f"{width}x{height}: {len(lines)} whole lines of tiles in view"
            # 18 tiles fill every line in view at these sizes (the grid's last, shorter line lies
            # below the window's edge where the columns do not divide 18).
            tile_width = max(length for _, _, runs in lines for _, length in runs)
            for top, _, runs in lines:
                where = f"{width}x{height}, tiles at y={top}"
                assert len(runs) == columns, f"{where}: {len(runs)} tiles, wanted {columns}: {runs}"
                for index, (start, length) in enumerate(runs):
                    # Antialiased edges and rounded corners take a few pixels off a run.
                    left = PADDING + index * (tile_width + SPACING)
                    assert abs(start - left) <= 3, f"{where}: tile {index} starts at {start}, wanted {left}"
                    assert tile_width - length <= 5, f"{where}: tile {index} is {length} wide, not {tile_width}"
            # The tiles stretch to share the line: the last one ends at the padding, or short of it
            # by no more than a scroll bar's width.
            slack = width - PADDING - (PADDING + columns * tile_width + (columns - 1) * SPACING)
            assert -3 <= slack <= 20, f"{width}x{height}: tiles of {tile_width} leave {slack} at the right"
            # The tile's own frame agrees: its content is the tile less 12 of padding on each side.
            app.ok({"op": "assert_frame", "id": first, "width": tile_width - 24, "tolerance": 2,
                    "timeout_secs": 10})


if __name__ == "__main__":
    run([home_grid_reflows_with_the_window])
