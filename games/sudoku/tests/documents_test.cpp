#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "model_fixture.hpp"
#include "qel_json/codec.hpp"
#include "sudoku/save.hpp"
#include "sudoku/settings.hpp"

namespace sudoku {
namespace {

using namespace testing_support;

// A game with notes, a checkpoint, peer changes and redo entries.
Game played_game() {
    Game game = game_on(Difficulty::Medium, 31);
    std::vector<std::size_t> open = open_cells(game);
    game.notes_mode = true;
    enter_at(game, open[1], 4);
    enter_at(game, open[2], 4);
    game.notes_mode = false;
    game.set_checkpoint();
    enter_at(game, open[0], 4);
    enter_at(game, open[3], game.solution[open[3]]);
    game.undo();
    game.elapsed_secs = 125.9;
    return game;
}

std::string stored_text(const Game& game) { return *qel_json::write(SaveState::from_game(game)); }

// `text` with the first `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(SavedGame, ItsTextReadsBackIntoTheSameGame) {
    Game game = played_game();
    std::string text = stored_text(game);
    EXPECT_EQ(text.find_first_of(" \n"), std::string::npos) << "compact";
    EXPECT_EQ(text.rfind("{\"values\":[", 0), 0u);
    EXPECT_NE(text.find("\"elapsed_secs\":125,"), std::string::npos) << "125.9 s is stored as 125";
    EXPECT_NE(text.find("\"difficulty\":\"Medium\""), std::string::npos);
    EXPECT_NE(text.find("\"cursor\":3}"), std::string::npos) << "the position is the last member";
    ASSERT_LT(game.cursor, game.history.size()) << "the fixture holds a redo entry";

    auto read = qel_json::read<SaveState>(text);
    ASSERT_TRUE(read) << read.error().message;
    Game reopened = game_on(Difficulty::Hard, 5);
    ASSERT_TRUE(reopened.from_save(*read));
    EXPECT_EQ(reopened.history, game.history);
    EXPECT_EQ(reopened.elapsed_secs, 125.0);
    reopened.redo();
    EXPECT_EQ(reopened.values[open_cells(game)[3]], game.solution[open_cells(game)[3]]) << "redo survives";
}

TEST(SavedGame, ReadingRules) {
    const std::string good = stored_text(played_game());
    std::string no_checkpoint_cursor = good;
    std::size_t member = no_checkpoint_cursor.find("\"checkpoint_cursor\":");
    ASSERT_NE(member, std::string::npos);
    no_checkpoint_cursor.erase(member, no_checkpoint_cursor.find(',', member) + 1 - member);
    struct Case {
        const char* name;
        std::string text;
        bool readable;
    };
    const Case cases[] = {
        {"the document as written", good, true},
        {"whitespace around the tokens", replaced(replaced(good, "{", " {\n\t"), ":", " : ") + "\r\n ", true},
        {"a missing member", no_checkpoint_cursor, false},
        {"a repeated member", replaced(good, "\"cursor\":3}", "\"cursor\":3,\"cursor\":3}"), false},
        {"an unknown member holding an object", replaced(good, "{\"values\"", "{\"later\":{\"a\":[1,{}]},\"values\""),
         true},
        {"an unknown member holding an array", replaced(good, "\"complete\"", "\"extra\":[[],[1]],\"complete\""), true},
        {"a lower-case difficulty", replaced(good, "\"Medium\"", "\"medium\""), false},
        {"a difficulty as an object with a null", replaced(good, "\"Medium\"", "{\"Easy\":null}"), true},
        {"a difficulty object with two members", replaced(good, "\"Medium\"", "{\"Easy\":null,\"Hard\":null}"), false},
        {"a difficulty object with a value", replaced(good, "\"Medium\"", "{\"Easy\":1}"), false},
        {"unlimited hints", replaced(good, "\"hints_remaining\":3", "\"hints_remaining\":-1"), true},
        {"hints with a zero fraction", replaced(good, "\"hints_remaining\":3", "\"hints_remaining\":3.0"), false},
        {"hints with an exponent", replaced(good, "\"hints_remaining\":3", "\"hints_remaining\":3e0"), false},
        {"256 in values", replaced(good, "{\"values\":[", "{\"values\":[256,"), false},
        {"a notes mask beyond 16 bits", replaced(good, "\"notes\":[", "\"notes\":[65536,"), false},
        {"a string for a boolean", replaced(good, "\"given_up\":false", "\"given_up\":\"false\""), false},
        {"a peer change of two numbers", replaced(good, "\"peers\":[[", "\"peers\":[[1,2],["), false},
        {"a peer change as an object", replaced(good, "\"peers\":[", "\"peers\":[{\"cell\":1,\"old\":2,\"new\":0},"),
         false},
        {"a negative time", replaced(good, "\"elapsed_secs\":125", "\"elapsed_secs\":-1"), false},
        {"a second value after the document", good + "{}", false},
        {"trailing text", good + " x", false},
    };
    for (const Case& c : cases) {
        auto read = qel_json::read<SaveState>(c.text);
        EXPECT_EQ(read.has_value(), c.readable) << c.name << (read ? "" : ": " + read.error().message);
    }
    auto missing = qel_json::read<SaveState>(no_checkpoint_cursor);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message.find("checkpoint_cursor"), std::string::npos) << "the message names the member";
}

TEST(SavedGame, UnknownMembersAreLeftOutOfTheNextWrite) {
    std::string good = stored_text(played_game());
    auto read = qel_json::read<SaveState>(replaced(good, "{\"values\"", "{\"later\":{\"a\":[1]},\"values\""));
    ASSERT_TRUE(read);
    EXPECT_EQ(*qel_json::write(*read), good);
}

TEST(SavedGame, TheArrayFormHoldsEveryMember) {
    SaveState state = SaveState::from_game(played_game());
    std::string object = *qel_json::write(state);
    // The same values in member order, without their names.
    std::string array = "[";
    qel_json::Reader reader(object);
    reader.begin_object();
    bool first = true;
    while (auto name = reader.next_member()) {
        std::size_t start = reader.value_offset();
        reader.skip_value();
        array += (first ? "" : ",") + object.substr(start, reader.offset() - start);
        first = false;
    }
    array += "]";
    auto read = qel_json::read<SaveState>(array);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(*read, state);
    EXPECT_FALSE(qel_json::read<SaveState>(array.substr(0, array.rfind(',')) + "]")) << "one value short";
}

TEST(SavedGame, FromSaveRefusesWhatCannotBePlayed) {
    const Game game = played_game();
    struct Case {
        const char* name;
        void (*spoil)(SaveState&);
    };
    const Case cases[] = {
        {"80 values", [](SaveState& s) { s.values.pop_back(); }},
        {"80 givens", [](SaveState& s) { s.original.pop_back(); }},
        {"an empty checkpoint_notes without a checkpoint",
         [](SaveState& s) {
             s.checkpoint_active = false;
             s.checkpoint_notes.clear();
         }},
        {"82 provisional marks", [](SaveState& s) { s.provisional.push_back(false); }},
        {"a cursor beyond the history", [](SaveState& s) { s.cursor = s.history.size() + 1; }},
        {"an edit of cell 81", [](SaveState& s) { s.history[0].i = 81; }},
        {"a peer change of cell 81", [](SaveState& s) { s.history[2].peers[0].cell = 81; }},
        {"a 0 in the solution", [](SaveState& s) { s.solution[10] = 0; }},
        {"a repeat in the solution", [](SaveState& s) { std::swap(s.solution[0], s.solution[1]); }},
        {"a given that differs from the solution",
         [](SaveState& s) {
             for (std::size_t c = 0; c < kCells; ++c) {
                 if (s.original[c]) {
                     s.values[c] = static_cast<std::uint8_t>(s.solution[c] % 9 + 1);
                     return;
                 }
             }
         }},
    };
    ASSERT_FALSE(SaveState::from_game(game).history[2].peers.empty()) << "the fixture clears peer notes";
    for (const Case& c : cases) {
        SaveState state = SaveState::from_game(game);
        c.spoil(state);
        Game other = game_on(Difficulty::Easy, 3);
        other.selected = 5;
        const Game before = other;
        EXPECT_FALSE(other.from_save(state)) << c.name;
        EXPECT_EQ(other, before) << c.name << ": a refused document changes nothing";
    }
    // An 80-cell board reads, and only the model refuses it.
    SaveState short_board = SaveState::from_game(game);
    short_board.values.pop_back();
    auto read = qel_json::read<SaveState>(*qel_json::write(short_board));
    ASSERT_TRUE(read);
    EXPECT_FALSE(game_on(Difficulty::Easy).from_save(*read));
}

TEST(SavedGame, AStoredGameReplacesThePlayStateAndKeepsTheRecords) {
    Game game = played_game();
    game.paused = true;
    game.selected = 3;
    game.new_best = true;
    Game other = game_on(Difficulty::Easy, 8);
    other.best = BestTimes{{10, 20, 30, 40}};
    other.solved = 7;
    std::uint64_t rng = other.rng_state;
    ASSERT_TRUE(other.from_save(SaveState::from_game(game)));
    EXPECT_EQ(other.best, (BestTimes{{10, 20, 30, 40}}));
    EXPECT_EQ(other.solved, 7u);
    EXPECT_EQ(other.rng_state, rng);
    EXPECT_FALSE(other.paused);
    EXPECT_FALSE(other.selected.has_value());
    EXPECT_FALSE(other.new_best);
    EXPECT_EQ(other.difficulty, Difficulty::Medium);
    EXPECT_EQ(other.values, game.values);
    EXPECT_EQ(other.checkpoint_active, true);
}

TEST(SavedGame, PlayTimeIsStoredInWholeSeconds) {
    struct Case {
        double seconds;
        std::uint64_t stored;
    };
    const Case cases[] = {
        {125.9, 125},      {12.9, 12}, {0.99, 0}, {-4, 0}, {std::numeric_limits<double>::quiet_NaN(), 0},
        {1e30, UINT64_MAX}};
    for (const Case& c : cases) {
        Game game = game_on(Difficulty::Easy);
        game.elapsed_secs = c.seconds;
        EXPECT_EQ(SaveState::from_game(game).elapsed_secs, c.stored) << c.seconds;
    }
}

TEST(Settings, ReadingRulesAndDefaults) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<Settings> read;
    };
    const Settings stored{false, true, Difficulty::Expert, true, DigitFont::VarelaRound};
    const Case cases[] = {
        {"every member",
         R"({"sounds":false,"vibrations":true,"default_difficulty":"Expert","instructions_shown":true,"digit_font":"VarelaRound"})",
         stored},
        {"no sounds: on",
         R"({"vibrations":true,"default_difficulty":"Expert","instructions_shown":true,"digit_font":"VarelaRound"})",
         Settings{true, true, Difficulty::Expert, true, DigitFont::VarelaRound}},
        {"no digit font: Atkinson",
         R"({"sounds":false,"vibrations":true,"default_difficulty":"Expert","instructions_shown":true})",
         Settings{false, true, Difficulty::Expert, true, DigitFont::Atkinson}},
        {"no vibrations", R"({"sounds":false,"default_difficulty":"Expert","instructions_shown":true})", std::nullopt},
        {"no default difficulty", R"({"sounds":false,"vibrations":true,"instructions_shown":true})", std::nullopt},
        {"no instructions_shown", R"({"vibrations":true,"default_difficulty":"Hard"})", std::nullopt},
        {"a family name",
         R"({"vibrations":true,"default_difficulty":"Expert","instructions_shown":true,"digit_font":"Varela Round"})",
         std::nullopt},
        {"a font as an object with a null",
         R"({"vibrations":false,"default_difficulty":{"Hard":null},"instructions_shown":false,"digit_font":{"B612":null}})",
         Settings{true, false, Difficulty::Hard, false, DigitFont::B612}},
        {"a lower-case difficulty", R"({"vibrations":true,"default_difficulty":"easy","instructions_shown":true})",
         std::nullopt},
        {"a font by number",
         R"({"vibrations":true,"default_difficulty":"Easy","instructions_shown":true,"digit_font":1})", std::nullopt},
        {"the array form without the font", R"([false,true,"Easy",true])",
         Settings{false, true, Difficulty::Easy, true, DigitFont::Atkinson}},
        {"the array form with the font", R"([true,false,"Medium",false,"Lexend"])",
         Settings{true, false, Difficulty::Medium, false, DigitFont::Lexend}},
        {"the array form one value short", R"([true,false,"Medium"])", std::nullopt},
        {"trailing text", R"({"vibrations":true,"default_difficulty":"Easy","instructions_shown":true}x)",
         std::nullopt},
    };
    for (const Case& c : cases) {
        auto read = qel_json::read<Settings>(c.text);
        ASSERT_EQ(read.has_value(), c.read.has_value()) << c.name << (read ? "" : ": " + read.error().message);
        if (read) {
            EXPECT_EQ(*read, *c.read) << c.name;
        }
    }
    EXPECT_EQ(
        *qel_json::write(stored),
        R"({"sounds":false,"vibrations":true,"default_difficulty":"Expert","instructions_shown":true,"digit_font":"VarelaRound"})");
    EXPECT_EQ(Settings::defaults(false, true), (Settings{false, true, Difficulty::Medium, false, DigitFont::Atkinson}));
    for (DigitFont font : kDigitFonts) {
        Settings settings = Settings::defaults(true, true);
        settings.digit_font = font;
        EXPECT_EQ(qel_json::read<Settings>(*qel_json::write(settings)), settings) << digit_font_name(font);
    }
}

TEST(Records, ExactlyFourBestTimes) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<Records> read;
    };
    const Case cases[] = {
        {"four times", R"({"best":[312,0,0,1000],"solved":9})", Records{BestTimes{{312, 0, 0, 1000}}, 9}},
        {"three times", R"({"best":[312,0,0],"solved":9})", std::nullopt},
        {"five times", R"({"best":[312,0,0,1,2],"solved":9})", std::nullopt},
        {"a fractional time", R"({"best":[312.5,0,0,1],"solved":9})", std::nullopt},
        {"no solved count", R"({"best":[1,2,3,4]})", std::nullopt},
        {"no best times", R"({"solved":1})", std::nullopt},
        {"the array form", R"([[1,2,3,4],5])", Records{BestTimes{{1, 2, 3, 4}}, 5}},
    };
    for (const Case& c : cases) {
        auto read = qel_json::read<Records>(c.text);
        ASSERT_EQ(read.has_value(), c.read.has_value()) << c.name;
        if (read) {
            EXPECT_EQ(*read, *c.read) << c.name;
        }
    }
    Game game = game_on(Difficulty::Easy);
    game.best = BestTimes{{312, 0, 7, 0}};
    game.solved = 3;
    EXPECT_EQ(*qel_json::write(Records::from_game(game)), R"({"best":[312,0,7,0],"solved":3})");
}

}  // namespace
}  // namespace sudoku
