#pragma once
// Animation timing: progress and easing of a timed animation.

#include <cstdint>
#include <limits>

namespace qel_spec {

struct Animation {
    enum class Curve : std::uint8_t { Linear = 0, EaseIn = 1, EaseOut = 2, EaseInOut = 3, Spring = 4 };
    static constexpr std::uint32_t kForever = std::numeric_limits<std::uint32_t>::max();

    Curve curve = Curve::Linear;
    // For a spring: the period P in seconds and the damping ratio.
    double period = 0;
    double damping = 0;
    std::uint32_t duration_ms = 0;
    std::uint32_t delay_ms = 0;
    std::uint32_t repeat = 0;  // further iterations after the first; kForever never ends
    bool autoreverse = false;

    struct Progress {
        double value;
        bool finished;
    };
    // Where the animation stands `now` seconds after it started.
    Progress progress(double now) const;
    // The curve's value after `t` seconds of an iteration `d` seconds long.
    double ease(double t, double d) const;
};

}  // namespace qel_spec
