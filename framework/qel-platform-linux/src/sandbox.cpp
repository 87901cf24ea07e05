#include "qel_platform_linux/sandbox.hpp"

#include <cstdlib>
#include <system_error>

namespace qel_platform_linux {

bool is_sandboxed() { return is_sandboxed("/.flatpak-info"); }

bool is_sandboxed(const std::filesystem::path& flatpak_info) {
    std::error_code error;
    const auto status = std::filesystem::status(flatpak_info, error);
    if (!error && std::filesystem::exists(status)) return true;
    return std::getenv("SNAP") != nullptr;
}

}  // namespace qel_platform_linux
