// The status items: the core's list reconciled with the items on the bus, their menus and icons,
// and the host's clicks brought to the UI thread.

#include "qel_toolkit_gtk/shell_tray.hpp"

#include <adwaita.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <variant>

#include "qel/log.hpp"
#include "qel_core/menu/menu.hpp"
#include "qel_core/windows/windows.hpp"
#include "qel_platform_linux/dbus_connection.hpp"
#include "qel_spec/assets.hpp"
#include "qel_spec/symbols.hpp"
#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"

namespace qel_toolkit_gtk::shell::tray {

namespace {

namespace platform_tray = qel_platform_linux::tray;
using qel_platform_linux::dbus::Connection;

constexpr const char* kTrayTarget = "qel_toolkit_gtk::shell::tray";

struct ShownItem {
    platform_tray::TrayItem item;
    StatusItemSpec spec;
    std::vector<TrayAction> actions;
};

struct TrayRegistry {
    RefCell<std::vector<std::shared_ptr<ShownItem>>> items;
};

std::string env_icon_name() {
    const char* name = std::getenv("QEL_ICON_NAME");
    return name != nullptr ? name : "";
}

platform_tray::Toggle toggle_of(qel_core::menu::CheckState check_state) {
    if (check_state == qel_core::menu::CheckState::On) return platform_tray::Toggle::Checked;
    if (check_state == qel_core::menu::CheckState::Off) return platform_tray::Toggle::Unchecked;
    return platform_tray::Toggle::None;
}

std::optional<platform_tray::Pixmap> render_pixmap(const std::optional<std::filesystem::path>& file,
                                                   const std::optional<std::string>& svg, int size, bool recolour) {
    GError* error = nullptr;
    ObjectRef pixbuf;
    if (file) {
        pixbuf = ObjectRef::adopt(gdk_pixbuf_new_from_file_at_scale(file->c_str(), size, size, TRUE, &error));
    } else if (svg) {
        ObjectRef stream = ObjectRef::adopt(
            g_memory_input_stream_new_from_data(svg->data(), static_cast<gssize>(svg->size()), nullptr));
        pixbuf = ObjectRef::adopt(
            gdk_pixbuf_new_from_stream_at_scale(stream.as<GInputStream>(), size, size, TRUE, nullptr, &error));
    }
    qel::GErrorHandle failure(error);
    if (!pixbuf) return std::nullopt;
    if (!gdk_pixbuf_get_has_alpha(pixbuf.as<GdkPixbuf>())) {
        GdkPixbuf* with_alpha = gdk_pixbuf_add_alpha(pixbuf.as<GdkPixbuf>(), FALSE, 0, 0, 0);
        if (with_alpha == nullptr) return std::nullopt;
        pixbuf = ObjectRef::adopt(with_alpha);
    }
    auto* image = pixbuf.as<GdkPixbuf>();
    const int width = gdk_pixbuf_get_width(image);
    const int height = gdk_pixbuf_get_height(image);
    const int stride = gdk_pixbuf_get_rowstride(image);
    if (width < 0 || height < 0 || stride < 0 || gdk_pixbuf_get_n_channels(image) != 4) return std::nullopt;
    gsize length = 0;
    const guint8* pixels = gdk_pixbuf_read_pixels(image);
    length = gdk_pixbuf_get_byte_length(image);
    std::vector<std::uint8_t> rgba;
    rgba.reserve(static_cast<std::size_t>(width) * height * 4);
    for (int row = 0; row < height; ++row) {
        const std::size_t start = static_cast<std::size_t>(row) * stride;
        if (start + static_cast<std::size_t>(width) * 4 > length) return std::nullopt;
        rgba.insert(rgba.end(), pixels + start, pixels + start + static_cast<std::size_t>(width) * 4);
    }
    if (recolour) {
        const bool dark = gdk_display_get_default() != nullptr && adw_is_initialized() &&
                          adw_style_manager_get_dark(adw_style_manager_get_default());
        const std::uint8_t grey = dark ? 255 : 26;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = grey;
    }
    return platform_tray::icon_pixmap(width, height, rgba);
}

std::pair<std::string, std::vector<platform_tray::Pixmap>> resolve_icon(const StatusItemSpec& spec) {
    std::string name;
    std::optional<std::filesystem::path> file;
    std::optional<std::string> svg;
    bool recolour = spec.symbolic;
    switch (spec.icon.kind) {
        case StatusItemSpec::Icon::Kind::Default:
            return {env_icon_name(), {}};
        case StatusItemSpec::Icon::Kind::Symbol:
            svg = qel_spec::symbol_svg(spec.icon.symbol);
            recolour = true;
            break;
        case StatusItemSpec::Icon::Kind::Image:
            file = qel_spec::vector_svg_path(spec.icon.image);
            if (!file) file = qel_spec::image_path(spec.icon.image);
            break;
    }
    std::vector<platform_tray::Pixmap> pixmaps;
    if (file || svg) {
        for (int size : {16, 22, 32, 48})
            if (auto pixmap = render_pixmap(file, svg, size, recolour)) pixmaps.push_back(std::move(*pixmap));
    }
    if (name.empty() && pixmaps.empty()) name = env_icon_name();
    return {name, pixmaps};
}

platform_tray::TrayState item_properties(const StatusItemSpec& spec) {
    platform_tray::TrayState state;
    state.id = spec.id;
    state.title = spec.title.empty() ? spec.tooltip : spec.title;
    state.tool_tip = spec.tooltip;
    auto [name, pixmaps] = resolve_icon(spec);
    state.icon_name = std::move(name);
    state.pixmaps = std::move(pixmaps);
    state.item_is_menu = spec.activate_command == 0;
    return state;
}

void forward_event(std::string id, const platform_tray::TrayEvent& event) {
    // The reader thread only copies and posts; the tray state is the UI thread's.
    add_idle(G_PRIORITY_DEFAULT, [id = std::move(id), event] { handle_event(id, event); });
}

std::optional<platform_tray::TrayItem> register_status_item(const StatusItemSpec& spec,
                                                            std::vector<platform_tray::MenuItem> menu) {
    std::expected<Connection, qel_platform_linux::dbus::DbusError> connection = Connection::session();
    if (!connection) {
        QEL_LOG_WARN(kTrayTarget, "gtk: no session bus for status item {}: {}", spec.id, connection.error());
        return std::nullopt;
    }
    auto registered = platform_tray::register_item(
        *connection, item_properties(spec), std::move(menu),
        [id = spec.id](const platform_tray::TrayEvent& event) { forward_event(id, event); });
    if (!registered) {
        QEL_LOG_WARN(kTrayTarget, "gtk: status item {} not shown: {}", spec.id, registered.error());
        return std::nullopt;
    }
    QEL_LOG_DEBUG(kTrayTarget, "gtk: status item {} on {}", spec.id, registered->service_name());
    return std::move(*registered);
}

void update_in_place(ShownItem& shown, const StatusItemSpec& spec, std::vector<platform_tray::MenuItem> menu,
                     std::vector<TrayAction> actions) {
    if (shown.spec.menu != spec.menu) {
        (void)platform_tray::emit_layout_updated(shown.item, std::move(menu));
        shown.actions = std::move(actions);
    }
    if (shown.spec.icon != spec.icon || shown.spec.symbolic != spec.symbolic) {
        auto [name, pixmaps] = resolve_icon(spec);
        (void)platform_tray::emit_new_icon(shown.item, std::move(name), std::move(pixmaps));
    }
    if (shown.spec.title != spec.title) {
        (void)platform_tray::emit_new_title(shown.item, spec.title.empty() ? spec.tooltip : spec.title);
    }
    if (shown.spec.tooltip != spec.tooltip) (void)platform_tray::emit_new_tool_tip(shown.item, spec.tooltip);
    shown.spec = spec;
}

std::shared_ptr<ShownItem> find_item(const std::string& id) {
    auto items = PerThread<TrayRegistry>::get().items.borrow();
    auto found = std::find_if(items->begin(), items->end(),
                              [&](const std::shared_ptr<ShownItem>& shown) { return shown->spec.id == id; });
    return found == items->end() ? nullptr : *found;
}

}  // namespace

std::vector<platform_tray::MenuItem> build_tray_menu(const std::vector<qel_core::menu::MenuItem>& specs,
                                                     std::int32_t& next_id, std::vector<TrayAction>& actions) {
    std::vector<platform_tray::MenuItem> entries;
    for (const qel_core::menu::MenuItem& spec : specs) {
        const std::int32_t id = next_id++;
        if (const auto* submenu = std::get_if<qel_core::menu::MenuSubmenu>(&spec.value)) {
            platform_tray::MenuItem entry(id);
            entry.label = submenu->title;
            entry.separator = false;
            entry.children = build_tray_menu(submenu->items, next_id, actions);
            entries.push_back(std::move(entry));
        } else if (const auto* action = std::get_if<qel_core::menu::MenuAction>(&spec.value)) {
            platform_tray::MenuItem entry(id);
            entry.separator = false;
            entry.enabled = action->enabled;
            entry.toggle = toggle_of(action->check_state);
            entry.label = action->label;
            if (action->command != 0) {
                actions.push_back({id, TrayAction::Kind::Run, action->command});
            } else if (action->standard_action == qel_core::menu::StandardAction::Quit) {
                actions.push_back({id, TrayAction::Kind::Quit, 0});
                if (entry.label.empty()) entry.label = "Quit";
            } else {
                continue;
            }
            entries.push_back(std::move(entry));
        } else {
            entries.emplace_back(id);
        }
    }
    return entries;
}

void update_status_item(const std::vector<StatusItemSpec>& specs) {
    std::vector<std::shared_ptr<ShownItem>> dropped;
    {
        auto items = PerThread<TrayRegistry>::get().items.borrow_mut();
        auto listed = [&](const std::shared_ptr<ShownItem>& shown) {
            return std::any_of(specs.begin(), specs.end(),
                               [&](const StatusItemSpec& spec) { return spec.id == shown->spec.id; });
        };
        auto keep = std::stable_partition(items->begin(), items->end(), listed);
        std::move(keep, items->end(), std::back_inserter(dropped));
        items->erase(keep, items->end());
    }
    // Dropping an item unregisters it, outside the borrow.
    dropped.clear();
    for (const StatusItemSpec& spec : specs) {
        std::int32_t next_id = 1;
        std::vector<TrayAction> actions;
        std::vector<platform_tray::MenuItem> menu = build_tray_menu(spec.menu, next_id, actions);
        if (std::shared_ptr<ShownItem> shown = find_item(spec.id)) {
            if (shown->spec != spec) update_in_place(*shown, spec, std::move(menu), std::move(actions));
            continue;
        }
        std::optional<platform_tray::TrayItem> item = register_status_item(spec, std::move(menu));
        if (!item) continue;
        auto shown = std::make_shared<ShownItem>(ShownItem{std::move(*item), spec, std::move(actions)});
        PerThread<TrayRegistry>::get().items.borrow_mut()->push_back(std::move(shown));
    }
}

std::vector<std::pair<std::string, std::string>> shown_status_items() {
    std::vector<std::pair<std::string, std::string>> shown;
    if (!PerThread<TrayRegistry>::alive()) return shown;
    for (const auto& item : *PerThread<TrayRegistry>::get().items.borrow())
        shown.emplace_back(item->spec.id, item->item.service_name());
    return shown;
}

TrayEventAction event_action(const std::string& id, const platform_tray::TrayEvent& event) {
    std::shared_ptr<ShownItem> shown = find_item(id);
    if (!shown) return {};
    if (event.is<platform_tray::TrayEvent::Activate>()) {
        if (shown->spec.activate_command == 0) return {};
        return {TrayOutcome::Run, shown->spec.activate_command, true};
    }
    if (const auto* clicked = event.get_if<platform_tray::TrayEvent::MenuItem>()) {
        for (const TrayAction& action : shown->actions) {
            if (action.id != clicked->id) continue;
            return action.kind == TrayAction::Kind::Quit ? TrayEventAction{TrayOutcome::Quit, 0, false}
                                                         : TrayEventAction{TrayOutcome::Run, action.command, false};
        }
    }
    return {};
}

void handle_event(const std::string& id, const platform_tray::TrayEvent& event) {
    const TrayEventAction action = event_action(id, event);
    if (action.outcome == TrayOutcome::Nothing) return;
    QEL_LOG_DEBUG(kTrayTarget, "gtk: status item {} event {}", id, event.kind().index());
    if (action.outcome == TrayOutcome::Quit) {
        qel_core::windows::quit();
    } else if (action.from_activate) {
        qel_core::menu::activate_item(action.command);
    } else {
        emit_event(qel_core::kAppTarget, native_event::command(action.command));
    }
}

bool status_items_available() {
    std::expected<Connection, qel_platform_linux::dbus::DbusError> connection = Connection::session();
    return connection && platform_tray::watcher_present(*connection);
}

}  // namespace qel_toolkit_gtk::shell::tray
