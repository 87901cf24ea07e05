#include "qel_script_protocol/ids.hpp"

#include "qel/utf8.hpp"

namespace qel_script_protocol::ids {

namespace {

bool is_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

int upper_hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

SplitId split(std::string_view id) {
    std::size_t i = 0;
    while (i < id.size()) {
        if (id[i] != ':') {
            ++i;
            continue;
        }
        if (i + 1 < id.size() && id[i + 1] == ':') {
            i += 2;
            continue;
        }
        return {id.substr(0, i), id.substr(i + 1)};
    }
    return {id, std::nullopt};
}

std::vector<std::string> step_targets(const Step& step) {
    Json object = step.to_json();
    std::vector<std::string> targets;
    for (std::string_view member : {"id", "relative_to", "item_id"}) {
        auto found = object.find(member);
        if (found != object.end() && found->is_string()) targets.push_back(found->get<std::string>());
    }
    if (const Toolbar* toolbar = step.as<Toolbar>()) targets.push_back(toolbar->item);
    return targets;
}

std::expected<std::size_t, std::string> parse_element_key(std::span<const Family> catalog, std::string_view id) {
    SplitId parts = split(id);
    std::optional<std::size_t> index;
    for (std::size_t i = 0; i < catalog.size(); ++i) {
        if (catalog[i].family == parts.family) {
            index = i;
            break;
        }
    }
    if (!index) return std::unexpected("undeclared element ID " + std::string(parts.family));
    if (catalog[*index].keyed != parts.key.has_value()) {
        return std::unexpected("element ID " + std::string(id) + " has wrong static/keyed shape");
    }
    if (!parts.key) return *index;
    std::string_view key = *parts.key;
    std::string decoded;
    for (std::size_t i = 0; i < key.size(); ++i) {
        auto c = static_cast<unsigned char>(key[i]);
        if (is_unreserved(c)) {
            decoded += static_cast<char>(c);
            continue;
        }
        // Anything but an escape with both its digits is not the key's one accepted form.
        if (c != '%' || i + 2 >= key.size())
            return std::unexpected("noncanonical element key; use percent-encoded UTF-8");
        int high = upper_hex(key[i + 1]);
        int low = upper_hex(key[i + 2]);
        if (high < 0 || low < 0) return std::unexpected("element key escapes require uppercase hexadecimal");
        auto byte = static_cast<unsigned char>(high * 16 + low);
        if (is_unreserved(byte)) return std::unexpected("unnecessary element key escape");
        decoded += static_cast<char>(byte);
        i += 2;
    }
    if (!qel::is_valid_utf8(decoded)) return std::unexpected("element key is not UTF-8");
    return *index;
}

}  // namespace qel_script_protocol::ids
