#include "matchthree/fx.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace matchthree::fx {
namespace {

const Rgba kRed{0.8, 0.1, 0.2, 1};

std::size_t count(const Fx& fx, ParticleKind kind) {
    std::size_t n = 0;
    for (const Particle& p : fx.particles) n += p.kind == kind ? 1 : 0;
    return n;
}

TEST(MatchThreeFx, BurstCountsAndTheCap) {
    Fx weak;
    burst(weak, kRed, 3.5, 2.5, 0.2);
    EXPECT_EQ(count(weak, ParticleKind::Ring), 1u);
    EXPECT_EQ(count(weak, ParticleKind::Shard), 4u) << "intensity 0.2 counts as 0.5";
    EXPECT_EQ(count(weak, ParticleKind::Sparkle), 2u);
    EXPECT_DOUBLE_EQ(weak.particles[0].size, 0.55 * std::sqrt(0.5));

    Fx strong;
    burst(strong, kRed, 0, 0, 1);
    EXPECT_EQ(strong.particles.size(), 12u);

    Fx full;
    for (int i = 0; i < 260; ++i) {
        Particle p;
        p.x = i;
        p.life = 10;
        full.particles.push_back(p);
    }
    burst(full, kRed, 0, 0, 1);
    ASSERT_EQ(full.particles.size(), kMaxParticles);
    EXPECT_EQ(full.particles[0].x, 12) << "the 12 oldest made room";
    EXPECT_EQ(full.particles[247].x, 259);

    Fx calm;
    calm.calm = true;
    burst(calm, kRed, 0, 0, 1);
    EXPECT_EQ(count(calm, ParticleKind::Ripple), 1u);
    EXPECT_EQ(count(calm, ParticleKind::Mote), 4u);
}

TEST(MatchThreeFx, TrailsByChanceAndCalmForm) {
    Fx fx;
    int frames_with = 0;
    for (int frame = 0; frame < 4000; ++frame) {
        std::size_t before = fx.particles.size();
        trail(fx, kRed, 1, 1, 0.3);
        frames_with += fx.particles.size() > before ? 1 : 0;
        fx.particles.clear();
    }
    EXPECT_NEAR(frames_with / 4000.0, 0.3, 0.03);
    std::size_t total = 0;
    for (int frame = 0; frame < 4000; ++frame) {
        trail(fx, kRed, 1, 1, 2.5);
        EXPECT_TRUE(fx.particles.size() == 2 || fx.particles.size() == 3);
        total += fx.particles.size();
        fx.particles.clear();
    }
    EXPECT_NEAR(total / 4000.0, 2.5, 0.05);

    Fx calm;
    calm.calm = true;
    landing_puff(calm, 1, 1);
    EXPECT_TRUE(calm.particles.empty());
    line_burst(calm, true, kRed, 3.5, 3.5);
    ASSERT_EQ(calm.particles.size(), 9u);
    EXPECT_DOUBLE_EQ(calm.particles.front().age, -0.24);
    EXPECT_DOUBLE_EQ(calm.particles[4].age, 0);
    EXPECT_DOUBLE_EQ(calm.particles.back().x, 7.5);

    Fx lines;
    line_burst(lines, false, kRed, 3.5, 3.5);
    EXPECT_EQ(count(lines, ParticleKind::Streak), 14u);
    EXPECT_GT(lines.particles[0].vy, 0);
    EXPECT_LT(lines.particles[1].vy, 0);
}

TEST(MatchThreeFx, UpdateDropsFinishedInOrderAndDrawsOnlyStarted) {
    Fx fx;
    fx.calm = true;
    line_burst(fx, true, kRed, 3.5, 3.5);
    update(fx, 0.1);
    Painter list;
    draw_particles(fx, list, 0, 0, 40);
    EXPECT_FALSE(list.commands.empty());
    update(fx, 1.1);
    EXPECT_EQ(fx.particles.size(), 6u) << "the outer motes started late and live on";
    EXPECT_LT(fx.particles[0].x, fx.particles[5].x);

    Fx waiting;
    waiting.particles.push_back(Particle{.age = -0.5, .life = 1});
    Painter nothing;
    draw_particles(waiting, nothing, 0, 0, 40);
    EXPECT_TRUE(nothing.commands.empty());
}

TEST(MatchThreeFx, AmbientFadesAndResets) {
    std::vector<IdleCandy> candies;
    for (std::size_t cell = 0; cell < 49; ++cell) {
        candies.push_back({kRed, cell, static_cast<double>(cell % 7) + 0.5, static_cast<double>(cell / 7) + 0.5});
    }
    Ambient jewels;
    for (int frame = 0; frame < 600; ++frame) tick(jewels, candies, 1.0 / 60, 7);
    EXPECT_DOUBLE_EQ(jewels.intensity, 1.0);
    EXPECT_EQ(jewels.shimmers.size(), 4u);
    EXPECT_LE(jewels.twinkles.size(), kMaxTwinkles);
    Painter shimmer;
    draw_shimmer(jewels, shimmer, 0, 0, 40);
    EXPECT_FALSE(shimmer.commands.empty());

    for (int frame = 0; frame < 30; ++frame) tick(jewels, std::nullopt, 1.0 / 60, 7);
    EXPECT_EQ(jewels.intensity, 0.0);
    EXPECT_TRUE(jewels.shimmers.empty() && jewels.twinkles.empty());

    Ambient stones;
    set_calm(stones, true);
    for (int frame = 0; frame < 900; ++frame) tick(stones, candies, 1.0 / 60, 7);
    EXPECT_FALSE(stones.waves.empty());
    EXPECT_EQ(stones.glow.size(), 49u);
    Painter tide;
    draw_tide(tide, qel_pieces::canvas::Shape::rect(0, 0, 280, 280), stones, 0, 0, 40);
    EXPECT_GE(tide.commands.size(), 2u);
    EXPECT_EQ(tide_front(stones.waves[0], 7, 0, 0, 40).size(), 29u);

    set_calm(stones, false);
    EXPECT_TRUE(stones.waves.empty() && stones.glow.empty() && stones.twinkles.empty());
    EXPECT_EQ(stones.intensity, 0.0);

    Ambient full;
    for (int i = 0; i < 200; ++i) spawn_twinkle(full, kRed, 1, 1, 0.35);
    EXPECT_EQ(full.twinkles.size(), kMaxTwinkles);
}

}  // namespace
}  // namespace matchthree::fx
