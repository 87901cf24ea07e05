#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fixtures.hpp"
#include "gamekit/documents.hpp"
#include "qel_part_preferences/file.hpp"
#include "solitaire/save.hpp"
#include "solitaire/storage.hpp"
#include "solitaire/table_code.hpp"
#include "gamekit_testing/store.hpp"

namespace solitaire {
namespace {

using testing::game_on;
using testing::suit_run;

constexpr const char* kSortedDeal = "0A,1BC,2DEF,3GHIJ,4KLMNO,5PQRSTU,6VWXYZab;cdefghijklmnopqrstuvwxyz;;,,,";
constexpr const char* kWonCode = "0,0,0,0,0,0,0;;;ABCDEFGHIJKLM,NOPQRSTUVWXYZ,abcdefghijklm,nopqrstuvwxyz";

Table sorted_deal() {
    Table table;
    Card next = 0;
    for (std::size_t c = 0; c < 7; ++c) {
        for (std::size_t i = 0; i <= c; ++i) table.columns[c].push_back(next++);
        table.face_down[c] = static_cast<std::uint8_t>(c);
    }
    while (next < 52) table.stock.push_back(next++);
    return table;
}

Table won_table() {
    Table table;
    for (std::uint8_t suit = 0; suit < 4; ++suit) table.foundations[suit] = suit_run(suit, 0, 12);
    return table;
}

std::string swap_text(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Every transfer the rules allow now, then the draw when there is something to turn.
std::vector<Move> allowed_moves(const Game& game) {
    std::vector<Move> moves;
    std::vector<Pile> sources = {Pile::waste()};
    std::vector<Pile> targets;
    for (std::uint32_t i = 0; i < 4; ++i) {
        sources.push_back(Pile::foundation(i));
        targets.push_back(Pile::foundation(i));
    }
    for (std::uint32_t i = 0; i < 7; ++i) {
        sources.push_back(Pile::column(i));
        targets.push_back(Pile::column(i));
    }
    for (Pile from : sources) {
        for (Pile to : targets) {
            for (std::uint32_t count = 1; count <= 13; ++count) {
                if (is_legal(game, from, count, to)) moves.push_back(Transfer{from, to, count});
            }
        }
    }
    if (!game.table.stock.empty() || !game.table.waste.empty()) moves.push_back(Draw{});
    return moves;
}

// A game of seeded random moves.
Game random_play(std::uint64_t seed, std::size_t count, DrawMode mode) {
    Game game = game_on(deal(seed), mode);
    std::uint64_t state = seed;
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<Move> moves = allowed_moves(game);
        if (moves.empty()) break;
        EXPECT_TRUE(game.apply(moves[splitmix_next(state) % moves.size()]));
    }
    return game;
}

TEST(TableCode, EncodesTheExamplesAndReadsThemBack) {
    EXPECT_EQ(encode_table(sorted_deal()), kSortedDeal);
    EXPECT_EQ(encode_table(won_table()), kWonCode);
    EXPECT_EQ(decode_table(kSortedDeal), sorted_deal());
    EXPECT_EQ(decode_table(kWonCode), won_table());
    EXPECT_EQ(encode_table(Table{}).substr(0, 14), "0,0,0,0,0,0,0;") << "an empty column is \"0\"";
}

TEST(TableCode, RoundTripsDealsAndPositionsOfPlay) {
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        Table table = deal(seed * 7919);
        EXPECT_EQ(decode_table(encode_table(table)), table) << seed;
        Game game = random_play(seed, 150, seed % 2 ? DrawMode::Three : DrawMode::One);
        EXPECT_TRUE(validate_table(game.table)) << seed;
        EXPECT_EQ(decode_table(encode_table(game.table)), game.table) << seed;
        for (const HistoryEntry& entry : game.history) ASSERT_EQ(decode_table(encode_table(entry.table)), entry.table);
    }
}

TEST(TableCode, CardLetters) {
    struct Case {
        char letter;
        std::optional<Card> card;
    };
    const Case cases[] = {{'A', 0},
                          {'M', 12},
                          {'N', 13},
                          {'Z', 25},
                          {'a', 26},
                          {'z', 51},
                          {'[', {}},
                          {'`', std::nullopt},
                          {'0', std::nullopt},
                          {' ', std::nullopt},
                          {'\xc3', std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(card_from_letter(c.letter), c.card) << c.letter;
        if (c.card) {
            EXPECT_EQ(card_letter(*c.card), c.letter);
        }
    }
    EXPECT_EQ(decode_letters(""), std::vector<Card>{});
    EXPECT_EQ(decode_letters("Az"), (std::vector<Card>{0, 51}));
    EXPECT_EQ(decode_letters("A1"), std::nullopt);
}

TEST(TableCode, RefusesWhatIsNotAValidTable) {
    const std::string deal_code = kSortedDeal;
    struct Case {
        const char* name;
        std::string code;
    };
    const Case cases[] = {
        {"a face-down count but no card", swap_text(kWonCode, "0,0,0,0,0,0,0", "0,0,1,0,0,0,0")},
        {"a lone face-down card", swap_text(deal_code, "0A,", "1A,")},
        {"a count of 7", swap_text(deal_code, "6VWXYZab", "7VWXYZab")},
        {"a column code starting with a letter", swap_text(deal_code, "0A,", "A,")},
        {"an empty column code", swap_text(deal_code, "0A,", ",")},
        {"a count below '0'", swap_text(deal_code, "0A,", "/A,")},
        {"three groups", swap_text(deal_code, ";;", ";")},
        {"five groups", deal_code + ";"},
        {"six column codes", swap_text(kWonCode, "0,0,0,0,0,0,0", "0,0,0,0,0,0")},
        {"eight column codes", swap_text(kWonCode, "0,0,0,0,0,0,0", "0,0,0,0,0,0,0,0")},
        {"three foundation parts", swap_text(kWonCode, "ABCDEFGHIJKLM,", "ABCDEFGHIJKLM")},
        {"five foundation parts", std::string(kWonCode) + ","},
        {"a digit after the count", swap_text(deal_code, "1BC", "1B2")},
        {"a space among the letters", swap_text(deal_code, "cdef", "cd f")},
        {"a bracket", swap_text(deal_code, "cdef", "cd[f")},
        {"a non-ASCII letter", swap_text(deal_code, "cdef", "cd\xc3\xa9")},
        {"a card twice", swap_text(deal_code, "cdef", "cdec")},
        {"51 cards", swap_text(deal_code, "cdef", "cde")},
        {"25 cards in stock and waste", swap_text(swap_text(deal_code, "0A,", "0,"), ";;", ";A;")},
        {"two cards of one colour in a face-up run",
         swap_text(swap_text(kWonCode, "0,", "0ML,"), "ABCDEFGHIJKLM", "ABCDEFGHIJK")},
        {"a rank gap in a face-up run", swap_text(swap_text(kWonCode, "0,0,0,", "0MX,0Y,0Z,"),
                                                  "ABCDEFGHIJKLM,NOPQRSTUVWXYZ", "ABCDEFGHIJKL,NOPQRSTUVW")},
        {"a foundation starting with a two", swap_text(kWonCode, "ABCDEFGHIJKLM", "BCDEFGHIJKLMA")},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_table(c.code), std::nullopt) << c.name << ": " << c.code;

    // Twenty cards cannot form a column whatever their order: at most 6 face down under 13 face up.
    Table twenty = won_table();
    for (std::size_t i = 0; i < 20; ++i) {
        std::vector<Card>& from = twenty.foundations[i / 13];
        twenty.columns[0].push_back(from.back());
        from.pop_back();
    }
    twenty.face_down[0] = 6;
    EXPECT_FALSE(validate_table(twenty));
}

SaveState saved_of(const Game& game) { return SaveState::of(game); }

TEST(SavedGame, RestoresWhatItStored) {
    Game game = random_play(3, 120, DrawMode::Three);
    game.elapsed = 312.25;
    game.proven = true;
    std::string text = *qel_json::write(saved_of(game));
    EXPECT_EQ(text.substr(0, 16), R"({"mode":"Three",)");
    auto read = qel_json::read<SaveState>(text);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(Game::from_save(*read), game);
    EXPECT_EQ(Game::from_save(saved_of(game_on(won_table()))), std::nullopt) << "won must match the table";
    Game won = game_on(won_table());
    won.won = true;
    EXPECT_EQ(Game::from_save(saved_of(won)), won) << "a won game is stored like any other";
}

TEST(SavedGame, FromSaveRefusesWhatNoGameCouldHold) {
    const SaveState good = saved_of(random_play(9, 40, DrawMode::One));
    ASSERT_GE(good.history.size(), 2u);
    struct Case {
        const char* name;
        void (*change)(SaveState&);
        bool accepted;
    };
    const Case cases[] = {
        {"unchanged", [](SaveState&) {}, true},
        {"won while a foundation holds twelve", [](SaveState& s) { s.won = true; }, false},
        {"not won with all four complete", [](SaveState& s) { s.table = kWonCode; }, false},
        {"a score of -1", [](SaveState& s) { s.score = -1; }, false},
        {"an elapsed time of -0.5", [](SaveState& s) { s.elapsed = -0.5; }, false},
        {"an elapsed time of -0.0", [](SaveState& s) { s.elapsed = -0.0; }, true},
        {"an elapsed time that is not a number",
         [](SaveState& s) { s.elapsed = std::numeric_limits<double>::quiet_NaN(); }, false},
        {"a bad table code", [](SaveState& s) { s.table = "0A"; }, false},
        {"one bad history entry", [](SaveState& s) { s.history[1].table.back() = '?'; }, false},
    };
    for (const Case& c : cases) {
        SaveState saved = good;
        c.change(saved);
        EXPECT_EQ(Game::from_save(saved).has_value(), c.accepted) << c.name;
    }
}

TEST(SavedGame, ALongHistoryKeepsItsNewestFiveHundred) {
    SaveState saved = saved_of(game_on(deal(4)));
    for (std::uint32_t i = 0; i < 600; ++i) saved.history.push_back({saved.table, i, i, 0});
    std::optional<Game> game = Game::from_save(saved);
    ASSERT_TRUE(game);
    ASSERT_EQ(game->history.size(), 500u);
    EXPECT_EQ(game->history.front().moves, 100u);
    EXPECT_EQ(game->history.back().moves, 599u);

    saved.history[3].table = "x";
    EXPECT_FALSE(Game::from_save(saved)) << "a bad entry among the dropped ones still refuses the document";
}

TEST(SavedGame, DocumentReadingIsStrict) {
    const std::string head = std::string(R"({"mode":"One","table":")") + kSortedDeal +
                             R"(","score":0,"moves":0,"elapsed":0.0,"recycles":0,"won":false,"proven":false)";
    struct Case {
        const char* name;
        std::string text;
        bool readable;
    };
    const Case cases[] = {
        {"complete", head + R"(,"history":[]})", true},
        {"an extra member", head + R"(,"history":[],"version":3})", true},
        {"the mode written as a variant object",
         std::string(R"({"mode":{"Three":null})") + head.substr(13) + R"(,"history":[]})", true},
        {"history missing", head + "}", false},
        {"a member twice", head + R"(,"history":[],"score":1})", false},
        {"an unknown mode", std::string(R"({"mode":"Two")") + head.substr(13) + R"(,"history":[]})", false},
        {"a history entry of three values", head + R"(,"history":[["x",0,0]]})", false},
        {"a history entry of five values", head + R"(,"history":[["x",0,0,0,0]]})", false},
        {"moves beyond 32 bits", swap_text(head, R"("moves":0)", R"("moves":4294967296)") + R"(,"history":[]})", false},
        {"a negative score", swap_text(head, R"("score":0)", R"("score":-1)") + R"(,"history":[]})", true},
        {"an integer elapsed time", swap_text(head, R"("elapsed":0.0)", R"("elapsed":3)") + R"(,"history":[]})", true},
        {"text after the document", head + R"(,"history":[]} x)", false},
    };
    for (const Case& c : cases) {
        auto read = qel_json::read<StoredGame>(c.text);
        EXPECT_EQ(read.has_value(), c.readable) << c.name << (read ? "" : ": " + read.error().message);
    }
    auto null = qel_json::read<StoredGame>("null");
    ASSERT_TRUE(null);
    EXPECT_FALSE(*null);
}

TEST(SavedGame, StoredThroughTheKit) {
    namespace prefs = qel_part_preferences;
    gamekit::test::StoreFolder folder("solitaire");

    save_game(kGameKey, nullptr);
    EXPECT_EQ(prefs::get("save.solitaire.v1"), std::optional<std::string>("null")) << "a pending deal stores null";
    EXPECT_EQ(load_saved_game(kGameKey), std::nullopt);
    EXPECT_EQ(prefs::get("save.solitaire.v1"), std::optional<std::string>("null")) << "null is no damage";
    EXPECT_FALSE(prefs::get("save.solitaire.v1.unreadable"));

    Game game = random_play(12, 30, DrawMode::One);
    save_game(kGameKey, &game);
    std::optional<SaveState> loaded = load_saved_game(kGameKey);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Game::from_save(*loaded), game);

    const std::string damaged = R"({"mode":"One"})";
    prefs::set("save.solitaire.v1", damaged);
    EXPECT_EQ(load_saved_game(kGameKey), std::nullopt);
    EXPECT_EQ(prefs::get("save.solitaire.v1.unreadable"), std::optional(damaged)) << "set aside, not deleted";
}

}  // namespace
}  // namespace solitaire
