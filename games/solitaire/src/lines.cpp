#include "solitaire/lines.hpp"

#include <algorithm>

namespace solitaire {

namespace {

using LineKind = SolverMoveKind;

// More steps than a pass through 24 talon cards, a recycle and a second pass take.
constexpr int kDrawSteps = 52;

std::vector<Move> single(Transfer transfer) { return std::vector<Move>{transfer}; }

}  // namespace

std::optional<std::vector<Move>> draws_to_reach(const Game& game, Card card, Pile to) {
    const Table& table = game.table;
    const Transfer play{Pile::waste(), to, 1};
    if (!table.waste.empty() && table.waste.back() == card) return single(play);
    auto holds = [card](const std::vector<Card>& pile) {
        return std::find(pile.begin(), pile.end(), card) != pile.end();
    };
    if (!holds(table.stock) && !holds(table.waste)) return std::nullopt;

    std::vector<Card> stock = table.stock;
    std::vector<Card> waste = table.waste;
    for (int step = 1; step <= kDrawSteps; ++step) {
        if (!stock.empty()) {
            std::size_t n = game.mode == DrawMode::One ? 1 : std::min<std::size_t>(3, stock.size());
            for (std::size_t i = 0; i < n; ++i) {
                waste.push_back(stock.back());
                stock.pop_back();
            }
        } else {
            stock.assign(waste.rbegin(), waste.rend());
            waste.clear();
        }
        if (!waste.empty() && waste.back() == card) {
            std::vector<Move> moves(static_cast<std::size_t>(step), Move{Draw{}});
            moves.push_back(play);
            return moves;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<Move>> expand_move(const Game& game, SolverMove move) {
    const Table& table = game.table;
    const std::uint8_t a = move_operand(move, 1);
    const std::uint8_t b = move_operand(move, 2);
    const std::uint8_t c = move_operand(move, 3);
    switch (static_cast<LineKind>(move_kind(move))) {
        case LineKind::TalonToFoundation: {
            if (a >= kCardCount) return std::nullopt;
            std::optional<std::uint32_t> f = foundation_for(table, a);
            if (!f) return std::nullopt;
            return draws_to_reach(game, a, Pile::foundation(*f));
        }
        case LineKind::TalonToColumn:
            if (a >= kCardCount || b >= kColumnCount) return std::nullopt;
            return draws_to_reach(game, a, Pile::column(b));
        case LineKind::ColumnToFoundation: {
            if (a >= kColumnCount || table.columns[a].empty()) return std::nullopt;
            std::optional<std::uint32_t> f = foundation_for(table, table.columns[a].back());
            if (!f) return std::nullopt;
            return single(Transfer{Pile::column(a), Pile::foundation(*f), 1});
        }
        case LineKind::ColumnToColumn:
            return single(Transfer{Pile::column(a), Pile::column(c), b});
        case LineKind::FoundationToColumn: {
            std::optional<std::uint32_t> f = a < 4 ? foundation_of_suit(table, a) : std::nullopt;
            if (!f) return std::nullopt;
            return single(Transfer{Pile::foundation(*f), Pile::column(b), 1});
        }
    }
    return std::nullopt;
}

bool replay_line(Game& game, const std::vector<SolverMove>& line) {
    for (SolverMove code : line) {
        std::optional<std::vector<Move>> moves = expand_move(game, code);
        if (!moves) return false;
        for (const Move& move : *moves) {
            if (!game.apply(move)) return false;
        }
    }
    return true;
}

std::optional<Deal> deal_winnable(DealSearch& search, std::uint64_t budget) {
    while (true) {
        if (!search.candidate) {
            if (search.attempts >= kDealAttempts) return Deal{deal(splitmix_next(search.seed)), false};
            ++search.attempts;
            Table table = deal(splitmix_next(search.seed));
            Solver solver(table, search.mode == DrawMode::Three, kDealBudget);
            search.candidate = std::make_unique<DealCandidate>(DealCandidate{std::move(table), std::move(solver)});
        }
        Solver& solver = search.candidate->solver;
        const std::uint64_t before = solver.total_nodes();
        std::optional<SolveOutcome> outcome = solver.step(budget);
        if (!outcome) return std::nullopt;
        const std::uint64_t used = solver.total_nodes() - before;
        std::unique_ptr<DealCandidate> finished = std::move(search.candidate);
        if (const auto* solved = std::get_if<Solved>(&*outcome)) {
            // Proven only when the real rules are seen to win along the line.
            Game game = Game::start(finished->table, search.mode, false);
            if (replay_line(game, solved->line) && game.won) return Deal{std::move(finished->table), true};
        }
        if (used >= budget) return std::nullopt;
        budget -= used;
    }
}

}  // namespace solitaire
