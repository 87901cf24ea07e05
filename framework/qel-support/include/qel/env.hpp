#pragma once
// Reading the environment as text: a value that is not well-formed UTF-8 is treated as unset, so a
// mangled variable falls back to the default instead of reaching file names, labels or logs.

#include <optional>
#include <string_view>

namespace qel {

// The value of `name` when it is set (possibly empty) and well-formed UTF-8. The view points into
// the environment and stays valid until the variable is changed.
std::optional<std::string_view> text_env(const char* name);

}  // namespace qel
