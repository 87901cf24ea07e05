#pragma once
// What all engines of the process share: when each name last passed the repeat guard and which
// names have had their load failure reported.

#include <string_view>

#include "qel_part_sound/clip.hpp"

namespace qel_part_sound::detail {

// True when `name` did not pass within the last 40 ms; it then counts as played now.
bool pass_repeat_guard(std::string_view name);

void forget_play_times();
// Starts the guard afresh on another clock (null: the steady clock).
void set_guard_clock(imp::GuardClock clock);

// True the first time a name is marked in this process.
bool mark_warned(std::string_view name);

}  // namespace qel_part_sound::detail
