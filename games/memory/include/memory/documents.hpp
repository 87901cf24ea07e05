#pragma once
// The two stored documents: the match ("memory.v1") and the game kit's settings record
// ("memory.settings"). The match is one compact JSON object with its members in the order of
// `Match`, `wait` in the shortest form that reads back to the same double ("0.0" for 0), an absent
// `first` or `second` as null. Reading takes the members in any order and skips unknown ones;
// `seen`, `rng`, `first`, `second`, `round_wins` and `recorded` may be left out (nothing seen,
// generator 1, no card up, no round wins, not recorded), every other member is required. An array of
// 12 to 14 values in member order reads too, the last two taking their defaults when left off.
// Every value must have its type and range, and each array its exact length.
//
// A stored generator state of 0 reads as 1: xorshift never leaves 0, so every random pick of the
// computer would fall on the first unseen card.

#include "memory/model.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "qel_json/codec.hpp"

#include <string_view>

namespace memory {

inline constexpr std::string_view kSaveKey = "memory.v1";
inline constexpr std::string_view kSettingsKey = "memory.settings";

// The game's documents; the open screen's save and pause hooks go under the match's key.
const gamekit::Documents& documents();

}  // namespace memory

template <>
struct qel_json::Codec<memory::Match> {
    static memory::Match read(Reader& reader);
    static void write(Writer& writer, const memory::Match& match);
};
