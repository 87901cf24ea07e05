#pragma once
// The input of the arena party games, one to four people on one device around a 360 × 560 field:
// the field's fit on a canvas, a corner joystick per seat steered by touch or mouse (several
// pointers at once, each captured by the free human seat whose joystick it went down on), and a
// keyboard seat per player (W S A D, the arrows, I K J L, T G F H) whose held keys make a stick.
// Both write the same four stick vectors; whichever wrote last decides a seat's vector.
//
// Pure: no reactive state. UI thread only, as the screens that own it.

#include "gamekit/arena.hpp"
#include "gamekit/settings.hpp"
#include "qel_core/input/native_event.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace gamekit::arena_input {

inline constexpr std::size_t kSeats = 4;
inline constexpr arena::Size kField{360, 560};

// Seats 0 to 3: bottom right, top left, top right, bottom left, in field units.
inline constexpr std::array<Vec2, kSeats> kJoystickCentres = {Vec2{306, 506}, Vec2{54, 54}, Vec2{306, 54},
                                                              Vec2{54, 506}};
// A pointer going down closer than this to a centre reaches that joystick.
inline constexpr double kJoystickReach = 64;

// The field's place on a canvas of `width` × `height` pixels: scale min(w / 360, h / 560), a
// quotient that is not a number ignored, centred; none while the scale is not above 0 (nothing is
// drawn or taken then).
std::optional<arena::Fit> fit(double width, double height);

// One stick vector per seat, in field units from the joystick's centre (or from the keys: each of
// x and y −1, 0 or 1); none while the seat's stick is released.
using Sticks = std::array<std::optional<Vec2>, kSeats>;

class Seats {
public:
    const Sticks& sticks() const { return sticks_; }
    // The seat pointer `id` holds, if any.
    std::optional<std::size_t> seat_of(std::uint64_t id) const;

    // One touch event's points, positions in field units, for a match whose first `humans` seats
    // are people: a point that goes down within reach of a free human seat's joystick captures it
    // until it ends or is cancelled; while captured its offset from the centre is the seat's stick.
    // Points of pointers that hold nothing change nothing.
    void touch(std::span<const qel_core::event::TouchPoint> points, std::size_t humans);

    // A key of a keyboard seat pressed (down or repeat) or released; letters in either case. Answers
    // whether it belonged to a human seat (it then set the seat's stick from its held keys).
    bool key(std::string_view name, bool pressed, std::size_t humans);

    // Every stick released, every pointer and held key forgotten: a card opened or closed.
    void release_all();

private:
    void from_keys(std::size_t seat);

    Sticks sticks_{};
    std::vector<std::pair<std::uint64_t, std::size_t>> pointers_;
    // Per seat: up, down, left, right.
    std::array<std::array<bool, 4>, kSeats> keys_{};
};

// The keyboard seat and direction (0 up, 1 down, 2 left, 3 right) of a key name; none for a key of
// no seat.
std::optional<std::pair<std::size_t, std::size_t>> seat_key(std::string_view name);

}  // namespace gamekit::arena_input
