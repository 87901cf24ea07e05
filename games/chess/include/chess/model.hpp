#pragma once

// The record of one chess game: the position, the moves played, both clocks, the captured pieces,
// the last move, the counters and positions the draw rules need, and how the game ended.
//
// The game ends by itself after a move (checkmate, stalemate, dead position, 150 half-moves without
// a pawn move or capture, the fifth occurrence of a position), by a claim (threefold repetition, 50
// moves), or from outside a move: a flag fall or a resignation, won by the opponent only when it can
// still mate, and an agreed draw. Positions are the move generator's; squares are 0..63 (a1 = 0),
// sides 0 White and 1 Black, kinds 0 pawn .. 5 king.

#include "chessboard/move_lists.hpp"
#include "chessboard/position.hpp"
#include "vaskit/vaskit.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chess {

using chessboard::Move;
using chessboard::Position;
using chessboard::Square;

// How a game ended; the names are those the saved game holds.
enum class Reason : std::uint8_t {
    Mate,         // the side to move is checkmated; won by the mover
    Stalemate,    // the side to move has no legal move and is not in check
    Dead,         // neither side can mate by any series of legal moves
    Repetition,   // threefold repetition, claimed
    Fifty,        // fifty moves without a pawn move or capture, claimed
    Fivefold,     // the same position for the fifth time
    SeventyFive,  // 150 half-moves without a pawn move or capture
    Flag,         // the side to move's clock ran out
    Resigned,     // the side to move resigned
    Agreement,    // a draw offer was accepted
};

struct End {
    // 0 White, 1 Black; none for every drawn end. A stored document may hold any number here:
    // `Game::from_saved` refuses one above 1.
    std::optional<std::uint64_t> winner;
    Reason reason = Reason::Mate;

    friend bool operator==(const End&, const End&) = default;
};

// The clock of a game: starting time per side and what a move adds.
enum class Pace : std::uint8_t {
    Untimed,  // no clock; both stay at 0
    Blitz,    // 300 s each
    Rapid,    // 600 s each, 5 s added to the mover after each move
};

double start_seconds(Pace pace);
inline constexpr double rapid_increment = 5.0;

// An automatic draw ends the game at this many half-moves without a pawn move or capture, so the
// record never holds more positions than one more than this.
inline constexpr std::uint16_t seventy_five_move_limit = 150;
inline constexpr std::uint16_t fifty_move_limit = 100;

// The from square and the square where the moving piece ended (the king's for castling).
struct LastMove {
    Square from = 0;
    Square to = 0;
    friend bool operator==(const LastMove&, const LastMove&) = default;
};

struct Saved;

struct Game {
    // Absent while the game is in progress; once set never changed, and no move is accepted.
    std::optional<End> end;
    // Every move played, oldest first, as coordinate texts (e2e4, e7e8q, castling e1g1).
    std::vector<std::string> moves;
    // 1: against the computer, which plays Black; 2: two players at the device.
    std::uint64_t players = 1;
    // Seconds left, White then Black. Run down by the screen's clock; `play` adds only the increment.
    std::array<double, 2> remaining{0.0, 0.0};
    Pace pace = Pace::Untimed;
    // The positions since the last pawn move or capture, oldest first, the current one last (never
    // empty). Every repetition count reads it; the engine takes their hashes.
    std::vector<Position> history;
    // The last move in Standard Algebraic Notation; empty before the first move.
    std::string last_san;
    // The kinds each side has captured (index 0: taken by White), ascending.
    std::array<std::vector<std::uint8_t>, 2> captured;
    Position board = Position::start();
    std::optional<LastMove> last_move;
    // Half-moves since the last pawn move or capture.
    std::uint16_t halfmoves = 0;
    // Per side, the last mating line the dead-position test found: played out again first, a line
    // that still mates proves the side can mate without a new search. Speeds the test up only; its
    // answers are the same without it.
    std::array<std::vector<Move>, 2> known_mates;

    // A new game in the standard position, both clocks at the pace's starting time.
    static Game fresh(std::uint64_t players, Pace pace);

    // The game of a stored document when it fits: `players` as expected, finite clocks not below
    // zero, every move text exact and legal in turn with no move after the game ended, and an end
    // that the replayed game can carry. None otherwise.
    static std::optional<Game> from_saved(const Saved& saved, std::uint64_t players);

    // The stored form: players, pace, clocks, moves and end.
    Saved to_saved() const;

    bool in_progress() const { return !end.has_value(); }

    // Plays a legal move of the side to move and runs the end test; false (the record untouched)
    // when the game has ended or the move is not legal.
    bool play(Move move);
    // The same for a coordinate text read exactly as `moves` holds it (four or five characters,
    // files a-h, ranks 1-8, promotion n, b, r or q; castling as the king's two-file step).
    bool play_text(std::string_view text);

    // The draw the side to move may claim now: Fifty from 100 half-moves, else Repetition when the
    // current position stands three times in `history`; none otherwise.
    std::optional<Reason> claimable_draw() const;
    // The draw that may be claimed together with a move, which is then not made: none for a pawn
    // move, a capture or a move that is not legal; Fifty when the move would reach 100 half-moves;
    // Repetition when it would make the third occurrence of its position.
    std::optional<Reason> claimable_draw_with(Move move) const;
    // Whether a claim stands now or with some legal move (the screen offers the claim only then).
    bool can_claim_draw() const;

    // Ends the game with the claim that stands now; false (nothing changed) when none does or the
    // game has ended.
    bool claim_draw();
    // Ends the game with the claim that stands with the move, which is not played; false (nothing
    // changed) when none does or the game has ended.
    bool claim_draw_with(Move move);

    // The side to move's clock ran out: won by the opponent unless it cannot mate. No effect once the
    // game has ended.
    void flag_fall();
    // The side to move resigns: the same rule with `Resigned`.
    void resign();
    // A draw offer was accepted.
    void agree_draw();

    // White or Black to move.
    std::uint8_t side_to_move() const { return std::uint8_t(board.side_to_move()); }
};

// Every legal move of the side to move, in the move generator's order (a list with room for 40).
using chessboard::legal_moves;
// The kind a legal move captures (a pawn for en passant), or none; castling captures nothing.
std::optional<std::uint8_t> captured_kind(const Position& board, Move move);
// Where the moving piece ends: the king's square for castling, else the target.
Square shown_destination(const Position& board, Move move);

// The solver takes the game's own positions.
inline const vaskit::SolverPosition& solver_position(const Position& board) { return board; }

// Most new positions the dead-position test asks the solver about when it has to explore the
// positions reachable from the one given; past it the side counts as able to mate.
inline constexpr std::size_t dead_position_exploration_limit = 32;
// The solver's work (about a searched position a unit) that the dead-position tests after a move,
// at a flag fall or at a resignation may spend together, so that they stay within a frame on the UI
// thread; past it the side counts as able to mate, as past the exploration's count.
inline constexpr std::uint64_t dead_position_work_limit = 40'000;

// Whether the side (0 White, 1 Black) can no longer checkmate by any series of legal moves, both
// sides cooperating. True is a proof; when the solver stays open and the exploration reaches its
// bound, or the work budget is spent, the answer is false, so that no game is drawn and no win
// withheld on a guess. Both bounds count work, not time, so a replayed game reaches the same ends.
bool is_dead_for(const vaskit::SolverPosition& position, std::uint8_t side);
// The same, trying a known mating line of the side first; a line the solver finds replaces it.
bool is_dead_for(const vaskit::SolverPosition& position, std::uint8_t side, std::vector<Move>& known_mate);
// The same, spending from the caller's budget (one for both sides of the end test).
bool is_dead_for(const vaskit::SolverPosition& position, std::uint8_t side, std::vector<Move>& known_mate,
                 vaskit::WorkBudget& budget);

// The end of a flag fall or a resignation of the side to move: the opponent wins unless it cannot
// mate.
End outcome_against_side_to_move(const Position& board, Reason reason);
End outcome_against_side_to_move(const Position& board, Reason reason, std::vector<Move>& known_mate);

}  // namespace chess
