#pragma once
// The games of the app: their kinds in route order, their ids (the route strings and module names),
// their accent colours, the order of the home grid and the rule that says which tiles the home
// screen offers for a player count. The kinds, ids and home order are the shell's own table; a game
// that is part of the program says the rest itself (its descriptor); one whose package the build
// leaves out is drawn black under its id, for one player. No tree, no GTK.

#include "gamekit/descriptor.hpp"
#include "qel_core/tree/values.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <vector>

namespace quindle {

enum class GameKind : std::uint8_t {
    blockblast = 0,
    breakout = 1,
    charades = 2,
    matchthree = 3,
    mines = 4,
    flipside = 5,
    pipes = 6,
    chess = 7,
    tictactoe = 8,
    memory = 9,
    samething = 10,
    moles = 11,
    snakes = 12,
    paintfight = 13,
    pool = 14,
    buttonsoccer = 15,
    dotsboxes = 16,
    impostor = 17,
    minigolf = 18,
    fruitduel = 19,
    fruitmerge = 20,
    basketball = 21,
    sirtet = 22,
    solitaire = 23,
    sudoku = 24,
    twentyfortyeight = 25,
};

inline constexpr std::size_t kGameCount = 26;

// The id of each kind, in route order.
inline constexpr std::array<std::string_view, kGameCount> kGameIds = {
    "blockblast", "breakout",         "charades",  "matchthree", "mines",      "flipside",   "pipes",  "chess",
    "tictactoe",  "memory",           "samething", "moles",      "snakes",     "paintfight", "pool",   "buttonsoccer",
    "dotsboxes",  "impostor",         "minigolf",  "fruitduel",  "fruitmerge", "basketball", "sirtet", "solitaire",
    "sudoku",     "twentyfortyeight",
};
// The route value of the home screen.
inline constexpr std::uint8_t kHomeRoute = 255;

// The grid's order, position 0 first; position i of the tile-visibility values belongs to the game
// at position i.
inline constexpr std::array<GameKind, kGameCount> kHomeOrder = {
    GameKind::breakout,  GameKind::sirtet,       GameKind::twentyfortyeight,
    GameKind::sudoku,    GameKind::chess,        GameKind::blockblast,
    GameKind::solitaire, GameKind::pipes,        GameKind::flipside,
    GameKind::mines,     GameKind::matchthree,   GameKind::charades,
    GameKind::tictactoe, GameKind::memory,       GameKind::samething,
    GameKind::moles,     GameKind::snakes,       GameKind::paintfight,
    GameKind::pool,      GameKind::buttonsoccer, GameKind::dotsboxes,
    GameKind::impostor,  GameKind::minigolf,     GameKind::fruitmerge,
    GameKind::fruitduel, GameKind::basketball,
};

std::string_view id_of(GameKind kind);
std::string id(GameKind kind);
// The kind whose id equals `text` exactly (case-sensitive, no trimming).
std::optional<GameKind> from_id(std::string_view text);
// As `from_id`, but the party games are never opened by a route string.
std::optional<GameKind> from_route(std::string_view text);

// The games offered only while the player filter is on.
bool is_party_game(GameKind kind);

// The page colour of the game; also the background of its tile until the game brings its own art.
qel_core::Rgba game_color(GameKind kind);

// Whether the home grid offers the game. Callers pass the player count while the filter is on and
// 1 while it is off.
bool game_visible_for_players(GameKind kind, std::size_t players, bool filter_on);

// What a game's page receives: the player count for the multiplayer games, an optional count for
// the two board games that also play against the computer, nothing for the others.
using CountArgument = gamekit::CountArgument;
CountArgument count_argument(GameKind kind);

// The games that keep records, in the order their records are reset.
std::vector<GameKind> record_keepers();

}  // namespace quindle
