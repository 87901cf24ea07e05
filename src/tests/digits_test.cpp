// In a language with digits of its own (Arabic), a screen writes all its numbers in one system:
// where the game shows counters in plain decimal, its localised texts' numbers are plain decimal
// too; where every number goes through the language, the texts written in the catalogs do as well.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "charades/texts.hpp"
#include "flipside/rules.hpp"
#include "flipside/texts.hpp"
#include "moles/model.hpp"
#include "moles/texts.hpp"
#include "pipes/model.hpp"
#include "pipes/texts.hpp"
#include "pool/model.hpp"
#include "pool/play.hpp"
#include "pool/texts.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_test/fresh_thread.hpp"
#include "sudoku/screen.hpp"
#include "sudoku/texts.hpp"

namespace quindle {
namespace {

enum class Digits { None, Western, ArabicIndic, Mixed };

void PrintTo(Digits digits, std::ostream* out) {
    static constexpr const char* kNames[] = {"no digits", "0-9", "Arabic-Indic", "both systems"};
    *out << kNames[static_cast<int>(digits)];
}

// The digit systems a text uses: 0-9, and U+0660-U+0669 (two bytes, 0xD9 0xA0 to 0xD9 0xA9).
Digits digits_of(std::string_view text) {
    bool western = false;
    bool arabic = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= '0' && byte <= '9') western = true;
        if (byte == 0xD9 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0xA0 && next <= 0xA9) arabic = true;
        }
    }
    return western && arabic ? Digits::Mixed : western ? Digits::Western : arabic ? Digits::ArabicIndic : Digits::None;
}

std::string resolved(const qel_localization_ui::LocalizedText& text) { return qel_localization_ui::resolve(text); }

// What each screen shows with numbers in it, as its texts and counters give them.
struct Screen {
    const char* name;
    // The one system all of them are in.
    Digits digits;
    std::function<std::vector<std::string>()> texts;
};

std::vector<Screen> screens() {
    return {
        {"sudoku board", Digits::Western,
         [] {
             // The board's digits and the keypad are the digits 1 to 9 as such.
             return std::vector<std::string>{resolved(sudoku::hint_label(sudoku::Difficulty::Medium, 3)),
                                             sudoku::time_text(17), "1", "9"};
         }},
        {"pipes board", Digits::Western,
         [] {
             const pipes::Board board = pipes::Board::create(5, 7);
             const pipes::Flood flood = board.flood();
             return std::vector<std::string>{pipes::moves_text(board), pipes::connected_text(board, flood),
                                             pipes::selection_text(board, 8), pipes::best_text(12)};
         }},
        {"flipside board", Digits::Western,
         [] {
             const flipside::Board board = flipside::Board::start();
             return std::vector<std::string>{flipside::count_text(board.black), flipside::count_text(board.white),
                                             flipside::selection_description(board, 19),
                                             resolved(flipside::final_score(board))};
         }},
        {"pool table", Digits::ArabicIndic,
         [] {
             const pool::ScreenState state = pool::make_state(pool::Game::create(2, 5));
             return std::vector<std::string>{
                 resolved(pool::group_caption(0)), resolved(pool::group_caption(1)),
                 resolved(pool::count_text(15)),   resolved(pool::player_name(state.game, 0)),
                 pool::status_text(state),         resolved(pool::rules())};
         }},
        {"whack-a-mole field", Digits::ArabicIndic,
         [] {
             const moles::Match match = moles::Match::create(2, 9, {1, 2, 0, 0});
             return std::vector<std::string>{resolved(moles::count_text(17)), resolved(moles::text("party_moles_race")),
                                             moles::status_text(match), moles::series_text(match, 0),
                                             resolved(moles::rules())};
         }},
        {"charades settings card", Digits::Western,
         [] {
             // Beside the rounds played, a plain decimal count.
             std::vector<std::string> texts{"3"};
             for (std::uint32_t seconds : {30u, 60u, 90u, 120u}) texts.push_back(resolved(charades::seconds(seconds)));
             return texts;
         }},
    };
}

TEST(DigitsOfAScreen, InArabicEveryNumberOfAScreenIsInOneSystem) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("ar");
        for (const Screen& screen : screens()) {
            bool any = false;
            for (const std::string& text : screen.texts()) {
                const Digits found = digits_of(text);
                if (found == Digits::None) continue;
                any = true;
                EXPECT_EQ(found, screen.digits) << screen.name << ": " << text;
            }
            EXPECT_TRUE(any) << screen.name << " shows no number";
        }
        qel_localization::set_locale("en");
    });
}

// The plural form still follows the number where the catalog reads a plain decimal text as one.
TEST(DigitsOfAScreen, APlainDecimalCountStillChoosesItsPluralForm) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("ru");
        EXPECT_EQ(qel_localization::without_isolation_marks(resolved(charades::seconds(30))), "30 секунд");
        EXPECT_EQ(qel_localization::without_isolation_marks(resolved(charades::seconds(120))), "120 секунд");
        qel_localization::set_locale("ar");
        EXPECT_EQ(qel_localization::without_isolation_marks(resolved(charades::seconds(60))), "60 ثانية");
        qel_localization::set_locale("en");
    });
}

}  // namespace
}  // namespace quindle
