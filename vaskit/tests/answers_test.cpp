#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "chessboard/notation.hpp"
#include "vaskit/vaskit.hpp"

namespace {

using chessboard::Position;
using vaskit::Verdict;

// The solver's whole answer as text: the verdict, the mating line move by move, and for an open
// search what the quick analysis adds.
std::string answer(const Position& position, bool black) {
    const vaskit::HelpmateOutcome outcome = vaskit::find_helpmate(position, black);
    switch (outcome.verdict) {
        case Verdict::Found: {
            std::string text = "mate:";
            Position p = position;
            for (const chessboard::Move& m : outcome.line) {
                text += " " + chessboard::uci(p, m);
                p = p.after(m);
            }
            return text;
        }
        case Verdict::Unwinnable:
            return "unwinnable";
        case Verdict::Undetermined:
            break;
    }
    return vaskit::quick_unwinnable(position, black) ? "open, quick: unwinnable" : "open";
}

struct Pinned {
    const char* fen;
    bool black;
    const char* answer;
};

// Positions met in played games where the search runs long (the side asked far behind, or an
// ordinary middlegame), with a sample of quick ones. Any speed-up of the search must leave every
// verdict and every line exactly as it was: the game stores neither, but replaying a stored game has
// to reach the same ends as playing it did.
TEST(Solver, AnswersStayAsTheyWere) {
    const Pinned cases[] = {
        {"3Q1k2/ppp2p2/5p2/8/5B2/P7/1PP3PK/R7 b - - 0 19", true,
         "mate: f8g7 a3a4 a7a6 a4a5 b7b6 a5b6 c7b6 b2b4 a6a5 b4b5 f6f5 c2c4 f7f6 c4c5 b6c5 b5b6 a5a4 b6b7 c5c4 b7b8n "
         "a4a3 g2g4 f5g4 b8d7 f6f5 d7b8 c4c3 b8d7 g4g3 h2h3 a3a2 d7b8 c3c2 b8d7 g3g2 d7b8 c2c1n b8d7 g2g1n h3h4 c1b3 "
         "d7b8 b3c5 b8d7 c5b7 d7e5 b7d8 e5d7 d8b7 d7b8 b7d6 b8d7 d6c8 d7e5 c8a7 e5f3 a7c8 f3g5 c8d6 g5f7 d6f7 f4b8 "
         "f5f4 b8a7 f4f3 a7b8 f3f2 b8a7 f2f1n a7b8 f7d6 b8a7 d6e4 a7b8 f1g3 b8a7 g1f3 h4g4 f3g5 a7b8 g7f6 b8a7 f6e5 "
         "a7c5 e4c5 a1b1 a2a1n b1b8 c5e6 b8a8 e6d4 a8b8 g5e6 b8a8 g3f5 a8b8 a1b3 b8d8 e6d8 g4h5 d8c6 h5g5 e5d6 g5f6 "
         "d6c5 f6f7 c5b4 f7e8 b4a3 e8f8 a3b2 f8f7 c6b8 f7f6 b8a6 f6e5 a6c7 e5f4 c7e6 f4e4 d4b5 e4d3 b2a3 d3c2 e6d4 "
         "c2b1 b5c3"},
        {"3k1b1r/ppp2ppp/5p2/8/8/4P3/1PP3PP/2K5 w - - 0 16", false,
         "mate: b2b3 f6f5 c2c3 f5f4 g2g3 f4e3 h2h3 e3e2 b3b4 e2e1n c3c4 a7a5 g3g4 a5a4 h3h4 a4a3 b4b5 a3a2 c4c5 a2a1n "
         "g4g5 b7b6 h4h5 c7c6 b5c6 b6b5 g5g6 b5b4 h5h6 b4b3 c6c7 d8c7 c5c6 b3b2 c1b1 a1c2 g6f7 g7g5 b1a2 b2b1n a2b1 "
         "g5g4 b1a2 g4g3 a2b3 g3g2 b3a4 g2g1n a4a5 e1g2 a5a6 g1e2 a6a5 c2b4 a5a4 e2d4 a4a3 g2e1 a3b2 e1c2 b2b1 b4a6 "
         "b1c1 c2b4 c1b1 b4c6 b1a1 a6b8 a1b1 c7b7 b1a1 b7a8 a1a2 d4c2 a2b3 c2a1 b3a4 a1c2 a4b5 c2a1 b5b6 a1b3 b6b5 "
         "b3a5 b5b6 c6b4 b6a5 b4a2 a5b6 a2b4 b6b5 b4a6 b5b6 a6c7 b6c7 b8c6 c7c6 f8a3 f7f8n a3c1 f8e6 c1b2 e6f4 b2a1 "
         "f4d5 a1c3 d5c3 h8g8 c3d5 g8g7 h6g7 a8a7 g7g8r a7a6 g8a8"},
        {"8/1pp2ppp/4k3/p1b5/5p1P/8/1PPK2P1/8 w - - 0 26", false,
         "mate: b2b3 f4f3 c2c3 f3f2 g2g3 f2f1n d2c1 a5a4 b3a4 b7b5 c3c4 b5a4 g3g4 a4a3 g4g5 a3a2 h4h5 a2a1n g5g6 c7c6 "
         "h5h6 f7f5 g6h7 f5f4 h6g7 f4f3 g7g8n f3f2 h7h8n a1c2 g8f6 f1d2 f6e4 c2b4 e4d2 f2f1n d2b1 f1d2 b1d2 b4a2 c1b2 "
         "a2c1 d2b1 c1a2 b1a3 a2b4 a3b1 b4c2 b1c3 c2a1 c3d5 a1c2 d5e3 c2b4 e3d1 b4a6 d1f2 a6b8 f2d1 b8d7 d1c3 d7e5 "
         "c3d5 e5d3 b2b3 d3c1 b3a4 c1a2 d5c3 a2b4 c3b1 b4a6 b1d2 a6b8 d2b1 b8d7 b1c3 d7e5 c3d5 e5d3 h8g6 d3c1 g6f4 "
         "e6e5 a4a5 c1a2 f4e2 a2b4 e2c1 b4a6 c1a2 a6b4 a2c3 b4a2 c3a2 c5g1 c4c5 g1f2 a2c3 f2e1 a5a6 e1d2 a6b7 d2c1 "
         "b7c6 c1b2 c6b7 b2a1 c5c6 a1b2 c6c7 b2a1 c7c8n a1b2 c8b6 e5d6 b7a6 d6c6 a6a5 c6b7 b6d7 b7a8 a5a6 b2a1 d5b6"},
        {"2k5/1Rp2p2/5npp/8/3P4/8/4KPPP/7R b - - 0 20", true,
         "mate: c7c6 d4d5 c6c5 d5d6 g6g5 d6d7 f6d7 f2f4 f7f6 f4f5 h6h5 g2g4 c5c4 g4h5 g5g4 h5h6 c4c3 h6h7 g4g3 h7h8n "
         "c3c2 h2h4 g3g2 h4h5 c2c1n e2e3 g2g1n h5h6 d7b8 h6h7 b8d7 h8f7 d7b8 h7h8n b8d7 h8g6 d7b8 f7d8 b8c6 d8f7 c6a7 "
         "f7d6 c8d8 d6b5 a7c8 g6e7 c8a7 e7c8 a7c8 b5a7 c8a7 b7b8 d8c7 b8a8 a7c6 a8b8 c6b8 h1h8 b8c6 h8a8 c6d4 a8b8 "
         "d4f5 e3e4 f5d4 b8a8 f6f5 e4d5 f5f4 a8b8 f4f3 b8a8 f3f2 a8b8 f2f1n b8a8 c1b3 a8b8 f1e3 d5e5 e3f5 b8a8 g1f3 "
         "e5f6 c7b6 a8b8 b6a5 b8a8 a5b4 a8b8 b4a3 b8b5 d4b5 f6f7 b5d4 f7e8 a3b2 e8d7 f5e7 d7d6 e7c8 d6d5 c8a7 d5d6 "
         "a7c6 d6d5 c6b8 d5c4 b2c1 c4c3 c1d1 c3b2 b8c6 b2a3 d1c2 a3a2 b3c1 a2a1 d4b3"},
        {"8/1pp2ppp/4k3/p1b5/7P/3K1p2/1PP3P1/8 w - - 0 27", false,
         "mate: b2b3 f3f2 c2c3 f2f1n g2g3 a5a4 b3a4 b7b5 c3c4 b5a4 g3g4 a4a3 g4g5 a3a2 h4h5 a2a1n g5g6 c7c6 h5h6 f7f5 "
         "g6h7 f5f4 h6g7 f4f3 g7g8n f3f2 h7h8n a1c2 g8f6 f1d2 f6e4 c2b4 d3d2 f2f1n d2c3 f1d2 e4d2 b4c2 d2b1 c2a1 h8g6 "
         "a1c2 b1d2 c2b4 d2b1 b4d3 g6f4 e6e5 f4d3 e5e4 d3b4 c5g1 c4c5 g1f2 b4d5 f2e1 c3c4 e1d2 b1d2 e4e5 d2b1 e5f5 "
         "b1c3 f5e6 c3b1 e6d7 b1d2 d7c8 d2b1 c8b7 d5b4 b7a8 b4c6 a8b7 b1c3 b7a6 c3d5 a6b7 d5e3 b7a8 c6b4 a8a7 c5c6 "
         "a7b6 c6c7 b6a5 c7c8n a5a4 e3d5 a4a3 c8b6 a3b2 c4b5 b2a1 b5a6 a1b1 a6b7 b1b2 b4a2 b2a3 b6a4 a3a4 a2c1 a4a5 "
         "b7c6 a5a6 c1b3 a6a7 c6b5 a7a8 b5a6 a8b8 b3a1 b8c8 a1c2 c8d7 c2b4 d7e8 a6b7 e8d8 b7a7 d8c8 a7a6 c8b8 b4c6 "
         "b8a8 d5b6"},
        {"r6r/p2k1ppp/8/4b3/8/8/bPP2PPP/3K4 w - - 0 19", false,
         "mate: b2b3 a7a5 c2c3 a5a4 f2f3 a4a3 g2g3 f7f5 h2h3 f5f4 b3b4 f4g3 c3c4 g3g2 f3f4 g2g1n h3h4 g7g5 b4b5 g5g4 "
         "c4c5 g4g3 f4e5 g3g2 h4h5 h7h6 b5b6 g1e2 c5c6 d7e6 b6b7 g2g1n c6c7 g1f3 b7a8n e2c1 c7c8n c1e2 a8b6 e2c1 b6a4 "
         "c1e2 a4b2 e2c1 b2d3 c1e2 d3c1 e2g1 c1a2 g1e2 a2c1 e2d4 c1a2 f3e1 a2c3 a3a2 c3a2 e1c2 a2c1 c2b4 c1a2 b4d3 "
         "a2c3 d3c1 c3d5 c1a2 d5c3 a2b4 c3b1 b4a6 b1d2 d4c6 d2b1 a6b4 b1c3 b4a2 c3a2 c6b4 a2c3 b4a2 c3a2 h8h7 a2c3 "
         "h7a7 c3d5 a7a1 d1c2 a1b1 c8b6 b1a1 c2b3 a1b1 b3a4 b1a1 a4b5 a1b1 b5a6 b1a1 a6b7 a1a4 b6a4 e6d5 e5e6 d5c4 "
         "e6e7 c4b3 e7e8n b3a2 a4c3 a2a1 c3d5 a1b1 e8f6 b1a2 d5c3 a2a3 c3b1 a3a4 b1d2 a4a5 b7a8 a5b6 f6d5 b6a5 d2c4 "
         "a5a6 d5c7"},
        {"3Q4/p4pk1/1B3p2/8/8/P7/1PP3PK/R7 b - - 0 21", true,
         "mate: a7a6 a3a4 a6a5 b2b4 f6f5 b4a5 f7f6 a5a6 f5f4 a6a7 f6f5 a7a8n f4f3 a4a5 f5f4 a5a6 f3f2 a6a7 f4f3 c2c4 "
         "f3g2 c4c5 f2f1n h2h3 g2g1n h3g4 f1e3 g4g3 e3d5 c5c6 d5b6 c6c7 b6a8 c7c8n a8c7 a7a8n c7a8 c8a7 a8c7 a7c8 c7e6 "
         "c8a7 e6d8 a7c8 d8c6 c8a7 c6b8 a7b5 b8d7 b5a3 d7b8 a3c4 b8c6 c4b6 c6d4 b6a8 g1f3 a8c7 d4c6 c7b5 c6b8 b5a3 "
         "b8d7 a3b1 d7b8 b1c3 b8c6 c3d5 c6d4 d5e7 g7f6 e7c8 f6e5 c8a7 d4c6 a7b5 c6b8 b5a3 b8d7 a3b1 d7b8 b1c3 b8c6 "
         "c3d5 c6d4 d5f6 e5f6 a1a8 f6e5 g3f2 d4c6 f2e3 c6b8 e3d3 b8d7 d3c3 d7b8 a8a7 b8c6 a7a8 c6d4 c3b2 d4c6 b2a1 "
         "e5d4 a8b8 c6b8 a1a2 d4c3 a2a3 f3d4 a3a4 c3b2 a4a5 b8c6 a5a4 b2b1 a4a3 b1c2 a3a2 c6b4 a2a1 d4b3"},
        {"8/5ppp/p7/4k3/4P2P/2K3P1/8/8 b - - 0 29", true,
         "mate: f7f6 h4h5 g7g6 h5g6 h7g6 g3g4 a6a5 g4g5 f6f5 c3c4 a5a4 c4b5 f5e4 b5a6 a4a3 a6a7 e4e3 a7a8 a3a2 a8b8 "
         "e3e2 b8a8 a2a1n a8b8 e2e1n b8a8 a1b3 a8b8 b3a5 b8a7 a5b7 a7a6 b7d8 a6a7 d8c6 a7a8 c6d4 a8b8 e1f3 b8a8 f3g5 "
         "a8b8 g5e6 b8a8 g6g5 a8b8 g5g4 b8a8 g4g3 a8b8 g3g2 b8a8 g2g1n a8b8 g1f3 b8b7 e6f8 b7a6 f8d7 a6a5 d7f8 a5b6 "
         "f8e6 b6a5 e6c7 a5a4 c7a8 a4a3 a8c7 a3a2 d4e6 a2a1 e5d4 a1b2 c7b5 b2c1 d4c3 c1d1 f3d4 d1e1 c3b2 e1d1 b2a3 "
         "d1c1 e6d8 c1b1 b5c3 b1a1 d4b3"},
        {"r3kb1r/ppp2ppp/5p2/8/8/4P3/1PP3PP/2Kb1R2 w kq - 0 14", false,
         "mate: b2b3 f6f5 c2c3 f5f4 g2g3 f4e3 h2h3 e3e2 b3b4 e2e1n c3c4 a7a5 g3g4 a5a4 h3h4 a4a3 b4b5 a3a2 c4c5 a2a1n "
         "g4g5 b7b6 h4h5 c7c6 b5c6 b6b5 g5g6 b5b4 h5h6 b4b3 c6c7 b3b2 c1b1 a1c2 c5c6 f7f5 g6h7 f5f4 h6g7 f4f3 c7c8n "
         "f3f2 c6c7 e1g2 g7f8n c2a1 c8b6 a1c2 c7c8n c2a1 b6c4 a1c2 c4b2 c2a1 b2d1 a1c2 d1b2 c2b4 b2d1 g2e1 d1b2 e1c2 "
         "b2d1 c2a1 d1f2 a1c2 f2d1 c2a1 d1c3 a1c2 c3a2 c2d4 a2c1 b4a6 c1a2 d4c2 a2c3 c2a1 c3d5 a1c2 d5e3 c2b4 e3d1 "
         "b4c6 d1b2 a6b8 b2d1 c6b4 d1c3 b4a2 c3a2 b8a6 a2c3 a6b4 c3d5 b4a2 c8b6 a2c1 b6a8 c1a2 d5c3 a2b4 c3d1 b4a6 "
         "d1b2 a6b8 b2d1 b8c6 d1c3 c6d4 c3d5 d4c2 a8b6 c2a1 f8e6 a1c2 d5c3 c2b4 c3d1 b4a6 d1b2 a6b8 b2d1 h8f8 h7h8q "
         "b8a6 h8f8"},
        {"8/p1p2pp1/p1k4p/P7/8/5P1P/4K1P1/8 b - - 2 30", true,
         "mate: f7f6 f3f4 g7g6 f4f5 g6f5 h3h4 h6h5 g2g4 f5f4 g4g5 f6f5 g5g6 f4f3 e2d3 f5f4 g6g7 f3f2 g7g8n f4f3 g8e7 "
         "c6b7 e7c8 c7c6 c8a7 c6c5 a7c8 c5c4 d3d4 c4c3 c8a7 c3c2 a7c8 c2c1n c8a7 f2f1n a7c8 f3f2 c8a7 c1b3 d4d5 b3a5 "
         "a7c8 a5c6 c8a7 a6a5 a7c8 a5a4 c8a7 a4a3 a7c8 a3a2 c8a7 a2a1n a7c8 c6b8 c8a7 b8d7 a7c8 d7f8 c8a7 f8h7 a7c8 "
         "h7g5 c8a7 g5f7 a7b5 f7h8 b5a3 h8g6 a3b5 g6e7 d5d6 e7c6 b5a7 c6a7 d6d7 a7c6 d7e8 c6d4 e8d8 a1b3 d8e8 f1e3 "
         "e8d8 f2f1n d8e8 e3f5 e8d8 f5h4 d8e8 h4f5 e8d8 h5h4 d8e8 h4h3 e8d8 h3h2 d8e8 h2h1n e8d8 f1e3 d8e8 e3c2 e8d8 "
         "h1g3 d8e8 g3e2 e8d8 b7a6 d8c8 a6a5 c8b8 a5a4 b8a8 a4a3 a8b8 a3b2 b8a7 f5e7 a7a6 d4c6 a6b5 e7c8 b5a4 e2c3"},
        {"3rkb1r/ppp2ppp/5p2/8/8/4P3/1PP3PP/2KR4 w k - 1 15", false,
         "mate: b2b3 f6f5 c2c3 f5f4 g2g3 f4e3 h2h3 e3e2 b3b4 e2e1n c3c4 a7a5 g3g4 a5a4 h3h4 a4a3 b4b5 a3a2 c4c5 a2a1n "
         "g4g5 b7b6 h4h5 c7c6 b5c6 b6b5 g5g6 b5b4 h5h6 b4b3 c6c7 b3b2 c1b1 a1c2 c5c6 f7f5 g6h7 f5f4 h6g7 f4f3 c7c8n "
         "f3f2 c6c7 f2f1n c7d8n e1g2 g7f8n f1d2 d1d2 c2a1 c8b6 a1c2 b6a4 c2b4 a4b2 g2e1 b2d1 e1c2 d1b2 c2d4 b2d1 b4a2 "
         "d1c3 a2c1 c3d5 c1a2 d5e3 a2b4 e3f1 b4a6 f1h2 d4c6 h2f1 a6b4 f1e3 b4a2 e3d5 a2c1 d8c6 c1a2 d5c3 a2b4 c3d1 "
         "b4a6 d1b2 a6b8 b2d1 b8d7 d1c3 d7c5 c3d5 c5b3 c6b4 b3a1 f8e6 a1c2 b4a2 c2b4 a2c1 b4a6 c1a2 a6c5 a2c3 c5b3 "
         "e6f4 b3a1 b1a1 h8f8 h7h8n f8f5 h8g6 f5e5 g6e5 e8d8 c3b1 d8c8 b1a3 c8b7 a3b1 b7a6 b1c3 a6a5 e5d3 a5a6 d3b4 "
         "a6a5 d2a2"},
        {"r3k2r/p1B2ppp/8/3b4/1b2p3/8/PPP2PPP/3K1B1R w kq - 0 14", false,
         "mate: a2a3 e4e3 b2b3 e3e2 f1e2 a7a5 c2c3 a5a4 f2f3 a4b3 g2g3 b3b2 h2h3 b2b1n a3a4 f7f5 c3b4 f5f4 g3f4 g7g5 "
         "h3h4 g5g4 f3g4 h7h5 a4a5 b1d2 b4b5 d2b1 f4f5 b1d2 g4g5 d2b1 a5a6 b1d2 b5b6 d2b1 f5f6 b1d2 g5g6 d2b1 a6a7 "
         "b1d2 b6b7 d2b1 f6f7 e8d7 g6g7 b1d2 b7a8n d2b1 f7f8n d7c6 g7g8n b1d2 a8b6 d2b1 a7a8n b1d2 b6a4 d2e4 a4b2 e4d2 "
         "b2d3 d2b1 d3e5 c6c5 a8b6 b1d2 e5d3 c5d4 d3c1 d2e4 c1a2 e4f6 a2c1 f6g4 c1d3 g4f2 d3f2 d5a2 f2d3 a2b1 d3e5 "
         "b1a2 b6c4 a2b1 f8g6 b1a2 g6h8 a2b1 g8f6 b1a2 f6g4 a2b1 h8g6 b1a2 d1c2 a2b1 h1b1 d4e4 c2c3 e4f5 g4f2 f5f6 "
         "f2d1 f6g7 d1b2 g7f6 b2d3 f6f5 e2h5 f5e6 c3d4 e6f6 e5f3 f6g7 g6f4 g7h8 d4e5 h8g7 f4g6 g7h7 e5f6 h7g8 g6e5 "
         "g8f8 b1b8"},
        {"r2qkb2/ppp2ppr/8/3pp3/8/8/PPPBNPPP/R2Q1RK1 b q - 1 11", true,
         "mate: a7a6 a2a4 b7b6 a4a5 c7c6 b2b4 f7f6 b4b5 g7g6 c2c4 a6b5 a5a6 c6c5 a6a7 f6f5 f2f4 g6g5 g2g4 b5b4 h2h4 "
         "b6b5 h4h5 b5c4 h5h6 d5d4 e2c3 e5e4 c3b5 f5g4 f4f5 b4b3 f5f6 c4c3 f6f7 h7f7 h6h7 c5c4 h7h8n d4d3 h8f7 e4e3 "
         "f7h8 g4g3 h8f7 g5g4 f7h8 b3b2 h8f7 c3c2 f7h8 c4c3 h8f7 c3d2 f7h8 e3e2 h8f7 g3g2 f7h8 g4g3 h8f7 b2a1n f7h8 "
         "c2c1n h8f7 e2d1n f7h8 g2f1n h8f7 g3g2 f7h8 a1b3 h8f7 b3a5 f7h8 a5b7 h8f7 b7d6 f7h8 d6c8 h8f7 c8a7 f7h8 a7c6 "
         "h8f7 c6b8 f7d6 f8d6 b5a7 b8c6 a7c8 c6d4 c8a7 d4e6 a7b5 e6f8 b5a3 f8d7 a3b1 d7b8 b1a3 b8c6 a3b5 c6d4 b5c7 "
         "e8d7 c7e8 c1b3 e8c7 d4c6 c7b5 c6b8 b5a3 b8a6 a3b1 a6b8 b1c3 b8c6 c3d5 c6d4 d5e7 d1c3 e7c8 d2d1n c8a7 f1e3 "
         "a7c8 d4f3"},
        {"8/p5p1/p3K1Pp/P1k4P/5P2/8/8/8 b - - 4 98", true,
         "mate: c5c6 f4f5 c6b7 e6d5 b7a8 d5c4 a8b8 c4b3 b8a8 b3a2 a8b8 a2a1 b8b7 f5f6 g7f6 g6g7 f6f5 g7g8n f5f4 g8e7 "
         "f4f3 e7c8 f3f2 c8a7 f2f1n a7c8 f1e3 c8a7 e3d5 a7b5 a6b5 a5a6 b7a6 a1a2 b5b4 a2b3 d5c7 b3a4 b4b3 a4b4 b3b2 "
         "b4c5 b2b1n c5c6 c7e6 c6d7 e6d4 d7c8 b1a3 c8b8 a3b5 b8a8 a6a5 a8b8 a5a4 b8a8 a4a3 a8b7 b5a7 b7a6 a7c8 a6a5 "
         "c8a7 a5b6 a7c6 b6c7 a3b2 c7d6 c6b8 d6c5 b8d7 c5b4 d7f8 b4a5 f8e6 a5a4 b2c2 a4a3 e6g7 a3a2 g7h5 a2a3 h5g7 "
         "a3a4 h6h5 a4a5 h5h4 a5a6 h4h3 a6a7 h3h2 a7a8 h2h1n a8b8 g7e6 b8a8 h1g3 a8b8 g3f5 b8c8 c2b2 c8b7 e6f8 b7a6 "
         "f8d7 a6a5 d7b8 a5a4 b2c3 a4a3 f5e7 a3a2 c3d3 a2a1 d3c2 a1a2 b8c6 a2a3 e7f5 a3a2 c6b4 a2a1 d4b3"},
        {"r4b1r/ppp2kpp/4bn2/8/5B2/3B4/PPP2PPP/R2QK2R w KQ - 1 11", false,
         "mate: a2a3 a7a5 b2b3 a5a4 c2c3 b7b5 f2f3 b5b4 g2g3 c7c5 h2h3 c5c4 a3b4 a4a3 b3c4 a3a2 g3g4 g7g5 h3h4 h7h5 "
         "b4b5 f6e4 f3e4 e6d5 c4c5 d5b3 c3c4 b3c2 e4e5 c2b1 g4h5 g5g4 b5b6 g4g3 c5c6 g3g2 c4c5 g2g1n e5e6 f7f6 h5h6 "
         "g1e2 h4h5 e2c1 b6b7 c1e2 c6c7 e2c1 c5c6 c1e2 e6e7 e2c1 h6h7 c1e2 h5h6 e2c1 b7a8n c1e2 c7c8n e2c1 c6c7 c1e2 "
         "e7e8n f6e6 a8b6 e2c1 b6a4 c1e2 a4b2 e2c1 b2c4 c1e2 c4d2 e2c1 d2b1 c1e2 b1d2 e2c1 d2f1 c1e2 f1h2 e2c1 h2g4 "
         "c1e2 g4f2 e2c3 f2h3 c3e4 h3g1 e4d2 g1f3 d2b1 f3e5 b1d2 e5c4 d2e4 c4b2 e4f6 b2a4 f6g8 h7g8n f8a3 h6h7 a3c1 "
         "a4b2 c1d2 f4d2 e6d5 b2c4 d5d4 c4e5 d4c5 c8b6 c5d4 c7c8n d4c5 b6c4 c5d4 c4b2 d4e5 b2c4 e5d5 c8b6 d5c5 b6d7 "
         "c5b5 c4a5"},
        {"7r/pppk1ppp/5p2/8/1b6/4P3/1PP1K1PP/8 w - - 4 18", false,
         "mate: b2b3 f6f5 c2c3 f5f4 g2g3 f4f3 e2d1 f3f2 h2h3 f2f1n c3b4 a7a5 e3e4 a5a4 b3a4 b7b5 g3g4 c7c5 h3h4 c5c4 "
         "a4a5 c4c3 e4e5 c3c2 d1c1 f1d2 g4g5 f7f5 h4h5 f5f4 a5a6 f4f3 e5e6 d7c6 g5g6 f3f2 h5h6 f2f1n a6a7 f1h2 e6e7 "
         "d2b1 g6h7 g7g5 a7a8n g5g4 e7e8n g4g3 a8b6 g3g2 b6d5 g2g1n e8f6 b1d2 d5c3 g1e2 c3e2 d2b1 e2c3 b1d2 c3b1 d2b3 "
         "c1b2 c2c1n b1c3 c1a2 c3b1 a2b4 b1d2 h2f3 d2b1 b3a1 b1c3 a1c2 c3b1 c2d4 b1d2 f3e5 d2b1 b4a2 b1c3 b5b4 c3a2 "
         "b4b3 a2c3 d4c2 c3d5 c2a1 b2a1 b3b2 a1a2 b2b1n a2b1 e5d3 b1a2 d3c1 a2a3 c1a2 d5c3 a2b4 c3b1 b4a6 b1d2 a6b8 "
         "d2b1 b8d7 b1c3 d7c5 c3d5 c5b3 a3b3 h8a8 h7h8n a8a1 h6h7 a1b1 b3a4 b1c1 h8g6 c1b1 h7h8n b1c1 g6f4 c6d6 a4b5 "
         "c1a1 h8f7"},
        {"2k4r/ppp3pp/8/3p4/1B6/5N2/1PP2PPP/1K6 w - - 0 20", false,
         "mate: b2b3 d5d4 c2c3 d4c3 g2g3 c3c2 b1b2 c2c1n h2h3 a7a5 g3g4 a5a4 b3a4 b7b5 h3h4 c7c5 a4a5 c5c4 g4g5 c4c3 "
         "b4c3 b5b4 h4h5 b4b3 a5a6 g7g6 h5g6 h7h5 a6a7 h5h4 g6g7 h4h3 g5g6 h3h2 a7a8n h2h1n g7g8n c1a2 g6g7 h1f2 g7h8n "
         "a2c1 f3e5 c1a2 e5d3 a2c3 d3c1 f2d3 c1d3 c3b1 d3b4 b1d2 b4a2 d2f3 a2c1 f3d4 c1a2 d4c2 a2c3 c2a1 c3d5 a1c2 "
         "d5e3 c2b4 e3d1 b4a6 d1f2 a6b8 f2d1 b8c6 d1c3 c6b4 c3d5 b4a2 a8b6 c8b7 d5c3 a2b4 c3b1 b4a6 b1d2 a6b8 d2b1 "
         "b8c6 b1c3 c6d4 c3d5 d4c2 g8f6 c2a1 h8g6 a1c2 d5c3 c2b4 c3b1 b4a6 b1d2 a6b8 d2b1 b8c6 b1c3 c6d4 c3d5 d4e2 "
         "g6f4 e2c1 b2c1 b3b2 c1b2 b7a6 b2a3 a6a7 b6c4 a7a8 c4e3 a8a7 a3a4 a7b7 a4a5 b7c8 a5a6 c8b8 e3c4 b8a8 c4b6 "
         "a8b8 f6d7"},
        {"8/p4pp1/p6p/P1p1k3/8/4KP1P/6P1/8 w - - 0 33", false,
         "mate: g2g3 c5c4 f3f4 e5d5 g3g4 c4c3 h3h4 c3c2 f4f5 c2c1n g4g5 h6h5 f5f6 g7g6 e3d2 c1a2 d2d1 a2c1 d1c1 d5c4 "
         "c1b1 c4b5 b1c1 b5c6 c1d1 c6b7 d1c1 b7a8 c1d2 a8b7 d2c3 b7c6 c3c4 c6d7 c4c5 d7e6 c5c6 e6e5 c6b7 e5d4 b7a6 "
         "d4c3 a6a7 c3b2 a5a6 b2a1 a7b7 a1b1 a6a7 b1a1 a7a8n a1b1 a8b6 b1c1 b6d5 c1d2 d5c3 d2c3 b7a6 c3c4 a6a5 c4c5 "
         "a5a4 c5b6 a4a3 b6a7 a3b4 a7a6 b4c5 a6a5 c5c6 a5a6 c6d6 a6a7 d6e7 a7a8 e7f7 a8a7 f7e6 a7a6 f6f7 a6a5 f7f8n "
         "a5a4 f8g6 a4a3 g6f4 a3a2 g5g6 a2a1 g6g7 a1b1 g7g8n b1a1 f4d5 a1b1 g8f6 b1a1 f6h5 a1b1 h5f4 b1a1 h4h5 a1b1 "
         "h5h6 b1a1 h6h7 a1b1 h7h8n b1a1 h8g6 a1b1 g6e7 b1a1 e6d6 a1b1 d6c6 b1a1 c6b7 a1a2 f4e2 a2a3 e2c1 a3a4 d5c3 "
         "a4a5 e7c6"},
        {"8/1p6/7p/p2pk3/8/2P1K2P/2P3P1/8 w - - 0 34", false,
         "mate: g2g3 a5a4 c3c4 a4a3 c2c3 a3a2 g3g4 a2a1n h3h4 d5c4 g4g5 h6h5 g5g6 b7b5 g6g7 b5b4 c3b4 c4c3 b4b5 c3c2 "
         "b5b6 c2c1n b6b7 a1c2 e3d2 c1a2 b7b8n a2c1 g7g8n c1a2 b8a6 a2c1 a6b4 c1a2 b4a2 c2a1 a2c3 a1c2 c3b1 c2b4 b1a3 "
         "b4a6 a3b1 a6c5 b1c3 c5b3 d2d3 b3a1 c3d5 a1c2 d5c3 c2b4 d3d2 b4a6 c3d1 a6b8 d1b2 e5d5 b2d1 b8a6 d1c3 d5c4 "
         "c3d5 a6b4 d5b4 c4b3 b4d5 b3a2 g8f6 a2a1 f6h5 a1b1 h5f4 b1a1 h4h5 a1b1 h5h6 b1a1 h6h7 a1b1 h7h8n b1a1 h8g6 "
         "a1b1 g6e7 b1a1 d2c3 a1b1 c3b4 b1a1 b4a5 a1b1 a5a6 b1a1 a6b7 a1a2 f4e2 a2a3 e2c1 a3a4 c1a2 a4a3 a2b4 a3a4 "
         "b4c2 a4a5 b7c6 a5a6 c2a1 a6a7 c6d6 a7a8 d6c7 a8a7 a1c2 a7a6 c2e3 a6a7 e7c6 a7a8 d5b6"},
        {"3k3r/ppp2ppp/5p2/8/1b6/4P3/1PPK2PP/8 w - - 2 17", false,
         "mate: c2c3 f6f5 b2b3 f5f4 g2g3 f4f3 h2h3 f3f2 e3e4 f2f1n d2c1 a7a5 c3b4 a5a4 b3a4 b7b5 g3g4 c7c5 h3h4 c5c4 "
         "a4a5 c4c3 e4e5 c3c2 g4g5 f7f5 h4h5 f5f4 a5a6 f4f3 e5e6 f3f2 g5g6 h7h6 a6a7 f1d2 e6e7 d8c7 a7a8n c7c6 e7e8n "
         "f2f1n a8b6 f1h2 b6a4 d2b1 a4c3 b1d2 c3b1 d2b3 c1b2 c2c1n e8f6 c1a2 b1d2 a2b4 d2b1 h2f1 b1c3 f1d2 c3b1 d2f3 "
         "b1d2 b3d4 d2b1 f3e1 b1c3 e1c2 c3b1 b4a6 b1d2 c2b4 d2b1 b4a2 b1c3 b5b4 c3a2 b4b3 a2c3 d4c2 c3d5 c2a1 b2a1 "
         "b3b2 a1a2 b2b1n a2b1 a6b4 d5b4 c6b5 b4d5 h8h7 g6h7 g7g5 h7h8n g5g4 f6g4 b5a4 g4e3 a4a3 h8g6 a3b3 g6f4 b3a3 "
         "b1c2 a3a2 c2c3 a2a1 c3b4 a1b1 b4a5 b1a1 a5a6 a1b1 a6b7 b1a2 e3d1 a2a3 d1f2 a3a4 f2d3 a4a3 d3b4 a3a4 d5c3 "
         "a4a5 b4c6"},
        {"8/p5p1/p5Pp/Pk2K2P/5P2/8/8/8 b - - 2 97", true,
         "mate: b5c6 f4f5 c6b7 e5d4 b7a8 d4c3 a8b8 c3b2 b8a8 b2a1 a8b7 f5f6 g7f6 g6g7 f6f5 g7g8n f5f4 g8e7 f4f3 e7c8 "
         "f3f2 c8a7 f2f1n a7c8 f1e3 c8a7 e3d5 a7b5 a6b5 a5a6 b7a6 a1a2 b5b4 a2b3 d5c7 b3a4 b4b3 a4b4 b3b2 b4c5 b2b1n "
         "c5c6 c7e6 c6d7 e6d4 d7c8 b1a3 c8b8 a3b5 b8a8 a6a5 a8b8 a5a4 b8a8 a4a3 a8b7 b5a7 b7a6 a7c8 a6a5 c8a7 a5b6 "
         "a7c6 b6c7 a3b2 c7d6 c6b8 d6c5 b8d7 c5b4 d7f8 b4a5 f8e6 a5a4 b2c2 a4a3 e6g7 a3a2 g7h5 a2a3 h5g7 a3a4 h6h5 "
         "a4a5 h5h4 a5a6 h4h3 a6a7 h3h2 a7a8 h2h1n a8b8 g7e6 b8a8 h1g3 a8b8 g3f5 b8c8 c2b2 c8d7 f5e7 d7d6 e7c8 d6d5 "
         "c8a7 d5d6 a7c6 d6d5 c6b8 d5c4 b2a3 c4c3 a3a4 c3b2 b8a6 b2a1 a6c7 a1b2 c7b5 b2c1 a4a3 c1b1 e6c5 b1a1 c5b3 "
         "a1b1 b5c3"},
        {"2k5/ppp2ppp/5n2/8/3P4/8/4KPPP/R6R b - - 0 18", true,
         "mate: a7a6 d4d5 b7b6 d5d6 c7c6 d6d7 f6d7 f2f4 f7f6 f4f5 g7g6 f5g6 h7g6 g2g4 a6a5 g4g5 b6b5 h2h4 c6c5 h4h5 "
         "f6f5 h5h6 a5a4 h6h7 b5b4 h7h8n c5c4 h8f7 f5f4 f7d8 a4a3 d8b7 b4b3 b7d8 c4c3 d8b7 f4f3 e2d3 a3a2 b7d8 b3b2 "
         "d8b7 c3c2 b7d8 f3f2 d8b7 b2a1n b7d8 c2c1n d3c4 f2f1n d8b7 d7b8 b7d8 b8c6 d8b7 c6d8 b7d6 c8b8 d6b5 d8b7 b5a3 "
         "b7d8 a3c2 d8c6 c2b4 c6b4 h1h8 b8a7 h8a8 a7a8 c4b5 b4c6 b5a6 c6d4 a6b6 a1b3 b6c7 a2a1n c7c8 a1c2 c8d8 c1e2 "
         "d8c8 f1e3 c8d8 e3f5 d8c8 a8a7 c8d8 a7a6 d8c8 a6a5 c8b8 a5a4 b8a8 a4a3 a8b8 a3b2 b8a7 f5e7 a7a6 d4c6 a6b5 "
         "e7c8 b5a4 e2c3"},
        {"8/pppk1ppp/5p2/8/1b5P/3Kr3/1PP3P1/8 w - - 0 20", false,
         "mate: d3e3 f6f5 b2b3 f5f4 e3e2 f4f3 g2f3 a7a5 c2c3 a5a4 b3a4 b7b5 c3b4 c7c5 f3f4 c5c4 a4a5 c4c3 f4f5 c3c2 "
         "h4h5 c2c1n e2d1 c1a2 a5a6 f7f6 h5h6 g7g5 a6a7 g5g4 a7a8n g4g3 a8b6 d7c6 b6a4 a2b4 a4b2 b4a6 b2d3 g3g2 d3b4 "
         "c6c5 b4d5 g2g1n d5f6 b5b4 f6d5 b4b3 f5f6 b3b2 f6f7 b2b1n f7f8n b1d2 d5c3 g1e2 c3b1 d2b3 b1d2 e2d4 d2b1 b3a1 "
         "b1c3 a1c2 c3b1 c2b4 b1d2 b4c6 d2b1 d4c2 b1c3 c2a1 c3d5 a1c2 d5e3 c2b4 e3f1 a6b8 f1d2 b4a6 d2b1 a6b4 b1c3 "
         "b4a2 c3a2 c6b4 a2c3 b4a2 c3a2 b8a6 a2c3 a6b4 c3d5 b4a2 f8e6 c5c4 e6f4 a2c1 d1c1 c4b3 c1d2 b3a2 d2c3 a2a1 "
         "c3b4 a1b1 b4a5 b1a1 a5a6 a1b1 a6b7 b1a2 f4e2 a2a3 e2c1 a3a4 c1a2 a4a3 a2b4 a3a4 d5c3 a4a5 b4c6"},
        {"8/Rp3kpp/5n2/8/8/2PQ4/5PPP/4K2R b K - 0 17", true,
         "mate: g7g6 c3c4 h7h6 c4c5 g6g5 c5c6 h6h5 c6b7 g5g4 b7b8n f6d7 f2f4 h5h4 f4f5 g4g3 f5f6 h4h3 b8d7 g3h2 g2g4 "
         "f7e6 f6f7 e6f7 g4g5 f7e6 d7b8 e6e5 b8d7 e5f4 d7b6 f4e5 b6d5 e5d6 d5c3 d6c6 c3b1 c6b6 e1d2 b6a7 g5g6 a7b6 "
         "g6g7 b6a5 g7g8n a5a4 g8e7 a4a5 e7d5 a5a4 d5b4 a4b4 b1c3 b4a3 c3b5 a3b2 b5a3 b2a2 a3b1 a2b2 h1c1 h2h1n b1a3 "
         "h3h2 a3b5 h1g3 b5a7 h2h1n a7c8 g3f5 c8a7 f5e7 a7b5 e7c8 b5a3 c8a7 a3b5 a7c6 b5a7 c6a7 c1c8 a7c8 d3d8 c8a7 "
         "d8a8 a7c6 a8b8 c6b8 d2d3 b8c6 d3c4 c6d4 c4c5 h1g3 c5b6 g3f5 b6a5 f5e7 a5a4 b2c3 a4a3 e7c8 a3a2 c3b4 a2a1 "
         "b4b3 a1b1 c8a7 b1c1 a7b5 c1b1 b5a3 b1a1 d4c2"},
        {"8/p1p2pp1/p6p/P2k4/8/5P1P/4K1P1/8 w - - 3 31", false,
         "mate: g2g3 h6h5 f3f4 h5h4 g3g4 c7c5 f4f5 c5c4 g4g5 c4c3 f5f6 c3c2 g5g6 c2c1n e2d1 c1a2 f6g7 f7f5 g7g8n f5f4 "
         "g6g7 f4f3 g8f6 d5c4 g7g8n f3f2 f6e4 f2f1n e4c3 f1d2 c3b1 a2b4 b1d2 c4c3 d2b1 c3b2 b1c3 b4a2 c3a2 b2a1 a2c3 "
         "a1b2 c3b1 b2b3 b1d2 b3a4 d2b1 a4b4 b1c3 b4a3 c3d5 a3a2 g8f6 a2a1 d1c2 a1a2 d5c3 a2a3 c3b1 a3a4 b1d2 a4a5 "
         "d2b1 a5a4 b1c3 a4a3 c3d5 a6a5 c2c3 a5a4 c3c4 a7a5 c4b5 a3a2 b5a4 a2a1 a4a5 a1b1 a5a6 b1a1 a6b7 a1a2 d5c3 "
         "a2a3 c3b1 a3a4 b1d2 a4a5 d2b1 a5b4 b1c3 b4b3 c3d5 b3a4 d5c3 a4a5 b7c6 a5a6 c3b1 a6a7 c6b5 a7a8 b5a6 a8b8 "
         "b1c3 b8c7 c3d5 c7b8 f6d7 b8a8 d5b6"},
        {"r3k3/ppp2pp1/5R2/3pp3/8/P7/1PPBN1PK/R2Q4 b q - 0 15", true,
         "mate: a7a6 a3a4 b7b6 a4a5 c7c6 b2b4 g7f6 b4b5 a6b5 a5a6 c6c5 a6a7 f6f5 c2c4 f7f6 g2g4 b5b4 g4g5 b6b5 g5g6 "
         "b5c4 g6g7 d5d4 g7g8n e5e4 g8e7 f5f4 e7c8 f6f5 c8e7 b4b3 e7c8 c4c3 c8e7 c5c4 e7c8 d4d3 c8e7 e4e3 e7c8 f4f3 "
         "c8e7 f5f4 e7c8 b3b2 c8e7 c3c2 e7c8 c4c3 c8e7 c3d2 e7c8 d3e2 c8e7 f3f2 e7c8 f4f3 c8e7 b2a1n e7c8 c2c1n c8e7 "
         "e2d1n e7c8 e3e2 c8e7 e2e1n e7c8 f2f1n h2h3 f3f2 c8e7 a1b3 e7c8 b3a5 c8e7 a5b7 e7c8 b7d8 c8e7 d8f7 e7c8 f7d6 "
         "c8e7 d6c8 e7d5 c8a7 d5c7 e8d7 c7e8 a7c6 e8c7 c6b8 c7b5 b8a6 b5a3 a6b8 a3c4 b8c6 c4b6 d7d6 b6c8 a8c8 h3g4 "
         "c6b8 g4f5 b8d7 f5e4 d7b8 e4d4 b8c6 d4c4 c6d4 c4b4 c1b3 b4a4 d1c3 a4b4 d2d1n b4a3 c3b5 a3a4 d1c3 a4b4 c3e2 "
         "b4a4 c8c4"},
        {"r3k1nr/p1p2ppp/pn6/8/4p3/1b6/P1PB1PPP/R3K2R w Kkq - 0 13", false,
         "mate: a2a3 e4e3 c2b3 e3e2 f2f3 a6a5 g2g3 a5a4 h2h3 a7a5 b3a4 c7c5 f3f4 c5c4 g3g4 c4c3 h3h4 c3c2 f4f5 c2c1n "
         "g4g5 f7f6 h4h5 g7g6 f5g6 f6f5 h5h6 f5f4 g6g7 f4f3 g5g6 f3f2 e1f2 e2e1n g6h7 c1a2 g7h8n e1c2 h7g8n a2c1 h6h7 "
         "c1a2 g8f6 e8e7 f6e4 a2c1 e4c3 c1a2 c3b1 a2c1 h8g6 e7d6 h7h8n c1a2 b1c3 a2c3 g6f4 c2e3 f4e2 c3e4 f2e1 e3g4 "
         "e2c1 e4f2 c1d3 f2d1 d3e5 d1b2 e5g4 b2d1 g4f2 d1f2 h8g6 f2d1 g6e5 d1b2 d2a5 b2d1 e5d3 d1f2 d3c1 f2e4 c1a2 "
         "e4f6 a2c1 b6c4 c1d3 c4b2 d3b2 f6e4 b2d3 e4d2 d3e5 d2b1 a1b1 a8a6 e1d2 a6b6 a5b6 d6d5 a4a5 d5e4 a3a4 e4f4 "
         "a5a6 f4g3 a4a5 g3g2 a6a7 g2g3 a5a6 g3g2 a7a8n g2g3 a6a7 g3g2 b1g1"},
        {"2k5/r1p1bppp/8/8/4Kp2/8/1PP2PPP/3r4 w - - 0 19", false,
         "mate: b2b3 f4f3 c2c3 c7c5 g2f3 c5c4 h2h3 f7f5 e4e3 f5f4 e3e2 c8b7 b3b4 g7g5 h3h4 g5g4 f3g4 f4f3 e2d1 h7h5 "
         "b4b5 e7a3 g4g5 a3c1 b5b6 c1b2 g5g6 b2a1 b6a7 a1b2 g6g7 b2a1 a7a8n a1b2 g7g8n b2a1 a8b6 a1b2 b6c4 b2a1 c4e3 "
         "a1b2 c3c4 b2a1 c4c5 a1b2 c5c6 b7a6 c6c7 b2a1 c7c8n a1b2 e3d5 b2a1 c8b6 a1b2 g8f6 b2a1 f6h5 a1b2 h5f4 b2a1 "
         "h4h5 a1b2 h5h6 b2a1 h6h7 a1b2 h7h8n b2a1 h8g6 a1b2 g6e7 b2a1 d1c2 a1b2 c2b2 a6a5 b2a3 a5a6 f4e2 a6a7 e2c3 "
         "a7a6 a3a4 a6a7 b6c8 a7a8 a4a5 a8b8 a5a6 b8a8 c8b6 a8b8 e7c6"},
        {"8/5ppp/p3k3/8/4P2P/2K5/6P1/8 b - - 1 28", true,
         "mate: f7f6 e4e5 g7g6 h4h5 h7h6 g2g4 a6a5 g4g5 f6e5 c3c4 g6h5 g5g6 a5a4 g6g7 e5e4 g7g8n h5h4 g8e7 h6h5 e7c8 "
         "a4a3 c8a7 e4e3 a7c8 h4h3 c8a7 h5h4 a7c8 a3a2 c8a7 e3e2 a7c8 h3h2 c8a7 h4h3 a7c8 a2a1n c8a7 e2e1n a7c8 h2h1n "
         "c8a7 h3h2 a7c8 a1b3 c8a7 b3a5 c4b5 a5b7 a7c8 b7d8 c8a7 d8f7 b5a4 f7h8 a7b5 h8f7 b5c7 e6e5 c7a8 f7d8 a8c7 "
         "d8b7 c7b5 b7d8 b5a7 d8c6 a7c8 c6d4 c8a7 d4e6 a7b5 e6f8 b5a3 f8d7 a3b1 d7b8 b1a3 b8c6 a3b5 c6d4 b5c7 e1f3 "
         "c7a8 h1g3 a8c7 h2h1n c7a8 g3f5 a8c7 f5e7 c7b5 e7c8 b5a3 c8a7 a3b5 a7c6 b5a7 c6a7 a4a5 a7c6 a5a6 h1g3 a6b7 "
         "g3f5 b7a6 c6b8 a6a5 b8d7 a5a4 d7b8 a4b4 b8c6 b4a3 c6d8 a3a2 e5d6 a2a1 d6d5 a1b2 d5c4 b2c1 c4b3 c1b1 f3d2 "
         "b1a1 d4c2"},
        {"8/1p6/7p/4k2P/2p3P1/p3K3/2P5/8 b - - 0 37", true,
         "mate: b7b6 g4g5 b6b5 g5g6 b5b4 g6g7 b4b3 g7g8n c4c3 c2b3 a3a2 b3b4 c3c2 b4b5 a2a1n b5b6 c2c1n b6b7 a1b3 "
         "b7b8n b3d4 b8d7 e5d6 g8e7 d4c6 d7b6 c6b8 e7d5 b8d7 b6a4 d7b8 d5c7 b8c6 c7a8 c6d4 a8c7 d4e6 c7b5 d6d7 b5a3 "
         "e6d8 a4c3 d8b7 a3b1 b7d8 c3b5 d8c6 b5a7 c6a7 b1a3 a7c6 a3b5 c6d4 b5a7 c1b3 a7c8 d7c8 e3e4 c8b7 e4d5 b7a6 "
         "d5d6 a6a5 d6c7 a5a4 c7b8 a4a3 b8a8 a3b2 a8a7 d4c6 a7a6 c6b8 a6b5 b8d7 b5a4 d7b8 a4b4 b8c6 b4b5 c6d4 b5a4 "
         "b2c3 a4a3 c3c2 a3a2 b3c1 a2a1 d4b3"},
        {"2k5/2p1bppp/8/8/1r3K2/8/2P2PPP/3r4 w - - 0 21", false,
         "mate: c2c4 c7c5 f2f3 f7f5 g2g3 g7g5 f4e3 f5f4 g3f4 g5g4 h2h3 g4g3 h3h4 g3g2 f4f5 g2g1n f3f4 h7h5 f5f6 g1e2 "
         "f4f5 e2c1 f6e7 c1a2 f5f6 a2c1 f6f7 c1a2 e7e8n a2c1 f7f8n c1a2 e8d6 c8c7 d6e4 a2c1 e4c3 c1a2 c3b1 c7b7 b1d2 "
         "b7a8 d2b1 a2c1 b1c3 c1a2 c3d1 a2c1 d1c3 c1a2 c3a2 b4b1 a2c3 b1a1 c3d5 a1b1 f8e6 b1a1 e6f4 a1b1 f4h5 b1a1 "
         "h5f4 a1b1 h4h5 b1a1 h5h6 a1b1 h6h7 b1a1 h7h8n a1b1 h8g6 b1c1 g6e7 c1b1 e3e4 b1b4 d5b4 a8a7 e4d5 a7b7 d5c5 "
         "b7a7 b4d5 a7a6 c5c6 a6a5 c4c5 a5a4 c6b7 a4a3 c5c6 a3a2 c6c7 a2a1 c7c8n a1b1 c8b6 b1a2 f4e2 a2a3 d5c3 a3b4 "
         "e2c1 b4a5 e7c6"},
        {"8/p5p1/p5Pp/P4K1P/3k1P2/8/8/8 b - - 6 99", true,
         "mate: d4c5 f5e6 c5c6 e6e5 c6b7 e5d4 b7a8 d4c3 a8b8 c3b2 b8c8 b2a1 c8c7 f4f5 c7d6 f5f6 g7f6 g6g7 f6f5 g7g8n "
         "f5f4 g8e7 f4f3 e7c8 d6c5 c8a7 f3f2 a7c8 f2f1n c8a7 f1e3 a7c8 e3f5 c8a7 f5e7 a7b5 a6b5 a5a6 b5b4 a6a7 b4b3 "
         "a7a8n b3b2 a1a2 b2b1n a8c7 e7c8 c7b5 c8a7 b5c7 a7c6 c7a8 c6d4 a8c7 d4e6 c7b5 e6d8 b5a3 d8b7 a3b1 b7d8 b1a3 "
         "d8c6 a3b5 c6d4 b5a7 c5b4 a7c8 b4c3 c8a7 d4c6 a7b5 c3b4 b5a3 c6b8 a3b1 b8d7 a2a1 d7b8 b1a3 b8c6 a3b5 c6d4 "
         "b5a7 b4a3 a7b5 a3a4 b5a3 d4c6 a3b1 c6d4 b1c3 a4b3 c3b1 d4c2"},
        {"8/p1pk1pp1/p6p/P7/8/3K1P1P/6P1/8 b - - 0 29", true,
         "mate: c7c6 f3f4 f7f6 f4f5 g7g6 h3h4 c6c5 h4h5 g6f5 g2g4 c5c4 d3d4 f5f4 g4g5 f6f5 g5g6 c4c3 g6g7 f4f3 g7g8n "
         "f5f4 g8e7 c3c2 e7c8 f3f2 c8a7 f4f3 a7c8 c2c1n c8a7 f2f1n a7c8 f3f2 c8a7 c1b3 d4d5 b3a5 a7c8 a5b7 c8a7 a6a5 "
         "a7c8 a5a4 c8a7 a4a3 a7c8 a3a2 c8a7 a2a1n a7c8 b7d8 c8a7 d8f7 a7c8 f7d6 c8a7 d6c8 a7b5 c8a7 b5c7 a7b5 c7a8 "
         "a1b3 a8c7 b5a7 c7b5 a7c8 b5a3 c8a7 a3c4 a7c6 c4d6 c6d4 d6c8 f1e3 d5e5 f2f1n c8a7 d4e6 a7b5 e6d8 b5a3 d8b7 "
         "a3b1 b7d8 b1c3 d8c6 e5f6 c6d4 c3b5 d4b5 f6f7 b5d4 f7f8 e3f5 f8g8 f1e3 g8f8 e3c2 f8g8 d7c6 g8f8 c6b5 f8e8 "
         "b5a4 e8d8 a4a3 d8c8 a3b2 c8b7 f5e7 b7a6 d4c6 a6b5 e7c8 b5a4 b2b1 a4b3 c2d4 b3a4 c8a7 a4a3 b1c2 a3a2 c6b4 "
         "a2a1 d4b3"},
        {"1n1k1b1r/rpp2ppp/8/4p3/4P3/2N5/1PP2PPP/2B1KB1R w K - 0 10", false,
         "mate: b2b3 b7b5 f2f3 b5b4 g2g3 c7c5 h2h3 c5c4 b3c4 b4b3 c2b3 f7f5 b3b4 f5f4 g3f4 g7g5 h3h4 g5g4 f3g4 h7h5 "
         "b4b5 b8a6 c4c5 a6b4 f4e5 b4a2 g4g5 a2c3 b5b6 c3b1 c5c6 b1d2 e5e6 d2b1 e4e5 b1d2 g5g6 d2b1 b6a7 b1d2 c6c7 "
         "d8e7 g6g7 d2b1 a7a8n b1d2 c7c8n e7d8 e6e7 d8d7 e5e6 d7c6 e7e8n d2b1 e6e7 b1d2 e7f8n d2b1 g7g8n b1d2 a8b6 "
         "d2b1 b6a4 b1d2 a4b2 d2b1 b2d1 b1d2 d1c3 d2e4 c3b1 e4d2 b1d2 h8h6 d2f3 h6d6 c8b6 d6d1 e1d1 c6c5 b6c4 c5b4 "
         "c4e5 b4b3 e8d6 b3a2 d6c4 a2a1 f8g6 a1b1 g8f6 b1a1 f6g4 a1b1 d1d2 b1a1 d2c3 a1b1 c3d4 b1c2 d4e3 c2c3 e3e4 "
         "c3c2 e4f5 c2b1 f5f6 b1a2 f6g7 a2b3 f3e1 b3c3 c4b2 c3d4 e1f3 d4c5 b2d3 c5d6 g4f6 d6e6 f6h5 e6d5 h5f6 d5e6 "
         "h4h5 e6f5 f3d4"},
        {"7r/3k1ppp/2p2p2/2b5/8/8/1r3PPP/3K4 w - - 0 19", false,
         "mate: f2f3 f6f5 g2g3 f5f4 h2h3 f7f5 g3f4 g7g5 h3h4 g5g4 f3g4 h7h5 g4f5 c5g1 f5f6 c6c5 f4f5 c5c4 f6f7 c4c3 "
         "f5f6 c3c2 d1c1 g1f2 f7f8n d7c6 f6f7 f2e1 f8e6 e1d2 c1b2 c2c1n f7f8n c1a2 e6d4 c6c5 d4c2 a2c1 c2e3 c1a2 e3d1 "
         "a2b4 d1f2 b4a6 f2d1 a6c7 d1c3 c7b5 c3b5 d2c1 b2c1 h8h6 b5c3 h6a6 c3d5 a6a1 c1b2 a1b1 b2b1 c5c4 f8e6 c4b3 "
         "e6f4 b3a3 f4h5 a3b3 h5f4 b3a3 h4h5 a3b3 h5h6 b3a3 h6h7 a3b3 h7h8n b3a3 h8g6 a3b3 g6e7 b3a3 b1c2 a3a2 c2c3 "
         "a2a1 c3b4 a1b1 b4a5 b1a1 a5a6 a1a2 f4e2 a2a3 e2c1 a3a4 c1a2 a4a3 a2c3 a3b2 a6b7 b2a3 c3b1 a3a4 b1d2 a4a5 "
         "d2b1 a5b5 b1c3 b5a5 e7c6"},
        {"2k4r/ppp2ppp/8/3RP3/1B6/5N2/1PP2PPP/2K5 w - - 1 18", false,
         "mate: b2b3 a7a5 c2c3 a5a4 g2g3 a4a3 h2h3 a3a2 c3c4 a2a1n g3g4 b7b5 h3h4 c7c5 c4b5 c5c4 b3c4 f7f5 c4c5 f5f4 "
         "g4g5 g7g6 h4h5 h7h6 b5b6 a1c2 c5c6 c2a1 e5e6 a1c2 g5h6 g6g5 b6b7 c8c7 e6e7 g5g4 h6h7 g4g3 f2g3 c2a1 g3f4 "
         "a1c2 f4f5 c2a1 f5f6 a1c2 h5h6 c2a1 f6f7 a1c2 b7b8n c2a1 e7e8n c7b6 c6c7 a1c2 c7c8n b6b7 f7f8n c2a1 f3e1 a1c2 "
         "e1c2 h8g8 h7g8n b7a8 h6h7 a8b7 h7h8n b7a8 c2a1 a8b7 a1b3 b7a8 b3d2 a8b7 d2b1 b7a8 b1a3 a8b7 a3c4 b7a8 c4e5 "
         "a8b7 e5d3 b7c8 d3e5 c8b7 b8c6 b7a8 e8f6 a8b7 e5d3 b7c6 d3e5 c6b6 f6g4 b6a6 f8g6 a6b6 g4f2 b6c7 f2d3 c7b6 "
         "g8f6 b6a6 f6g4 a6b6 d3e1 b6c7 e1d3 c7b7 h8f7 b7a6 c1b2 a6b6 d3c1 b6c7 c1d3 c7b7 b2c3 b7b6 c3d4 b6c7 f7d6 "
         "c7d8 b4a5"},
        {"8/2p3p1/8/3qk3/8/8/1p2K3/8 w - - 0 42", true,
         "mate: e2e3 c7c6 e3e2 g7g6 e2e3 c6c5 e3e2 g6g5 e2e3 c5c4 e3e2 g5g4 e2e3 c4c3 e3e2 g4g3 e2e3 c3c2 e3e2 g3g2 "
         "e2e3 b2b1n e3e2 c2c1n e2e3 g2g1n e3f2 b1a3 f2e3 a3b5 e3f2 b5d4 f2e3 c1b3 e3d3 d4c6 d3c3 c6b8 c3b2 b8c6 b2a3 "
         "c6d4 a3a4 g1f3 a4a3 d4c6 a3a2 b3a5 a2a1 c6d4 a1b2 a5c6 b2a3 d5b3"},
        {"8/8/8/8/2k2K1p/7P/8/8 b - - 101 99", true,
         "mate: c4b5 f4e5 b5a6 e5d4 a6a7 d4c3 a7a8 c3b2 a8a7 b2a3 a7b6 a3a4 b6c5 a4a5 c5c4 a5a6 c4c3 a6a5 c3d3 a5a4 "
         "d3e4 a4a3 e4f4 a3a2 f4g3 a2a1 g3h3 a1a2 h3g4 a2a3 h4h3 a3a4 h3h2 a4a5 h2h1r a5a6 g4f5 a6a7 f5e5 a7a8 e5d4 "
         "a8b8 d4c3 b8a8 c3b2 a8a7 h1h8 a7a6 h8a8 a6b5 a8b8 b5a4 b2c3 a4a3 b8a8"},
        {"r1bqkbnr/p1p2ppp/pn2p3/8/3PpN2/1P6/P1PN1PPP/R1BQK2R b KQkq - 0 7", true,
         "mate: c7c6 d4d5 f7f6 d5d6 g7g6 d6d7 b6d7 b3b4 h7h6 b4b5 a6a5 b5b6 a7a6 b6b7 c6c5 b7b8n e6e5 a2a4 f6f5 c2c4 "
         "g6g5 f2f3 h6h5 g2g4 e5f4 h2h4 f5g4 b8d7 g5h4 d7b8 e4e3 b8d7 g4f3 d7b8 h4h3 b8d7 h5h4 d7b8 e3d2 e1f2 h3h2 "
         "b8d7 h4h3 d7b8 d2c1n b8d7 g8e7 d7e5 e7g8 e5d7 g8f6 d7b8 f6e4 f2e1 f3f2 e1f1 f4f3 b8d7 e4d6 d7e5 d6b7 e5f3 "
         "b7d6 f3e5 d6c4 e5d7 c4d6 d7b8 c5c4 b8d7 c4c3 d7b8 c3c2 b8d7 c2d1n d7b8 d6e4 b8d7 e4d6 d7e5 d6b7 e5f3 b7d6 "
         "f3e5 d6e4 e5d7 e4g3"},
        {"3k3r/r1p1bppp/2p5/8/4Pp2/2N5/1PP1KPPP/3R4 b - - 3 14", true,
         "mate: e7d6 c3b1 f7f6 e4e5 g7g6 e5e6 h7h6 e6e7 d8d7 e7e8n c6c5 b2b4 c7c6 b4b5 c6b5 c2c4 f6f5 f2f3 g6g5 g2g4 "
         "h6h5 h2h4 b5b4 e8c7 f5g4 c7a8 g5h4 a8c7 b4b3 c7a8 g4f3 e2d3 h4h3 a8c7 h5h4 c7a8 b3b2 a8c7 f3f2 c7a8 f4f3 "
         "a8c7 h3h2 c7a8 h4h3 a8c7 f2f1n c7a8 f3f2 a8c7 h2h1n c7a8 h3h2 a8c7 f1e3 c7a8 f2f1n a8c7 e3d5 c7b5 d5c7 b5d4 "
         "c5d4 c4c5 c7e6 c5c6 d7c6 b1a3 b2b1n a3b5 b1a3 b5c7 e6c7 d1d2 c7e6 d2a2 a3b5 a2a6 a7a6 d3c4 d4d3 c4b3 d3d2 "
         "b3c4 d2d1n c4b3 e6d4 b3c4 d1c3 c4d3 c3e2 d3c4 f1e3 c4d3 e3f5 d3c4 h1g3 c4d3 h2h1n d3d2 c6c5 d2d1 c5b4 d1e1 "
         "b4a3 e1d2 d4c6 d2c2 c6b8 c2b1 b8d7 b1a1 d7f8 a1b1 f8e6 b1c2 e6d4 c2b1 b5c3 b1a1 d4b3"},
        {"8/5pp1/4k3/6p1/8/3q4/K7/2r5 b - - 13 39", true,
         "mate: f7f6 a2b2 g7g6 b2a2 f6f5 a2b2 f5f4 b2a2 g5g4 a2b2 g6g5 b2a2 f4f3 a2b2 g4g3 b2a2 g5g4 a2b2 f3f2 b2a2 "
         "g3g2 a2b2 g4g3 b2a2 f2f1n a2b2 g2g1n b2a2 g3g2 a2b2 f1e3 b2a2 e3f5 a2b2 f5d4 b2a2 g1f3 a2b2 g2g1n b2a2 g1e2 "
         "a2b2 d3b3"},
        {"8/8/8/3k4/8/5K2/2p5/8 w - - 0 55", true,
         "mate: f3e3 c2c1r e3f4 d5c4 f4e5 c4b5 e5d4 c1a1 d4c3 a1a8 c3b2 a8b8 b2a1 b5b4 a1a2 b4c3 a2a3 b8a8"},
        {"8/6Q1/8/2k5/1R6/2P5/5PPP/4K2R b K - 0 22", true, "unwinnable"},
        {"8/8/5Q2/8/4K3/2k5/8/8 b - - 70 79", false,
         "mate: c3b4 f6a1 b4b5 a1b1 b5a6 b1a1 a6b7 a1b1 b7a8 e4d5 a8a7 d5c6 a7a6 b1a1"},
        {"8/5pp1/8/3k4/6p1/3q4/8/K7 w - - 1 42", true,
         "mate: a1a2 f7f6 a2b2 g7g6 b2a2 f6f5 a2b2 g6g5 b2a2 f5f4 a2b2 f4f3 b2a2 g4g3 a2b2 g5g4 b2a2 f3f2 a2b2 g3g2 "
         "b2a2 g4g3 a2b2 f2f1n b2a2 g2g1n a2b2 g3g2 b2a2 f1e3 a2b2 e3f5 b2a2 f5d4 a2b2 g1f3 b2a2 g2g1n a2b2 g1e2 b2a1 "
         "d5c4 a1a2 c4c3 a2a3 d3a6"},
        {"r1bqkb1r/ppp2ppp/5n2/3p4/8/2NPB3/PPP2PPP/R2QKB1R w KQkq - 0 7", false,
         "mate: a2a3 d5d4 b2b3 a7a5 f2f3 a5a4 g2g3 b7b5 h2h3 b5b4 a3b4 a4a3 f3f4 a3a2 g3g4 c7c5 h3h4 c5c4 b3c4 g7g5 "
         "b4b5 h7h5 c4c5 f6e4 d3e4 d4d3 c2d3 f7f5 d3d4 c8a6 d4d5 a6b7 e4e5 b7a6 f4g5 f5f4 g4h5 f4f3 b5a6 f3f2 e3f2 "
         "f8d6 c5c6 d6a3 d5d6 a3c1 e5e6 c1b2 g5g6 b2c1 h5h6 c1b2 h4h5 b2c1 a6a7 c1b2 c6c7 b2c1 d6d7 e8e7 g6g7 c1b2 "
         "h6h7 b2c1 h5h6 c1b2 c7c8n e7f6 e6e7 b2c1 e7d8n c1b2 g7g8n f6e5 c3b1 b2c1 b1d2 c1b2 d2f3 e5e4 f3e5 b2c1 c8b6 "
         "c1b2 b6c4 b2c1 d8c6 c1b2 d7d8n b2c1 d8f7 c1b2 c4b2 a8b8 a7a8n b8b3 b2d3 b3b1 f7h8 b1c1 d3c1 e4f4 c1a2 f4e4 "
         "a2c1 e4f4 c1d3 f4e4 a8b6 e4f5 b6c4 f5e4 g8f6 e4f5 d3c1 f5f6 c1d3 f6f5 h8g6 f5e4 h7h8n e4d5 h6h7 d5e4 h8f7 "
         "e4d5 d3c5"},
        {"8/1pp2ppp/4k3/2b5/7P/p1K2P2/1PP5/8 w - - 0 29", false,
         "mate: b2a3 b7b5 a3a4 b5b4 c3b2 b4b3 c2b3 c7c6 b3b4 f7f5 f3f4 g7g5 a4a5 g5g4 b4b5 g4g3 h4h5 g3g2 a5a6 g2g1n "
         "b5b6 h7h6 a6a7 g1e2 b6b7 e2c1 a7a8n c1a2 b7b8n a2c1 a8b6 c1a2 b6a4 a2b4 a4c3 b4a2 c3a2 c5g1 a2c3 c6c5 c3d5 "
         "c5c4 b8a6 c4c3 d5c3 g1f2 c3d5 f2e1 a6b4 e1d2 b2a3 d2c1 a3a4 c1b2 a4a5 b2a1 a5a6 a1b2 a6b7 b2c3 d5c3 e6d6 "
         "b7a6 d6c7 c3b1 c7b8 b1d2 b8a8 d2f1 a8b8 f1e3 b8c7 e3d5 c7b8 b4c2 b8a8 c2e3 a8b8 e3f5 b8a8 f5e3 a8b8 f4f5 "
         "b8a8 f5f6 a8b8 f6f7 b8a8 f7f8n a8b8 f8d7 b8a8 d5b6"},
        {"8/8/1k2Q3/8/3K4/8/8/8 b - - 14 51", true, "unwinnable"},
        {"r7/1Rp2B2/3k3p/8/3P1P2/8/2P2KPP/8 b - - 0 20", true,
         "mate: c7c6 d4d5 c6c5 f4f5 h6h5 f5f6 c5c4 c2c3 h5h4 g2g4 h4h3 g4g5 a8b8 f2e3 b8a8 e3d2 a8b8 d2c2 b8a8 c2b2 "
         "a8b8 b2a1 b8b7 g5g6 b7f7 g6g7 f7g7 f6f7 g7f7 a1a2 d6c5 d5d6 c5d6 a2a3 d6c5 a3a4 f7a7"},
        {"8/2p5/8/2k3K1/8/8/8/8 w - - 1 49", true,
         "mate: g5f6 c7c6 f6e7 c5b4 e7d8 c6c5 d8c8 c5c4 c8b8 c4c3 b8a8 c3c2 a8b8 c2c1r b8a8 b4a3 a8b8 a3b2 b8a7 c1c8 "
         "a7a6 c8a8 a6b5 a8b8 b5a4 b2c3 a4a3 b8a8"},
    };
    const bool print = std::getenv("VASKIT_PRINT_ANSWERS") != nullptr;
    for (const Pinned& c : cases) {
        auto p = Position::from_fen(c.fen);
        ASSERT_TRUE(p) << c.fen;
        const std::string got = answer(*p, c.black);
        if (print)
            std::printf("        {\"%s\", %s, \"%s\"},\n", c.fen, c.black ? "true" : "false", got.c_str());
        else
            EXPECT_EQ(got, c.answer) << c.fen << (c.black ? " black" : " white");
    }
}

}  // namespace
