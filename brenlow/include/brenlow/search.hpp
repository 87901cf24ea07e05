#pragma once

// The engine's search: an iterative-deepening principal-variation alpha-beta search with a
// transposition table, move ordering by killers, counter moves and a butterfly history, static
// exchange evaluation, pruning and reductions, and a capture search at the leaves. One engine keeps
// its tables between calls, so that repeated short searches of the same position build on each
// other. Scores are centipawns for the side to move, 32-bit, divisions truncating toward zero.

#include "chessboard/movegen.hpp"
#include "chessboard/position.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace brenlow {

using chessboard::Move;
using chessboard::Position;

// The limits of every window; -32000 also means that no score exists yet.
inline constexpr std::int32_t score_infinite = 32000;
// Being mated at ply p scores p - 31000.
inline constexpr std::int32_t score_mate = 31000;
// Plies of every per-ply array.
inline constexpr int max_ply = 96;
// From this absolute value on a score is a mate score.
inline constexpr std::int32_t mate_threshold = score_mate - max_ply;

// Empty slots of the move tables. No legal move goes from a1 to a1.
inline constexpr Move no_move{0, 0, chessboard::no_kind};

struct SearchLimits {
    bool use_clock = false;     // obey time_ms, when the engine has a clock
    std::uint64_t time_ms = 0;  // hard limit from the start of the call
    std::uint64_t nodes = 0;    // 0 counts as 1
    std::uint64_t lines = 0;    // principal variations wanted; 0 counts as 1
    std::uint8_t depth = 0;     // deepest iteration; 0 counts as 1
};

struct PvLine {
    std::vector<Move> moves;  // never empty
    bool mate = false;
    // Centipawns; with `mate`, full moves to mate: n > 0 the side to move mates, -n it is mated.
    std::int32_t score = 0;

    friend bool operator==(const PvLine&, const PvLine&) = default;
};

struct SearchResult {
    std::vector<PvLine> lines;  // best first; empty when no iteration produced a line
    std::uint64_t nodes = 0;
    std::uint64_t time_ms = 0;
    std::uint8_t depth = 0;  // the iteration that produced the lines
};

struct SearchParams {
    std::int32_t aspiration_delta = 25;
    std::int32_t time_percent = 50;
    std::int32_t rfp_max_depth = 8;
    std::int32_t rfp_margin = 80;
    std::int32_t nmp_min_depth = 3;
    std::int32_t nmp_base = 3;
    std::int32_t nmp_depth_divisor = 3;
    std::int32_t nmp_eval_divisor = 200;
    std::int32_t iir_min_depth = 4;
    std::int32_t lmp_base = 3;
    std::int32_t futility_max_depth = 8;
    std::int32_t futility_base = 100;
    std::int32_t futility_margin = 90;
    std::int32_t see_quiet_margin = 25;
    std::int32_t see_noisy_margin = 100;
    std::int32_t lmr_history_divisor = 6000;
    std::int32_t history_bonus_max = 1200;
    std::int32_t qs_delta_margin = 200;
};

// A monotonic millisecond reading.
using Clock = std::function<std::uint64_t()>;

// Whole milliseconds since the first reading in the process.
std::uint64_t default_clock();

// A search score as a line reports it: mates in full moves.
PvLine line_score(std::int32_t score);
// The sort key of a line, higher first: centipawns, 10000 - n for mating in n, -10000 - n when mated.
std::int32_t line_key(const PvLine& line);

namespace search {

enum class Bound : std::uint8_t { Exact = 0, Lower = 1, Upper = 2 };

struct TableEntry {
    Move move = no_move;
    std::int32_t score = 0;
    std::int32_t eval = 0;
    std::int8_t depth = 0;
    Bound bound = Bound::Exact;
};

// One 16-byte slot per position hash: the key word is the hash XOR the data word, so a slot whose
// words do not belong together, or belong to another position, reads as a miss.
class TranspositionTable {
public:
    // Entries: 1024 up to a request of 1024 (and above 2^63), else the next power of two.
    explicit TranspositionTable(std::uint64_t requested);
    static std::uint64_t entries_for(std::uint64_t requested);

    std::uint64_t size() const { return slots_.size(); }
    std::optional<TableEntry> probe(std::uint64_t hash, int ply) const;
    void store(std::uint64_t hash, Move move, std::int32_t score, std::int32_t eval, int depth, Bound bound, int ply);
    // The raw words of a slot, for tests.
    std::array<std::uint64_t, 2> slot_words(std::uint64_t hash) const {
        const Slot& s = slots_[hash & mask_];
        return {s.key, s.data};
    }

private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint64_t data = 0;
    };
    std::vector<Slot> slots_;
    std::uint64_t mask_ = 0;
};

// The move that led to a ply and the kind of piece that made it.
struct PlyMove {
    Move move = no_move;
    std::uint8_t kind = chessboard::no_kind;
    bool some() const { return kind != chessboard::no_kind; }
};

}  // namespace search

class Engine {
public:
    explicit Engine(std::uint64_t tt_entries);

    SearchResult search(const Position& position, std::span<const std::uint64_t> history, const SearchLimits& limits);
    std::int32_t evaluate(const Position& position) const;

    search::TranspositionTable tt;
    std::array<std::array<std::array<std::int32_t, 64>, 64>, 2> butterfly{};
    std::array<std::array<Move, 64>, 6> counter_moves;
    std::array<std::array<Move, 2>, max_ply> killers;
    std::array<std::array<std::int8_t, 64>, 64> reductions{};
    std::array<std::array<Move, max_ply>, max_ply> pv_table;
    std::array<std::uint64_t, max_ply> pv_length{};
    std::array<search::PlyMove, max_ply + 1> ply_moves{};
    std::array<std::int32_t, max_ply> static_evals{};
    std::vector<std::uint64_t> position_history;
    std::vector<Move> root_exclusions;
    std::uint64_t nodes = 0;
    std::uint64_t node_limit = UINT64_MAX;
    bool use_clock = false;
    std::uint64_t time_limit_ms = 0;
    // Replaceable before a search; empty means no clock (no time limit is obeyed).
    Clock clock = default_clock;
    std::uint64_t start_ms = 0;
    bool stop = false;
    SearchParams params;
};

namespace search {

// Pawn 100, knight 320, bishop 330, rook 500, queen 900, king 20000.
inline constexpr std::array<std::int32_t, 6> see_values = {100, 320, 330, 500, 900, 20000};

// The kind taken by a move (en passant: a pawn; castling: nothing), or no_kind.
std::uint8_t captured_kind(const Position& position, Move move);
bool is_quiet(const Position& position, Move move);
chessboard::Bitboard attackers(const Position& position, chessboard::Square square, chessboard::Color color,
                               chessboard::Bitboard occupied);
// The material outcome of the exchange the move starts on its destination, for the mover.
std::int32_t see(const Position& position, Move move);

std::int32_t history_score(const Engine& engine, const Position& position, Move move);
void update_history(Engine& engine, chessboard::Color color, Move move, std::int32_t bonus);
// The history bonus of a cut-off at a depth: min((16d + 32)d, history_bonus_max).
std::int32_t history_bonus(const Engine& engine, int depth);
std::int32_t move_order_key(const Engine& engine, const Position& position, Move move, Move table_move, int ply,
                            Move counter);
// Sorts by ascending key, keeping the generator's order among equal keys.
void order_moves(const Engine& engine, const Position& position, std::span<Move> moves, Move table_move, int ply,
                 Move counter, PlyMove previous);

std::int32_t alpha_beta(Engine& engine, const Position& position, int depth, std::int32_t alpha, std::int32_t beta,
                        int ply, bool null_allowed);
std::int32_t quiescence(Engine& engine, const Position& position, std::int32_t alpha, std::int32_t beta, int ply);
std::vector<Move> collect_pv(const Engine& engine);

// The depth taken off the null move's child: base + depth / 3 + min((eval - beta) / 200, 3).
int null_reduction(const SearchParams& params, int depth, std::int32_t adjusted, std::int32_t beta);
// A later move of a node searched at `depth` after `searched` others: what its first, null-window
// search is reduced by, between 0 and the child's depth - 1.
struct LateMove {
    int depth = 0;
    int searched = 0;
    bool quiet = true;
    bool improving = false;
    bool pv_node = false;
    bool special = false;
    bool child_in_check = false;
    std::int32_t history = 0;
};
int late_reduction(const Engine& engine, const LateMove& move);

// One step of the aspiration loop after a score outside (alpha, beta): the next window and delta.
struct Window {
    std::int32_t alpha;
    std::int32_t beta;
    std::int32_t delta;
};
// After a fail low (score ≤ alpha) or a fail high (score ≥ beta); a score inside returns nothing.
std::optional<Window> widen(Window window, std::int32_t score);

}  // namespace search

}  // namespace brenlow
