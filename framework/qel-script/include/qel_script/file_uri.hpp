#pragma once
// The file: URI of a local path, as a dropped file reaches the element it is dropped on. The path
// is escaped, so blanks and characters beyond ASCII arrive intact.

#include <optional>
#include <string>
#include <string_view>

namespace qel_script {

// None for a relative path or one GLib cannot express as a URI.
std::optional<std::string> file_uri(std::string_view path);

}  // namespace qel_script
