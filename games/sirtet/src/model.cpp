#include "sirtet/model.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "gamekit/random.hpp"

namespace sirtet {

namespace {

using Cells = PieceCells;

constexpr Cells cells(Offset a, Offset b, Offset c, Offset d) { return Cells{a, b, c, d}; }

// Additions of points and lines saturate: a restored score near the top of the range must not wrap.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

std::int64_t saturating_mul(std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) {
        return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    return product;
}

std::uint64_t xorshift(std::uint64_t x) { return gamekit::random::xorshift64(x); }

}  // namespace

const std::array<std::array<PieceCells, kRotations>, kKinds> PIECE_CELLS = {{
    // I
    {cells({1, 0}, {1, 1}, {1, 2}, {1, 3}), cells({0, 2}, {1, 2}, {2, 2}, {3, 2}),
     cells({2, 0}, {2, 1}, {2, 2}, {2, 3}), cells({0, 1}, {1, 1}, {2, 1}, {3, 1})},
    // O
    {cells({0, 1}, {0, 2}, {1, 1}, {1, 2}), cells({0, 1}, {0, 2}, {1, 1}, {1, 2}),
     cells({0, 1}, {0, 2}, {1, 1}, {1, 2}), cells({0, 1}, {0, 2}, {1, 1}, {1, 2})},
    // T
    {cells({0, 1}, {1, 0}, {1, 1}, {1, 2}), cells({0, 1}, {1, 1}, {1, 2}, {2, 1}),
     cells({1, 0}, {1, 1}, {1, 2}, {2, 1}), cells({0, 1}, {1, 0}, {1, 1}, {2, 1})},
    // S
    {cells({0, 1}, {0, 2}, {1, 0}, {1, 1}), cells({0, 1}, {1, 1}, {1, 2}, {2, 2}),
     cells({1, 1}, {1, 2}, {2, 0}, {2, 1}), cells({0, 0}, {1, 0}, {1, 1}, {2, 1})},
    // Z
    {cells({0, 0}, {0, 1}, {1, 1}, {1, 2}), cells({0, 2}, {1, 1}, {1, 2}, {2, 1}),
     cells({1, 0}, {1, 1}, {2, 1}, {2, 2}), cells({0, 1}, {1, 0}, {1, 1}, {2, 0})},
    // J
    {cells({0, 0}, {1, 0}, {1, 1}, {1, 2}), cells({0, 1}, {0, 2}, {1, 1}, {2, 1}),
     cells({1, 0}, {1, 1}, {1, 2}, {2, 2}), cells({0, 1}, {1, 1}, {2, 0}, {2, 1})},
    // L
    {cells({0, 2}, {1, 0}, {1, 1}, {1, 2}), cells({0, 1}, {1, 1}, {2, 1}, {2, 2}),
     cells({1, 0}, {1, 1}, {1, 2}, {2, 0}), cells({0, 0}, {0, 1}, {1, 1}, {2, 1})},
}};

std::int64_t level_for(std::int64_t lines) { return std::min<std::int64_t>(lines / 10, kMaxLevel - 1) + 1; }

double gravity_interval(std::int64_t lines) {
    double steps = static_cast<double>(std::min<std::int64_t>(lines / 10, kMaxLevel - 1));
    return std::max(0.8 - 0.045 * steps, 0.09);
}

Game Game::fresh(std::uint64_t seed) {
    Game game;
    game.grid.fill(kEmpty);
    game.rng = seed == 0 ? 1 : seed;
    game.deal_first_pieces();
    return game;
}

void Game::restart() {
    grid.fill(kEmpty);
    score = 0;
    over = false;
    clearing.clear();
    bag.clear();
    lines = 0;
    gravity_elapsed = 0;
    deal_first_pieces();
}

void Game::deal_first_pieces() {
    kind = draw_from_bag();
    next = draw_from_bag();
    rot = 0;
    prow = kSpawnRow;
    pcol = kSpawnColumn;
    end_if_blocked();
}

bool Game::fits(std::uint64_t piece, std::uint64_t rotation, std::int32_t row, std::int32_t column) const {
    for (const Offset& cell : PIECE_CELLS[piece][rotation]) {
        // 64-bit sums: a corner at the edge of the 32-bit range must not wrap back into the well.
        std::int64_t r = std::int64_t{row} + cell.row;
        std::int64_t c = std::int64_t{column} + cell.column;
        if (c < 0 || c >= kColumns || r >= kRows) return false;
        if (r < 0) continue;
        if (grid[static_cast<std::size_t>(r * kColumns + c)] != kEmpty) return false;
    }
    return true;
}

std::uint64_t Game::draw_from_bag() {
    if (bag.empty()) {
        bag = {0, 1, 2, 3, 4, 5, 6};
        std::uint64_t x = rng;
        for (std::size_t i = 6; i >= 1; --i) {
            x = xorshift(x);
            std::size_t j = static_cast<std::size_t>(x % (i + 1));
            std::swap(bag[i], bag[j]);
        }
        rng = x;
    }
    std::uint64_t drawn = bag.back();
    bag.pop_back();
    return drawn;
}

void Game::spawn() {
    kind = next;
    next = draw_from_bag();
    rot = 0;
    prow = kSpawnRow;
    pcol = kSpawnColumn;
    end_if_blocked();
}

void Game::end_if_blocked() {
    // A piece that fits only one row lower stays at the spawn row, overlapping the well's top; the
    // next gravity step takes it down.
    if (fits(kind, 0, kSpawnRow, kSpawnColumn) || fits(kind, 0, kSpawnRow + 1, kSpawnColumn)) return;
    over = true;
    // The best is raised by clears only: soft-drop points scored since the last clear stay out of
    // it, so the best that is stored at the end may lie below the final score.
    events.push_back(GameEvent{GameEvent::Kind::GameOver, 0});
}

bool Game::shift(std::int32_t delta) {
    if (over || clearing_rows()) return false;
    std::int64_t column = std::int64_t{pcol} + delta;
    if (column < std::numeric_limits<std::int32_t>::min() || column > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    if (!fits(kind, rot, prow, static_cast<std::int32_t>(column))) return false;
    pcol = static_cast<std::int32_t>(column);
    return true;
}

bool Game::soft_drop() {
    if (over || clearing_rows() || prow == std::numeric_limits<std::int32_t>::max()) return false;
    if (!fits(kind, rot, prow + 1, pcol)) return false;
    prow += 1;
    score = saturating_add(score, 1);
    return true;
}

bool Game::rotate() {
    if (over || clearing_rows()) return false;
    std::uint64_t turned = (rot + 1) % kRotations;
    for (std::int32_t kick : {0, 1, -1, 2, -2}) {
        std::int64_t column = std::int64_t{pcol} + kick;
        if (column < std::numeric_limits<std::int32_t>::min() || column > std::numeric_limits<std::int32_t>::max()) {
            continue;
        }
        if (fits(kind, turned, prow, static_cast<std::int32_t>(column))) {
            rot = turned;
            pcol = static_cast<std::int32_t>(column);
            return true;
        }
    }
    return false;
}

void Game::tick(double dt) {
    if (over) return;
    if (banner) {
        banner->seconds -= dt;
        if (banner->seconds <= 0) banner.reset();
    }
    if (clearing_rows()) {
        clear_timer -= dt;
        if (clear_timer > 0) return;
        // What is left of dt after the pause is dropped: the new piece starts at rest.
        remove_cleared_rows();
        return;
    }
    gravity_elapsed += dt;
    if (gravity_elapsed < gravity_interval(lines)) return;
    gravity_elapsed = 0;
    if (prow < std::numeric_limits<std::int32_t>::max() && fits(kind, rot, prow + 1, pcol)) {
        prow += 1;
        return;
    }
    lock();
}

void Game::lock() {
    for (const Offset& cell : PIECE_CELLS[kind][rot]) {
        std::int64_t r = std::int64_t{prow} + cell.row;
        std::int64_t c = std::int64_t{pcol} + cell.column;
        // Blocks above the well (or, in a restored game, outside it) are dropped.
        if (r < 0 || r >= kRows || c < 0 || c >= kColumns) continue;
        grid[static_cast<std::size_t>(r * kColumns + c)] = static_cast<std::int8_t>(kind);
    }
    std::vector<std::uint64_t> full;
    for (std::int32_t row = 0; row < kRows; ++row) {
        auto first = grid.begin() + row * kColumns;
        if (std::none_of(first, first + kColumns, [](std::int8_t cell) { return cell == kEmpty; })) {
            full.push_back(static_cast<std::uint64_t>(row));
        }
    }
    if (full.empty()) {
        events.push_back(GameEvent{GameEvent::Kind::Locked, 0});
        spawn();
        return;
    }
    events.push_back(GameEvent{GameEvent::Kind::Cleared, full.size()});
    banner = ClearBanner{full.size(), kBannerTime};
    clearing = std::move(full);
    clear_timer = kClearPause;
}

void Game::remove_cleared_rows() {
    std::vector<std::uint64_t> rows = std::exchange(clearing, {});
    std::array<std::int8_t, kCells> kept{};
    kept.fill(kEmpty);
    std::int32_t destination = kRows - 1;
    for (std::int32_t row = kRows - 1; row >= 0; --row) {
        if (std::find(rows.begin(), rows.end(), static_cast<std::uint64_t>(row)) != rows.end()) continue;
        std::copy_n(grid.begin() + row * kColumns, kColumns, kept.begin() + destination * kColumns);
        --destination;
    }
    grid = kept;
    std::int64_t count = static_cast<std::int64_t>(rows.size());
    // Scored at the level before this clear.
    std::int64_t points = kLinePoints[static_cast<std::size_t>(std::min<std::int64_t>(count, 4))];
    score = saturating_add(score, saturating_mul(points, level_for(lines)));
    best = std::max(best, score);
    lines = saturating_add(lines, count);
    spawn();
}

}  // namespace sirtet
