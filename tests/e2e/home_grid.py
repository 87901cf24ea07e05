#!/usr/bin/env python3
"""The home grid as a user meets it: every tile's id is declared by the app and a tap on one is
reported as an interaction with it; the grid shows every solo game and no game page, each tile
natively visible while the window shows it, and the libraries the grid has no use for are not
loaded at start. A click at start, while the grid is still
being laid out, opens the game of the tile it aims at."""

from quindle_driver import Program, home_order, run

SOLO_GAMES = 18
# Libraries the home grid has no use for, which the program opens on their first use instead of
# loading them at start: SVG drawing, the public-suffix list and international domain names.
LOADED_ON_FIRST_USE = ("librsvg-2.so", "libpsl.so", "libidn2.so")


def tile_ids_are_declared(binary):
    """The catalog lists a tile id for each of the 26 games, declared by the app, and a tap on a tile
    is reported as an interaction with that declared family."""
    with Program(binary) as app:
        first = f"tile_{home_order()[0]}"
        app.wait_for(first, 60)
        catalog = app.ok({"op": "id_catalog"})["data"]["declarations"]
        tiles = {entry["family"]: entry for entry in catalog if entry["family"].startswith("tile_")}
        assert len(tiles) == 26, f"{len(tiles)} tile ids declared: {sorted(tiles)}"
        assert set(tiles) == {f"tile_{game}" for game in home_order()}, f"tile ids declared: {sorted(tiles)}"
        for family, entry in tiles.items():
            assert entry["package"] == "quindle" and not entry["keyed"], f"{family} declared as {entry}"
        # The evidence comes with the automation step itself, so this tap is the automation's.
        tapped = app.inject_tap(first)
        evidence = tapped.get("id_evidence")
        assert evidence == [{"family": first, "class": "interaction"}], f"tap evidence {evidence}"


def home_grid_shows_every_solo_game(binary):
    with Program(binary) as app:
        app.wait_for("home", 60)
        tiles = [element for element in app.mounted_ids() if element.startswith("tile_")]
        assert len(tiles) == SOLO_GAMES, f"{len(tiles)} tiles mounted: {tiles}"
        # The grid is taller than the window: a tile below its edge has its frame but is not shown
        # until the wheel brings it in.
        below = [tile for tile in tiles
                 if app.ok({"op": "assert_frame", "id": tile})["data"].get("on_screen") is False]
        assert below, "every tile shows in the window at once"
        app.ok({"op": "assert_hidden", "id": below[0]})
        # A tile's id sits on a wrapper without a widget of its own: the native check reads the view
        # that draws it, which a tile below the window's edge leaves unseen.
        app.ok({"op": "assert_native", "id": below[0], "visible": False})
        for tile in tiles:
            app.where(tile)
            app.ok({"op": "assert_visible", "id": tile})
            app.assert_native(tile, visible=True)
        # No game's page is open: the close button every page carries is not there.
        app.ok({"op": "assert_missing", "id": "close_game"})
        with open(f"/proc/{app.process.pid}/maps") as maps:
            mapped = {line.split()[-1].rsplit("/", 1)[-1] for line in maps if ".so" in line}
        early = sorted(name for name in mapped for wanted in LOADED_ON_FIRST_USE if name.startswith(wanted))
        assert not early, f"loaded before any use: {early}"


# Tiles away from the grid's first row, with what each game shows once open.
OPENED_BY_TILE = {"pipes": "pp_board", "matchthree": "mt_board", "memory": "memory_board"}


def a_click_right_at_start_opens_the_game_of_its_tile(binary):
    """A click aimed at a tile while the grid is still being laid out at start opens that tile's
    game, no other; and once a game's page has replaced the grid, the grid's tiles are not shown."""
    for game in ("matchthree", "memory"):
        with Program(binary) as app:
            app.tap(f"tile_{game}")
            app.wait_for(OPENED_BY_TILE[game], 30)
            for other, board in OPENED_BY_TILE.items():
                if other != game:
                    app.ok({"op": "assert_missing", "id": board})
            app.ok({"op": "assert_hidden", "id": f"tile_{game}"})
            app.ok({"op": "assert_native", "id": f"tile_{game}", "visible": False})
            app.ok({"op": "assert_hidden", "id": "home"})


if __name__ == "__main__":
    run([tile_ids_are_declared, home_grid_shows_every_solo_game, a_click_right_at_start_opens_the_game_of_its_tile])
