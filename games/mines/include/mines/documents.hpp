#pragma once
// The three stored documents: the game in progress ("mines.v1"), the settings ("mines.settings")
// and the records ("mines.records"). Each is one compact JSON object with its members in the order
// below, or an array of the values in that order. Index 0, 1, 2 of the per-difficulty arrays stands
// for Easy, Medium, Hard.

#include "mines/model.hpp"
#include "gamekit/documents.hpp"
#include "qel_json/codec.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace mines {

inline constexpr std::string_view kSaveKey = "mines.v1";
inline constexpr std::string_view kSettingsKey = "mines.settings";
inline constexpr std::string_view kRecordsKey = "mines.records";

// The three documents; the open screen's reset hook is registered under the records' key.
const gamekit::Documents& documents();

// Clears the records: removes the stored ones and lets an open screen forget its own. True when no
// records are left stored (also when there were none); false when the store could not be rewritten.
bool reset_records();

// A per-difficulty array: exactly three entries in a document.
template <class T>
struct PerDifficulty {
    std::array<T, kDifficultyCount> values{};

    T& operator[](Difficulty difficulty) { return values[static_cast<std::size_t>(difficulty)]; }
    const T& operator[](Difficulty difficulty) const { return values[static_cast<std::size_t>(difficulty)]; }
    friend bool operator==(const PerDifficulty&, const PerDifficulty&) = default;
};

// Every member is required.
struct SaveState {
    Difficulty difficulty = Difficulty::Easy;
    std::uint64_t cols = 0;
    std::uint64_t rows = 0;
    std::uint64_t mines = 0;
    std::vector<bool> mine;
    std::vector<std::uint8_t> state;
    bool laid = false;
    // A time that is not finite is written as null, which no longer reads.
    double elapsed = 0.0;
    std::uint64_t seed = 1;

    static constexpr auto json_record() {
        return qel_json::record(
                   qel_json::required("difficulty", &SaveState::difficulty),
                   qel_json::required("cols", &SaveState::cols), qel_json::required("rows", &SaveState::rows),
                   qel_json::required("mines", &SaveState::mines), qel_json::required("mine", &SaveState::mine),
                   qel_json::required("state", &SaveState::state), qel_json::required("laid", &SaveState::laid),
                   qel_json::required("elapsed", &SaveState::elapsed), qel_json::required("seed", &SaveState::seed))
            .accept_array();
    }
    friend bool operator==(const SaveState&, const SaveState&) = default;
};

// Every member may be left out; the defaults then are on, on, not shown, Easy.
struct Settings {
    bool sounds = true;
    bool vibrations = true;
    bool instructions_shown = false;
    Difficulty difficulty = Difficulty::Easy;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::defaulted("sounds", &Settings::sounds),
                                qel_json::defaulted("vibrations", &Settings::vibrations),
                                qel_json::defaulted("instructions_shown", &Settings::instructions_shown),
                                qel_json::defaulted("difficulty", &Settings::difficulty))
            .accept_array();
    }
    friend bool operator==(const Settings&, const Settings&) = default;
};

// Every member is required; a best time that is not finite is written as null and reads as none.
struct Records {
    PerDifficulty<std::uint32_t> played;
    PerDifficulty<std::uint32_t> won;
    PerDifficulty<std::optional<double>> best;

    // Counts a finished round: a loss one more played; a win also one more won, and a new best time
    // when there is none yet or `elapsed` is strictly shorter. Returns whether the time is a new best.
    bool record(Difficulty difficulty, bool won_round, double elapsed);

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("played", &Records::played),
                                qel_json::required("won", &Records::won), qel_json::required("best", &Records::best))
            .accept_array();
    }
    friend bool operator==(const Records&, const Records&) = default;
};

}  // namespace mines

template <qel_json::Codable T>
struct qel_json::Codec<mines::PerDifficulty<T>> {
    static mines::PerDifficulty<T> read(Reader& reader) {
        mines::PerDifficulty<T> result;
        std::size_t at = reader.value_offset();
        reader.begin_array();
        std::size_t count = 0;
        while (reader.next_element()) {
            if (count == mines::kDifficultyCount) reader.fail_at(at, "expected an array of length 3");
            result.values[count++] = Codec<T>::read(reader);
        }
        if (count != mines::kDifficultyCount) reader.fail_at(at, "expected an array of length 3");
        return result;
    }
    static void write(Writer& writer, const mines::PerDifficulty<T>& array) {
        writer.begin_array();
        for (const T& value : array.values) Codec<T>::write(writer, value);
        writer.end_array();
    }
};

template <>
struct qel_json::Enum<mines::Difficulty> {
    static constexpr EnumForm form = EnumForm::Name;
    static constexpr std::array<EnumValue<mines::Difficulty>, 3> values{{
        {mines::Difficulty::Easy, "Easy"},
        {mines::Difficulty::Medium, "Medium"},
        {mines::Difficulty::Hard, "Hard"},
    }};
};
