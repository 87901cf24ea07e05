#include "twentyfortyeight/save.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "gamekit/documents.hpp"
#include "qel_part_preferences/file.hpp"
#include "gamekit_testing/store.hpp"

namespace twentyfortyeight {
namespace {

namespace prefs = qel_part_preferences;

const Grid kBoard{2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 16};
constexpr const char* kBoardJson = R"([[2,0,0,0],[0,4,0,0],[0,0,8,0],[0,0,0,16]])";

std::string with_board(const std::string& rest) { return std::string(R"({"grid":)") + kBoardJson + rest; }

std::size_t tile_count(const Grid& grid) {
    return static_cast<std::size_t>(std::count_if(grid.begin(), grid.end(), [](std::uint32_t v) { return v != 0; }));
}

TEST(SaveDocument, WritesFourRowsOfFourAndAllMembersInOrder) {
    SaveState state;
    state.grid.cells = kBoard;
    state.score = 12;
    state.best = -40;
    state.difficulty = Difficulty::Easy;
    state.undo = SavedUndo{SavedGrid{kBoard}, 8};
    state.undos_left = 2;
    std::string text = *qel_json::write(state);
    EXPECT_EQ(text, with_board(R"(,"score":12,"best":-40,"won":false,"difficulty":"Easy","undo":[)") + kBoardJson +
                        R"(,8],"undos_left":2})");
    EXPECT_EQ(qel_json::read<SaveState>(text), state);
}

TEST(SaveDocument, ReadsWhatTheRulesAllow) {
    SaveState defaults;
    defaults.grid.cells = kBoard;
    defaults.score = 5;
    defaults.best = 9;
    SaveState hard = defaults;
    hard.difficulty = Difficulty::Hard;
    SaveState largest = defaults;
    largest.grid.cells[0] = kLargestTile;
    struct Case {
        const char* name;
        std::string text;
        SaveState expected;
    };
    const Case cases[] = {
        {"only the four required members: Normal, no undo, three undos",
         with_board(R"(,"score":5,"best":9,"won":false})"), defaults},
        {"members in another order, an unknown one skipped",
         R"( {"version":2,"won":false,"best":9,"score":5,"grid":)" + std::string(kBoardJson) + "}\n", defaults},
        {"an array of the first four values", R"([)" + std::string(kBoardJson) + R"(,5,9,false])", defaults},
        {"a difficulty written as an object",
         with_board(R"(,"score":5,"best":9,"won":false,"difficulty":{"Hard":null}})"), hard},
        {"undo null", with_board(R"(,"score":5,"best":9,"won":false,"difficulty":"Hard","undo":null})"), hard},
        {"the largest tile a board can hold, and the smallest",
         R"({"grid":[[131072,0,0,0],[0,4,0,0],[0,0,8,0],[0,0,0,16]],"score":5,"best":9,"won":false})", largest},
    };
    for (const Case& c : cases) {
        auto read = qel_json::read<SaveState>(c.text);
        ASSERT_TRUE(read) << c.name << ": " << read.error().message;
        EXPECT_EQ(*read, c.expected) << c.name;
    }
}

TEST(SaveDocument, RefusesDamagedDocuments) {
    const std::string rest = R"(,"score":5,"best":9,"won":false)";
    struct Case {
        const char* name;
        std::string text;
        std::string reason;  // part of the reader's message
    };
    const Case cases[] = {
        {"a lower-case difficulty", with_board(rest + R"(,"difficulty":"normal"})"), "unknown name \"normal\""},
        {"a row of five cells", R"({"grid":[[2,0,0,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0]])" + rest + "}",
         "an array of length 4"},
        {"three rows", R"({"grid":[[0,0,0,0],[0,0,0,0],[0,0,0,0]])" + rest + "}", "an array of length 4"},
        {"a flat grid of sixteen", R"({"grid":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0])" + rest + "}", "array"},
        {"a negative cell", R"({"grid":[[-2,0,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0]])" + rest + "}", ""},
        {"a fractional cell", R"({"grid":[[2.5,0,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0]])" + rest + "}", "integer"},
        {"a cell beyond 32 bits", R"({"grid":[[4294967296,0,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0]])" + rest + "}", ""},
        {"two tiles of 2^31", R"({"grid":[[2147483648,2147483648,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0]])" + rest + "}",
         "a power of two from 2 to 131072"},
        {"two cells of 2^32 - 1", R"({"grid":[[4294967295,4294967295,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0]])" + rest + "}",
         "a power of two from 2 to 131072"},
        {"a tile of 2^18", R"({"grid":[[262144,0,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0]])" + rest + "}", "131072"},
        {"a tile of 1", R"({"grid":[[1,0,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0]])" + rest + "}", "131072"},
        {"a tile of 6", R"({"grid":[[2,0,0,0],[0,6,0,0],[0,0,0,0],[0,0,0,0]])" + rest + "}", "131072"},
        {"an undo board with a tile of 2^31",
         with_board(rest + R"(,"undo":[[[2147483648,2147483648,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0]],4]})"), "131072"},
        {"a duplicated score", with_board(rest + R"(,"score":6})"), ""},
        {"text after the closing brace", with_board(rest + "}x"), ""},
        {"won missing", with_board(R"(,"score":5,"best":9})"), "won"},
        {"an undo of three elements", with_board(rest + R"(,"undo":[)" + kBoardJson + ",1,2]}"), "a tuple of size 2"},
        {"an undo of one element", with_board(rest + R"(,"undo":[)" + kBoardJson + "]}"), "a tuple of size 2"},
        {"an array of three values", R"([)" + std::string(kBoardJson) + R"(,5,9])", "won"},
        {"an array of eight values", R"([)" + std::string(kBoardJson) + R"(,5,9,false,"Easy",null,3,1])", ""},
        {"undos_left beyond 32 bits", with_board(rest + R"(,"undos_left":2147483648})"), ""},
        {"not an object", "42", ""},
        {"not JSON", "{grid", ""},
    };
    for (const Case& c : cases) {
        auto read = qel_json::read<SaveState>(c.text);
        ASSERT_FALSE(read) << c.name;
        EXPECT_NE(read.error().message.find(c.reason), std::string::npos) << c.name << ": " << read.error().message;
    }
}

TEST(Restore, RepairsWhatCannotBePlayedAndKeepsTheBest) {
    struct Case {
        const char* name;
        SaveState saved;
        std::int64_t stored_best;
        std::int32_t undos_left;
        std::int64_t best;
        std::int64_t score;
        bool board_kept;
        std::size_t tiles;
    };
    auto saved = [](Grid grid, std::int64_t score, std::int64_t best, std::int32_t undos) {
        SaveState state;
        state.grid.cells = grid;
        state.score = score;
        state.best = best;
        state.undos_left = undos;
        state.difficulty = Difficulty::Hard;
        return state;
    };
    const Grid stuck{2, 4, 2, 4, 4, 2, 4, 2, 2, 4, 2, 4, 4, 2, 4, 2};
    const Case cases[] = {
        {"undos above three", saved(kBoard, 10, 10, 7), 0, 3, 10, 10, true, 4},
        {"undos below zero", saved(kBoard, 10, 10, -2), 0, 0, 10, 10, true, 4},
        {"a best below the score", saved(kBoard, 500, 300, 3), 0, 3, 500, 500, true, 4},
        {"a larger stored best", saved(kBoard, 500, 300, 3), 800, 3, 800, 500, true, 4},
        {"an empty board gets two tiles and keeps its score", saved(Grid{}, 40, 40, 1), 0, 1, 40, 40, false, 2},
        {"a board with no move starts over", saved(stuck, 1200, 0, 1), 0, 3, 1200, 0, false, 2},
    };
    for (const Case& c : cases) {
        Game game = Game::from_save(c.saved, 77, c.stored_best);
        EXPECT_EQ(game.undos_left, c.undos_left) << c.name;
        EXPECT_EQ(game.best, c.best) << c.name;
        EXPECT_EQ(game.score, c.score) << c.name;
        EXPECT_EQ(game.grid == c.saved.grid.cells, c.board_kept) << c.name;
        EXPECT_EQ(tile_count(game.grid), c.tiles) << c.name;
        EXPECT_EQ(game.difficulty, Difficulty::Hard) << c.name;
        EXPECT_EQ(game.phase, Phase::Idle) << c.name;
        EXPECT_FALSE(game.over) << c.name;
    }

    Game fresh = Game::from_save(std::nullopt, 77, 250);
    EXPECT_EQ(fresh.difficulty, Difficulty::Normal);
    EXPECT_EQ(tile_count(fresh.grid), 2u);
    EXPECT_EQ(fresh.best, 250);
    EXPECT_EQ(Game::from_save(std::nullopt, 77, -5).best, 0);
}

// A score stored at the top of the range stays there when a merge adds to it, and so does the best;
// the sum never wraps negative.
TEST(Restore, ScoresStopAtTheTopOfTheRange) {
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    SaveState saved;
    saved.grid.cells = Grid{131072, 131072, 2, 2};
    saved.score = top - 100;
    saved.best = top - 100;
    Game game = Game::from_save(saved, 5, 0);
    game.drag(Direction::Left, 1.0);
    game.release();
    EXPECT_EQ(game.score, top);
    EXPECT_EQ(game.best, top);
    EXPECT_EQ(game.target_grid[0], 262144u) << "two of the largest tiles still merge";
}

TEST(Restore, SavingMidSlideStoresTheSettledBoardAndALostGameStoresANewOne) {
    Game game = Game::from_save(std::nullopt, 3, 0);
    game.grid = Grid{2, 2};
    game.drag(Direction::Left, 1.0);
    game.release();
    ASSERT_EQ(game.phase, Phase::Sliding);
    SaveState sliding = game.to_save(9);
    EXPECT_EQ(sliding.grid.cells, (Grid{4})) << "the board the slide settles to, before its new tile";
    EXPECT_EQ(sliding.score, 4);

    game.over = true;
    game.best = 4321;
    game.difficulty = Difficulty::Hard;
    SaveState lost = game.to_save(9);
    EXPECT_EQ(lost.difficulty, Difficulty::Hard) << "the next game keeps the difficulty";
    EXPECT_EQ(lost.score, 0);
    EXPECT_EQ(lost.best, 4321);
    EXPECT_FALSE(lost.won);
    EXPECT_FALSE(lost.undo);
    EXPECT_EQ(lost.undos_left, 3);
    EXPECT_EQ(tile_count(lost.grid.cells), 2u);
    EXPECT_EQ(lost.grid.cells, Game::fresh(9).grid);
}

TEST(Restore, ADamagedSaveIsSetAsideAndNothingElseIsLost) {
    gamekit::test::StoreFolder folder("twentyfortyeight");
    prefs::set("save.twentyfortyeight.best", "800");
    prefs::set("save.twentyfortyeight.settings", R"({"sounds":false,"vibrations":true,"instructions_shown":true})");
    const std::string damaged = with_board(R"(,"score":5,"best":9,"won":false,"difficulty":"normal"})");
    prefs::set("save.twentyfortyeight.v1", damaged);

    std::optional<SaveState> saved = gamekit::load<SaveState>("twentyfortyeight.v1");
    EXPECT_FALSE(saved);
    EXPECT_EQ(prefs::get("save.twentyfortyeight.v1.unreadable"), std::optional(damaged)) << "kept aside";
    EXPECT_FALSE(prefs::get("save.twentyfortyeight.v1"));
    Game game = Game::from_save(saved, 11, gamekit::load<std::int64_t>("twentyfortyeight.best").value_or(0));
    EXPECT_EQ(tile_count(game.grid), 2u) << "a fresh game";
    EXPECT_EQ(game.best, 800) << "the best stored on its own survives";
    EXPECT_EQ(prefs::get("save.twentyfortyeight.settings"),
              std::optional<std::string>(R"({"sounds":false,"vibrations":true,"instructions_shown":true})"));
}

// Tiles no game can make are set aside with the document they came in; a fresh game starts and
// the best stored on its own is the one that counts (two cells of 2^32 − 1 used to merge into a
// score of four billion that then took the best's place).
TEST(Restore, AStoredTileNoGameCanMakeIsSetAsideAndTheRealBestStays) {
    const char* hostile[] = {
        R"({"grid":[[2147483648,2147483648,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0]],"score":5,"best":9,"won":false})",
        R"({"grid":[[4294967295,4294967295,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0]],"score":5,"best":9,"won":false})",
        R"({"grid":[[3,3,0,0],[0,0,0,0],[0,0,0,0],[0,0,0,0]],"score":5,"best":9,"won":false})",
    };
    for (const char* text : hostile) {
        SCOPED_TRACE(text);
        gamekit::test::StoreFolder folder("twentyfortyeight");
        prefs::set("save.twentyfortyeight.best", "800");
        prefs::set("save.twentyfortyeight.v1", text);

        std::optional<SaveState> saved = gamekit::load<SaveState>("twentyfortyeight.v1");
        EXPECT_FALSE(saved);
        EXPECT_EQ(prefs::get("save.twentyfortyeight.v1.unreadable"), std::optional<std::string>(text));
        EXPECT_FALSE(prefs::get("save.twentyfortyeight.v1"));
        Game game = Game::from_save(saved, 11, gamekit::load<std::int64_t>("twentyfortyeight.best").value_or(0));
        EXPECT_EQ(tile_count(game.grid), 2u) << "a fresh game";
        EXPECT_TRUE(std::all_of(game.grid.begin(), game.grid.end(), is_reachable_tile));
        EXPECT_EQ(game.best, 800);
    }
}

}  // namespace
}  // namespace twentyfortyeight
