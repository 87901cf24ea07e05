#pragma once
// The two stored documents: the match ("snakes.v1") and the kit's settings record
// ("snakes.settings"). The match is one compact JSON object, members in the order of `Game`, a
// rider as {"pos", "angle", "alive", "body"} and a point as {"x", "y"}; doubles in the shortest form
// that reads back to the same value, a non-finite one as null (which then does not read).
//
// Reading takes members in any order and skips unknown ones; every member is required but
// "round_wins" (four zeros) and "recorded" (false). Each object may also come as an array of all
// its values in member order. Integers take only unsigned JSON integers of their width, numbers
// any JSON number but null, "scores" and "round_wins" exactly four entries. Bounds beyond the types
// are `Game::is_valid`'s.

#include "snakes/model.hpp"
#include "qel_json/codec.hpp"

#include <string_view>

namespace snakes {

inline constexpr std::string_view kSaveKey = "snakes.v1";
inline constexpr std::string_view kSettingsKey = "snakes.settings";

}  // namespace snakes

template <>
struct qel_json::Codec<snakes::Rider> {
    static snakes::Rider read(Reader& reader);
    static void write(Writer& writer, const snakes::Rider& rider);
};

template <>
struct qel_json::Codec<snakes::Game> {
    static snakes::Game read(Reader& reader);
    static void write(Writer& writer, const snakes::Game& game);
};
