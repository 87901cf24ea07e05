#include "mines/model.hpp"

#include <algorithm>
#include <cmath>
#include <deque>

#include "gamekit/random.hpp"
#include "mines/documents.hpp"

namespace mines {

namespace {

// The first reveal keeps the tapped cell and its up to eight neighbours clear.
constexpr std::uint64_t kKeptClear = 9;

std::uint64_t xorshift(std::uint64_t& x) { return gamekit::random::draw(x); }

}  // namespace

BoardSize board_size(Difficulty difficulty, bool landscape) {
    switch (difficulty) {
        case Difficulty::Easy:
            return {9, 9, 10};
        case Difficulty::Medium:
            return landscape ? BoardSize{15, 10, 25} : BoardSize{10, 15, 25};
        case Difficulty::Hard:
            return landscape ? BoardSize{20, 12, 55} : BoardSize{12, 20, 55};
    }
    return {9, 9, 10};
}

bool is_landscape(double width, double height) { return width > 1.05 * height; }

Neighbours neighbours(std::uint64_t cols, std::uint64_t rows, std::uint64_t cell) {
    Neighbours result;
    if (cols == 0) return result;
    std::uint64_t row = cell / cols;
    std::uint64_t column = cell % cols;
    for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
            if (dr == 0 && dc == 0) continue;
            if ((dr < 0 && row == 0) || (dr > 0 && row + 1 >= rows)) continue;
            if ((dc < 0 && column == 0) || (dc > 0 && column + 1 >= cols)) continue;
            result.cells[result.count++] =
                (row + static_cast<std::uint64_t>(dr)) * cols + column + static_cast<std::uint64_t>(dc);
        }
    }
    return result;
}

Board Board::create(std::uint64_t cols, std::uint64_t rows, std::uint64_t mines, std::uint64_t seed) {
    Board board;
    board.cols = cols;
    board.rows = rows;
    std::uint64_t n = cols * rows;
    board.mines = std::min(mines, n < kKeptClear ? 0 : n - kKeptClear);
    board.mine.assign(n, 0);
    board.adjacent.assign(n, 0);
    board.state.assign(n, CellState::Hidden);
    board.seed = seed | 1;
    return board;
}

std::int64_t Board::mines_left() const { return static_cast<std::int64_t>(mines) - static_cast<std::int64_t>(flags); }

void Board::count_adjacent() {
    for (std::uint64_t cell = 0; cell < cells(); ++cell) {
        std::uint8_t count = 0;
        for (std::uint64_t next : neighbours(cols, rows, cell)) count += mine[next];
        adjacent[cell] = count;
    }
}

void Board::lay_mines(std::uint64_t cell) {
    Neighbours around = neighbours(cols, rows, cell);
    std::vector<std::uint64_t> candidates;
    candidates.reserve(cells());
    for (std::uint64_t index = 0; index < cells(); ++index) {
        if (index == cell || std::find(around.begin(), around.end(), index) != around.end()) continue;
        candidates.push_back(index);
    }
    std::uint64_t x = seed;
    for (std::size_t i = candidates.size(); i-- > 1;) {
        std::size_t j = xorshift(x) % (i + 1);
        std::swap(candidates[i], candidates[j]);
    }
    std::size_t count = std::min<std::size_t>(mines, candidates.size());
    for (std::size_t i = 0; i < count; ++i) mine[candidates[i]] = 1;
    count_adjacent();
    laid = true;
}

void Board::flood(std::uint64_t start, Outcome& outcome) {
    std::deque<std::uint64_t> queue{start};
    while (!queue.empty()) {
        std::uint64_t cell = queue.front();
        queue.pop_front();
        if (state[cell] != CellState::Hidden || mine[cell]) continue;
        state[cell] = CellState::Revealed;
        ++revealed;
        outcome.opened.push_back(cell);
        if (adjacent[cell] != 0) continue;
        for (std::uint64_t next : neighbours(cols, rows, cell))
            if (state[next] == CellState::Hidden) queue.push_back(next);
    }
}

void Board::check_won(Outcome& outcome) {
    if (revealed + mines != cells()) return;
    won = true;
    outcome.won = true;
    for (std::uint64_t cell = 0; cell < cells(); ++cell) {
        if (mine[cell] && state[cell] != CellState::Flagged) {
            state[cell] = CellState::Flagged;
            ++flags;
        }
    }
}

Outcome Board::chord(std::uint64_t cell) {
    if (adjacent[cell] == 0) return Outcome::ignore();
    Neighbours around = neighbours(cols, rows, cell);
    auto flagged = std::count_if(around.begin(), around.end(),
                                 [&](std::uint64_t next) { return state[next] == CellState::Flagged; });
    if (static_cast<std::uint64_t>(flagged) != adjacent[cell]) return Outcome::ignore();
    Outcome outcome;
    outcome.chorded = true;
    for (std::uint64_t next : around) {
        if (state[next] != CellState::Hidden) continue;
        if (mine[next]) {
            // A wrong flag: the unflagged mine goes off; what this chord opened so far stays open.
            exploded = next;
            state[next] = CellState::Revealed;
            outcome.exploded = next;
            return outcome;
        }
        flood(next, outcome);
    }
    if (outcome.opened.empty()) return Outcome::ignore();
    check_won(outcome);
    return outcome;
}

Outcome Board::reveal(std::uint64_t cell) {
    if (cell >= cells() || finished()) return Outcome::ignore();
    if (state[cell] == CellState::Flagged) return Outcome::ignore();
    if (state[cell] == CellState::Revealed) return chord(cell);
    if (!laid) lay_mines(cell);
    Outcome outcome;
    if (mine[cell]) {
        exploded = cell;
        state[cell] = CellState::Revealed;
        outcome.exploded = cell;
        return outcome;
    }
    flood(cell, outcome);
    check_won(outcome);
    return outcome;
}

Outcome Board::toggle_flag(std::uint64_t cell) {
    if (cell >= cells() || finished() || state[cell] == CellState::Revealed) return Outcome::ignore();
    Outcome outcome;
    if (state[cell] == CellState::Flagged) {
        state[cell] = CellState::Hidden;
        --flags;
        outcome.unflagged = cell;
    } else {
        state[cell] = CellState::Flagged;
        ++flags;
        outcome.flagged = cell;
    }
    return outcome;
}

bool within_largest_board(std::uint64_t cols, std::uint64_t rows) {
    const BoardSize largest = board_size(Difficulty::Hard, true);
    return (cols <= largest.cols && rows <= largest.rows) || (cols <= largest.rows && rows <= largest.cols);
}

std::optional<std::pair<Board, Difficulty>> Board::from_save(const SaveState& save) {
    if (save.cols == 0 || save.rows == 0) return std::nullopt;
    // Checked before anything is built for it: no game deals a larger board, and a field of a million
    // cells takes seconds to build and as long to draw.
    if (!within_largest_board(save.cols, save.rows)) return std::nullopt;
    std::uint64_t n = save.cols * save.rows;
    if (save.mine.size() != n || save.state.size() != n) return std::nullopt;
    if (!std::isfinite(save.elapsed) || save.elapsed < 0) return std::nullopt;
    Board board = create(save.cols, save.rows, save.mines, save.seed);
    board.laid = save.laid;
    board.elapsed = save.elapsed;
    std::uint64_t mine_count = 0;
    for (std::uint64_t cell = 0; cell < n; ++cell) {
        board.mine[cell] = save.mine[cell] ? 1 : 0;
        mine_count += board.mine[cell];
        switch (save.state[cell]) {
            case 1:
                board.state[cell] = CellState::Flagged;
                ++board.flags;
                break;
            case 2:
                board.state[cell] = CellState::Revealed;
                ++board.revealed;
                if (board.mine[cell]) return std::nullopt;  // a lost game
                break;
            default:
                board.state[cell] = CellState::Hidden;
        }
    }
    // A board whose mines disagree with its count could be won with safe cells still covered, or
    // never; and a board not yet laid has neither mines nor open cells.
    if (board.laid ? mine_count != board.mines : (mine_count != 0 || board.revealed != 0)) return std::nullopt;
    if (board.revealed + board.mines == n) return std::nullopt;  // a swept game
    board.count_adjacent();
    return std::pair{std::move(board), save.difficulty};
}

SaveState Board::to_save(Difficulty difficulty) const {
    SaveState save;
    save.difficulty = difficulty;
    save.cols = cols;
    save.rows = rows;
    save.mines = mines;
    save.mine.assign(mine.begin(), mine.end());
    save.state.reserve(state.size());
    for (CellState cell : state) save.state.push_back(static_cast<std::uint8_t>(cell));
    save.laid = laid;
    save.elapsed = elapsed;
    save.seed = seed;
    return save;
}

bool Records::record(Difficulty difficulty, bool won_round, double elapsed) {
    ++played[difficulty];
    if (!won_round) return false;
    ++won[difficulty];
    std::optional<double>& stored = best[difficulty];
    if (stored && !(elapsed < *stored)) return false;
    stored = elapsed;
    return true;
}

}  // namespace mines
