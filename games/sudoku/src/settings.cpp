#include "sudoku/settings.hpp"

#include <string>

#include "gamekit/documents.hpp"
#include "sudoku/texts.hpp"
#include "sudoku/variant_names.hpp"

namespace sudoku {

namespace {

constexpr std::array<std::string_view, 5> kDigitFontNames = {"Atkinson", "B612", "Lexend", "VarelaRound",
                                                             "LibreBaskerville"};
constexpr std::array<std::string_view, 5> kDigitFontFamilies = {"Atkinson Hyperlegible Next", "B612", "Lexend",
                                                                "Varela Round", "Libre Baskerville"};

}  // namespace

std::string_view digit_font_name(DigitFont font) {
    auto index = static_cast<std::size_t>(font);
    return index < kDigitFontNames.size() ? kDigitFontNames[index] : std::string_view{};
}

std::string_view digit_font_family(DigitFont font) {
    auto index = static_cast<std::size_t>(font);
    // A font the table does not know draws in the first one rather than in no family at all.
    return kDigitFontFamilies[index < kDigitFontFamilies.size() ? index : 0];
}

bool reset_records() {
    bool removed = gamekit::remove_save(kRecordsKey);
    gamekit::notify_reset(kRecordsKey);
    return removed;
}

std::vector<std::pair<Difficulty, qel_localization_ui::LocalizedText>> difficulty_options(
    const std::array<Difficulty, 4>& difficulties) {
    std::vector<std::pair<Difficulty, qel_localization_ui::LocalizedText>> options;
    options.reserve(difficulties.size());
    for (Difficulty difficulty : difficulties) options.emplace_back(difficulty, difficulty_label(difficulty));
    return options;
}

}  // namespace sudoku

namespace qel_json {

using sudoku::BestTimes;
using sudoku::DigitFont;

DigitFont Codec<DigitFont>::read(Reader& reader) {
    return static_cast<DigitFont>(sudoku::detail::read_variant_name(reader, sudoku::kDigitFontNames));
}

void Codec<DigitFont>::write(Writer& writer, DigitFont font) {
    std::string_view name = sudoku::digit_font_name(font);
    if (name.empty()) {
        writer.fail("a digit font has no name (" + std::to_string(static_cast<unsigned>(font)) + ")");
        return;
    }
    writer.string(name);
}

BestTimes Codec<BestTimes>::read(Reader& reader) {
    std::size_t at = reader.value_offset();
    BestTimes best{};
    reader.begin_array();
    std::size_t count = 0;
    while (reader.next_element()) {
        if (count == best.size()) reader.fail_at(at, "expected exactly four best times");
        best[count++] = reader.read_integer<std::uint64_t>();
    }
    if (count != best.size()) reader.fail_at(at, "expected exactly four best times");
    return best;
}

void Codec<BestTimes>::write(Writer& writer, const BestTimes& best) {
    writer.begin_array();
    for (std::uint64_t seconds : best) writer.unsigned_integer(seconds);
    writer.end_array();
}

}  // namespace qel_json
