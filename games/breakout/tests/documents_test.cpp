#include "breakout/documents.hpp"
#include "breakout/play.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "qel_part_preferences/file.hpp"
#include "gamekit_testing/store.hpp"

namespace breakout {
namespace {

namespace prefs = qel_part_preferences;

SaveState saved(std::int32_t lives, std::int32_t level, std::size_t alive = 80) {
    SaveState save;
    save.paddle_x = 150;
    // 500 units a second: a speed a paddle's hit gives on each of the levels used below.
    save.ball = {120, 300, 300, -400};
    save.alive.assign(alive, true);
    save.score = 321;
    save.lives = lives;
    save.level = level;
    save.launched = true;
    return save;
}

TEST(BreakoutDocuments, TheSavedGameIsWrittenCompactlyAndReadsBack) {
    Game game = Game::create(17);
    game.bricks[3].hp = 0;
    game.score = -5;
    std::string text = *qel_json::write(snapshot(game));
    std::string alive;
    for (std::size_t i = 0; i < 80; ++i) alive += i == 3 ? "false," : "true,";
    alive.pop_back();
    EXPECT_EQ(text,
              R"({"paddle_x":200.0,"ball":[200.0,502.0,0.0,0.0],"alive":[)" + alive +
                  R"(],"score":-5,"lives":3,"level":1,"game_over":false,"level_complete":false,"launched":false})");
    EXPECT_EQ(qel_json::read<SaveState>(text), snapshot(game));

    SaveState array_form = *qel_json::read<SaveState>(R"([1,[1,2,3,4],[true],7,2,3,false,true,true])");
    EXPECT_EQ(array_form.paddle_x, 1);
    EXPECT_EQ(array_form.ball, (Ball{1, 2, 3, 4}));
    EXPECT_EQ(array_form.level_complete, true);

    // A flying game through its saved form: what is stored comes back.
    Game flying = Game::create(17);
    flying.launch();
    for (int i = 0; i < 30; ++i) flying.step(0.016);
    flying.bricks[12].hp = 0;
    flying.score = 77;
    Game back = Game::create(99);
    ASSERT_TRUE(restore(back, *qel_json::read<SaveState>(*qel_json::write(snapshot(flying)))));
    EXPECT_EQ(back.paddle_x, flying.paddle_x);
    EXPECT_EQ(back.ball, flying.ball);
    EXPECT_EQ(back.score, 77);
    EXPECT_EQ(back.lives, flying.lives);
    EXPECT_EQ(snapshot(back).alive, snapshot(flying).alive);
}

TEST(BreakoutDocuments, StrictReadersRefuseWhatTheyCannotTrust) {
    const std::string good = *qel_json::write(snapshot(Game::create(3)));
    auto replaced = [&](std::string from, std::string to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    EXPECT_TRUE(qel_json::read<SaveState>(replaced("{", R"({"extra":[1,{"a":2}],)")));
    EXPECT_TRUE(qel_json::read<SaveState>(replaced("\"paddle_x\":200.0", "\"paddle_x\":200")));
    const std::string bad[] = {
        replaced(",\"launched\":false", ""),
        replaced("\"launched\":false", R"("launched":false,"launched":true)"),
        replaced("200.0,", "null,"),
        replaced("\"paddle_x\":200.0", "\"paddle_x\":null"),
        replaced("\"score\":0", "\"score\":12.0"),
        replaced("\"score\":0", "\"score\":1e3"),
        replaced("\"score\":0", "\"score\":9223372036854775808"),
        replaced("\"lives\":3", "\"lives\":2147483648"),
        replaced("[200.0,502.0,0.0,0.0]", "[200.0,502.0,0.0]"),
        replaced("[200.0,502.0,0.0,0.0]", "[200.0,502.0,0.0,0.0,1.0]"),
        replaced("[true,", "[1,"),
        replaced("\"game_over\":false", "\"game_over\":0"),
        good + "{}",
        "",
        "[1,[1,2,3,4],[true],7,2,3,false,true]",
    };
    for (const std::string& text : bad) EXPECT_FALSE(qel_json::read<SaveState>(text)) << text;

    EXPECT_EQ(qel_json::read<std::int64_t>(" -42 "), -42);
    for (const char* text : {"1.5", "\"7\"", "null", "7 8", "1e2"}) {
        EXPECT_FALSE(qel_json::read<std::int64_t>(text)) << text;
    }

    auto settings = qel_json::read<gamekit::GameSettings>(R"({"vibrations":false,"instructions_shown":true})");
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->sounds);
    EXPECT_FALSE(qel_json::read<gamekit::GameSettings>(R"({"sounds":true,"instructions_shown":true})"));
}

TEST(BreakoutDocuments, RestoringBringsLivesAndLevelIntoRange) {
    struct Case {
        std::int32_t lives, level;
        std::int32_t want_lives, want_level;
        double speed;
    };
    const Case cases[] = {
        {9, 5, 5, 5, 420}, {-2, 0, 0, 1, 320}, {0, -7, 0, 1, 320}, {4, 1, 4, 1, 320}, {2, 3, 2, 3, 370},
    };
    for (const Case& c : cases) {
        Game game = Game::create(1);
        ASSERT_TRUE(restore(game, saved(c.lives, c.level)));
        EXPECT_EQ(game.lives, c.want_lives) << c.lives;
        EXPECT_EQ(game.level, c.want_level) << c.level;
        EXPECT_EQ(game.base_speed, c.speed) << c.level;
        EXPECT_EQ(game.score, 321);
    }
    for (std::size_t count : {79u, 81u, 0u}) {
        Game game = Game::create(1);
        Game fresh = game;
        EXPECT_FALSE(restore(game, saved(3, 4, count)));
        EXPECT_EQ(game.level, 1);
        EXPECT_EQ(game.bricks, fresh.bricks);
        EXPECT_EQ(game.ball, fresh.ball);
    }
}

TEST(BreakoutDocuments, RestoringRebuildsTheWallAndPutsAnUnlaunchedBallOnThePaddle) {
    Game played = Game::create(5);
    played.start_level(4);
    played.hit_brick(2, true);
    played.hit_brick(2, true);
    played.hit_brick(9, true);
    played.hit_brick(9, true);
    played.hit_brick(9, true);
    ASSERT_EQ(played.bricks[2].hp, 1);
    SaveState save = snapshot(played);

    Game game = Game::create(5);
    game.extra_balls.push_back({});
    game.fire_timer = 3;
    std::uint32_t version = game.brick_version;
    ASSERT_TRUE(restore(game, save));
    EXPECT_EQ(game.bricks[2].hp, 3) << "a damaged brick stands again at full strength";
    EXPECT_EQ(game.bricks[9].hp, 0);
    EXPECT_EQ(game.bricks[9].max_hp, 3);
    EXPECT_EQ(game.brick_version, version + 2);
    EXPECT_TRUE(game.extra_balls.empty());
    EXPECT_EQ(game.fire_timer, 0);

    SaveState waiting = saved(3, 2);
    waiting.launched = false;
    Game resting = Game::create(5);
    ASSERT_TRUE(restore(resting, waiting));
    EXPECT_EQ(resting.ball, (Ball{150, 502, 0, 0}));
    EXPECT_EQ(resting.target, (Point{150, 518}));

    // The saved paddle x holds until the board is laid out at another size.
    Game laid = Game::create(5);
    ASSERT_TRUE(restore(laid, saved(3, 2)));
    EXPECT_EQ(laid.paddle_x, 150);
    laid.resize(600, 800);
    EXPECT_EQ(laid.paddle_x, 300);
    EXPECT_EQ(laid.ball, (Ball{120, 300, 300, -400})) << "a ball in flight stays";
}

TEST(BreakoutDocuments, OpeningFromWhatWasRead) {
    const gamekit::GameSettings app{.sounds = false, .vibrations = true, .instructions_shown = true};
    Opening first = open_game(std::nullopt, app, std::nullopt, std::nullopt, 3);
    EXPECT_EQ(first.phase, Phase::Instructions);
    EXPECT_FALSE(first.settings.sounds) << "the app-wide switches";
    EXPECT_FALSE(first.settings.instructions_shown);
    EXPECT_EQ(first.game.best, 0);

    const gamekit::GameSettings seen{.sounds = true, .vibrations = true, .instructions_shown = true};
    Opening resumed = open_game(seen, app, 900, saved(2, 3), 3);
    EXPECT_EQ(resumed.phase, Phase::Paused);
    EXPECT_TRUE(resumed.resumed_in_flight);
    EXPECT_EQ(resumed.game.best, 900);
    EXPECT_EQ(resumed.game.level, 3);

    SaveState ended = saved(0, 2);
    ended.game_over = true;
    EXPECT_EQ(open_game(seen, app, 5, ended, 3).phase, Phase::GameOver);
    ended.game_over = false;
    ended.level_complete = true;
    EXPECT_EQ(open_game(seen, app, 5, ended, 3).phase, Phase::LevelComplete);
    SaveState unlaunched = saved(3, 2);
    unlaunched.launched = false;
    Opening resting = open_game(seen, app, 5, unlaunched, 3);
    EXPECT_EQ(resting.phase, Phase::Playing);
    EXPECT_FALSE(resting.resumed_in_flight);

    Opening ignored = open_game(seen, app, 44, saved(2, 6, 79), 3);
    EXPECT_EQ(ignored.game.level, 1);
    EXPECT_EQ(ignored.game.best, 44);
    EXPECT_EQ(ignored.phase, Phase::Playing);
    EXPECT_EQ(open_game(std::nullopt, app, 44, saved(2, 6), 3).phase, Phase::Instructions)
        << "the instructions win over a restored game";
}

// A stored ball in flight is played on only when it moves as a ball in play moves on its level;
// one at rest (or crawling, or racing) would never come down again, so the save is ignored like one
// of another brick count and a fresh game is played. A ball that is not in flight is not judged.
TEST(BreakoutDocuments, ABallInFlightThatCannotMoveIsNotRestored) {
    const gamekit::GameSettings seen{.sounds = true, .vibrations = true, .instructions_shown = true};
    std::string alive;
    for (std::size_t i = 0; i < 80; ++i) alive += i == 0 ? "true" : ",true";
    auto document = [&](std::string ball, std::string level, std::string flags) {
        return R"({"paddle_x":150.0,"ball":[120.0,300.0,)" + ball + R"(],"alive":[)" + alive +
               R"(],"score":321,"lives":3,"level":)" + level + "," + flags + "}";
    };
    const std::string flying = R"("game_over":false,"level_complete":false,"launched":true)";
    const std::string resting = R"("game_over":false,"level_complete":false,"launched":false)";
    const std::string over = R"("game_over":true,"level_complete":false,"launched":true)";
    struct Case {
        const char* name;
        std::string text;
        bool restored;
    };
    const Case cases[] = {
        {"at rest in flight", document("0.0,0.0", "1", flying), false},
        {"the smallest number across", document("5e-324,0.0", "1", flying), false},
        {"the smallest number up", document("0.0,-5e-324", "1", flying), false},
        {"crawling at 100", document("0.0,-100.0", "1", flying), false},
        {"under the base speed of level 5", document("0.0,-400.0", "5", flying), false},
        {"racing at a million", document("1e6,-1e6", "1", flying), false},
        {"a speed beyond any double", document("1.7e308,-1.7e308", "1", flying), false},
        {"a launch straight up", document("0.0,-320.0", "1", flying), true},
        {"a launch at the widest angle", document("124.61386953876817,-294.73951808092323", "1", flying), true},
        {"the base speed of level 5", document("0.0,-420.0", "5", flying), true},
        {"the fastest a paddle can drive it", document("0.0,792.0", "1", flying), true},
        {"at rest on the paddle, not launched", document("0.0,0.0", "1", resting), true},
        {"at rest in a finished game", document("0.0,0.0", "1", over), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto save = qel_json::read<SaveState>(c.text);
        ASSERT_TRUE(save) << save.error().message;
        Opening opening = open_game(seen, seen, 44, *save, 3);
        EXPECT_EQ(opening.game.score, c.restored ? 321 : 0);
        EXPECT_EQ(opening.game.best, 44);
        if (!c.restored) {
            EXPECT_EQ(opening.phase, Phase::Playing) << "a fresh game, the ball on the paddle";
            EXPECT_FALSE(opening.game.launched);
        }
    }
}

// A ball in flight at an allowed speed is played on in any direction play can give it, which Multi's
// splits take as near the horizontal as a double comes to a quarter turn. Straight across, or with
// less vertical speed than any split leaves, it was never in play; the save is ignored for a fresh
// game. The ones turned no further than play usually turns a ball come down to the paddle's line
// within a minute of frames.
TEST(BreakoutDocuments, ABallInFlightStraightAcrossTheFieldIsNotRestored) {
    const gamekit::GameSettings seen{.sounds = true, .vibrations = true, .instructions_shown = true};
    auto at_angle = [](double from_vertical, double up) {
        return Ball{120, 300, 320 * std::sin(from_vertical), -up * 320 * std::cos(from_vertical)};
    };
    struct Case {
        const char* name;
        Ball ball;
        bool restored;
        bool comes_down;
    };
    const Case cases[] = {
        {"straight up", at_angle(0, 1), true, true},
        {"the widest launch", at_angle(0.4, 1), true, true},
        {"the paddle's steepest hit", at_angle(0.95 * 1.15, 1), true, true},
        {"the steepest hit, going down", at_angle(-0.95 * 1.15, -1), true, true},
        {"split off the steepest hit", at_angle(0.95 * 1.15 + 0.32, 1), true, true},
        {"split twice past the horizontal", at_angle(1.0 + 2 * 0.32, 1), true, true},
        {"as near the horizontal as a split comes", at_angle(std::numbers::pi / 2, 1), true, false},
        {"less upward than any split leaves", {120, 300, 320, -1e-14}, false, false},
        {"across to the right", {120, 300, 320, 0}, false, false},
        {"across to the left, fast", {120, 300, -700, 0}, false, false},
        {"across with the least drift up", {120, 300, 320, -5e-324}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveState save = saved(3, 1);
        save.ball = c.ball;
        ASSERT_TRUE(speed_in_play(c.ball.vx, c.ball.vy, 1));
        Opening opening = open_game(seen, seen, 44, save, 3);
        EXPECT_EQ(opening.game.score, c.restored ? 321 : 0);
        EXPECT_EQ(opening.game.launched, c.restored);
        if (!c.comes_down) continue;
        Game& game = opening.game;
        bool came_down = false;
        for (int frame = 0; frame < 3600 && !came_down; ++frame) {
            game.step(1.0 / 60);
            for (const Event& event : game.events) {
                came_down = came_down || event.kind == EventKind::PaddleHit || event.kind == EventKind::LifeLost;
            }
            game.events.clear();
        }
        EXPECT_TRUE(came_down);
    }
}

// How far a ball's heading lies from the vertical, up or down.
double from_vertical(const Ball& ball) { return std::atan2(std::fabs(ball.vx), std::fabs(ball.vy)); }

// Play itself turns a ball past the paddle's steepest hit: a ball Multi split off becomes the main
// ball when the main one is lost, a second Multi splits it again, and the ball split off that one
// becomes the main ball in turn. The player catches each capsule as the paddle meets it and then
// keeps the paddle clear of every ball. Stored and opened again, that game goes on with its ball.
TEST(BreakoutDocuments, ABallTurnedByTwoSplitsIsResumed) {
    Game game = Game::create(29);
    game.launched = true;
    // Straight down onto the paddle 0.8 of its half width right of its centre: it leaves 0.92 from
    // the vertical.
    game.ball = {200 + 0.8 * kPaddleWidth / 2, 490, 0, 320};
    game.target = {game.paddle_x, game.paddle_y};
    std::vector<Event> events;
    for (int frame = 0; frame < 60 && events.empty(); ++frame) events = advance_frame(game, 1.0 / 60);
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].kind, EventKind::PaddleHit);
    ASSERT_NEAR(from_vertical(game.ball), 0.92, 1e-9);

    // Where a ball comes to the paddle's line, off the side walls as it goes.
    auto meets_line = [&](const Ball& ball) {
        const double low = kBallRadius;
        const double span = game.width - 2 * kBallRadius;
        double x = ball.x + ball.vx * (game.paddle_y - ball.y) / ball.vy - low;
        x = std::fmod(std::fabs(x), 2 * span);
        return low + (x > span ? 2 * span - x : x);
    };
    // Catches a Multi, then steers the paddle to the side away from where the next ball comes down,
    // until the main ball is lost and one it split off takes its place (the trail starts again).
    auto split_and_lose_the_main = [&] {
        game.power_ups.push_back({game.paddle_x, game.paddle_y - 8, PowerKind::Multi});
        events = advance_frame(game, 1.0 / 60);
        EXPECT_EQ(events.size(), 1u);
        EXPECT_EQ(game.extra_balls.size(), 2u);
        for (int frame = 0; frame < 60 * 60; ++frame) {
            const Ball* next = nullptr;
            auto time_to_line = [&](const Ball& ball) { return (game.paddle_y - ball.y) / ball.vy; };
            auto consider = [&](const Ball& ball) {
                if (ball.vy > 0 && ball.y < game.paddle_y &&
                    (next == nullptr || time_to_line(ball) < time_to_line(*next))) {
                    next = &ball;
                }
            };
            consider(game.ball);
            for (const Ball& extra : game.extra_balls) consider(extra);
            if (next != nullptr) {
                game.target.x = meets_line(*next) < game.width / 2 ? game.width - kPaddleWidth / 2 : kPaddleWidth / 2;
            }
            events = advance_frame(game, 1.0 / 60);
            for (const Event& event : events) EXPECT_NE(event.kind, EventKind::PaddleHit);
            if (!game.launched) return false;
            if (game.trail.empty()) return true;
        }
        return false;
    };
    ASSERT_TRUE(split_and_lose_the_main());
    EXPECT_NEAR(from_vertical(game.ball), 0.92 + 0.32, 1e-9);
    ASSERT_TRUE(split_and_lose_the_main());
    const Ball turned = game.ball;
    EXPECT_NEAR(from_vertical(turned), 0.92 + 2 * 0.32, 1e-9) << "past the paddle's steepest hit and one split";

    auto stored = qel_json::read<SaveState>(*qel_json::write(snapshot(game)));
    ASSERT_TRUE(stored);
    const gamekit::GameSettings seen{.sounds = true, .vibrations = true, .instructions_shown = true};
    Opening opening = open_game(seen, seen, 0, *stored, 3);
    EXPECT_TRUE(opening.resumed_in_flight);
    EXPECT_EQ(opening.phase, Phase::Paused);
    EXPECT_EQ(opening.game.ball, turned);
    EXPECT_EQ(opening.game.score, game.score);
}

class BreakoutStore : public gamekit::test::OwnStore {
protected:
    BreakoutStore() : OwnStore("breakout") {}
};

TEST_F(BreakoutStore, KeysStoresAndResettingWithNoScreenOpen) {
    EXPECT_EQ(documents().save, kSaveKey);
    EXPECT_EQ(documents().settings, kSettingsKey);
    EXPECT_EQ(documents().records, kBestKey);
    EXPECT_EQ(documents().reset, kSaveKey);

    Game game = Game::create(5);
    game.score = 12;
    store_game(game);
    store_best(1250);
    store_settings(false, true);
    EXPECT_EQ(prefs::get("save.breakout.best"), std::optional<std::string>("1250"));
    EXPECT_EQ(prefs::get("save.breakout.settings"),
              std::optional<std::string>(R"({"sounds":false,"vibrations":true,"instructions_shown":true})"));

    Opening opening = load_opening();
    EXPECT_EQ(opening.game.best, 1250);
    EXPECT_EQ(opening.game.score, 12);
    EXPECT_FALSE(opening.settings.sounds);
    EXPECT_EQ(opening.phase, Phase::Playing);

    EXPECT_TRUE(reset_records());
    EXPECT_FALSE(prefs::get("save.breakout.best"));
    EXPECT_TRUE(prefs::get("save.breakout.v2")) << "the game in progress stays";
}

TEST_F(BreakoutStore, DamagedDocumentsFallBackWithoutLosingTheOthers) {
    store_best(300);
    store_settings(true, true);
    prefs::set("save.breakout.v2", R"({"paddle_x":null,"ball":[1,2,3,4]})");
    Opening opening = load_opening();
    EXPECT_EQ(opening.game.level, 1);
    EXPECT_EQ(opening.game.score, 0);
    EXPECT_EQ(opening.game.best, 300);
    EXPECT_EQ(opening.phase, Phase::Playing);
    EXPECT_FALSE(prefs::get("save.breakout.v2"));
    EXPECT_TRUE(prefs::get("save.breakout.v2.unreadable"));

    prefs::set("save.breakout.best", "12.5");
    prefs::set("save.breakout.settings", R"({"sounds":true})");
    Opening fallback = load_opening();
    EXPECT_EQ(fallback.game.best, 0);
    EXPECT_EQ(fallback.phase, Phase::Instructions) << "unreadable settings show the instructions again";

    // A readable save of the wrong length stays where it is.
    SaveState short_save = saved(3, 2, 79);
    gamekit::store(kSaveKey, short_save);
    EXPECT_EQ(load_opening().game.level, 1);
    EXPECT_TRUE(prefs::get("save.breakout.v2"));
}

}  // namespace
}  // namespace breakout
