#include <algorithm>
#include <numeric>
#include <optional>
#include <span>

#include "gamekit/random.hpp"
#include "sudoku/model.hpp"
#include "sudoku/solver.hpp"

namespace sudoku {

namespace {

// Swaps two rows (or, with `columns`, two columns) of the grid.
void swap_lines(Board& grid, std::size_t a, std::size_t b, bool columns) {
    for (std::size_t k = 0; k < 9; ++k) {
        if (columns) {
            std::swap(grid[9 * k + a], grid[9 * k + b]);
        } else {
            std::swap(grid[9 * a + k], grid[9 * b + k]);
        }
    }
}

// Two different indices of three: a from the first draw, b one or two steps further round.
std::size_t partner_of(std::size_t a, std::uint64_t draw) { return (a + 1 + static_cast<std::size_t>(draw % 2)) % 3; }

// One of the thirty shuffles; every kind keeps a solved grid solved.
void transform(Board& grid, std::uint64_t& state) {
    std::uint64_t kind = next_random(state) % 4;
    auto y = static_cast<std::size_t>(next_random(state) % 3);
    bool columns = kind == 1 || kind == 3;
    if (kind <= 1) {
        auto a = static_cast<std::size_t>(next_random(state) % 3);
        std::size_t b = partner_of(a, next_random(state));
        swap_lines(grid, 3 * y + a, 3 * y + b, columns);
    } else {
        std::size_t b = partner_of(y, next_random(state));
        for (std::size_t k = 0; k < 3; ++k) swap_lines(grid, 3 * y + k, 3 * b + k, columns);
    }
}

// `BASE_GRID` relabelled, then put through thirty shuffles.
Board shuffled_grid(std::uint64_t& state) {
    Board grid = BASE_GRID;
    std::array<std::uint8_t, 9> labels = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (std::size_t k = 8; k >= 1; --k) {
        auto j = static_cast<std::size_t>(next_random(state) % (k + 1));
        std::swap(labels[k], labels[j]);
    }
    for (std::uint8_t& value : grid) value = labels[value - 1];
    for (int round = 0; round < 30; ++round) transform(grid, state);
    return grid;
}

}  // namespace

std::uint64_t next_random(std::uint64_t& state) { return gamekit::random::draw(state); }

std::optional<Board> remove_clues(const Board& grid, std::uint8_t target, std::uint64_t& state) {
    Board puzzle = grid;
    std::array<std::uint8_t, kCells> order{};
    std::iota(order.begin(), order.end(), std::uint8_t{0});
    for (std::size_t k = kCells - 1; k >= 1; --k) {
        auto j = static_cast<std::size_t>(next_random(state) % (k + 1));
        std::swap(order[k], order[j]);
    }
    // A clue that cannot go keeps the puzzle's only solution only while it stays, and emptying more
    // cells never brings that back: it is tried once. All but one of the clues kept so stay to the
    // end, so the order has run out once there are more of them than that.
    std::size_t count = kCells;
    std::size_t kept = 0;
    std::array<bool, kCells> tried{};
    // Empties `cells` unless the puzzle would then have a second solution.
    auto try_removing = [&](std::span<const std::uint8_t> cells) {
        for (std::uint8_t cell : cells) {
            puzzle[cell] = 0;
            tried[cell] = true;
        }
        if (has_other_solution(puzzle, grid, cells)) {
            for (std::uint8_t cell : cells) puzzle[cell] = grid[cell];
            kept += cells.size();
            return;
        }
        count -= cells.size();
    };
    for (std::uint8_t c : order) {
        if (count <= target || kept > target + 1u) break;
        // Gone or kept as the mirror of an earlier cell.
        if (tried[c]) continue;
        const auto mirror = static_cast<std::uint8_t>(kCells - 1 - c);
        // The mirror goes too unless that would overshoot: the one cell that may stay unpaired.
        const std::array<std::uint8_t, 2> pair = {c, mirror};
        const bool both = mirror != c && count - target >= 2 && puzzle[mirror] != 0;
        try_removing(std::span(pair).first(both ? 2 : 1));
    }
    // One clue too many: any one clue that can go alone, the half of a kept pair included.
    for (std::size_t k = 0; k < kCells && count == target + 1u; ++k) {
        if (puzzle[order[k]] != 0) try_removing(std::span(order).subspan(k, 1));
    }
    if (count != target) return std::nullopt;
    return puzzle;
}

void generate_puzzle(Game& game, Difficulty difficulty, std::uint64_t seed) {
    game.difficulty = difficulty;
    game.rng_state = seed | 1;
    std::uint64_t& state = game.rng_state;

    // A grid whose removal order cannot reach the clue count with one solution left gives way to a
    // new grid and order, drawn on from the same stream.
    Board grid;
    std::optional<Board> puzzle;
    while (!puzzle) {
        grid = shuffled_grid(state);
        puzzle = remove_clues(grid, CLUES_BY_DIFFICULTY[index_of(difficulty)], state);
    }

    game.solution = grid;
    game.values = *puzzle;
    for (std::size_t c = 0; c < kCells; ++c) game.original[c] = game.values[c] != 0;
    game.notes.fill(0);
    game.checkpoint_values.fill(0);
    game.checkpoint_notes.fill(0);
    game.provisional.fill(false);
    game.given_up_fill.fill(false);
    game.selected.reset();
    game.notes_mode = false;
    game.paused = false;
    game.checkpoint_active = false;
    game.complete = false;
    game.given_up = false;
    game.new_best = false;
    game.hints_remaining = HINTS_BY_DIFFICULTY[index_of(difficulty)];
    game.elapsed_secs = 0;
    game.history.clear();
    game.checkpoint_cursor = 0;
    game.cursor = 0;
}

bool is_valid_board(std::span<const std::uint8_t> board) {
    if (board.size() != kCells) return false;
    // One unit's nine cells: returns false on a value above 9 or a repeated digit.
    auto unit_ok = [&](auto cell_at) {
        std::uint16_t seen = 0;
        for (std::size_t k = 0; k < 9; ++k) {
            std::uint8_t value = board[cell_at(k)];
            if (value == 0) continue;
            if (value > 9) return false;
            auto bit = static_cast<std::uint16_t>(1u << value);
            if ((seen & bit) != 0) return false;
            seen |= bit;
        }
        return true;
    };
    for (std::size_t i = 0; i < 9; ++i) {
        std::size_t corner = 27 * (i / 3) + 3 * (i % 3);
        if (!unit_ok([&](std::size_t k) { return 9 * i + k; })) return false;
        if (!unit_ok([&](std::size_t k) { return i + 9 * k; })) return false;
        if (!unit_ok([&](std::size_t k) { return corner + 9 * (k / 3) + k % 3; })) return false;
    }
    return true;
}

}  // namespace sudoku
