#pragma once
// The stored match ("fruitduel.v2"): one compact JSON object of the match's 20 members in record
// order, each sword an object of its 6 members and every vector an object {x, y}. Reading takes the
// members in any order and skips unknown ones; each record may also come as an array of its values
// in member order. Only `first` (read as null) and a sword's `contact` (read as (0, 0)) may be
// absent; `scores`, `played` and `swords` hold exactly four entries. Anything else that does not
// fit makes the whole document unreadable, and the kit then discards it. The settings are the
// kit's `GameSettings` under "fruitduel.settings".

#include "fruitduel/model.hpp"
#include "qel_json/codec.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace fruitduel {

inline constexpr std::string_view kMatchKey = "fruitduel.v2";
inline constexpr std::string_view kSettingsKey = "fruitduel.settings";

// Exactly four values, as the match keeps one per player slot.
template <class T>
struct Four {
    std::array<T, 4> values{};
    friend bool operator==(const Four&, const Four&) = default;
};

struct SavedPoint {
    double x = 0;
    double y = 0;
    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("x", &SavedPoint::x), qel_json::required("y", &SavedPoint::y))
            .accept_array();
    }
    friend bool operator==(const SavedPoint&, const SavedPoint&) = default;
};

struct SavedSword {
    double age = 0;
    bool active = false;
    bool failed = false;
    bool hit = false;
    double hit_age = 0;
    SavedPoint contact;
    static constexpr auto json_record() {
        return qel_json::record(
                   qel_json::required("age", &SavedSword::age), qel_json::required("active", &SavedSword::active),
                   qel_json::required("failed", &SavedSword::failed), qel_json::required("hit", &SavedSword::hit),
                   qel_json::required("hit_age", &SavedSword::hit_age),
                   qel_json::defaulted("contact", &SavedSword::contact))
            .accept_array();
    }
    friend bool operator==(const SavedSword&, const SavedSword&) = default;
};

struct SavedMatch {
    std::uint64_t humans = 0;
    std::uint64_t count = 0;
    Four<std::uint32_t> scores;
    std::uint64_t difficulty = 0;
    std::uint64_t item = 0;
    double item_age = 0;
    double item_angle = 0;
    double item_duration = 0;
    std::optional<std::uint64_t> first;
    Four<bool> played;
    Four<SavedSword> swords;
    double reset_in = 0;
    double split_age = 0;
    SavedPoint split_offset;
    double split_rotation = 0;
    bool finished = false;
    std::uint64_t seed = 0;
    double cpu_wait = 0;
    bool cpu_will_tap = false;
    double accumulator = 0;

    static constexpr auto json_record() {
        using M = SavedMatch;
        using qel_json::required;
        return qel_json::record(required("humans", &M::humans), required("count", &M::count),
                                required("scores", &M::scores), required("difficulty", &M::difficulty),
                                required("item", &M::item), required("item_age", &M::item_age),
                                required("item_angle", &M::item_angle), required("item_duration", &M::item_duration),
                                qel_json::defaulted("first", &M::first), required("played", &M::played),
                                required("swords", &M::swords), required("reset_in", &M::reset_in),
                                required("split_age", &M::split_age), required("split_offset", &M::split_offset),
                                required("split_rotation", &M::split_rotation), required("finished", &M::finished),
                                required("seed", &M::seed), required("cpu_wait", &M::cpu_wait),
                                required("cpu_will_tap", &M::cpu_will_tap), required("accumulator", &M::accumulator))
            .accept_array();
    }
    friend bool operator==(const SavedMatch&, const SavedMatch&) = default;
};

// The stored form of a match, and back exactly as stored: `is_valid` judges the record as read.
SavedMatch to_save(const Game& game);
Game from_save(const SavedMatch& saved);

// A match read back, made safe to run: a zero seed would draw the same value for ever, so it counts
// as 1; the frame time waiting for the next step is held below one step, so a huge stored value
// cannot keep the update stepping without end.
Game admitted(Game game);

// The screen resumes a stored match only when it is plausible and was played by as many humans as
// the screen was opened for (the count as passed, before any limiting).
bool resumable(const SavedMatch& saved, std::uint64_t players);

}  // namespace fruitduel

template <class T>
struct qel_json::Codec<fruitduel::Four<T>> {
    static fruitduel::Four<T> read(Reader& reader) {
        std::size_t at = reader.value_offset();
        reader.begin_array();
        fruitduel::Four<T> four;
        std::size_t index = 0;
        while (reader.next_element()) {
            if (index == four.values.size()) {
                reader.fail_at(reader.value_offset(), "characters after an array of length 4");
            }
            four.values[index++] = Codec<T>::read(reader);
        }
        if (index != four.values.size()) reader.fail_at(at, "expected an array of length 4");
        return four;
    }
    static void write(Writer& writer, const fruitduel::Four<T>& four) {
        writer.begin_array();
        for (const T& value : four.values) Codec<T>::write(writer, value);
        writer.end_array();
    }
};
