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
// The most of a hit's impulse the next step starts from, in steps of the whole jar's weight (see
// the carried impulses).
constexpr double kHitCarry = 1;

// The fruits' outlines placed for the step. A fruit's angle changes only in the motion part of a
// step, so its turned and scaled points are kept for the step and moved to its centre again only
// when the centre moved: the same sums `collision::world_points` makes, without the trigonometry.
class PlacedOutlines {
    struct Entry;

public:
    // The entries' room is kept from step to step (a step would otherwise allocate five lists per
    // fruit); what they hold is worked out again in every step.
    PlacedOutlines(const Shapes& shapes, std::size_t count) : shapes_(shapes), cache_(room()) {
        if (cache_.size() < count) cache_.resize(count);
        for (Entry& entry : cache_) entry.turned = false;
    }

    std::span<const Vec2> of(const Fruit& fruit, std::size_t index) {
        Entry* turned = turn(fruit, index);
        if (turned == nullptr) return {};
        Entry& entry = *turned;
        if (!entry.placed || entry.p != fruit.p) {
            entry.points.resize(entry.offsets.size());
            for (std::size_t k = 0; k < entry.offsets.size(); ++k) {
                entry.points[k] = {fruit.p.x + entry.offsets[k].x, fruit.p.y + entry.offsets[k].y};
            }
            entry.p = fruit.p;
            entry.placed = true;
        }
        return entry.points;
    }

    // The fruit's outline turned and scaled about its centre, not yet placed; none for a circle.
    Entry* turn(const Fruit& fruit, std::size_t index) {
        if (fruit.kind >= shapes_.size() || shapes_[fruit.kind].empty()) return nullptr;
        Entry& entry = cache_[index];
        if (!entry.turned || entry.angle != fruit.angle || entry.kind != fruit.kind) {
            const std::vector<Vec2>& polygon = shapes_[fruit.kind];
            const double size = SIZES[fruit.kind];
            const double c = std::cos(fruit.angle), s = std::sin(fruit.angle);
            entry.offsets.clear();
            entry.reach = 0;
            for (Vec2 q : polygon) {
                entry.offsets.push_back({size * (q.x * c - q.y * s), size * (q.x * s + q.y * c)});
                const Vec2 placed = entry.offsets.back();
                entry.reach = std::max(entry.reach, std::sqrt(placed.x * placed.x + placed.y * placed.y));
            }
            edge_normals(entry.offsets, entry.normals, entry.low, entry.high);
            // The nearest edge line from the centre, when the centre lies inside the outline: a
            // little short of it, for the rounding of the placed points.
            entry.inner = std::numeric_limits<double>::infinity();
            for (std::size_t k = 0; k < entry.normals.size(); ++k) {
                entry.inner = std::min(entry.inner, std::min(entry.high[k], -entry.low[k]));
            }
            entry.inner = entry.inner > 0 && !entry.normals.empty() ? entry.inner * (1 - 1e-9) - 1e-9 : 0;
            entry.angle = fruit.angle;
            entry.kind = fruit.kind;
            entry.turned = true;
            entry.placed = false;
        }
        return &entry;
    }

    // The placed outline with its edge normals, for the contact test.
    Outline outline(const Fruit& fruit, std::size_t index) {
        std::span<const Vec2> points = of(fruit, index);
        if (points.empty()) return {};
        const Entry& entry = cache_[index];
        return {
            points,       entry.normals, entry.low, entry.high, fruit.p, entry.inner, entry.reach * (1 + 1e-9) + 1e-9,
            entry.offsets};
    }

    // How far the fruit's outline reaches from its centre (its radius for a circle), a little
    // generously: two fruits further apart than their reaches together cannot touch.
    double reach(const Fruit& fruit, std::size_t index) {
        const Entry* entry = turn(fruit, index);
        if (entry == nullptr || entry->offsets.empty()) return radius_of(fruit.kind);
        return entry->reach * (1 + 1e-9) + 1e-9;
    }

private:
    struct Entry {
        std::vector<Vec2> offsets;
        std::vector<Vec2> points;
        std::vector<Vec2> normals;
        std::vector<double> low;
        std::vector<double> high;
        Vec2 p{};
        double angle = 0;
        double reach = 0;
        double inner = 0;
        std::uint64_t kind = 0;
        bool turned = false;
        bool placed = false;
    };
    static std::vector<Entry>& room() {
        thread_local std::vector<Entry> entries;
        return entries;
    }
    const Shapes& shapes_;
    std::vector<Entry>& cache_;
};

// The rest test: a fruit settled in the pile (old enough, not over the line, not just merged) moving
// at under 1 unit a second, its spin counted at its rim.
constexpr double kRestSpeed = 1;
// Once the whole pile has passed it, the rest clock runs on through brief kicks up to this speed, so
// long as no centre moves off by more than kRestDrift from where it lay as the clock began: the
// carried pushes of a pile at rest now and then set a small fruit moving at a few units a second
// for a step or two, and a fruit wedged against a wall slips by a hair now and then, and each
// settles back. A pile that really moves drifts, or moves faster, and starts the clock again; and
// the physics falls asleep only on a step where every fruit passes the rest test itself.
constexpr double kKickSpeed = 20;
constexpr double kRestDrift = 1;

bool settled(const Fruit& fruit) { return fruit.age > 1 && fruit.overflow == 0 && fruit.merge_age > 0.15; }

double motion_of(const Fruit& fruit) { return fruit.v.length() + std::fabs(fruit.spin) * radius_of(fruit.kind); }

// Every pair i < j whose centres lie within the broad-phase distance (with the passes' own margin
// for rounding), in the order i ascending, then j.
std::vector<std::pair<std::size_t, std::size_t>> near_pairs(const std::vector<Fruit>& fruits,
                                                            const std::vector<double>& radii) {
    std::vector<std::size_t> order(fruits.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // NaN centres sort last and meet nothing, as the distance test would have it.
    auto x_of = [&](std::size_t i) {
        const double x = fruits[i].p.x;
        return std::isnan(x) ? std::numeric_limits<double>::infinity() : x;
    };
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return x_of(a) < x_of(b); });
    const double largest = radii.empty() ? 0 : *std::max_element(radii.begin(), radii.end());
    std::vector<std::pair<std::size_t, std::size_t>> near;
    for (std::size_t s = 0; s < order.size(); ++s) {
        const std::size_t i = order[s];
        const double xi = x_of(i);
        const double farthest = kBroadPhase * (radii[i] + largest) * 1.0001;
        for (std::size_t t = s + 1; t < order.size(); ++t) {
            const std::size_t j = order[t];
            if (!(x_of(j) - xi <= farthest)) break;
            const double reach = kBroadPhase * (radii[i] + radii[j]);
            const double dx = fruits[j].p.x - fruits[i].p.x, dy = fruits[j].p.y - fruits[i].p.y;
            if (dx * dx + dy * dy > reach * reach * 1.0001) continue;
            near.emplace_back(std::min(i, j), std::max(i, j));
        }
    }
    std::sort(near.begin(), near.end());
    return near;
}

// Whether the fruit's outline, reaching `reach` from its centre, lies well away from both walls and
// the floor, so that holding it inside them would do nothing.
bool clear_of_walls(const Fruit& fruit, double reach) {
    const double margin = reach + 1;
    return fruit.p.x > margin && fruit.p.x < kWidth - margin && fruit.p.y < kDepth - margin;
}

// How far a fruit moved from `then` to `now`.
Vec2 moved_by(Vec2 now, Vec2 then) { return {now.x - then.x, now.y - then.y}; }

bool mergeable(const Fruit& a, const Fruit& b) {
    return a.kind == b.kind && a.merge_age >= kMergeWait && b.merge_age >= kMergeWait;
}

}  // namespace

void Game::step(std::vector<Cue>& cues) {
    PlacedOutlines outlines(shapes, fruits.size());
    std::vector<WallImpulses> walls(fruits.size());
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
        if (clear_of_walls(fruit, outlines.reach(fruit, i))) continue;
        const double speed = collide_walls(fruit, outlines.of(fruit, i), kWidth, kDepth, walls[i]);
        if (speed > kWallCueSpeed) cues.push_back({kHitCue, speed / 900});
    }

    // The pairs near enough to touch during this step's passes: those within the broad-phase
    // distance as the passes begin, found by sweeping the centres along x and visited in the
    // passes' own order (i ascending, then j). A pair further apart would have to close more than a
    // quarter of its size within one step's pushes to touch, and is then met on the next step.
    std::vector<double> radii(fruits.size());
    for (std::size_t i = 0; i < fruits.size(); ++i) radii[i] = radius_of(fruits[i].kind);
    const std::vector<std::pair<std::size_t, std::size_t>> near = near_pairs(fruits, radii);

    // What each near pair carried in from the last step, applied when the pair is first found
    // touching; both lists are in the same order.
    std::vector<CarriedImpulse> held(near.size());
    std::vector<CarriedPair> pending(near.size());
    std::vector<bool> warm(near.size(), false);
    {
        std::size_t c = 0;
        const std::vector<CarriedPair>& last = carried.pairs;
        for (std::size_t k = 0; k < near.size(); ++k) {
            while (c < last.size() && std::pair(last[c].i, last[c].j) < near[k]) ++c;
            if (c < last.size() && std::pair(last[c].i, last[c].j) == near[k]) {
                pending[k] = last[c];
                warm[k] = true;
            }
        }
    }

    // What each near pair's contact test found in this step: its contact once the two touch (the
    // passes then follow it as the fruits move, as a reference engine keeps a step's contacts), or
    // how far apart an axis found them and where they were then.
    struct Geometry {
        bool touching = false;
        bool measured = false;
        Contact contact{};
        double gap = 0;
        Vec2 a{};
        Vec2 b{};
        std::vector<double> extents;
    };
    std::vector<Geometry> geometry(near.size());

    for (WallImpulses& wall : walls) wall.bounces = false;
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    std::vector<bool> merging(fruits.size(), false);
    // Whether near pair k touches now, and how.
    auto touching = [&](std::size_t k) -> std::optional<Contact> {
        const auto [i, j] = near[k];
        const Fruit& a = fruits[i];
        const Fruit& b = fruits[j];
        Geometry& found = geometry[k];
        if (found.touching) {
            // Found touching earlier in the step: the same contact, followed as the two moved since
            // (they only move within the passes, never turn).
            const Vec2 da = moved_by(a.p, found.a), db = moved_by(b.p, found.b);
            const Vec2 n = found.contact.normal;
            const double depth = found.contact.depth - (n.x * (db.x - da.x) + n.y * (db.y - da.y));
            if (!(depth > 0)) return std::nullopt;
            return Contact{
                n, depth, {found.contact.point.x + (da.x + db.x) / 2, found.contact.point.y + (da.y + db.y) / 2}};
        }
        const double reach = kBroadPhase * (radii[i] + radii[j]);
        const double dx = b.p.x - a.p.x, dy = b.p.y - a.p.y;
        // A cheap reject well clear of the bound; the exact distance decides near it.
        if (dx * dx + dy * dy > reach * reach * 1.0001) return std::nullopt;
        // Outlines that cannot reach each other need no separating-axis test to say so (the contact
        // test itself applies the exact bound of the centres' distance).
        const double apart = outlines.reach(a, i) + outlines.reach(b, j);
        if (dx * dx + dy * dy > apart * apart * 1.0001) return std::nullopt;
        // Apart by more than the two have moved since: the axis that parted them still does.
        if (found.gap > 0) {
            const Vec2 da = moved_by(a.p, found.a), db = moved_by(b.p, found.b);
            const double moved = std::sqrt(da.x * da.x + da.y * da.y) + std::sqrt(db.x * db.x + db.y * db.y);
            if (moved < found.gap * (1 - 1e-9)) return std::nullopt;
        }
        const Outline outline_a = outlines.outline(a, i), outline_b = outlines.outline(b, j);
        // The outlines do not turn within the passes: their extents hold for the step.
        std::vector<double>& extents = found.extents;
        if (!found.measured) {
            extents.resize(pair_extents_size(outline_a, outline_b));
            pair_extents(a, b, outline_a, outline_b, extents);
            found.measured = true;
        }
        std::optional<Contact> touch = pair_contact(a, b, outline_a, outline_b, extents, found.gap);
        found.a = a.p;
        found.b = b.p;
        if (!touch) return std::nullopt;
        found.touching = true;
        found.contact = *touch;
        return touch;
    };
    // Every touching pair first gives back what it carried from the last step, all at once, and the
    // walls and floor answer what that presses into them: a pile then starts the passes as it ended
    // the last step, each fruit bearing the weight above it. Given one pair at a time between the
    // passes' own corrections, the carried pushes would meet fruits still moving from the pushes of
    // others, and the passes would undo what the pile had built up.
    // A pair's bounce is fixed by how the two approach as the step's contacts begin, before any of
    // them has pushed: taken between the carried pushes, the approach of a fruit that the pushes
    // from below have set moving up, and not yet those from above, would read as a hit.
    std::vector<std::optional<Contact>> start(near.size());
    for (std::size_t k = 0; k < near.size(); ++k) {
        const auto [i, j] = near[k];
        start[k] = touching(k);
        if (start[k] && !mergeable(fruits[i], fruits[j])) meet(fruits[i], fruits[j], *start[k], held[k]);
    }
    for (std::size_t k = 0; k < near.size(); ++k) {
        const auto [i, j] = near[k];
        if (!warm[k] || !start[k] || mergeable(fruits[i], fruits[j])) continue;
        held[k].normal = pending[k].normal;
        held[k].tangent = pending[k].tangent;
        held[k].rolling = pending[k].rolling;
        warm_start(fruits[i], fruits[j], *start[k], held[k]);
    }
    for (std::size_t i = 0; i < fruits.size(); ++i) {
        if (clear_of_walls(fruits[i], outlines.reach(fruits[i], i))) continue;
        keep_in_walls(fruits[i], outlines.of(fruits[i], i), kWidth, kDepth, walls[i]);
    }
    for (std::size_t pass = 0; pass < kContactPasses; ++pass) {
        for (std::size_t k = 0; k < near.size(); ++k) {
            const auto [i, j] = near[k];
            Fruit& a = fruits[i];
            Fruit& b = fruits[j];
            const std::optional<Contact> touch = touching(k);
            if (!touch) continue;
            if (mergeable(a, b)) {
                if (!merging[i] && !merging[j]) {
                    merging[i] = merging[j] = true;
                    pairs.emplace_back(i, j);
                }
                continue;
            }
            const double speed = press_contact(a, b, *touch, held[k], false);
            if (speed > kFruitCueSpeed && cues.size() < kFruitCuesBelow) cues.push_back({kHitCue, speed / 1200});
        }
        // The pushes between fruits may have moved some into a wall or the floor, or set them moving
        // into one: each pass ends with every fruit back inside, so the last leaves none outside.
        for (std::size_t i = 0; i < fruits.size(); ++i) {
            if (clear_of_walls(fruits[i], outlines.reach(fruits[i], i))) continue;
            keep_in_walls(fruits[i], outlines.of(fruits[i], i), kWidth, kDepth, walls[i]);
        }
    }
    // A wall that gave back some of its push in the last pass may have left a corner it did not
    // bear on moving into it: answered once more with nothing to give back, none is.
    for (std::size_t i = 0; i < fruits.size(); ++i) {
        if (clear_of_walls(fruits[i], outlines.reach(fruits[i], i))) continue;
        keep_in_walls(fruits[i], outlines.of(fruits[i], i), kWidth, kDepth);
    }

    // What the next step starts from is what holds the pile up, never what stopped a hit: the
    // impulse that stopped a fast fruit, given again as the next step begins, would throw the two
    // apart, and what the passes took back of it would not all reach the fruits and walls below
    // (a pile struck at 1,000 units a second got up to half of what the hit took back in the steps
    // after). A pair that met as a hit in this step carries at most the whole jar's weight over a
    // step, which is more than any contact of a pile at rest bears but for a wedge.
    double weight = 0;
    for (const Fruit& fruit : fruits) weight += kHitCarry * mass_of(fruit.kind) * kGravityStep;
    carried.pairs.clear();
    for (std::size_t k = 0; k < near.size(); ++k) {
        if (!(held[k].normal > 0)) continue;
        const double share = held[k].bounce > 0 && held[k].normal > weight ? weight / held[k].normal : 1.0;
        carried.pairs.push_back(
            {near[k].first, near[k].second, held[k].normal * share, held[k].tangent * share, held[k].rolling * share});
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
        // The fruits that stay move down the list; what they carry follows them, what the merged
        // ones carried goes with them.
        std::vector<std::size_t> moved_to(fruits.size(), 0);
        for (std::size_t i = 0; i < fruits.size(); ++i) {
            if (merging[i]) continue;
            moved_to[i] = kept.size();
            kept.push_back(std::move(fruits[i]));
        }
        std::erase_if(carried.pairs, [&](const CarriedPair& pair) { return merging[pair.i] || merging[pair.j]; });
        for (CarriedPair& pair : carried.pairs) {
            pair.i = moved_to[pair.i];
            pair.j = moved_to[pair.j];
        }
        // A fruit made by a merge is bigger than either of the two, and where they lay against a
        // wall or on the floor it would reach through it: it starts inside, like every other fruit.
        for (Fruit& fruit : made) {
            std::vector<Vec2> points;
            if (fruit.kind < shapes.size()) collision::world_points(shapes[fruit.kind], fruit, points);
            keep_in_walls(fruit, points, kWidth, kDepth);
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
