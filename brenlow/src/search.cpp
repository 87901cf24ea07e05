#include "brenlow/search.hpp"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "brenlow/evaluation.hpp"

namespace brenlow {

using chessboard::bit;
using chessboard::Bitboard;
using chessboard::Color;
using chessboard::no_kind;
using chessboard::Square;

namespace {

// A parameter used as a divisor: below 2 reads as 1.
std::int32_t divisor(std::int32_t value) { return value < 2 ? 1 : value; }

std::uint64_t elapsed_since(const Engine& engine) {
    if (!engine.clock) return 0;
    std::uint64_t now = engine.clock();
    return now > engine.start_ms ? now - engine.start_ms : 0;
}

// Counts the node and checks the limits: the node limit at every node, the clock every 2048 nodes.
bool enter_node(Engine& engine, int ply) {
    engine.pv_length[ply] = std::uint64_t(ply);
    ++engine.nodes;
    if (engine.nodes >= engine.node_limit) {
        engine.stop = true;
    } else if (engine.use_clock && engine.nodes % 2048 == 0 && elapsed_since(engine) >= engine.time_limit_ms) {
        engine.stop = true;
    }
    return !engine.stop;
}

bool has_piece(const Position& position, Color color) {
    using chessboard::Bishop;
    using chessboard::Knight;
    using chessboard::Queen;
    using chessboard::Rook;
    return (position.pieces(color) &
            (position.pieces(Knight) | position.pieces(Bishop) | position.pieces(Rook) | position.pieces(Queen))) != 0;
}

bool bare_minor(const Position& position) {
    using namespace chessboard;
    if (position.pieces(Pawn) | position.pieces(Rook) | position.pieces(Queen)) return false;
    return count(position.pieces(Knight) | position.pieces(Bishop)) <= 1;
}

bool repeats(const Engine& engine, const Position& position) {
    const auto& history = engine.position_history;
    const std::int64_t length = std::int64_t(history.size());
    const std::int64_t start = std::max<std::int64_t>(length - position.halfmove_clock(), 0);
    for (std::int64_t i = length - 2; i >= start; i -= 2) {
        if (history[std::size_t(i)] == position.hash()) return true;
    }
    return false;
}

bool is_mate_score(std::int32_t score) { return std::abs(score) > mate_threshold - 1; }

}  // namespace

std::uint64_t default_clock() {
    using namespace std::chrono;
    static const steady_clock::time_point origin = steady_clock::now();
    auto since = steady_clock::now() - origin;
    auto secs = duration_cast<seconds>(since);
    auto nanos = duration_cast<nanoseconds>(since - secs);
    return std::uint64_t(secs.count()) * 1000 + std::uint64_t(nanos.count()) / 1000000;
}

PvLine line_score(std::int32_t score) {
    PvLine line;
    if (score >= mate_threshold) {
        line.mate = true;
        line.score = (score_mate + 1 - score) / 2;
    } else if (score <= -mate_threshold) {
        line.mate = true;
        line.score = -((score + score_mate + 1) / 2);
    } else {
        line.score = score;
    }
    return line;
}

std::int32_t line_key(const PvLine& line) {
    if (!line.mate) return line.score;
    return line.score > 0 ? 10000 - line.score : -10000 - line.score;
}

// ---------------------------------------------------------------------------------------------
// Transposition table

namespace search {

namespace {

constexpr std::uint64_t used_bit = std::uint64_t{1} << 60;

std::uint64_t encode_move(Move move) {
    if (move == no_move) return 0;
    std::uint64_t promotion = move.promotion == no_kind ? 0 : std::uint64_t(move.promotion) + 1;
    return std::uint64_t(move.from) | (std::uint64_t(move.to) << 6) | (promotion << 12) | (std::uint64_t{1} << 15);
}

Move decode_move(std::uint64_t data) {
    if (!(data & (std::uint64_t{1} << 15))) return no_move;
    std::uint64_t promotion = (data >> 12) & 7;
    return Move{Square(data & 63), Square((data >> 6) & 63), promotion == 0 ? no_kind : std::uint8_t(promotion - 1)};
}

}  // namespace

std::uint64_t TranspositionTable::entries_for(std::uint64_t requested) {
    if (requested <= 1024 || requested > (std::uint64_t{1} << 63)) return 1024;
    return std::bit_ceil(requested);
}

TranspositionTable::TranspositionTable(std::uint64_t requested) {
    std::uint64_t n = entries_for(requested);
    if (n > (std::uint64_t{1} << 59)) std::abort();
    slots_.assign(std::size_t(n), Slot{});
    mask_ = n - 1;
}

std::optional<TableEntry> TranspositionTable::probe(std::uint64_t hash, int ply) const {
    const Slot& slot = slots_[hash & mask_];
    if (slot.data == 0 || (slot.key ^ slot.data) != hash) return std::nullopt;
    const std::uint64_t d = slot.data;
    TableEntry entry;
    entry.move = decode_move(d);
    std::int32_t score = std::int16_t(std::uint16_t(d >> 16));
    if (score > mate_threshold - 1) {
        score -= ply;
    } else if (score < -(mate_threshold - 1)) {
        score += ply;
    }
    entry.score = score;
    entry.eval = std::int16_t(std::uint16_t(d >> 32));
    entry.depth = std::int8_t(std::uint8_t(d >> 48));
    std::uint64_t bound = (d >> 56) & 3;
    entry.bound = bound == 0 ? Bound::Exact : bound == 1 ? Bound::Lower : Bound::Upper;
    return entry;
}

void TranspositionTable::store(std::uint64_t hash, Move move, std::int32_t score, std::int32_t eval, int depth,
                               Bound bound, int ply) {
    Slot& slot = slots_[hash & mask_];
    const bool same = slot.data != 0 && (slot.key ^ slot.data) == hash;
    if (same && bound != Bound::Exact) {
        int stored_depth = std::int8_t(std::uint8_t(slot.data >> 48));
        if (stored_depth > depth + 2) return;
    }
    std::uint64_t move_bits = (move == no_move && same) ? (slot.data & 0xFFFF) : encode_move(move);
    if (score > mate_threshold - 1) {
        score += ply;
    } else if (score < -(mate_threshold - 1)) {
        score -= ply;
    }
    score = std::clamp(score, -score_infinite, score_infinite);
    eval = std::clamp(eval, -score_infinite, score_infinite);
    depth = std::clamp(depth, 0, 127);
    std::uint64_t data = move_bits | (std::uint64_t(std::uint16_t(std::int16_t(score))) << 16) |
                         (std::uint64_t(std::uint16_t(std::int16_t(eval))) << 32) | (std::uint64_t(depth) << 48) |
                         (std::uint64_t(bound) << 56) | used_bit;
    slot.data = data;
    slot.key = hash ^ data;
}

// ---------------------------------------------------------------------------------------------
// Ordering, history and exchanges

std::uint8_t captured_kind(const Position& position, Move move) {
    if (position.is_castling(move)) return no_kind;
    return position.captured_kind(move);
}

bool is_quiet(const Position& position, Move move) {
    return move.promotion == no_kind && captured_kind(position, move) == no_kind;
}

Bitboard attackers(const Position& p, Square square, Color color, Bitboard occupied) {
    using namespace chessboard;
    Bitboard found = (knight_attacks[square] & p.pieces(Knight)) | (king_attacks[square] & p.pieces(King)) |
                     (pawn_attacks[opposite(color)][square] & p.pieces(Pawn)) |
                     (rook_attacks(square, occupied) & (p.pieces(Rook) | p.pieces(Queen))) |
                     (bishop_attacks(square, occupied) & (p.pieces(Bishop) | p.pieces(Queen)));
    return found & p.pieces(color) & occupied;
}

std::int32_t see(const Position& p, Move move) {
    using namespace chessboard;
    if (p.is_castling(move)) return 0;
    Bitboard occupied = p.occupied() & ~bit(move.from);
    const std::uint8_t taken = captured_kind(p, move);
    const bool en_passant = taken == Pawn && p.piece_on(move.to) == no_piece;
    if (en_passant) occupied &= ~bit(rank_of(move.from) * 8 + file_of(move.to));

    std::array<std::int32_t, 33> gain{};
    gain[0] = taken == no_kind ? 0 : see_values[taken];
    std::int32_t on_square = 0;
    if (move.promotion != no_kind) {
        gain[0] += see_values[move.promotion] - 100;
        on_square = see_values[move.promotion];
    } else {
        std::uint8_t kind = p.kind_on(move.from);
        on_square = kind == no_kind ? 0 : see_values[kind];
    }
    Color side = p.side_to_move();
    int i = 1;
    int last = 0;
    for (;;) {
        side = opposite(side);
        Bitboard found = attackers(p, move.to, side, occupied);
        Square from = no_square;
        std::uint8_t kind = no_kind;
        for (std::uint8_t k = Pawn; k <= King; ++k) {
            Bitboard of_kind = found & p.pieces(Kind(k));
            if (of_kind) {
                from = lsb(of_kind);
                kind = k;
                break;
            }
        }
        if (from == no_square) {
            last = i - 1;
            break;
        }
        gain[i] = on_square - gain[i - 1];
        if (std::max(-gain[i - 1], gain[i]) < 0 || i == 32) {
            last = i;
            break;
        }
        occupied &= ~bit(from);
        on_square = see_values[kind];
        ++i;
    }
    for (int k = last; k >= 1; --k) gain[k - 1] = -std::max(-gain[k - 1], gain[k]);
    return gain[0];
}

std::int32_t history_score(const Engine& engine, const Position& position, Move move) {
    return engine.butterfly[position.side_to_move()][move.from][move.to];
}

void update_history(Engine& engine, Color color, Move move, std::int32_t bonus) {
    std::int32_t& h = engine.butterfly[color][move.from][move.to];
    h += bonus - h * std::abs(bonus) / 16384;
}

std::int32_t history_bonus(const Engine& engine, int depth) {
    return std::min((16 * depth + 32) * depth, engine.params.history_bonus_max);
}

std::int32_t move_order_key(const Engine& engine, const Position& position, Move move, Move table_move, int ply,
                            Move counter) {
    static constexpr std::array<std::int32_t, 6> victim = {-1000, -3200, -3300, -5000, -9000, -200000};
    static constexpr std::array<std::int32_t, 6> attacker = {10, 32, 33, 50, 90, 2000};
    if (move == table_move) return INT32_MIN;
    const std::uint8_t taken = captured_kind(position, move);
    if (taken != no_kind) {
        std::uint8_t kind = position.kind_on(move.from);
        std::int32_t base = victim[taken] + (kind == no_kind ? 0 : attacker[kind]);
        return see(position, move) >= 0 ? base - 2000000 : base + 100000;
    }
    if (move.promotion != no_kind) return -(1900000 + see_values[move.promotion]);
    if (ply < max_ply) {
        if (move == engine.killers[ply][0]) return -1000000;
        if (move == engine.killers[ply][1]) return -999000;
    }
    if (move == counter) return -998000;
    return -history_score(engine, position, move);
}

void order_moves(const Engine& engine, const Position& position, std::span<Move> moves, Move table_move, int ply,
                 Move counter, PlyMove) {
    const std::size_t n = moves.size();
    if (n < 2) return;
    std::array<std::int32_t, 256> keys;
    for (std::size_t i = 0; i < n; ++i) keys[i] = move_order_key(engine, position, moves[i], table_move, ply, counter);
    // Insertion sort: stable, and the lists are short.
    for (std::size_t i = 1; i < n; ++i) {
        std::int32_t key = keys[i];
        Move move = moves[i];
        std::size_t j = i;
        while (j > 0 && keys[j - 1] > key) {
            keys[j] = keys[j - 1];
            moves[j] = moves[j - 1];
            --j;
        }
        keys[j] = key;
        moves[j] = move;
    }
}

std::optional<Window> widen(Window w, std::int32_t score) {
    if (score <= w.alpha) {
        w.beta = (w.alpha + w.beta) / 2;
        w.alpha = std::max(score - w.delta, -score_infinite);
    } else if (score >= w.beta) {
        w.beta = std::min(score + w.delta, score_infinite);
    } else {
        return std::nullopt;
    }
    w.delta += w.delta / 2;
    if (w.delta > 1000) {
        w.alpha = -score_infinite;
        w.beta = score_infinite;
    }
    return w;
}

// ---------------------------------------------------------------------------------------------
// The searches

namespace {

struct Moves {
    std::array<Move, 256> items;
    std::size_t size = 0;
};

void list_moves(const Position& p, Moves& out) {
    out.size = 0;
    chessboard::generate(p, ~Bitboard{0}, [&](Square from, Bitboard targets, bool promotes) {
        while (targets) {
            Square to = chessboard::pop_lsb(targets);
            if (!promotes) {
                out.items[out.size++] = Move{from, to, no_kind};
                continue;
            }
            for (chessboard::Kind kind : {chessboard::Knight, chessboard::Bishop, chessboard::Rook, chessboard::Queen})
                out.items[out.size++] = Move{from, to, kind};
        }
        return true;
    });
}

}  // namespace

int null_reduction(const SearchParams& params, int depth, std::int32_t adjusted, std::int32_t beta) {
    return params.nmp_base + depth / divisor(params.nmp_depth_divisor) +
           std::min((adjusted - beta) / divisor(params.nmp_eval_divisor), 3);
}

int late_reduction(const Engine& engine, const LateMove& m) {
    const int r = engine.reductions[std::size_t(std::min(m.depth, 63))][std::size_t(std::min(m.searched, 63))];
    int reduction = 0;
    if (m.quiet) {
        reduction = r + (m.improving ? 0 : 1) + (m.pv_node ? 0 : 1) - (m.special ? 1 : 0) - (m.child_in_check ? 1 : 0) -
                    m.history / divisor(engine.params.lmr_history_divisor);
    } else {
        reduction = r / 2 - (m.child_in_check ? 1 : 0);
    }
    return std::clamp(reduction, 0, std::max(m.depth - 2, 0));
}

std::int32_t quiescence(Engine& engine, const Position& position, std::int32_t alpha, std::int32_t beta, int ply) {
    if (!enter_node(engine, ply)) return 0;
    if (ply >= max_ply - 2) return engine.evaluate(position);

    const std::optional<TableEntry> hit = engine.tt.probe(position.hash(), ply);
    if (hit) {
        if (hit->bound == Bound::Exact) return hit->score;
        if (hit->bound == Bound::Lower && hit->score >= beta) return hit->score;
        if (hit->bound == Bound::Upper && hit->score <= alpha) return hit->score;
    }

    Moves moves;
    list_moves(position, moves);
    const bool in_check = position.in_check();
    if (moves.size == 0) return in_check ? ply - score_mate : 0;

    std::int32_t stand_pat = 0;
    std::int32_t best = -score_infinite;
    if (!in_check) {
        stand_pat = hit ? hit->eval : engine.evaluate(position);
        if (stand_pat >= beta) return stand_pat;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < moves.size; ++i) {
            Move m = moves.items[i];
            bool noisy = captured_kind(position, m) != no_kind || m.promotion == chessboard::Queen;
            if (noisy && see(position, m) >= 0) moves.items[kept++] = m;
        }
        moves.size = kept;
        alpha = std::max(alpha, stand_pat);
        best = stand_pat;
    }

    order_moves(engine, position, std::span<Move>(moves.items.data(), moves.size), hit ? hit->move : no_move, ply,
                no_move, PlyMove{});

    for (std::size_t i = 0; i < moves.size; ++i) {
        const Move m = moves.items[i];
        if (!in_check && m.promotion == no_kind) {
            std::uint8_t taken = captured_kind(position, m);
            std::int32_t value = taken == no_kind ? 0 : see_values[taken];
            if (stand_pat + engine.params.qs_delta_margin + value <= alpha) continue;
        }
        const Position child = position.after(m);
        std::int32_t score = -quiescence(engine, child, -beta, -alpha, ply + 1);
        if (engine.stop) return 0;
        if (score > best) {
            best = score;
            if (score > alpha) {
                alpha = score;
                if (score >= beta) return score;
            }
        }
    }
    if (in_check && best == -score_infinite) return ply - score_mate;
    return best;
}

std::int32_t alpha_beta(Engine& engine, const Position& position, int depth, std::int32_t alpha, std::int32_t beta,
                        int ply, bool null_allowed) {
    if (!enter_node(engine, ply)) return 0;
    const SearchParams& params = engine.params;
    const bool root = ply == 0;
    const bool pv_node = beta - alpha > 1;

    if (!root) {
        if (position.halfmove_clock() >= 100) return 0;
        if (repeats(engine, position)) return 0;
        if (bare_minor(position)) return 0;
        alpha = std::max(alpha, ply - score_mate);
        beta = std::min(beta, score_mate - 1 - ply);
        if (alpha >= beta) return alpha;
        if (ply >= max_ply - 2) return engine.evaluate(position);
    }

    const bool in_check = position.in_check();
    if (in_check) ++depth;
    if (depth <= 0) return quiescence(engine, position, alpha, beta, ply);

    const std::int32_t alpha0 = alpha;
    const std::optional<TableEntry> hit = engine.tt.probe(position.hash(), ply);
    const Move table_move = hit ? hit->move : no_move;

    if (!pv_node && !root && hit && hit->depth >= depth) {
        if (hit->bound == Bound::Exact) return hit->score;
        if (hit->bound == Bound::Lower && hit->score >= beta) return hit->score;
        if (hit->bound == Bound::Upper && hit->score <= alpha) return hit->score;
    }

    std::int32_t raw = -score_infinite;
    std::int32_t adjusted = -score_infinite;
    bool improving = false;
    if (!in_check) {
        raw = hit ? hit->eval : engine.evaluate(position);
        adjusted = raw;
        if (hit && !is_mate_score(hit->score)) {
            if (hit->bound == Bound::Exact || (hit->bound == Bound::Lower && hit->score > raw) ||
                (hit->bound == Bound::Upper && hit->score < raw)) {
                adjusted = hit->score;
            }
        }
    }
    engine.static_evals[ply] = raw;
    if (!in_check && ply >= 2 && engine.static_evals[ply - 2] != -score_infinite) {
        improving = raw > engine.static_evals[ply - 2];
    }

    const Color us = position.side_to_move();
    if (!pv_node && !in_check) {
        if (depth <= params.rfp_max_depth && !is_mate_score(adjusted) &&
            adjusted - params.rfp_margin * (depth - (improving ? 1 : 0)) >= beta) {
            return adjusted;
        }
        if (null_allowed && depth >= params.nmp_min_depth && adjusted >= beta && has_piece(position, us)) {
            const int r = null_reduction(params, depth, adjusted, beta);
            Position passed = position;
            if (position.pass_turn(passed)) {
                engine.position_history.push_back(position.hash());
                engine.ply_moves[ply + 1] = PlyMove{};
                std::int32_t score = -alpha_beta(engine, passed, depth - r, -beta, -beta + 1, ply + 1, false);
                engine.position_history.pop_back();
                if (engine.stop) return 0;
                if (score >= beta) return score < mate_threshold ? score : beta;
            }
        }
    }

    if (!root && table_move == no_move && depth >= params.iir_min_depth) --depth;

    Moves moves;
    list_moves(position, moves);
    if (moves.size == 0) return in_check ? ply - score_mate : 0;

    const PlyMove previous = engine.ply_moves[ply];
    const Move counter = previous.some() ? engine.counter_moves[previous.kind][previous.move.to] : no_move;
    order_moves(engine, position, std::span<Move>(moves.items.data(), moves.size), table_move, ply, counter, previous);

    engine.position_history.push_back(position.hash());

    std::int32_t best = -score_infinite;
    Move best_move = no_move;
    int searched = 0;
    std::array<Move, 256> quiets;
    std::size_t quiet_count = 0;
    bool pruning = false;
    const bool pieces = has_piece(position, us);

    for (std::size_t i = 0; i < moves.size; ++i) {
        const Move m = moves.items[i];
        if (root && std::find(engine.root_exclusions.begin(), engine.root_exclusions.end(), m) !=
                        engine.root_exclusions.end()) {
            continue;
        }
        const bool quiet = is_quiet(position, m);
        const bool special = m == engine.killers[ply][0] || m == engine.killers[ply][1] || m == counter;
        const std::int32_t history = captured_kind(position, m) == no_kind ? history_score(engine, position, m) : 0;

        if (pruning && pieces) {
            if (quiet) {
                const int r = engine.reductions[std::size_t(std::min(depth, 63))][std::size_t(std::min(searched, 63))];
                const int reduced = depth - r;
                if (!pv_node && !in_check && depth <= 8) {
                    int limit = params.lmp_base + depth * depth;
                    if (!improving) limit /= 2;
                    if (int(quiet_count) > limit) continue;
                }
                if (!in_check && reduced <= params.futility_max_depth && !special &&
                    adjusted + params.futility_base + std::max(reduced, 0) * params.futility_margin <= alpha) {
                    continue;
                }
                if (depth <= 8) {
                    const int rd = std::max(reduced, 0);
                    if (see(position, m) < -(rd * rd * params.see_quiet_margin)) continue;
                }
            } else if (depth <= 8 && see(position, m) < -(params.see_noisy_margin * depth)) {
                continue;
            }
        }

        const Position child = position.after(m);
        engine.ply_moves[ply + 1] = PlyMove{m, position.kind_on(m.from)};
        const int new_depth = depth - 1;
        std::int32_t score;
        if (searched == 0) {
            score = -alpha_beta(engine, child, new_depth, -beta, -alpha, ply + 1, true);
        } else {
            int reduction = 0;
            if (depth >= 3 && searched > (pv_node ? 1 : 0)) {
                reduction = late_reduction(
                    engine, LateMove{depth, searched, quiet, improving, pv_node, special, child.in_check(), history});
            }
            score = -alpha_beta(engine, child, new_depth - reduction, -alpha - 1, -alpha, ply + 1, true);
            if (reduction > 0 && score > alpha && !engine.stop) {
                score = -alpha_beta(engine, child, new_depth, -alpha - 1, -alpha, ply + 1, true);
            }
            if (score > alpha && score < beta && !engine.stop) {
                score = -alpha_beta(engine, child, new_depth, -beta, -alpha, ply + 1, true);
            }
        }
        if (engine.stop) {
            engine.position_history.pop_back();
            return 0;
        }
        ++searched;

        bool cut = false;
        if (score > best) {
            if (score > alpha) {
                auto& row = engine.pv_table[std::size_t(ply)];
                row[std::size_t(ply)] = m;
                const std::size_t child_length = engine.pv_length[std::size_t(ply + 1)];
                for (std::size_t c = std::size_t(ply + 1); c < child_length; ++c) {
                    row[c] = engine.pv_table[std::size_t(ply + 1)][c];
                }
                engine.pv_length[std::size_t(ply)] = std::max<std::uint64_t>(child_length, std::uint64_t(ply + 1));
                if (score >= beta) {
                    if (quiet) {
                        auto& killers = engine.killers[std::size_t(ply)];
                        if (killers[0] != m) {
                            killers[1] = killers[0];
                            killers[0] = m;
                        }
                        if (previous.some()) engine.counter_moves[previous.kind][previous.move.to] = m;
                        const std::int32_t bonus = history_bonus(engine, depth);
                        update_history(engine, us, m, bonus);
                        for (std::size_t q = 0; q < quiet_count; ++q) update_history(engine, us, quiets[q], -bonus);
                    }
                    best = score;
                    best_move = m;
                    cut = true;
                } else {
                    alpha = score;
                    best = score;
                    best_move = m;
                }
            } else {
                best = score;
                best_move = m;
            }
        }
        if (cut) break;
        if (quiet) quiets[quiet_count++] = m;
        pruning = !root && best >= -(mate_threshold - 1);
    }

    engine.position_history.pop_back();

    if (searched == 0) return root ? -score_infinite : alpha;
    if (!(root && !engine.root_exclusions.empty())) {
        const Bound bound = best >= beta ? Bound::Lower : best > alpha0 ? Bound::Exact : Bound::Upper;
        engine.tt.store(position.hash(), best_move, best, raw, depth, bound, ply);
    }
    return best;
}

std::vector<Move> collect_pv(const Engine& engine) {
    std::vector<Move> line;
    for (std::size_t c = 0; c < engine.pv_length[0] && c < std::size_t(max_ply); ++c) {
        if (engine.pv_table[0][c] != no_move) line.push_back(engine.pv_table[0][c]);
    }
    return line;
}

}  // namespace search

// ---------------------------------------------------------------------------------------------
// The engine and its driver

Engine::Engine(std::uint64_t tt_entries) : tt(tt_entries) {
    for (auto& row : counter_moves) row.fill(no_move);
    for (auto& row : killers) row.fill(no_move);
    for (auto& row : pv_table) row.fill(no_move);
    for (int d = 1; d < 64; ++d) {
        for (int m = 1; m < 64; ++m) {
            double value = std::log(double(d)) * std::log(double(m)) / 2.25 + 0.75;
            reductions[std::size_t(d)][std::size_t(m)] = std::int8_t(std::trunc(std::clamp(value, -128.0, 127.0)));
        }
    }
}

std::int32_t Engine::evaluate(const Position& position) const { return evaluate_static(position); }

namespace {

void sort_lines(std::vector<PvLine>& lines) {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const PvLine& a, const PvLine& b) { return line_key(a) > line_key(b); });
}

}  // namespace

SearchResult Engine::search(const Position& position, std::span<const std::uint64_t> history,
                            const SearchLimits& limits) {
    nodes = 0;
    node_limit = std::max<std::uint64_t>(limits.nodes, 1);
    stop = false;
    start_ms = clock ? clock() : 0;
    use_clock = limits.use_clock && bool(clock);
    time_limit_ms = limits.time_ms;
    std::uint64_t budget = 0;
    if (use_clock) {
        const std::uint64_t percent = std::uint64_t(std::clamp(params.time_percent, 1, 100));
        budget = limits.time_ms / 100 * percent + limits.time_ms % 100 * percent / 100;
    }
    for (auto& row : killers) row.fill(no_move);
    for (auto& side : butterfly)
        for (auto& row : side)
            for (std::int32_t& h : row) h /= 2;

    const std::uint64_t wanted = std::max<std::uint64_t>(limits.lines, 1);
    const int deepest = std::max<int>(limits.depth, 1);
    std::int32_t previous = 0;
    SearchResult result;
    std::vector<PvLine> running;

    for (int d = 1; d <= deepest; ++d) {
        running.clear();
        root_exclusions.clear();
        for (std::uint64_t i = 0; i < wanted; ++i) {
            position_history.assign(history.begin(), history.end());
            ply_moves[0] = search::PlyMove{};
            std::int32_t score = 0;
            if (d >= 5 && i == 0 && std::abs(previous) < mate_threshold) {
                const std::int32_t delta = std::max(params.aspiration_delta, 1);
                search::Window window{std::max(previous - delta, -score_infinite),
                                      std::min(previous + delta, score_infinite), delta};
                for (;;) {
                    score = search::alpha_beta(*this, position, d, window.alpha, window.beta, 0, false);
                    if (stop) break;
                    std::optional<search::Window> next = search::widen(window, score);
                    if (!next) break;
                    window = *next;
                }
            } else {
                score = search::alpha_beta(*this, position, d, -score_infinite, score_infinite, 0, false);
            }
            if (stop || score == -score_infinite) break;
            std::vector<Move> moves = search::collect_pv(*this);
            if (moves.empty()) break;
            if (i == 0) previous = score;
            root_exclusions.push_back(moves.front());
            PvLine line = line_score(score);
            line.moves = std::move(moves);
            running.push_back(std::move(line));
        }
        if (stop) {
            sort_lines(running);
            if (result.lines.empty()) {
                if (!running.empty()) {
                    result.lines = std::move(running);
                    result.depth = std::uint8_t(d);
                }
            } else if (!running.empty() && running.front().moves.front() == result.lines.front().moves.front() &&
                       running.size() >= result.lines.size()) {
                result.lines = std::move(running);
            }
            break;
        }
        if (!running.empty()) {
            sort_lines(running);
            result.lines = std::move(running);
            result.depth = std::uint8_t(d);
        }
        if (wanted < 2 && !result.lines.empty() && result.lines.front().mate) break;
        if (use_clock && elapsed_since(*this) >= budget) break;
    }

    result.nodes = nodes;
    result.time_ms = clock ? elapsed_since(*this) : 0;
    root_exclusions.clear();
    return result;
}

}  // namespace brenlow
