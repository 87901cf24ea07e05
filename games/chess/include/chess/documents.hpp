#pragma once

// The chess game's documents in the preference store, each one compact JSON text:
//   the saved game (one per play mode): null, or {"players","pace","remaining","moves","end"};
//   the settings: the game kit's {"sounds","vibrations","instructions_shown"};
//   the board-turn option: true or false.
// Written with every member every time, in that order, whole clock values with ".0" (300.0), the
// enumerations by name. Read strictly: members in any order, unknown ones skipped, a repeated or a
// missing required member, a wrong type, an unknown name (letter case counts) or trailing text make
// the whole document unreadable. A missing "end" or "winner" means none; a missing "sounds" on.
// Whether a readable saved game can be resumed is `Game::from_saved`'s question.

#include "chess/model.hpp"
#include "gamekit/settings.hpp"
#include "qel_json/codec.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chess {

// The saved game played while the home screen's player filter is off, with it on for two players,
// and with it on for one.
inline constexpr std::string_view kDesktopKey = "chess.desktop.v1";
inline constexpr std::string_view kLocalKey = "chess.local.v1";
inline constexpr std::string_view kSoloKey = "chess.solo.v1";
inline constexpr std::string_view kSettingsKey = "chess.settings";
inline constexpr std::string_view kFlipKey = "chess.flip";

// The two clocks, White then Black, in seconds: an array of exactly two numbers.
struct Clocks {
    std::array<double, 2> seconds{0.0, 0.0};
    friend bool operator==(const Clocks&, const Clocks&) = default;
};

struct Saved {
    std::uint64_t players = 1;
    Pace pace = Pace::Untimed;
    Clocks remaining;
    std::vector<std::string> moves;
    std::optional<End> end;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("players", &Saved::players),
                                qel_json::required("pace", &Saved::pace),
                                qel_json::required("remaining", &Saved::remaining),
                                qel_json::required("moves", &Saved::moves), qel_json::defaulted("end", &Saved::end));
    }
    friend bool operator==(const Saved&, const Saved&) = default;
};

// "Untimed", "Blitz", "Rapid"; "Mate" … "Agreement".
std::string_view pace_name(Pace pace);
std::string_view reason_name(Reason reason);

// The saved-game document: "null" for no game. Fails only on a move text that is not UTF-8, which no
// game writes.
std::expected<std::string, qel_json::Error> write_saved(const std::optional<Saved>& saved);
std::expected<std::optional<Saved>, qel_json::Error> read_saved(std::string_view text);

std::string write_settings(const gamekit::GameSettings& settings);
std::expected<gamekit::GameSettings, qel_json::Error> read_settings(std::string_view text);

std::string write_flip(bool flip);
std::expected<bool, qel_json::Error> read_flip(std::string_view text);

}  // namespace chess

template <>
struct qel_json::Codec<chess::Clocks> {
    static chess::Clocks read(Reader& reader);
    static void write(Writer& writer, const chess::Clocks& clocks);
};

template <>
struct qel_json::Enum<chess::Pace> {
    static constexpr EnumForm form = EnumForm::Name;
    static constexpr std::array<EnumValue<chess::Pace>, 3> values{{
        {chess::Pace::Untimed, "Untimed"},
        {chess::Pace::Blitz, "Blitz"},
        {chess::Pace::Rapid, "Rapid"},
    }};
};

template <>
struct qel_json::Enum<chess::Reason> {
    static constexpr EnumForm form = EnumForm::Name;
    static constexpr std::array<EnumValue<chess::Reason>, 10> values{{
        {chess::Reason::Mate, "Mate"},
        {chess::Reason::Stalemate, "Stalemate"},
        {chess::Reason::Dead, "Dead"},
        {chess::Reason::Repetition, "Repetition"},
        {chess::Reason::Fifty, "Fifty"},
        {chess::Reason::Fivefold, "Fivefold"},
        {chess::Reason::SeventyFive, "SeventyFive"},
        {chess::Reason::Flag, "Flag"},
        {chess::Reason::Resigned, "Resigned"},
        {chess::Reason::Agreement, "Agreement"},
    }};
};

// {"winner": 0, 1 or null, "reason": name}; "winner" may be left out.
template <>
struct qel_json::Codec<chess::End> {
    static chess::End read(Reader& reader);
    static void write(Writer& writer, const chess::End& end);
};
