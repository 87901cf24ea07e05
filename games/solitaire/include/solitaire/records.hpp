#pragma once
// The settings ("solitaire.settings") and the statistics ("solitaire.stats") documents. The
// statistics keep one value per draw mode in arrays of exactly two elements, Turn One first; the
// streak is shared by both modes.

#include "qel_json/codec.hpp"
#include "solitaire/cards.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace solitaire {

struct Settings {
    bool sounds = true;
    bool vibrations = true;
    bool instructions_shown = false;
    // Every new deal comes from the winnable-deal search.
    bool winnable = true;

    // Without "sounds" or "winnable" those switches are on; without either of the other two the
    // document is unreadable.
    static constexpr auto json_record() {
        return qel_json::record(qel_json::defaulted("sounds", &Settings::sounds),
                                qel_json::required("vibrations", &Settings::vibrations),
                                qel_json::required("instructions_shown", &Settings::instructions_shown),
                                qel_json::defaulted("winnable", &Settings::winnable));
    }
    friend bool operator==(const Settings&, const Settings&) = default;
};

// One value per draw mode, stored as an array of exactly two.
template <class T>
struct PerMode {
    std::array<T, 2> values{};

    T& operator[](DrawMode mode) { return values[static_cast<std::size_t>(mode)]; }
    const T& operator[](DrawMode mode) const { return values[static_cast<std::size_t>(mode)]; }
    friend bool operator==(const PerMode&, const PerMode&) = default;
};

struct Stats {
    PerMode<std::uint32_t> played;
    PerMode<std::uint32_t> won;
    // Null while no game of that mode was won.
    PerMode<std::optional<double>> best_time;
    PerMode<std::int64_t> best_score;
    std::uint32_t streak = 0;
    std::uint32_t best_streak = 0;

    // Counts a won game; true when its time beats the mode's best (an equal time does not).
    bool count_win(DrawMode mode, std::int64_t score, double elapsed);
    // Counts an unfinished game as played and ends the streak.
    void count_abandoned(DrawMode mode);
    void reset();

    static constexpr auto json_record() {
        return qel_json::record(
            qel_json::required("played", &Stats::played), qel_json::required("won", &Stats::won),
            qel_json::required("best_time", &Stats::best_time), qel_json::required("best_score", &Stats::best_score),
            qel_json::required("streak", &Stats::streak), qel_json::required("best_streak", &Stats::best_streak));
    }
    friend bool operator==(const Stats&, const Stats&) = default;
};

}  // namespace solitaire

template <class T>
struct qel_json::Codec<solitaire::PerMode<T>> {
    static solitaire::PerMode<T> read(Reader& reader) {
        solitaire::PerMode<T> result;
        read_exactly(reader, 2, [&](std::size_t i) { result.values[i] = Codec<T>::read(reader); });
        return result;
    }
    static void write(Writer& writer, const solitaire::PerMode<T>& per_mode) {
        writer.begin_array();
        for (const T& value : per_mode.values) Codec<T>::write(writer, value);
        writer.end_array();
    }
};
