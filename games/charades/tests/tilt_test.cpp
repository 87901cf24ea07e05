#include "charades/tilt.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace charades {
namespace {

constexpr double kG = 9.81;

// Gravity at a pitch of `degrees` as the detector sees it after its sign of -1.
Vec3 pitched(double degrees) {
    double radians = degrees / 57.29577951308232;
    return Vec3{0, -kG * std::cos(radians), -kG * std::sin(radians)};
}

// A detector that already holds the direction (smoothing aside, one sample sets it).
TiltDetector settled_at(double degrees) {
    TiltDetector detector;
    detector.vector = Vec3{0, std::cos(degrees / 57.29577951308232), std::sin(degrees / 57.29577951308232)};
    detector.has_vector = true;
    return detector;
}

TEST(CharadesTilt, ImplausibleReadingsChangeNothing) {
    TiltDetector detector;
    EXPECT_EQ(detector.feed(Vec3{0, 0, 3.9}, 0.1), Gesture::None);
    EXPECT_EQ(detector.feed(Vec3{0, 16.1, 0}, 0.1), Gesture::None);
    EXPECT_EQ(detector, TiltDetector{});
}

// Gravity straight along the screen's normal reads 90 degrees exactly; the neutral angle sets how
// far from it each case stands.
TEST(CharadesTilt, FiresPastFortyDegreesEitherWay) {
    struct Case {
        Vec3 sample;
        double neutral;
        Gesture expected;
    };
    const Vec3 down{0, 0, -kG};
    const Vec3 up{0, 0, kG};
    for (Case each : {Case{down, 50, Gesture::Correct}, Case{up, -50, Gesture::Pass}, Case{down, 50.1, Gesture::None},
                      Case{up, -50.1, Gesture::None}, Case{down, 0, Gesture::Correct}}) {
        TiltDetector detector;
        detector.neutral = each.neutral;
        EXPECT_EQ(detector.feed(each.sample, 0.016), each.expected) << each.neutral;
        EXPECT_EQ(detector.armed, each.expected == Gesture::None) << each.neutral;
    }
}

TEST(CharadesTilt, FirstSampleUnsmoothedLaterOnesMoveMoreThanHalfway) {
    TiltDetector detector;
    (void)detector.feed(Vec3{0, 0, -kG}, 0.01);
    EXPECT_NEAR(detector.vector.z, 1.0, 1e-12);
    (void)detector.feed(Vec3{0, -kG, 0}, 0.01);
    // 55 % of the way from (0, 0, 1) to (0, 1, 0), normalised.
    double n = std::hypot(0.55, 0.45);
    EXPECT_NEAR(detector.vector.y, 0.55 / n, 1e-12);
    EXPECT_NEAR(detector.vector.z, 0.45 / n, 1e-12);
}

TEST(CharadesTilt, RearmsAfterAQuarterSecondNearNeutral) {
    TiltDetector detector = settled_at(50);
    detector.armed = false;
    // Held at 50 degrees: nothing more fires, and the count never starts.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(detector.feed(pitched(50), 0.05), Gesture::None);
    EXPECT_FALSE(detector.armed);

    detector = settled_at(20);
    detector.armed = false;
    (void)detector.feed(pitched(20), 0.2);
    EXPECT_FALSE(detector.armed) << "0.2 s is not enough";
    EXPECT_EQ(detector.feed(pitched(20), 0.05), Gesture::None) << "re-arming never fires in the same call";
    EXPECT_TRUE(detector.armed) << "0.25 s in all re-arms";
    // A moment beyond 22 degrees starts the count again.
    detector = settled_at(30);
    (void)detector.feed(pitched(30), 0);
    detector.armed = false;
    detector.steady = 0.2;
    (void)detector.feed(pitched(30), 0.05);
    EXPECT_EQ(detector.steady, 0);
    detector = settled_at(20);
    EXPECT_EQ(detector.feed(pitched(80), 0.05), Gesture::Correct);
}

TEST(CharadesTilt, NeutralShiftsTheAngle) {
    TiltDetector detector;
    detector.neutral = 20;
    EXPECT_EQ(detector.feed(pitched(55), 0.01), Gesture::None);
    detector = TiltDetector{};
    detector.neutral = 20;
    EXPECT_EQ(detector.feed(pitched(61), 0.01), Gesture::Correct);
}

TEST(CharadesMotionHold, NeverBelowZero) {
    std::uint32_t before = motion_hold_count();
    motion_hold_take();
    EXPECT_EQ(motion_hold_count(), before + 1);
    motion_hold_release();
    for (std::uint32_t i = 0; i <= before; ++i) motion_hold_release();
    EXPECT_EQ(motion_hold_count(), 0u);
    motion_hold_release();
    EXPECT_EQ(motion_hold_count(), 0u);
}

}  // namespace
}  // namespace charades
