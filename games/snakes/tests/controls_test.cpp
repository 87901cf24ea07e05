#include "snakes/controls.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace snakes {
namespace {

TEST(SnakesFit, TheArenaIsCentredAtTheLargestScaleThatShowsItWhole) {
    struct Case {
        double width, height;
        ArenaFit fit;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (Case c : {Case{360, 1120, {1, 0, 280}}, Case{720, 560, {1, 180, 0}}, Case{720, 1120, {2, 0, 0}},
                   Case{0, 560, {}}, Case{360, 0, {}}, Case{720, nan, {2, 0, nan}}, Case{nan, nan, {}}}) {
        const ArenaFit fit = fit_arena(c.width, c.height);
        EXPECT_EQ(fit.scale, c.fit.scale) << c.width << " x " << c.height;
        EXPECT_EQ(fit.x, c.fit.x) << c.width << " x " << c.height;
        if (!std::isnan(c.fit.y)) {
            EXPECT_EQ(fit.y, c.fit.y) << c.width << " x " << c.height;
        }
    }
}

TEST(SnakesKeys, HeldKeysMakeTheSticksOfPeoplesSeats) {
    struct Case {
        const char* name;
        std::uint64_t humans;
        std::vector<std::pair<std::string, bool>> keys;
        std::size_t seat;
        Joystick stick;
    };
    const std::vector<Case> cases = {
        {"D right", 1, {{"d", true}}, 0, {true, 1, 0}},
        {"upper-case D too", 1, {{"D", true}}, 0, {true, 1, 0}},
        {"W and D a diagonal, not normalised", 1, {{"w", true}, {"d", true}}, 0, {true, 1, -1}},
        {"A and D cancel", 1, {{"a", true}, {"d", true}}, 0, {}},
        {"D let go", 1, {{"d", true}, {"d", false}}, 0, {}},
        {"A then D, A let go", 1, {{"a", true}, {"d", true}, {"a", false}}, 0, {true, 1, 0}},
        {"arrows steer seat 1 of two", 2, {{"ArrowDown", true}, {"ArrowLeft", true}}, 1, {true, -1, 1}},
        {"arrows do nothing alone", 1, {{"ArrowDown", true}}, 1, {}},
        {"IJKL do nothing for two", 2, {{"i", true}}, 2, {}},
        {"IJKL for three", 3, {{"j", true}}, 2, {true, -1, 0}},
        {"TFGH for four", 4, {{"g", true}, {"h", true}}, 3, {true, 1, 1}},
        {"TFGH do nothing for two", 2, {{"t", true}}, 3, {}},
        {"other keys nothing", 4, {{"q", true}, {"Enter", true}}, 0, {}},
    };
    for (const Case& c : cases) {
        Controls controls;
        for (const auto& [name, pressed] : c.keys) controls.key(name, pressed, c.humans);
        EXPECT_EQ(controls.joysticks[c.seat], c.stick) << c.name;
    }
}

TEST(SnakesJoysticks, ATouchNearAFreePersonsJoystickHoldsItUntilItLifts) {
    // Seat 0's centre is (306, 506).
    Controls controls;
    EXPECT_FALSE(controls.touch(1, TouchPhase::Began, {306 - 64, 506}, 1)) << "64 away: not taken";
    EXPECT_FALSE(controls.touch(1, TouchPhase::Moved, {306, 506}, 1)) << "began away: takes nothing later";
    EXPECT_TRUE(controls.touch(2, TouchPhase::Began, {306 - 63.9, 506}, 1));
    EXPECT_EQ(controls.joysticks[0], (Joystick{true, (306 - 63.9) - 306, 0}));
    EXPECT_TRUE(controls.touch(2, TouchPhase::Moved, {306 + 100, 506 - 5}, 1));
    EXPECT_EQ(controls.joysticks[0], (Joystick{true, 100, -5})) << "not limited to the ring";
    EXPECT_FALSE(controls.touch(3, TouchPhase::Began, {306, 506}, 1)) << "a second finger on a held joystick";
    EXPECT_FALSE(controls.touch(3, TouchPhase::Moved, {300, 500}, 1));
    EXPECT_EQ(controls.joysticks[0], (Joystick{true, 100, -5}));
    EXPECT_TRUE(controls.touch(2, TouchPhase::Cancelled, {0, 0}, 1));
    EXPECT_EQ(controls.joysticks[0], Joystick{});
    EXPECT_TRUE(controls.pointers.empty());
    EXPECT_FALSE(controls.touch(4, TouchPhase::Began, {54, 54}, 1)) << "the computer's joystick";

    // Two people hold theirs at once; the keys of a seat overwrite its touch, and the other way round.
    Controls two;
    EXPECT_TRUE(two.touch(7, TouchPhase::Began, {300, 500}, 2));
    EXPECT_TRUE(two.touch(8, TouchPhase::Began, {60, 60}, 2));
    EXPECT_EQ(two.sticks()[0], (Vec2{-6, -6}));
    EXPECT_EQ(two.sticks()[1], (Vec2{6, 6}));
    EXPECT_FALSE(two.sticks()[2]);
    two.key("d", true, 2);
    EXPECT_EQ(two.sticks()[0], (Vec2{1, 0}));
    EXPECT_TRUE(two.touch(7, TouchPhase::Ended, {300, 500}, 2));
    EXPECT_FALSE(two.sticks()[0]);
    two.release();
    EXPECT_EQ(two, Controls{});
}

}  // namespace
}  // namespace snakes
