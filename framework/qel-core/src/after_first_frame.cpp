#include "qel_core/tasks/after_first_frame.hpp"

#include <deque>
#include <utility>

namespace qel_core::present {

namespace {

// The main window is the UI thread's: so is what waits for its first frame.
struct Held {
    bool expected = false;
    bool shown = false;
    std::deque<std::function<void()>> work;
};
thread_local Held held;

}  // namespace

bool first_frame_pending() { return held.expected && !held.shown; }

void after_first_frame(std::function<void()> work) {
    if (!work) return;
    if (!first_frame_pending()) {
        work();
        return;
    }
    held.work.push_back(std::move(work));
}

void expect_first_frame() {
    held.expected = true;
    held.shown = false;
}

void first_frame_shown() {
    held.shown = true;
    // One at a time, so that work which asks for more (run at once now) leaves the rest in place.
    while (!held.work.empty()) {
        std::function<void()> next = std::move(held.work.front());
        held.work.pop_front();
        next();
    }
}

}  // namespace qel_core::present
