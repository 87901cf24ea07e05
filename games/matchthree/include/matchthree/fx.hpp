#pragma once
// The board's two effect systems. `Fx` is a particle system for events: bursts where candies clear,
// lines along striped specials, trails behind moving candies, puffs where candies land. `Ambient`
// animates an idle board: on jewels a few candies shimmer and lights twinkle, on stones slow tides
// wash over the board and wet the stones. Both have a calm form, used while the stones theme is
// chosen. Positions are in cells (the centre of column c, row r is (c + 0.5, r + 0.5)); drawing
// turns them into pixels. Each system draws from its own generator with a fixed starting state, so
// the same calls always give the same effects.

#include "matchthree/helpers.hpp"
#include "matchthree/points.hpp"
#include "qel_pieces/canvas.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace matchthree::fx {

using Rgba = qel_pieces::canvas::Rgba;
using Painter = qel_pieces::canvas::Painter;

inline constexpr std::size_t kMaxParticles = 260;
inline constexpr std::size_t kMaxTwinkles = 140;

enum class ParticleKind : std::uint8_t { Sparkle = 0, Shard = 1, Ring = 2, Streak = 3, Mote = 4, Ripple = 5 };

struct Particle {
    double x = 0, y = 0;
    double vx = 0, vy = 0;
    // Below 0 the particle waits: neither moved nor drawn.
    double age = 0;
    double life = 0;
    double size = 0;
    double phase = 0;
    double r = 0, g = 0, b = 0, a = 0;
    ParticleKind kind = ParticleKind::Sparkle;

    friend bool operator==(const Particle&, const Particle&) = default;
};

struct Fx {
    // Oldest first; at most kMaxParticles (the oldest makes room for a new one).
    std::vector<Particle> particles;
    std::uint64_t rng = 0x9e3779b97f4a7c15;
    bool calm = false;
};

struct Shimmer {
    double r = 0, g = 0, b = 0, a = 0;
    std::size_t cell = 0;
    double x = 0, y = 0;
    // Starts negative: the shimmer waits.
    double age = 0;
    double duration = 0;
    double angle = 0;
    double spin = 0;
};

struct Twinkle {
    double r = 0, g = 0, b = 0, a = 0;
    double x = 0, y = 0;
    double vx = 0, vy = 0;
    double age = 0;
    double life = 0;
    double size = 0;
    double phase = 0;
};

struct Wave {
    double age = 0;
    double duration = 0;
    double height = 0;
    double phase = 0;
};

struct Ambient {
    std::vector<Shimmer> shimmers;
    std::vector<Twinkle> twinkles;
    std::vector<Wave> waves;
    // Per cell index (stones), grown on demand.
    std::vector<double> glow;
    double wave_timer = 0;
    double board_size = 0;
    double intensity = 0;
    std::uint64_t rng = 0xd1b54a32d192ed03;
    bool calm = false;
};

// Particles ---------------------------------------------------------------------------------------

// Advances every particle by dt seconds and drops the finished ones, keeping the order.
void update(Fx& fx, double dt);
// The particles of one cleared candy at (x, y); intensity below 0.5 counts as 0.5.
void burst(Fx& fx, const Rgba& color, double x, double y, double intensity);
// Particles along a cleared row (true) or column (false) from a striped special at (x, y).
void line_burst(Fx& fx, bool is_row, const Rgba& color, double x, double y);
// Trail particles at (x, y): one per whole unit of `budget`, a fractional rest by chance.
void trail(Fx& fx, const Rgba& color, double x, double y, double budget);
// One puff under a candy landed at (x, y); nothing in calm form.
void landing_puff(Fx& fx, double x, double y);
// Draws the started particles; a point (x, y) in cells lands on (x0 + x·cell, y0 + y·cell).
void draw_particles(const Fx& fx, Painter& list, double x0, double y0, double cell);

// Ambient -----------------------------------------------------------------------------------------

// One frame: with candies (an idle board) the layer fades in over 2.5 s and spawns; without, it
// fades out over a third of a second and, once gone, forgets everything.
void tick(Ambient& ambient, const std::optional<std::vector<IdleCandy>>& candies, double dt, double board_size);
// Sets the calm form; a change empties every list and zeroes the timer, board size and intensity.
void set_calm(Ambient& ambient, bool calm);
void spawn_twinkle(Ambient& ambient, const Rgba& color, double x, double y, double spread);
void draw_twinkles(const Ambient& ambient, Painter& list, double x0, double y0, double cell, double alpha_factor);
// The jewels' layer above the candies.
void draw_shimmer(const Ambient& ambient, Painter& list, double x0, double y0, double cell);
// The stones' tide between the tiles and the candies, clipped to `board`.
void draw_tide(Painter& list, const qel_pieces::canvas::Shape& board, const Ambient& ambient, double x0, double y0,
               double cell);

// How far up the board (in cells) the wave's front stands at x, on a board of L cells.
double wave_front(const Wave& wave, double x);
// The wave's strength: it rises quickly, holds, and ebbs over its second half.
double wave_fade(const Wave& wave);
// The 29 pixel points of the wave's front across a board of L cells.
Points tide_front(const Wave& wave, double board_size, double x0, double y0, double cell);

}  // namespace matchthree::fx
