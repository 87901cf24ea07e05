#include "sirtet/save.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "qel_part_preferences/file.hpp"
#include "qel_test/fresh_thread.hpp"
#include "gamekit_testing/store.hpp"

namespace sirtet {
namespace {

namespace prefs = qel_part_preferences;

std::string empty_grid_json() {
    std::string text = "[";
    for (std::size_t i = 0; i < kCells; ++i) text += i == 0 ? "-1" : ",-1";
    return text + "]";
}

// A game in play: a few settled blocks, a piece on its way down, points and lines.
Game game_in_play() {
    Game game = Game::fresh(99);
    game.grid[19 * kColumns + 0] = 4;
    game.grid[19 * kColumns + 9] = 0;
    game.grid[18 * kColumns + 5] = 6;
    game.kind = 2;
    game.rot = 3;
    game.prow = 7;
    game.pcol = -1;
    game.score = 1234;
    game.best = 5000;
    game.lines = 17;
    return game;
}

TEST(SirtetSave, AFreshGameIsWrittenCompactInMemberOrder) {
    std::string text = *qel_json::write(snapshot(Game::fresh(1), 7));
    EXPECT_EQ(text, R"({"grid":)" + empty_grid_json() +
                        R"(,"kind":6,"rot":0,"prow":-1,"pcol":3,"bag":[0,3,4,1,2],"next":5,)"
                        R"("score":0,"best":0,"lines":0,"clearing":[]})");
}

TEST(SirtetSave, AGameRoundTrips) {
    Game game = game_in_play();
    game.clearing = {18, 19};
    SaveState saved = snapshot(game, 1);
    auto read = qel_json::read<SaveState>(*qel_json::write(saved));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, saved);

    Game restored = Game::fresh(3);
    restore(restored, *read);
    EXPECT_EQ(restored.grid, game.grid);
    EXPECT_EQ(std::tuple(restored.kind, restored.rot, restored.prow, restored.pcol, restored.next),
              std::tuple(game.kind, game.rot, game.prow, game.pcol, game.next));
    EXPECT_EQ(restored.bag, game.bag);
    EXPECT_EQ(std::tuple(restored.score, restored.best, restored.lines), std::tuple(game.score, game.best, game.lines));
    EXPECT_EQ(restored.clearing, game.clearing);
    EXPECT_EQ(restored.clear_timer, 0.01) << "the rows go at the first tick";
    EXPECT_EQ(restored.rng, Game::fresh(3).rng) << "the random state is not stored";

    // The array form reads the same.
    std::string array = "[" + empty_grid_json() + ",2,3,7,-1,[1,2],4,1234,5000,17,[18,19]]";
    auto from_array = qel_json::read<SaveState>(array);
    ASSERT_TRUE(from_array);
    EXPECT_EQ(from_array->bag, (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(from_array->pcol, -1);
}

TEST(SirtetSave, AFinishedGameIsStoredAsANewOneKeepingTheBest) {
    Game game = game_in_play();
    game.over = true;
    SaveState expected = snapshot(Game::fresh(1), 1);
    expected.best = 5000;
    EXPECT_EQ(snapshot(game, 1), expected) << "a new game dealt from the given seed, the old best";
}

TEST(SirtetSave, TheReaderIsStrict) {
    const std::string good = *qel_json::write(snapshot(game_in_play(), 1));
    ASSERT_TRUE(qel_json::read<SaveState>(good));
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    const std::string bad[] = {
        replaced(R"(,"clearing":[])", ""),                      // a member missing
        replaced(R"("lines":17)", R"("lines":17,"lines":17)"),  // a member twice
        replaced(R"("score":1234)", R"("score":1.5)"),          // a fraction
        replaced(R"("score":1234)", R"("score":1e3)"),          // an exponent
        replaced(R"("score":1234)", R"("score":"1234")"),       // a string
        replaced(R"("kind":2)", R"("kind":-2)"),                // negative for an unsigned field
        replaced(R"("kind":2)", R"("kind":null)"),
        replaced(R"("rot":3)", R"("rot":true)"),
        replaced(R"("prow":7)", R"("prow":2147483648)"),  // beyond 32 bits
        replaced(R"("grid":[-1)", R"("grid":[128)"),      // beyond 8 bits
        replaced(R"("clearing":[])", R"("clearing":[-1])"),
        good + "x",
        "",
        "[]",
    };
    for (const std::string& text : bad) EXPECT_FALSE(qel_json::read<SaveState>(text)) << text;
    EXPECT_TRUE(qel_json::read<SaveState>(replaced(R"("lines":17)", R"("lines":17,"extra":{"a":[1]})")))
        << "unknown members are skipped";
    EXPECT_TRUE(qel_json::read<SaveState>(good + " \n"));
}

TEST(SirtetSave, RestoreChecksWhatTheReaderLeaves) {
    const SaveState base = snapshot(game_in_play(), 1);
    const Game fresh = Game::fresh(5);
    struct Case {
        const char* name;
        std::function<void(SaveState&)> change;
        std::function<void(const Game&)> check;
    };
    const Case cases[] = {
        {"199 cells", [](SaveState& s) { s.grid.pop_back(); },
         [&](const Game& g) {
             EXPECT_EQ(g.grid, fresh.grid) << "an empty well";
             EXPECT_EQ(std::tuple(g.score, g.lines, g.kind, g.next),
                       std::tuple(base.score, base.lines, base.kind, base.next));
             EXPECT_EQ(g.bag, base.bag);
         }},
        {"201 cells", [](SaveState& s) { s.grid.push_back(-1); },
         [&](const Game& g) {
             EXPECT_EQ(g.grid, fresh.grid);
             EXPECT_EQ(g.score, base.score);
         }},
        {"kind 7", [](SaveState& s) { s.kind = 7; },
         [&](const Game& g) {
             EXPECT_EQ(std::tuple(g.kind, g.rot, g.prow, g.pcol, g.next),
                       std::tuple(fresh.kind, fresh.rot, fresh.prow, fresh.pcol, fresh.next));
             EXPECT_EQ(g.bag, fresh.bag);
             EXPECT_EQ(g.grid[19 * kColumns], 4) << "the well, score and lines still come back";
             EXPECT_EQ(std::tuple(g.score, g.lines, g.best), std::tuple(base.score, base.lines, base.best));
         }},
        {"next 7", [](SaveState& s) { s.next = 7; }, [&](const Game& g) { EXPECT_EQ(g.kind, fresh.kind); }},
        {"a bag entry 7",
         [](SaveState& s) {
             s.bag = {1, 7};
         },
         [&](const Game& g) { EXPECT_EQ(g.bag, fresh.bag); }},
        {"rot 5", [](SaveState& s) { s.rot = 5; }, [](const Game& g) { EXPECT_EQ(g.rot, 1u); }},
        {"clearing [3, 25, 19]",
         [](SaveState& s) {
             s.clearing = {3, 25, 19};
         },
         [](const Game& g) {
             EXPECT_EQ(g.clearing, (std::vector<std::uint64_t>{3, 19}));
             EXPECT_EQ(g.clear_timer, 0.01);
         }},
        {"clearing [20]", [](SaveState& s) { s.clearing = {20}; },
         [](const Game& g) {
             EXPECT_TRUE(g.clearing.empty());
             EXPECT_EQ(g.clear_timer, 0);
         }},
        {"a far-away row", [](SaveState& s) { s.prow = std::numeric_limits<std::int32_t>::min(); },
         [](const Game& g) { EXPECT_EQ(std::pair(g.prow, g.pcol), std::pair(kSpawnRow, kSpawnColumn)); }},
        {"the last row", [](SaveState& s) { s.prow = 2147483647; },
         [](const Game& g) { EXPECT_EQ(g.prow, kSpawnRow); }},
        {"row 19, column -3", [](SaveState& s) { s.prow = 19, s.pcol = -3; },
         [](const Game& g) { EXPECT_EQ(std::pair(g.prow, g.pcol), std::pair(19, -3)) << "reachable: taken as is"; }},
        {"column 10", [](SaveState& s) { s.pcol = 10; }, [](const Game& g) { EXPECT_EQ(g.pcol, kSpawnColumn); }},
        {"a cell of -5", [](SaveState& s) { s.grid[0] = -5; }, [](const Game& g) { EXPECT_EQ(g.grid[0], kEmpty); }},
        {"a cell of 9", [](SaveState& s) { s.grid[1] = 9; }, [](const Game& g) { EXPECT_EQ(g.grid[1], 9); }},
        {"best below score", [](SaveState& s) { s.best = 500, s.score = 900; },
         [](const Game& g) { EXPECT_EQ(g.best, 900); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveState saved = base;
        c.change(saved);
        Game game = fresh;
        game.over = true;
        restore(game, saved);
        EXPECT_FALSE(game.over);
        EXPECT_EQ(game.gravity_elapsed, 0);
        c.check(game);
    }
}

TEST(SirtetSave, ARestoredFarRowCostsNothingToPlay) {
    SaveState saved = snapshot(game_in_play(), 1);
    saved.prow = std::numeric_limits<std::int32_t>::min() + 1;
    Game game = Game::fresh(5);
    restore(game, saved);
    for (int i = 0; i < 40; ++i) game.tick(1.0);
    EXPECT_GE(game.prow, kSpawnRow);
}

TEST(SirtetSave, BestMerges) {
    Game game = Game::fresh(1);
    SaveState saved = snapshot(game, 1);
    saved.best = 500;
    saved.score = 900;
    restore(game, saved);
    EXPECT_EQ(game.best, 900);
    merge_best(game, 1200);
    EXPECT_EQ(game.best, 1200);
    merge_best(game, -5);
    EXPECT_EQ(game.best, 1200);
    merge_best(game, std::nullopt);
    EXPECT_EQ(game.best, 1200);
}

TEST(SirtetSave, CountText) {
    EXPECT_EQ(count_text(0), "0");
    EXPECT_EQ(count_text(1234567), "1234567");
    EXPECT_EQ(count_text(-5), "-5");
    EXPECT_EQ(count_text(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

// A preference store of the test's own.
class SirtetStore : public gamekit::test::OwnStore {
protected:
    SirtetStore() : OwnStore("sirtet") {}
};

TEST_F(SirtetStore, KeysAndTheBestDocument) {
    qel_test::on_fresh_thread([] {
        EXPECT_EQ(documents().save, kSaveKey);
        EXPECT_EQ(documents().records, kBestKey);
        EXPECT_EQ(documents().settings, kSettingsKey);
        store_best(1200);
        EXPECT_EQ(prefs::get("save.sirtet.best"), "1200");
        store_best(-5);
        EXPECT_EQ(prefs::get("save.sirtet.best"), "-5");

        for (const char* bad : {"\"1200\"", "1200.0", "1e3", "{}", "12 13", "99999999999999999999"}) {
            prefs::set("save.sirtet.best", bad);
            EXPECT_EQ(gamekit::load<std::int64_t>(kBestKey), std::nullopt) << bad;
            EXPECT_FALSE(prefs::get("save.sirtet.best")) << bad;
            EXPECT_EQ(prefs::get("save.sirtet.best.unreadable"), bad) << "set aside, not lost";
        }
        prefs::set("save.sirtet.best", " 1200\n");
        EXPECT_EQ(gamekit::load<std::int64_t>(kBestKey), 1200);
    });
}

TEST_F(SirtetStore, OpeningMergesTheSavedGameAndTheBest) {
    qel_test::on_fresh_thread([] {
        gamekit::set_fixed_seed(41);
        EXPECT_EQ(open_game().rng, Game::fresh(41).rng) << "nothing stored: a fresh game";
        EXPECT_EQ(open_game().best, 0);

        Game game = game_in_play();
        game.best = 300;
        game.score = 400;
        gamekit::store(kSaveKey, snapshot(game, 1));
        store_best(500);
        EXPECT_EQ(open_game().best, 500);
        store_best(350);
        Game opened = open_game();
        EXPECT_EQ(opened.best, 400);
        EXPECT_EQ(opened.score, 400);
        EXPECT_EQ(opened.grid, game.grid);

        prefs::set("save.sirtet.v1", R"({"grid":[],"kind":1})");
        Game fallback = open_game();
        EXPECT_EQ(fallback.score, 0) << "an unreadable save opens a fresh game";
        EXPECT_EQ(fallback.best, 350);
        EXPECT_TRUE(prefs::get("save.sirtet.v1.unreadable"));
        EXPECT_FALSE(prefs::get("save.sirtet.v1"));
    });
}

TEST_F(SirtetStore, ResettingTheRecordsWithNoScreenOpen) {
    qel_test::on_fresh_thread([] {
        reset_records();
        EXPECT_FALSE(prefs::get("save.sirtet.v1")) << "nothing stored is no error, and nothing is written";

        store_best(800);
        reset_records();
        EXPECT_FALSE(prefs::get("save.sirtet.best"));
        EXPECT_FALSE(prefs::get("save.sirtet.v1"));

        store_best(800);
        Game game = game_in_play();
        gamekit::store(kSaveKey, snapshot(game, 1));
        reset_records();
        EXPECT_FALSE(prefs::get("save.sirtet.best"));
        auto saved = gamekit::load<SaveState>(kSaveKey);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->best, 0);
        EXPECT_EQ(saved->score, game.score) << "everything else stays";
        EXPECT_EQ(saved->grid, snapshot(game, 1).grid);
    });
}

TEST_F(SirtetStore, ResettingTheRecordsWithAScreenOpen) {
    qel_test::on_fresh_thread([] {
        store_best(800);
        gamekit::store(kSaveKey, snapshot(game_in_play(), 1));
        int resets = 0;
        gamekit::register_reset_hook(kSaveKey, std::make_shared<const std::function<void()>>([&] { ++resets; }));
        reset_records();
        EXPECT_EQ(resets, 1);
        EXPECT_FALSE(prefs::get("save.sirtet.best"));
        EXPECT_EQ(gamekit::load<SaveState>(kSaveKey)->best, 5000) << "the open game stores itself later";
    });
}

TEST_F(SirtetStore, Settings) {
    qel_test::on_fresh_thread([] {
        gamekit::GameSettings defaults = load_settings();
        EXPECT_FALSE(defaults.instructions_shown);
        EXPECT_EQ(defaults.sounds, gamekit::default_feedback().sounds);
        EXPECT_EQ(defaults.vibrations, gamekit::default_feedback().vibrations);

        store_settings(false, true);
        EXPECT_EQ(prefs::get("save.sirtet.settings"),
                  R"({"sounds":false,"vibrations":true,"instructions_shown":true})");
        EXPECT_EQ(load_settings(), (gamekit::GameSettings{false, true, true}));

        prefs::set("save.sirtet.settings", R"({"vibrations":false,"instructions_shown":true})");
        EXPECT_EQ(load_settings(), (gamekit::GameSettings{true, false, true})) << "sounds may be left out";

        prefs::set("save.sirtet.settings", "[false,true,true]");
        EXPECT_EQ(load_settings(), (gamekit::GameSettings{false, true, true})) << "the array form";

        for (const char* bad : {R"({"sounds":false,"instructions_shown":true})", "[false,true]",
                                R"({"sounds":1,"vibrations":false,"instructions_shown":true})",
                                R"({"vibrations":false,"instructions_shown":"yes"})"}) {
            prefs::set("save.sirtet.settings", bad);
            EXPECT_FALSE(load_settings().instructions_shown) << bad;
            EXPECT_EQ(prefs::get("save.sirtet.settings.unreadable"), bad);
        }
    });
}

}  // namespace
}  // namespace sirtet
