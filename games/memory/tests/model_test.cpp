#include "memory/model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "model_fixture.hpp"

namespace memory {
namespace {

using testing::collect_next_pair;
using testing::miss;
using testing::pair_up;
using testing::partner;
using testing::stranger;

std::vector<std::size_t> seats_of(const SeatList& list) { return {list.begin(), list.end()}; }

// --- dealing ------------------------------------------------------------------------------------

TEST(MemoryDeal, SeedOneDealsTheKnownTable) {
    const Match match = Match::create(1, 1);
    const std::array<std::uint8_t, kCards> expected = {9,  3, 6, 4, 12, 8, 10, 11, 10, 5,  2, 7, 0, 2,  15,
                                                       13, 0, 4, 5, 14, 9, 14, 12, 13, 11, 6, 8, 7, 15, 3};
    EXPECT_EQ(match.cells, expected);
    EXPECT_EQ(std::count(match.cells.begin(), match.cells.end(), 1), 0) << "face 1 is left out";

    // The generator holds the state after the 30 draws of the deal.
    std::uint64_t state = 1;
    for (int draw = 0; draw < 30; ++draw) xorshift_step(state);
    EXPECT_EQ(match.rng, state);

    Match fresh;
    fresh.cells = match.cells;
    fresh.rng = match.rng;
    EXPECT_EQ(match, fresh) << "everything else starts empty";
    EXPECT_TRUE(match.is_valid());
}

TEST(MemoryDeal, PlayerCountsSeatsAndSeeds) {
    struct Case {
        std::uint64_t requested;
        std::uint64_t players;
        std::size_t seats;
    };
    for (Case c : {Case{0, 1, 2}, Case{1, 1, 2}, Case{2, 2, 2}, Case{3, 3, 3}, Case{4, 4, 4}, Case{5, 4, 4},
                   Case{std::numeric_limits<std::uint64_t>::max(), 4, 4}}) {
        const Match match = Match::create(c.requested, 7);
        EXPECT_EQ(match.players, c.players) << c.requested;
        EXPECT_EQ(match.seats(), c.seats) << c.requested;
    }
    EXPECT_EQ(Match::create(2, 40), Match::create(2, 41)) << "seeds differing in bit 0 deal alike";
    EXPECT_NE(Match::create(2, 40).cells, Match::create(2, 42).cells);
    EXPECT_EQ(Match::create(1, 0).cells, Match::create(1, 1).cells) << "seed 0 is seed 1";
}

TEST(MemoryDeal, EveryDealHoldsFifteenPairsOfFifteenFaces) {
    for (std::uint64_t seed = 1; seed < 4000; seed += 37) {
        const Match match = Match::create(2, seed * 0x9e3779b97f4a7c15ULL);
        std::array<int, kFaces> count{};
        for (std::uint8_t face : match.cells) ++count[face];
        EXPECT_EQ(std::count(count.begin(), count.end(), 2), 15) << seed;
        EXPECT_EQ(std::count(count.begin(), count.end(), 0), 1) << seed;
        EXPECT_TRUE(match.is_valid()) << seed;
    }
}

// --- revealing ----------------------------------------------------------------------------------

TEST(MemoryReveal, RefusedCardsChangeNothingNotEvenSeen) {
    Match one_up = Match::create(2, 5);
    ASSERT_TRUE(one_up.reveal(4));

    Match with_pair = Match::create(2, 5);
    collect_next_pair(with_pair);
    const std::uint64_t matched_card = 0;
    ASSERT_TRUE(with_pair.matched[matched_card]);

    Match mismatch = Match::create(2, 5);
    ASSERT_TRUE(mismatch.reveal(0));
    ASSERT_TRUE(mismatch.reveal(stranger(mismatch, 0)));

    Match finished = Match::create(2, 5);
    for (std::size_t pair = 0; pair < kPairs; ++pair) collect_next_pair(finished);
    ASSERT_TRUE(finished.finished);

    struct Case {
        const char* name;
        Match match;
        std::uint64_t card;
    };
    const Case cases[] = {
        {"card 30", Match::create(2, 5), 30},
        {"a huge index", Match::create(2, 5), std::numeric_limits<std::uint64_t>::max()},
        {"the card already up", one_up, 4},
        {"a matched card", with_pair, matched_card},
        {"any card during a mismatch", mismatch, 29},
        {"the shown mismatch's card", mismatch, 0},
        {"any card after the end", finished, 3},
    };
    for (const Case& c : cases) {
        Match match = c.match;
        EXPECT_FALSE(match.reveal(c.card)) << c.name;
        EXPECT_EQ(match, c.match) << c.name;
    }
}

TEST(MemoryReveal, APairScoresAndKeepsTheTurnAMismatchWaitsForTheTimer) {
    Match match = Match::create(3, 9);
    match.turn = 2;
    const std::uint64_t a = 7;
    ASSERT_TRUE(match.reveal(a));
    EXPECT_EQ(match.first, a);
    EXPECT_EQ(match.moves, 0u) << "a first card is not a move";
    EXPECT_TRUE(match.seen[a]);

    ASSERT_TRUE(match.reveal(partner(match, a)));
    EXPECT_EQ(match.scores, (std::array<std::uint32_t, 4>{0, 0, 1, 0}));
    EXPECT_TRUE(match.matched[a] && match.matched[partner(match, a)]);
    EXPECT_EQ(match.first, std::nullopt);
    EXPECT_EQ(match.turn, 2u) << "a pair keeps the turn";
    EXPECT_EQ(match.moves, 1u);

    std::uint64_t b = 0;
    while (match.matched[b]) ++b;
    const std::uint64_t c = stranger(match, b);
    match.wait = 0.4;
    ASSERT_TRUE(match.reveal(b));
    ASSERT_TRUE(match.reveal(c));
    EXPECT_EQ(match.first, b);
    EXPECT_EQ(match.second, c);
    EXPECT_EQ(match.wait, 0.0);
    EXPECT_EQ(match.turn, 2u) << "the turn waits for the timer";
    EXPECT_EQ(match.moves, 2u) << "a mismatch is a move too";
    EXPECT_TRUE(match.is_valid());

    match.tick(kMismatchTime);
    EXPECT_EQ(match.first, std::nullopt);
    EXPECT_EQ(match.second, std::nullopt);
    EXPECT_EQ(match.turn, 0u) << "seat 2 of three passes to seat 0";
}

TEST(MemoryReveal, TheLastPairFinishesWithTheTurnOnTheScorer) {
    Match match = Match::create(4, 3);
    for (std::size_t pair = 0; pair < 10; ++pair) collect_next_pair(match);
    miss(match);
    miss(match);
    miss(match);
    ASSERT_EQ(match.turn, 3u);
    for (std::size_t pair = 10; pair < kPairs; ++pair) {
        EXPECT_FALSE(match.finished);
        collect_next_pair(match);
    }
    EXPECT_TRUE(match.finished);
    EXPECT_EQ(match.first, std::nullopt);
    EXPECT_EQ(match.turn, 3u);
    EXPECT_EQ(match.scores, (std::array<std::uint32_t, 4>{10, 0, 0, 5}));
    EXPECT_EQ(match.moves, 18u);
    EXPECT_TRUE(match.is_valid());
}

TEST(MemoryReveal, MovesStopAtTheirMaximum) {
    Match match = Match::create(2, 3);
    match.moves = std::numeric_limits<std::uint32_t>::max();
    collect_next_pair(match);
    EXPECT_EQ(match.moves, std::numeric_limits<std::uint32_t>::max());
}

// --- the result -----------------------------------------------------------------------------------

Match finished_with(std::uint64_t players, std::array<std::uint32_t, 4> scores) {
    Match match = Match::create(players, 11);
    match.matched.fill(true);
    match.scores = scores;
    match.finished = true;
    return match;
}

TEST(MemoryResult, OnlyASingleLeaderWinsAndOnlyOnce) {
    Match computer_wins = finished_with(1, {7, 8, 0, 0});
    EXPECT_EQ(seats_of(computer_wins.leaders()), (std::vector<std::size_t>{1}));
    computer_wins.record_result();
    EXPECT_EQ(computer_wins.round_wins, (std::array<std::uint32_t, 4>{0, 1, 0, 0}));
    EXPECT_TRUE(computer_wins.recorded);
    computer_wins.record_result();
    EXPECT_EQ(computer_wins.round_wins, (std::array<std::uint32_t, 4>{0, 1, 0, 0})) << "a match counts once";

    Match draw = finished_with(3, {5, 5, 5, 0});
    EXPECT_EQ(seats_of(draw.leaders()), (std::vector<std::size_t>{0, 1, 2}));
    draw.record_result();
    EXPECT_EQ(draw.round_wins, (std::array<std::uint32_t, 4>{}));
    EXPECT_TRUE(draw.recorded);

    Match two_leaders = finished_with(4, {4, 6, 6, 0});
    two_leaders.round_wins = {3, 0, 0, 2};
    two_leaders.record_result();
    EXPECT_EQ(two_leaders.round_wins, (std::array<std::uint32_t, 4>{3, 0, 0, 2}));

    Match running = Match::create(2, 4);
    collect_next_pair(running);
    running.record_result();
    EXPECT_FALSE(running.recorded) << "nothing before the end";

    Match saturated = finished_with(2, {9, 6, 0, 0});
    saturated.round_wins[0] = std::numeric_limits<std::uint32_t>::max();
    saturated.record_result();
    EXPECT_EQ(saturated.round_wins[0], std::numeric_limits<std::uint32_t>::max());

    EXPECT_EQ(seats_of(finished_with(2, {0, 0, 0, 0}).leaders(0, 4)), (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(seats_of(finished_with(2, {3, 3, 3, 3}).leaders(3, 2)), (std::vector<std::size_t>{0, 1}));
}

// --- validity -------------------------------------------------------------------------------------

TEST(MemoryValidity, EachInvariantRejectsItsBreach) {
    const Match base = Match::create(2, 21);
    // Seven pairs collected: the lowest seven faces on the board.
    Match seven = base;
    for (int pair = 0; pair < 7; ++pair) collect_next_pair(seven);
    ASSERT_TRUE(seven.is_valid());
    ASSERT_EQ(seven.scores[0], 7u);

    std::uint64_t up = 0;
    while (seven.matched[up]) ++up;
    Match mismatch = seven;
    mismatch.reveal(up);
    mismatch.reveal(stranger(mismatch, up));
    ASSERT_TRUE(mismatch.is_valid());

    struct Case {
        const char* name;
        Match match;
        bool valid;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, const Match& from, auto change, bool valid = false) {
        Match match = from;
        change(match);
        cases.push_back({name, match, valid});
    };
    add(
        "a fresh deal", base, [](Match&) {}, true);
    add("players 0", base, [](Match& m) { m.players = 0; });
    add("players 5", base, [](Match& m) { m.players = 5; });
    add(
        "turn 1 of one human is the computer's", base, [](Match& m) { m.players = 1, m.turn = 1; }, true);
    add("turn 2 of two seats", base, [](Match& m) { m.turn = 2; });
    add(
        "wait 1.8", mismatch, [](Match& m) { m.wait = 1.8; }, true);
    add("wait 1.9", mismatch, [](Match& m) { m.wait = 1.9; });
    add("wait below 0", base, [](Match& m) { m.wait = -0.001; });
    add("wait NaN", base, [](Match& m) { m.wait = NAN; });
    add("first 30", base, [](Match& m) { m.first = 30; });
    add("second 30", mismatch, [](Match& m) { m.second = 30; });
    add("face 16", base, [](Match& m) { m.cells[m.cells[0] == 0 ? 1 : 0] = 16; });
    add("a face on three cards", base, [&](Match& m) { m.cells[stranger(m, 0)] = m.cells[0]; });
    add("one card of a pair matched", base, [](Match& m) { m.matched[0] = true; });
    add(
        "scores summing to 7 with 14 matched", seven, [](Match&) {}, true);
    add("scores summing to 6 with 14 matched", seven, [](Match& m) { m.scores[0] = 6; });
    add("scores summing to 7 with 12 matched", seven, [&](Match& m) {
        std::uint64_t card = 0;
        while (!m.matched[card]) ++card;
        m.matched[card] = m.matched[partner(m, card)] = false;
    });
    add(
        "scores split between seats", seven,
        [](Match& m) {
            m.scores = {3, 4, 0, 0};
        },
        true);
    add("a score above 15", base, [](Match& m) { m.scores = {16, 0, 0, 0}; });
    add("first matched", seven, [](Match& m) {
        std::uint64_t card = 0;
        while (!m.matched[card]) ++card;
        m.first = card;
    });
    add("second without first", mismatch, [](Match& m) { m.first.reset(); });
    add("second equal to first", mismatch, [](Match& m) { m.second = m.first; });
    add("second showing first's face", mismatch, [](Match& m) { m.second = partner(m, *m.first); });
    add("finished with cards left", base, [](Match& m) { m.finished = true; });
    add("every card matched but not finished", base, [](Match& m) {
        m.matched.fill(true);
        m.scores = {15, 0, 0, 0};
    });
    add(
        "every card matched and finished", base,
        [](Match& m) {
            m.matched.fill(true);
            m.scores = {8, 7, 0, 0};
            m.finished = true;
        },
        true);
    add(
        "round wins, moves, seen and rng are free", base,
        [](Match& m) {
            m.round_wins = {4000000000u, 0, 7, 9};
            m.moves = 123456;
            m.seen.fill(true);
            m.rng = 0;
            m.recorded = true;
        },
        true);
    for (const Case& c : cases) EXPECT_EQ(c.match.is_valid(), c.valid) << c.name;
}

// --- the timer and the computer -------------------------------------------------------------------

// A one-human match on the computer's turn with nothing up and nothing seen.
Match computer_to_play(std::uint64_t seed = 17) {
    Match match = Match::create(1, seed);
    match.turn = 1;
    return match;
}

TEST(MemoryTimer, MismatchesHideAfterTheirTimeAndPassTheTurn) {
    Match match = Match::create(2, 8);
    match.turn = 1;
    EXPECT_EQ(match.tick(5.0), std::nullopt);
    EXPECT_EQ(match.wait, 0.0) << "with two humans nothing waits on seat 1's turn";

    match.reveal(0);
    match.reveal(stranger(match, 0));
    match.tick(1.0);
    match.tick(0.7);
    EXPECT_TRUE(match.mismatch_showing());
    EXPECT_DOUBLE_EQ(match.wait, 1.7);
    match.tick(0.1);
    EXPECT_FALSE(match.mismatch_showing());
    EXPECT_EQ(match.turn, 0u);
    EXPECT_EQ(match.wait, 0.0);

    // A long frame hides it at once and carries nothing over.
    match.reveal(0);
    match.reveal(stranger(match, 0));
    match.tick(5.0);
    EXPECT_FALSE(match.mismatch_showing());
    EXPECT_EQ(match.turn, 1u);
    EXPECT_EQ(match.wait, 0.0);

    Match finished = finished_with(2, {8, 7, 0, 0});
    const Match before = finished;
    finished.tick(3.0);
    EXPECT_EQ(finished, before) << "a finished match never ticks";
}

TEST(MemoryTimer, UnusableFrameTimesAreIgnored) {
    Match mismatch = Match::create(2, 8);
    mismatch.reveal(0);
    mismatch.reveal(stranger(mismatch, 0));
    mismatch.tick(0.5);
    for (double dt : {double(NAN), double(INFINITY), -double(INFINITY), -0.01}) {
        Match match = mismatch;
        match.tick(dt);
        EXPECT_EQ(match.wait, 0.5) << dt;
    }

    // Negative zero is a frame of no time: accepted, so a timer already due fires.
    Match due = computer_to_play();
    due.wait = kComputerPause;
    Match refused = due;
    EXPECT_EQ(refused.tick(-0.01), std::nullopt);
    EXPECT_EQ(refused, due);
    EXPECT_TRUE(due.tick(-0.0).has_value());
}

TEST(MemoryComputer, PlaysOneCardPerPauseAndWaitsOutItsMismatch) {
    Match match = computer_to_play();
    EXPECT_EQ(match.tick(0.5), std::nullopt);
    const std::optional<std::uint64_t> first = match.tick(0.5);
    ASSERT_TRUE(first);
    EXPECT_EQ(match.first, first);
    EXPECT_EQ(match.wait, 0.0);
    EXPECT_EQ(match.tick(0.5), std::nullopt);
    const std::optional<std::uint64_t> second = match.tick(0.5);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);

    if (match.mismatch_showing()) {
        EXPECT_EQ(match.tick(1.0), std::nullopt) << "no card while its mismatch shows";
        EXPECT_EQ(match.tick(0.8), std::nullopt);
        EXPECT_EQ(match.turn, 0u) << "its hidden mismatch passes the turn back";
    } else {
        EXPECT_EQ(match.scores[1], 1u);
        EXPECT_EQ(match.turn, 1u);
    }
    EXPECT_EQ(match.tick(1.0), std::nullopt) << "the human's turn is not timed";
}

TEST(MemoryComputer, TakesAKnownPairBeforeUnseenLowerCardsWithoutDrawing) {
    Match match = computer_to_play();
    pair_up(match, 4, 17);
    match.seen[4] = match.seen[17] = true;
    const std::uint64_t rng = match.rng;
    EXPECT_EQ(match.tick(1.0), 4u);
    EXPECT_EQ(match.tick(1.0), 17u);
    EXPECT_EQ(match.scores[1], 1u);
    EXPECT_EQ(match.rng, rng) << "a known pair costs no draw";
    EXPECT_EQ(match.turn, 1u) << "and the computer plays on";
}

TEST(MemoryComputer, FindsThePartnerOfItsFirstCard) {
    Match match = computer_to_play();
    pair_up(match, 2, 25);
    match.seen[25] = true;
    match.first = 2;
    match.seen[2] = true;
    const std::uint64_t rng = match.rng;
    EXPECT_EQ(match.choose_computer_card(), 25u);
    EXPECT_EQ(match.rng, rng);
}

TEST(MemoryComputer, DrawsARandomUnseenCardWhenThePartnerWasNeverSeen) {
    Match match = computer_to_play();
    const std::uint64_t first = 10;
    const std::uint64_t mate = partner(match, first);
    match.first = first;
    match.seen[first] = true;
    // Seen cards, none of them the partner: the draw must skip them all.
    std::vector<std::uint64_t> unseen;
    for (std::uint64_t card = 0; card < kCards; ++card) {
        if (card == first) continue;
        if (card % 3 == 0 && card != mate) {
            match.seen[card] = true;
        } else {
            unseen.push_back(card);
        }
    }
    std::uint64_t state = match.rng;
    const std::uint64_t expected = unseen[xorshift_step(state) % unseen.size()];
    EXPECT_EQ(match.choose_computer_card(), expected);
    EXPECT_EQ(match.rng, state) << "exactly one draw";
    EXPECT_FALSE(match.seen[expected]);
}

TEST(MemoryComputer, KnowingEveryCardItStartsTheLowestPairAndDrawsForALoneUnseenCard) {
    Match match = computer_to_play();
    match.seen.fill(true);
    const std::uint64_t rng = match.rng;
    EXPECT_EQ(match.choose_computer_card(), 0u);
    EXPECT_EQ(match.rng, rng);

    // One pair left, its first card up and its partner never seen: the only candidate is drawn.
    Match last = computer_to_play();
    for (int pair = 0; pair < 14; ++pair) collect_next_pair(last);
    std::uint64_t left = 0;
    while (last.matched[left]) ++left;
    last.first = left;
    last.seen[left] = true;
    EXPECT_EQ(last.choose_computer_card(), partner(last, left));
    EXPECT_NE(last.rng, rng);
}

TEST(MemoryComputer, DrawsOnceForEveryRandomCardAndNeverForAKnownOne) {
    Match match = computer_to_play(99);
    int draws = 0;
    int cards = 0;
    for (int step = 0; step < 2000 && !match.finished; ++step) {
        // The human scores only when a single pair is left to it; otherwise it hands the turn back.
        if (match.turn == 0) {
            std::uint64_t card = 0;
            while (match.matched[card]) ++card;
            if (stranger(match, card) == card) {
                collect_next_pair(match);
            } else {
                miss(match);
            }
            continue;
        }
        const Match before = match;
        const std::optional<std::uint64_t> card = match.tick(kComputerPause);
        if (!card) {
            match.tick(kMismatchTime);
            continue;
        }
        ++cards;
        // What the choice had to go on: a known partner of its first card or a known pair.
        bool known = false;
        const CardList candidates = before.face_down_cells();
        for (std::uint64_t p : candidates) {
            if (!before.seen[p]) continue;
            if (before.first) {
                known = known || before.cells[p] == before.cells[*before.first];
            } else {
                for (std::uint64_t q : candidates)
                    known = known || (q != p && before.seen[q] && before.cells[q] == before.cells[p]);
            }
        }
        std::uint64_t state = before.rng;
        if (known) {
            EXPECT_EQ(match.rng, before.rng) << "card " << *card;
        } else {
            xorshift_step(state);
            EXPECT_EQ(match.rng, state) << "card " << *card;
            ++draws;
        }
    }
    EXPECT_TRUE(match.finished);
    EXPECT_GE(match.scores[1], 14u) << "a computer that never forgets against a human who never scores";
    EXPECT_GT(draws, 0);
    EXPECT_LT(draws, cards);
}

}  // namespace
}  // namespace memory
