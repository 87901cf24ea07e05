#include "vaskit/search.hpp"

#include <algorithm>
#include <bit>

#include "chessboard/move_lists.hpp"
#include "chessboard/movegen.hpp"
#include "vaskit/deduction.hpp"

namespace vaskit::search {

using namespace chessboard;

PositionTable::PositionTable(std::size_t expected)
    : tags_(std::clamp<std::size_t>(std::bit_ceil(expected), 64, 256)),
      entries_(std::make_unique_for_overwrite<Entry[]>(tags_.size())) {}

PositionTable::Key PositionTable::key_of(const SolverPosition& p) {
    Key key;  // every field set below
    key.hash = p.hash();
    key.white = p.pieces(White);
    key.occupied = p.occupied();
    key.castling = p.castling_rooks();
    // Bit i of the kind of the piece on each square: Pawn 0, Knight 1 ... King 5.
    key.kind_bits[0] = p.pieces(Knight) | p.pieces(Rook) | p.pieces(King);
    key.kind_bits[1] = p.pieces(Bishop) | p.pieces(Rook);
    key.kind_bits[2] = p.pieces(Queen) | p.pieces(King);
    key.side = p.side_to_move();
    key.en_passant = p.en_passant();
    return key;
}

// The slot holding the key, or the free one where it would go.
std::size_t PositionTable::slot(const Key& key) const {
    const std::size_t mask = tags_.size() - 1;
    const std::uint64_t tag = key.hash | 1;
    for (std::size_t i = std::size_t(key.hash) & mask;; i = (i + 1) & mask) {
        if (tags_[i] == 0) return i;
        if (tags_[i] == tag && entries_[i].key == key) return i;
    }
}

const std::uint8_t* PositionTable::find(const SolverPosition& p) const {
    if (size_ == 0) return nullptr;
    const std::size_t i = slot(key_of(p));
    return tags_[i] ? &entries_[i].value : nullptr;
}

PositionTable::Probe PositionTable::probe(const SolverPosition& p) const {
    const std::size_t index = slot(key_of(p));
    return Probe{index, tags_[index] != 0};
}

void PositionTable::store(Probe& probe, const SolverPosition& p, std::uint8_t value) {
    if (!probe.found) {
        const Key key = key_of(p);
        // Kept at most half full, so that a probe stays short.
        if (2 * (size_ + 1) > tags_.size()) {
            grow();
            probe.index = slot(key);
        }
        tags_[probe.index] = key.hash | 1;
        entries_[probe.index].key = key;
        ++size_;
        probe.found = true;
    }
    entries_[probe.index].value = value;
}

std::uint8_t& PositionTable::operator[](const SolverPosition& p) {
    Probe found = probe(p);
    if (!found.found) store(found, p, 0);
    return entries_[found.index].value;
}

void PositionTable::grow() {
    std::vector<std::uint64_t> old_tags(tags_.size() * 2);
    std::unique_ptr<Entry[]> old_entries = std::make_unique_for_overwrite<Entry[]>(old_tags.size());
    old_tags.swap(tags_);
    old_entries.swap(entries_);
    for (std::size_t i = 0; i < old_tags.size(); ++i) {
        if (!old_tags[i]) continue;
        const std::size_t j = slot(old_entries[i].key);
        tags_[j] = old_tags[i];
        entries_[j] = old_entries[i];
    }
}

bool black_is_mated(const SolverPosition& p, bool has_moves) {
    return !has_moves && p.side_to_move() == Black && p.in_check();
}

bool trivially_dead(const SolverPosition& p) {
    const Bitboard white = p.pieces(White);
    const Bitboard white_king = p.pieces(White, King);
    if (white == white_king) return true;
    // Exactly two white men: one bit left once the lowest is cleared. (A bit test, as a popcount
    // is a library call on the baseline processor the program is built for.)
    const Bitboard without_lowest = white & (white - 1);
    if (p.pieces(White, Knight) && without_lowest && !more_than_one(without_lowest) &&
        !(p.pieces(Black) & (p.pieces(Pawn) | p.pieces(Knight) | p.pieces(Bishop) | p.pieces(Rook))))
        return true;
    const Bitboard white_bishops = p.pieces(White, Bishop);
    if ((white & ~white_king) != white_bishops || p.pieces(Pawn) || p.pieces(Knight)) return false;
    // Bishops of one square colour can never attack a square of the other colour.
    const Bitboard bishops = p.pieces(Bishop);
    if (!(white_bishops & ~dark_squares)) return !(bishops & ~dark_squares);
    if (!(white_bishops & dark_squares)) return !(bishops & dark_squares);
    return false;
}

SolverPosition play_forced_moves(const SolverPosition& position, SearchContext& context) {
    SolverPosition p = position;
    std::optional<PositionSet> seen;
    for (int i = 0; i < 16; ++i) {
        // Two moves are enough to know that the move is not forced.
        Move only{};
        int found = 0;
        generate(p, all_squares, [&](Square from, Bitboard targets, bool promotes) {
            found += promotes ? 4 * count(targets) : count(targets);
            only = Move{from, lsb(targets), promotes ? std::uint8_t(Knight) : no_kind};
            return found < 2;
        });
        if (found != 1) break;
        if (!seen) {
            seen.emplace(16);
            seen->insert(p);
        }
        p = p.after(only);
        context.moves.push_back(only);
        ++context.nodes;
        if (!seen->insert(p).second) {
            context.nodes_before += context.nodes;
            context.nodes = 0;
            context.incomplete = true;
            return p;
        }
    }
    if (seen) {
        context.nodes_before += context.nodes;
        context.nodes = 0;
        context.incomplete = false;
    }
    return p;
}

HelpmateOutcome helpmate_dfs(const SolverPosition& p, SearchContext& context, std::uint8_t ply) {
    const std::uint8_t remaining = ply > context.depth ? 0 : std::uint8_t(context.depth - ply);
    // A leaf is a mate, or else it at most marks the iteration incomplete. Once the mark is set, only
    // a leaf where Black stands in check can still change anything: the others need no table probe.
    const bool leaf = ply >= context.depth || context.moves.size() >= 128;
    if (leaf && context.incomplete && !(p.side_to_move() == Black && p.in_check()))
        return HelpmateOutcome::unwinnable();
    PositionTable* const table = context.position_table ? &*context.position_table : nullptr;
    PositionTable::Probe probe{0, false};
    if (table) {
        probe = table->probe(p);
        if (probe.found && table->value(probe) >= remaining) return HelpmateOutcome::unwinnable();
    }
    // Most nodes are leaves at the depth limit, which only need to know whether any move exists:
    // the whole list is made only where the search goes on.
    auto without_moves = [&] {
        return black_is_mated(p, false) ? HelpmateOutcome::found(context.moves) : HelpmateOutcome::unwinnable();
    };
    if (leaf) {
        if (!has_legal_move(p)) return without_moves();
        if (!trivially_dead(p)) context.incomplete = true;
        return HelpmateOutcome::unwinnable();
    }
    const MoveList moves = legal_move_list(p);
    if (moves.empty()) return without_moves();
    if (trivially_dead(p)) return HelpmateOutcome::unwinnable();
    if (table) table->store(probe, p, remaining);
    for (const Move& m : moves) {
        if (!context.spend_node()) return HelpmateOutcome::unwinnable();
        std::uint8_t move_class = heuristics::classify_move(p, m, context.dead_end_moves, context.use_corner_distance,
                                                            context.corner_distance);
        unsigned child_ply = move_class == 1           ? ply
                             : move_class == 2         ? ply + 4u
                             : context.after_free_move ? ply
                                                       : ply + 1u;
        const std::uint8_t next_ply = std::uint8_t(std::min(child_ply, 255u));
        // After Black's move White is to move, so a leaf child can only find the iteration already
        // incomplete and change nothing: it is not even made.
        if (p.side_to_move() == Black && context.incomplete &&
            (next_ply >= context.depth || context.moves.size() + 1 >= 128))
            continue;
        const SolverPosition child = p.after(m);
        if (table) table->prefetch(child);
        context.moves.push_back(m);
        const bool after_free_move = context.after_free_move;
        context.after_free_move = move_class == 1;
        HelpmateOutcome outcome = helpmate_dfs(child, context, next_ply);
        if (outcome.verdict == Verdict::Found) return outcome;
        context.after_free_move = after_free_move;
        context.moves.pop_back();
    }
    return HelpmateOutcome::unwinnable();
}

HelpmateOutcome check_sequence_search(const SolverPosition& p, PositionSet& seen, unsigned ply, WorkBudget& budget) {
    if (ply > 16) return HelpmateOutcome::undetermined();
    seen.insert(p);
    const MoveList moves = legal_move_list(p);
    if (moves.empty()) return black_is_mated(p, false) ? HelpmateOutcome::found({}) : HelpmateOutcome::unwinnable();
    for (const Move& m : moves) {
        if (!budget.spend()) return HelpmateOutcome::undetermined();
        const SolverPosition child = p.after(m);
        if (seen.contains(child)) continue;
        if (ply == 0 || child.in_check()) {
            HelpmateOutcome outcome = check_sequence_search(child, seen, ply + 1, budget);
            if (outcome.verdict != Verdict::Unwinnable) return outcome;
            continue;
        }
        if (!deduction::proves_unwinnable(child, budget)) return HelpmateOutcome::undetermined();
    }
    return HelpmateOutcome::unwinnable();
}

bool reachable_closure(const SolverPosition& position, WorkBudget& budget) {
    constexpr std::size_t limit = 3000;
    PositionSet seen;
    seen.insert(position);
    std::vector<SolverPosition> level{position}, next;
    while (!level.empty()) {
        for (const SolverPosition& q : level) {
            if (trivially_dead(q)) continue;
            const MoveList moves = legal_move_list(q);
            if (moves.empty()) {
                if (black_is_mated(q, false)) return false;
                continue;
            }
            for (const Move& m : moves) {
                if (!budget.spend()) return false;
                SolverPosition child = q.after(m);
                if (!seen.insert(child).second) continue;
                if (seen.size() > limit) return false;
                next.push_back(child);
            }
        }
        std::swap(level, next);
        next.clear();
    }
    return true;
}

void mobility_probe(const SolverPosition& p, std::array<bool, 2>& mobile, std::uint64_t& counter,
                    std::uint64_t budget) {
    const MoveList moves = legal_move_list(p);
    for (const Move& m : moves) {
        if (p.kind_on(m.from) != Pawn) mobile[p.side_to_move()] = true;
        if (++counter >= budget) return;
        if (mobile[0] && mobile[1]) return;
        mobility_probe(p.after(m), mobile, counter, budget);
        if (counter >= budget || (mobile[0] && mobile[1])) return;
    }
}

void collect_dead_end_moves(const SolverPosition& position, MoveSet& set, WorkBudget& budget) {
    for (const Move& m : legal_move_list(position)) {
        if (!budget.spend()) return;
        if (deduction::proves_unwinnable(position.after(m), budget)) set.insert(m);
    }
}

MoveSet dead_end_moves(const SolverPosition& position, WorkBudget& budget) {
    MoveSet set;
    collect_dead_end_moves(position, set, budget);
    return set;
}

}  // namespace vaskit::search
