#include "fruitduel/documents.hpp"

#include <algorithm>
#include <cmath>

namespace fruitduel {

namespace {

SavedPoint saved_point(Vec2 v) { return {v.x, v.y}; }
Vec2 point_of(SavedPoint p) { return {p.x, p.y}; }

}  // namespace

SavedMatch to_save(const Game& game) {
    SavedMatch saved{
        .humans = game.humans,
        .count = game.count,
        .scores = {game.scores},
        .difficulty = game.difficulty,
        .item = game.item,
        .item_age = game.item_age,
        .item_angle = game.item_angle,
        .item_duration = game.item_duration,
        .first = game.first,
        .played = {game.played},
        .swords = {},
        .reset_in = game.reset_in,
        .split_age = game.split_age,
        .split_offset = saved_point(game.split_offset),
        .split_rotation = game.split_rotation,
        .finished = game.finished,
        .seed = game.seed,
        .cpu_wait = game.cpu_wait,
        .cpu_will_tap = game.cpu_will_tap,
        .accumulator = game.accumulator,
    };
    for (std::size_t i = 0; i < game.swords.size(); ++i) {
        const Sword& sword = game.swords[i];
        saved.swords.values[i] = {sword.age, sword.active,  sword.failed,
                                  sword.hit, sword.hit_age, saved_point(sword.contact)};
    }
    return saved;
}

Game from_save(const SavedMatch& saved) {
    Game game;
    game.humans = saved.humans;
    game.count = saved.count;
    game.scores = saved.scores.values;
    game.difficulty = saved.difficulty;
    game.item = saved.item;
    game.item_age = saved.item_age;
    game.item_angle = saved.item_angle;
    game.item_duration = saved.item_duration;
    game.first = saved.first;
    game.played = saved.played.values;
    for (std::size_t i = 0; i < game.swords.size(); ++i) {
        const SavedSword& sword = saved.swords.values[i];
        game.swords[i] = {sword.age, sword.active, sword.failed, sword.hit, sword.hit_age, point_of(sword.contact)};
    }
    game.reset_in = saved.reset_in;
    game.split_age = saved.split_age;
    game.split_offset = point_of(saved.split_offset);
    game.split_rotation = saved.split_rotation;
    game.finished = saved.finished;
    game.seed = saved.seed;
    game.cpu_wait = saved.cpu_wait;
    game.cpu_will_tap = saved.cpu_will_tap;
    game.accumulator = saved.accumulator;
    return game;
}

Game admitted(Game game) {
    if (game.seed == 0) game.seed = 1;
    game.accumulator =
        std::isfinite(game.accumulator) ? std::clamp(game.accumulator, 0.0, std::nextafter(STEP, 0.0)) : 0.0;
    return game;
}

bool resumable(const SavedMatch& saved, std::uint64_t players) {
    return saved.humans == players && from_save(saved).is_valid();
}

}  // namespace fruitduel
