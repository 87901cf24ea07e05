#include "qel_core/tree/element_id.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

namespace qel_core::element_id {

namespace {

std::string describe(const ElementIdEntry& entry) {
    const char* kind = entry.keyed ? "keyed" : "static";
    if (entry.locations.empty()) return fmt::format("{} in {} {}", kind, entry.package, entry.version);
    return fmt::format("{} in {} {} at {}", kind, entry.package, entry.version, entry.locations.front());
}

ElementIdEntry entry_of(const ElementIdDeclaration& record) {
    ElementIdEntry entry{
        std::string(record.id), std::string(record.package), std::string(record.version), {}, record.keyed};
    if (!record.file.empty()) entry.locations.push_back(fmt::format("{}:{}", record.file, record.line));
    return entry;
}

}  // namespace

DeclarationIndex build_declaration_index(std::span<const ElementIdDeclaration> records) {
    // std::string orders like memcmp: byte-wise, a common prefix puts the shorter first.
    std::map<std::string, ElementIdEntry> index;
    for (const ElementIdDeclaration& record : records) {
        ElementIdEntry entry = entry_of(record);
        auto found = index.find(entry.id);
        if (found == index.end()) {
            std::string id = entry.id;
            index.emplace(std::move(id), std::move(entry));
            continue;
        }
        ElementIdEntry& existing = found->second;
        if (existing.keyed != entry.keyed || existing.package != entry.package || existing.version != entry.version) {
            return std::unexpected(fmt::format("conflicting element ID declaration: {} ({}; {})", entry.id,
                                               describe(existing), describe(entry)));
        }
        std::vector<std::string>& locations = existing.locations;
        locations.insert(locations.end(), std::make_move_iterator(entry.locations.begin()),
                         std::make_move_iterator(entry.locations.end()));
        std::stable_sort(locations.begin(), locations.end());
        locations.erase(std::unique(locations.begin(), locations.end()), locations.end());
    }
    std::vector<ElementIdEntry> entries;
    entries.reserve(index.size());
    for (auto& [id, entry] : index) entries.push_back(std::move(entry));
    return entries;
}

const DeclarationIndex& declaration_index() {
    // Built on demand, never at start-up; kept until the process ends (readers may run during exit).
    static const DeclarationIndex* index = nullptr;
    static std::once_flag built;
    std::call_once(built,
                   [] { index = new DeclarationIndex(build_declaration_index(LinkTable<DECLARATIONS>::records())); });
    return *index;
}

std::string_view base_id(std::string_view id) {
    for (std::size_t i = 0; i < id.size(); ++i) {
        if (id[i] != ':') continue;
        if (i + 1 < id.size() && id[i + 1] == ':') {
            ++i;  // "::" separates namespaces and belongs to the name
            continue;
        }
        return id.substr(0, i);
    }
    return id;
}

}  // namespace qel_core::element_id
