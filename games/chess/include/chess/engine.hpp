#pragma once

// The computer's move in a game against the computer, which plays Black. One search job per move
// runs on the blocking worker pool: a one-ply static ranking picks a first choice, then searches
// of the engine in short slices refine it until the deadline or the node budget is spent. The job
// shares with the UI thread only the cancel flag, the abandon flag and the result slot. There is no
// level: these fixed limits and the computer's clock decide how well it plays.
//
// Beside the job, the rules the screen's task follows around it: when to pause before thinking,
// how long it may think, whether an answer still fits the game, and whether to claim a draw
// instead of moving.

#include "brenlow/search.hpp"
#include "chess/model.hpp"
#include "qel_async/blocking.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace chess::engine {

// The static ranking's score of a move that mates at once.
inline constexpr std::int32_t static_mate_score = 31000;
inline constexpr std::uint64_t node_budget = 600'000;
inline constexpr std::uint64_t max_slice_ms = 160;
inline constexpr std::uint8_t depth_limit = 18;
inline constexpr std::uint64_t table_entries = 32'768;

// Milliseconds of a monotonic clock.
using MillisClock = std::function<std::uint64_t()>;

// Seconds as whole milliseconds: negative and NaN give 0, too large gives the largest value.
std::uint64_t saturating_ms(double milliseconds);
// The animation clock of the program in milliseconds: the deadline and the engine both read it.
std::uint64_t clock_ms();

// A move and its score from the computer's point of view: centipawns, 31000 for a mate in one
// found by the static ranking, 10000 - n for a mate in n found by the search, -10000 - n when
// mated in n.
struct Choice {
    Move move;
    std::int32_t score = 0;
    friend bool operator==(const Choice&, const Choice&) = default;
};

// What the worker hands back: no move (cancelled, or no legal move) or a choice.
using Answer = std::optional<Choice>;

struct ResultSlot {
    std::mutex mutex;
    std::optional<Answer> value;  // empty until the worker stores an answer
    qel_async::Waker waker;
    bool completed = false;
};

struct SearchJob {
    // The hashes of the game's positions before the current one, oldest first.
    std::vector<std::uint64_t> earlier;
    Position board = Position::start();
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    std::uint64_t deadline = 0;  // on `clock`
    std::shared_ptr<ResultSlot> slot;
    bool sent = false;
    std::shared_ptr<std::atomic<bool>> abandon;
    // The clock of the deadline and of the engine's time limit; tests replace it.
    MillisClock clock = clock_ms;
};

class SearchHandle {
public:
    struct Poll {
        bool ready = false;
        Answer answer;
    };

    SearchHandle(std::shared_ptr<ResultSlot> slot, std::shared_ptr<std::atomic<bool>> abandon)
        : slot_(std::move(slot)), abandon_(std::move(abandon)) {}
    SearchHandle(SearchHandle&&) noexcept = default;
    SearchHandle& operator=(SearchHandle&&) = delete;
    SearchHandle(const SearchHandle&) = delete;
    SearchHandle& operator=(const SearchHandle&) = delete;
    // Dropping the handle abandons the job: a job that has not started yet never searches.
    ~SearchHandle() {
        if (abandon_) abandon_->store(true, std::memory_order_release);
    }

    // The answer once there is one (no move when the job completed without one); otherwise keeps
    // the waker, replacing an older one, and answers not ready.
    Poll poll(qel_async::Waker waker);

private:
    std::shared_ptr<ResultSlot> slot_;
    std::shared_ptr<std::atomic<bool>> abandon_;
};

// The search state of one computer move, on the worker.
class ComputerSearch {
public:
    // None when the board has no legal move.
    static std::optional<ComputerSearch> create(const Position& board, std::span<const std::uint64_t> earlier,
                                                MillisClock clock = clock_ms);

    // One engine search under a slice's time and node limit; true when the move is decided.
    bool step(std::uint64_t slice_ms, std::uint64_t slice_nodes);

    Choice best() const { return {best_move_, best_score_}; }
    std::uint8_t best_depth() const { return best_depth_; }
    std::uint64_t nodes_left() const { return nodes_left_; }
    std::uint64_t slices() const { return slices_; }

    // The score the search reports for a line, from the computer's point of view.
    static std::int32_t choice_score(const brenlow::PvLine& line);
    // Applies one slice's result: a line at least as deep as the best so far replaces it. True
    // when the line is a mate, which decides the move.
    bool take(const brenlow::SearchResult& result);

private:
    ComputerSearch(const Position& board, std::span<const std::uint64_t> earlier)
        : engine_(std::make_unique<brenlow::Engine>(table_entries)), board_(board), earlier_(earlier) {}

    std::unique_ptr<brenlow::Engine> engine_;
    Position board_;
    std::span<const std::uint64_t> earlier_;
    Move best_move_ = brenlow::no_move;
    std::int32_t best_score_ = 0;
    std::uint64_t nodes_left_ = 0;
    std::uint8_t best_depth_ = 0;
    std::uint64_t slices_ = 0;
};

// The worker's body: the static choice refined by slices until the deadline, the node budget, a
// mate or the depth limit; no move when the cancel flag is seen before a slice.
Answer run_search(const SearchJob& job);

// How a job reaches a worker; the pool by default.
using Submit = std::function<void(qel_async::Job)>;

// Creates the slot and the abandon flag, puts them into the job and submits it. The slot is
// completed exactly once, also when the job is abandoned before it starts or dropped unrun.
SearchHandle spawn_search(SearchJob job, const Submit& submit = qel_async::spawn_blocking);

// --- The screen's task around the job ---------------------------------------------------------

// How the computer thinks with its remaining clock time (nullopt: an untimed game).
struct ThinkingPlan {
    bool pause = false;  // wait 200 ms first: only with more than 2 seconds left
    std::uint64_t budget_ms = 0;
};
inline constexpr std::uint64_t pause_ms = 200;
inline constexpr std::uint64_t max_budget_ms = 1250;
ThinkingPlan plan_thinking(std::optional<double> remaining_seconds);
// The computer's remaining time: Black's clock in a timed game, nullopt when untimed.
std::optional<double> computer_time(const Game& game);
// now + budget, saturating.
std::uint64_t deadline_after(std::uint64_t now_ms, std::uint64_t budget_ms);

// Whether the computer is to move now: a game in progress against the computer with Black to move.
// The screen also needs its board to be in plain play (no card shown).
bool computer_to_move(const Game& game);

// The job for the current position: the board and the hashes of the earlier recorded positions.
SearchJob make_job(const Game& game, std::uint64_t deadline, MillisClock clock = clock_ms);

// What to do with an answer once the thinking time has been charged to Black's clock.
enum class Action : std::uint8_t {
    Drop,    // no move, or the game is no longer waiting for the computer
    Finish,  // the game ended meanwhile (the flag fell): show the result
    Claim,   // claim the draw that stands now or with the move, instead of moving
    Play,    // play the move
};
struct Decision {
    Action action = Action::Drop;
    std::optional<Reason> claim;
};
// `playing`: the board is in plain play. A claim is made instead of the move when one stands now
// or with the move and the score is at most 0.
Decision decide(const Game& game, bool playing, const Answer& answer);

}  // namespace chess::engine
