#pragma once
// The chess page and the entry points the app shell calls. The page keeps one shared `View`
// (chess/view.hpp) that every handler, effect, card and hook captures.
//
// The game reaches the store only through the kit's save hook (when the app resigns active or
// terminates, and when the page closes): JSON null while no game is kept, else the game, finished or
// not, so a finished game opens on its result. Three slots: the desktop way of playing (no count),
// two players and one player with the home screen's filter on.
//
// UI thread only.

#include "gamekit/still_tile.hpp"
#include "chess/documents.hpp"
#include "chess/view.hpp"
#include "qel_pieces/piece.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace chess {

using qel_pieces::BoxedPiece;

// The page, living as long as the owner scope current when it is built; `players` is the home
// screen's count while its filter is on, none while it is off.
BoxedPiece open_screen(std::optional<std::size_t> players);
// The artwork of the game's tile on the home screen.
BoxedPiece home_tile();
// The tile's art, drawn once by the build (gamekit/still_tile.hpp).
gamekit::StillTile tile_art();

// The save slot of a way of playing.
std::string_view slot_key(std::optional<std::size_t> players);

// What opening finds in a slot: the view's game, its opening card and whether a game is kept.
struct Opening {
    Game game;
    Overlay overlay = Overlay::Setup;
    bool in_progress = false;
};
Opening open_slot(std::optional<std::size_t> players);

// The document the save hook stores: null while no game is kept.
std::optional<Saved> stored_game(const View& view);

// The card of an overlay; none for Playing.
std::optional<BoxedPiece> overlay_card(const std::shared_ptr<View>& view, Overlay overlay);

}  // namespace chess
