#pragma once
// The stored match ("minigolf.v2"): the whole `Game`, its nine courses included, as one compact
// JSON object of 21 members in declaration order (`drag` always null), or read from an array of the
// 21 values in that order. A resumed match needs nothing else: it plays on the courses it was
// started with. Settings are the kit's `GameSettings` under "minigolf.settings".

#include "minigolf/courses.hpp"
#include "minigolf/model.hpp"
#include "qel_json/codec.hpp"

#include <string_view>

namespace minigolf {

inline constexpr std::string_view kMatchKey = "minigolf.v2";
inline constexpr std::string_view kSettingsKey = "minigolf.settings";

// The document: a match as the store holds it.
struct SavedMatch {
    Game game;
    friend bool operator==(const SavedMatch&, const SavedMatch&) = default;
};

// The match as it is written: the aim point left out.
SavedMatch to_save(const Game& game);
// A read match as it is played on: the frame time waiting for a step brought into one step, so a
// huge stored accumulator cannot hold a frame in the step loop, and the trail cut to its newest
// `kTrailLength` positions.
Game from_save(SavedMatch saved);

}  // namespace minigolf

template <>
struct qel_json::Codec<minigolf::Scores> {
    static minigolf::Scores read(Reader& reader);
    static void write(Writer& writer, const minigolf::Scores& scores);
};

template <>
struct qel_json::Codec<minigolf::SavedMatch> {
    static minigolf::SavedMatch read(Reader& reader);
    static void write(Writer& writer, const minigolf::SavedMatch& saved);
};
