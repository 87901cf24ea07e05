#include "quindle/games.hpp"

#include <algorithm>
#include <utility>

#include "quindle/built_games.hpp"

namespace quindle {

namespace {

constexpr qel_core::Rgba by255(double r, double g, double b) { return {r / 255.0, g / 255.0, b / 255.0, 1.0}; }

// The facts of every game the shell knows, in route order. A game that is part of the program brings
// its own descriptor, which takes the place of its row: the row keeps only its id and its place in
// the order records are reset.
struct GameRow {
    std::string_view id;
    qel_core::Rgba accent{0, 0, 0, 1};
    gamekit::PlayerRule players;
    // Where its records are reset among the others (1 first); 0 for a game without records.
    std::uint8_t records_rank = 0;
};

using gamekit::CountArgument;
using gamekit::PlayerRule;

constexpr PlayerRule kAlone{};
constexpr PlayerRule kOneOrTwo{.max_players = 2};
constexpr PlayerRule kOneToFour{.max_players = 4};
constexpr PlayerRule kAgainstComputer{.max_players = 2, .count = CountArgument::CountWhenFiltered};
constexpr PlayerRule kPartyOf(std::uint8_t low, std::uint8_t high) {
    return {.min_players = low, .max_players = high, .party = true, .count = CountArgument::Count};
}
constexpr PlayerRule kCounted(std::uint8_t high) { return {.max_players = high, .count = CountArgument::Count}; }

constexpr std::array<GameRow, kGameCount> kRows = {{
    {"blockblast", qel_core::Rgba{0.08, 0.08, 0.18, 1.0}, kAlone, 2},
    {"breakout", qel_core::Rgba{0.04, 0.04, 0.12, 1.0}, kAlone, 3},
    {"charades", qel_core::Rgba{0.1, 0.07, 0.2, 1.0}, {.min_players = 2, .max_players = 4, .party = true}, 4},
    {"matchthree", by255(24, 19, 46), kAlone},
    {"mines", by255(16, 20, 34), kAlone, 5},
    {"flipside", by255(16, 40, 34), kAgainstComputer},
    {"pipes", by255(12, 32, 43), kAlone, 6},
    {"chess", by255(23, 42, 37), kAgainstComputer},
    {"tictactoe", by255(21, 28, 53), kCounted(2)},
    {"memory", by255(21, 28, 53), kCounted(4)},
    {"samething", by255(32, 38, 55), kPartyOf(1, 2)},
    {"moles", by255(21, 28, 53), kPartyOf(1, 4)},
    {"snakes", by255(41, 33, 57), kPartyOf(1, 4)},
    {"paintfight", by255(41, 33, 57), kPartyOf(1, 4)},
    {"pool", by255(41, 33, 57), kCounted(2)},
    {"buttonsoccer", by255(248, 152, 117), kCounted(4)},
    {"dotsboxes", by255(255, 95, 87), kCounted(4)},
    {"impostor", by255(57, 63, 112), kPartyOf(3, 4)},
    {"minigolf", by255(39, 153, 54), kCounted(4)},
    {"fruitduel", by255(147, 91, 152), kPartyOf(1, 4)},
    {"fruitmerge", by255(196, 223, 195), kAlone, 1},
    {"basketball", by255(52, 57, 63), kPartyOf(1, 4)},
    {"sirtet", by255(10, 10, 20), kAlone, 7},
    {"solitaire", qel_core::Rgba{0.03, 0.22, 0.14, 1.0}, kAlone, 8},
    {"sudoku", qel_core::Rgba{0.04, 0.04, 0.1, 1.0}, kAlone, 9},
    {"twentyfortyeight", {}, {}, 10},
}};

std::size_t index_of(GameKind kind) { return static_cast<std::size_t>(kind); }

const PlayerRule& rule_of(GameKind kind) {
    if (const gamekit::GameDescriptor* game = descriptor_of(kind)) return game->players;
    return kRows[index_of(kind)].players;
}

}  // namespace

std::string_view id_of(GameKind kind) { return kRows[index_of(kind)].id; }

std::string id(GameKind kind) { return std::string(id_of(kind)); }

std::optional<GameKind> from_id(std::string_view text) {
    for (std::size_t i = 0; i < kGameCount; ++i) {
        if (kRows[i].id == text) return static_cast<GameKind>(i);
    }
    return std::nullopt;
}

std::optional<GameKind> from_route(std::string_view text) {
    std::optional<GameKind> kind = from_id(text);
    if (kind && is_party_game(*kind)) return std::nullopt;
    return kind;
}

bool is_party_game(GameKind kind) { return rule_of(kind).party; }

qel_core::Rgba game_color(GameKind kind) {
    if (const gamekit::GameDescriptor* game = descriptor_of(kind)) return game->accent;
    return kRows[index_of(kind)].accent;
}

bool game_visible_for_players(GameKind kind, std::size_t players, bool filter_on) {
    return rule_of(kind).offers(players, filter_on);
}

CountArgument count_argument(GameKind kind) { return rule_of(kind).count; }

std::vector<GameKind> record_keepers() {
    std::vector<std::pair<std::uint8_t, GameKind>> ranked;
    for (std::size_t i = 0; i < kGameCount; ++i) {
        if (kRows[i].records_rank != 0) ranked.emplace_back(kRows[i].records_rank, static_cast<GameKind>(i));
    }
    std::sort(ranked.begin(), ranked.end());
    std::vector<GameKind> kinds;
    for (const auto& [rank, kind] : ranked) kinds.push_back(kind);
    return kinds;
}

const gamekit::GameDescriptor* descriptor_of(GameKind kind) {
    for (const gamekit::GameDescriptor* game : built_games()) {
        if (game->id == id_of(kind)) return game;
    }
    return nullptr;
}

}  // namespace quindle
