#include "chess/model.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "chess/documents.hpp"
#include "chessboard/move_lists.hpp"
#include "chessboard/notation.hpp"

namespace chess {

using chessboard::no_kind;

namespace {

// How often the position stands in the list, counting no further than `enough`.
int occurrences(const std::vector<Position>& positions, const Position& position, int enough) {
    int n = 0;
    for (const Position& p : positions) {
        if (p == position && ++n == enough) break;
    }
    return n;
}

bool starts_afresh(const Position& board, Move move) {
    return board.kind_on(move.from) == chessboard::Pawn || board.captured_kind(move) != no_kind;
}

struct PositionHash {
    std::size_t operator()(const Position& p) const { return std::size_t(p.hash()); }
};

// What the solver says of one position when it does not settle the question by itself.
enum class Verdict { CanMate, CannotMate, Open };

// Whether the moves, played from the position, are legal and end with the side mating.
bool mates(const vaskit::SolverPosition& position, bool black, const std::vector<Move>& line) {
    vaskit::SolverPosition p = position;
    for (const Move& m : line) {
        if (!p.is_legal(m)) return false;
        p = p.after(m);
    }
    return p.in_check() && p.side_to_move() == (black ? chessboard::White : chessboard::Black) &&
           !chessboard::has_legal_move(p);
}

Verdict ask_solver(const vaskit::SolverPosition& position, bool black, vaskit::WorkBudget& budget,
                   std::vector<Move>* found = nullptr) {
    vaskit::HelpmateOutcome outcome = vaskit::find_helpmate(position, black, budget);
    if (outcome.verdict == vaskit::Verdict::Found) {
        if (found) *found = std::move(outcome.line);
        return Verdict::CanMate;
    }
    if (outcome.verdict == vaskit::Verdict::Unwinnable) return Verdict::CannotMate;
    return vaskit::quick_unwinnable(position, black, budget) ? Verdict::CannotMate : Verdict::Open;
}

// The ends a replayed game can carry without a move of its own: the stored document may hold them
// only when the position allows them.
bool end_fits_position(const Game& game, const End& end) {
    switch (end.reason) {
        case Reason::Agreement:
            return !end.winner;
        case Reason::Repetition:
        case Reason::Fifty: {
            if (end.winner) return false;
            if (game.claimable_draw() == end.reason) return true;
            for (const Move& m : legal_moves(game.board)) {
                if (game.claimable_draw_with(m) == end.reason) return true;
            }
            return false;
        }
        case Reason::Flag:
            // A flag falls only on a running clock, which stops at zero.
            if (game.pace == Pace::Untimed || game.remaining[game.side_to_move()] != 0.0) return false;
            [[fallthrough]];
        case Reason::Resigned: {
            // Won by the side not to move, or drawn when that side cannot mate.
            std::vector<Move> known_mate = game.known_mates[1 - game.side_to_move()];
            return outcome_against_side_to_move(game.board, end.reason, known_mate) == end;
        }
        default:
            // Mate, stalemate, dead positions and the automatic draws come from the moves alone.
            return false;
    }
}

}  // namespace

double start_seconds(Pace pace) {
    switch (pace) {
        case Pace::Untimed:
            return 0.0;
        case Pace::Blitz:
            return 300.0;
        case Pace::Rapid:
            return 600.0;
    }
    return 0.0;
}

std::optional<std::uint8_t> captured_kind(const Position& board, Move move) {
    std::uint8_t kind = board.captured_kind(move);
    if (kind == no_kind) return std::nullopt;
    return kind;
}

Square shown_destination(const Position& board, Move move) { return chessboard::landing_square(board, move); }

bool is_dead_for(const vaskit::SolverPosition& position, std::uint8_t side) {
    std::vector<Move> unused;
    return is_dead_for(position, side, unused);
}

bool is_dead_for(const vaskit::SolverPosition& position, std::uint8_t side, std::vector<Move>& known_mate) {
    vaskit::WorkBudget budget(dead_position_work_limit);
    return is_dead_for(position, side, known_mate, budget);
}

bool is_dead_for(const vaskit::SolverPosition& position, std::uint8_t side, std::vector<Move>& known_mate,
                 vaskit::WorkBudget& budget) {
    const bool black = side != 0;
    // A mate found a move or two ago often still stands: the moves since touched none of its pieces,
    // or were its own first moves.
    if (!known_mate.empty()) {
        if (mates(position, black, known_mate)) return false;
        if (known_mate.size() > 2) {
            std::vector<Move> rest(known_mate.begin() + 2, known_mate.end());
            if (mates(position, black, rest)) {
                known_mate = std::move(rest);
                return false;
            }
        }
    }
    std::vector<Move> line;
    Verdict first = ask_solver(position, black, budget, &line);
    if (first == Verdict::CanMate) {
        // An empty line is a mate already on the board, which proves nothing later.
        known_mate = std::move(line);
        return false;
    }
    if (first == Verdict::CannotMate) return true;
    // A proof or a mate found on the way still counts; a question left open by a spent budget is
    // answered as one the walk could not close.
    if (budget.spent()) return false;

    // Neither answer settled it: every position reachable from here must be one where the side
    // cannot mate. The walk is bounded by a count of positions, not by time, so that replaying a
    // stored game reaches the same ends as playing it did.
    std::vector<vaskit::SolverPosition> stack{position};
    std::unordered_set<vaskit::SolverPosition, PositionHash> visited{position};
    while (!stack.empty()) {
        vaskit::SolverPosition current = stack.back();
        stack.pop_back();
        for (const Move& m : chessboard::legal_moves(current)) {
            vaskit::SolverPosition next = current.after(m);
            if (!visited.insert(next).second) continue;
            if (visited.size() > dead_position_exploration_limit + 1) return false;
            Verdict verdict = ask_solver(next, black, budget);
            if (verdict == Verdict::CanMate) return false;
            if (verdict == Verdict::Open) {
                if (budget.spent()) return false;
                stack.push_back(std::move(next));
            }
        }
    }
    return true;
}

End outcome_against_side_to_move(const Position& board, Reason reason) {
    std::vector<Move> unused;
    return outcome_against_side_to_move(board, reason, unused);
}

End outcome_against_side_to_move(const Position& board, Reason reason, std::vector<Move>& known_mate) {
    const std::uint8_t opponent = std::uint8_t(chessboard::opposite(board.side_to_move()));
    if (is_dead_for(solver_position(board), opponent, known_mate)) return End{std::nullopt, reason};
    return End{opponent, reason};
}

Game Game::fresh(std::uint64_t players, Pace pace) {
    Game game;
    game.players = players;
    game.pace = pace;
    game.remaining = {start_seconds(pace), start_seconds(pace)};
    game.history.push_back(game.board);
    return game;
}

bool Game::play(Move move) {
    if (end || !board.is_legal(move)) return false;
    const std::uint8_t mover = side_to_move();

    if (std::optional<std::uint8_t> kind = captured_kind(board, move)) {
        auto& list = captured[mover];
        list.insert(std::upper_bound(list.begin(), list.end(), *kind), *kind);
    }
    last_san = chessboard::san(board, move);
    moves.push_back(chessboard::uci(board, move));
    last_move = LastMove{move.from, shown_destination(board, move)};
    if (starts_afresh(board, move)) {
        halfmoves = 0;
        history.clear();
    } else {
        ++halfmoves;
    }
    board = board.after(move);
    history.push_back(board);
    if (pace == Pace::Rapid) remaining[mover] += rapid_increment;

    // The end test: checkmate and stalemate first, then a dead position, then the counting rules.
    // Both sides' dead-position tests share one budget, so the whole test stays within a frame.
    vaskit::WorkBudget budget(dead_position_work_limit);
    if (!chessboard::has_legal_move(board)) {
        end = board.in_check() ? End{mover, Reason::Mate} : End{std::nullopt, Reason::Stalemate};
    } else if (is_dead_for(solver_position(board), side_to_move(), known_mates[side_to_move()], budget) &&
               is_dead_for(solver_position(board), mover, known_mates[mover], budget)) {
        end = End{std::nullopt, Reason::Dead};
    } else if (halfmoves >= seventy_five_move_limit) {
        end = End{std::nullopt, Reason::SeventyFive};
    } else if (occurrences(history, board, 5) == 5) {
        end = End{std::nullopt, Reason::Fivefold};
    }
    return true;
}

bool Game::play_text(std::string_view text) {
    std::optional<Move> move = chessboard::parse_uci(board, text);
    if (!move || !board.is_legal(*move)) return false;
    // The text must be the one this move is written as: the generator's own form of castling (the
    // king onto its rook, e1h1) is not a text the record holds.
    if (chessboard::uci(board, *move) != text) return false;
    return play(*move);
}

std::optional<Reason> Game::claimable_draw() const {
    if (halfmoves >= fifty_move_limit) return Reason::Fifty;
    if (occurrences(history, board, 3) == 3) return Reason::Repetition;
    return std::nullopt;
}

std::optional<Reason> Game::claimable_draw_with(Move move) const {
    if (!board.is_legal(move) || starts_afresh(board, move)) return std::nullopt;
    if (halfmoves + 1 >= fifty_move_limit) return Reason::Fifty;
    if (occurrences(history, board.after(move), 2) == 2) return Reason::Repetition;
    return std::nullopt;
}

bool Game::can_claim_draw() const {
    if (claimable_draw()) return true;
    for (const Move& m : legal_moves(board)) {
        if (claimable_draw_with(m)) return true;
    }
    return false;
}

bool Game::claim_draw() {
    if (end) return false;
    std::optional<Reason> reason = claimable_draw();
    if (!reason) return false;
    end = End{std::nullopt, *reason};
    return true;
}

bool Game::claim_draw_with(Move move) {
    if (end) return false;
    std::optional<Reason> reason = claimable_draw_with(move);
    if (!reason) return false;
    end = End{std::nullopt, *reason};
    return true;
}

void Game::flag_fall() {
    if (!end) end = outcome_against_side_to_move(board, Reason::Flag, known_mates[1 - side_to_move()]);
}

void Game::resign() {
    if (!end) end = outcome_against_side_to_move(board, Reason::Resigned, known_mates[1 - side_to_move()]);
}

void Game::agree_draw() {
    if (!end) end = End{std::nullopt, Reason::Agreement};
}

std::optional<Game> Game::from_saved(const Saved& saved, std::uint64_t players) {
    if (saved.players != players) return std::nullopt;
    for (double seconds : saved.remaining.seconds) {
        // Negative zero passes.
        if (!std::isfinite(seconds) || seconds < 0.0) return std::nullopt;
    }
    Game game = fresh(players, saved.pace);
    for (const std::string& text : saved.moves) {
        if (!game.play_text(text)) return std::nullopt;
    }
    game.remaining = saved.remaining.seconds;
    if (saved.end) {
        if (saved.end->winner && *saved.end->winner > 1) return std::nullopt;
        if (game.end) {
            if (*game.end != *saved.end) return std::nullopt;
        } else {
            if (!end_fits_position(game, *saved.end)) return std::nullopt;
            game.end = saved.end;
        }
    }
    return game;
}

Saved Game::to_saved() const { return Saved{players, pace, Clocks{remaining}, moves, end}; }

}  // namespace chess
