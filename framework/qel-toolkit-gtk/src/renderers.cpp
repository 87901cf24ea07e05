#include <gio/gio.h>

#include <string>

#include "qel/gobject_ref.hpp"
#include "qel/log.hpp"
#include "qel_spec/assets.hpp"
#include "qel_toolkit_gtk/env.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"

namespace qel_toolkit_gtk {

const qel_spec::RendererEntry* GtkToolkit::renderer_for(std::string_view kind) const {
    if (renderers.empty()) return nullptr;
    auto found = renderers.find(std::string(kind));
    return found == renderers.end() ? nullptr : &found->second;
}

std::optional<std::vector<std::uint8_t>> gresource_asset(std::string_view path) {
    std::string resource_path = "/qel/assets/" + std::string(path);
    GError* error = nullptr;
    qel::GBytesHandle bytes(g_resources_lookup_data(resource_path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &error));
    qel::GErrorHandle failure(error);
    if (!bytes) return std::nullopt;
    gsize size = 0;
    const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(bytes.get(), &size));
    return std::vector<std::uint8_t>(data, data + size);
}

namespace {

using ResourceHandle = qel::CHandle<GResource, &g_resource_unref>;

void register_gresource_bundle() {
    std::optional<std::string> file = env_var("QEL_GRESOURCE");
    if (!file) return;
    GError* error = nullptr;
    ResourceHandle resource(g_resource_load(file->c_str(), &error));
    qel::GErrorHandle failure(error);
    if (!resource) return;
    // Registering keeps a reference of its own.
    g_resources_register(resource.get());
    (void)qel_spec::set_asset_provider([](std::string_view name) -> std::optional<qel_spec::AssetBytes> {
        std::optional<std::vector<std::uint8_t>> bytes = gresource_asset(name);
        if (!bytes) return std::nullopt;
        return qel_spec::AssetBytes(std::move(*bytes));
    });
}

}  // namespace

GtkToolkit build_renderer_registry_from(std::span<const qel_spec::RendererEntryFn> entries) {
    GtkToolkit toolkit;
    for (qel_spec::RendererEntryFn entry_fn : entries) {
        qel_spec::RendererEntry entry = entry_fn();
        auto [it, inserted] = toolkit.renderers.insert_or_assign(std::string(entry.kind), entry);
        if (!inserted) {
            QEL_LOG_WARN("qel_spec", "duplicate renderer for piece kind {} \u2014 later registration wins", entry.kind);
        }
    }
    return toolkit;
}

GtkToolkit build_renderer_registry() {
    register_gresource_bundle();
    return build_renderer_registry_from(qel_core::LinkTable<qel_spec::Renderers>::records());
}

void unmount_custom_view(GtkToolkit& toolkit, std::string_view kind, GtkWidget* widget) {
    const qel_spec::RendererEntry* entry = toolkit.renderer_for(kind);
    if (entry != nullptr && entry->unmount != nullptr) entry->unmount(toolkit, widget);
}

}  // namespace qel_toolkit_gtk
