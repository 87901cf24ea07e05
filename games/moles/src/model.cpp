#include "moles/model.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gamekit/random.hpp"

namespace moles {

namespace {

// The computer plays colour 1 (cell value 2) when one person plays.
constexpr std::uint8_t kComputerCell = 2;

bool within(double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; }

}  // namespace

std::int64_t shown_seconds(double countdown) { return static_cast<std::int64_t>(std::ceil(countdown)); }

Match Match::create(std::uint64_t players, std::uint64_t seed, std::array<std::uint32_t, kColours> round_wins) {
    Match match;
    match.players = std::clamp<std::uint64_t>(players, 1, kColours);
    match.seed = seed | 1;
    match.round_wins = round_wins;
    for (std::size_t colour = 0; colour < match.colours(); ++colour) match.spawn(colour);
    return match;
}

std::size_t Match::colours() const { return players < 3 ? 2 : static_cast<std::size_t>(players); }

std::vector<std::size_t> Match::empty_cells() const {
    std::vector<std::size_t> empty;
    for (std::size_t hole = 0; hole < kHoles; ++hole) {
        if (cells[hole] == 0) empty.push_back(hole);
    }
    return empty;
}

void Match::spawn(std::size_t colour) {
    const std::vector<std::size_t> empty = empty_cells();
    if (empty.empty()) return;
    const std::size_t hole = empty[gamekit::random::draw(seed) % empty.size()];
    cells[hole] = static_cast<std::uint8_t>(colour + 1);
    mole_age[hole] = 0;
}

HitOutcome Match::hit(std::size_t hole) {
    if (hole < kHoles && !finished && !(countdown > 0) && cells[hole] != 0 && mole_age[hole] >= kYoungestHit) {
        const std::size_t colour = cells[hole] - 1U;
        cells[hole] = 0;
        mole_age[hole] = 0;
        scores[colour] += 1;
        finished = scores[colour] >= kWinningScore;
        return HitOutcome::Hit;
    }
    if (finished || countdown > 0) return HitOutcome::Ignored;
    return HitOutcome::Miss;
}

void Match::tick(double dt) {
    if (!std::isfinite(dt) || dt < 0 || finished) return;
    if (countdown > 0) {
        // The countdown takes the whole frame, and play starts with the next one.
        countdown = std::max(countdown - dt, 0.0);
        return;
    }
    const double step = std::min(dt, kMaxStep);
    elapsed = std::min(elapsed + step, kMaxElapsed);
    for (std::size_t hole = 0; hole < kHoles; ++hole) {
        mole_age[hole] += step;
        if (cells[hole] != 0 && mole_age[hole] >= kLifetime) {
            cells[hole] = 0;
            mole_age[hole] = 0;
        }
        if (cells[hole] == 0) mole_age[hole] = std::min(mole_age[hole], kEmptyAgeCap);
    }
    if (players == 1) {
        for (std::size_t hole = 0; hole < kHoles && !finished; ++hole) {
            if (cells[hole] != kComputerCell || !(mole_age[hole] > kComputerReaction)) continue;
            cells[hole] = 0;
            mole_age[hole] = 0;
            scores[1] += 1;
            finished = scores[1] >= kWinningScore;
        }
        if (finished) return;
    }
    for (std::size_t colour = 0; colour < colours(); ++colour) {
        const auto value = static_cast<std::uint8_t>(colour + 1);
        if (std::find(cells.begin(), cells.end(), value) == cells.end()) spawn(colour);
    }
}

std::vector<std::size_t> Match::leaders() const {
    const std::size_t count = std::min(colours(), kColours);
    const std::uint32_t best = *std::max_element(scores.begin(), scores.begin() + static_cast<std::ptrdiff_t>(count));
    std::vector<std::size_t> leading;
    for (std::size_t colour = 0; colour < count; ++colour) {
        if (scores[colour] == best) leading.push_back(colour);
    }
    return leading;
}

void Match::record_result() {
    if (!finished || recorded) return;
    const std::vector<std::size_t> leading = leaders();
    if (leading.size() == 1 && round_wins[leading[0]] < std::numeric_limits<std::uint32_t>::max()) {
        round_wins[leading[0]] += 1;
    }
    recorded = true;
}

bool Match::is_valid() const {
    if (players < 1 || players > kColours) return false;
    if (!within(elapsed, 0, kMaxElapsed) || !within(countdown, 0, kCountdown)) return false;
    if (!std::all_of(mole_age.begin(), mole_age.end(), [](double age) { return within(age, 0, 2); })) return false;
    if (seed == 0) return false;
    if (std::any_of(scores.begin(), scores.end(), [](std::uint32_t score) { return score > kWinningScore; })) {
        return false;
    }
    const std::size_t count = colours();
    if (std::any_of(cells.begin(), cells.end(), [count](std::uint8_t cell) { return cell > count; })) return false;
    const bool at_thirty = std::find(scores.begin(), scores.end(), kWinningScore) != scores.end();
    return finished == at_thirty;
}

}  // namespace moles
