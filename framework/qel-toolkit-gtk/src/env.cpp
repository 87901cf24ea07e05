#include "qel_toolkit_gtk/env.hpp"

#include "qel/env.hpp"

namespace qel_toolkit_gtk {

std::optional<std::string> env_var(std::string_view name) {
    const std::optional<std::string_view> value = qel::text_env(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(*value);
}

}  // namespace qel_toolkit_gtk
