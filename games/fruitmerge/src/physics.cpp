// One fixed step of the jar: the contacts, solved and moved (contacts.cpp), then the merges they
// found, which push the bigger fruit they make clear of its neighbours on positions alone, and the
// overflow and rest tests.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "contacts.hpp"
#include "fruitmerge/model.hpp"

namespace fruitmerge {

namespace {

// The rest test: a fruit settled in the pile (old enough, not over the line, not just merged) moving
// at under 1 unit a second, its spin counted at its rim.
constexpr double kRestSpeed = 1;
// Once the whole pile has passed it, the rest clock runs on through brief kicks up to this speed, so
// long as no centre moves off by more than kRestDrift from where it lay as the clock began: a fruit
// wedged against a wall slips by a hair now and then and settles back. A pile that really moves
// drifts, or moves faster, and starts the clock again; and the physics falls asleep only on a step
// where every fruit passes the rest test itself.
constexpr double kKickSpeed = 20;
constexpr double kRestDrift = 1;

bool settled(const Fruit& fruit) { return fruit.age > 1 && fruit.overflow == 0 && fruit.merge_age > 0.15; }

double motion_of(const Fruit& fruit) { return fruit.v.length() + std::fabs(fruit.spin) * radius_of(fruit.kind); }

}  // namespace

void Game::step(std::vector<Cue>& cues) {
    for (Fruit& fruit : fruits) {
        fruit.merge_age += kStep;
        fruit.age += kStep;
    }
    contacts::Merges merges;
    contacts::advance(fruits, shapes, carried, cues, merges);

    if (!merges.empty()) {
        std::vector<bool> merging(fruits.size(), false);
        for (auto [i, j] : merges) merging[i] = merging[j] = true;
        std::vector<Fruit> made;
        for (auto [i, j] : merges) {
            const Fruit& a = fruits[i];
            const Fruit& b = fruits[j];
            const std::uint64_t kind = a.kind;
            const bool a_faster = a.v.length() > b.v.length();
            const Fruit& fast = a_faster ? a : b;
            const Fruit& slow = a_faster ? b : a;
            const Vec2 centre{0.1 * fast.p.x + 0.9 * slow.p.x, 0.4 * fast.p.y + 0.6 * slow.p.y};
            // The score stops at the top of its 32 bits rather than wrapping to a small number.
            constexpr std::uint32_t top = std::numeric_limits<std::uint32_t>::max();
            score = score > top - points_of(kind) ? top : score + points_of(kind);
            best = std::max(best, score);
            bursts.push_back({centre, std::min<std::uint64_t>(kind + 1, kKinds - 1), 0});
            if (kind + 1 < kKinds) {
                Fruit fruit;
                fruit.kind = kind + 1;
                fruit.p = centre;
                fruit.v = {0, 91};
                fruit.angle = (a.angle + b.angle) / 2;
                fruit.spin = (a.spin + b.spin) / 4;
                fruit.merge_age = 0;
                made.push_back(fruit);
            }
        }
        std::vector<Fruit> kept;
        kept.reserve(fruits.size() - 2 * merges.size() + made.size());
        // The fruits that stay move down the list; what they carry follows them, what the merged
        // ones carried goes with them.
        std::vector<std::size_t> moved_to(fruits.size(), 0);
        for (std::size_t i = 0; i < fruits.size(); ++i) {
            if (merging[i]) continue;
            moved_to[i] = kept.size();
            kept.push_back(std::move(fruits[i]));
        }
        std::erase_if(carried.pairs, [&](const CarriedPair& pair) { return merging[pair.i] || merging[pair.j]; });
        std::erase_if(carried.walls, [&](const CarriedWall& wall) { return merging[wall.i]; });
        for (CarriedPair& pair : carried.pairs) {
            pair.i = moved_to[pair.i];
            pair.j = moved_to[pair.j];
        }
        for (CarriedWall& wall : carried.walls) wall.i = moved_to[wall.i];
        kept.insert(kept.end(), made.begin(), made.end());
        fruits = std::move(kept);
        // A fruit made by a merge is bigger than either of the two: it starts inside the walls and
        // clear of its neighbours, moved there rather than thrown.
        contacts::push_apart(fruits, shapes);
        cues.push_back({kMergeCue, 0});
    }

    const double line = OVERFLOW_LINES[std::min<std::uint64_t>(difficulty, 2)];
    for (Fruit& fruit : fruits) {
        if (fruit.age > 1 && line > fruit.p.y - radius_of(fruit.kind)) {
            fruit.overflow += kStep;
        } else {
            fruit.overflow = std::fmax(fruit.overflow - 2 * kStep, 0);
        }
        if (fruit.overflow >= kOverflowEnd) finished = true;
    }

    update_rest_clock();
}

void Game::update_rest_clock() {
    const bool still = std::all_of(fruits.begin(), fruits.end(),
                                   [](const Fruit& fruit) { return settled(fruit) && motion_of(fruit) < kRestSpeed; });
    bool calm = still;
    if (!still && settle > 0 && anchors.at.size() == fruits.size()) {
        calm = true;
        for (std::size_t i = 0; i < fruits.size() && calm; ++i) {
            const Fruit& fruit = fruits[i];
            const double dx = fruit.p.x - anchors.at[i].x, dy = fruit.p.y - anchors.at[i].y;
            calm = settled(fruit) && motion_of(fruit) < kKickSpeed && dx * dx + dy * dy < kRestDrift * kRestDrift;
        }
    }
    if (!calm) {
        settle = 0;
        return;
    }
    if (settle == 0) {
        anchors.at.clear();
        for (const Fruit& fruit : fruits) anchors.at.push_back(fruit.p);
    }
    settle += kStep;
    if (!still) settle = std::fmin(settle, kSleepAfter - kStep / 2);
}

}  // namespace fruitmerge
