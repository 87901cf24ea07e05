#pragma once
// The arena's controls, apart from any screen: how the 360 × 560 arena fits a canvas, the four
// corner joysticks (a touch that begins near a free person's joystick holds it until it lifts, its
// stick the touch's offset from the joystick's centre) and the four keyboard seats (WASD, the
// arrows, IJKL, TFGH), whose held keys make a stick too. Pure: the screen hands it touches in arena
// units and keys by name.

#include "snakes/model.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace snakes {

// Seat 0 bottom right, seat 1 top left, seat 2 top right, seat 3 bottom left.
inline constexpr std::array<Vec2, kMaxSeats> JOYSTICK_CENTRES = {{{306, 506}, {54, 54}, {306, 54}, {54, 506}}};
// A touch beginning closer than this to a person's joystick centre takes it.
inline constexpr double JOYSTICK_REACH = 64;

// Where the arena lies on a canvas: an arena point p is drawn at p × scale + (x, y). A quotient of
// the fit that is not a number is left out; nothing is drawn or taken while the scale is not above 0.
struct ArenaFit {
    double scale = 0;
    double x = 0;
    double y = 0;

    bool usable() const { return scale > 0; }
    Vec2 to_arena(double px, double py) const { return {(px - x) / scale, (py - y) / scale}; }
    friend bool operator==(const ArenaFit&, const ArenaFit&) = default;
};
ArenaFit fit_arena(double width, double height);

// One seat's joystick: its stick in arena units from the centre while held.
struct Joystick {
    bool active = false;
    double x = 0;
    double y = 0;
    friend bool operator==(const Joystick&, const Joystick&) = default;
};

enum class TouchPhase : std::uint8_t { Began = 0, Moved = 1, Held = 2, Ended = 3, Cancelled = 4 };

struct Controls {
    std::array<Joystick, kMaxSeats> joysticks{};
    // Which touch holds which seat's joystick.
    std::vector<std::pair<std::uint64_t, std::size_t>> pointers;
    // Per seat its up, down, left and right keys held.
    std::array<std::array<bool, 4>, kMaxSeats> keys{};

    // Every joystick released, every touch and held key forgotten.
    void release();
    // A key pressed (or repeated) or released. Only the seat keys of people's seats (below `humans`)
    // count; true when one did.
    bool key(std::string_view name, bool pressed, std::uint64_t humans);
    // One touch point at `at` in arena units. True when it held, moved or let go a joystick.
    bool touch(std::uint64_t id, TouchPhase phase, Vec2 at, std::uint64_t humans);
    // The sticks of the joysticks held, for the step.
    Sticks sticks() const;

    friend bool operator==(const Controls&, const Controls&) = default;
};

}  // namespace snakes
