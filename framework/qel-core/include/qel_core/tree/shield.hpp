#pragma once
// The input shield: a per-thread, counted "something modal is in front" state. Plain tokens make
// `is_raised` true; kind tokens carry bits whose OR is pushed to the installed tree so it can block
// matching input itself. Both families draw from one counter, so tokens never collide.

#include <cstdint>

namespace qel_core::shield {

std::uint64_t raise();
void lower(std::uint64_t token);
std::uint64_t raise_kind(std::uint8_t bits);
void lower_kind(std::uint64_t token);
// Sends the OR of the held kind bits to the tree (when one is installed) and wakes the readers.
void apply();
// Tracked: re-runs the reading effect or memo whenever a token is raised or lowered.
bool is_raised();

}  // namespace qel_core::shield
