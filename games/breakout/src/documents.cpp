#include "breakout/documents.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace breakout {

const gamekit::Documents& documents() {
    static const gamekit::Documents game =
        gamekit::Documents::of("breakout", {.save = "v2", .records = "best", .reset = "v2"});
    return game;
}

bool reset_records() { return documents().reset_records().cleared; }

SaveState snapshot(const Game& game) {
    SaveState save{
        .paddle_x = game.paddle_x,
        .ball = game.ball,
        .alive = {},
        .score = game.score,
        .lives = game.lives,
        .level = game.level,
        .game_over = game.game_over,
        .level_complete = game.level_complete,
        .launched = game.launched,
    };
    save.alive.reserve(game.bricks.size());
    for (const Brick& brick : game.bricks) save.alive.push_back(brick.hp != 0);
    return save;
}

bool restore(Game& game, const SaveState& save) {
    if (save.alive.size() != kBrickCount) return false;
    // A ball in flight that cannot move as a ball in play does (at rest, say) would never reach the
    // paddle or the floor again: the game could neither go on nor end.
    const bool in_flight = save.launched && !save.game_over && !save.level_complete;
    if (in_flight &&
        !(speed_in_play(save.ball.vx, save.ball.vy, save.level) && heading_in_play(save.ball.vx, save.ball.vy))) {
        return false;
    }
    game.lives = std::clamp(save.lives, 0, kMaxLives);
    game.level = std::max(save.level, 1);
    game.base_speed = base_speed_of(game.level);
    game.score = save.score;
    game.game_over = save.game_over;
    game.level_complete = save.level_complete;
    game.launched = save.launched;
    game.extra_balls.clear();
    game.trail.clear();
    game.power_ups.clear();
    game.particles.clear();
    game.popups.clear();
    game.wide_timer = game.slow_timer = game.fire_timer = 0;
    game.combo = 0;
    game.combo_timer = 0;
    game.paddle_width = kPaddleWidth;
    game.wall_hint = {};
    game.build_level();
    for (std::size_t i = 0; i < kBrickCount; ++i) {
        if (!save.alive[i]) game.bricks[i].hp = 0;
    }
    ++game.brick_version;
    game.paddle_x = save.paddle_x;
    game.prev_paddle = game.target = {game.paddle_x, game.paddle_y};
    game.ball = save.ball;
    if (!game.launched) {
        game.ball = {game.paddle_x, game.paddle_y - kBallRest, 0, 0};
        game.trail.clear();
    }
    return true;
}

Opening open_game(std::optional<gamekit::GameSettings> settings, const gamekit::GameSettings& defaults,
                  std::optional<std::int64_t> best, const std::optional<SaveState>& save, std::uint64_t seed) {
    Opening opening{.game = Game::create(seed), .settings = {}, .resumed_in_flight = false, .phase = Phase::Playing};
    if (settings) {
        opening.settings = *settings;
    } else {
        opening.settings = defaults;
        opening.settings.instructions_shown = false;
    }
    opening.game.best = best.value_or(0);
    if (save && restore(opening.game, *save)) opening.resumed_in_flight = opening.game.in_flight();
    opening.phase = opening_phase(opening.settings, opening.game, opening.resumed_in_flight);
    return opening;
}

Opening load_opening() {
    std::optional<gamekit::GameSettings> settings = gamekit::load<gamekit::GameSettings>(kSettingsKey);
    gamekit::GameSettings defaults = settings ? *settings : gamekit::default_feedback();
    std::optional<std::int64_t> best = gamekit::load<std::int64_t>(kBestKey);
    std::optional<SaveState> save = gamekit::load<SaveState>(kSaveKey);
    return open_game(settings, defaults, best, save, gamekit::seed());
}

void store_best(std::int64_t best) { gamekit::store(kBestKey, best); }

void store_settings(bool sounds, bool vibrations) {
    gamekit::store(kSettingsKey,
                   gamekit::GameSettings{.sounds = sounds, .vibrations = vibrations, .instructions_shown = true});
}

void store_game(const Game& game) { gamekit::store(kSaveKey, snapshot(game)); }

}  // namespace breakout

breakout::Ball qel_json::Codec<breakout::Ball>::read(Reader& reader) {
    std::size_t at = reader.value_offset();
    std::array<double, 4> values{};
    std::size_t count = 0;
    reader.begin_array();
    while (reader.next_element()) {
        if (count == values.size()) reader.fail_at(at, "expected an array of four numbers");
        values[count++] = reader.read_double();
    }
    if (count != values.size()) reader.fail_at(at, "expected an array of four numbers");
    return {values[0], values[1], values[2], values[3]};
}

void qel_json::Codec<breakout::Ball>::write(Writer& writer, const breakout::Ball& ball) {
    writer.begin_array();
    writer.number(ball.x);
    writer.number(ball.y);
    writer.number(ball.vx);
    writer.number(ball.vy);
    writer.end_array();
}
