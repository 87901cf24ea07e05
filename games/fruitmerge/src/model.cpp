#include "fruitmerge/model.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gamekit/random.hpp"

namespace fruitmerge {

namespace {

std::uint64_t draw_kind(std::uint64_t& state) { return gamekit::random::draw(state) % 5; }

}  // namespace

namespace {

// The masses and moments of the kinds, worked out once: the contact passes ask for them constantly.
struct Bodies {
    std::array<double, kKinds> mass{};
    std::array<double, kKinds> inertia{};
    Bodies() {
        for (std::size_t k = 0; k < kKinds; ++k) {
            const double r = radius_of(k);
            mass[k] = std::pow(r / 26, 1.3);
            inertia[k] = mass[k] * r * r / 2;
        }
    }
};

const Bodies& bodies() {
    static const Bodies table;
    return table;
}

}  // namespace

double mass_of(std::uint64_t kind) { return bodies().mass[kind]; }

double inertia_of(std::uint64_t kind) { return bodies().inertia[kind]; }

std::uint32_t points_of(std::uint64_t kind) { return static_cast<std::uint32_t>((kind + 1) * (kind + 2) / 2); }

Mapping mapping_of(double width, double height) {
    double by_width = 0.909 * width / kWidth;
    double by_height = 0.555 * height / kDepth;
    double scale = std::isnan(by_height) ? by_width : std::fmin(by_width, by_height);
    return {scale, (width - kWidth * scale) / 2, 0.305 * height};
}

Game Game::create(std::uint64_t seed, Shapes shapes, std::uint32_t best) {
    Game game;
    std::uint64_t state = seed == 0 ? 1 : seed;
    for (std::uint64_t& kind : game.next) kind = draw_kind(state);
    game.seed = state;
    game.shapes = std::move(shapes);
    game.best = best;
    return game;
}

std::vector<Cue> Game::pointer(std::uint8_t phase, double fx, double fy, double w, double h) {
    const Mapping map = mapping_of(w, h);
    const double px = fx * w;
    const double py = fy * h;
    const double bx = (px - map.left) / map.scale;
    const double band_top = map.top - kBand * map.scale;
    switch (phase) {
        case 0: {
            if (py > band_top && py < map.top + kDepth * map.scale) {
                const double r = radius_of(next[0]);
                held = true;
                aim = std::clamp(bx, r, kWidth - r);
            }
            return {};
        }
        case 1:
            if (held) aim = std::clamp(bx, 0.0, kWidth);
            return {};
        case 3: {
            // The canvas buttons answer a release wherever the press began.
            const double button = std::fmin(0.075 * w, 32);
            const double reach = 1.2 * button;
            if (std::fabs(py - 0.62 * map.top) < reach) {
                if (std::fabs(px - 0.11 * w) < reach) return command(1);
                if (std::fabs(px - 0.34 * w) < reach) return command(0);
            }
            if (!held) return {};
            held = false;
            if (py > band_top && delay <= 0 && !finished && fruits.size() < kMaxFruits) return drop();
            return {};
        }
        case 4:
            held = false;
            return {};
        default:
            return {};
    }
}

std::vector<Cue> Game::command(std::uint64_t index) {
    if (index == 0) return undo();
    if (index == 1) return sweep();
    return {};
}

std::vector<Cue> Game::drop() {
    if (history.size() >= kMaxHistory) history.erase(history.begin());
    history.push_back({fruits, score, next, seed});
    const std::uint64_t kind = next[0];
    const double r = radius_of(kind);
    Fruit fruit;
    fruit.kind = kind;
    fruit.p = {std::clamp(aim, r, kWidth - r), kDropY};
    fruit.v = {0, kDropSpeed};
    fruits.push_back(fruit);
    next = Queue{{next[1], next[2], next[3], draw_kind(seed)}};
    settle = 0;
    aim = kMiddle;
    delay = kDropLock;
    held = false;
    return {{kDropCue, 0}};
}

std::vector<Cue> Game::undo() {
    if (history.empty()) return {};
    Snapshot last = std::move(history.back());
    history.pop_back();
    fruits = std::move(last.fruits);
    score = last.score;
    next = last.next;
    seed = last.seed;
    finished = false;
    held = false;
    settle = 0;
    carried.clear();
    delay = kUndoLock;
    bursts.clear();
    return {{kUndoCue, 0}};
}

std::vector<Cue> Game::sweep() {
    if (swept) return {};
    settle = 0;
    swept = true;
    history.clear();
    for (const Fruit& fruit : fruits) {
        if (fruit.kind <= 2) bursts.push_back({fruit.p, fruit.kind, 0});
    }
    std::erase_if(fruits, [](const Fruit& fruit) { return fruit.kind <= 2; });
    carried.clear();
    for (Fruit& fruit : fruits) fruit.overflow = 0;
    finished = false;
    return {{kSweepCue, 0}};
}

std::vector<std::size_t> Game::winners(std::size_t first, std::size_t last, std::uint32_t highest) const {
    std::vector<std::size_t> all;
    if (score != highest) return all;
    for (std::size_t i = first; i < last; ++i) all.push_back(i);
    return all;
}

bool has_invalid_fruit(const Game& game) {
    auto usable = [](double value) { return std::isfinite(value) && std::fabs(value) < 10000; };
    // Play keeps every fruit's outline between the walls and above the floor, so its centre too;
    // with no ceiling a fruit may be above the dotted line, though never by the jar's depth. A
    // centre beyond that was never played there, and resumed it would fall for seconds or lie
    // outside the jar for good.
    auto in_jar = [](Vec2 p) { return p.x >= 0 && p.x <= kWidth && p.y >= -kDepth && p.y <= kDepth; };
    auto invalid = [&](const Fruit& fruit) {
        return fruit.kind >= kKinds || !in_jar(fruit.p) || !usable(fruit.v.x) || !usable(fruit.v.y) ||
               !std::isfinite(fruit.angle) || !std::isfinite(fruit.spin) || !std::isfinite(fruit.age) ||
               !std::isfinite(fruit.overflow) || !std::isfinite(fruit.merge_age);
    };
    if (std::any_of(game.fruits.begin(), game.fruits.end(), invalid)) return true;
    return std::any_of(game.history.begin(), game.history.end(), [&](const Snapshot& snapshot) {
        return std::any_of(snapshot.fruits.begin(), snapshot.fruits.end(), invalid);
    });
}

bool Game::is_valid() const {
    auto queue_ok = [](const Queue& queue) {
        return std::all_of(queue.begin(), queue.end(), [](std::uint64_t kind) { return kind <= 4; });
    };
    if (difficulty > 2) return false;
    if (shapes.size() > kKinds) return false;
    for (const std::vector<Vec2>& outline : shapes) {
        if (outline.size() > 256) return false;
        for (Vec2 q : outline) {
            if (!std::isfinite(q.x) || !std::isfinite(q.y) || std::fabs(q.x) >= 10000 || std::fabs(q.y) >= 10000) {
                return false;
            }
        }
    }
    for (const Snapshot& snapshot : history) {
        if (snapshot.fruits.size() > kMaxFruits || !queue_ok(snapshot.next)) return false;
    }
    if (fruits.size() > kMaxFruits || history.size() > kMaxHistory || !queue_ok(next)) return false;
    if (has_invalid_fruit(*this)) return false;
    return std::isfinite(aim) && std::isfinite(delay) && std::isfinite(elapsed) && std::isfinite(accumulator);
}

bool is_active(const Game& game) {
    return game.finished || game.delay > 0 || !game.bursts.empty() || (!game.fruits.empty() && !game.asleep());
}

CommandState commands(const Game& game) { return {.undo = !game.history.empty(), .sweep = !game.swept}; }

// --- physics ----------------------------------------------------------------------------------------

Update Game::update(double dt) {
    Update result;
    elapsed += dt;
    delay = std::fmax(delay - dt, 0);
    for (Burst& burst : bursts) burst.age += dt;
    std::erase_if(bursts, [](const Burst& burst) { return burst.age >= kBurstLife; });
    if (finished || fruits.empty() || asleep()) return result;
    accumulator += std::fmin(dt, 0.1);
    if (accumulator < kStep) return result;
    const std::uint32_t best_before = best;
    do {
        accumulator -= kStep;
        step(result.cues);
    } while (!finished && accumulator >= kStep);
    result.best_raised = best > best_before;
    return result;
}

}  // namespace fruitmerge

fruitmerge::Queue qel_json::Codec<fruitmerge::Queue>::read(Reader& reader) {
    const std::size_t at = reader.value_offset();
    fruitmerge::Queue queue{};
    std::size_t count = 0;
    reader.begin_array();
    while (reader.next_element()) {
        if (count == queue.size()) reader.fail_at(at, "expected an array of four kinds");
        queue[count++] = reader.read_integer<std::uint64_t>();
    }
    if (count != queue.size()) reader.fail_at(at, "expected an array of four kinds");
    return queue;
}

void qel_json::Codec<fruitmerge::Queue>::write(Writer& writer, const fruitmerge::Queue& queue) {
    writer.begin_array();
    for (std::uint64_t kind : queue) writer.unsigned_integer(kind);
    writer.end_array();
}
