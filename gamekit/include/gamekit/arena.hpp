#pragma once
// A game's field in its own units and the clock that moves it, apart from any canvas or frame
// source: how a field of a fixed logical size fits a canvas (scale and offset, the rest of the
// canvas left over as bars), the way back from a canvas point to the field, and the fixed-step
// clock that turns display frames into steps of a game's own length. Pure: the board-game screen
// and the games' tests use them alike.

#include "gamekit/frame_step.hpp"

#include <cstddef>

namespace gamekit::arena {

// A size in field units.
struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Where the field lies on the canvas: a field point p is drawn at p × scale + (x, y).
struct Fit {
    double scale = 1;
    double x = 0;
    double y = 0;

    Point to_canvas(Point field) const { return {field.x * scale + x, field.y * scale + y}; }
    // The field point under a canvas point; the identity while the scale is 0 (no canvas yet).
    Point to_field(Point point) const {
        if (!(scale > 0)) return point;
        return {(point.x - x) / scale, (point.y - y) / scale};
    }
    friend bool operator==(const Fit&, const Fit&) = default;
};

// The largest scale at which the whole field fits the canvas, centred, with bars on the two sides
// left over. The identity for an empty field or canvas (or sizes that are not numbers), so nothing
// is ever divided by zero.
Fit contain(Size field, Size canvas);

// Display frames turned into steps of one length: each frame adds its time, capped as every game
// caps it (`frame_step`: at most 0.1 s), and `run` takes out as many whole steps as the time holds. What is left below one step stays
// for the next frame; a drawing may read it to place moving things between two steps.
class FixedStep {
public:
    // `length` in seconds; a length that is not above 0 runs one step per frame of the frame's
    // whole time.
    explicit FixedStep(double length = 0) : length_(length) {}

    double length() const { return length_; }
    // Time waiting for the next step, in seconds: below the length (0 for a step per frame).
    double leftover() const { return accumulator_; }
    // The leftover as a share of a step, 0 to 1.
    double alpha() const { return length_ > 0 ? accumulator_ / length_ : 0; }
    void reset() { accumulator_ = 0; }

    // Adds a frame's `elapsed` seconds (`frame_step`: capped, a negative or NaN time adds nothing)
    // and calls `step(seconds)` once per whole step, stopping early when it answers false (the game
    // ended, a card must show): the time not stepped then stays. Answers the steps run.
    template <class Step>
    std::size_t run(double elapsed, Step&& step) {
        accumulator_ += frame_step(elapsed);
        if (!(length_ > 0)) {
            double whole = accumulator_;
            accumulator_ = 0;
            (void)step(whole);
            return 1;
        }
        std::size_t count = 0;
        while (accumulator_ >= length_) {
            accumulator_ -= length_;
            ++count;
            if (!step(length_)) break;
        }
        return count;
    }

private:
    double length_ = 0;
    double accumulator_ = 0;
};

}  // namespace gamekit::arena
