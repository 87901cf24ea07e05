#include "qel_toolkit_gtk/env.hpp"

#include <glib.h>

#include <cstdlib>

namespace qel_toolkit_gtk {

std::optional<std::string> env_var(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    std::string text(value);
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::nullopt;
    return text;
}

}  // namespace qel_toolkit_gtk
