#pragma once
// The stored match, "pool.v1": one compact JSON object with the seventeen members of `Game` in
// their order (humans, count, balls, scores, turn, elapsed, countdown, finished, round_wins,
// recorded, moving, scratch, shot_score, ai_wait, winner, black_early, accumulator), each ball an
// object of pos, velocity, pocketed and orientation. "round_wins", "recorded" and "winner" may be
// missing (four zeros, false, none); every other member is required. The arrays of four hold
// exactly four entries. The reader also takes each record as an array of its members in order.
// The members of a step's reports are not stored and read back empty.
//
// The switches are the kit's `GameSettings` under "pool.settings".

#include "pool/model.hpp"
#include "qel_json/codec.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace pool {

inline constexpr std::string_view kSaveKey = "pool.v1";
inline constexpr std::string_view kSettingsKey = "pool.settings";

// The human count a home screen's count plays with: 1 for 0 or 1, else 2.
std::uint64_t humans_for(std::uint64_t home_count);

// The stored match when it may be resumed for `home_count`: sound, made for the same humans, and
// made ready for play (`Game::admit`); none otherwise.
std::optional<Game> admitted(std::optional<Game> stored, std::uint64_t home_count);

}  // namespace pool

template <>
struct qel_json::Codec<pool::Ball> {
    static pool::Ball read(Reader& reader);
    static void write(Writer& writer, const pool::Ball& ball);
};

template <>
struct qel_json::Codec<pool::Game> {
    static pool::Game read(Reader& reader);
    static void write(Writer& writer, const pool::Game& game);
};
