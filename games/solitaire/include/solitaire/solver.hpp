#pragma once
// A bounded, resumable search for a winning line, stepped in slices of expansions so that the
// screen can spread it over animation frames.
//
// Depth first over snapshots with the ordered moves of `legal_moves` and a visited set of position
// hashes, in three phases with their own node limits: a greedy pass that only goes home where it
// can (its exhaustion proves nothing), several restarts with jittered priorities, and a plain pass.
// Exhausting phase 1 or 2 proves that no line exists among the moves `legal_moves` offers
// (positions whose hashes coincide are searched once).

#include "solitaire/moves.hpp"
#include "solitaire/cards.hpp"

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace solitaire {

struct SolverBudget {
    std::uint64_t phase0 = 0;
    // Per restart.
    std::uint64_t phase1 = 0;
    std::uint64_t phase2 = 0;
    std::uint32_t restarts = 0;
    friend bool operator==(const SolverBudget&, const SolverBudget&) = default;
};

inline constexpr SolverBudget kHintBudget{2000, 2000, 25000, 8};
inline constexpr SolverBudget kDealBudget{3000, 2000, 10000, 20};
// What one animation frame gives a running search.
inline constexpr std::uint64_t kExpansionsPerFrame = 6000;

// The line from the solver's start position, its safe moves first.
struct Solved {
    std::vector<SolverMove> line;
    friend bool operator==(const Solved&, const Solved&) = default;
};
struct NoWin {
    friend bool operator==(const NoWin&, const NoWin&) = default;
};
struct GaveUp {
    friend bool operator==(const GaveUp&, const GaveUp&) = default;
};
using SolveOutcome = std::variant<Solved, NoWin, GaveUp>;

// Alike for positions that differ only in which column holds which pile, and in Turn One (not
// `ordered`) in the talon's order and cursor.
std::uint64_t position_hash(const Snapshot& snapshot, bool ordered);

namespace detail {
// A set of position hashes that uses each hash as its own slot index: the hashes are mixed
// already, and hashing them again would only cost time.
class HashSet {
public:
    // False when the hash was present.
    bool insert(std::uint64_t hash);
    bool contains(std::uint64_t hash) const;
    // Keeps the storage for the next phase.
    void clear();
    std::size_t size() const { return size_ + (has_zero_ ? 1 : 0); }

private:
    void grow();

    // 0 marks a free slot; the hash 0 itself is kept aside.
    std::vector<std::uint64_t> slots_;
    std::size_t size_ = 0;
    bool has_zero_ = false;
};
}  // namespace detail

class Solver {
public:
    Solver(const Table& table, bool ordered, SolverBudget budget);

    // Runs at most `expansions` expansions; the outcome once the search has finished (on every
    // later call too), none while it runs. Zero expansions only report.
    std::optional<SolveOutcome> step(std::uint64_t expansions);

    const std::optional<SolveOutcome>& outcome() const { return outcome_; }
    std::uint64_t total_nodes() const { return total_nodes_; }
    int phase() const { return phase_; }
    std::uint32_t restart() const { return restart_; }
    const Snapshot& root() const { return root_; }
    const std::vector<SolverMove>& prefix() const { return prefix_; }
    // Distinct positions seen in the current phase (the start position included).
    std::size_t visited_count() const { return visited_.size(); }

private:
    struct Frame {
        Snapshot position;
        // This frame's candidates in `moves_`.
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        std::uint32_t next = 0;
        // The line's length before the move that reached the position.
        std::uint32_t line_len = 0;
    };

    void start_phase(int phase, std::uint32_t restart);
    void push_frame(const Snapshot& position, std::size_t line_len);
    std::uint64_t phase_limit() const;
    // Phase 1 when it has a budget, else phase 2, else the search gives up.
    void start_after_phase0();
    // The phase ended by exhaustion (`spent` false) or by its budget.
    void move_on(bool spent);

    Snapshot root_;
    std::vector<SolverMove> prefix_;
    bool ordered_ = false;
    SolverBudget budget_;
    int phase_ = 0;
    std::uint32_t restart_ = 0;
    std::vector<Frame> stack_;
    // The candidates of every frame on the stack, each frame's after its parent's.
    std::vector<SolverMove> moves_;
    std::vector<SolverMove> line_;
    detail::HashSet visited_;
    std::uint64_t phase_nodes_ = 0;
    std::uint64_t jitter_ = 0;
    std::uint64_t total_nodes_ = 0;
    std::optional<SolveOutcome> outcome_;
};

}  // namespace solitaire
