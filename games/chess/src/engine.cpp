#include "chess/engine.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "brenlow/evaluation.hpp"
#include "qel_core/tree/frame.hpp"

namespace chess::engine {

std::uint64_t saturating_ms(double milliseconds) {
    if (!(milliseconds > 0)) return 0;
    // 2^64 as a double; anything at or above it saturates.
    if (milliseconds >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return std::uint64_t(milliseconds);
}

std::uint64_t clock_ms() { return saturating_ms(qel_core::clock_seconds() * 1000.0); }

// --- The handle ---------------------------------------------------------------------------------

SearchHandle::Poll SearchHandle::poll(qel_async::Waker waker) {
    std::lock_guard lock(slot_->mutex);
    if (slot_->value) return Poll{true, *std::exchange(slot_->value, std::nullopt)};
    if (slot_->completed) return Poll{true, std::nullopt};
    slot_->waker = std::move(waker);
    return Poll{};
}

namespace {

// Stores the answer (if any), marks the slot completed and wakes the waiting task after the lock
// is released.
void complete(ResultSlot& slot, std::optional<Answer> answer) {
    qel_async::Waker waker;
    {
        std::lock_guard lock(slot.mutex);
        if (answer) slot.value = std::move(answer);
        slot.completed = true;
        waker = std::exchange(slot.waker, nullptr);
    }
    if (waker) waker();
}

// The job as the pool holds it. Its destructor is the completion guard: a job released without
// having answered (abandoned, or dropped by the pool unrun) still completes the slot, so the
// waiting task always finishes.
class WorkerJob {
public:
    explicit WorkerJob(SearchJob job) : job_(std::move(job)) {}
    WorkerJob(WorkerJob&& other) noexcept : job_(std::move(other.job_)) { other.job_.slot = nullptr; }
    WorkerJob& operator=(WorkerJob&&) = delete;
    WorkerJob(const WorkerJob&) = delete;
    ~WorkerJob() {
        if (job_.slot && !job_.sent) complete(*job_.slot, std::nullopt);
    }

    void operator()() {
        std::optional<Answer> answer;
        if (!job_.abandon || !job_.abandon->load(std::memory_order_acquire)) answer = run_search(job_);
        job_.sent = true;
        complete(*job_.slot, std::move(answer));
    }

private:
    SearchJob job_;
};

}  // namespace

SearchHandle spawn_search(SearchJob job, const Submit& submit) {
    auto slot = std::make_shared<ResultSlot>();
    auto abandon = std::make_shared<std::atomic<bool>>(false);
    job.slot = slot;
    job.sent = false;
    job.abandon = abandon;
    submit(qel_async::Job(WorkerJob(std::move(job))));
    return SearchHandle(std::move(slot), std::move(abandon));
}

// --- The search -----------------------------------------------------------------------------------

std::optional<ComputerSearch> ComputerSearch::create(const Position& board, std::span<const std::uint64_t> earlier,
                                                     MillisClock clock) {
    std::vector<Move> moves;
    moves.reserve(40);
    chessboard::push_legal_moves(board, chessboard::all_squares, moves);
    if (moves.empty()) return std::nullopt;

    ComputerSearch search(board, earlier);
    bool first = true;
    for (Move m : moves) {
        const Position after = board.after(m);
        std::int32_t score = after.in_check() && !chessboard::has_legal_move(after) ? static_mate_score
                                                                                    : -brenlow::evaluate_static(after);
        // Among equal scores the one listed last wins.
        if (first || score >= search.best_score_) {
            search.best_move_ = m;
            search.best_score_ = score;
            first = false;
        }
    }
    search.engine_->clock = std::move(clock);
    search.nodes_left_ = moves.size() == 1 || search.best_score_ == static_mate_score ? 0 : node_budget;
    return search;
}

std::int32_t ComputerSearch::choice_score(const brenlow::PvLine& line) {
    if (!line.mate) return line.score;
    return line.score > 0 ? 10000 - line.score : -10000 - line.score;
}

bool ComputerSearch::take(const brenlow::SearchResult& result) {
    if (result.lines.empty() || result.lines.front().moves.empty() || result.depth < best_depth_) return false;
    const brenlow::PvLine& line = result.lines.front();
    best_move_ = line.moves.front();
    best_depth_ = result.depth;
    best_score_ = choice_score(line);
    return line.mate;
}

bool ComputerSearch::step(std::uint64_t slice_ms, std::uint64_t slice_nodes) {
    if (nodes_left_ == 0) return true;
    brenlow::SearchLimits limits;
    limits.use_clock = true;
    limits.time_ms = slice_ms;
    limits.nodes = std::min(nodes_left_, slice_nodes);
    limits.lines = 1;
    limits.depth = depth_limit;
    const std::uint64_t before = nodes_left_;
    const brenlow::SearchResult result = engine_->search(board_, earlier_, limits);
    ++slices_;
    nodes_left_ -= std::min(nodes_left_, result.nodes);
    if (take(result)) return true;
    return result.nodes >= before || best_depth_ >= depth_limit;
}

Answer run_search(const SearchJob& job) {
    std::optional<ComputerSearch> search = ComputerSearch::create(job.board, job.earlier, job.clock);
    if (!search) return std::nullopt;
    for (;;) {
        if (job.cancel && job.cancel->load(std::memory_order_acquire)) return std::nullopt;
        const std::uint64_t now = job.clock();
        if (now >= job.deadline) break;
        if (search->step(std::min<std::uint64_t>(job.deadline - now, max_slice_ms), node_budget)) break;
    }
    return search->best();
}

// --- The task's rules ---------------------------------------------------------------------------

ThinkingPlan plan_thinking(std::optional<double> remaining_seconds) {
    ThinkingPlan plan;
    if (!remaining_seconds) {
        plan.pause = true;
        plan.budget_ms = max_budget_ms;
        return plan;
    }
    plan.pause = *remaining_seconds > 2.0;
    plan.budget_ms = std::min(saturating_ms(*remaining_seconds * 100.0), max_budget_ms);
    return plan;
}

std::optional<double> computer_time(const Game& game) {
    if (game.pace == Pace::Untimed) return std::nullopt;
    return game.remaining[chessboard::Black];
}

std::uint64_t deadline_after(std::uint64_t now_ms, std::uint64_t budget_ms) {
    return budget_ms > std::numeric_limits<std::uint64_t>::max() - now_ms ? std::numeric_limits<std::uint64_t>::max()
                                                                          : now_ms + budget_ms;
}

bool computer_to_move(const Game& game) {
    return !game.end && game.players == 1 && game.board.side_to_move() == chessboard::Black;
}

SearchJob make_job(const Game& game, std::uint64_t deadline, MillisClock clock) {
    SearchJob job;
    job.board = game.board;
    if (!game.history.empty()) {
        job.earlier.reserve(game.history.size() - 1);
        for (std::size_t i = 0; i + 1 < game.history.size(); ++i) job.earlier.push_back(game.history[i].hash());
    }
    job.deadline = deadline;
    job.clock = std::move(clock);
    return job;
}

Decision decide(const Game& game, bool playing, const Answer& answer) {
    if (!answer || !playing || game.players != 1 || game.board.side_to_move() != chessboard::Black) return {};
    if (game.end) return {Action::Finish, std::nullopt};
    std::optional<Reason> reason = game.claimable_draw();
    if (!reason) reason = game.claimable_draw_with(answer->move);
    if (reason && answer->score <= 0) return {Action::Claim, reason};
    return {Action::Play, std::nullopt};
}

}  // namespace chess::engine
