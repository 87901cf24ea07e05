#include "gamekit/arena_input.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace gamekit::arena_input {
namespace {

using qel_core::event::TouchPhase;
using qel_core::event::TouchPoint;

TouchPoint at(std::uint64_t id, double x, double y, TouchPhase phase) {
    return {.id = id, .x = x, .y = y, .phase = phase};
}

TEST(ArenaInputFit, ScaleAndBars) {
    struct Case {
        double width;
        double height;
        std::optional<arena::Fit> fit;
    };
    const Case cases[] = {
        {360, 1120, arena::Fit{1, 0, 280}},
        {720, 560, arena::Fit{1, 180, 0}},
        {720, 700, arena::Fit{1.25, 135, 0}},
        {0, 560, std::nullopt},
        {360, 0, std::nullopt},
        {-5, 100, std::nullopt},
        // A height that is not a number: the width alone scales.
        {720, std::nan(""), arena::Fit{2, 0, 0}},
        {std::nan(""), std::nan(""), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(fit(c.width, c.height), c.fit) << c.width << " x " << c.height;
    // A pointer on seat 0's centre of a 720 × 700 canvas.
    const arena::Point centre = fit(720, 700)->to_field({517.5, 632.5});
    EXPECT_EQ(centre, (arena::Point{306, 506}));
}

TEST(ArenaJoysticks, APointerCapturesTheFreeHumanSeatItWentDownOn) {
    struct Case {
        const char* what;
        Vec2 down;
        std::size_t humans;
        std::optional<std::size_t> seat;
    };
    const Case cases[] = {
        {"63.9 from seat 0", {306 - 63.9, 506}, 1, 0},
        {"64 from seat 0", {306 - 64, 506}, 1, std::nullopt},
        {"the computer's top left", {54, 54}, 1, std::nullopt},
        {"seat 1 with two people", {60, 50}, 2, 1},
        {"seat 2 with two people", {306, 54}, 2, std::nullopt},
        {"seat 3 with four people", {54, 506}, 4, 3},
        {"the middle", {180, 280}, 4, std::nullopt},
    };
    for (const Case& c : cases) {
        Seats seats;
        const TouchPoint down = at(7, c.down.x, c.down.y, TouchPhase::Began);
        seats.touch(std::span(&down, 1), c.humans);
        EXPECT_EQ(seats.seat_of(7), c.seat) << c.what;
        for (std::size_t seat = 0; seat < kSeats; ++seat) {
            EXPECT_EQ(seats.sticks()[seat].has_value(), c.seat == seat) << c.what;
        }
    }
}

TEST(ArenaJoysticks, HeldUntilLiftedOrCancelledAndNotShared) {
    Seats seats;
    const std::vector<TouchPoint> both_down = {at(1, 300, 500, TouchPhase::Began), at(2, 310, 510, TouchPhase::Began)};
    seats.touch(both_down, 2);
    EXPECT_EQ(seats.seat_of(1), 0u);
    EXPECT_EQ(seats.seat_of(2), std::nullopt) << "a second finger on a held joystick does nothing";
    EXPECT_EQ(seats.sticks()[0], (Vec2{-6, -6}));

    // Dragged far outside the ring it keeps steering toward the finger.
    const std::vector<TouchPoint> far = {at(1, 106, 506, TouchPhase::Moved), at(2, 320, 520, TouchPhase::Moved)};
    seats.touch(far, 2);
    EXPECT_EQ(seats.sticks()[0], (Vec2{-200, 0}));

    const TouchPoint lifted = at(1, 106, 506, TouchPhase::Ended);
    seats.touch(std::span(&lifted, 1), 2);
    EXPECT_FALSE(seats.sticks()[0]);
    // The second finger, already down, still holds nothing; a new touch takes the joystick.
    const std::vector<TouchPoint> later = {at(2, 300, 500, TouchPhase::Moved), at(3, 306, 490, TouchPhase::Began)};
    seats.touch(later, 2);
    EXPECT_EQ(seats.seat_of(3), 0u);
    EXPECT_EQ(seats.sticks()[0], (Vec2{0, -16}));

    // Two seats steered at once; a cancelled touch releases like a lifted one.
    const std::vector<TouchPoint> second_seat = {at(4, 54, 70, TouchPhase::Began), at(3, 316, 506, TouchPhase::Moved)};
    seats.touch(second_seat, 2);
    EXPECT_EQ(seats.sticks()[1], (Vec2{0, 16}));
    EXPECT_EQ(seats.sticks()[0], (Vec2{10, 0}));
    const TouchPoint cancelled = at(4, 54, 70, TouchPhase::Cancelled);
    seats.touch(std::span(&cancelled, 1), 2);
    EXPECT_FALSE(seats.sticks()[1]);
    EXPECT_TRUE(seats.sticks()[0]);

    // A card forgets every pointer: the finger still down steers nothing afterwards.
    seats.release_all();
    const TouchPoint still = at(3, 320, 506, TouchPhase::Moved);
    seats.touch(std::span(&still, 1), 2);
    EXPECT_FALSE(seats.sticks()[0]);
}

TEST(ArenaKeys, HeldKeysMakeTheSeatsStick) {
    struct Press {
        const char* key;
        bool pressed;
    };
    struct Case {
        const char* what;
        std::vector<Press> presses;
        std::size_t humans;
        std::size_t seat;
        std::optional<Vec2> stick;
    };
    const std::vector<Case> cases = {
        {"A and D cancel", {{"a", true}, {"d", true}}, 1, 0, std::nullopt},
        {"W and D: a diagonal, not normalised", {{"w", true}, {"D", true}}, 1, 0, Vec2{1, -1}},
        {"released again", {{"w", true}, {"w", false}}, 1, 0, std::nullopt},
        {"a repeat keeps it", {{"s", true}, {"s", true}}, 1, 0, Vec2{0, 1}},
        {"arrows with one person: the computer's", {{"ArrowLeft", true}}, 1, 1, std::nullopt},
        {"arrows with two", {{"ArrowLeft", true}, {"ArrowUp", true}}, 2, 1, Vec2{-1, -1}},
        {"IJKL", {{"K", true}}, 3, 2, Vec2{0, 1}},
        {"TFGH", {{"h", true}, {"t", true}, {"g", true}}, 4, 3, Vec2{1, 0}},
    };
    for (const Case& c : cases) {
        Seats seats;
        for (const Press& press : c.presses) seats.key(press.key, press.pressed, c.humans);
        EXPECT_EQ(seats.sticks()[c.seat], c.stick) << c.what;
    }
    Seats seats;
    EXPECT_FALSE(seats.key("x", true, 4));
    EXPECT_FALSE(seats.key("ArrowUp", true, 1));
    EXPECT_TRUE(seats.key("W", true, 1));
    // A finger replaces the keys' vector until the next key event; lifting it releases the seat.
    const TouchPoint down = at(9, 316, 506, TouchPhase::Began);
    seats.touch(std::span(&down, 1), 1);
    EXPECT_EQ(seats.sticks()[0], (Vec2{10, 0}));
    const TouchPoint up = at(9, 316, 506, TouchPhase::Ended);
    seats.touch(std::span(&up, 1), 1);
    EXPECT_FALSE(seats.sticks()[0]);
    seats.key("w", true, 1);
    EXPECT_EQ(seats.sticks()[0], (Vec2{0, -1}));
}

}  // namespace
}  // namespace gamekit::arena_input
