#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chessboard/move_lists.hpp"
#include "chessboard/notation.hpp"

namespace {

using chessboard::Move;
using chessboard::Position;

Position at(const char* fen) {
    auto p = Position::from_fen(fen);
    EXPECT_TRUE(p) << fen << ": " << (p ? "" : p.error());
    return p ? *p : Position::start();
}

std::vector<std::string> uci_moves(const Position& p) {
    std::vector<std::string> texts;
    for (const Move& m : chessboard::legal_moves(p)) texts.push_back(chessboard::uci(p, m));
    return texts;
}

bool has_move(const Position& p, const char* text) {
    auto move = chessboard::parse_uci(p, text);
    return move && p.is_legal(*move);
}

struct MoveCase {
    const char* name;
    const char* fen;
    const char* move;
    bool legal;
};

TEST(Position, LegalityOfEdgeCases) {
    const MoveCase cases[] = {
        // En passant that would bare the king along the rank.
        {"ep_uncovers_rank_check", "8/8/8/K2Pp2r/8/8/8/7k w - e6 0 1", "d5e6", false},
        {"ep_plain", "8/8/8/K2Pp3/8/8/8/7k w - e6 0 1", "d5e6", true},
        {"castle_out_of_check", "4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", "e1g1", false},
        {"castle_through_check", "4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", "e1g1", false},
        {"castle_into_check", "4k3/8/8/8/8/8/6r1/R3K2R w KQ - 0 1", "e1g1", false},
        {"castle_queen_side_b1_attacked", "4k3/8/8/8/8/8/1r6/R3K2R w KQ - 0 1", "e1c1", true},
        {"castle_blocked", "4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", "e1c1", false},
        {"pinned_rook_along_pin", "4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", "e2e5", true},
        {"pinned_rook_off_pin", "4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", "e2d2", false},
        {"pinned_knight", "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", false},
        {"pinned_bishop_takes_pinner", "4k3/8/8/8/b7/8/2B5/3K4 w - - 0 1", "c2a4", true},
        {"pinned_bishop_off_pin", "4k3/8/8/8/b7/8/2B5/3K4 w - - 0 1", "c2d3", false},
        {"double_check_block", "4k3/8/8/8/1b6/3R4/8/4K2r w - - 0 1", "d3d2", false},
    };
    for (const MoveCase& c : cases) EXPECT_EQ(has_move(at(c.fen), c.move), c.legal) << c.name;
}

TEST(Position, DoubleCheckLeavesOnlyKingMoves) {
    Position p = at("4k3/8/8/8/1b6/3R4/8/4K2r w - - 0 1");
    ASSERT_EQ(chessboard::count(p.checkers()), 2);
    for (const Move& m : chessboard::legal_moves(p)) EXPECT_EQ(m.from, p.king(chessboard::White));
}

TEST(Position, EnPassantCountsOnlyWhenCapturable) {
    // After e2e4 no black pawn can take: the position equals the one written without the square.
    Position pushed = Position::start().after(*chessboard::parse_uci(Position::start(), "e2e4"));
    Position plain = at("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(pushed.en_passant(), chessboard::no_square);
    EXPECT_TRUE(pushed == plain);
    EXPECT_EQ(pushed.hash(), plain.hash());
    // With a pawn on d4 the capture is there, and the square makes the positions differ.
    Position before = at("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1");
    Position capturable = before.after(*chessboard::parse_uci(before, "e2e4"));
    Position without = at("4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1");
    EXPECT_EQ(capturable.en_passant(), chessboard::parse_square("e3"));
    EXPECT_FALSE(capturable == without);
    EXPECT_NE(capturable.hash(), without.hash());
    // A capture that would bare the king along the rank is no capture: the square is dropped.
    Position pinned = at("8/8/8/8/k2p3R/8/4P3/4K3 w - - 0 1").after(Move{12, 28});
    EXPECT_EQ(pinned.en_passant(), chessboard::no_square);
    EXPECT_TRUE(pinned == at("8/8/8/8/k2pP2R/8/8/4K3 b - - 0 1"));
}

TEST(Position, CastlingRightsFollowKingAndRooks) {
    const struct {
        const char* name;
        const char* move;
        const char* rights;
    } cases[] = {
        {"king_moves", "e1f1", "kq"}, {"kings_rook_moves", "h1g1", "Qkq"}, {"queens_rook_moves", "a1b1", "Kkq"},
        {"rook_taken", "a1a8", "Kk"}, {"castles", "e1g1", "kq"},
    };
    for (const auto& c : cases) {
        Position p = at("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
        Position next = p.after(*chessboard::parse_uci(p, c.move));
        std::string fen = next.fen();
        EXPECT_NE(fen.find(std::string(" b ") + c.rights + " "), std::string::npos) << c.name << ": " << fen;
    }
    Position castled = at("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1").after(Move{4, 7});
    EXPECT_EQ(castled.fen(), "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1");
}

TEST(Position, PromotionsGiveFourMovesPerSquare) {
    Position p = at("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    std::vector<std::string> pawn;
    for (const std::string& text : uci_moves(p))
        if (text.starts_with("a7")) pawn.push_back(text);
    EXPECT_EQ(pawn, (std::vector<std::string>{"a7a8n", "a7a8b", "a7a8r", "a7a8q", "a7b8n", "a7b8b", "a7b8r", "a7b8q"}));
    EXPECT_EQ(p.after(*chessboard::parse_uci(p, "a7b8n")).fen(), "1N2k3/8/8/8/8/8/8/4K3 b - - 0 1");
}

TEST(Position, OrderOfTheLegalMoveList) {
    const struct {
        const char* name;
        const char* fen;
        std::vector<std::string> moves;
    } cases[] = {
        // Unpinned bishop on g1 before the pinned one on b2, although b2 is the lower square.
        {"pinned_bishop_last",
         "7k/8/8/4b3/8/8/1B6/K5B1 w - - 0 1",
         {"g1f2", "g1h2", "g1e3", "g1d4", "g1c5", "g1b6", "g1a7", "b2c3", "b2d4", "b2e5", "a1b1", "a1a2"}},
        // Pawns, then the pinned pawn along its pin, then en passant, then knights, then the king with
        // its castling among its destinations.
        {"groups",
         "4k3/8/8/3pP3/8/2b5/P2P1N2/4K2R w K d6 0 1",
         {"a2a3", "a2a4", "e5e6", "d2c3", "e5d6", "f2d1", "f2d3", "f2h3", "f2e4", "f2g4", "h1f1", "h1g1",
          "h1h2", "h1h3", "h1h4", "h1h5", "h1h6", "h1h7", "h1h8", "e1d1", "e1f1", "e1g1", "e1e2"}},
        // In check: only blocks and captures of the checker by pawns, knights, sliders, then the king.
        {"single_check", "4k3/8/8/8/8/B3N3/8/r3K3 w - - 0 1", {"e3d1", "a3c1", "e1d2", "e1e2", "e1f2"}},
    };
    for (const auto& c : cases) EXPECT_EQ(uci_moves(at(c.fen)), c.moves) << c.name;
}

TEST(Position, MateAndStalemateHaveNoMoves) {
    for (const char* fen : {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "7k/8/6QK/8/8/8/8/8 b - - 0 1"}) {
        Position p = at(fen);
        EXPECT_TRUE(chessboard::legal_moves(p).empty()) << fen;
        EXPECT_FALSE(chessboard::has_legal_move(p)) << fen;
    }
}

TEST(Position, PassingTheTurn) {
    Position p = Position::start(), passed = p;
    ASSERT_TRUE(p.pass_turn(passed));
    EXPECT_EQ(passed.side_to_move(), chessboard::Black);
    EXPECT_TRUE(passed == at("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"));
    Position checked = at("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1"), unchanged = checked;
    EXPECT_FALSE(checked.pass_turn(unchanged));
}

TEST(Position, RejectedSetups) {
    const char* bad[] = {
        "8/8/8/8/8/8/8/4K3 w - - 0 1",                                 // no black king
        "4k3/8/8/8/8/8/8/4KK2 w - - 0 1",                              // two white kings
        "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",                              // pawn on the last rank
        "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",                             // side not to move in check
        "4k3/8/8/8/8/8/8/4K2R w Q - 0 1",                              // right without its rook
        "4k3/8/8/8/8/8/8/3K3R w K - 0 1",                              // right without the king at home
        "4k3/8/8/8/8/8/8/4K3 w - e6 0 1",                              // no pawn behind the square
        "4k3/8/8/8/8/8/8/4K3 x - - 0 1",                               // side letter
        "4k3/8/8/8/8/8/8/4K3 w -",                                     // too few fields
        "4k3/8/8/9/8/8/8/4K3 w - - 0 1",                               // rank too long
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 x",  // trailing field
    };
    for (const char* fen : bad) EXPECT_FALSE(Position::from_fen(fen)) << fen;
}

TEST(Notation, SanTexts) {
    const struct {
        const char* fen;
        const char* move;
        const char* san;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "O-O-O"},
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O+"},
        {"r3k3/8/5n2/8/8/8/8/4K3 b q - 0 1", "f6d7", "Nd7"},
        {"rn2k3/8/5n2/8/8/8/8/4K3 b q - 0 1", "b8d7", "Nbd7"},
        {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},
        {"4k3/8/8/4pP2/8/8/8/4K3 w - e6 0 1", "f5e6", "fxe6"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
        {"8/4P3/8/8/8/8/8/k3K3 w - - 0 1", "e7e8q", "e8=Q"},
        {"7k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", "e8=Q+"},
        {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 1", "d8h4", "Qh4#"},
        {"7k/8/6Q1/8/8/8/8/6K1 w - - 0 1", "g6f7", "Qf7"},  // stalemate: no suffix
        {"4k3/8/8/8/8/8/8/Q5QK w - - 0 1", "g1d1", "Qgd1"},
        {"4k3/8/8/8/8/Q7/8/Q1Q4K w - - 0 1", "a1c3", "Qa1c3"},
    };
    for (const auto& c : cases) {
        Position p = at(c.fen);
        auto move = chessboard::parse_uci(p, c.move);
        ASSERT_TRUE(move && p.is_legal(*move)) << c.fen << " " << c.move;
        EXPECT_EQ(chessboard::san(p, *move), c.san) << c.fen;
        EXPECT_EQ(chessboard::uci(p, *move), c.move) << c.fen;
    }
}

TEST(Notation, UciReading) {
    Position p = at("r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1");
    EXPECT_EQ(chessboard::parse_uci(p, "e1g1"), (Move{4, 7}));
    // Without the right the two-file step stays a plain (illegal) king move.
    EXPECT_EQ(chessboard::parse_uci(p, "e1c1"), (Move{4, 2}));
    EXPECT_FALSE(p.is_legal(*chessboard::parse_uci(p, "e1c1")));
    EXPECT_EQ(chessboard::parse_uci(p, "a7a8q"), (Move{48, 56, chessboard::Queen}));
    for (const char* text : {"", "e2", "e2e9", "i2e4", "e7e8k", "e7e8p", "e2e4qq", "E2E4"})
        EXPECT_FALSE(chessboard::parse_uci(p, text)) << text;
}

}  // namespace
