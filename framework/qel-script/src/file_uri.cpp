#include "qel_script/file_uri.hpp"

#include <glib.h>

#include "qel/gobject_ref.hpp"

namespace qel_script {

std::optional<std::string> file_uri(std::string_view path) {
    std::string owned(path);
    qel::GMemory<gchar> uri(g_filename_to_uri(owned.c_str(), nullptr, nullptr));
    if (!uri) return std::nullopt;
    return std::string(uri.get());
}

}  // namespace qel_script
