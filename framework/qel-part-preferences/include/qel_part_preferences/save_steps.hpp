#pragma once
// Test access to the steps of a store rewrite: a hook called after each step lets a test stop the
// process at that point and check what a crash there would leave behind, and a fault set on a step
// makes it fail as a full disk or a read-only file system fails it, without either. The start of
// the store's writer thread can be made to fail too.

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

// From now on the call that takes `step` fails with the errno `error` instead (0 takes it back):
// TemporaryCreated its creation, HalfWritten and Written its writes, Synced its sync and Renamed
// the rename over the store. The failure is handled as the system's own would be.
void set_save_fault(SaveStep step, int error);

// From now on reading the store fails with the errno `error` (0 takes it back), as it does for a
// file this user may not read (whose permission was taken away, so that it is read again).
void set_read_fault(int error);

// From now on starting the store's writer thread fails with the errno `error` (0 takes it back), as
// it does when the process may start no more threads.
void set_writer_start_fault(int error);

}  // namespace qel_part_preferences::file
