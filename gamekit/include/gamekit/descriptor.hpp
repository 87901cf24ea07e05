#pragma once
// What a game tells the app about itself: one descriptor per game, in the game's own package, read by
// the shell through the table the build generates from the games it links (`quindle_game` in
// cmake/QuindleGame.cmake). A game is part of the program once it has one.

#include "gamekit/canvas.hpp"
#include "gamekit/still_tile.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_pieces/piece.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace gamekit {

// What a game's screen receives: the player count for the multiplayer games, an optional count for
// the board games that also play against the computer, nothing for the others.
enum class CountArgument : std::uint8_t { None, Count, CountWhenFiltered };

// Which player counts the home screen offers the game for.
struct PlayerRule {
    std::uint8_t min_players = 1;
    std::uint8_t max_players = 1;
    // Offered only while the player filter is on; no route string opens it.
    bool party = false;
    CountArgument count = CountArgument::None;

    // Callers pass the player count while the filter is on and 1 while it is off.
    constexpr bool offers(std::size_t players, bool filter_on) const {
        if (filter_on) {
            if (players < 1 || players > 4) return false;
        } else if (party || players != 1) {
            return false;
        }
        return players >= min_players && players <= max_players;
    }
};

struct GameDescriptor {
    // The route string and the prefix of its document keys.
    std::string_view id;
    std::function<qel_localization_ui::LocalizedText()> title;
    // The artwork of its tile on the home screen.
    std::function<qel_pieces::BoxedPiece()> home_tile;
    // The tile's art when it is the same at every start, which the build draws once to a picture
    // (gamekit/still_tile.hpp) and `home_tile` shows; empty for a tile drawn afresh at each start.
    std::function<StillTile()> tile_art;
    // The page, living as long as the owner scope current when it is built; receives the player
    // count as the rule's `count` says.
    std::function<qel_pieces::BoxedPiece(std::optional<std::size_t> players)> open_screen;
    // Clears the game's records, stored and open; true when none is left stored (false when the
    // store could not be rewritten). Empty for a game without records.
    std::function<bool()> reset_records;
    // The page's colour, also behind its tile.
    Rgba accent{0, 0, 0, 1};
    PlayerRule players;
    // The sound files of its own (beside the kit's shared ones), preloaded when its screen opens.
    std::span<const std::string_view> sounds;
    // Where its records are reset among every game's when the user resets them all (1 first); 0 for
    // a game without records.
    std::uint8_t records_rank = 0;
};

// The home tile of a game whose art is still: the build's picture of its `tile_art`.
inline qel_pieces::BoxedPiece still_home_tile(const GameDescriptor& game) {
    return still_tile(game.id, game.tile_art());
}

// The `open_screen` of a game whose screen takes a player count, for `CountArgument::Count`: the
// home screen passes none or 1 while its player filter is off, one person against the computer.
inline std::function<qel_pieces::BoxedPiece(std::optional<std::size_t> players)> open_with_count(
    qel_pieces::BoxedPiece (*open)(std::uint64_t players)) {
    return [open](std::optional<std::size_t> players) { return open(static_cast<std::uint64_t>(players.value_or(1))); };
}

}  // namespace gamekit
