#include "blockblast/save.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "qel_part_preferences/file.hpp"
#include "gamekit_testing/store.hpp"

namespace blockblast {
namespace {

namespace prefs = qel_part_preferences;

// A stored game: the grid all empty but the given cells, the tray as written, then the rest.
std::string document(const std::string& grid_start, const std::string& tray,
                     const std::string& rest = R"("score":120,"best":300,"combo":2,"since_clear":1,)"
                                               R"("difficulty":"Easy","game_over":false)") {
    std::string grid = grid_start;
    std::size_t cells = grid.empty() ? 0 : static_cast<std::size_t>(std::count(grid.begin(), grid.end(), ',') + 1);
    for (; cells < 64; ++cells) grid += grid.empty() ? "-1" : ",-1";
    return R"({"grid":[)" + grid + R"(],"tray":)" + tray + "," + rest + "}";
}

const std::string kTray = R"([["sq2",3],null,["L33_tr",7]])";

TEST(BlockBlastSaveState, WrittenCompactInMemberOrderAndReadBack) {
    Game game = Game::create(21, Difficulty::Hard);
    game.grid[0] = Cell{1, 5};
    game.grid[9] = Cell{0, 4};  // an emptied cell keeps its colour byte but is written empty
    game.tray = {Piece{9, 3}, std::nullopt, Piece{22, 7}};
    game.score = -4;
    game.best = 300;
    game.combo = 2;
    game.since_clear = 1;
    const std::string text = *qel_json::write(game.to_save());
    std::string expected_grid = "5";
    for (int i = 1; i < 64; ++i) expected_grid += ",-1";
    EXPECT_EQ(text, R"({"grid":[)" + expected_grid + R"(],"tray":[["sq2",3],null,["L33_tr",7]],"score":-4,)" +
                        R"("best":300,"combo":2,"since_clear":1,"difficulty":"Hard","game_over":false})");

    game.score = 120;
    Game restored = Game::create(5, Difficulty::Normal);
    const std::uint64_t rng = restored.rng;
    ASSERT_TRUE(restored.from_save(*qel_json::read<SaveState>(*qel_json::write(game.to_save()))));
    EXPECT_EQ(restored.grid[0], (Cell{1, 5}));
    EXPECT_EQ(restored.grid[9].filled, 0);
    EXPECT_EQ(restored.tray, game.tray);
    EXPECT_EQ(restored.score, 120);
    EXPECT_EQ(restored.best, 300);
    EXPECT_EQ(restored.combo, 2u);
    EXPECT_EQ(restored.since_clear, 1u);
    EXPECT_EQ(restored.difficulty, Difficulty::Hard);
    EXPECT_EQ(restored.rng, rng) << "the generator is not stored";
}

TEST(BlockBlastSaveState, StrictReading) {
    const std::string good = document("0,1", kTray);
    ASSERT_TRUE(qel_json::read<SaveState>(good));
    EXPECT_TRUE(qel_json::read<SaveState>(" " + good.substr(0, good.size() - 1) + R"(,"extra":[1,{}]} )"))
        << "an unknown member is skipped";
    const std::string bad[] = {
        document("0,1", kTray, R"("score":1,"best":3,"since_clear":1,"difficulty":"Easy","game_over":false)"),
        document("0,1", kTray,
                 R"("score":1,"best":3,"combo":1,"combo":1,"since_clear":1,"difficulty":"Easy","game_over":false)"),
        document("200", kTray),
        document("0", R"([["sq2",256],null,null])"),
        document("0", R"([["sq2"],null,null])"),
        document("0", R"([["sq2",1,2],null,null])"),
        document("0", R"([[3,1],null,null])"),
        document("0", kTray, R"("score":1,"best":3,"combo":-1,"since_clear":1,"difficulty":"Easy","game_over":false)"),
        document("0", kTray, R"("score":1,"best":3,"combo":1,"since_clear":1,"difficulty":"easy","game_over":false)"),
        document("0", kTray, R"("score":1.5,"best":3,"combo":1,"since_clear":1,"difficulty":"Easy","game_over":false)"),
        document("0", kTray, R"("score":1,"best":3,"combo":1,"since_clear":1,"difficulty":"Easy","game_over":0)"),
        good + "x",
        "[" + good + "]",
        "",
    };
    for (const std::string& text : bad) EXPECT_FALSE(qel_json::read<SaveState>(text)) << text;
}

TEST(BlockBlastSaveState, WhatMakesAGame) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {document("7,0", kTray), true},
        {document("-2", kTray), false},
        {document("8", kTray), false},
        {document("0", R"([["Sq2",1],null,null])"), false},
        {document("0", R"([["square",1],null,null])"), false},
        {document("0", R"([["sq2",8],null,null])"), false},
        {document("0", R"([["sq2",1],null])"), false},
        {document("0", R"([["sq2",1],null,null,null])"), false},
        {R"({"grid":[-1],"tray":[null,null,null],"score":1,"best":1,"combo":0,"since_clear":0,)"
         R"("difficulty":"Easy","game_over":false})",
         false},
    };
    for (const Case& c : cases) {
        auto save = qel_json::read<SaveState>(c.text);
        ASSERT_TRUE(save) << c.text;
        Game game = Game::create(3, Difficulty::Normal);
        const Game before = game;
        EXPECT_EQ(game.from_save(*save), c.valid) << c.text;
        if (!c.valid) {
            EXPECT_EQ(game, before) << "a rejected document changes nothing";
        }
    }
}

TEST(BlockBlastSaveState, LoadingChecksAndRecomputes) {
    // Three empty slots: a new tray at once.
    Game refilled = Game::create(3, Difficulty::Normal);
    ASSERT_TRUE(refilled.from_save(*qel_json::read<SaveState>(document("0", "[null,null,null]"))));
    EXPECT_TRUE(refilled.tray[0] && refilled.tray[1] && refilled.tray[2]);
    EXPECT_NE(refilled.rng, Game::create(3, Difficulty::Normal).rng);

    // A tray that fits nowhere: over, whatever the document said.
    std::string checkerboard;
    for (int i = 0; i < 64; ++i) checkerboard += (i ? "," : "") + std::string((i / 8 + i % 8) % 2 ? "-1" : "2");
    Game stuck = Game::create(3, Difficulty::Normal);
    ASSERT_TRUE(stuck.from_save(*qel_json::read<SaveState>(document(checkerboard, R"([["h2",1],null,["sq2",4]])"))));
    EXPECT_TRUE(stuck.game_over);
    Game open = Game::create(3, Difficulty::Normal);
    ASSERT_TRUE(open.from_save(*qel_json::read<SaveState>(document(
        "0", kTray, R"("score":-50,"best":-70,"combo":0,"since_clear":0,"difficulty":"Normal","game_over":true)"))));
    EXPECT_FALSE(open.game_over);
    EXPECT_EQ(open.score, 0) << "a negative score reads as 0";
    EXPECT_EQ(open.best, 0);
    Game ahead = Game::create(3, Difficulty::Normal);
    ASSERT_TRUE(ahead.from_save(*qel_json::read<SaveState>(document(
        "0", kTray, R"("score":500,"best":80,"combo":0,"since_clear":0,"difficulty":"Normal","game_over":false)"))));
    EXPECT_EQ(ahead.best, 500);
}

class BlockBlastStoredDocuments : public gamekit::test::OwnStore {
protected:
    BlockBlastStoredDocuments() : OwnStore("blockblast") {}
};

TEST_F(BlockBlastStoredDocuments, OpeningTakesTheGameAndTheLargerBest) {
    prefs::set("save.blockblast.v1", document("0,1,2", kTray));
    prefs::set("save.blockblast.best", "900");
    Opening opening = open_stored_game(17);
    EXPECT_FALSE(opening.discarded);
    EXPECT_EQ(opening.game.score, 120);
    EXPECT_EQ(opening.game.best, 900);
    EXPECT_EQ(opening.game.difficulty, Difficulty::Easy);

    prefs::set("save.blockblast.best", "200");
    EXPECT_EQ(open_stored_game(17).game.best, 300) << "the game's own best is larger";
}

TEST_F(BlockBlastStoredDocuments, AGameThatIsNotAGameIsRemovedAndTheBestStays) {
    prefs::set("save.blockblast.v1", document("-2", kTray));
    prefs::set("save.blockblast.best", "1250");
    Opening opening = open_stored_game(17);
    EXPECT_TRUE(opening.discarded);
    EXPECT_FALSE(prefs::get("save.blockblast.v1"));
    Game fresh = Game::create(17, Difficulty::Normal);
    fresh.best = 1250;
    EXPECT_EQ(opening.game, fresh);

    // An unreadable one is set aside by the kit; the opening goes on with a fresh game.
    prefs::set("save.blockblast.v1", "{\"grid\":");
    prefs::set("save.blockblast.best", "twelve");
    Opening unreadable = open_stored_game(17);
    EXPECT_FALSE(unreadable.discarded);
    EXPECT_EQ(unreadable.game, Game::create(17, Difficulty::Normal));
    EXPECT_TRUE(prefs::get("save.blockblast.v1.unreadable"));
}

TEST_F(BlockBlastStoredDocuments, BestAndSettings) {
    EXPECT_EQ(load_best(), 0);
    store_best(-12);
    EXPECT_EQ(prefs::get("save.blockblast.best"), std::optional<std::string>("-12"));
    EXPECT_EQ(load_best(), -12);

    prefs::set("save.blockblast.settings", R"({"vibrations":false,"instructions_shown":true})");
    EXPECT_EQ(load_settings(), (gamekit::GameSettings{true, false, true})) << "sounds default to on";
    prefs::set("save.blockblast.settings", R"({"sounds":false,"instructions_shown":true})");
    EXPECT_FALSE(load_settings().instructions_shown) << "without vibrations: the app-wide defaults";
}

TEST_F(BlockBlastStoredDocuments, ResettingTheRecordsWithNoScreenOpen) {
    prefs::set("save.blockblast.best", "2000");
    EXPECT_TRUE(reset_records());
    EXPECT_FALSE(prefs::get("save.blockblast.best"));

    prefs::set("save.blockblast.best", "2000");
    prefs::set("save.blockblast.v1", document("0", kTray,
                                              R"("score":300,"best":2000,"combo":0,"since_clear":0,)"
                                              R"("difficulty":"Hard","game_over":false,"extra":1)"));
    EXPECT_TRUE(reset_records());
    EXPECT_FALSE(prefs::get("save.blockblast.best"));
    std::optional<SaveState> stored = gamekit::load<SaveState>(kSaveKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->best, 300);
    EXPECT_EQ(stored->score, 300);
    EXPECT_EQ(stored->difficulty, Difficulty::Hard);
    EXPECT_EQ(open_stored_game(3).game.best, 300);
}

}  // namespace
}  // namespace blockblast
