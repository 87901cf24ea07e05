#include "qel_core/menu_item.hpp"

namespace qel_core {

std::string_view declared_id(std::string_view id) {
    for (std::size_t i = 0; i < id.size(); ++i) {
        if (id[i] != ':') continue;
        if (i + 1 < id.size() && id[i + 1] == ':') {
            ++i;  // "::" belongs to the declared part
            continue;
        }
        return id.substr(0, i);
    }
    return id;
}

}  // namespace qel_core
