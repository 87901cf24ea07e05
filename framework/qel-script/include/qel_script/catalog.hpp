#pragma once
// The element-id catalog: every declared element id with its package, version, declaration sites
// and kind, built once per process from the DECLARATIONS table when automation first asks. A
// conflict between declarations makes the catalog a message instead, for good.

#include "qel_script_protocol/ids.hpp"
#include "qel_core/tree/element_id.hpp"
#include "qel_script_protocol/json.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace qel_script {

struct IdCatalog {
    std::vector<qel_core::element_id::ElementIdEntry> declarations;  // ascending byte order of id
    std::uint32_t schema_version = 1;
    // The declarations as the element-key check reads them (views into `declarations`).
    std::vector<qel_script_protocol::ids::Family> families;
};

// The catalog, or the declaration conflict.
using CatalogCell = std::variant<std::shared_ptr<const IdCatalog>, std::string>;

// This program's catalog, built on the first call from any thread.
const CatalogCell& id_catalog();
// A catalog from an index (what `id_catalog` does once with the program's index).
CatalogCell catalog_from(const qel_core::element_id::DeclarationIndex& index);

// {"declarations": [{"family", "keyed", "locations", "package", "version"}...], "schema_version": 1}
qel_script_protocol::Json catalog_json(const IdCatalog& catalog);

}  // namespace qel_script
