#include "quindle/games.hpp"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "quindle/built_games.hpp"

namespace quindle {

namespace {

constexpr qel_core::Rgba by255(double r, double g, double b) { return {r / 255.0, g / 255.0, b / 255.0, 1.0}; }

// The games not yet in the program, each described by the shell until its package brings its own
// descriptor with its accent, player rule and records rank. A game of the table with neither is
// drawn black, for one player, without records.
struct StandInRow {
    GameKind kind;
    qel_core::Rgba accent{0, 0, 0, 1};
    gamekit::PlayerRule players;
    // Where its records are reset among the others (1 first); 0 for a game without records.
    std::uint8_t records_rank = 0;
};

using gamekit::CountArgument;
using gamekit::PlayerRule;
using G = GameKind;

constexpr PlayerRule kAlone{};
constexpr PlayerRule kPartyOf(std::uint8_t low, std::uint8_t high) {
    return {.min_players = low, .max_players = high, .party = true, .count = CountArgument::Count};
}
constexpr PlayerRule kCounted(std::uint8_t high) { return {.max_players = high, .count = CountArgument::Count}; }

// A list rather than an array, so that it may become empty when the last game is built.
constexpr std::initializer_list<StandInRow> kStandIns = {
};

constexpr StandInRow kUndescribed{};

const StandInRow* stand_in_row(GameKind kind) {
    for (const StandInRow& row : kStandIns) {
        if (row.kind == kind) return &row;
    }
    return nullptr;
}

const StandInRow& row_of(GameKind kind) {
    const StandInRow* row = stand_in_row(kind);
    return row ? *row : kUndescribed;
}

const PlayerRule& rule_of(GameKind kind) {
    if (const gamekit::GameDescriptor* game = descriptor_of(kind)) return game->players;
    return row_of(kind).players;
}

}  // namespace

std::string_view id_of(GameKind kind) { return kGameIds[static_cast<std::size_t>(kind)]; }

std::string id(GameKind kind) { return std::string(id_of(kind)); }

std::optional<GameKind> from_id(std::string_view text) {
    for (std::size_t i = 0; i < kGameCount; ++i) {
        if (kGameIds[i] == text) return static_cast<GameKind>(i);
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
    return row_of(kind).accent;
}

bool game_visible_for_players(GameKind kind, std::size_t players, bool filter_on) {
    return rule_of(kind).offers(players, filter_on);
}

CountArgument count_argument(GameKind kind) { return rule_of(kind).count; }

std::vector<GameKind> record_keepers() {
    std::vector<std::pair<std::uint8_t, GameKind>> ranked;
    for (std::size_t i = 0; i < kGameCount; ++i) {
        const auto kind = static_cast<GameKind>(i);
        const gamekit::GameDescriptor* game = descriptor_of(kind);
        const std::uint8_t rank = game ? game->records_rank : row_of(kind).records_rank;
        if (rank != 0) ranked.emplace_back(rank, kind);
    }
    std::sort(ranked.begin(), ranked.end());
    std::vector<GameKind> kinds;
    for (const auto& [rank, kind] : ranked) kinds.push_back(kind);
    return kinds;
}

bool has_stand_in_row(GameKind kind) { return stand_in_row(kind) != nullptr; }

const gamekit::GameDescriptor* descriptor_of(GameKind kind) {
    for (const gamekit::GameDescriptor* game : built_games()) {
        if (game->id == id_of(kind)) return game;
    }
    return nullptr;
}

}  // namespace quindle
