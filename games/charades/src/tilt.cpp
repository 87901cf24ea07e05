#include "charades/tilt.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace charades {

namespace {

constexpr double kDegrees = 57.29577951308232;
constexpr double kFireAngle = 40;
constexpr double kNearNeutral = 22;
constexpr double kRearm = 0.25;
constexpr double kSmoothing = 0.55;

double length(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

std::mutex& hold_lock() {
    static std::mutex lock;
    return lock;
}
std::uint32_t hold_count = 0;

}  // namespace

Gesture TiltDetector::feed(Vec3 sample, double share) {
    double m = length(sample);
    if (!(m >= 4 && m <= 16)) return Gesture::None;
    Vec3 v{sample.x * sign / m, sample.y * sign / m, sample.z * sign / m};
    if (has_vector) {
        v = Vec3{vector.x + kSmoothing * (v.x - vector.x), vector.y + kSmoothing * (v.y - vector.y),
                 vector.z + kSmoothing * (v.z - vector.z)};
        double n = std::max(length(v), 1e-9);
        v = Vec3{v.x / n, v.y / n, v.z / n};
    }
    has_vector = true;
    vector = v;
    double angle = std::asin(std::clamp(v.z, -1.0, 1.0)) * kDegrees - neutral;
    if (armed) {
        if (angle >= kFireAngle) {
            armed = false;
            steady = 0;
            return Gesture::Correct;
        }
        if (angle <= -kFireAngle) {
            armed = false;
            steady = 0;
            return Gesture::Pass;
        }
        return Gesture::None;
    }
    // A NaN angle is not near neutral either: it clears the count.
    if (!(std::fabs(angle) <= kNearNeutral)) {
        steady = 0;
        return Gesture::None;
    }
    steady += share;
    if (steady >= kRearm) armed = true;
    return Gesture::None;
}

double TiltDetector::pitch() const {
    if (!has_vector) return 0;
    return std::asin(std::clamp(vector.z, -1.0, 1.0)) * kDegrees;
}

void motion_hold_take() {
    std::lock_guard guard(hold_lock());
    ++hold_count;
}

void motion_hold_release() {
    std::lock_guard guard(hold_lock());
    if (hold_count > 0) --hold_count;
}

std::uint32_t motion_hold_count() {
    std::lock_guard guard(hold_lock());
    return hold_count;
}

}  // namespace charades
