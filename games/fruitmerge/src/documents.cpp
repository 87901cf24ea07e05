#include "fruitmerge/documents.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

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
    return game;
}

void store_best(std::uint32_t best) { gamekit::store(kBestKey, best); }

bool reset_records() {
    return documents().reset_records<Game>([](Game& saved) { saved.best = saved.score; });
}

}  // namespace fruitmerge
