#pragma once
// Test access to the steps of a store rewrite: a hook called after each step lets a test stop the
// process at that point and check what a crash there would leave behind.

#include <cstdint>
#include <functional>

namespace qel_part_preferences::file {

enum class SaveStep : std::uint8_t {
    TemporaryCreated,
    HalfWritten,
    Written,
    Synced,
    Renamed,
    DirectorySynced,
};

// Replaces the process-wide hook; an empty function removes it.
void set_save_step_hook(std::function<void(SaveStep)> hook);

}  // namespace qel_part_preferences::file
