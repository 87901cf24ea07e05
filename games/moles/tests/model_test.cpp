#include "moles/model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace moles {
namespace {

// A match in play on an empty field, its generator seeded.
Match in_play(std::uint64_t players) {
    Match match = Match::create(players, 7, {});
    match.countdown = 0;
    match.cells.fill(0);
    match.mole_age.fill(0);
    return match;
}

std::size_t moles_of(const Match& match, std::uint8_t value) {
    return static_cast<std::size_t>(std::count(match.cells.begin(), match.cells.end(), value));
}

TEST(MolesMatch, ANewMatchHasOneMoleOfEachColourInPlay) {
    struct Case {
        std::uint64_t asked;
        std::uint64_t players;
        std::size_t colours;
    };
    for (const Case& each :
         {Case{0, 1, 2}, Case{1, 1, 2}, Case{2, 2, 2}, Case{3, 3, 3}, Case{4, 4, 4}, Case{7, 4, 4}}) {
        const Match match = Match::create(each.asked, 12, {});
        EXPECT_EQ(match.players, each.players) << each.asked;
        EXPECT_EQ(match.colours(), each.colours) << each.asked;
        for (std::uint8_t value = 1; value <= 4; ++value) {
            EXPECT_EQ(moles_of(match, value), value <= each.colours ? 1U : 0U) << each.asked << " colour " << value;
        }
        EXPECT_EQ(match.countdown, 3.0);
        EXPECT_EQ(match.seed % 2, 1U) << "the seed's lowest bit is set";
        EXPECT_TRUE(std::all_of(match.mole_age.begin(), match.mole_age.end(), [](double age) { return age == 0; }));
        EXPECT_TRUE(match.is_valid());
    }
    // The same seed lays the same field.
    EXPECT_EQ(Match::create(2, 99, {}), Match::create(2, 99, {}));
}

TEST(MolesMatch, TicksThatChangeNothingAndTheCountdown) {
    const Match fresh = Match::create(2, 5, {});
    for (double dt : {std::nan(""), std::numeric_limits<double>::infinity(), -0.5}) {
        Match match = fresh;
        match.tick(dt);
        EXPECT_EQ(match, fresh) << dt;
    }
    // The countdown takes a whole long frame and nothing else happens in it.
    Match match = fresh;
    match.tick(5.0);
    EXPECT_EQ(match.countdown, 0.0);
    EXPECT_EQ(match.mole_age, fresh.mole_age);
    EXPECT_EQ(match.elapsed, 0.0);
    // The next long frame runs play by 0.1 s only.
    match.tick(5.0);
    EXPECT_DOUBLE_EQ(match.elapsed, 0.1);
    for (std::size_t hole = 0; hole < kHoles; ++hole) {
        if (fresh.cells[hole] != 0) {
            EXPECT_DOUBLE_EQ(match.mole_age[hole], 0.1) << hole;
        }
    }
    // Negative zero counts as zero.
    Match zero = fresh;
    zero.tick(-0.0);
    EXPECT_EQ(zero.countdown, 3.0);
}

TEST(MolesMatch, MolesLeaveAtTheirLifetimeAndTheirColourComesBack) {
    Match match = in_play(2);
    match.cells[3] = 1;
    match.mole_age[3] = 1.3;
    match.cells[8] = 2;
    match.mole_age[8] = 1.2;
    match.tick(0.1);
    // The first colour's mole left and came back in the same tick, somewhere, as a new mole.
    EXPECT_EQ(moles_of(match, 1), 1U);
    const auto first =
        static_cast<std::size_t>(std::find(match.cells.begin(), match.cells.end(), 1) - match.cells.begin());
    EXPECT_EQ(match.mole_age[first], 0.0);
    // The second colour's mole stays.
    EXPECT_EQ(match.cells[8], 2);
    EXPECT_DOUBLE_EQ(match.mole_age[8], 1.3);
    // Empty holes age no further than 1.5.
    for (int frame = 0; frame < 40; ++frame) match.tick(0.1);
    for (std::size_t hole = 0; hole < kHoles; ++hole) EXPECT_LE(match.mole_age[hole], kEmptyAgeCap) << hole;
}

TEST(MolesMatch, HitsMissesAndIgnoredTaps) {
    struct Case {
        const char* what;
        double countdown;
        bool finished;
        std::size_t hole;
        double age;
        HitOutcome outcome;
    };
    const Case cases[] = {
        {"a mole of 0.12 s", 0, false, 4, 0.12, HitOutcome::Hit},
        {"a mole of 0.11 s", 0, false, 4, 0.11, HitOutcome::Miss},
        {"an empty hole", 0, false, 5, 0.5, HitOutcome::Miss},
        {"hole 11 in play", 0, false, 11, 0.5, HitOutcome::Miss},
        {"hole 11 in the countdown", 1, false, 11, 0.5, HitOutcome::Ignored},
        {"a mole in the countdown", 1, false, 4, 0.5, HitOutcome::Ignored},
        {"a finished match", 0, true, 4, 0.5, HitOutcome::Ignored},
    };
    for (const Case& each : cases) {
        Match match = in_play(2);
        match.cells[4] = 2;
        match.mole_age[4] = each.age;
        match.mole_age[5] = each.age;
        match.countdown = each.countdown;
        match.finished = each.finished;
        const Match before = match;
        EXPECT_EQ(match.hit(each.hole), each.outcome) << each.what;
        if (each.outcome == HitOutcome::Hit) {
            EXPECT_EQ(match.scores[1], 1U) << each.what;
            EXPECT_EQ(match.cells[4], 0) << each.what;
            EXPECT_EQ(match.mole_age[4], 0.0) << each.what;
        } else {
            EXPECT_EQ(match, before) << each.what;
        }
    }
    // The 30th point ends the match; the hole stays empty until a tick.
    Match match = in_play(3);
    match.scores[2] = 29;
    match.cells[0] = 3;
    match.mole_age[0] = 0.5;
    EXPECT_EQ(match.hit(0), HitOutcome::Hit);
    EXPECT_TRUE(match.finished);
    const Match finished = match;
    match.tick(0.1);
    EXPECT_EQ(match, finished);
}

TEST(MolesMatch, TheComputerTakesItsMolesJustAfterReactionTime) {
    Match match = in_play(1);
    match.cells[2] = 2;
    match.mole_age[2] = 0.85;
    match.tick(0.1);  // 0.95: not yet
    EXPECT_EQ(match.scores[1], 0U);
    EXPECT_EQ(match.cells[2], 2);
    match.mole_age[2] = 0.86;
    match.tick(0.1);  // 0.96
    EXPECT_EQ(match.scores[1], 1U);
    // Its 30th point ends the match in that tick, and no mole comes up.
    Match ending = in_play(1);
    ending.scores[1] = 29;
    ending.cells[6] = 2;
    ending.mole_age[6] = 0.9;
    ending.tick(0.1);
    EXPECT_TRUE(ending.finished);
    EXPECT_EQ(ending.scores[1], 30U);
    EXPECT_EQ(moles_of(ending, 1), 0U) << "no mole placed after the finish";
    EXPECT_EQ(moles_of(ending, 2), 0U);
    // Two humans: no computer.
    Match pair = in_play(2);
    pair.cells[2] = 2;
    pair.mole_age[2] = 1.0;
    pair.tick(0.1);
    EXPECT_EQ(pair.scores[1], 0U);
}

TEST(MolesMatch, TheComputerWinsAgainstAPlayerWhoNeverTaps) {
    Match match = Match::create(1, 2024, {});
    int frames = 0;
    while (!match.finished && frames < 100000) {
        match.tick(1.0 / 60);
        ++frames;
    }
    ASSERT_TRUE(match.finished);
    EXPECT_EQ(match.scores[1], kWinningScore);
    EXPECT_EQ(match.scores[0], 0U);
    EXPECT_EQ(match.leaders(), std::vector<std::size_t>{1});
}

TEST(MolesMatch, LeadersAndTheRecordedResult) {
    Match match = in_play(4);
    EXPECT_EQ(match.leaders(), (std::vector<std::size_t>{0, 1, 2, 3}));
    match.scores = {30, 3, 30, 0};
    match.finished = true;
    EXPECT_EQ(match.leaders(), (std::vector<std::size_t>{0, 2}));
    match.record_result();
    EXPECT_EQ(match.round_wins, (std::array<std::uint32_t, kColours>{}));
    EXPECT_TRUE(match.recorded);

    Match won = in_play(2);
    won.scores = {12, 30, 0, 0};
    won.finished = true;
    won.round_wins = {1, std::numeric_limits<std::uint32_t>::max(), 0, 0};
    won.record_result();
    won.record_result();
    EXPECT_EQ(won.round_wins[1], std::numeric_limits<std::uint32_t>::max());
    won.recorded = false;
    won.round_wins[1] = 4;
    won.record_result();
    won.record_result();
    EXPECT_EQ(won.round_wins[1], 5U) << "counted once";
    // Nothing before the finish.
    Match running = in_play(2);
    running.record_result();
    EXPECT_FALSE(running.recorded);
}

TEST(MolesMatch, RestoredMatchesThatMayNotBePlayed) {
    struct Case {
        const char* what;
        void (*spoil)(Match&);
    };
    const Case cases[] = {
        {"a score of 31", [](Match& m) { m.scores[0] = 31; }},
        {"30 points but not finished", [](Match& m) { m.scores[1] = 30; }},
        {"finished without 30 points", [](Match& m) { m.finished = true; }},
        {"a cell of a colour not in play", [](Match& m) { m.cells[0] = 3; }},
        {"a seed of 0", [](Match& m) { m.seed = 0; }},
        {"a countdown of 3.5", [](Match& m) { m.countdown = 3.5; }},
        {"a mole of 2.5 s", [](Match& m) { m.mole_age[1] = 2.5; }},
        {"a mole of -1 s", [](Match& m) { m.mole_age[1] = -1; }},
        {"more than a day played", [](Match& m) { m.elapsed = 86400.5; }},
        {"no players", [](Match& m) { m.players = 0; }},
        {"five players", [](Match& m) { m.players = 5; }},
        {"a countdown not a number", [](Match& m) { m.countdown = std::nan(""); }},
    };
    const Match good = Match::create(2, 3, {});
    ASSERT_TRUE(good.is_valid());
    for (const Case& each : cases) {
        Match match = good;
        each.spoil(match);
        EXPECT_FALSE(match.is_valid()) << each.what;
    }
    Match fine = good;
    fine.mole_age[0] = -0.0;
    fine.scores[0] = 30;
    fine.finished = true;
    EXPECT_TRUE(fine.is_valid());
}

}  // namespace
}  // namespace moles
