#include "sudoku/solver.hpp"

#include <array>
#include <bit>

namespace sudoku {

namespace {

constexpr std::uint16_t kAllDigits = 0x3fe;

// The 27 units: rows, then columns, then boxes.
constexpr std::array<std::array<std::uint8_t, 9>, 27> kUnits = [] {
    std::array<std::array<std::uint8_t, 9>, 27> units{};
    for (std::size_t i = 0; i < 9; ++i) {
        std::size_t corner = 27 * (i / 3) + 3 * (i % 3);
        for (std::size_t k = 0; k < 9; ++k) {
            units[i][k] = static_cast<std::uint8_t>(9 * i + k);
            units[9 + i][k] = static_cast<std::uint8_t>(i + 9 * k);
            units[18 + i][k] = static_cast<std::uint8_t>(corner + 9 * (k / 3) + k % 3);
        }
    }
    return units;
}();

constexpr bool is_single(std::uint16_t mask) { return (mask & (mask - 1)) == 0; }

// One node of the search, copied on every branch (under 250 bytes).
struct Candidates {
    std::array<std::uint16_t, kCells> mask{};
    // Cells whose digit is placed and struck from their peers.
    std::array<bool, kCells> placed{};
    int open = static_cast<int>(kCells);

    Candidates() { mask.fill(kAllDigits); }

    // Places `digit` in `cell` and every single that follows; false on a contradiction.
    bool place(std::size_t cell, unsigned digit) {
        const auto bit = static_cast<std::uint16_t>(1u << digit);
        if ((mask[cell] & bit) == 0) return false;
        mask[cell] = bit;
        std::array<std::uint8_t, kCells> pending;
        std::size_t waiting = 0;
        pending[waiting++] = static_cast<std::uint8_t>(cell);
        while (waiting != 0) {
            const std::size_t next = pending[--waiting];
            if (placed[next]) continue;
            placed[next] = true;
            --open;
            const std::uint16_t taken = mask[next];
            for (std::uint8_t peer : peers_of(next)) {
                std::uint16_t left = mask[peer];
                if ((left & taken) == 0) continue;
                left = static_cast<std::uint16_t>(left & ~taken);
                if (left == 0) return false;
                mask[peer] = left;
                if (is_single(left)) pending[waiting++] = peer;
            }
        }
        return true;
    }

    // Places every digit that has one cell left in some unit, until none has; false on a unit
    // that has lost a digit altogether.
    bool place_hidden_singles() {
        bool progress = true;
        while (progress && open != 0) {
            progress = false;
            for (const auto& unit : kUnits) {
                std::uint16_t seen = 0;
                std::uint16_t again = 0;
                std::uint16_t done = 0;
                for (std::uint8_t cell : unit) {
                    const std::uint16_t m = mask[cell];
                    again |= seen & m;
                    seen |= m;
                    if (placed[cell]) done |= m;
                }
                if (seen != kAllDigits) return false;
                auto lone = static_cast<std::uint16_t>(seen & ~again & ~done);
                while (lone != 0) {
                    const auto digit = static_cast<unsigned>(std::countr_zero(lone));
                    lone = static_cast<std::uint16_t>(lone & (lone - 1));
                    std::size_t home = kCells;
                    for (std::uint8_t cell : unit) {
                        if ((mask[cell] >> digit) & 1u) home = cell;
                    }
                    if (home == kCells || !place(home, digit)) return false;
                    progress = true;
                }
            }
        }
        return true;
    }

    // Counts solutions into `found`, stopping at `limit`.
    void search(int limit, int& found) {
        if (!place_hidden_singles()) return;
        if (open == 0) {
            ++found;
            return;
        }
        std::size_t branch = kCells;
        int fewest = 10;
        for (std::size_t cell = 0; cell < kCells; ++cell) {
            if (placed[cell]) continue;
            const int options = std::popcount(mask[cell]);
            if (options < fewest) {
                fewest = options;
                branch = cell;
                if (options <= 2) break;
            }
        }
        std::uint16_t options = mask[branch];
        while (options != 0 && found < limit) {
            const auto digit = static_cast<unsigned>(std::countr_zero(options));
            options = static_cast<std::uint16_t>(options & (options - 1));
            Candidates next = *this;
            if (next.place(branch, digit)) next.search(limit, found);
        }
    }
};

// Places the board's clues; false when two contradict each other or a value is above 9.
bool start_from(const Board& board, Candidates& out) {
    for (std::size_t cell = 0; cell < kCells; ++cell) {
        const std::uint8_t value = board[cell];
        if (value == 0) continue;
        if (value > 9 || !out.place(cell, value)) return false;
    }
    return true;
}

}  // namespace

int count_solutions(const Board& board, int limit) {
    Candidates start;
    if (limit <= 0 || !start_from(board, start)) return 0;
    int found = 0;
    start.search(limit, found);
    return found;
}

bool has_other_solution(const Board& board, const Board& solution, std::span<const std::uint8_t> cells) {
    Candidates start;
    if (!start_from(board, start)) return false;
    // Another solution differs first in one of the emptied cells: after the cells before it took
    // their own digits.
    for (std::uint8_t cell : cells) {
        Candidates differs = start;
        const auto own = static_cast<std::uint16_t>(1u << solution[cell]);
        differs.mask[cell] = static_cast<std::uint16_t>(differs.mask[cell] & ~own);
        bool possible = differs.mask[cell] != 0;
        if (possible && is_single(differs.mask[cell])) {
            possible = differs.place(cell, static_cast<unsigned>(std::countr_zero(differs.mask[cell])));
        }
        if (possible) {
            int found = 0;
            differs.search(1, found);
            if (found != 0) return true;
        }
        if (!start.place(cell, solution[cell])) return false;
    }
    return false;
}

}  // namespace sudoku
