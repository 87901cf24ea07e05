#include "qel_script/file_uri.hpp"

#include <glib.h>

namespace qel_script {

std::optional<std::string> file_uri(std::string_view path) {
    std::string owned(path);
    gchar* uri = g_filename_to_uri(owned.c_str(), nullptr, nullptr);
    if (uri == nullptr) return std::nullopt;
    std::string text(uri);
    g_free(uri);
    return text;
}

}  // namespace qel_script
