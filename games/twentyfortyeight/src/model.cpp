#include "twentyfortyeight/model.hpp"

#include <algorithm>
#include <cmath>

#include "gamekit/random.hpp"
#include "qel/saturating.hpp"

namespace twentyfortyeight {

namespace {

// The chance that a spawned tile is a 4, by difficulty.
constexpr std::array<double, 3> kFourChance = {0.0, 0.1, 0.2};

// A state of 0 would stay 0 for ever; any other fixed odd value serves.
constexpr std::uint64_t kFallbackSeed = 0x9e3779b97f4a7c15ULL;

constexpr double clamp_unit(double value) { return std::fmin(std::fmax(value, 0.0), 1.0); }

// The time parameter at which the eased slide position 1 - (1 - t)^2 equals `position`, so a
// released drag continues from where the pointer left the tiles.
double slide_start(double position) { return 1.0 - std::sqrt(1.0 - clamp_unit(position)); }

bool has_tile_of_at_least(const Grid& grid, std::uint32_t value) {
    return std::any_of(grid.begin(), grid.end(), [value](std::uint32_t cell) { return cell >= value; });
}

}  // namespace

std::array<Cell, kSide> line_cells(Direction direction, std::size_t line) {
    std::array<Cell, kSide> cells{};
    for (std::size_t k = 0; k < kSide; ++k) {
        std::size_t far = kSide - 1 - k;
        switch (direction) {
            case Direction::Left:
                cells[k] = {line, k};
                break;
            case Direction::Right:
                cells[k] = {line, far};
                break;
            case Direction::Up:
                cells[k] = {k, line};
                break;
            case Direction::Down:
                cells[k] = {far, line};
                break;
        }
    }
    return cells;
}

FixedList<Cell, kCells> empty_cells(const Grid& grid) {
    FixedList<Cell, kCells> cells;
    for (std::size_t row = 0; row < kSide; ++row) {
        for (std::size_t column = 0; column < kSide; ++column) {
            if (grid[row * kSide + column] == 0) cells.push_back({row, column});
        }
    }
    return cells;
}

FixedList<LineTile, kSide> line_tiles(std::span<const Cell, kSide> positions, const Grid& grid) {
    FixedList<LineTile, kSide> tiles;
    for (const Cell& cell : positions) {
        std::uint32_t value = grid[index_of(cell)];
        if (value != 0) tiles.push_back({value, cell});
    }
    return tiles;
}

std::optional<PendingMove> plan_move(const Grid& grid, Direction direction) {
    PendingMove move;
    move.direction = direction;
    bool changes = false;
    for (std::size_t line = 0; line < kSide; ++line) {
        const std::array<Cell, kSide> slots = line_cells(direction, line);
        const FixedList<LineTile, kSide> tiles = line_tiles(slots, grid);
        std::size_t k = 0;
        for (std::size_t j = 0; j < tiles.size(); ++k) {
            const LineTile& tile = tiles[j];
            const Cell slot = slots[k];
            // Pairs are taken from the wall end, and a merged tile is never looked at again.
            if (j + 1 < tiles.size() && tiles[j + 1].value == tile.value) {
                std::uint32_t merged = 2 * tile.value;
                move.grid[index_of(slot)] = merged;
                move.merge_cells.push_back(slot);
                move.slide_paths.push_back({tile.cell, slot, tile.value});
                move.slide_paths.push_back({tiles[j + 1].cell, slot, tile.value});
                move.points += merged;
                changes = true;
                j += 2;
            } else {
                move.grid[index_of(slot)] = tile.value;
                move.slide_paths.push_back({tile.cell, slot, tile.value});
                if (!(tile.cell == slot)) changes = true;
                j += 1;
            }
        }
    }
    if (!changes) return std::nullopt;
    return move;
}

bool grid_can_move(const Grid& grid) {
    for (std::size_t row = 0; row < kSide; ++row) {
        for (std::size_t column = 0; column < kSide; ++column) {
            std::uint32_t value = grid[row * kSide + column];
            if (value == 0) return true;
            if (column + 1 < kSide && grid[row * kSide + column + 1] == value) return true;
            if (row + 1 < kSide && grid[(row + 1) * kSide + column] == value) return true;
        }
    }
    return false;
}

std::uint64_t Game::next_random() { return gamekit::random::draw(rng); }

Game Game::fresh(std::uint64_t seed) {
    Game game;
    game.rng = seed != 0 ? seed : kFallbackSeed;
    game.spawn_tile();
    game.spawn_tile();
    return game;
}

std::optional<Cell> Game::spawn_tile() {
    const FixedList<Cell, kCells> empty = empty_cells(grid);
    if (empty.empty()) return std::nullopt;
    const Cell cell = empty[next_random() % empty.size()];
    const double u = gamekit::random::fraction(next_random());
    const double four_chance = kFourChance[static_cast<std::size_t>(difficulty)];
    grid[index_of(cell)] = four_chance > u ? 4 : 2;
    return cell;
}

bool Game::can_move() const { return grid_can_move(grid); }

void Game::drag(Direction direction, double progress) {
    if (phase != Phase::Idle || over) return;
    if (!pending || pending->direction != direction) pending = plan_move(grid, direction);
    drag_progress = clamp_unit(progress);
}

void Game::cancel_drag() {
    pending.reset();
    drag_progress = 0;
}

void Game::release() {
    if (!pending) return;
    PendingMove move = *pending;
    pending.reset();
    const double x = drag_progress;
    drag_progress = 0;

    if (x >= kCommitProgress) {
        if (difficulty == Difficulty::Easy && undos_left > 0) undo = UndoSnapshot{grid, score};
        std::uint32_t largest = 0;
        for (const Cell& cell : move.merge_cells) largest = std::max(largest, move.grid[index_of(cell)]);
        events.push_back({GameEvent::Kind::Moved, largest});
        score = qel::saturating_add(score, move.points);
        best = std::max(best, score);
        last_spawn.reset();
        slide_paths = move.slide_paths;
        pop_cells = move.merge_cells;
        anim_t = slide_start(x);
        target_grid = move.grid;
        spawn_after = true;
        phase = Phase::Sliding;
    } else if (x > 0) {
        slide_paths.clear();
        for (const TilePath& path : move.slide_paths) slide_paths.push_back({path.to, path.from, path.value});
        pop_cells.clear();
        last_spawn.reset();
        anim_t = slide_start(1.0 - x);
        target_grid = grid;
        spawn_after = false;
        phase = Phase::Sliding;
    }
}

void Game::tick(double dt) {
    switch (phase) {
        case Phase::Idle:
            return;
        case Phase::Sliding: {
            anim_t += dt / kSlideSeconds;
            if (anim_t < 1) return;
            if (!spawn_after) {
                phase = Phase::Idle;
                pop_cells.clear();
                return;
            }
            grid = target_grid;
            last_spawn = spawn_tile();
            if (last_spawn) {
                pop_cells.push_back(*last_spawn);
                // On Hard every move brings two tiles: the first grows in, the second pops.
                if (difficulty == Difficulty::Hard) {
                    if (std::optional<Cell> second = spawn_tile()) pop_cells.push_back(*second);
                }
            }
            if (!won && has_tile_of_at_least(grid, kWinningTile)) {
                won = true;
                events.push_back({GameEvent::Kind::Won, 0});
            }
            phase = Phase::Popping;
            anim_t = 0;
            return;
        }
        case Phase::Popping:
            anim_t += dt / kPopSeconds;
            if (anim_t < 1) return;
            phase = Phase::Idle;
            pop_cells.clear();
            if (!can_move()) {
                over = true;
                events.push_back({GameEvent::Kind::Lost, 0});
            }
            return;
    }
}

bool Game::take_back() {
    if (difficulty != Difficulty::Easy || undos_left <= 0 || phase != Phase::Idle || !undo) return false;
    UndoSnapshot snapshot = *undo;
    undo.reset();
    cancel_drag();
    grid = snapshot.grid;
    score = snapshot.score;
    undos_left -= 1;
    over = false;
    return true;
}

void Game::restart(Difficulty chosen) {
    difficulty = chosen;
    undo.reset();
    undos_left = kUndosPerGame;
    won = false;
    over = false;
    phase = Phase::Idle;
    grid = Grid{};
    score = 0;
    cancel_drag();
    spawn_tile();
    spawn_tile();
}

}  // namespace twentyfortyeight
