#pragma once
// The stored match ("samething.v1"): one compact JSON object of the match's 12 members in record
// order (humans, difficulty, cards, scores, answer, reveal, last, misses, cooldown, cpu_wait,
// deal_age, seed). Reading takes the members in any order, skips unknown ones, and also takes an
// array of exactly the 12 values in member order; every member is required, each array has its exact
// length (two cards of eight pictures, two scores, misses and lock-outs), and an integer must fit its
// width. Anything else makes the document unreadable, and the kit then discards it. The settings are
// the kit's `GameSettings` under "samething.settings".
//
// A readable match is played on only when `Game::is_valid` holds: humans 1 or 2, a difficulty of 0
// to 2, `last` 0 or 1, scores of at most 10 and not both 10, two cards of eight different pictures
// below 32 sharing exactly the answer, miss slots of at most 7, lock-outs within 0 to 0.45 s, the
// reveal within 0 to 0.85 s, the deal age within 0 to 1 s and a finite computer wait.

#include "samething/model.hpp"
#include "qel_json/codec.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace samething {

inline constexpr std::string_view kMatchKey = "samething.v1";
inline constexpr std::string_view kSettingsKey = "samething.settings";

// The object form of the match.
struct MatchMembers {
    std::uint64_t humans = 0;
    std::uint64_t difficulty = 0;
    std::array<Card, 2> cards{};
    std::array<std::uint8_t, 2> scores{};
    std::uint8_t answer = 0;
    double reveal = 0;
    std::uint64_t last = 0;
    std::array<std::optional<std::uint64_t>, 2> misses{};
    std::array<double, 2> cooldown{};
    double cpu_wait = 0;
    double deal_age = 0;
    std::uint64_t seed = 0;

    static constexpr auto json_record() {
        using M = MatchMembers;
        using qel_json::required;
        return qel_json::record(
            required("humans", &M::humans), required("difficulty", &M::difficulty), required("cards", &M::cards),
            required("scores", &M::scores), required("answer", &M::answer), required("reveal", &M::reveal),
            required("last", &M::last), required("misses", &M::misses), required("cooldown", &M::cooldown),
            required("cpu_wait", &M::cpu_wait), required("deal_age", &M::deal_age), required("seed", &M::seed));
    }
    friend bool operator==(const MatchMembers&, const MatchMembers&) = default;
};

// The stored document: the members, read from an object or from an array of the 12 values.
struct SavedMatch {
    MatchMembers members;
    friend bool operator==(const SavedMatch&, const SavedMatch&) = default;
};

SavedMatch to_save(const Game& game);
// The match exactly as stored: `Game::is_valid` judges it.
Game from_save(const SavedMatch& saved);

}  // namespace samething

template <>
struct qel_json::Codec<samething::SavedMatch> {
    static samething::SavedMatch read(Reader& reader);
    static void write(Writer& writer, const samething::SavedMatch& saved);
};
