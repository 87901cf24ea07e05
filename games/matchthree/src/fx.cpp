#include "matchthree/fx.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gamekit/random.hpp"
#include "matchthree/theme/theme.hpp"
#include "paint.hpp"

namespace matchthree::fx {

using namespace matchthree::paint;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTau = 2 * std::numbers::pi;

// A uniform draw in [0, 1) from the xorshift64 state.
double uniform(std::uint64_t& s) { return gamekit::random::fraction(gamekit::random::draw(s)); }

void add(Fx& fx, const Particle& particle) {
    if (fx.particles.size() >= kMaxParticles) fx.particles.erase(fx.particles.begin());
    fx.particles.push_back(particle);
}

Particle make(ParticleKind kind, double x, double y, double vx, double vy, double age, double life, double size,
              double phase, const Rgba& c) {
    return {x, y, vx, vy, age, life, size, phase, c.red, c.green, c.blue, c.alpha, kind};
}

Rgba colour_of(const Particle& p) { return {p.r, p.g, p.b, p.a}; }

double ease(double p) { return p < 0.5 ? std::pow(1 - 2 * p, 3) : 0.45 * std::pow(2 * (p - 0.5), 2); }

double progress(const Wave& wave) { return wave.duration > 0 ? wave.age / wave.duration : 1.0; }

}  // namespace

void update(Fx& fx, double dt) {
    for (Particle& p : fx.particles) {
        p.age += dt;
        if (p.age < 0) continue;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        if (p.kind == ParticleKind::Mote) {
            p.x += std::sin(1.3 * p.phase) * 0.04 * dt;
            double k = std::max(1 - 0.6 * dt, 0.0);
            p.vx *= k;
            p.vy *= k;
        } else {
            double k = std::max(1 - 3 * dt, 0.0);
            p.vx *= k;
            p.vy *= k;
            if (p.kind == ParticleKind::Shard) p.vy += 3.2 * dt;
        }
        p.phase += 4 * dt;
    }
    std::erase_if(fx.particles, [](const Particle& p) { return p.life <= p.age; });
}

void burst(Fx& fx, const Rgba& c, double x, double y, double k) {
    double b = k > 0.5 ? k : 0.5;
    double s = std::sqrt(b);
    std::uint64_t& rng = fx.rng;
    if (fx.calm) {
        add(fx, make(ParticleKind::Ripple, x, y, 0, 0, 0, 1.1, 0.5 * s, 0, lighten(c, 0.6)));
        int v = static_cast<int>(std::trunc(b)) + 3;
        for (int i = 0; i < v; ++i) {
            double theta = uniform(rng) + kTau * i / v;
            double life = 1.0 + 0.4 * uniform(rng);
            double size = 0.04 + 0.04 * uniform(rng);
            double phase = kTau * uniform(rng);
            add(fx, make(ParticleKind::Mote, x + 0.2 * std::cos(theta), y + 0.2 * std::sin(theta),
                         0.3 * std::cos(theta), 0.3 * std::sin(theta) - 0.1, 0, life, size, phase, lighten(c, 0.75)));
        }
        return;
    }
    add(fx, make(ParticleKind::Ring, x, y, 0, 0, 0, 0.4, 0.55 * s, 0, lighten(c, 0.4)));
    int n = static_cast<int>(std::round(8 * b));
    for (int i = 0; i < n; ++i) {
        double theta = 0.5 * uniform(rng) + kTau * i / n;
        double v = (1.6 + 1.8 * uniform(rng)) * s;
        double life = 0.45 + 0.25 * uniform(rng);
        double size = 0.05 + 0.06 * uniform(rng);
        Rgba colour = lighten(c, 0.5 * uniform(rng));
        add(fx,
            make(ParticleKind::Shard, x, y, v * std::cos(theta), v * std::sin(theta) - 0.6, 0, life, size, 0, colour));
    }
    int sparkles = static_cast<int>(std::trunc(b)) + 2;
    for (int i = 0; i < sparkles; ++i) {
        double theta = kTau * uniform(rng);
        double size = 0.25 + 0.15 * uniform(rng);
        double phase = kTau * uniform(rng);
        add(fx, make(ParticleKind::Sparkle, x + 0.3 * std::cos(theta), y + 0.3 * std::sin(theta), 0.6 * std::cos(theta),
                     0.6 * std::sin(theta) - 0.4, 0, 0.5, size, phase, white(1)));
    }
}

void line_burst(Fx& fx, bool is_row, const Rgba& c, double x, double y) {
    std::uint64_t& rng = fx.rng;
    if (fx.calm) {
        for (int i = -4; i <= 4; ++i) {
            double j = (uniform(rng) - 0.5) * 0.3;
            double dx = is_row ? i : j;
            double dy = is_row ? j : i;
            double size = 0.05 + 0.03 * uniform(rng);
            double phase = kTau * uniform(rng);
            add(fx, make(ParticleKind::Mote, x + dx, y + dy, 0.08 * dx, 0.08 * dy - 0.05, -0.06 * std::abs(i), 1.1,
                         size, phase, lighten(c, 0.75)));
        }
        return;
    }
    for (int i = 0; i < 14; ++i) {
        double v = 4 + 5 * uniform(rng);
        if (i % 2 == 1) v = -v;
        double j = (uniform(rng) - 0.5) * 0.3;
        Particle p = is_row ? make(ParticleKind::Streak, x, y + j, v, 0, 0, 0.35, 0.06, 0, lighten(c, 0.5))
                            : make(ParticleKind::Streak, x + j, y, 0, v, 0, 0.35, 0.06, 0, lighten(c, 0.5));
        add(fx, p);
    }
}

void trail(Fx& fx, const Rgba& c, double x, double y, double budget) {
    std::uint64_t& rng = fx.rng;
    if (fx.calm) budget *= 0.3;
    while (budget > 0) {
        if (budget < 1 && budget < uniform(rng)) break;
        budget -= 1;
        if (fx.calm) {
            double px = x + (uniform(rng) - 0.5) * 0.5;
            double py = y + (uniform(rng) - 0.5) * 0.5;
            double vx = (uniform(rng) - 0.5) * 0.12;
            double vy = -(0.08 * uniform(rng) + 0.08);
            double life = 0.9 + 0.4 * uniform(rng);
            double size = 0.035 + 0.03 * uniform(rng);
            double phase = kTau * uniform(rng);
            add(fx, make(ParticleKind::Mote, px, py, vx, vy, 0, life, size, phase, lighten(c, 0.75)));
            continue;
        }
        double g = 0.25 + 0.45 * uniform(rng);
        double h = uniform(rng);
        double theta = kTau * uniform(rng);
        double px = x + (uniform(rng) - 0.5) * 0.5;
        double py = y + (uniform(rng) - 0.5) * 0.5;
        double life = 0.3 + 0.25 * uniform(rng);
        bool sparkle = h < 0.45;
        double size = sparkle ? 0.16 + 0.12 * uniform(rng) : 0.05 + 0.05 * uniform(rng);
        double phase = kTau * uniform(rng);
        add(fx, make(sparkle ? ParticleKind::Sparkle : ParticleKind::Shard, px, py, g * std::cos(theta),
                     g * std::sin(theta) - 0.2, 0, life, size, phase, sparkle ? white(1) : lighten(c, 0.35)));
    }
}

void landing_puff(Fx& fx, double x, double y) {
    if (fx.calm) return;
    double px = x + (uniform(fx.rng) - 0.5) * 0.6;
    double phase = kTau * uniform(fx.rng);
    add(fx, make(ParticleKind::Sparkle, px, y + 0.32, 0, -0.3, 0, 0.3, 0.14, phase, white(1)));
}

void draw_particles(const Fx& fx, Painter& list, double x0, double y0, double cell) {
    for (const Particle& p : fx.particles) {
        if (p.age < 0) continue;
        double px = x0 + p.x * cell;
        double py = y0 + p.y * cell;
        double f = p.life > 0 ? std::clamp(p.age / p.life, 0.0, 1.0) : 1.0;
        double g = 1 - f;
        Rgba c = colour_of(p);
        switch (p.kind) {
            case ParticleKind::Shard: {
                double o = (1 - 0.5 * f) * p.size * cell;
                fill(list, circle(px, py, 3 * o),
                     radial(0.5, 0.5, 0.5, {stop(0, with_alpha(c, 0.45 * g)), stop(1, with_alpha(c, 0))}));
                fill(list, circle(px, py, o), Paint(with_alpha(lighten(c, 0.5), g)));
                break;
            }
            case ParticleKind::Ring:
                stroke(list, circle(px, py, 2 * (1.1 * f + 0.25) * p.size * cell), Paint(with_alpha(c, 0.8 * g)),
                       0.08 * cell * g + 0.5);
                break;
            case ParticleKind::Streak: {
                double w = p.size * cell * g + 0.5;
                Shape line = Shape::line(px - 0.05 * cell * p.vx, py - 0.05 * cell * p.vy, px, py);
                stroke(list, line, Paint(with_alpha(c, g)), w);
                stroke(list, line, Paint(white(g)), 0.4 * w);
                break;
            }
            case ParticleKind::Mote: {
                double g2 = std::min(8 * f, 1.0) * g;
                double radius = (0.4 * f + 0.8) * p.size * cell;
                fill(list, circle(px, py, radius), Paint(with_alpha(c, 0.14 * g2)));
                stroke(list, circle(px, py, radius), Paint(white(0.5 * g2)), 0.8);
                fill(list, circle(px - 0.35 * radius, py - 0.35 * radius, 0.25 * radius), Paint(white(0.7 * g2)));
                break;
            }
            case ParticleKind::Ripple: {
                double r0 = ((1 - g * g) * 0.9 + 0.3) * p.size * cell;
                double big_g = std::pow(g, 1.5);
                stroke(list, oval(px, py, 1.6 * r0, 0.82 * 1.6 * r0), Paint(with_alpha(c, 0.45 * big_g)),
                       0.025 * cell + 0.5);
                stroke(list, oval(px, py, 1.056 * r0, 0.82 * 1.056 * r0), Paint(with_alpha(c, 0.25 * big_g)),
                       0.018 * cell + 0.5);
                break;
            }
            case ParticleKind::Sparkle: {
                double o = std::sin(kPi * f);
                sparkle(list, px, py, p.size * cell * o, p.phase, o);
                break;
            }
        }
    }
}

double wave_fade(const Wave& wave) {
    double p = progress(wave);
    return (p < 0.5 ? 1.0 : 1 - 2 * (p - 0.5)) * std::min(p / 0.08, 1.0);
}

double wave_front(const Wave& wave, double x) {
    return 0.22 * std::sin(0.7 * wave.age + wave.phase + 1.1 * x) + (1 - ease(progress(wave))) * wave.height - 0.3;
}

Points tide_front(const Wave& wave, double board_size, double x0, double y0, double cell) {
    Points points;
    points.reserve(29);
    for (int i = 0; i <= 28; ++i) {
        double x = i * board_size / 28;
        points.push_back({x0 + x * cell, y0 + (board_size - std::max(wave_front(wave, x), 0.0)) * cell});
    }
    return points;
}

void spawn_twinkle(Ambient& ambient, const Rgba& c, double x, double y, double spread) {
    if (ambient.twinkles.size() >= kMaxTwinkles) return;
    std::uint64_t& rng = ambient.rng;
    Twinkle t;
    t.r = c.red;
    t.g = c.green;
    t.b = c.blue;
    t.a = c.alpha;
    t.x = x + spread * (uniform(rng) - 0.5) * 2;
    t.y = y + spread * (uniform(rng) - 0.5) * 1.4;
    t.vx = (uniform(rng) - 0.5) * 0.14;
    t.vy = -(0.08 + 0.12 * uniform(rng));
    t.life = 2.8 + 2.4 * uniform(rng);
    t.size = 0.022 + 0.03 * uniform(rng);
    t.phase = kTau * uniform(rng);
    ambient.twinkles.push_back(t);
}

void set_calm(Ambient& ambient, bool calm) {
    if (ambient.calm == calm) return;
    ambient.calm = calm;
    ambient.shimmers.clear();
    ambient.twinkles.clear();
    ambient.waves.clear();
    ambient.glow.clear();
    ambient.wave_timer = 0;
    ambient.board_size = 0;
    ambient.intensity = 0;
}

void tick(Ambient& ambient, const std::optional<std::vector<IdleCandy>>& candies, double dt, double board_size) {
    std::uint64_t& rng = ambient.rng;
    for (Shimmer& s : ambient.shimmers) {
        s.age += dt;
        s.angle += s.spin * dt;
    }
    for (Twinkle& t : ambient.twinkles) {
        t.age += dt;
        t.x += t.vx * dt;
        t.y += t.vy * dt;
    }
    std::erase_if(ambient.twinkles, [](const Twinkle& t) { return t.life <= t.age; });
    for (Wave& w : ambient.waves) w.age += dt;
    std::erase_if(ambient.waves, [](const Wave& w) { return w.duration <= w.age; });
    ambient.board_size = board_size;
    const double size = board_size;

    if (!candies) {
        ambient.intensity = std::max(ambient.intensity - 3 * dt, 0.0);
        if (ambient.intensity == 0) {
            ambient.shimmers.clear();
            ambient.twinkles.clear();
            ambient.waves.clear();
            ambient.glow.clear();
            ambient.wave_timer = 0;
        }
        return;
    }
    ambient.intensity = std::min(ambient.intensity + dt / 2.5, 1.0);

    if (ambient.calm) {
        ambient.wave_timer -= dt;
        if (ambient.wave_timer <= 0) {
            Wave wave;
            wave.duration = 4.8 + 1.6 * uniform(rng);
            wave.height = size * (0.5 + 0.55 * uniform(rng));
            wave.phase = kTau * uniform(rng);
            ambient.waves.push_back(wave);
            ambient.wave_timer = 3.2 + 2.2 * uniform(rng);
        }
        std::size_t largest = 0;
        for (const IdleCandy& candy : *candies) largest = std::max(largest, candy.cell + 1);
        if (ambient.glow.size() < largest) ambient.glow.resize(largest, 0.0);
        for (const IdleCandy& candy : *candies) {
            bool under = std::any_of(ambient.waves.begin(), ambient.waves.end(), [&](const Wave& wave) {
                return wave_fade(wave) > 0.3 && size - candy.y < wave_front(wave, candy.x);
            });
            double& glow = ambient.glow[candy.cell];
            glow = under ? std::min(glow + 2.5 * dt, 1.0) : std::max(glow - 0.25 * dt, 0.0);
        }
        for (const Wave& wave : ambient.waves) {
            if (wave.age >= 0.55 * wave.duration) continue;
            if (uniform(rng) < 3 * dt && ambient.twinkles.size() < kMaxTwinkles) {
                Twinkle t;
                t.r = t.g = t.b = t.a = 1;
                t.x = size * uniform(rng);
                t.y = size - wave_front(wave, t.x);
                t.vx = (uniform(rng) - 0.5) * 0.1;
                t.vy = 0.03;
                t.life = 1.6 + uniform(rng);
                t.size = 0.02 + 0.02 * uniform(rng);
                t.phase = kTau * uniform(rng);
                ambient.twinkles.push_back(t);
            }
        }
        return;
    }

    auto has_candy = [&](std::size_t cell) {
        return std::any_of(candies->begin(), candies->end(), [&](const IdleCandy& c) { return c.cell == cell; });
    };
    std::erase_if(ambient.shimmers, [&](const Shimmer& s) { return !(s.duration > s.age) || !has_candy(s.cell); });
    const bool kept = !ambient.shimmers.empty();
    const std::size_t wanted = std::min<std::size_t>(candies->size(), 4);
    while (ambient.shimmers.size() < wanted) {
        std::vector<const IdleCandy*> free;
        for (const IdleCandy& candy : *candies) {
            bool taken = std::any_of(ambient.shimmers.begin(), ambient.shimmers.end(),
                                     [&](const Shimmer& s) { return s.cell == candy.cell; });
            if (!taken) free.push_back(&candy);
        }
        if (free.empty()) break;
        std::size_t n = free.size();
        std::size_t pick = std::min(static_cast<std::size_t>(static_cast<double>(n) * uniform(rng)), n - 1);
        const IdleCandy& candy = *free[pick];
        Shimmer s;
        s.r = candy.color.red;
        s.g = candy.color.green;
        s.b = candy.color.blue;
        s.a = candy.color.alpha;
        s.cell = candy.cell;
        s.x = candy.x;
        s.y = candy.y;
        double wait =
            kept ? 0.3 + 0.9 * uniform(rng) : 0.4 * uniform(rng) + 1.2 * static_cast<double>(ambient.shimmers.size());
        s.age = -wait;
        s.duration = 4 + 2.5 * uniform(rng);
        s.angle = kTau * uniform(rng);
        double spin = 0.25 + 0.2 * uniform(rng);
        s.spin = uniform(rng) < 0.5 ? spin : -spin;
        ambient.shimmers.push_back(s);
    }
    // Indexes, not references: spawning twinkles never touches the shimmers, but keeps this obvious.
    for (std::size_t i = 0; i < ambient.shimmers.size(); ++i) {
        const Shimmer s = ambient.shimmers[i];
        double strength = s.age > 0 ? std::pow(std::sin(kPi * s.age / s.duration), 2) : 0.0;
        if (uniform(rng) < 1.4 * strength * dt) {
            spawn_twinkle(ambient, lighten(Rgba{s.r, s.g, s.b, s.a}, 0.55), s.x, s.y, 0.35);
        }
    }
    if (uniform(rng) < 0.8 * dt) {
        double x = size * uniform(rng);
        double y = size * uniform(rng);
        spawn_twinkle(ambient, white(1), x, y, 0);
    }
}

void draw_twinkles(const Ambient& ambient, Painter& list, double x0, double y0, double cell, double d) {
    for (const Twinkle& t : ambient.twinkles) {
        double e =
            d * ambient.intensity * std::sin(kPi * t.age / t.life) * (0.55 + 0.45 * std::sin(4.5 * t.age + t.phase));
        if (!(e > 0.01)) continue;
        double px = x0 + t.x * cell;
        double py = y0 + t.y * cell;
        double m = t.size * cell;
        Rgba c{t.r, t.g, t.b, t.a};
        fill(list, circle(px, py, 3.5 * m),
             radial(0.5, 0.5, 0.5, {stop(0, with_alpha(c, 0.4 * e)), stop(1, with_alpha(c, 0))}));
        fill(list, circle(px, py, 0.8 * m), Paint(white(e)));
    }
}

void draw_shimmer(const Ambient& ambient, Painter& list, double x0, double y0, double cell) {
    if (ambient.calm || ambient.intensity <= 0) return;
    draw_twinkles(ambient, list, x0, y0, cell, 1);
    for (const Shimmer& s : ambient.shimmers) {
        double f = (s.age > 0 ? std::pow(std::sin(kPi * s.age / s.duration), 2) : 0.0) * ambient.intensity;
        if (!(f > 0.01)) continue;
        double px = x0 + (s.x + 0.2) * cell;
        double py = y0 + (s.y - 0.22) * cell;
        Rgba c{s.r, s.g, s.b, s.a};
        fill(list, circle(px, py, 0.55 * cell * f),
             radial(0.5, 0.5, 0.5, {stop(0, with_alpha(lighten(c, 0.7), 0.3 * f)), stop(1, with_alpha(c, 0))}));
        sparkle(list, px, py, 0.62 * cell * f, s.angle, f);
        sparkle(list, px, py, 0.3 * cell * f, s.angle + kPi / 4, 0.8 * f);
    }
}

void draw_tide(Painter& list, const qel_pieces::canvas::Shape& board, const Ambient& ambient, double x0, double y0,
               double cell) {
    if (!(ambient.intensity > 0) || !ambient.calm) return;
    const double size = ambient.board_size;
    qel_pieces::canvas::save(list);
    qel_pieces::canvas::clip(list, board);
    for (const Wave& wave : ambient.waves) {
        double m = wave_fade(wave) * ambient.intensity;
        if (!(m > 0.01)) continue;
        Points front = tide_front(wave, size, x0, y0, cell);
        Points water;
        water.reserve(front.size() + 2);
        water.push_back({x0, y0 + size * cell});
        water.insert(water.end(), front.begin(), front.end());
        water.push_back({x0 + size * cell, y0 + size * cell});
        fill(list, polygon(std::move(water)),
             linear(0.5, 0, 0.5, 1,
                    {stop(0, theme::hex(0xd8f2f6, 0.07 * m)), stop(1, theme::hex(0x9fd3de, 0.015 * m))}));
        auto band = [&](double shift, double half) {
            Points points;
            points.reserve(2 * front.size());
            for (const Point& p : front) points.push_back({p.x, p.y + shift - half});
            for (auto it = front.rbegin(); it != front.rend(); ++it) points.push_back({it->x, it->y + shift + half});
            return points;
        };
        fill(list, polygon(band(0, (0.035 * cell + 0.5) / 2)), Paint(white(0.2 * m)));
        fill(list, polygon(band(0.1 * cell, (0.025 * cell + 0.5) / 2)), Paint(white(0.08 * m)));
    }
    qel_pieces::canvas::restore(list);
}

}  // namespace matchthree::fx
