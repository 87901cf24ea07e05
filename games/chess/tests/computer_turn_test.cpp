#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "chess/computer_turn.hpp"
#include "chessboard/notation.hpp"
#include "qel_test/fresh_thread.hpp"
#include "task_loop.hpp"

namespace computer_turn_test {
namespace {

using chess::ComputerTurnHooks;
using chess::Game;
using chess::Pace;
using chess::PendingCell;
using chess::PendingMove;
using chess::Reason;
using qel_core_test::TaskLoop;

void play(Game& game, const std::string& texts) {
    std::istringstream in(texts);
    for (std::string text; in >> text;) ASSERT_TRUE(game.play_text(text)) << text;
}

// A screen stand-in: the game, the card, what the task did, the jobs handed to the pool (run when
// the test says) and a clock that moves only when told.
struct Screen {
    Game game = Game::fresh(1, Pace::Untimed);
    bool open = true;
    bool playing = true;
    std::uint64_t now = 10'000;
    std::vector<std::string> done;
    std::vector<qel_async::Job> jobs;
    std::vector<std::uint64_t> deadlines;

    std::shared_ptr<const ComputerTurnHooks> hooks() {
        auto h = std::make_shared<ComputerTurnHooks>();
        h->game = [this]() -> Game* { return open ? &game : nullptr; };
        h->playing = [this] { return playing; };
        h->tick_clock = [this] { done.push_back("tick"); };
        h->make_move = [this](chessboard::Move m) {
            done.push_back("move " + chessboard::square_name(m.from) + chessboard::square_name(m.to));
            game.play(m);
        };
        h->finish = [this] { done.push_back("finish"); };
        h->clock = [this] { return now; };
        h->submit = [this](qel_async::Job job) { jobs.push_back(std::move(job)); };
        return h;
    }

    // Runs the queued jobs on this thread (as a worker would), then the task's wake.
    void run_jobs(TaskLoop& loop) {
        std::vector<qel_async::Job> queued = std::move(jobs);
        jobs.clear();
        for (qel_async::Job& job : queued) job();
        queued.clear();
        loop.run_posted();
    }
};

TEST(ComputerTurn, UntimedGamePausesThenThinksAndMoves) {
    qel_test::on_fresh_thread([] {
        TaskLoop& loop = TaskLoop::fresh();
        Screen screen;
        PendingCell pending = std::make_shared<std::optional<PendingMove>>();
        auto hooks = screen.hooks();
        // White to move: nothing.
        chess::schedule_computer_move(pending, hooks);
        EXPECT_FALSE(*pending);
        play(screen.game, "e2e4");
        chess::schedule_computer_move(pending, hooks);
        ASSERT_TRUE(*pending);
        EXPECT_EQ(loop.delays(), (std::vector<std::uint32_t>{200}));
        EXPECT_TRUE(screen.jobs.empty());
        loop.fire_timers();
        loop.run_posted();
        ASSERT_EQ(screen.jobs.size(), 1u);
        // The clock never moves, so the node budget ends the search; the move is Black's.
        screen.run_jobs(loop);
        ASSERT_EQ(screen.done.size(), 2u);
        EXPECT_EQ(screen.done[0], "tick");
        EXPECT_EQ(screen.done[1].substr(0, 5), "move ");
        EXPECT_EQ(screen.game.board.side_to_move(), chessboard::White);
    });
}

TEST(ComputerTurn, UntimedDeadlineIs1250MsAfterThePause) {
    qel_test::on_fresh_thread([] {
        TaskLoop& loop = TaskLoop::fresh();
        Screen screen;
        play(screen.game, "e2e4");
        PendingCell pending = std::make_shared<std::optional<PendingMove>>();
        chess::schedule_computer_move(pending, screen.hooks());
        screen.now += 200;  // the pause
        loop.fire_timers();
        loop.run_posted();
        ASSERT_EQ(screen.jobs.size(), 1u);
        // At exactly the deadline the worker searches nothing: the static choice is played.
        screen.now += 1250;
        const chessboard::Move statics = chess::engine::ComputerSearch::create(screen.game.board, {})->best().move;
        screen.run_jobs(loop);
        EXPECT_EQ(screen.done, (std::vector<std::string>{"tick", "move " + chessboard::square_name(statics.from) +
                                                                     chessboard::square_name(statics.to)}));
    });
}

TEST(ComputerTurn, ShortClockThinksAtOnceWithATenthOfItsTime) {
    qel_test::on_fresh_thread([] {
        TaskLoop& loop = TaskLoop::fresh();
        for (double seconds : {1.5, 2.0}) {
            Screen screen;
            screen.game = Game::fresh(1, Pace::Blitz);
            play(screen.game, "e2e4");
            screen.game.remaining = {100.0, seconds};
            PendingCell pending = std::make_shared<std::optional<PendingMove>>();
            auto hooks = screen.hooks();
            chess::schedule_computer_move(pending, hooks);
            EXPECT_TRUE(loop.delays().empty()) << seconds;
            ASSERT_EQ(screen.jobs.size(), 1u) << seconds;
            // The deadline: the clock at submission plus 100 × seconds. Time passes past it before
            // the job runs, so it answers with the static choice at once.
            screen.now += std::uint64_t(seconds * 100);
            const chessboard::Move statics = chess::engine::ComputerSearch::create(screen.game.board, {})->best().move;
            screen.run_jobs(loop);
            ASSERT_EQ(screen.done.size(), 2u) << seconds;
            EXPECT_EQ(screen.done[1],
                      "move " + chessboard::square_name(statics.from) + chessboard::square_name(statics.to));
            loop.fire_timers();
        }
    });
}

TEST(ComputerTurn, LateAnswersAreNeverPlayed) {
    qel_test::on_fresh_thread([] {
        TaskLoop& loop = TaskLoop::fresh();
        // Paused while thinking: the search is cancelled and nothing is played; resuming starts anew.
        {
            Screen screen;
            screen.game = Game::fresh(1, Pace::Blitz);
            play(screen.game, "e2e4");
            screen.game.remaining = {100.0, 1.0};
            PendingCell pending = std::make_shared<std::optional<PendingMove>>();
            auto hooks = screen.hooks();
            chess::schedule_computer_move(pending, hooks);
            ASSERT_EQ(screen.jobs.size(), 1u);
            auto cancel = (*pending)->cancel;
            screen.playing = false;
            chess::schedule_computer_move(pending, hooks);
            EXPECT_TRUE(cancel->load());
            EXPECT_FALSE(*pending);
            screen.run_jobs(loop);
            EXPECT_TRUE(screen.done.empty());
            screen.playing = true;
            chess::schedule_computer_move(pending, hooks);
            ASSERT_EQ(screen.jobs.size(), 1u);
            screen.now += 1000;
            screen.run_jobs(loop);
            EXPECT_EQ(screen.done.size(), 2u);
        }
        // The answer arrives while a card is shown: dropped.
        {
            Screen screen;
            screen.game = Game::fresh(1, Pace::Blitz);
            play(screen.game, "e2e4");
            screen.game.remaining = {100.0, 1.0};
            PendingCell pending = std::make_shared<std::optional<PendingMove>>();
            chess::schedule_computer_move(pending, screen.hooks());
            screen.playing = false;
            screen.now += 1000;
            screen.run_jobs(loop);
            EXPECT_TRUE(screen.done.empty());
        }
        // The screen closed, or a new game started, while thinking: dropped.
        for (bool closed : {true, false}) {
            Screen screen;
            screen.game = Game::fresh(1, Pace::Blitz);
            play(screen.game, "e2e4");
            screen.game.remaining = {100.0, 1.0};
            PendingCell pending = std::make_shared<std::optional<PendingMove>>();
            chess::schedule_computer_move(pending, screen.hooks());
            if (closed) {
                screen.open = false;
            } else {
                screen.game = Game::fresh(1, Pace::Blitz);
            }
            screen.now += 1000;
            screen.run_jobs(loop);
            EXPECT_TRUE(screen.done.empty()) << closed;
        }
        // The screen's cleanup cancels the request in flight.
        {
            Screen screen;
            play(screen.game, "e2e4");
            PendingCell pending = std::make_shared<std::optional<PendingMove>>();
            chess::schedule_computer_move(pending, screen.hooks());
            auto cancel = (*pending)->cancel;
            chess::cancel_computer_move(pending);
            EXPECT_TRUE(cancel->load());
            loop.fire_timers();
            loop.run_posted();
            EXPECT_TRUE(screen.jobs.empty());
            EXPECT_TRUE(screen.done.empty());
        }
        // A two-player game never schedules.
        {
            Screen screen;
            screen.game = Game::fresh(2, Pace::Untimed);
            play(screen.game, "e2e4");
            PendingCell pending = std::make_shared<std::optional<PendingMove>>();
            chess::schedule_computer_move(pending, screen.hooks());
            EXPECT_FALSE(*pending);
        }
    });
}

TEST(ComputerTurn, FlagFallAndDrawClaims) {
    qel_test::on_fresh_thread([] {
        TaskLoop& loop = TaskLoop::fresh();
        // The flag fell while the computer thought: the result instead of the move.
        {
            Screen screen;
            screen.game = Game::fresh(1, Pace::Blitz);
            play(screen.game, "e2e4");
            screen.game.remaining = {100.0, 1.0};
            auto hooks = std::const_pointer_cast<ComputerTurnHooks>(screen.hooks());
            hooks->tick_clock = [&] {
                screen.done.push_back("tick");
                screen.game.end = chess::End{std::uint64_t{0}, Reason::Flag};
            };
            PendingCell pending = std::make_shared<std::optional<PendingMove>>();
            chess::schedule_computer_move(pending, hooks);
            screen.now += 1000;
            screen.run_jobs(loop);
            EXPECT_EQ(screen.done, (std::vector<std::string>{"tick", "finish"}));
        }
        // A lost position where the king's return would repeat the position a third time: the search
        // scores that return 0, so the computer claims the draw instead of moving.
        {
            Screen screen;
            auto board = chessboard::Position::from_fen("6k1/8/8/8/8/8/8/3Q2K1 w - - 0 1");
            ASSERT_TRUE(board);
            screen.game.board = *board;
            screen.game.history = {*board};
            play(screen.game, "g1h1 g8h8 h1g1 h8g8 g1h1 g8h8 h1g1");
            PendingCell pending = std::make_shared<std::optional<PendingMove>>();
            chess::schedule_computer_move(pending, screen.hooks());
            loop.fire_timers();
            loop.run_posted();
            ASSERT_EQ(screen.jobs.size(), 1u);
            screen.run_jobs(loop);
            EXPECT_EQ(screen.done, (std::vector<std::string>{"tick", "finish"}));
            ASSERT_TRUE(screen.game.end);
            EXPECT_EQ(screen.game.end->reason, Reason::Repetition);
            EXPECT_FALSE(screen.game.end->winner);
        }
    });
}

}  // namespace
}  // namespace computer_turn_test
