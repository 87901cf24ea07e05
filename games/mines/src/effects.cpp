#include "mines/effects.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mines {

namespace {

constexpr Rgba kSparkGold{1.0, 196.0 / 255.0, 77.0 / 255.0, 1.0};
constexpr Rgba kSparkRed{0.93, 0.31, 0.34, 1.0};
constexpr double kGravity = 900;

std::uint64_t distance(std::uint64_t a, std::uint64_t b, std::uint64_t cols) {
    auto span = [](std::uint64_t p, std::uint64_t q) { return p > q ? p - q : q - p; };
    return std::max(span(a % cols, b % cols), span(a / cols, b / cols));
}

}  // namespace

Layout Layout::of(double width, double height, std::uint64_t cols, std::uint64_t rows) {
    double across = static_cast<double>(cols);
    double down = static_cast<double>(rows);
    double by_rows = (height - 16) / down;
    double cell = (width - 16) / across;
    if (!std::isnan(by_rows)) cell = std::fmin(cell, by_rows);
    cell = std::clamp(std::isnan(cell) ? 6.0 : cell, 6.0, 54.0);
    return Layout{cell, (width - cell * across) / 2, (height - cell * down) / 2};
}

std::optional<std::uint64_t> Layout::hit(double px, double py, std::uint64_t cols, std::uint64_t rows) const {
    if (!(cell > 0)) return std::nullopt;
    double col = std::floor((px - x) / cell);
    double row = std::floor((py - y) / cell);
    if (!(col >= 0 && row >= 0 && col < static_cast<double>(cols) && row < static_cast<double>(rows)))
        return std::nullopt;
    return static_cast<std::uint64_t>(row) * cols + static_cast<std::uint64_t>(col);
}

void Effects::start(const Outcome& outcome, std::uint64_t cell, std::uint64_t cols, const Layout& layout) {
    if (outcome.ignored || cols == 0) return;
    if (outcome.flagged) flag_pops.push_back({*outcome.flagged, 0});
    if (outcome.unflagged) flag_pops.push_back({*outcome.unflagged, 0});
    for (std::uint64_t opened : outcome.opened)
        openings.push_back({opened, kRippleStep * static_cast<double>(distance(opened, cell, cols)), 0});
    if (outcome.exploded) {
        std::uint64_t x = *outcome.exploded;
        explosion = Explosion{x, 0};
        add_sparks(x, layout.x + layout.cell * static_cast<double>(x % cols) + layout.cell / 2,
                   layout.y + layout.cell * static_cast<double>(x / cols) + layout.cell / 2);
    }
    if (outcome.won) win = Win{0};
}

void Effects::add_sparks(std::uint64_t cell, double cx, double cy) {
    std::uint64_t s = cell * 2654435761ull + 12345ull;
    for (std::size_t i = 0; i < kSparkCount; ++i) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        double angle = static_cast<double>(static_cast<std::uint32_t>(s >> 33)) * std::exp2(-31) * 2 * std::numbers::pi;
        double speed = static_cast<double>((s >> 11) % 260) + 120;
        Particle spark;
        spark.colour = s % 3 == 0 ? kSparkGold : kSparkRed;
        spark.x = cx;
        spark.y = cy;
        spark.vx = std::cos(angle) * speed;
        spark.vy = std::sin(angle) * speed - 120;
        spark.life = static_cast<double>((s >> 7) % 40) / 100 + 0.5;
        particles.push_back(spark);
    }
}

void Effects::tick(double dt) {
    for (Opening& opening : openings) opening.age += dt;
    std::erase_if(openings, [](const Opening& o) { return !(o.age < o.delay + kOpenTime); });
    for (FlagPop& pop : flag_pops) pop.age += dt;
    std::erase_if(flag_pops, [](const FlagPop& p) { return !(p.age < kFlagPopTime); });
    if (explosion) explosion->age += dt;
    if (win) win->age += dt;
    for (Particle& p : particles) {
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        p.vy += kGravity * dt;
        p.age += dt;
    }
    std::erase_if(particles, [](const Particle& p) { return !(p.life > p.age); });
}

bool Effects::animating() const { return !openings.empty() || !flag_pops.empty() || !particles.empty(); }

std::vector<CellMotion> Effects::motion_by_cell(std::uint64_t cells) const {
    std::vector<CellMotion> motion(cells);
    std::vector<bool> popping(cells, false);
    for (const FlagPop& pop : flag_pops) {
        if (pop.cell >= cells || popping[pop.cell]) continue;
        popping[pop.cell] = true;
        motion[pop.cell].flag = std::fmin(pop.age / kFlagPopTime, 1.0);
    }
    for (const Opening& opening : openings) {
        if (opening.cell >= cells || motion[opening.cell].opening) continue;
        double p = (opening.age - opening.delay) / kOpenTime;
        if (p < 1) motion[opening.cell].opening = p;
    }
    return motion;
}

}  // namespace mines
