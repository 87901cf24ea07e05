#include "chess/computer_turn.hpp"

#include <utility>

#include "qel_core/tasks/local_tasks.hpp"
#include "qel_core/tasks/sleep.hpp"

namespace chess {

namespace detail {

// The wait for the worker's answer as a step of the local task.
class AnswerWait {
public:
    explicit AnswerWait(engine::SearchHandle handle) : handle_(std::move(handle)) {}

    std::optional<engine::Answer> poll(const qel_core::present::TaskWaker& waker) {
        engine::SearchHandle::Poll answer = handle_.poll([waker] { waker.wake(); });
        if (!answer.ready) return std::nullopt;
        return std::optional<engine::Answer>(std::in_place, std::move(answer.answer));
    }

private:
    engine::SearchHandle handle_;
};

}  // namespace detail

void cancel_computer_move(const PendingCell& pending) {
    std::optional<PendingMove> previous = std::exchange(*pending, std::nullopt);
    if (!previous) return;
    if (previous->cancel) previous->cancel->store(true, std::memory_order_release);
    if (previous->task != 0) qel_core::present::forget(previous->task);
}

void schedule_computer_move(const PendingCell& pending, const std::shared_ptr<const ComputerTurnHooks>& hooks) {
    cancel_computer_move(pending);
    const Game* game = hooks->game();
    if (!game || !hooks->playing() || !engine::computer_to_move(*game)) return;
    engine::SearchJob job = engine::make_job(*game, 0, hooks->clock);
    std::shared_ptr<std::atomic<bool>> cancel = job.cancel;
    const std::optional<double> remaining = engine::computer_time(*game);
    // The id is stored before a task that ends in its first poll could matter: such a task is gone
    // already, and forgetting a finished id does nothing.
    qel_core::present::TaskId id = qel_core::present::spawn(computer_move_task(hooks, std::move(job), remaining));
    *pending = PendingMove{id, std::move(cancel)};
}

qel_core::present::Future<> computer_move_task(std::shared_ptr<const ComputerTurnHooks> hooks, engine::SearchJob job,
                                               std::optional<double> remaining) {
    const engine::ThinkingPlan plan = engine::plan_thinking(remaining);
    if (plan.pause) {
        qel_core::present::Sleep pause = qel_core::present::sleep(std::uint32_t(engine::pause_ms));
        co_await pause;
    }
    job.deadline = engine::deadline_after(hooks->clock(), plan.budget_ms);
    detail::AnswerWait wait(engine::spawn_search(std::move(job), hooks->submit));
    const engine::Answer answer = co_await wait;
    if (!answer) co_return;

    Game* game = hooks->game();
    if (!game || !hooks->playing() || game->players != 1 || game->board.side_to_move() != chessboard::Black ||
        game->end) {
        co_return;
    }
    hooks->tick_clock();
    game = hooks->game();
    if (!game) co_return;
    const engine::Decision decision = engine::decide(*game, true, answer);
    switch (decision.action) {
        case engine::Action::Drop:
            break;
        case engine::Action::Finish:
            hooks->finish();
            break;
        case engine::Action::Claim: {
            const bool claimed = game->claimable_draw() ? game->claim_draw() : game->claim_draw_with(answer->move);
            if (claimed) {
                hooks->finish();
            } else {
                hooks->make_move(answer->move);
            }
            break;
        }
        case engine::Action::Play:
            hooks->make_move(answer->move);
            break;
    }
}

}  // namespace chess
