#include "fruitmerge/documents.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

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

Game restored(Game game) {
    game.settle = 0;
    game.accumulator = std::clamp(game.accumulator, 0.0, std::nextafter(kStep, 0.0));
    game.delay = std::clamp(game.delay, 0.0, kDropLock);
    std::erase_if(game.bursts, [](const Burst& burst) {
        return burst.kind >= kKinds || !std::isfinite(burst.p.x) || !std::isfinite(burst.p.y) ||
               !std::isfinite(burst.age);
    });
    // A burst's age, like the other clocks, within what play gives it: one from before it began
    // would be shown for as long as its age took to reach its end, one beyond its end goes.
    for (Burst& burst : game.bursts) burst.age = std::clamp(burst.age, 0.0, kBurstLife);
    // Speeds and spins within what play gives a fruit: the contacts keep a spin within its limit,
    // and nothing in the jar moves much faster than a fall from the drop height to the floor. A spin
    // beyond it would turn into no number at the first step and spread to the fruits it touches; a
    // speed beyond it would fling the fruit out of the jar and end the game.
    auto tame = [](Fruit& fruit) {
        fruit.spin = std::clamp(fruit.spin, -kSpinLimit, kSpinLimit);
        const double speed = fruit.v.length();
        if (speed > kFastestFruit) fruit.v = {fruit.v.x / speed * kFastestFruit, fruit.v.y / speed * kFastestFruit};
    };
    for (Fruit& fruit : game.fruits) tame(fruit);
    for (Snapshot& snapshot : game.history) {
        for (Fruit& fruit : snapshot.fruits) tame(fruit);
    }
    return game;
}

Game resumed(Game game) {
    game = restored(std::move(game));
    // The record is stored as play raises it, the game only as the screen leaves or is put away:
    // after an end in between, the game's own best is older than the record.
    game.best = std::max(game.best, gamekit::load<std::uint32_t>(kBestKey).value_or(0));
    return game;
}

void store_best(std::uint32_t best) { gamekit::store(kBestKey, best); }

bool reset_records() {
    return documents().reset_records<Game>([](Game& saved) { saved.best = saved.score; });
}

}  // namespace fruitmerge
