#include "snakes/play.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "gamekit/frame_step.hpp"

namespace snakes {

namespace {

std::size_t living(const Game& game) {
    return static_cast<std::size_t>(
        std::count_if(game.riders.begin(), game.riders.end(), [](const Rider& rider) { return rider.alive; }));
}

}  // namespace

Play Play::of(Game game) {
    Play play;
    play.game = std::move(game);
    return play;
}

std::vector<Cue> Play::frame(double dt) {
    const std::size_t alive_before = living(game);
    const double second_before = std::ceil(game.countdown);
    const std::uint64_t growth_before = game.growth;
    game.step(dt, joysticks.sticks());
    game.record_result();

    // The clocks move as far as the step does at most, so a stall never skips a burst.
    const double d = gamekit::frame_step(dt);
    sound_timer = std::max(sound_timer - d, 0.0);
    std::vector<Cue> cues;
    if (living(game) != alive_before) {
        cues.push_back({kHissSound});
    } else if (std::ceil(game.countdown) != second_before) {
        cues.push_back({kTickSound});
    } else if (game.growth != growth_before && sound_timer <= 0) {
        cues.push_back({kGrowthSound});
    }
    if (!cues.empty()) sound_timer = kSoundSpacing;

    const std::size_t seats = std::min<std::size_t>(game.riders.size(), kMaxSeats);
    for (std::size_t seat = 0; seat < seats; ++seat) {
        if (!game.riders[seat].alive) bursts[seat] = std::min(bursts[seat] + d, 1.0);
    }
    if (game.finished) {
        finish_time += d;
        if (finish_time >= kResultsDelay) {
            cues.push_back({kSuccessSound, 0.75});
            wanted = Card::Results;
        }
    }
    return cues;
}

void Play::key(std::string_view name, bool pressed) {
    if (name == "Escape") {
        if (pressed) wanted = Card::Paused;
        return;
    }
    joysticks.key(name, pressed, static_cast<std::size_t>(game.humans));
}

std::vector<Cue> Play::new_game(bool series_goes_on) {
    const std::array<std::uint32_t, kMaxSeats> wins =
        series_goes_on ? game.round_wins : std::array<std::uint32_t, kMaxSeats>{};
    game = Game::create(game.humans);
    game.round_wins = wins;
    finish_time = 0;
    bursts = {};
    wanted.reset();
    return {{kTapSound, 0.7}};
}

}  // namespace snakes
