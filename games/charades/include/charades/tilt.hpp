#pragma once
// The tilt gesture: the device held to the forehead, screen facing out, nodded down for a correct
// guess or tipped back to pass. Gravity's direction is smoothed, its pitch measured against the
// neutral angle taken when play starts; passing 40 degrees either way answers once, and the next
// answer waits until the device has been held within 22 degrees of neutral for a quarter second.

#include <cstdint>

namespace charades {

struct Vec3 {
    double x = 0;
    double y = 0;
    double z = 0;
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

enum class Gesture : std::uint8_t { Correct = 0, Pass = 1, None = 2 };

struct TiltDetector {
    bool has_vector = false;
    Vec3 vector{};
    // Applied to every sample; -1 with the screen facing out.
    double sign = -1.0;
    // Degrees.
    double neutral = 0;
    // Seconds held near neutral since the last answer.
    double steady = 0;
    bool armed = true;

    // One accelerometer sample (m/s², gravity included) standing for `share` seconds. Readings
    // weaker than 4 or stronger than 16 are not gravity and change nothing.
    Gesture feed(Vec3 sample, double share);
    // The filtered pitch in degrees, 0 without a vector.
    double pitch() const;

    friend bool operator==(const TiltDetector&, const TiltDetector&) = default;
};

// The process-wide count of rounds that want motion samples: a motion source may run while it is
// above zero. Taken and released under its own lock; a release never goes below zero.
void motion_hold_take();
void motion_hold_release();
std::uint32_t motion_hold_count();

}  // namespace charades
