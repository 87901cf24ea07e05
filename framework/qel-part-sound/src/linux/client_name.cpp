#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine_state.hpp"
#include "qel/utf8.hpp"

namespace qel_part_sound::imp {
std::string client_name() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return "qel";
    std::string_view full(path, static_cast<std::size_t>(length));
    const std::string_view file = full.substr(full.rfind('/') + 1);
    if (file.empty() || file.find('\0') != std::string_view::npos) return "qel";
    return qel::utf8_lossy(file);
}

}  // namespace qel_part_sound::imp
