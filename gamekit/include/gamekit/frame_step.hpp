#pragma once
// How far one display frame moves a game's clocks and animations: the time since the last frame,
// at most kMaxFrameStep, so a stall (a suspended window, a slow machine) never skips a move or
// tunnels a ball. It includes nothing: the games' pure models use it.

namespace gamekit {

inline constexpr double kMaxFrameStep = 0.1;

// min(dt, kMaxFrameStep); 0 for a zero, negative or NaN time (the clock never runs backwards and
// a NaN would poison every position it touches). An infinite wait is a long one: kMaxFrameStep.
constexpr double frame_step(double dt) {
    if (!(dt > 0)) return 0.0;
    return dt < kMaxFrameStep ? dt : kMaxFrameStep;
}

}  // namespace gamekit
