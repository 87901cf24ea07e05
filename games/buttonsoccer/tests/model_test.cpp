// The match record and the referee: new matches and their layouts, the load check, who may shoot
// and how hard, turns for two to four players, goals and own goals, the end at three, the
// computer's shot, and the texts that name the players.

#include "buttonsoccer/model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "buttonsoccer/texts.hpp"
#include "fixture.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace buttonsoccer {
namespace {

using testing::kinds;
using testing::ready;
using testing::run;
using Kinds = std::vector<std::uint32_t>;

constexpr std::string_view kThreeFormations = R"([
  [[-4, -11], [4, -11], [-2.4, -6], [2.4, -6], [0, -14]],
  [[-5, -9], [5, -9], [-1, -5], [1, -5], [0, -13]],
  [[-6, -12], [6, -12], [-3, -7], [3, -7], [0, -14.5]]
])";

std::vector<Vec2> positions(const Game& game) {
    std::vector<Vec2> found;
    for (const Body& body : game.bodies) found.push_back(body.p);
    return found;
}

TEST(SoccerNewMatch, PlayerCountsGiveHumansAndSeats) {
    struct Case {
        std::uint64_t players, humans, count;
    };
    for (Case c : {Case{0, 1, 2}, Case{1, 1, 2}, Case{2, 2, 2}, Case{3, 3, 3}, Case{4, 4, 4}, Case{7, 4, 4}}) {
        Game game = Game::create(c.players, 5, std::nullopt);
        EXPECT_EQ(game.humans, c.humans) << c.players;
        EXPECT_EQ(game.count, c.count) << c.players;
        EXPECT_TRUE(game.is_valid()) << c.players;
        EXPECT_EQ(game.turn, 0u);
        EXPECT_EQ(game.delay, 0.7);
    }
}

TEST(SoccerNewMatch, TheSeedChoosesTheFormationAndTheFirstLayoutDoesNotSlide) {
    Game chosen = Game::create(2, 10, kThreeFormations);
    ASSERT_EQ(chosen.formations.size(), 3u);
    EXPECT_EQ(chosen.formation, 1u);
    EXPECT_EQ(Game::create(2, 7, kThreeFormations).formation, 1u);
    EXPECT_EQ(chosen.bodies[2].p, (Vec2{-1, -5}));
    EXPECT_EQ(chosen.bodies[7].p, (Vec2{-1, 5})) << "team B mirrored in y";
    EXPECT_EQ(chosen.bodies[kBall].p, (Vec2{0, 0}));
    EXPECT_EQ(chosen.reset_progress, 1.0);
    // Where the bodies stood before: the default layout built first.
    ASSERT_EQ(chosen.reset_from.size(), kBodies);
    EXPECT_EQ(chosen.reset_from[2], (Vec2{-2.4, -6}));
    EXPECT_EQ(chosen.reset_from[9], (Vec2{0, 14}));

    for (std::optional<std::string_view> file :
         {std::optional<std::string_view>{}, std::optional<std::string_view>{"[]"},
          std::optional<std::string_view>{"not json"}}) {
        Game plain = Game::create(2, 11, file);
        EXPECT_EQ(plain.formation, 0u);
        EXPECT_TRUE(plain.formations.empty());
        EXPECT_EQ(plain.bodies[4].p, (Vec2{0, -14}));
    }

    Game empty;
    empty.reset_layout();
    EXPECT_EQ(empty.reset_progress, 1.0) << "nothing to slide from";
    EXPECT_TRUE(empty.reset_from.empty());
}

TEST(SoccerLoadCheck, RefusesWhatTheRulesCannotPlay) {
    struct Case {
        const char* name;
        void (*change)(Game&);
        bool valid;
    };
    const Case cases[] = {
        {"a new match", [](Game&) {}, true},
        {"scores above three", [](Game& g) { g.scores[0] = 9; }, true},
        {"humans 0", [](Game& g) { g.humans = 0; }, false},
        {"humans 5",
         [](Game& g) {
             g.humans = 5;
             g.count = 5;
         },
         false},
        {"humans 3 with count 2", [](Game& g) { g.humans = 3; }, false},
        {"turn equal to count", [](Game& g) { g.turn = 2; }, false},
        {"ten bodies", [](Game& g) { g.bodies.pop_back(); }, false},
        {"a disc of mass 0", [](Game& g) { g.bodies[3].mass = 0; }, false},
        {"a disc of mass 1e308", [](Game& g) { g.bodies[3].mass = 1e308; }, false},
        {"a disc of mass 1e-300", [](Game& g) { g.bodies[7].mass = 1e-300; }, false},
        {"a disc as light as the ball", [](Game& g) { g.bodies[0].mass = kBallMass; }, false},
        {"a ball as heavy as a disc", [](Game& g) { g.bodies[kBall].mass = kDiscMass; }, false},
        {"a position of 10000", [](Game& g) { g.bodies[1].p.x = 10000.0; }, false},
        {"a velocity of -10000", [](Game& g) { g.bodies[1].v.y = -10000.0; }, false},
        {"an endless spin", [](Game& g) { g.bodies[10].spin = INFINITY; }, false},
        {"a delay not a number", [](Game& g) { g.delay = NAN; }, false},
        {"selected 10", [](Game& g) { g.selected = 10; }, false},
        {"selected 9", [](Game& g) { g.selected = 9; }, true},
    };
    for (const Case& c : cases) {
        Game game = Game::create(2, 3, std::nullopt);
        c.change(game);
        EXPECT_EQ(game.is_valid(), c.valid) << c.name;
    }
}

TEST(SoccerShot, StrengthFollowsTheDragAndRefusalsChangeNothing) {
    struct Case {
        const char* name;
        double dx, dy;
        std::optional<double> speed;
    };
    const Case cases[] = {
        {"a drag of exactly 1", 1, 0, std::nullopt},
        {"a drag of 1.3: a tenth of the top speed", 0, 1.3, kTopSpeed / 10},
        {"a drag of 3", 0, 3, 2.0 / 3 * kTopSpeed},
        {"a drag of 10: the top speed", -6, 8, kTopSpeed},
        {"a drag of 1e5", 1e5, 0, std::nullopt},
        {"a drag not a number", NAN, 2, std::nullopt},
    };
    for (const Case& c : cases) {
        Game game = ready();
        const Game before = game;
        bool taken = game.shoot(3, c.dx, c.dy);
        EXPECT_EQ(taken, c.speed.has_value()) << c.name;
        if (!c.speed) {
            EXPECT_EQ(game, before) << c.name;
            continue;
        }
        EXPECT_NEAR(game.bodies[3].v.length(), *c.speed, 1e-12) << c.name;
        EXPECT_NEAR(game.bodies[3].v.x * c.dy - game.bodies[3].v.y * c.dx, 0, 1e-9) << c.name << ": along the drag";
        EXPECT_TRUE(game.moving);
    }

    struct Refusal {
        const char* name;
        void (*change)(Game&);
        std::uint64_t disc;
    };
    const Refusal refusals[] = {
        {"the ball", [](Game&) {}, kBall},
        {"the other team's disc", [](Game&) {}, 5},
        {"while moving", [](Game& g) { g.moving = true; }, 0},
        {"in a goal's countdown", [](Game& g) { g.goal_age = 0.5; }, 0},
        {"over", [](Game& g) { g.finished = true; }, 0},
        {"in the turn's pause", [](Game& g) { g.delay = 0.1; }, 0},
    };
    for (const Refusal& r : refusals) {
        Game game = ready();
        r.change(game);
        const Game before = game;
        EXPECT_FALSE(game.shoot(r.disc, 0, 3)) << r.name;
        EXPECT_EQ(game, before) << r.name;
    }
}

// A shot from the turn's team that stops without a goal; the next player's pause run out.
void quiet_shot(Game& game) {
    ASSERT_TRUE(game.shoot(game.first_shooting_disc(), 0.0, team_of(game.turn) == 0 ? -1.1 : 1.1));
    Kinds seen = kinds(run(game));
    EXPECT_EQ(seen, Kinds{kTurnCue});
    game.delay = 0;
}

TEST(SoccerTurns, EveryShotPassesTheTurnInSeatOrder) {
    for (std::uint64_t players : {2u, 3u, 4u}) {
        Game game = ready(players);
        std::vector<std::uint64_t> order;
        for (std::uint64_t i = 0; i < players + 1; ++i) {
            order.push_back(game.turn);
            quiet_shot(game);
        }
        std::vector<std::uint64_t> expected;
        for (std::uint64_t i = 0; i < players + 1; ++i) expected.push_back(i % players);
        EXPECT_EQ(order, expected) << players;
    }
}

TEST(SoccerGoals, CreditTheShooterOrTheOtherTeamsFirstPlayer) {
    struct Case {
        const char* name;
        std::uint64_t players, turn;
        double ball_y;
        std::uint64_t scorer;
        std::uint32_t cue;
        std::uint64_t goal_side;
    };
    const Case cases[] = {
        {"player 0 into team B's goal", 2, 0, 17.5, 0, kGoalCue, 0},
        {"player 0 into its own goal", 2, 0, -17.5, 1, kOwnGoalCue, 1},
        {"player 1 into team A's goal", 2, 1, -17.5, 1, kGoalCue, 1},
        {"player 2 of four, an own goal, credits player 0", 4, 2, 17.5, 0, kOwnGoalCue, 0},
        {"player 3 of four into team B's goal", 4, 3, 17.5, 3, kGoalCue, 0},
        {"player 2 of three into team A's goal", 3, 2, -17.5, 2, kGoalCue, 1},
    };
    for (const Case& c : cases) {
        Game game = ready(c.players);
        game.turn = c.turn;
        testing::send_ball(game, {0, c.ball_y}, {0, c.ball_y > 0 ? 5.0 : -5.0});
        Kinds seen = kinds(game.step(1.0 / 60));
        EXPECT_EQ(seen, Kinds{c.cue}) << c.name;
        EXPECT_EQ(game.last_scorer, c.scorer) << c.name;
        EXPECT_EQ(game.scores[c.scorer], 1u) << c.name;
        EXPECT_EQ(game.goal_side, c.goal_side) << c.name;
        EXPECT_EQ(game.goal_age, 2.0) << c.name;
        EXPECT_EQ(game.turn, (c.turn + 1) % c.players) << c.name << ": a goal passes the turn too";
        EXPECT_FALSE(game.moving);

        // The countdown, then the kick-off: bodies slide home, 0.7 s before the next shot.
        Kinds after = kinds(run(game));
        EXPECT_EQ(after, Kinds{kTurnCue}) << c.name;
        EXPECT_EQ(game.bodies[kBall].p, (Vec2{0, 0})) << c.name;
        EXPECT_FALSE(game.finished) << c.name;
    }
}

TEST(SoccerGoals, TheThirdEndsTheMatchWhenTheCountdownRunsOut) {
    Game game = ready(2);
    game.scores[0] = 2;
    testing::send_ball(game, {0, 17.5}, {0, 5});
    EXPECT_EQ(kinds(game.step(1.0 / 60)), Kinds{kGoalCue});
    const std::vector<Vec2> at_goal = positions(game);
    for (int frame = 0; frame < 119; ++frame) EXPECT_TRUE(game.step(1.0 / 60).empty());
    EXPECT_FALSE(game.finished) << "still 1/60 s of the countdown to go";
    EXPECT_TRUE(game.step(0.05).empty()) << "no kick-off and no turn sound";
    EXPECT_TRUE(game.finished);
    EXPECT_EQ(positions(game), at_goal) << "the bodies stay where the goal left them";
    EXPECT_EQ(game.winners(), std::vector<std::uint64_t>{0});
    const Game over = game;
    EXPECT_TRUE(game.step(0.1).empty());
    EXPECT_EQ(game, over) << "nothing changes once over";
    EXPECT_FALSE(game.shoot(0, 0, 3));
}

TEST(SoccerGoals, AScoreAtTheTopOfItsRangeStaysThereAndEndsTheMatch) {
    Game game = ready(2);
    game.scores[0] = 4294967295u;
    testing::send_ball(game, {0, 17.5}, {0, 5});
    EXPECT_EQ(kinds(game.step(1.0 / 60)), Kinds{kGoalCue});
    EXPECT_EQ(game.scores[0], 4294967295u) << "no wrap to 0";
    (void)run(game);
    EXPECT_TRUE(game.finished);
    EXPECT_EQ(game.winners(), std::vector<std::uint64_t>{0});
}

TEST(SoccerEndOfShot, StopsEverythingAndPutsBodiesBackOutOfTheGoals) {
    Game game = ready(2);
    game.bodies[2].p = {0, 16.5};
    game.bodies[kBall].p = {1, -16.8};
    game.moving = true;
    Kinds seen = kinds(run(game));
    EXPECT_EQ(seen, Kinds{kTurnCue});
    EXPECT_EQ(game.bodies[2].p, (Vec2{0, 14.65}));
    EXPECT_EQ(game.bodies[kBall].p, (Vec2{1, -14.65}));
    EXPECT_EQ(game.turn, 1u);

    // A shot that never slows down ends after 12 s of simulated time, all bodies stopped.
    Game endless = ready(2);
    endless.moving = true;
    int frames = 0;
    while (endless.moving && frames < 2000) {
        endless.bodies[kBall].v = {3, 0};
        endless.bodies[kBall].p = {0, 1};
        endless.step(0.1);
        ++frames;
    }
    EXPECT_GE(frames, 120);
    EXPECT_LE(frames, 121);
    for (const Body& body : endless.bodies) EXPECT_EQ(body.v, (Vec2{0, 0}));
}

TEST(SoccerComputer, ShootsInTheFrameItsPauseRunsOut) {
    Game game = Game::create(1, 1, std::nullopt);
    game.turn = 1;
    game.delay = 0.01;
    ASSERT_TRUE(game.is_busy());
    std::vector<Cue> cues = game.step(1.0 / 60);
    ASSERT_FALSE(cues.empty());
    EXPECT_EQ(cues.front().kind, kShotCue);
    EXPECT_TRUE(game.moving);
    EXPECT_GT(game.shot_time, 0) << "its physics starts in the same frame";
    EXPECT_GT(cues.front().strength, 0);

    // The disc nearest the point behind the ball shoots: on the default layout discs 7 and 8 at
    // (-2.4, 6) and (2.4, 6) are equally near (0, 1.802), and the lower index wins.
    Game again = Game::create(1, 1, std::nullopt);
    again.turn = 1;
    again.delay = 0;
    std::vector<Cue> more;
    ASSERT_TRUE(again.computer_shot(more));
    EXPECT_NE(again.bodies[7].v, (Vec2{0, 0}));
    EXPECT_EQ(again.bodies[8].v, (Vec2{0, 0}));
}

TEST(SoccerComputer, BeatsAnOpponentWhoOnlyNudges) {
    Game game = Game::create(1, 1, std::nullopt);
    int nudges = 0;
    // The computer pushes the ball up the board shot after shot; its third goal comes in its 141st
    // turn (the ball often rests against a disc or the rim and takes some shots to work loose).
    for (int frame = 0; frame < 60 * 3000 && !game.finished; ++frame) {
        if (game.turn == 0 && !game.moving && game.delay == 0 && game.goal_age == 0) {
            // The smallest legal flick, backwards, of the first disc.
            ASSERT_TRUE(game.shoot(0, 0, -1.000001));
            ++nudges;
        }
        game.step(1.0 / 60);
    }
    ASSERT_TRUE(game.finished) << "after " << nudges << " nudges: " << game.scores[0] << " to " << game.scores[1];
    EXPECT_EQ(game.scores[1], 3u);
    EXPECT_EQ(game.scores[0], 0u);
    EXPECT_LE(nudges, 160);
}

TEST(SoccerBusy, FramesRunWhileAnythingMovesOrWaits) {
    struct Case {
        const char* name;
        void (*change)(Game&);
        bool busy;
    };
    const Case cases[] = {
        {"idle, a person to shoot", [](Game&) {}, false},
        {"a turn's pause", [](Game& g) { g.delay = 0.2; }, true},
        {"a shot", [](Game& g) { g.moving = true; }, true},
        {"a countdown", [](Game& g) { g.goal_age = 1; }, true},
        {"a slide", [](Game& g) { g.reset_progress = 0.5; }, true},
        {"a trail",
         [](Game& g) {
             g.trail.push_back({{0, 0}, 0.1});
         },
         true},
        {"over", [](Game& g) { g.finished = true; }, true},
        {"the computer to shoot",
         [](Game& g) {
             g.humans = 1;
             g.turn = 1;
         },
         true},
    };
    for (const Case& c : cases) {
        Game game = ready(2);
        c.change(game);
        EXPECT_EQ(game.is_busy(), c.busy) << c.name;
    }
}

TEST(SoccerPointer, PressPicksDragAimsReleaseShoots) {
    // 430 × 1021 gives a scale of 20 (width-bound) with the board centred: point (x, y) is at
    // fractions (0.5 + 20 x / 430, 0.5 - 20 y / 1021).
    const double w = 430, h = 1021;
    auto fx = [&](double x) { return 0.5 + board_scale(w, h) * x / w; };
    auto fy = [&](double y) { return 0.5 - board_scale(w, h) * y / h; };
    ASSERT_EQ(board_scale(w, h), 20.0);

    struct Case {
        const char* name;
        std::uint64_t humans, turn;
        Vec2 press;
        std::optional<std::uint64_t> picked;
    };
    const Case cases[] = {
        {"1.4 from disc 3", 2, 0, {2.4 + 1.4, -6}, 3},
        {"1.5 from disc 3", 2, 0, {2.4, -6 - 1.5}, std::nullopt},
        {"player 1 next to disc 0", 2, 1, {-4, -11}, std::nullopt},
        {"player 1 on disc 5", 2, 1, {-4, 11.2}, 5},
    };
    for (const Case& c : cases) {
        Game game = ready(c.humans);
        game.turn = c.turn;
        game.pointer(0, fx(c.press.x), fy(c.press.y), w, h);
        EXPECT_EQ(game.selected, c.picked) << c.name;
        ASSERT_TRUE(game.drag) << c.name;
        EXPECT_NEAR(game.drag->x, c.press.x, 1e-9) << c.name;
        EXPECT_NEAR(game.drag->y, c.press.y, 1e-9) << c.name;
    }

    // Two discs within reach: the lower index.
    Game close = ready(2);
    close.bodies[1].p = {-1.4, -6};
    close.pointer(0, fx(-1.9), fy(-6), w, h);
    EXPECT_EQ(close.selected, 1u);

    // Disc 3 drawn back from (2.4, -6) to (2.4, -9): up at 2/3 of the top speed.
    Game game = ready(2);
    game.pointer(0, fx(2.4), fy(-6.2), w, h);
    game.pointer(1, fx(2.4), fy(-8), w, h);
    EXPECT_NEAR(game.drag->y, -8, 1e-9);
    std::vector<Cue> cues = game.pointer(3, fx(2.4), fy(-9), w, h);
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues[0].kind, kShotCue);
    EXPECT_NEAR(cues[0].strength, 2.0 / 3, 1e-9);
    EXPECT_NEAR(game.bodies[3].v.y, 2.0 / 3 * kTopSpeed, 1e-9);
    EXPECT_FALSE(game.selected);
    EXPECT_FALSE(game.drag);

    // A release 0.8 from the centre is no shot: the aim is dropped.
    Game short_drag = ready(2);
    short_drag.pointer(0, fx(2.4), fy(-6), w, h);
    EXPECT_TRUE(short_drag.pointer(3, fx(2.4), fy(-6.8), w, h).empty());
    EXPECT_FALSE(short_drag.moving);
    EXPECT_FALSE(short_drag.selected);
    EXPECT_FALSE(short_drag.drag);
}

TEST(SoccerPointer, LockedWhileWaitingForTheComputerOrOver) {
    const double w = 430, h = 1021;
    // In the turn's pause a press picks nothing; a later move sets the drag alone.
    Game waiting = ready(2);
    waiting.delay = 0.6;
    waiting.pointer(0, 0.5 + 20 * 2.4 / w, 0.5 + 20 * 6 / h, w, h);
    EXPECT_FALSE(waiting.selected);
    EXPECT_FALSE(waiting.drag);
    waiting.pointer(1, 0.5, 0.6, w, h);
    EXPECT_FALSE(waiting.selected);
    EXPECT_TRUE(waiting.drag);
    EXPECT_TRUE(waiting.pointer(3, 0.5, 0.7, w, h).empty());

    Game computer = Game::create(1, 1, std::nullopt);
    computer.turn = 1;
    computer.delay = 0;
    Game over = ready(2);
    over.finished = true;
    for (Game* game : {&computer, &over}) {
        const Game before = *game;
        for (std::uint8_t phase = 0; phase <= 4; ++phase) EXPECT_TRUE(game->pointer(phase, 0.5, 0.5, w, h).empty());
        EXPECT_EQ(*game, before);
    }
}

TEST(SoccerTexts, NameThePlayersTheTurnAndTheResult) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        auto shown = [](const LocalizedText& text) {
            return qel_localization::without_isolation_marks(qel_localization_ui::resolve(text));
        };
        Game solo = Game::create(1, 1, std::nullopt);
        EXPECT_EQ(shown(player_name(solo, 0)), "Player 1");
        EXPECT_EQ(shown(player_name(solo, 1)), "Computer");
        EXPECT_EQ(shown(turn_text(solo)), "Player 1's turn");
        solo.turn = 1;
        EXPECT_EQ(shown(turn_text(solo)), "Computer's turn");
        solo.scores[1] = 3;
        EXPECT_EQ(shown(outcome_text(solo)), "Computer wins!");

        Game four = Game::create(4, 1, std::nullopt);
        four.scores = {{3, 1, 3, 0}};
        EXPECT_EQ(shown(outcome_text(four)), "It's a draw!");
        EXPECT_EQ(four.winners(), (std::vector<std::uint64_t>{0, 2}));
        four.turn = 3;
        EXPECT_EQ(shown(turn_text(four)), "Player 4's turn");
        EXPECT_EQ(shown(player_name(four, 1)), "Player 2");
    });
}

}  // namespace
}  // namespace buttonsoccer
