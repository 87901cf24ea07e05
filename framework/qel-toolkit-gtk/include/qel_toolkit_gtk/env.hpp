#pragma once
// Reading the environment the backend is configured by.

#include <optional>
#include <string>
#include <string_view>

namespace qel_toolkit_gtk {

// The variable's value; none when it is unset or not valid UTF-8. An empty value is an empty text.
std::optional<std::string> env_var(std::string_view name);

}  // namespace qel_toolkit_gtk
