#include "stamp.hpp"

namespace gamekit::detail {

std::uint64_t next_stamp() {
    thread_local std::uint64_t counter = 0;
    return ++counter;
}

}  // namespace gamekit::detail
