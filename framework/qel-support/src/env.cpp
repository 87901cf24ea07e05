#include "qel/env.hpp"

#include <cstdlib>

#include "qel/utf8.hpp"

namespace qel {

std::optional<std::string_view> text_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
    return std::string_view(value);
}

}  // namespace qel
