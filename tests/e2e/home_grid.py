#!/usr/bin/env python3
"""The home grid as a user meets it: every tile's id is declared by the app and a tap on one is
reported as an interaction with it; the grid shows every solo game and no game page, and the
libraries the grid has no use for are not loaded at start."""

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
        for tile in tiles:
            app.ok({"op": "assert_visible", "id": tile})
        # No game's page is open: the close button every page carries is not there.
        app.ok({"op": "assert_missing", "id": "close_game"})
        with open(f"/proc/{app.process.pid}/maps") as maps:
            mapped = {line.split()[-1].rsplit("/", 1)[-1] for line in maps if ".so" in line}
        early = sorted(name for name in mapped for wanted in LOADED_ON_FIRST_USE if name.startswith(wanted))
        assert not early, f"loaded before any use: {early}"


if __name__ == "__main__":
    run([tile_ids_are_declared, home_grid_shows_every_solo_game])
