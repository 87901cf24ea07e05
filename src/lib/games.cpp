#include "quindle/games.hpp"

#include <algorithm>
#include <utility>

#include "quindle/built_games.hpp"

namespace quindle {

namespace {

using gamekit::PlayerRule;

// What the shell says of a game of its table whose package the build leaves out: drawn black, for
// one player, without records. Every other fact of a game is its descriptor's.
constexpr PlayerRule kUndescribed{};

const PlayerRule& rule_of(GameKind kind) {
    if (const gamekit::GameDescriptor* game = descriptor_of(kind)) return game->players;
    return kUndescribed;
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
    return qel_core::Rgba{0, 0, 0, 1};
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
        const std::uint8_t rank = game ? game->records_rank : 0;
        if (rank != 0) ranked.emplace_back(rank, kind);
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
