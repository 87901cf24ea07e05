#include "chessboard/bitboard.hpp"
#include "vaskit/deduction.hpp"
#include "vaskit/search.hpp"

namespace vaskit::search {

using namespace chessboard;

namespace {

// Deepens from depth 2 to 128; a line or a complete failure settles the question.
std::optional<HelpmateOutcome> deepen(const SolverPosition& p, SearchContext& context) {
    for (unsigned depth = 2; depth <= 128 && !context.work->spent(); ++depth) {
        context.depth = std::uint8_t(depth);
        context.nodes_before += context.nodes;
        context.nodes = 0;
        context.incomplete = false;
        HelpmateOutcome outcome = helpmate_dfs(p, context, 0);
        if (outcome.verdict == Verdict::Found) return outcome;
        if (!context.incomplete) return HelpmateOutcome::unwinnable();
    }
    return std::nullopt;
}

// Bishop-move distance from the mating corner region, the never-moving pieces blocking the way.
std::array<std::uint8_t, 64> corner_distances(Bitboard region, Bitboard blocked) {
    std::array<std::uint8_t, 64> distance;
    distance.fill(255);
    Bitboard frontier = region, reached = region;
    for (Bitboard b = region; b;) distance[pop_lsb(b)] = 0;
    for (std::uint8_t k = 0; frontier; ++k) {
        Bitboard next = 0;
        for (Bitboard b = frontier; b;) next |= bishop_attacks(pop_lsb(b), blocked) & ~blocked;
        next &= ~reached;
        for (Bitboard b = next; b;) distance[pop_lsb(b)] = std::uint8_t(k + 1);
        reached |= next;
        frontier = next;
    }
    return distance;
}

}  // namespace

HelpmateOutcome helpmate_search(const SolverPosition& position, WorkBudget& budget) {
    SearchContext context;
    context.work = &budget;
    // Stage 1: the moves that are no choice.
    const SolverPosition p = play_forced_moves(position, context);
    if (context.incomplete) return HelpmateOutcome::unwinnable();

    // Stage 2: one cheap ply.
    context.nodes_per_depth = 1000;
    context.position_table.reset();
    context.depth = 1;
    context.nodes_before = context.nodes;
    context.nodes = 0;
    context.incomplete = false;
    HelpmateOutcome outcome = helpmate_dfs(p, context, 0);
    if (outcome.verdict == Verdict::Found) return outcome;
    if (!context.incomplete) return HelpmateOutcome::unwinnable();
    // A spent budget settles nothing more: every later stage would only stop at once.
    if (budget.spent()) return HelpmateOutcome::undetermined();

    // Stage 3: the static test, cheap while only pawns, bishops and kings are left.
    const bool heavy = p.pieces(Knight) | p.pieces(Rook) | p.pieces(Queen);
    if (!heavy && deduction::proves_unwinnable(p, budget)) return HelpmateOutcome::unwinnable();

    // Stage 4: iterative deepening under a budget per depth.
    context.nodes_per_depth = 7000;
    context.position_table.emplace(1000);
    context.nodes_before = 0;
    if (auto settled = deepen(p, context)) return *settled;
    if (budget.spent()) return HelpmateOutcome::undetermined();

    // Stage 5: static tests, then the closure when a side seems unable to move anything but pawns.
    if (heavy && deduction::proves_unwinnable(p, budget)) return HelpmateOutcome::unwinnable();
    std::array<bool, 2> mobile{false, false};
    std::uint64_t counter = 0;
    mobility_probe(p, mobile, counter, 1000);
    budget.spend(counter);
    if (!(mobile[0] && mobile[1]) && reachable_closure(p, budget)) return HelpmateOutcome::unwinnable();
    if (budget.spent()) return HelpmateOutcome::undetermined();

    // Stage 6: lines of checks.
    PositionSet seen(64);
    outcome = check_sequence_search(p, seen, 0, budget);
    if (outcome.verdict != Verdict::Undetermined) return outcome;
    if (budget.spent()) return HelpmateOutcome::undetermined();

    // Stage 7: the inputs of the move classes.
    deduction::saturation::Analysis analysis(p);
    budget.spend(deduction::saturation_units(deduction::saturation::saturate(analysis)));
    const bool corner = mating_corner_flag(p);
    const Bitboard region = corner ? bit(63) | bit(62) | bit(55) : bit(56) | bit(57) | bit(48);
    context.corner_distance = corner_distances(region, analysis.static_squares);
    context.use_corner_distance = true;
    context.dead_end_moves = dead_end_moves(p, budget);
    if (budget.spent()) return HelpmateOutcome::undetermined();

    // Stage 8: the final deepening with every heuristic on.
    context.nodes_per_depth = unlimited;
    context.node_limit = 16'777'216;
    context.position_table.emplace(65536);
    context.nodes_before = 0;
    if (auto settled = deepen(p, context)) return *settled;
    return HelpmateOutcome::undetermined();
}

}  // namespace vaskit::search
