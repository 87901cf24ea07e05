#pragma once
// The stored match ("paintfight.v1") and the kit's settings record ("paintfight.settings").
//
// The match is one compact JSON object, members in the order of `Game` (`picked_up` is never
// written), doubles in the shortest form that reads back the same, the grid as one number per cell.
// Reading takes the members in any order, skips unknown ones and fails on a repeated one;
// "round_wins", "recorded", "pickup", "pickup_burst", "burst", "next_pickup" (0) and
// "boosted_until" may be left out, every other member is required. The whole match may also be an
// array of all seventeen values in member order; a rider, a point and the splash may be arrays of
// their values too. Every value must have its type and range and each fixed array its length;
// whether the match makes sense is `Game::is_valid`'s business.

#include "paintfight/model.hpp"
#include "qel_json/codec.hpp"

#include <string_view>

namespace paintfight {

inline constexpr std::string_view kSaveKey = "paintfight.v1";
inline constexpr std::string_view kSettingsKey = "paintfight.settings";

}  // namespace paintfight

template <>
struct qel_json::Codec<paintfight::Game> {
    static paintfight::Game read(Reader& reader);
    static void write(Writer& writer, const paintfight::Game& game);
};
