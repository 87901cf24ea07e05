// In a language with digits of its own (Arabic), a screen writes all its numbers in one system:
// where the game shows counters in plain decimal, its localised texts' numbers are plain decimal
// too; where every number goes through the language, the texts written in the catalogs do as well.
// Each game decides once, for all its screens (board, cards, instructions, accessible names).

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "basketball/art.hpp"
#include "basketball/model.hpp"
#include "basketball/texts.hpp"
#include "breakout/texts.hpp"
#include "charades/texts.hpp"
#include "flipside/rules.hpp"
#include "flipside/texts.hpp"
#include "fruitduel/draw.hpp"
#include "fruitduel/texts.hpp"
#include "gamekit/texts.hpp"
#include "impostor/model.hpp"
#include "impostor/texts.hpp"
#include "mines/model.hpp"
#include "mines/texts.hpp"
#include "moles/model.hpp"
#include "moles/texts.hpp"
#include "paintfight/model.hpp"
#include "paintfight/texts.hpp"
#include "pipes/model.hpp"
#include "pipes/texts.hpp"
#include "pool/model.hpp"
#include "pool/play.hpp"
#include "pool/texts.hpp"
#include "qel_localization/fluent_ast.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_test/fresh_thread.hpp"
#include "quindle/built_games.hpp"
#include "shipped_catalogs.hpp"
#include "solitaire/texts.hpp"
#include "sudoku/screen.hpp"
#include "sudoku/texts.hpp"
#include "tictactoe/model.hpp"
#include "tictactoe/texts.hpp"
#include "twentyfortyeight/texts.hpp"

namespace quindle {
namespace {

// The digits a game writes its numbers in, on every screen of it.
enum class System {
    // 0-9 whatever the language: a counter of the game is plain decimal.
    Plain,
    // The language's own, as the number formatter writes them.
    Language,
};

// Every package whose catalog the program ships. A game whose board or cards show a counter in plain
// decimal (a score, a clock, a count) writes all its numbers so; the others pass every number to the
// language. The kit's texts with numbers in them (the arena keys) are shown by arena games, and the
// shell and the framework write their few numbers through the language.
const std::map<std::string_view, System>& systems() {
    static const std::map<std::string_view, System> table = {
        {"basketball", System::Language},
        {"blockblast", System::Plain},
        {"breakout", System::Plain},
        {"buttonsoccer", System::Language},
        {"charades", System::Plain},
        {"chess", System::Plain},
        {"dotsboxes", System::Language},
        {"flipside", System::Plain},
        {"fruitduel", System::Language},
        {"fruitmerge", System::Language},
        {"impostor", System::Language},
        {"matchthree", System::Plain},
        {"memory", System::Language},
        {"mines", System::Plain},
        {"minigolf", System::Language},
        {"moles", System::Language},
        {"paintfight", System::Language},
        {"pipes", System::Plain},
        {"pool", System::Language},
        {"samething", System::Language},
        {"sirtet", System::Plain},
        {"snakes", System::Language},
        {"solitaire", System::Plain},
        {"sudoku", System::Plain},
        {"tictactoe", System::Language},
        {"twentyfortyeight", System::Plain},
        {"gamekit", System::Language},
        {"quindle-shell", System::Language},
        {"qel-localization", System::Language},
        {"qel-piece-tollivar", System::Language},
    };
    return table;
}

std::string resolved(const qel_localization_ui::LocalizedText& text) { return qel_localization_ui::resolve(text); }

// The digits 0 to 9 as the current language writes them.
std::array<std::string, 10> language_digits() {
    std::array<std::string, 10> digits;
    for (int d = 0; d < 10; ++d) {
        digits[d] = qel_localization::without_isolation_marks(
            resolved(qel_localization_ui::localized(gamekit::catalog(), "party_count").arg("n", std::int64_t{d})));
    }
    return digits;
}

enum class Found { None, Plain, Language, Both };

void PrintTo(Found found, std::ostream* out) {
    static constexpr const char* kNames[] = {"no digits", "0-9", "the language's digits", "both systems"};
    *out << kNames[static_cast<int>(found)];
}

Found digits_of(std::string_view text, const std::array<std::string, 10>& own) {
    bool plain = false;
    bool language = false;
    for (char c : text) plain = plain || (c >= '0' && c <= '9');
    for (const std::string& digit : own) language = language || text.find(digit) != std::string_view::npos;
    return plain && language ? Found::Both : plain ? Found::Plain : language ? Found::Language : Found::None;
}

Found expected(System system) { return system == System::Plain ? Found::Plain : Found::Language; }

// The languages of the program whose numbers are not written 0-9.
std::vector<std::string_view> languages_with_own_digits() {
    std::vector<std::string_view> found;
    for (std::string_view locale : test_support::program_locales()) {
        qel_localization::set_locale(locale);
        if (language_digits()[7] != "7") found.push_back(locale);
    }
    qel_localization::set_locale("en");
    return found;
}

// The text a catalog writes itself, beside its placeables: the text elements of a pattern, its
// variants' patterns and any string literal.
void written_texts(const qel_localization::fluent::Pattern& pattern, std::vector<std::string>& out);

void written_texts(const qel_localization::fluent::Expression& expression, std::vector<std::string>& out) {
    namespace fluent = qel_localization::fluent;
    if (const auto* literal = std::get_if<fluent::StringLiteral>(&expression.node)) {
        out.push_back(literal->value);
    } else if (const auto* select = std::get_if<fluent::SelectExpression>(&expression.node)) {
        for (const fluent::Variant& variant : select->variants) written_texts(*variant.value, out);
    } else if (const auto* inner = std::get_if<fluent::PlaceableExpression>(&expression.node)) {
        written_texts(*inner->inner, out);
    }
}

void written_texts(const qel_localization::fluent::Pattern& pattern, std::vector<std::string>& out) {
    namespace fluent = qel_localization::fluent;
    for (const auto& element : pattern.elements) {
        if (const auto* text = std::get_if<fluent::TextElement>(&element)) {
            out.push_back(text->value);
        } else {
            written_texts(std::get<fluent::Placeable>(element).expression, out);
        }
    }
}

TEST(DigitsOfAScreen, EveryGameDecidesItsDigits) {
    for (const gamekit::GameDescriptor* game : built_games()) EXPECT_TRUE(systems().contains(game->id)) << game->id;
}

// What the catalogs write in their own words (rules, instructions, options) is in the digits of the
// screens that show it, in every language with digits of its own.
TEST(DigitsOfAScreen, WhatTheCatalogsWriteIsInTheDigitsOfTheirGame) {
    qel_test::on_fresh_thread([] {
        const std::vector<std::string_view> languages = languages_with_own_digits();
        EXPECT_FALSE(languages.empty()) << "Arabic writes its own digits";
        for (std::string_view locale : languages) {
            qel_localization::set_locale(locale);
            const std::array<std::string, 10> own = language_digits();
            for (const test_support::ShippedCatalog& shipped : test_support::shipped_catalogs()) {
                const auto system = systems().find(shipped.package);
                ASSERT_NE(system, systems().end()) << shipped.package;
                for (const qel_localization::CatalogEntry& entry : shipped.entries) {
                    if (entry.locale != locale) continue;
                    const auto parsed = qel_localization::fluent::parse(entry.source);
                    for (const qel_localization::fluent::Message& message : parsed.resource->messages) {
                        std::vector<std::string> texts;
                        if (message.value) written_texts(*message.value, texts);
                        for (const auto& attribute : message.attributes) written_texts(attribute.value, texts);
                        for (const std::string& text : texts) {
                            const Found found = digits_of(text, own);
                            if (found == Found::None) continue;
                            EXPECT_EQ(found, expected(system->second))
                                << locale << " " << shipped.package << " " << message.id << ": " << text;
                        }
                    }
                }
            }
        }
        qel_localization::set_locale("en");
    });
}

// What each screen shows with numbers in it, as its texts, counters and drawings give them.
struct Screen {
    const char* name;
    std::string_view game;
    std::function<std::vector<std::string>()> texts;
};

std::vector<std::string> drawn_texts(const qel_pieces::canvas::Painter& painter) {
    std::vector<std::string> found;
    for (const qel_pieces::canvas::DrawCommand& command : painter.commands) {
        if (const auto* text = command.get_if<qel_pieces::canvas::DrawText>()) found.push_back(text->text);
    }
    return found;
}

std::vector<Screen> screens() {
    return {
        {"sudoku board", "sudoku",
         [] {
             // The board's digits and the keypad are the digits 1 to 9 as such; a screen reader
             // reads the cells and keys beside them.
             return std::vector<std::string>{resolved(sudoku::hint_label(sudoku::Difficulty::Medium, 3)),
                                             sudoku::time_text(17),
                                             "1",
                                             "9",
                                             resolved(sudoku::cell_label(1, 9)),
                                             resolved(sudoku::key_label(7))};
         }},
        {"pipes board", "pipes",
         [] {
             const pipes::Board board = pipes::Board::create(5, 7);
             const pipes::Flood flood = board.flood();
             return std::vector<std::string>{pipes::moves_text(board), pipes::connected_text(board, flood),
                                             pipes::selection_text(board, 8), pipes::best_text(12)};
         }},
        {"flipside board", "flipside",
         [] {
             const flipside::Board board = flipside::Board::start();
             return std::vector<std::string>{flipside::count_text(board.black), flipside::count_text(board.white),
                                             flipside::selection_description(board, 19),
                                             resolved(flipside::final_score(board))};
         }},
        {"mines settings and board picker", "mines",
         [] {
             const mines::Board board = mines::Board::create(9, 9, 10, 1);
             return std::vector<std::string>{resolved(mines::record_line(3, 7)), mines::time_text(65),
                                             resolved(mines::board_detail({9, 9, 10})), mines::mines_left_text(board)};
         }},
        {"solitaire settings and win cards", "solitaire",
         [] {
             return std::vector<std::string>{resolved(solitaire::stats_line(solitaire::DrawMode::One, 3, 7)),
                                             resolved(solitaire::stats_line(solitaire::DrawMode::Three, 0, 2)),
                                             solitaire::time_text(3725), resolved(solitaire::record_text(3, 7, 2)),
                                             "42"};
         }},
        {"2048 board", "twentyfortyeight",
         [] {
             return std::vector<std::string>{resolved(twentyfortyeight::undo_label(3)), "2048", "1234"};
         }},
        {"breakout level card", "breakout",
         [] {
             return std::vector<std::string>{resolved(breakout::level_clear(3)), "1250"};
         }},
        {"charades deck list and settings card", "charades",
         [] {
             // Beside the rounds played, a plain decimal count.
             std::vector<std::string> texts{"3", resolved(charades::deck_meta(120, 0)),
                                            resolved(charades::deck_meta(1, 14))};
             for (std::uint32_t seconds : {30u, 60u, 90u, 120u}) texts.push_back(resolved(charades::seconds(seconds)));
             return texts;
         }},
        {"pool table", "pool",
         [] {
             const pool::ScreenState state = pool::make_state(pool::Game::create(2, 5));
             return std::vector<std::string>{
                 resolved(pool::group_caption(0)), resolved(pool::group_caption(1)),
                 resolved(pool::count_text(15)),   resolved(pool::player_name(state.game, 0)),
                 pool::status_text(state),         resolved(pool::rules())};
         }},
        {"whack-a-mole field", "moles",
         [] {
             const moles::Match match = moles::Match::create(2, 9, {1, 2, 0, 0});
             return std::vector<std::string>{resolved(moles::count_text(17)), resolved(moles::text("party_moles_race")),
                                             moles::status_text(match), moles::series_text(match, 0),
                                             resolved(moles::rules())};
         }},
        {"tic-tac-toe board and rules", "tictactoe",
         [] {
             const tictactoe::Match match = tictactoe::Match::create(2, {1, 2, 0, 0});
             return std::vector<std::string>{resolved(tictactoe::rules()), tictactoe::status_text(match),
                                             resolved(tictactoe::wins_count(2)), tictactoe::selection_text(match, 4)};
         }},
        {"basketball court and rules", "basketball",
         [] {
             qel_pieces::canvas::Painter painter;
             basketball::draw_court_art(painter, basketball::new_game(2, basketball::Difficulty::Medium), std::nullopt,
                                        std::nullopt, 360);
             std::vector<std::string> texts = drawn_texts(painter);
             texts.push_back(resolved(basketball::rules()));
             return texts;
         }},
        {"paint fight arena and rules", "paintfight",
         [] {
             const paintfight::Game game = paintfight::Game::create(2);
             return std::vector<std::string>{resolved(paintfight::rules()), resolved(gamekit::label_arena_controls()),
                                             paintfight::status_text(game), resolved(paintfight::share_text(12.5)),
                                             resolved(paintfight::seat_name(game, 1))};
         }},
        {"fruit duel board and rules", "fruitduel",
         [] {
             qel_pieces::canvas::Painter painter;
             fruitduel::Game game = fruitduel::Game::new_match(2, 3);
             game.scores[0] = 7;
             fruitduel::draw_board(painter, game, {}, 400, 700);
             std::vector<std::string> texts = drawn_texts(painter);
             texts.push_back(resolved(fruitduel::rules_text()));
             return texts;
         }},
        {"impostor cards", "impostor",
         [] {
             const impostor::Game game = impostor::Game::new_game(4, 7);
             return std::vector<std::string>{resolved(impostor::text("impostor_clues")), impostor::player_name(game, 2),
                                             resolved(impostor::numbered_player(3))};
         }},
    };
}

TEST(DigitsOfAScreen, InArabicEveryNumberOfAScreenIsInOneSystem) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("ar");
        const std::array<std::string, 10> own = language_digits();
        for (const Screen& screen : screens()) {
            const System system = systems().at(screen.game);
            bool any = false;
            for (const std::string& text : screen.texts()) {
                const Found found = digits_of(text, own);
                if (found == Found::None) continue;
                any = true;
                EXPECT_EQ(found, expected(system)) << screen.name << ": " << text;
            }
            EXPECT_TRUE(any) << screen.name << " shows no number";
        }
        qel_localization::set_locale("en");
    });
}

// The plural form still follows the number where the catalog reads a plain decimal text as one.
TEST(DigitsOfAScreen, APlainDecimalCountStillChoosesItsPluralForm) {
    qel_test::on_fresh_thread([] {
        auto shown = [](const qel_localization_ui::LocalizedText& text) {
            return qel_localization::without_isolation_marks(resolved(text));
        };
        qel_localization::set_locale("ru");
        EXPECT_EQ(shown(charades::seconds(30)), "30 секунд");
        EXPECT_EQ(shown(charades::seconds(120)), "120 секунд");
        EXPECT_EQ(shown(charades::deck_meta(21, 3)), "21 карточка · Рекорд 3");
        EXPECT_EQ(shown(charades::deck_meta(120, 0)), "120 карточек · Рекорд 0");
        EXPECT_EQ(shown(mines::board_detail({9, 9, 22})), "9 × 9 · 22 мины");
        qel_localization::set_locale("ar");
        EXPECT_EQ(shown(charades::seconds(60)), "60 ثانية");
        EXPECT_EQ(shown(charades::deck_meta(2, 0)), "بطاقتان · الأفضل 0");
        EXPECT_EQ(shown(mines::board_detail({9, 9, 1})), "9 × 9 · لغم واحد");
        qel_localization::set_locale("de");
        EXPECT_EQ(shown(charades::deck_meta(1, 5)), "1 Karte · Bestwert 5");
        qel_localization::set_locale("en");
    });
}

}  // namespace
}  // namespace quindle
