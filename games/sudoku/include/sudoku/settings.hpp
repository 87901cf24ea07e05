#pragma once
// The game's settings ("sudoku.settings") and records ("sudoku.records"), and the digit font the
// board draws its digits with. Both documents are compact JSON objects read as strictly as the saved
// game; in the settings only "sounds" (true) and "digit_font" (Atkinson) may be missing.

#include "sudoku/save.hpp"
#include "qel_json/codec.hpp"
#include "qel_localization_ui/localized.hpp"
#include "sudoku/model.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace sudoku {

enum class DigitFont : std::uint8_t { Atkinson = 0, B612 = 1, Lexend = 2, VarelaRound = 3, LibreBaskerville = 4 };
inline constexpr std::array<DigitFont, 5> kDigitFonts = {DigitFont::Atkinson, DigitFont::B612, DigitFont::Lexend,
                                                         DigitFont::VarelaRound, DigitFont::LibreBaskerville};

}  // namespace sudoku

// The font's stored name ("VarelaRound"); also read from an object whose only member is the name
// with a null value. A family name ("Varela Round") does not read.
template <>
struct qel_json::Codec<sudoku::DigitFont> {
    static sudoku::DigitFont read(Reader& reader);
    static void write(Writer& writer, sudoku::DigitFont font);
};

// Exactly four integers.
template <>
struct qel_json::Codec<sudoku::BestTimes> {
    static sudoku::BestTimes read(Reader& reader);
    static void write(Writer& writer, const sudoku::BestTimes& best);
};

namespace sudoku {

inline constexpr std::string_view kSettingsKey = "sudoku.settings";
inline constexpr std::string_view kRecordsKey = "sudoku.records";

// The stored name of the font ("VarelaRound").
std::string_view digit_font_name(DigitFont font);
// The family the board draws digits with and the settings list ("Varela Round").
std::string_view digit_font_family(DigitFont font);

struct Settings {
    bool sounds = true;
    bool vibrations = true;
    Difficulty default_difficulty = Difficulty::Medium;
    bool instructions_shown = false;
    DigitFont digit_font = DigitFont::Atkinson;

    // What the game uses when nothing readable is stored: the program-wide feedback switches,
    // instructions not shown yet, Medium and Atkinson.
    static Settings defaults(bool sounds, bool vibrations) {
        return Settings{sounds, vibrations, Difficulty::Medium, false, DigitFont::Atkinson};
    }

    static constexpr auto json_record() {
        return qel_json::record(qel_json::defaulted("sounds", &Settings::sounds),
                                qel_json::required("vibrations", &Settings::vibrations),
                                qel_json::required("default_difficulty", &Settings::default_difficulty),
                                qel_json::required("instructions_shown", &Settings::instructions_shown),
                                qel_json::defaulted("digit_font", &Settings::digit_font))
            .accept_array();
    }
    friend bool operator==(const Settings&, const Settings&) = default;
};

struct Records {
    BestTimes best{};
    std::uint64_t solved = 0;

    // The records a game carries.
    static Records from_game(const Game& game) { return Records{game.best, game.solved}; }

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("best", &Records::best),
                                qel_json::required("solved", &Records::solved))
            .accept_array();
    }
    friend bool operator==(const Records&, const Records&) = default;
};

// Forgets the stored records and has an open sudoku screen forget its own (its reset hook), so that
// they are not written back. True when no records are left stored.
bool reset_records();

// Each difficulty with its label ("Easy"), in the order given.
std::vector<std::pair<Difficulty, qel_localization_ui::LocalizedText>> difficulty_options(
    const std::array<Difficulty, 4>& difficulties);

}  // namespace sudoku
