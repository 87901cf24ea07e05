#pragma once
// Stamps for what an owner scope sets in a per-thread slot or registry. The setting keeps the stamp
// it was made with, and the scope's cleanup clears the setting only while the stamp is still there:
// when a new page is built before the old page's scope is disposed, the old cleanup must not wipe
// what the new page set under the same slot or key.

#include <cstdint>

namespace gamekit::detail {

// A stamp no earlier call on this thread gave; never 0, so 0 can mean "nothing set".
std::uint64_t next_stamp();

}  // namespace gamekit::detail
