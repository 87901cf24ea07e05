#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "chess/documents.hpp"
#include "chess/model.hpp"
#include "chessboard/notation.hpp"

namespace {

using chess::End;
using chess::Game;
using chess::Pace;
using chess::Reason;
using chessboard::Position;

Position at(const char* fen) {
    auto p = Position::from_fen(fen);
    EXPECT_TRUE(p) << fen << ": " << (p ? "" : p.error());
    return p ? *p : Position::start();
}

// A game in progress from a position, as if it had been reached without pawn move or capture for
// `halfmoves` half-moves.
Game from(const char* fen, std::uint16_t halfmoves = 0, Pace pace = Pace::Untimed) {
    Game game = Game::fresh(2, pace);
    game.board = at(fen);
    game.history = {game.board};
    game.halfmoves = halfmoves;
    return game;
}

// Plays the space-separated move texts; fails the test at the first refused one.
void play(Game& game, const std::string& texts) {
    std::istringstream in(texts);
    for (std::string text; in >> text;) ASSERT_TRUE(game.play_text(text)) << text << " in " << game.board.fen();
}

chessboard::Move move(const Game& game, const char* text) {
    auto m = chessboard::parse_uci(game.board, text);
    EXPECT_TRUE(m) << text;
    return m ? *m : chessboard::Move{};
}

TEST(Record, FreshGamePerPace) {
    const std::pair<Pace, double> paces[] = {{Pace::Untimed, 0.0}, {Pace::Blitz, 300.0}, {Pace::Rapid, 600.0}};
    for (auto [pace, seconds] : paces) {
        Game game = Game::fresh(1, pace);
        EXPECT_EQ(game.remaining, (std::array<double, 2>{seconds, seconds}));
        EXPECT_EQ(game.history, std::vector<Position>{Position::start()});
        EXPECT_TRUE(game.last_san.empty());
        EXPECT_FALSE(game.last_move);
        EXPECT_TRUE(game.moves.empty());
        EXPECT_TRUE(game.in_progress());
        EXPECT_EQ(game.players, 1u);
    }
}

TEST(Record, FirstMoveOfARapidGame) {
    Game game = Game::fresh(2, Pace::Rapid);
    ASSERT_TRUE(game.play(move(game, "e2e4")));
    EXPECT_EQ(game.moves, std::vector<std::string>{"e2e4"});
    EXPECT_EQ(game.last_san, "e4");
    EXPECT_EQ(game.last_move, (chess::LastMove{12, 28}));
    EXPECT_EQ(game.halfmoves, 0);
    EXPECT_EQ(game.history, std::vector<Position>{game.board});
    EXPECT_EQ(game.remaining, (std::array<double, 2>{605.0, 600.0}));
    play(game, "e7e5");
    EXPECT_EQ(game.remaining, (std::array<double, 2>{605.0, 605.0}));

    // Blitz adds nothing.
    Game blitz = Game::fresh(2, Pace::Blitz);
    play(blitz, "e2e4 e7e5 g1f3");
    EXPECT_EQ(blitz.remaining, (std::array<double, 2>{300.0, 300.0}));
}

TEST(Record, Castling) {
    Game game = from("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 7);
    ASSERT_TRUE(game.play_text("e1g1"));
    EXPECT_EQ(game.moves.back(), "e1g1");
    EXPECT_EQ(game.last_san, "O-O");
    EXPECT_EQ(game.last_move, (chess::LastMove{4, 6}));
    EXPECT_EQ(game.halfmoves, 8);
    EXPECT_EQ(game.board.piece_on(5), chessboard::piece_code(chessboard::White, chessboard::Rook));
    ASSERT_TRUE(game.play_text("e8c8"));
    EXPECT_EQ(game.last_san, "O-O-O");
    EXPECT_EQ(game.last_move, (chess::LastMove{60, 58}));
    EXPECT_FALSE(chess::captured_kind(Position::start(), move(game, "a2a3")));

    // Without the right the same text is a king's two-square step, which is not legal.
    Game no_right = from("r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1");
    EXPECT_FALSE(no_right.play_text("e1g1"));
    EXPECT_TRUE(no_right.moves.empty());
    EXPECT_TRUE(no_right.play_text("e1c1"));
}

TEST(Record, MoveTextsAreReadExactly) {
    const char* refused[] = {"",     "e2",   "e2e",   "e2e4 ", " e2e4", "E2E4",  "e2E4",   "i2i4",
                             "e0e1", "e9e8", "e2e4q", "e2e4k", "e2e4p", "e2e4Q", "e2e4qq", "e2-e4",
                             "e1h1", "0-0",  "e2e3e", "e7e8",  "e2e5",  "a1a1"};
    for (const char* text : refused) {
        Game game = from("r3k2r/4P3/8/8/8/8/4P3/R3K2R w KQkq - 0 1");
        Game before = game;
        EXPECT_FALSE(game.play_text(text)) << '"' << text << '"';
        EXPECT_EQ(game.moves, before.moves) << text;
        EXPECT_EQ(game.board, before.board) << text;
    }
    const char* accepted[] = {"e2e4", "e1g1", "e1c1", "d7d8q", "d7d8n", "d7c8r", "d7c8b", "a1a8"};
    for (const char* text : accepted) {
        Game game = from("2b3k1/3P4/8/8/8/8/4P3/R3K2R w KQ - 0 1");
        ASSERT_TRUE(game.play_text(text)) << text;
        EXPECT_EQ(game.moves.back(), text);
    }
}

TEST(Record, AlgebraicNotation) {
    struct Case {
        const char* fen;
        const char* move;
        const char* san;
    };
    const Case cases[] = {
        {"1n2k3/8/5n2/8/8/8/8/4K3 b - - 0 1", "b8d7", "Nbd7"},
        {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", "exd6"},
        {"2k5/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", "e8=Q+"},
        {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", "d8h4", "Qh4#"},
        {"7k/8/6K1/8/8/8/8/5Q2 w - - 0 1", "f1f7", "Qf7"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
        {"r3k2r/8/8/8/8/8/8/3K4 b kq - 0 1", "e8c8", "O-O-O+"},
    };
    for (const Case& c : cases) {
        Game game = from(c.fen);
        ASSERT_TRUE(game.play_text(c.move)) << c.fen << ' ' << c.move;
        EXPECT_EQ(game.last_san, c.san) << c.fen;
    }
}

TEST(Record, CapturedListsAscend) {
    Game game = from("4k3/pn6/8/q7/8/8/8/R3K3 w - - 0 1");
    play(game, "a1a5 e8e7 a5a7 e7e6 a7b7");
    EXPECT_EQ(game.captured[0], (std::vector<std::uint8_t>{chessboard::Pawn, chessboard::Knight, chessboard::Queen}));
    EXPECT_TRUE(game.captured[1].empty());
    EXPECT_EQ(game.last_san, "Rxb7");

    // En passant takes a pawn and resets the counters.
    Game ep = from("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", 12);
    play(ep, "e5d6");
    EXPECT_EQ(ep.captured[0], std::vector<std::uint8_t>{chessboard::Pawn});
    EXPECT_EQ(ep.halfmoves, 0);
    EXPECT_EQ(ep.history.size(), 1u);
}

TEST(Record, NoMoveAfterTheEnd) {
    Game game = Game::fresh(2, Pace::Blitz);
    play(game, "f2f3 e7e5 g2g4 d8h4");
    ASSERT_EQ(game.end, (End{1, Reason::Mate}));
    EXPECT_EQ(game.last_san, "Qh4#");
    Game before = game;
    for (const auto& m : chess::legal_moves(game.board)) EXPECT_FALSE(game.play(m));
    EXPECT_FALSE(game.play_text("a2a3"));
    EXPECT_EQ(game.moves, before.moves);
    EXPECT_EQ(game.board, before.board);
    EXPECT_EQ(game.end, before.end);
    // Nor is a later end taken.
    game.resign();
    game.agree_draw();
    game.flag_fall();
    EXPECT_FALSE(game.claim_draw());
    EXPECT_EQ(game.end, before.end);
}

TEST(Record, IllegalMoveChangesNothing) {
    Game game = Game::fresh(2, Pace::Rapid);
    Game before = game;
    EXPECT_FALSE(game.play(chessboard::Move{12, 36, chessboard::no_kind}));  // e2e5
    EXPECT_FALSE(game.play(chessboard::Move{52, 44, chessboard::no_kind}));  // Black's pawn, White to move
    EXPECT_EQ(game.remaining, before.remaining);
    EXPECT_EQ(game.history, before.history);
    EXPECT_TRUE(game.moves.empty());
}

// The end test, case by case: a position, the move, and the end it gives (none: the game goes on).
TEST(EndTest, AfterAMove) {
    struct Case {
        const char* name;
        const char* fen;
        std::uint16_t halfmoves;
        const char* move;
        std::optional<End> end;
    };
    const Case cases[] = {
        {"king_against_king", "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", 0, "e1d2", End{std::nullopt, Reason::Dead}},
        {"king_and_bishop", "4k3/8/8/8/8/8/3q4/2B1K3 w - - 0 1", 0, "e1d2", End{std::nullopt, Reason::Dead}},
        {"bishops_of_one_colour", "4kb2/8/8/8/8/8/3q4/2B1K3 w - - 0 1", 0, "e1d2", End{std::nullopt, Reason::Dead}},
        {"bishops_of_both_colours", "4k1b1/8/8/8/8/8/3q4/2B1K3 w - - 0 1", 0, "e1d2", std::nullopt},
        {"knight_against_knight", "4kn2/8/8/8/8/8/3q4/1N2K3 w - - 0 1", 0, "e1d2", std::nullopt},
        {"mate_on_the_150th", "7k/8/6K1/8/8/8/8/R7 w - - 0 1", 149, "a1a8", End{0, Reason::Mate}},
        {"stalemate_on_the_150th", "7k/8/6K1/8/8/8/8/5Q2 w - - 0 1", 149, "f1f7", End{std::nullopt, Reason::Stalemate}},
        {"150th_without_mate", "7k/8/6K1/8/8/8/8/R7 w - - 0 1", 149, "a1a2", End{std::nullopt, Reason::SeventyFive}},
        {"149th_goes_on", "7k/8/6K1/8/8/8/8/R7 w - - 0 1", 148, "a1a2", std::nullopt},
        {"pawn_move_on_the_150th", "7k/8/6K1/8/8/8/P7/R7 w - - 0 1", 149, "a2a3", std::nullopt},
        {"check_with_an_escape", "1r4k1/8/8/8/8/8/5PP1/6K1 b - - 0 1", 0, "b8b1", std::nullopt},
        {"back_rank_mate", "1r4k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", 0, "b8b1", End{1, Reason::Mate}},
    };
    for (const Case& c : cases) {
        Game game = from(c.fen, c.halfmoves);
        ASSERT_TRUE(game.play_text(c.move)) << c.name;
        EXPECT_EQ(game.end, c.end) << c.name;
    }
}

TEST(EndTest, RepetitionsAreClaimedThenAutomatic) {
    Game game = Game::fresh(2, Pace::Untimed);
    const std::string cycle = "g1f3 g8f6 f3g1 f6g8 ";
    play(game, cycle);
    EXPECT_FALSE(game.claimable_draw());
    // The third occurrence: claimable with the move that makes it, then claimable now.
    play(game, "g1f3 g8f6 f3g1");
    EXPECT_EQ(game.claimable_draw_with(move(game, "f6g8")), Reason::Repetition);
    EXPECT_FALSE(game.claimable_draw_with(move(game, "f6h5")));
    EXPECT_TRUE(game.can_claim_draw());
    play(game, "f6g8");
    EXPECT_TRUE(game.in_progress());
    EXPECT_EQ(game.claimable_draw(), Reason::Repetition);
    // Fourth: still going; the fifth ends it without a claim.
    play(game, cycle);
    EXPECT_TRUE(game.in_progress());
    play(game, "g1f3 g8f6 f3g1");
    EXPECT_TRUE(game.in_progress());
    play(game, "f6g8");
    EXPECT_EQ(game.end, (End{std::nullopt, Reason::Fivefold}));
}

TEST(EndTest, CastlingRightsMakePositionsDiffer) {
    // The rooks' walk loses the king-side rights: the start position does not count again.
    Game game = Game::fresh(2, Pace::Untimed);
    play(game, "g1f3 g8f6 h1g1 h8g8 g1h1 g8h8 f3g1 f6g8");
    EXPECT_EQ(game.board.fen().substr(0, 43), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
    play(game, "g1f3 g8f6 f3g1 f6g8");
    EXPECT_FALSE(game.claimable_draw());
    play(game, "g1f3 g8f6 f3g1 f6g8");
    EXPECT_EQ(game.claimable_draw(), Reason::Repetition);
}

TEST(EndTest, OnlyACapturableEnPassantSquareCounts) {
    // After d7d5 beside the e5 pawn, the capture is possible: that first position differs from the
    // same placement later.
    Game capturable = from("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
    play(capturable, "d7d5");
    ASSERT_EQ(capturable.history.size(), 1u);
    play(capturable, "e1e2 e8e7 e2e1 e7e8 e1e2 e8e7 e2e1 e7e8");
    EXPECT_FALSE(capturable.claimable_draw());
    play(capturable, "e1e2 e8e7 e2e1 e7e8");
    EXPECT_EQ(capturable.claimable_draw(), Reason::Repetition);

    // Without a pawn that could take, the double step leaves no difference.
    Game plain = from("4k3/3p4/8/8/8/8/8/4K3 b - - 0 1");
    play(plain, "d7d5 e1e2 e8e7 e2e1 e7e8 e1e2 e8e7 e2e1 e7e8");
    EXPECT_EQ(plain.claimable_draw(), Reason::Repetition);
}

TEST(EndTest, PawnMoveOrCaptureEmptiesTheHistory) {
    Game game = Game::fresh(2, Pace::Untimed);
    play(game, "g1f3 g8f6 f3g1 f6g8 g1f3");
    EXPECT_EQ(game.history.size(), 6u);
    EXPECT_EQ(game.halfmoves, 5);
    play(game, "e7e5");
    EXPECT_EQ(game.history, std::vector<Position>{game.board});
    EXPECT_EQ(game.halfmoves, 0);
    play(game, "f3e5");
    EXPECT_EQ(game.history.size(), 1u);
    EXPECT_EQ(game.halfmoves, 0);
}

TEST(EndTest, FiftyMoves) {
    const char* fen = "4k3/8/8/8/8/2p5/4P3/1N2K3 w - - 0 1";
    Game game = from(fen, 99);
    EXPECT_FALSE(game.claimable_draw());
    EXPECT_EQ(game.claimable_draw_with(move(game, "b1a3")), Reason::Fifty);
    EXPECT_FALSE(game.claimable_draw_with(move(game, "e2e3")));  // pawn move
    EXPECT_FALSE(game.claimable_draw_with(move(game, "b1c3")));  // capture
    EXPECT_FALSE(game.claimable_draw_with(move(game, "b1b3")));  // not legal
    EXPECT_EQ(from(fen, 98).claimable_draw_with(move(game, "b1a3")), std::nullopt);
    EXPECT_EQ(from(fen, 100).claimable_draw(), Reason::Fifty);

    // A claim with the move ends the game without playing it; one that does not stand changes
    // nothing, and the move is then played normally.
    Game claimed = from(fen, 99);
    EXPECT_TRUE(claimed.claim_draw_with(move(claimed, "b1a3")));
    EXPECT_EQ(claimed.end, (End{std::nullopt, Reason::Fifty}));
    EXPECT_TRUE(claimed.moves.empty());
    Game held = from(fen, 50);
    EXPECT_FALSE(held.claim_draw());
    EXPECT_FALSE(held.claim_draw_with(move(held, "b1a3")));
    EXPECT_TRUE(held.in_progress());
    EXPECT_TRUE(held.play_text("b1a3"));
    EXPECT_EQ(held.halfmoves, 51);

    Game now = from(fen, 100);
    EXPECT_TRUE(now.claim_draw());
    EXPECT_EQ(now.end, (End{std::nullopt, Reason::Fifty}));
}

TEST(EndTest, FlagAndResignationNeedAMatingOpponent) {
    struct Case {
        const char* name;
        const char* fen;
        std::optional<std::uint64_t> winner;
    };
    const Case cases[] = {
        {"bare_king", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", std::nullopt},
        {"queen", "4k3/8/8/8/8/8/8/q3K3 w - - 0 1", 1},
        {"lone_knight", "4k3/8/8/8/8/8/8/n3K3 w - - 0 1", std::nullopt},
        {"black_to_move_against_a_rook", "4k3/8/8/8/8/8/8/R3K3 b - - 0 1", 0},
    };
    for (const Case& c : cases) {
        Game flag = from(c.fen, 0, Pace::Blitz);
        flag.flag_fall();
        EXPECT_EQ(flag.end, (End{c.winner, Reason::Flag})) << c.name;
        Game resigned = from(c.fen);
        resigned.resign();
        EXPECT_EQ(resigned.end, (End{c.winner, Reason::Resigned})) << c.name;
    }
    Game agreed = Game::fresh(2, Pace::Untimed);
    agreed.agree_draw();
    EXPECT_EQ(agreed.end, (End{std::nullopt, Reason::Agreement}));
}

TEST(DeadPosition, SolverAnswersBothSides) {
    struct Case {
        const char* fen;
        bool white_dead;
        bool black_dead;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true, true},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false, true},
        {"4k3/8/8/1p1p1p1p/pPpPpPpP/P1P1P1P1/8/4K3 w - - 0 1", true, true},
        {"4k3/8/8/1p1p1p2/pPpPpP2/P1P1P3/8/4K3 w - - 0 1", false, false},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, false},
        // Kings close on one side of a wall: the king gives way, and either side gets through.
        {"1k6/2p1p1p1/KpPpPpPp/pP1P1P1P/P7/8/8/8 b - - 0 1", false, false},
        // Black's one move stalemates White.
        {"8/8/8/1p1p1p1p/1PpPpPpP/K1P1P1P1/8/k7 b - - 0 1", true, true},
    };
    for (const Case& c : cases) {
        Position p = at(c.fen);
        EXPECT_EQ(chess::is_dead_for(chess::solver_position(p), 0), c.white_dead) << c.fen;
        EXPECT_EQ(chess::is_dead_for(chess::solver_position(p), 1), c.black_dead) << c.fen;
    }
}

TEST(DeadPosition, WorkIsBoundedAfterAMove) {
    // A fortress that the solver proves dead only after some two million units of work, far past
    // what a frame allows: within the test's budget it counts as one where either side may still
    // mate, so a move into it leaves the game going; with the work it takes it is dead.
    const char* const fortress = "8/2b5/kp1p1p2/1PpP1Pp1/K1P3P1/3B4/8/8 b - - 0 1";
    std::vector<chessboard::Move> line;
    vaskit::WorkBudget unlimited;
    EXPECT_TRUE(chess::is_dead_for(at(fortress), 1, line, unlimited));
    EXPECT_TRUE(chess::is_dead_for(at(fortress), 0, line, unlimited));
    EXPECT_FALSE(chess::is_dead_for(at(fortress), 1));
    EXPECT_FALSE(chess::is_dead_for(at(fortress), 0));

    Game game = from("8/2b5/kp1p1p2/2pP1Pp1/KPP3P1/3B4/8/8 w - - 0 1");
    ASSERT_TRUE(game.play_text("b4b5"));
    EXPECT_EQ(game.board.fen(), fortress);
    EXPECT_FALSE(game.end);
}

TEST(DeadPosition, AKnownLineIsOnlyAShortcut) {
    // A stale line (its moves no longer legal, or no longer mating) changes no answer.
    const chessboard::Move junk{12, 28, chessboard::no_kind};
    std::vector<chessboard::Move> line{junk, junk, junk};
    EXPECT_TRUE(chess::is_dead_for(at("4k3/8/8/8/8/8/8/4K3 w - - 0 1"), 0, line));
    Position rook = at("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    line = {junk, junk, junk};
    EXPECT_FALSE(chess::is_dead_for(rook, 0, line));
    // The line found is kept, and it mates.
    ASSERT_FALSE(line.empty());
    Position p = rook;
    for (const auto& m : line) {
        ASSERT_TRUE(p.is_legal(m));
        p = p.after(m);
    }
    EXPECT_TRUE(p.in_check());
    EXPECT_FALSE(chessboard::has_legal_move(p));
    // Given again, it settles the question by itself.
    EXPECT_FALSE(chess::is_dead_for(rook, 0, line));
    EXPECT_TRUE(chess::is_dead_for(rook, 1, line));
}

// Restoring a stored game.
chess::Saved saved(std::uint64_t players, Pace pace, std::array<double, 2> clocks, const std::string& texts,
                   std::optional<End> end = std::nullopt) {
    chess::Saved s;
    s.players = players;
    s.pace = pace;
    s.remaining.seconds = clocks;
    std::istringstream in(texts);
    for (std::string text; in >> text;) s.moves.push_back(text);
    s.end = end;
    return s;
}

TEST(FromSaved, RefusesWhatDoesNotFit) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        chess::Saved save;
        std::uint64_t players;
    };
    const Case cases[] = {
        {"other_players", saved(2, Pace::Blitz, {300, 300}, ""), 1},
        {"players_zero", saved(0, Pace::Blitz, {300, 300}, ""), 1},
        {"negative_clock", saved(1, Pace::Blitz, {300, -0.5}, "e2e4"), 1},
        {"infinite_clock", saved(1, Pace::Blitz, {inf, 300}, ""), 1},
        {"nan_clock", saved(1, Pace::Blitz, {300, nan}, ""), 1},
        {"illegal_first_move", saved(1, Pace::Blitz, {300, 300}, "e2e5"), 1},
        {"unreadable_move", saved(1, Pace::Blitz, {300, 300}, "e2e4 E7E5"), 1},
        {"rook_form_of_castling", saved(2, Pace::Untimed, {0, 0}, "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1"), 2},
        {"move_after_mate", saved(2, Pace::Untimed, {0, 0}, "f2f3 e7e5 g2g4 d8h4 a2a3"), 2},
        {"winner_two", saved(2, Pace::Untimed, {0, 0}, "e2e4", End{2, Reason::Resigned}), 2},
        {"mate_with_wrong_winner", saved(2, Pace::Untimed, {0, 0}, "f2f3 e7e5 g2g4 d8h4", End{0, Reason::Mate}), 2},
        {"mate_stored_as_draw", saved(2, Pace::Untimed, {0, 0}, "f2f3 e7e5 g2g4 d8h4", End{std::nullopt, Reason::Mate}),
         2},
        {"mate_stored_as_resignation", saved(2, Pace::Untimed, {0, 0}, "f2f3 e7e5 g2g4 d8h4", End{1, Reason::Resigned}),
         2},
        // Ends a running game cannot receive without a move.
        {"mate_not_on_the_board", saved(2, Pace::Untimed, {0, 0}, "e2e4", End{0, Reason::Mate}), 2},
        {"stalemate_with_winner", saved(2, Pace::Untimed, {0, 0}, "e2e4", End{1, Reason::Stalemate}), 2},
        {"stalemate_not_on_the_board", saved(2, Pace::Untimed, {0, 0}, "e2e4", End{std::nullopt, Reason::Stalemate}),
         2},
        {"dead_not_on_the_board", saved(2, Pace::Untimed, {0, 0}, "e2e4", End{std::nullopt, Reason::Dead}), 2},
        {"fivefold_not_on_the_board", saved(2, Pace::Untimed, {0, 0}, "", End{std::nullopt, Reason::Fivefold}), 2},
        {"agreement_with_winner", saved(2, Pace::Untimed, {0, 0}, "e2e4", End{0, Reason::Agreement}), 2},
        {"repetition_without_claim", saved(2, Pace::Untimed, {0, 0}, "e2e4", End{std::nullopt, Reason::Repetition}), 2},
        {"fifty_without_claim", saved(2, Pace::Untimed, {0, 0}, "g1f3", End{std::nullopt, Reason::Fifty}), 2},
        {"repetition_with_winner",
         saved(2, Pace::Untimed, {0, 0}, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", End{0, Reason::Repetition}), 2},
        {"resigned_by_the_wrong_side", saved(2, Pace::Untimed, {0, 0}, "e2e4", End{1, Reason::Resigned}), 2},
        {"resigned_drawn_against_a_mating_side",
         saved(2, Pace::Untimed, {0, 0}, "e2e4", End{std::nullopt, Reason::Resigned}), 2},
        {"flag_untimed", saved(2, Pace::Untimed, {0, 0}, "e2e4", End{0, Reason::Flag}), 2},
        {"flag_with_time_left", saved(2, Pace::Blitz, {280, 291.5}, "e2e4", End{0, Reason::Flag}), 2},
        {"flag_on_the_side_that_moved", saved(2, Pace::Blitz, {0, 291.5}, "e2e4", End{0, Reason::Flag}), 2},
    };
    for (const Case& c : cases) EXPECT_FALSE(Game::from_saved(c.save, c.players)) << c.name;
}

TEST(FromSaved, RestoresTheReplayedGame) {
    // An empty list at the start clocks: the start position, in progress.
    auto fresh = Game::from_saved(saved(1, Pace::Blitz, {300, 300}, ""), 1);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->board, Position::start());
    EXPECT_TRUE(fresh->in_progress());

    // The stored clocks replace the replayed ones (increments included); negative zero passes.
    auto rapid = Game::from_saved(saved(2, Pace::Rapid, {-0.0, 512.5}, "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5c6"), 2);
    ASSERT_TRUE(rapid);
    EXPECT_EQ(rapid->remaining, (std::array<double, 2>{0.0, 512.5}));
    EXPECT_EQ(rapid->last_san, "Bxc6");
    EXPECT_EQ(rapid->captured[0], std::vector<std::uint8_t>{chessboard::Knight});
    EXPECT_EQ(rapid->last_move, (chess::LastMove{33, 42}));
    EXPECT_EQ(rapid->halfmoves, 0);
    EXPECT_EQ(rapid->moves.size(), 7u);

    // A mate without a stored end ends the game by itself; with it, the same end.
    auto mated = Game::from_saved(saved(2, Pace::Untimed, {0, 0}, "f2f3 e7e5 g2g4 d8h4"), 2);
    ASSERT_TRUE(mated);
    EXPECT_EQ(mated->end, (End{1, Reason::Mate}));
    EXPECT_TRUE(Game::from_saved(saved(2, Pace::Untimed, {0, 0}, "f2f3 e7e5 g2g4 d8h4", End{1, Reason::Mate}), 2));

    struct Case {
        const char* name;
        chess::Saved save;
    };
    const Case accepted[] = {
        {"agreement", saved(2, Pace::Untimed, {0, 0}, "e2e4 e7e5", End{std::nullopt, Reason::Agreement})},
        {"repetition_now", saved(2, Pace::Untimed, {0, 0}, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8",
                                 End{std::nullopt, Reason::Repetition})},
        {"repetition_with_a_move",
         saved(2, Pace::Untimed, {0, 0}, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1", End{std::nullopt, Reason::Repetition})},
        {"resigned", saved(1, Pace::Untimed, {0, 0}, "e2e4", End{0, Reason::Resigned})},
        {"flag", saved(2, Pace::Rapid, {411.0, 0.0}, "e2e4", End{0, Reason::Flag})},
    };
    for (const Case& c : accepted) {
        auto game = Game::from_saved(c.save, c.save.players);
        ASSERT_TRUE(game) << c.name;
        EXPECT_EQ(game->end, c.save.end) << c.name;
        EXPECT_EQ(game->moves, c.save.moves) << c.name;
    }
}

TEST(FromSaved, RoundTripsThroughTheDocument) {
    Game game = Game::fresh(1, Pace::Rapid);
    play(game, "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6 c1e3 e7e5 d4b3 c8e6 f2f3 f8e7 d1d2 e8g8 e1c1");
    game.remaining = {512.25, 498.0};
    auto text = chess::write_saved(game.to_saved());
    ASSERT_TRUE(text);
    auto read = chess::read_saved(*text);
    ASSERT_TRUE(read && *read);
    auto restored = Game::from_saved(**read, 1);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->board, game.board);
    EXPECT_EQ(restored->history, game.history);
    EXPECT_EQ(restored->captured, game.captured);
    EXPECT_EQ(restored->last_san, "O-O-O");
    EXPECT_EQ(restored->last_move, game.last_move);
    EXPECT_EQ(restored->halfmoves, game.halfmoves);
    EXPECT_EQ(restored->remaining, game.remaining);
    EXPECT_EQ(restored->moves.back(), "e1c1");
}

}  // namespace
