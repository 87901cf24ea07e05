#include "blockblast/model.hpp"

#include <algorithm>
#include <bit>
#include <limits>

#include "blockblast/save.hpp"

namespace blockblast {

namespace {

constexpr std::uint64_t kColumn0 = 0x0101010101010101ull;
constexpr std::uint64_t kRow0 = 0xFFull;

// The shape's masks and extents, computed once: the search asks for them millions of times.
struct ShapeBits {
    std::uint64_t mask = 0;
    // Bits of the corner positions that keep the shape on the board.
    std::uint64_t inside = 0;
    int height = 0;
    int width = 0;
    // The bit distance of each cell from the corner.
    std::array<std::uint8_t, 9> shifts{};
    std::uint8_t count = 0;
};

constexpr std::array<ShapeBits, kShapeCount> make_shape_bits() {
    std::array<ShapeBits, kShapeCount> bits{};
    for (std::size_t i = 0; i < kShapeCount; ++i) {
        const Shape& shape = SHAPES[i];
        ShapeBits& b = bits[i];
        b.mask = shape.mask();
        b.height = shape.height();
        b.width = shape.width();
        for (const Offset& o : shape.cells()) b.shifts[b.count++] = static_cast<std::uint8_t>(o.row * kSide + o.column);
        for (int row = 0; row + b.height <= kSide; ++row) {
            for (int column = 0; column + b.width <= kSide; ++column) {
                b.inside |= std::uint64_t{1} << (row * kSide + column);
            }
        }
    }
    return bits;
}

constexpr std::array<ShapeBits, kShapeCount> kShapeBits = make_shape_bits();

// Corner positions (as bits) where the shape fits over the empty cells `free`: a corner fits when
// each of the shape's cells, shifted from it, is free.
std::uint64_t fit_positions(std::uint32_t shape, std::uint64_t occupied) {
    const ShapeBits& b = kShapeBits[shape];
    std::uint64_t fits = b.inside;
    const std::uint64_t free = ~occupied;
    for (std::uint8_t i = 0; i < b.count; ++i) fits &= free >> b.shifts[i];
    return fits;
}

// Fills nothing but clears: the board after its full rows and columns are emptied.
std::uint64_t without_full_lines(std::uint64_t occupied) {
    std::uint64_t rows = occupied & (occupied >> 1);
    rows &= rows >> 2;
    rows &= rows >> 4;
    rows &= kColumn0;  // bit r × 8 set: row r is full
    std::uint64_t columns = occupied & (occupied >> 8);
    columns &= columns >> 16;
    columns &= columns >> 32;
    columns &= kRow0;  // bit c set: column c is full
    return occupied & ~(rows * kRow0) & ~(columns * kColumn0);
}

// Every trial placement of `first` (one unit of budget each), followed by the test of `last` on the
// board it leaves.
SequenceFit search_pair(std::uint64_t occupied, std::uint32_t first, std::uint32_t last, std::uint32_t& budget) {
    std::uint64_t fits = fit_positions(first, occupied);
    const std::uint64_t mask = kShapeBits[first].mask;
    // Lowest bit first: rows top to bottom, columns left to right.
    while (fits != 0) {
        const int at = std::countr_zero(fits);
        fits &= fits - 1;
        if (budget == 0) return SequenceFit::OutOfBudget;
        --budget;
        if (fit_positions(last, without_full_lines(occupied | (mask << at))) != 0) return SequenceFit::Yes;
    }
    return SequenceFit::No;
}

SequenceFit search(std::uint64_t occupied, std::span<const std::uint32_t> shapes, std::uint32_t& budget) {
    if (shapes.size() == 1) return fit_positions(shapes[0], occupied) != 0 ? SequenceFit::Yes : SequenceFit::No;
    if (shapes.size() == 2) return search_pair(occupied, shapes[0], shapes[1], budget);
    std::uint64_t fits = fit_positions(shapes[0], occupied);
    const std::uint64_t mask = kShapeBits[shapes[0]].mask;
    while (fits != 0) {
        const int at = std::countr_zero(fits);
        fits &= fits - 1;
        if (budget == 0) return SequenceFit::OutOfBudget;
        --budget;
        SequenceFit answer = search(without_full_lines(occupied | (mask << at)), shapes.subspan(1), budget);
        if (answer != SequenceFit::No) return answer;
    }
    return SequenceFit::No;
}

// Puts the shape on the first fitting position (rows top to bottom, columns left to right) and
// clears what it completes.
void put_first_fit(Grid& grid, const Shape& shape) {
    for (int row = 0; row + shape.height() <= kSide; ++row) {
        for (int column = 0; column + shape.width() <= kSide; ++column) {
            if (!shape.fits_at(grid, row, column)) continue;
            for (std::uint32_t cell : placed_cells(shape, row, column)) grid[cell].filled = 1;
            std::vector<std::uint32_t> rows = full_rows(grid);
            std::vector<std::uint32_t> columns = full_columns(grid);
            clear_lines(grid, rows, columns);
            return;
        }
    }
}

}  // namespace

std::uint64_t occupancy(const Grid& grid) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < kCells; ++i) bits |= std::uint64_t{grid[i].filled != 0} << i;
    return bits;
}

bool Shape::fits_at(const Grid& grid, int row, int column) const {
    if (row < 0 || column < 0 || row > kSide - height() || column > kSide - width()) return false;
    for (const Offset& o : cells()) {
        if (grid[static_cast<std::size_t>((row + o.row) * kSide + column + o.column)].filled != 0) return false;
    }
    return true;
}

bool Shape::fits_in_row(const Grid& grid, int row) const {
    for (int column = 0; column <= kSide - width(); ++column) {
        if (fits_at(grid, row, column)) return true;
    }
    return false;
}

bool Shape::fits_anywhere(const Grid& grid) const {
    for (int row = 0; row <= kSide - height(); ++row) {
        if (fits_in_row(grid, row)) return true;
    }
    return false;
}

std::optional<std::uint32_t> shape_index(std::string_view name) {
    for (std::uint32_t i = 0; i < kShapeCount; ++i) {
        if (SHAPES[i].name == name) return i;
    }
    return std::nullopt;
}

std::vector<std::uint32_t> fitting_shapes(const Grid& grid) {
    std::vector<std::uint32_t> shapes;
    const std::uint64_t occupied = occupancy(grid);
    for (std::uint32_t i = 0; i < kShapeCount; ++i) {
        if (fit_positions(i, occupied) != 0) shapes.push_back(i);
    }
    return shapes;
}

std::vector<std::uint32_t> full_rows(const Grid& grid) {
    std::vector<std::uint32_t> rows;
    for (std::uint32_t row = 0; row < kSide; ++row) {
        bool full = true;
        for (std::uint32_t column = 0; column < kSide && full; ++column) full = grid[row * kSide + column].filled != 0;
        if (full) rows.push_back(row);
    }
    return rows;
}

std::vector<std::uint32_t> full_columns(const Grid& grid) {
    std::vector<std::uint32_t> columns;
    for (std::uint32_t column = 0; column < kSide; ++column) {
        bool full = true;
        for (std::uint32_t row = 0; row < kSide && full; ++row) full = grid[row * kSide + column].filled != 0;
        if (full) columns.push_back(column);
    }
    return columns;
}

std::vector<ClearedCell> clear_lines(Grid& grid, std::span<const std::uint32_t> rows,
                                     std::span<const std::uint32_t> columns) {
    std::vector<ClearedCell> cleared;
    for (std::uint32_t cell = 0; cell < kCells; ++cell) {
        const std::uint32_t row = cell / kSide;
        const std::uint32_t column = cell % kSide;
        if (std::find(rows.begin(), rows.end(), row) == rows.end() &&
            std::find(columns.begin(), columns.end(), column) == columns.end()) {
            continue;
        }
        if (grid[cell].filled != 0) cleared.push_back({cell, grid[cell].colour});
        grid[cell].filled = 0;
    }
    return cleared;
}

std::vector<std::uint32_t> placed_cells(const Shape& shape, int row, int column) {
    std::vector<std::uint32_t> cells;
    cells.reserve(shape.count);
    for (const Offset& o : shape.cells()) {
        cells.push_back(static_cast<std::uint32_t>((row + o.row) * kSide + column + o.column));
    }
    return cells;
}

SequenceFit sequence_fits(const Grid& grid, std::span<const std::uint32_t> shapes, std::uint32_t& budget) {
    if (shapes.empty()) return SequenceFit::Yes;
    return search(occupancy(grid), shapes, budget);
}

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

Game Game::create(std::uint64_t seed, Difficulty difficulty) {
    Game game;
    game.rng = seed | 1;
    game.difficulty = difficulty;
    game.refill_tray();
    return game;
}

void Game::restart(Difficulty new_difficulty, std::uint64_t seed) {
    const std::int64_t kept = best;
    *this = create(seed, new_difficulty);
    best = kept;
}

Game::Candidates Game::draw_candidates() {
    std::array<std::uint8_t, kColours> pool = {0, 1, 2, 3, 4, 5, 6, 7};
    std::size_t left = kColours;
    auto take_colour = [&](std::uint64_t x) {
        const std::size_t at = static_cast<std::size_t>(x % left);
        const std::uint8_t colour = pool[at];
        for (std::size_t i = at; i + 1 < left; ++i) pool[i] = pool[i + 1];
        --left;
        return colour;
    };
    Candidates set{};
    std::uint64_t x = rng;
    for (Piece& piece : set) {
        x = xorshift(x);
        piece.colour = take_colour(x);
        x = xorshift(x);
        piece.shape = static_cast<std::uint32_t>(x % kShapeCount);
    }
    rng = x;
    return set;
}

void Game::refill_tray() {
    const int attempts = difficulty == Difficulty::Easy ? 20 : difficulty == Difficulty::Normal ? 10 : 0;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const Candidates set = draw_candidates();
        const std::uint32_t a = set[0].shape, b = set[1].shape, c = set[2].shape;
        const std::array<std::array<std::uint32_t, 3>, 6> orders = {
            {{a, b, c}, {a, c, b}, {b, a, c}, {b, c, a}, {c, a, b}, {c, b, a}}};
        std::uint32_t budget = kSearchBudget;
        const std::uint64_t occupied = occupancy(grid);
        for (const auto& order : orders) {
            if (search(occupied, order, budget) != SequenceFit::No) {
                for (std::size_t k = 0; k < kSlots; ++k) tray[k] = set[k];
                return;
            }
        }
    }
    if (difficulty == Difficulty::Easy) {
        // Built to fit: each slot takes a shape that fits on the board as the earlier slots leave it.
        Grid scratch = grid;
        const Candidates colours = draw_candidates();
        std::array<std::uint32_t, kSlots> chosen{};
        bool built = true;
        for (std::size_t k = 0; k < kSlots && built; ++k) {
            const std::vector<std::uint32_t> fitting = fitting_shapes(scratch);
            if (fitting.empty()) {
                built = false;
                break;
            }
            rng = xorshift(rng);
            chosen[k] = fitting[static_cast<std::size_t>(rng % fitting.size())];
            put_first_fit(scratch, SHAPES[chosen[k]]);
        }
        if (built) {
            for (std::size_t k = 0; k < kSlots; ++k) tray[k] = Piece{chosen[k], colours[k].colour};
            return;
        }
    }
    const Candidates set = draw_candidates();
    for (std::size_t k = 0; k < kSlots; ++k) tray[k] = set[k];
}

bool Game::can_place(std::size_t slot, int row, int column) const {
    if (slot >= kSlots || !tray[slot]) return false;
    return SHAPES[tray[slot]->shape].fits_at(grid, row, column);
}

std::optional<PlaceOutcome> Game::place(std::size_t slot, int row, int column) {
    if (game_over || !can_place(slot, row, column)) return std::nullopt;
    const Piece piece = *tray[slot];
    const Shape& shape = SHAPES[piece.shape];
    PlaceOutcome outcome;
    outcome.placed = placed_cells(shape, row, column);
    for (std::uint32_t cell : outcome.placed) grid[cell] = Cell{1, piece.colour};
    tray[slot].reset();
    outcome.rows = full_rows(grid);
    outcome.columns = full_columns(grid);
    outcome.cleared = clear_lines(grid, outcome.rows, outcome.columns);

    const auto lines = static_cast<std::int64_t>(outcome.lines());
    const auto blocks = static_cast<std::int64_t>(shape.count);
    std::int64_t m = 2;
    std::int64_t bonus = 0;
    if (lines > 0) {
        if (combo < std::numeric_limits<std::uint32_t>::max()) ++combo;
        since_clear = 0;
        m = std::min<std::int64_t>(std::int64_t{combo} + 1, 8);
        outcome.perfect = std::all_of(grid.begin(), grid.end(), [](const Cell& cell) { return cell.filled == 0; });
        if (outcome.perfect) bonus = kPerfectBonus;
    } else {
        if (since_clear < std::numeric_limits<std::uint32_t>::max()) ++since_clear;
        if (since_clear > 2) combo = 0;
    }
    outcome.points = (lines * lines * 100 + blocks * 10) * m / 2 + bonus;
    score = saturating_add(score, outcome.points);
    best = std::max(best, score);

    if (!tray[0] && !tray[1] && !tray[2]) {
        refill_tray();
        outcome.refilled = true;
    }
    game_over = !any_fit();
    outcome.combo = combo;
    outcome.game_over = game_over;
    return outcome;
}

Lines Game::preview_clears(std::size_t slot, int row, int column) const {
    if (!can_place(slot, row, column)) return {};
    Grid copy = grid;
    for (std::uint32_t cell : placed_cells(SHAPES[tray[slot]->shape], row, column)) copy[cell].filled = 1;
    return Lines{full_rows(copy), full_columns(copy)};
}

std::optional<Position> Game::centered_fit(std::size_t slot) const {
    if (slot >= kSlots || !tray[slot]) return std::nullopt;
    const Shape& shape = SHAPES[tray[slot]->shape];
    const int h = shape.height();
    const int w = shape.width();
    std::optional<Position> found;
    double nearest = 0;
    for (int row = 0; row <= kSide - h; ++row) {
        for (int column = 0; column <= kSide - w; ++column) {
            if (!shape.fits_at(grid, row, column)) continue;
            const double dr = row + (h - 1) / 2.0 - 3.5;
            const double dc = column + (w - 1) / 2.0 - 3.5;
            const double d = dr * dr + dc * dc;
            if (!found || d < nearest - 1e-9) {
                found = Position{row, column};
                nearest = d;
            }
        }
    }
    return found;
}

bool Game::any_fit() const {
    for (const std::optional<Piece>& piece : tray) {
        if (piece && SHAPES[piece->shape].fits_anywhere(grid)) return true;
    }
    return false;
}

bool Game::from_save(const SaveState& save) {
    if (save.grid.size() != kCells || save.tray.size() != kSlots) return false;
    Grid cells{};
    for (std::size_t i = 0; i < kCells; ++i) {
        const std::int8_t value = save.grid[i];
        if (value == -1) continue;
        if (value < 0 || value >= static_cast<std::int8_t>(kColours)) return false;
        cells[i] = Cell{1, static_cast<std::uint8_t>(value)};
    }
    Tray slots{};
    for (std::size_t k = 0; k < kSlots; ++k) {
        if (!save.tray[k]) continue;
        const std::optional<std::uint32_t> shape = shape_index(save.tray[k]->shape);
        if (!shape || save.tray[k]->colour >= kColours) return false;
        slots[k] = Piece{*shape, save.tray[k]->colour};
    }
    tray = slots;
    grid = cells;
    score = std::max<std::int64_t>(save.score, 0);
    best = std::max(save.best, score);
    combo = save.combo;
    since_clear = save.since_clear;
    difficulty = save.difficulty;
    if (!tray[0] && !tray[1] && !tray[2]) refill_tray();
    game_over = !any_fit();
    return true;
}

SaveState Game::to_save() const {
    SaveState save;
    save.grid.reserve(kCells);
    for (const Cell& cell : grid)
        save.grid.push_back(cell.filled != 0 ? static_cast<std::int8_t>(cell.colour & 7) : -1);
    for (const std::optional<Piece>& piece : tray) {
        if (piece) {
            save.tray.emplace_back(SavedPiece{std::string(SHAPES[piece->shape].name), piece->colour});
        } else {
            save.tray.emplace_back(std::nullopt);
        }
    }
    save.score = score;
    save.best = best;
    save.combo = combo;
    save.since_clear = since_clear;
    save.difficulty = difficulty;
    save.game_over = game_over;
    return save;
}

}  // namespace blockblast
