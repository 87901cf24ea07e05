// One fixed step of the jar: motion and walls, six passes of contacts between fruits with the merges
// they find, then the overflow and rest tests.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "fruitmerge/collision.hpp"
#include "fruitmerge/model.hpp"

namespace fruitmerge {

namespace {

constexpr double kWallCueSpeed = 220;
constexpr double kFruitCueSpeed = 360;
constexpr std::size_t kFruitCuesBelow = 10;
constexpr std::size_t kContactPasses = 6;

// The fruits' outlines placed for the step, each computed again only once its fruit moved: the
// points are a function of the fruit's place, angle and kind alone.
class PlacedOutlines {
public:
    PlacedOutlines(const Shapes& shapes, std::size_t count) : shapes_(shapes), cache_(count) {}

    std::span<const Vec2> of(const Fruit& fruit, std::size_t index) {
        if (fruit.kind >= shapes_.size() || shapes_[fruit.kind].empty()) return {};
        Entry& entry = cache_[index];
        if (!entry.valid || entry.p != fruit.p || entry.angle != fruit.angle) {
            collision::world_points(shapes_[fruit.kind], fruit, entry.points);
            entry.p = fruit.p;
            entry.angle = fruit.angle;
            entry.valid = true;
        }
        return entry.points;
    }

private:
    struct Entry {
        std::vector<Vec2> points;
        Vec2 p{};
        double angle = 0;
        bool valid = false;
    };
    const Shapes& shapes_;
    std::vector<Entry> cache_;
};

bool at_rest(const Fruit& fruit) {
    return fruit.age > 1 && fruit.overflow == 0 && fruit.merge_age > 0.15 &&
           fruit.v.length() + std::fabs(fruit.spin) * radius_of(fruit.kind) < 1;
}

bool mergeable(const Fruit& a, const Fruit& b) {
    return a.kind == b.kind && a.merge_age >= kMergeWait && b.merge_age >= kMergeWait;
}

}  // namespace

void Game::step(std::vector<Cue>& cues) {
    PlacedOutlines outlines(shapes, fruits.size());
    for (std::size_t i = 0; i < fruits.size(); ++i) {
        Fruit& fruit = fruits[i];
        fruit.merge_age += kStep;
        fruit.v.y += kGravityStep;
        fruit.v.x *= kVelocityDamping;
        fruit.v.y *= kVelocityDamping;
        fruit.p.x += fruit.v.x * kStep;
        fruit.p.y += fruit.v.y * kStep;
        fruit.angle += fruit.spin * kStep;
        fruit.spin *= kSpinDamping;
        fruit.age += kStep;
        const double speed = collide_walls(fruit, outlines.of(fruit, i), kWidth, kDepth);
        if (speed > kWallCueSpeed) cues.push_back({kHitCue, speed / 900});
    }

    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    std::vector<bool> merging(fruits.size(), false);
    for (std::size_t pass = 0; pass < kContactPasses; ++pass) {
        for (std::size_t i = 0; i < fruits.size(); ++i) {
            for (std::size_t j = i + 1; j < fruits.size(); ++j) {
                Fruit& a = fruits[i];
                Fruit& b = fruits[j];
                const double reach = kBroadPhase * (radius_of(a.kind) + radius_of(b.kind));
                const double dx = b.p.x - a.p.x, dy = b.p.y - a.p.y;
                // A cheap reject well clear of the bound; the exact distance decides near it.
                if (dx * dx + dy * dy > reach * reach * 1.0001) continue;
                if (std::hypot(dx, dy) > reach) continue;
                std::optional<Contact> touch = contact(a, b, outlines.of(a, i), outlines.of(b, j));
                if (!touch) continue;
                if (mergeable(a, b)) {
                    if (!merging[i] && !merging[j]) {
                        merging[i] = merging[j] = true;
                        pairs.emplace_back(i, j);
                    }
                    continue;
                }
                const double speed = resolve_contact(a, b, *touch);
                if (speed > kFruitCueSpeed && cues.size() < kFruitCuesBelow) cues.push_back({kHitCue, speed / 1200});
            }
        }
    }

    if (!pairs.empty()) {
        std::vector<Fruit> made;
        for (auto [i, j] : pairs) {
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
        kept.reserve(fruits.size() - 2 * pairs.size() + made.size());
        for (std::size_t i = 0; i < fruits.size(); ++i) {
            if (!merging[i]) kept.push_back(std::move(fruits[i]));
        }
        kept.insert(kept.end(), made.begin(), made.end());
        fruits = std::move(kept);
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

    settle = std::all_of(fruits.begin(), fruits.end(), at_rest) ? settle + kStep : 0;
}

}  // namespace fruitmerge
