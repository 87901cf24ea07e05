#include "qel_script/catalog.hpp"

namespace qel_script {

CatalogCell catalog_from(const qel_core::element_id::DeclarationIndex& index) {
    if (!index) return index.error();
    auto catalog = std::make_shared<IdCatalog>();
    catalog->declarations = *index;
    for (const auto& entry : catalog->declarations) catalog->families.push_back({entry.id, entry.keyed});
    return std::shared_ptr<const IdCatalog>(std::move(catalog));
}

const CatalogCell& id_catalog() {
    // A function-local static: concurrent first callers wait for the one that builds it.
    static const CatalogCell cell = catalog_from(qel_core::element_id::declaration_index());
    return cell;
}

qel_script_protocol::Json catalog_json(const IdCatalog& catalog) {
    using qel_script_protocol::Json;
    Json declarations = Json::array();
    for (const auto& entry : catalog.declarations) {
        Json object = Json::object();
        object["family"] = entry.id;
        object["keyed"] = entry.keyed;
        object["locations"] = entry.locations;
        object["package"] = entry.package;
        object["version"] = entry.version;
        declarations.push_back(std::move(object));
    }
    Json document = Json::object();
    document["declarations"] = std::move(declarations);
    document["schema_version"] = static_cast<std::uint64_t>(catalog.schema_version);
    return document;
}

}  // namespace qel_script
