#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "brenlow/evaluation.hpp"
#include "chess/engine.hpp"
#include "chess/model.hpp"
#include "chessboard/notation.hpp"

namespace engine_test {
namespace {

using chess::Game;
using chess::Pace;
using chess::Reason;
using chess::engine::Action;
using chess::engine::Answer;
using chess::engine::Choice;
using chess::engine::ComputerSearch;
using chess::engine::SearchHandle;
using chess::engine::SearchJob;
using chessboard::Move;
using chessboard::Position;

Position at(const char* fen) {
    auto p = Position::from_fen(fen);
    EXPECT_TRUE(p) << fen << ": " << (p ? "" : p.error());
    return p ? *p : Position::start();
}

Move uci(const Position& p, const char* text) {
    auto m = chessboard::parse_uci(p, text);
    EXPECT_TRUE(m) << text;
    return m ? *m : brenlow::no_move;
}

void play(Game& game, const std::string& texts) {
    std::istringstream in(texts);
    for (std::string text; in >> text;) ASSERT_TRUE(game.play_text(text)) << text;
}

// A clock that only moves when told, or by `step` at every reading; it can also raise a flag on a
// given reading (to cancel from inside a slice).
struct FakeClock {
    struct State {
        std::uint64_t now = 5000;
        std::uint64_t step = 0;
        std::uint64_t readings = 0;
        std::uint64_t raise_at = 0;
        std::shared_ptr<std::atomic<bool>> flag;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    chess::engine::MillisClock get() const {
        return [s = state] {
            ++s->readings;
            if (s->flag && s->readings == s->raise_at) s->flag->store(true);
            return s->now += s->step;
        };
    }
};

const char* const middlegame = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 b - - 0 10";

TEST(ComputerEngine, MillisecondsSaturate) {
    struct Case {
        double in;
        std::uint64_t out;
    };
    for (Case c :
         {Case{-1.0, 0}, Case{0.0, 0}, Case{1.9, 1}, Case{1250.0, 1250},
          Case{std::numeric_limits<double>::quiet_NaN(), 0}, Case{1e30, UINT64_MAX},
          Case{18446744073709551616.0, UINT64_MAX}, Case{std::numeric_limits<double>::infinity(), UINT64_MAX}}) {
        EXPECT_EQ(chess::engine::saturating_ms(c.in), c.out) << c.in;
    }
    EXPECT_EQ(chess::engine::deadline_after(100, 1250), 1350u);
    EXPECT_EQ(chess::engine::deadline_after(UINT64_MAX - 5, 1250), UINT64_MAX);
}

TEST(ComputerEngine, ThinkingPlans) {
    struct Case {
        std::optional<double> seconds;
        bool pause;
        std::uint64_t budget;
    };
    for (Case c : {Case{std::nullopt, true, 1250}, Case{1.5, false, 150}, Case{2.0, false, 200}, Case{2.5, true, 250},
                   Case{12.5, true, 1250}, Case{600.0, true, 1250}, Case{0.0, false, 0}}) {
        auto plan = chess::engine::plan_thinking(c.seconds);
        EXPECT_EQ(plan.pause, c.pause) << c.seconds.value_or(-1);
        EXPECT_EQ(plan.budget_ms, c.budget) << c.seconds.value_or(-1);
    }
    Game untimed = Game::fresh(1, Pace::Untimed);
    EXPECT_FALSE(chess::engine::computer_time(untimed));
    Game blitz = Game::fresh(1, Pace::Blitz);
    blitz.remaining = {250.0, 1.5};
    EXPECT_EQ(chess::engine::computer_time(blitz), 1.5);
}

TEST(ComputerEngine, StaticRankingDecidesWithoutSearch) {
    // One legal move: no search, its static score.
    Position single = at("7k/8/5K2/8/8/8/8/6R1 b - - 0 1");
    auto one = ComputerSearch::create(single, {});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->nodes_left(), 0u);
    EXPECT_TRUE(one->step(160, 600000));
    EXPECT_EQ(one->slices(), 0u);
    EXPECT_EQ(one->best().move, uci(single, "h8h7"));
    EXPECT_EQ(one->best().score, -brenlow::evaluate_static(single.after(uci(single, "h8h7"))));

    // Two rooks can each mate on the first rank: the one listed last, 31000.
    Position mates = at("rr4k1/8/8/8/8/8/5PPP/6K1 b - - 0 1");
    auto both = ComputerSearch::create(mates, {});
    ASSERT_TRUE(both);
    EXPECT_EQ(both->nodes_left(), 0u);
    EXPECT_EQ(both->best(), (Choice{uci(mates, "b8b1"), 31000}));

    // No legal move: nothing.
    EXPECT_FALSE(ComputerSearch::create(at("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1"), {}));

    // Otherwise the whole budget is there for the search.
    auto full = ComputerSearch::create(at(middlegame), {});
    ASSERT_TRUE(full);
    EXPECT_EQ(full->nodes_left(), 600000u);
}

TEST(ComputerEngine, SliceResults) {
    struct Case {
        brenlow::PvLine line;
        std::int32_t score;
    };
    for (const Case& c : {Case{{{}, false, 42}, 42}, Case{{{}, true, 2}, 9998}, Case{{{}, true, -3}, -9997},
                          Case{{{}, true, 0}, -10000}}) {
        EXPECT_EQ(ComputerSearch::choice_score(c.line), c.score);
    }
    Position p = at(middlegame);
    auto search = ComputerSearch::create(p, {});
    ASSERT_TRUE(search);
    const Move deep = uci(p, "f6h5"), shallow = uci(p, "a8d8");
    brenlow::SearchResult result;
    result.depth = 7;
    result.lines = {brenlow::PvLine{{deep}, false, 35}};
    EXPECT_FALSE(search->take(result));
    EXPECT_EQ(search->best(), (Choice{deep, 35}));
    // A shallower slice is ignored; an equal depth replaces; an empty result changes nothing.
    result.depth = 6;
    result.lines = {brenlow::PvLine{{shallow}, false, 90}};
    EXPECT_FALSE(search->take(result));
    EXPECT_EQ(search->best().move, deep);
    result.depth = 7;
    EXPECT_FALSE(search->take(result));
    EXPECT_EQ(search->best(), (Choice{shallow, 90}));
    EXPECT_FALSE(search->take(brenlow::SearchResult{}));
    EXPECT_EQ(search->best_depth(), 7);
    // A mate either way decides the move.
    result.depth = 8;
    result.lines = {brenlow::PvLine{{deep}, true, -2}};
    EXPECT_TRUE(search->take(result));
    EXPECT_EQ(search->best().score, -9998);
}

TEST(ComputerEngine, NodeBudgetAndDepthLimitWithAStandingClock) {
    FakeClock clock;
    Position p = at(middlegame);
    auto search = ComputerSearch::create(p, {}, clock.get());
    ASSERT_TRUE(search);
    std::uint64_t slices = 0;
    while (!search->step(160, 600000)) ++slices;
    // The clock never moved: the budget or the depth limit ended it, and never more than the budget.
    EXPECT_TRUE(search->nodes_left() == 0 || search->best_depth() == 18);
    EXPECT_GE(search->best_depth(), 4);
    // Small slices: each takes no more than is left.
    auto sliced = ComputerSearch::create(p, {}, clock.get());
    std::uint64_t steps = 0;
    while (!sliced->step(160, 50000)) {
        ++steps;
        EXPECT_EQ(sliced->nodes_left(), 600000u - 50000u * steps);
    }
    EXPECT_LE(steps, 12u);
}

TEST(ComputerEngine, DeadlineAndCancel) {
    Position p = at(middlegame);
    // The deadline has passed before the first slice: the static choice.
    {
        FakeClock clock;
        SearchJob job;
        job.board = p;
        job.clock = clock.get();
        job.deadline = clock.state->now;
        auto expected = ComputerSearch::create(p, {})->best();
        EXPECT_EQ(chess::engine::run_search(job), Answer(expected));
    }
    // Cancelled before the first slice: no move.
    {
        FakeClock clock;
        SearchJob job;
        job.board = p;
        job.clock = clock.get();
        job.deadline = clock.state->now + 1250;
        job.cancel->store(true);
        EXPECT_EQ(chess::engine::run_search(job), std::nullopt);
    }
    // Cancelled inside a slice: the slice runs to its end (here its soft time budget, with 100 ms
    // passing per reading), then no move.
    {
        FakeClock clock;
        clock.state->step = 100;
        SearchJob job;
        job.board = p;
        job.clock = clock.get();
        job.deadline = clock.state->now + 1250;
        clock.state->flag = job.cancel;
        clock.state->raise_at = 2;  // the deadline check, then the engine's start inside the slice
        EXPECT_EQ(chess::engine::run_search(job), std::nullopt);
        EXPECT_TRUE(job.cancel->load());
    }
    // A clock that advances 40 ms per reading: slices shrink to what is left of the deadline, and
    // the job ends at the deadline with a searched move.
    {
        FakeClock clock;
        clock.state->step = 40;
        SearchJob job;
        job.board = p;
        job.clock = clock.get();
        job.deadline = clock.state->now + 1250;
        Answer answer = chess::engine::run_search(job);
        ASSERT_TRUE(answer);
        EXPECT_GE(clock.state->now, job.deadline);
    }
}

TEST(ComputerEngine, FindsMatesAndMaterialWithinItsBudget) {
    struct Case {
        const char* fen;
        const char* move;    // nullptr: any mating move
        std::int32_t score;  // 0: any score
    };
    // The two rooks mate; the search reports a mate in n as 10000 - n.
    for (const Case& c : {Case{"r3k2r/8/8/8/8/8/8/6K1 b - - 0 1", nullptr, 9990},
                          Case{"4k3/3r4/8/8/3Q4/8/8/4K3 b - - 0 1", "d7d4", 0}}) {
        // A clock that stands still: only the node budget, a mate or the depth limit ends it.
        FakeClock clock;
        SearchJob job;
        job.board = at(c.fen);
        job.clock = clock.get();
        job.deadline = clock.state->now + 1250;
        Answer answer = chess::engine::run_search(job);
        ASSERT_TRUE(answer) << c.fen;
        if (c.move) {
            EXPECT_EQ(answer->move, uci(job.board, c.move)) << c.fen;
        }
        if (c.score) {
            EXPECT_GE(answer->score, c.score) << c.fen;
            EXPECT_LT(answer->score, 10000) << c.fen;
        }
        // The same position, history and limits give the same move.
        EXPECT_EQ(chess::engine::run_search(job), answer) << c.fen;
    }
}

TEST(ComputerEngine, SlotHandleAndWaker) {
    std::vector<qel_async::Job> queued;
    auto submit = [&](qel_async::Job job) { queued.push_back(std::move(job)); };
    FakeClock clock;
    const Position single = at("7k/8/5K2/8/8/8/8/6R1 b - - 0 1");
    auto job_for = [&] {
        SearchJob job;
        job.board = single;
        job.clock = clock.get();
        job.deadline = clock.state->now + 1250;
        return job;
    };

    // Run: pending with a waker, woken once, then the answer, once.
    {
        SearchHandle handle = chess::engine::spawn_search(job_for(), submit);
        ASSERT_EQ(queued.size(), 1u);
        int woken = 0;
        EXPECT_FALSE(handle.poll([&] { ++woken; }).ready);
        queued.front()();
        queued.clear();
        EXPECT_EQ(woken, 1);
        auto poll = handle.poll([] {});
        ASSERT_TRUE(poll.ready);
        ASSERT_TRUE(poll.answer);
        EXPECT_EQ(poll.answer->move, uci(single, "h8h7"));
        // Taken: the completed slot now gives no move.
        auto again = handle.poll([] {});
        EXPECT_TRUE(again.ready);
        EXPECT_FALSE(again.answer);
    }
    // Abandoned before it runs: no search, the slot completes empty and wakes the task.
    {
        std::optional<SearchHandle> handle(chess::engine::spawn_search(job_for(), submit));
        int woken = 0;
        EXPECT_FALSE(handle->poll([&] { ++woken; }).ready);
        handle.reset();
        queued.front()();
        EXPECT_EQ(woken, 1);
        queued.clear();
    }
    // Dropped by the pool unrun: completed empty, the task woken and answered with no move.
    {
        SearchHandle handle = chess::engine::spawn_search(job_for(), submit);
        int woken = 0;
        EXPECT_FALSE(handle.poll([&] { ++woken; }).ready);
        queued.clear();
        EXPECT_EQ(woken, 1);
        auto poll = handle.poll([] {});
        EXPECT_TRUE(poll.ready);
        EXPECT_FALSE(poll.answer);
    }
}

TEST(ComputerEngine, RunsOnTheWorkerPool) {
    // The real pool: the deadline has passed, so the worker answers at once with the static choice.
    FakeClock clock;
    const Position p = at(middlegame);
    SearchJob job;
    job.board = p;
    job.clock = clock.get();
    job.deadline = 0;
    std::mutex mutex;
    std::condition_variable woken;
    bool done = false;
    SearchHandle handle = chess::engine::spawn_search(std::move(job));
    auto poll = handle.poll([&] {
        std::lock_guard lock(mutex);
        done = true;
        woken.notify_all();
    });
    if (!poll.ready) {
        std::unique_lock lock(mutex);
        woken.wait(lock, [&] { return done; });
        poll = handle.poll([] {});
    }
    ASSERT_TRUE(poll.ready);
    ASSERT_TRUE(poll.answer);
    EXPECT_EQ(*poll.answer, ComputerSearch::create(p, {})->best());
}

TEST(ComputerEngine, TheTaskDecidesWhatToDoWithAnAnswer) {
    Game game = Game::fresh(1, Pace::Untimed);
    EXPECT_FALSE(chess::engine::computer_to_move(game));
    play(game, "e2e4");
    ASSERT_TRUE(chess::engine::computer_to_move(game));
    const Answer answer = Choice{uci(game.board, "e7e5"), 20};
    EXPECT_EQ(chess::engine::decide(game, true, answer).action, Action::Play);
    EXPECT_EQ(chess::engine::decide(game, false, answer).action, Action::Drop);  // paused
    EXPECT_EQ(chess::engine::decide(game, true, std::nullopt).action, Action::Drop);
    Game two = game;
    two.players = 2;
    EXPECT_FALSE(chess::engine::computer_to_move(two));
    EXPECT_EQ(chess::engine::decide(two, true, answer).action, Action::Drop);
    Game fresh = Game::fresh(1, Pace::Untimed);  // a new game started meanwhile: White to move
    EXPECT_EQ(chess::engine::decide(fresh, true, answer).action, Action::Drop);
    Game flagged = game;
    flagged.end = chess::End{std::nullopt, Reason::Flag};
    EXPECT_EQ(chess::engine::decide(flagged, true, answer).action, Action::Finish);

    // The job: the board and the hashes of every recorded position but the current one.
    SearchJob job = chess::engine::make_job(game, 777);
    EXPECT_EQ(job.board, game.board);
    EXPECT_EQ(job.deadline, 777u);
    ASSERT_EQ(job.earlier.size(), game.history.size() - 1);
    if (!job.earlier.empty()) {
        EXPECT_EQ(job.earlier.front(), game.history.front().hash());
    }
    EXPECT_FALSE(job.cancel->load());

    // A repetition the move would make claimable: claimed when the score is at most 0.
    Game repeat = Game::fresh(1, Pace::Untimed);
    play(repeat, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1");
    const Move back = uci(repeat.board, "f6g8");
    auto claim = chess::engine::decide(repeat, true, Choice{back, 0});
    EXPECT_EQ(claim.action, Action::Claim);
    EXPECT_EQ(claim.claim, Reason::Repetition);
    EXPECT_EQ(chess::engine::decide(repeat, true, Choice{back, 15}).action, Action::Play);
    EXPECT_EQ(chess::engine::decide(repeat, true, Choice{uci(repeat.board, "b8c6"), -40}).action, Action::Play);
    // Fifty moves stand already: claimed with any move at a score of at most 0.
    Game fifty = repeat;
    fifty.halfmoves = 100;
    auto fifty_claim = chess::engine::decide(fifty, true, Choice{uci(repeat.board, "b8c6"), -40});
    EXPECT_EQ(fifty_claim.action, Action::Claim);
    EXPECT_EQ(fifty_claim.claim, Reason::Fifty);
}

}  // namespace
}  // namespace engine_test
