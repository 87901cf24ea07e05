#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "brenlow/search.hpp"
#include "chessboard/move_lists.hpp"
#include "chessboard/notation.hpp"

namespace search_test {
namespace {

using brenlow::Engine;
using brenlow::line_key;
using brenlow::line_score;
using brenlow::no_move;
using brenlow::PvLine;
using brenlow::SearchLimits;
using brenlow::SearchResult;
using brenlow::search::Bound;
using brenlow::search::TranspositionTable;
using chessboard::Move;
using chessboard::Position;

Position at(const char* fen) {
    auto p = Position::from_fen(fen);
    EXPECT_TRUE(p) << fen << ": " << (p ? "" : p.error());
    return p ? *p : Position::start();
}

Move uci(const Position& p, const char* text) {
    for (Move m : chessboard::legal_moves(p)) {
        if (chessboard::square_name(m.from) + chessboard::square_name(m.to) +
                (m.promotion == chessboard::no_kind ? "" : std::string(1, "nbrq"[m.promotion - 1])) ==
            text)
            return m;
    }
    ADD_FAILURE() << "no legal move " << text;
    return no_move;
}

// Whether the side to move mates within `moves` of its own moves, by plain full-width search: the
// engine's answers are checked against this, which shares none of its code.
bool mates_within(const Position& p, int moves) {
    if (moves == 0) return false;
    for (Move m : chessboard::legal_moves(p)) {
        Position after = p.after(m);
        std::vector<Move> replies = chessboard::legal_moves(after);
        if (replies.empty()) {
            if (after.in_check()) return true;
            continue;
        }
        bool all = true;
        for (Move r : replies) {
            if (!mates_within(after.after(r), moves - 1)) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

SearchLimits nodes_and_depth(std::uint64_t nodes, std::uint8_t depth, std::uint64_t lines = 1) {
    SearchLimits limits;
    limits.nodes = nodes;
    limits.depth = depth;
    limits.lines = lines;
    return limits;
}

// --- Construction --------------------------------------------------------------------------------

TEST(EngineConstruction, TableSizesRoundUpToAPowerOfTwoFrom1024) {
    struct Case {
        std::uint64_t requested, entries;
    };
    for (Case c : {Case{0, 1024}, Case{1, 1024}, Case{1024, 1024}, Case{1025, 2048}, Case{32768, 32768},
                   Case{(std::uint64_t{1} << 63) + 1, 1024}}) {
        EXPECT_EQ(TranspositionTable::entries_for(c.requested), c.entries) << c.requested;
    }
    EXPECT_EQ(Engine(32768).tt.size(), 32768u);
    EXPECT_EQ(Engine(0).tt.size(), 1024u);
}

TEST(EngineConstruction, ReductionRows) {
    Engine engine(0);
    const int columns[] = {1, 2, 3, 4, 6, 8, 12, 16, 32, 63};
    struct Row {
        int depth;
        std::array<int, 10> values;
    };
    for (const Row& row : {Row{1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, Row{2, {0, 0, 1, 1, 1, 1, 1, 1, 1, 2}},
                           Row{4, {0, 1, 1, 1, 1, 2, 2, 2, 2, 3}}, Row{8, {0, 1, 1, 2, 2, 2, 3, 3, 3, 4}},
                           Row{16, {0, 1, 2, 2, 2, 3, 3, 4, 5, 5}}, Row{63, {0, 2, 2, 3, 4, 4, 5, 5, 7, 8}}}) {
        for (std::size_t i = 0; i < 10; ++i) {
            EXPECT_EQ(engine.reductions[std::size_t(row.depth)][std::size_t(columns[i])], row.values[i])
                << "[" << row.depth << "][" << columns[i] << "]";
        }
    }
    for (std::size_t i = 0; i < 64; ++i) {
        EXPECT_EQ(engine.reductions[0][i], 0);
        EXPECT_EQ(engine.reductions[i][0], 0);
        EXPECT_EQ(engine.reductions[1][i], 0);
    }
    EXPECT_EQ(engine.reductions[63][63], 8);
}

TEST(EngineConstruction, FreshTablesAreEmpty) {
    Engine engine(0);
    for (const auto& row : engine.killers) EXPECT_EQ(row[0], no_move);
    for (const auto& row : engine.counter_moves)
        for (Move m : row) EXPECT_EQ(m, no_move);
    for (const auto& side : engine.butterfly)
        for (const auto& row : side)
            for (std::int32_t h : row) EXPECT_EQ(h, 0);
    EXPECT_TRUE(engine.clock);
}

// --- Lines ---------------------------------------------------------------------------------------

TEST(Lines, ScoresBecomeMovesToMate) {
    struct Case {
        std::int32_t search;
        bool mate;
        std::int32_t score;
    };
    for (Case c : {Case{30999, true, 1}, Case{30997, true, 2}, Case{30904, true, 48}, Case{-30998, true, -1},
                   Case{-30996, true, -2}, Case{-31000, true, 0}, Case{30903, false, 30903},
                   Case{-30903, false, -30903}, Case{0, false, 0}}) {
        PvLine line = line_score(c.search);
        EXPECT_EQ(line.mate, c.mate) << c.search;
        EXPECT_EQ(line.score, c.score) << c.search;
    }
    // A quicker mate above a slower one above any centipawns; being mated later above sooner.
    EXPECT_GT(line_key(line_score(30999)), line_key(line_score(30997)));
    EXPECT_GT(line_key(line_score(30997)), line_key(line_score(900)));
    EXPECT_GT(line_key(line_score(-900)), line_key(line_score(-30996)));
    EXPECT_GT(line_key(line_score(-30996)), line_key(line_score(-30998)));
}

// --- Transposition table -------------------------------------------------------------------------

TEST(TranspositionTable, MateScoresAreStoredFromTheNode) {
    TranspositionTable tt(0);
    EXPECT_FALSE(tt.probe(0x1234, 0));
    EXPECT_FALSE(tt.probe(0, 0));
    const Move move{12, 28, chessboard::no_kind};
    tt.store(0xABCDEF, move, 30990, 40, 6, Bound::Exact, 5);
    EXPECT_EQ(std::int16_t(tt.slot_words(0xABCDEF)[1] >> 16), 30995);
    auto hit = tt.probe(0xABCDEF, 3);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->score, 30992);
    EXPECT_EQ(hit->move, move);
    EXPECT_EQ(hit->eval, 40);
    EXPECT_EQ(hit->depth, 6);
    EXPECT_EQ(hit->bound, Bound::Exact);

    tt.store(0x777, no_move, -30990, -32000, 200, Bound::Upper, 5);
    hit = tt.probe(0x777, 5);
    ASSERT_TRUE(hit);
    EXPECT_EQ(std::int16_t(tt.slot_words(0x777)[1] >> 16), -30995);
    EXPECT_EQ(hit->score, -30990);
    EXPECT_EQ(hit->eval, -32000);
    EXPECT_EQ(hit->depth, 127);
    EXPECT_EQ(hit->move, no_move);
    EXPECT_EQ(hit->bound, Bound::Upper);
    // Another position on the same slot misses.
    EXPECT_FALSE(tt.probe(0x777 + 1024, 5));
}

TEST(TranspositionTable, ReplacementRule) {
    struct Case {
        int stored_depth;
        Bound bound;
        int depth;
        bool written;
    };
    for (Case c : {Case{6, Bound::Upper, 3, false}, Case{5, Bound::Upper, 3, true}, Case{6, Bound::Lower, 3, false},
                   Case{10, Bound::Exact, 1, true}}) {
        TranspositionTable tt(0);
        tt.store(42, no_move, 100, 0, c.stored_depth, Bound::Lower, 0);
        tt.store(42, no_move, 7, 0, c.depth, c.bound, 0);
        EXPECT_EQ(tt.probe(42, 0)->score, c.written ? 7 : 100) << c.stored_depth << " " << c.depth;
    }
    // Without a move the stored move of the same position stays; another position's is not taken.
    TranspositionTable tt(0);
    const Move promotion{52, 60, chessboard::Queen};
    tt.store(42, promotion, 0, 0, 1, Bound::Exact, 0);
    EXPECT_EQ((tt.slot_words(42)[1] >> 12) & 7, 5u);
    tt.store(42, no_move, 1, 0, 1, Bound::Exact, 0);
    EXPECT_EQ(tt.probe(42, 0)->move, promotion);
    tt.store(42 + 1024, no_move, 1, 0, 1, Bound::Exact, 0);
    EXPECT_EQ(tt.probe(42 + 1024, 0)->move, no_move);
    tt.store(42, Move{1, 2, chessboard::no_kind}, 1, 0, 1, Bound::Exact, 0);
    EXPECT_EQ((tt.slot_words(42)[1] >> 12) & 15, 8u);  // no promotion, has-move bit
    // A slot whose key word does not belong to its data reads as a miss.
    EXPECT_FALSE(tt.probe(43, 0));
}

// --- Ordering, history, exchanges ----------------------------------------------------------------

TEST(Ordering, KeysOfCapturesPromotionsKillersAndHistory) {
    Engine engine(0);
    // White: pawn d4 and queen h5 can take the queen e5; knight b3 can take the pawn a5.
    Position p = at("k7/6P1/8/p3q2Q/3P4/1N6/8/6K1 w - - 0 1");
    auto key = [&](const char* m, Move table = no_move, Move counter = no_move) {
        return brenlow::search::move_order_key(engine, p, uci(p, m), table, 2, counter);
    };
    EXPECT_EQ(key("d4e5"), -2008990);
    EXPECT_EQ(key("h5e5"), -2008910);
    EXPECT_EQ(key("b3a5"), -2000968);
    EXPECT_EQ(key("g7g8q"), -1900900);
    EXPECT_EQ(key("g7g8n"), -1900320);
    EXPECT_EQ(key("b3a5", uci(p, "b3a5")), INT32_MIN);

    Move quiet = uci(p, "g1f2");
    engine.killers[2] = {quiet, uci(p, "g1g2")};
    EXPECT_EQ(key("g1f2", no_move, quiet), -1000000);  // killer and counter move: the killer's key
    EXPECT_EQ(key("g1g2"), -999000);
    EXPECT_EQ(key("g1f1", no_move, uci(p, "g1f1")), -998000);
    engine.butterfly[chessboard::White][6][5] = 500;
    engine.butterfly[chessboard::White][6][7] = -200;
    EXPECT_EQ(key("g1f1"), -500);
    EXPECT_EQ(key("g1h1"), 200);

    // A queen taking a defended pawn goes after every quiet move.
    Position defended = at("4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1");
    EXPECT_EQ(brenlow::search::move_order_key(engine, defended, uci(defended, "d1d5"), no_move, 0, no_move), 99090);

    // The sort keeps the generator's order among equals and puts the table move first.
    std::vector<Move> moves = chessboard::legal_moves(p);
    Move table = uci(p, "g1h1");
    brenlow::search::order_moves(engine, p, moves, table, 2, no_move, {});
    EXPECT_EQ(moves[0], table);
    EXPECT_EQ(moves[1], uci(p, "d4e5"));
    EXPECT_EQ(moves[2], uci(p, "h5e5"));
}

TEST(Ordering, ExchangeValues) {
    struct Case {
        const char* fen;
        const char* move;
        std::int32_t value;
    };
    for (const Case& c : {
             Case{"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 320},
             Case{"4k3/8/2p5/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5", -220},
             Case{"4k3/8/2p5/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", -300},
             Case{"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},
             Case{"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1h1", 0},
             Case{"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -800},
             Case{"4k3/8/8/8/8/8/8/3RK3 w - - 0 1", "d1d5", 0},
         }) {
        Position p = at(c.fen);
        EXPECT_EQ(brenlow::search::see(p, uci(p, c.move)), c.value) << c.fen << " " << c.move;
    }
}

TEST(Ordering, HistoryGravity) {
    Engine engine(0);
    const Move m{1, 18, chessboard::no_kind};
    struct Case {
        std::int32_t before, bonus, after;
    };
    for (Case c : {Case{0, 48, 48}, Case{16384, 1200, 16384}, Case{-16384, 1200, -13984}, Case{0, -48, -48}}) {
        engine.butterfly[0][1][18] = c.before;
        brenlow::search::update_history(engine, chessboard::White, m, c.bonus);
        EXPECT_EQ(engine.butterfly[0][1][18], c.after) << c.before << " " << c.bonus;
    }
    const std::int32_t bonuses[] = {48, 128, 240, 384, 560, 768, 1008, 1200, 1200};
    for (int d = 1; d <= 9; ++d) EXPECT_EQ(brenlow::search::history_bonus(engine, d), bonuses[d - 1]);
}

// --- Node search ---------------------------------------------------------------------------------

TEST(AlphaBeta, DrawsAndMatesBeforeAnySearch) {
    struct Case {
        const char* fen;
        int ply;
        std::int32_t score;
        bool leaf;  // answered at the node itself
    };
    for (const Case& c : {
             Case{"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 3, -30997, true},  // mated at ply 3
             Case{"k7/8/1Q6/8/8/8/8/7K b - - 0 1", 3, 0, true},        // stalemate
             Case{"k7/1Q6/1K6/8/8/8/8/8 b - - 100 80", 3, 0, true},    // fifty moves, even when mated
             Case{"8/5k2/8/8/3B4/2K5/8/8 w - - 0 1", 1, 0, true},      // king and bishop
             Case{"8/5k2/8/8/3N4/2K5/8/8 b - - 0 1", 1, 0, true},      // king and knight
         }) {
        Engine engine(0);
        std::int32_t score = brenlow::search::alpha_beta(engine, at(c.fen), 1, -32000, 32000, c.ply, true);
        EXPECT_EQ(score, c.score) << c.fen;
        if (c.leaf) {
            EXPECT_EQ(engine.nodes, 1u) << c.fen;
        }
    }
    // Two knights can still mate with help: searched.
    Engine engine(0);
    brenlow::search::alpha_beta(engine, at("8/5k2/8/8/3NN3/2K5/8/8 w - - 0 1"), 2, -32000, 32000, 1, true);
    EXPECT_GT(engine.nodes, 1u);
    // Mate distance: nothing better than mating at the next ply is possible at ply 10.
    Engine bounded(0);
    EXPECT_EQ(brenlow::search::alpha_beta(bounded, Position::start(), 4, 30990, 32000, 10, true), 30990);
    EXPECT_EQ(bounded.nodes, 1u);
}

TEST(AlphaBeta, RepetitionsSinceTheLastIrreversibleMove) {
    // Knights out and back by both sides: the position of four plies back.
    Position start = Position::start();
    std::vector<std::uint64_t> hashes{start.hash()};
    Position p = start;
    for (const char* m : {"g1f3", "g8f6", "f3g1"}) {
        p = p.after(uci(p, m));
        hashes.push_back(p.hash());
    }
    p = p.after(uci(p, "f6g8"));
    ASSERT_EQ(p.hash(), start.hash());
    ASSERT_EQ(p.halfmove_clock(), 4);
    Engine engine(0);
    engine.position_history = hashes;
    EXPECT_EQ(brenlow::search::alpha_beta(engine, p, 3, -32000, 32000, 1, true), 0);
    EXPECT_EQ(engine.nodes, 1u);
    EXPECT_EQ(engine.position_history, hashes);

    // The same history, but a pawn move or capture came two plies ago: the earlier one does not count.
    Position after_capture = at("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 2 3");
    ASSERT_EQ(after_capture.hash(), start.hash());
    Engine other(0);
    other.position_history = hashes;
    brenlow::search::alpha_beta(other, after_capture, 2, -32000, 32000, 1, true);
    EXPECT_GT(other.nodes, 1u);
    EXPECT_EQ(other.position_history, hashes);
}

TEST(AlphaBeta, ReverseFutilityFromTheTableScore) {
    // A shallow exact table entry of 500 for the node: not deep enough for a cut-off, but the
    // static estimate, so 500 - 80 × 3 ≥ 200 prunes.
    const Position p = at("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    struct Case {
        std::int32_t beta;
        bool pruned;
    };
    for (Case c : {Case{200, true}, Case{260, true}, Case{261, false}}) {
        Engine engine(0);
        engine.tt.store(p.hash(), no_move, 500, 30, 0, Bound::Exact, 1);
        std::int32_t score = brenlow::search::alpha_beta(engine, p, 3, c.beta - 1, c.beta, 1, true);
        if (c.pruned) {
            EXPECT_EQ(score, 500);
            EXPECT_EQ(engine.nodes, 1u);
        } else {
            EXPECT_GT(engine.nodes, 1u);
        }
    }
}

TEST(AlphaBeta, ReductionVectors) {
    Engine engine(0);
    const brenlow::SearchParams& params = engine.params;
    EXPECT_EQ(brenlow::search::null_reduction(params, 7, 650, 200), 7);
    EXPECT_EQ(brenlow::search::null_reduction(params, 3, 200, 200), 4);
    EXPECT_EQ(brenlow::search::null_reduction(params, 12, 5000, 0), 10);

    using brenlow::search::LateMove;
    struct Case {
        LateMove move;
        int reduction;
    };
    for (const Case& c : {
             Case{LateMove{10, 1, true, false, false, false, false, 0}, 2},
             Case{LateMove{10, 19, true, false, false, false, false, 0}, 5},
             Case{LateMove{10, 19, true, true, true, true, true, 0}, 1},
             Case{LateMove{10, 19, true, false, false, false, false, 12000}, 3},
             Case{LateMove{10, 19, true, false, false, false, false, -60000}, 8},  // at most new depth - 1
             Case{LateMove{10, 19, false, false, false, false, false, 0}, 1},
             Case{LateMove{10, 19, false, false, false, false, true, 0}, 0},
             Case{LateMove{3, 63, true, false, false, false, false, 0}, 1},
         }) {
        EXPECT_EQ(brenlow::search::late_reduction(engine, c.move), c.reduction)
            << c.move.depth << "/" << c.move.searched << " quiet " << c.move.quiet;
    }
}

TEST(Quiescence, StandPatCapturesAndChecks) {
    Engine engine(0);
    // No capture: the stand pat.
    Position quiet = at("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    EXPECT_EQ(brenlow::search::quiescence(engine, quiet, -32000, 32000, 0), engine.evaluate(quiet));
    // Stand pat at or above beta returns at once although the queen is en prise.
    Position hanging = at("4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1");
    engine.nodes = 0;
    std::int32_t low = engine.evaluate(hanging) - 1;
    EXPECT_EQ(brenlow::search::quiescence(engine, hanging, -32000, low, 0), engine.evaluate(hanging));
    EXPECT_EQ(engine.nodes, 1u);
    // Otherwise the capture is taken.
    EXPECT_GT(brenlow::search::quiescence(engine, hanging, -32000, 32000, 0), 300);
    // Mated in the capture search at ply 7.
    EXPECT_EQ(brenlow::search::quiescence(engine, at("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1"), -32000, 32000, 7), -30993);
}

// --- Driver --------------------------------------------------------------------------------------

TEST(Driver, AspirationWindows) {
    using brenlow::search::widen;
    using brenlow::search::Window;
    Window w{15, 65, 25};
    EXPECT_FALSE(widen(w, 40));
    auto low = widen(w, 10);
    ASSERT_TRUE(low);
    EXPECT_EQ(low->alpha, -15);
    EXPECT_EQ(low->beta, 40);
    EXPECT_EQ(low->delta, 37);
    auto high = widen(*low, 60);
    ASSERT_TRUE(high);
    EXPECT_EQ(high->alpha, -15);
    EXPECT_EQ(high->beta, 97);
    EXPECT_EQ(high->delta, 55);
    // Deltas 25, 37, 55, … 931, then the full window.
    Window grow{0, 1, 25};
    int fails = 0;
    while (grow.alpha != -32000 || grow.beta != 32000) {
        grow = *widen(grow, grow.beta + 5);
        ++fails;
    }
    EXPECT_EQ(fails, 10);
}

TEST(Driver, AspirationReSearchGivesTheFullWindowScore) {
    // Deep iterations run inside narrow windows; a fresh engine that searches the same depth with the
    // aspiration switched off by a huge delta gives the same score and move.
    const Position p = at("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    Engine narrow(1 << 16);
    SearchResult a = narrow.search(p, {}, nodes_and_depth(50'000'000, 6));
    Engine wide(1 << 16);
    wide.params.aspiration_delta = 2000;
    SearchResult b = wide.search(p, {}, nodes_and_depth(50'000'000, 6));
    ASSERT_EQ(a.depth, 6);
    ASSERT_EQ(b.depth, 6);
    ASSERT_FALSE(a.lines.empty());
    ASSERT_FALSE(b.lines.empty());
    EXPECT_EQ(a.lines[0].score, b.lines[0].score);
}

TEST(Driver, LimitsAndLines) {
    Engine engine(0);
    // A node limit of 1 stops the first root node: no line.
    SearchResult none = engine.search(Position::start(), {}, nodes_and_depth(1, 5));
    EXPECT_TRUE(none.lines.empty());
    EXPECT_EQ(none.depth, 0);
    EXPECT_EQ(none.nodes, 1u);
    // Zero limits count as one: depth 1.
    SearchResult one = engine.search(Position::start(), {}, SearchLimits{false, 0, 1000000, 0, 0});
    EXPECT_EQ(one.depth, 1);
    EXPECT_EQ(one.lines.size(), 1u);
    // Two lines wanted with one legal move: one line.
    Position single = at("7k/8/5K2/8/8/8/8/6R1 b - - 0 1");
    ASSERT_EQ(chessboard::legal_moves(single).size(), 1u);
    SearchResult lines = engine.search(single, {}, nodes_and_depth(1000000, 3, 2));
    EXPECT_EQ(lines.lines.size(), 1u);
    EXPECT_EQ(lines.depth, 3);
    // Two lines in a position with several: both, best first, different first moves.
    SearchResult two = engine.search(Position::start(), {}, nodes_and_depth(10000000, 4, 2));
    ASSERT_EQ(two.lines.size(), 2u);
    EXPECT_NE(two.lines[0].moves[0], two.lines[1].moves[0]);
    EXPECT_GE(line_key(two.lines[0]), line_key(two.lines[1]));
    // No legal move: no line, and the root counted at every iteration.
    SearchResult mated = engine.search(at("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1"), {}, nodes_and_depth(1000, 4));
    EXPECT_TRUE(mated.lines.empty());
    EXPECT_EQ(mated.nodes, 4u);
    EXPECT_TRUE(engine.root_exclusions.empty());
}

// A clock the test moves by hand: each reading advances it by `step`.
struct FakeClock {
    std::shared_ptr<std::uint64_t> now = std::make_shared<std::uint64_t>(1000);
    std::uint64_t step = 0;
    brenlow::Clock get() const {
        return [now = now, step = step] { return *now += step; };
    }
};

TEST(Driver, HardAndSoftTimeLimitsWithAFakeClock) {
    const Position p = at("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10");
    SearchLimits limits{true, 160, 100'000'000, 1, 60};
    // A clock that stands still: only the depth stops it.
    {
        Engine engine(1 << 14);
        FakeClock clock;
        engine.clock = clock.get();
        limits.depth = 4;
        SearchResult r = engine.search(p, {}, limits);
        EXPECT_EQ(r.depth, 4);
        EXPECT_EQ(r.time_ms, 0u);
    }
    // A clock that jumps by 100 ms per reading: the start reads once, iteration 1 ends past 80 ms of
    // the budget, so no second iteration starts.
    {
        Engine engine(1 << 14);
        FakeClock clock;
        clock.step = 100;
        engine.clock = clock.get();
        limits.depth = 60;
        SearchResult r = engine.search(p, {}, limits);
        EXPECT_EQ(r.depth, 1);
        EXPECT_FALSE(r.lines.empty());
    }
    // Readings of 1 ms each: the 2048-node clock checks stop a deep iteration once 160 readings have
    // passed; the result keeps the last complete iteration.
    {
        Engine engine(1 << 14);
        FakeClock clock;
        clock.step = 1;
        engine.clock = clock.get();
        limits.depth = 60;
        SearchResult r = engine.search(p, {}, limits);
        EXPECT_LE(r.nodes, 160u * 2048u + 2048u);
        EXPECT_GE(r.nodes, 2048u);
        EXPECT_GE(r.depth, 1);
        EXPECT_LT(r.depth, 60);
    }
    // Without a clock, use_clock is ignored.
    {
        Engine engine(1 << 14);
        engine.clock = nullptr;
        limits.depth = 3;
        SearchResult r = engine.search(p, {}, limits);
        EXPECT_EQ(r.depth, 3);
        EXPECT_EQ(r.time_ms, 0u);
    }
}

TEST(Driver, NodeLimitIsRespected) {
    const Position p = at("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10");
    for (std::uint64_t limit : {100u, 5000u, 60000u}) {
        Engine engine(0);
        SearchResult r = engine.search(p, {}, nodes_and_depth(limit, 60));
        EXPECT_EQ(r.nodes, limit);
    }
}

TEST(Driver, FindsMatesAndMaterial) {
    struct Case {
        const char* fen;
        int mate_in;  // 0: a move to find
        const char* move;
    };
    for (const Case& c : {
             Case{"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 1, "d1d8"},
             Case{"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 2, "d5f6"},
             Case{"6k1/8/8/8/8/8/8/R3K2R w - - 0 1", 2, nullptr},
             Case{"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", 3, nullptr},
             Case{"4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1", 0, "d2d5"},
             Case{"r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 1, "h5f7"},
         }) {
        const Position p = at(c.fen);
        Engine engine(32768);
        SearchResult r = engine.search(p, {}, nodes_and_depth(600'000, 18));
        ASSERT_FALSE(r.lines.empty()) << c.fen;
        const PvLine& best = r.lines[0];
        if (c.mate_in > 0) {
            EXPECT_TRUE(mates_within(p, c.mate_in)) << c.fen;
            EXPECT_FALSE(mates_within(p, c.mate_in - 1)) << c.fen;
            EXPECT_TRUE(best.mate) << c.fen;
            EXPECT_EQ(best.score, c.mate_in) << c.fen;
            // The first move keeps the mate: every reply still loses within the remaining moves.
            const Position after = p.after(best.moves[0]);
            for (Move reply : chessboard::legal_moves(after)) {
                EXPECT_TRUE(mates_within(after.after(reply), c.mate_in - 1)) << c.fen;
            }
            if (c.mate_in == 1) {
                EXPECT_TRUE(after.in_check() && chessboard::legal_moves(after).empty()) << c.fen;
            }
        }
        if (c.move) {
            EXPECT_EQ(best.moves[0], uci(p, c.move)) << c.fen;
        }
    }
}

TEST(Driver, SameInputsSameMove) {
    const Position p = at("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10");
    const std::vector<std::uint64_t> history{1, 2, 3};
    Engine a(32768), b(32768);
    SearchResult ra = a.search(p, history, nodes_and_depth(200'000, 18));
    SearchResult rb = b.search(p, history, nodes_and_depth(200'000, 18));
    ASSERT_FALSE(ra.lines.empty());
    EXPECT_EQ(ra.lines, rb.lines);
    EXPECT_EQ(ra.depth, rb.depth);
    // And the engine's state carries over: the second call on the same engine reaches at least as deep.
    SearchResult again = a.search(p, history, nodes_and_depth(200'000, 18));
    EXPECT_GE(again.depth, ra.depth);
}

TEST(Driver, MatedSideReportsNegativeMate) {
    // Black's only move walks into the rook's mate.
    const Position p = at("7k/8/6K1/8/8/8/8/R7 b - - 0 1");
    Engine engine(0);
    SearchResult r = engine.search(p, {}, nodes_and_depth(600'000, 18));
    ASSERT_FALSE(r.lines.empty());
    EXPECT_TRUE(r.lines[0].mate);
    EXPECT_EQ(r.lines[0].score, -1);
}

}  // namespace
}  // namespace search_test
