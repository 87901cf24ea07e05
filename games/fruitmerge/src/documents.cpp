#include "fruitmerge/documents.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "contacts.hpp"
#include "fruitmerge/collision.hpp"
#include "qel_spec/assets.hpp"

namespace fruitmerge {

const gamekit::Documents& documents() {
    static const gamekit::Documents game =
        gamekit::Documents::of("fruitmerge", {.save = "v2", .records = "best", .reset = "v2"});
    return game;
}

std::optional<Shapes> read_colliders(std::string_view text) {
    auto shapes = qel_json::read<Shapes>(text);
    if (!shapes) return std::nullopt;
    return std::move(*shapes);
}

Shapes shipped_colliders() {
    std::optional<qel_spec::AssetBytes> bytes = qel_spec::read_asset(kCollidersAsset);
    if (!bytes) return {};
    return read_colliders(bytes->view()).value_or(Shapes{});
}

Game new_game(std::uint64_t seed) {
    std::uint32_t best = gamekit::load<std::uint32_t>(kBestKey).value_or(0);
    return Game::create(seed, shipped_colliders(), best);
}

Game stored_form(const Game& game) {
    Game copy = game;
    copy.held = false;
    return copy;
}

namespace {

// Whether `outline` can be a kind's collider: a convex outline of three points or more around its
// centre, covering at least kLeastCover of the size about it and reaching no farther than the
// contact test looks (0.71 of the size). Another shape would let a fruit sink into its neighbours
// or the floor, or leave its centre outside its outline.
constexpr double kLeastCover = 0.2;

bool plausible_outline(const std::vector<Vec2>& outline) {
    const std::size_t count = outline.size();
    if (count < 3) return false;
    int turn = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const Vec2 a = outline[k], b = outline[(k + 1) % count], c = outline[(k + 2) % count];
        if (std::hypot(a.x, a.y) > kBroadPhase / 2) return false;
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double length = std::hypot(ex, ey);
        if (!(length > 0)) return false;
        const double bend = ex * (c.y - b.y) - ey * (c.x - b.x);
        // The centre's side of the edge, and its distance from the edge's line.
        const double side = (a.x * ey - a.y * ex) / length;
        const int sign = bend > 0 ? 1 : (bend < 0 ? -1 : 0);
        const int centre = side > 0 ? 1 : -1;
        if (sign != 0) {
            if (turn == 0) turn = sign;
            if (sign != turn) return false;
        }
        if (turn != 0 && centre != turn) return false;
        if (std::fabs(side) < kLeastCover) return false;
    }
    return turn != 0;
}

// Each stored outline that cannot be a kind's collider is replaced by the kind's own (a circle when
// it has none).
void mend_outlines(Shapes& shapes, const Shapes& kinds) {
    for (std::size_t kind = 0; kind < shapes.size(); ++kind) {
        std::vector<Vec2>& outline = shapes[kind];
        if (outline.empty() || plausible_outline(outline)) continue;
        outline = kind < kinds.size() && plausible_outline(kinds[kind]) ? kinds[kind] : std::vector<Vec2>{};
    }
}

// A fruit's numbers within what play gives them. Speeds and spins: the contacts keep a spin within
// its limit, and nothing in the jar moves much faster than a fall from the drop height to the
// floor; a spin beyond it would turn into no number at the first step and spread to the fruits it
// touches, a speed beyond it would fling the fruit out of the jar and end the game. Nor does
// anything in the jar rise fast: a fruit rises at most halfway from where it is to the highest a
// game may hold one (the jar's depth above the line). The clocks count up from 0, and overflow
// credit ends a game at kOverflowEnd: a clock from before its start would keep the fruit from
// resting or from ending the game for good. An angle is turned back within a turn once turning
// would no longer change it.
void tame(Fruit& fruit, bool finished) {
    fruit.spin = std::clamp(fruit.spin, -kSpinLimit, kSpinLimit);
    const double speed = fruit.v.length();
    if (speed > kFastestFruit) fruit.v = {fruit.v.x / speed * kFastestFruit, fruit.v.y / speed * kFastestFruit};
    const double rise = std::sqrt(kGravityStep / kStep * std::fmax(fruit.p.y + kDepth, 0.0));
    fruit.v.y = std::fmax(fruit.v.y, -rise);
    if (std::fabs(fruit.angle) > kWidestAngle) fruit.angle = std::remainder(fruit.angle, 2 * std::numbers::pi);
    fruit.age = std::fmax(fruit.age, 0.0);
    fruit.merge_age = std::fmax(fruit.merge_age, 0.0);
    // Credit grows only while the fruit is older than a second, and a game still going holds none
    // that has reached its end.
    const double most = finished ? kOverflowEnd + kStep : std::nextafter(kOverflowEnd, 0.0);
    fruit.overflow = std::clamp(fruit.overflow, 0.0, std::fmin(most, std::fmax(fruit.age - 1, 0.0) + kStep));
}

// A stored jar's fruits with their numbers tamed and pulled apart where they overlap past what play
// leaves; false when they cannot be, within the walls, or when more pairs of a kind that may merge
// overlap than play ever leaves: two such fruits merge in the step after the one that brings them
// together, so a jar play leaves holds only the few that its last step brought together.
bool mend_jar(std::vector<Fruit>& fruits, const Shapes& shapes, bool finished) {
    for (Fruit& fruit : fruits) tame(fruit, finished);
    const std::optional<std::size_t> meeting = contacts::separate(fruits, shapes, kStoredOverlap);
    return meeting && *meeting <= kMostMeetingPairs;
}

}  // namespace

std::optional<Game> restored(Game game, const Shapes& kinds) {
    game.settle = 0;
    game.carried.clear();
    game.anchors.at.clear();
    game.accumulator = std::clamp(game.accumulator, 0.0, std::nextafter(kStep, 0.0));
    game.delay = std::clamp(game.delay, 0.0, kDropLock);
    game.aim = std::clamp(game.aim, 0.0, kWidth);
    game.elapsed = std::fmax(game.elapsed, 0.0);
    game.best = std::max(game.best, game.score);
    std::erase_if(game.bursts, [](const Burst& burst) {
        return burst.kind >= kKinds || !std::isfinite(burst.p.x) || !std::isfinite(burst.p.y) ||
               !std::isfinite(burst.age);
    });
    // A burst's age, like the other clocks, within what play gives it: one from before it began
    // would be shown for as long as its age took to reach its end, one beyond its end goes.
    for (Burst& burst : game.bursts) burst.age = std::clamp(burst.age, 0.0, kBurstLife);
    mend_outlines(game.shapes, kinds);
    // The jar and every undo state, which an undo puts back in the jar: fruits that overlap merge
    // or are thrown apart at once, so points and speeds would come from the file alone.
    if (!mend_jar(game.fruits, game.shapes, game.finished)) return std::nullopt;
    for (Snapshot& snapshot : game.history) {
        if (!mend_jar(snapshot.fruits, game.shapes, false)) return std::nullopt;
    }
    if (has_invalid_fruit(game)) return std::nullopt;
    return game;
}

std::optional<Game> resumed(Game game) {
    std::optional<Game> playable = restored(std::move(game), shipped_colliders());
    if (!playable) return std::nullopt;
    // The record is stored as play raises it, the game only as the screen leaves or is put away:
    // after an end in between, the game's own best is older than the record.
    playable->best = std::max(playable->best, gamekit::load<std::uint32_t>(kBestKey).value_or(0));
    return playable;
}

void store_best(std::uint32_t best) { gamekit::store(kBestKey, best); }

bool reset_records() {
    return documents().reset_records<Game>([](Game& saved) { saved.best = saved.score; });
}

}  // namespace fruitmerge
