// The tray item's menu: its layout, its entries' properties and the clicks the host reports.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "qel_platform_linux/tray.hpp"
#include "tray_common.hpp"

namespace qel_platform_linux::tray {

namespace {

Properties menu_properties() {
    Properties properties;
    properties.emplace_back("Version", DbusValue::UInt32{3});
    properties.emplace_back("TextDirection", DbusValue::String{"ltr"});
    properties.emplace_back("Status", DbusValue::String{"normal"});
    properties.emplace_back("IconThemePath", DbusValue::Array{"s", {}});
    return properties;
}

std::string doubled_underscores(std::string_view label) {
    std::string text;
    text.reserve(label.size());
    for (const char c : label) {
        text.push_back(c);
        if (c == '_') text.push_back('_');
    }
    return text;
}

bool passes(std::string_view name, std::span<const std::string> filter) {
    if (filter.empty()) return true;
    for (const auto& wanted : filter) {
        if (wanted == name) return true;
    }
    return false;
}

DbusValue filtered_dict(const Properties& properties, std::span<const std::string> filter) {
    Properties kept;
    for (const auto& [name, value] : properties) {
        if (passes(name, filter)) kept.emplace_back(name, value);
    }
    return DbusValue::string_variant_dict(std::move(kept));
}

DbusValue group_entry(std::int32_t id, const Properties& properties, std::span<const std::string> filter) {
    return DbusValue::Struct{{DbusValue::Int32{id}, filtered_dict(properties, filter)}};
}

void collect_all(std::span<const MenuItem> menu, std::span<const std::string> filter, std::vector<DbusValue>& out) {
    for (const MenuItem& item : menu) {
        out.push_back(group_entry(item.id, menu_item_properties(item), filter));
        collect_all(item.children, filter, out);
    }
}

std::vector<DbusValue> id_array(std::vector<std::int32_t> ids) {
    DbusValue::Array array{"i", {}};
    array.items.reserve(ids.size());
    for (const std::int32_t id : ids) array.items.push_back(DbusValue::Int32{id});
    return {std::move(array)};
}

dbus::MethodError no_entry(std::int32_t id) { return invalid_args(fmt::format("no menu entry {}", id)); }

MethodResult get_layout(SharedTray& shared, const MethodCall& call) {
    const DbusValue::Int32* parent = nullptr;
    const DbusValue::Int32* depth = nullptr;
    if (call.body.size() == 3) {
        parent = call.body[0].get_if<DbusValue::Int32>();
        depth = call.body[1].get_if<DbusValue::Int32>();
    }
    if (!parent || !depth) return std::unexpected(invalid_args("expected (iias)"));
    const std::vector<std::string> filter = property_names(call.body, 2);

    std::lock_guard lock(shared.state_lock);
    const std::vector<MenuItem>& menu = shared.state.menu;
    DbusValue layout = DbusValue::Int32{0};
    if (parent->value == 0) {
        layout = menu_layout(0, root_properties(), menu, depth->value, filter);
    } else {
        const MenuItem* item = find_menu_item(menu, parent->value);
        if (!item) return std::unexpected(no_entry(parent->value));
        layout = menu_layout(item->id, menu_item_properties(*item), item->children, depth->value, filter);
    }
    return std::vector<DbusValue>{DbusValue::UInt32{shared.state.revision}, std::move(layout)};
}

MethodResult get_group_properties(SharedTray& shared, const MethodCall& call) {
    const std::vector<std::int32_t> ids = menu_ids(call.body, 0);
    const std::vector<std::string> filter = property_names(call.body, 1);
    std::vector<DbusValue> results;

    std::lock_guard lock(shared.state_lock);
    const std::vector<MenuItem>& menu = shared.state.menu;
    if (ids.empty()) {
        collect_all(menu, filter, results);
    } else {
        for (const std::int32_t id : ids) {
            if (id == 0) {
                results.push_back(group_entry(0, root_properties(), filter));
            } else if (const MenuItem* item = find_menu_item(menu, id)) {
                results.push_back(group_entry(id, menu_item_properties(*item), filter));
            }
        }
    }
    return std::vector<DbusValue>{DbusValue::Array{"(ia{sv})", std::move(results)}};
}

MethodResult get_property(SharedTray& shared, const MethodCall& call) {
    const DbusValue::Int32* id = nullptr;
    const DbusValue::String* name = nullptr;
    if (call.body.size() == 2) {
        id = call.body[0].get_if<DbusValue::Int32>();
        name = call.body[1].get_if<DbusValue::String>();
    }
    if (!id || !name) return std::unexpected(invalid_args("expected (is)"));

    std::lock_guard lock(shared.state_lock);
    Properties properties;
    if (id->value == 0) {
        properties = root_properties();
    } else if (const MenuItem* item = find_menu_item(shared.state.menu, id->value)) {
        properties = menu_item_properties(*item);
    } else {
        return std::unexpected(no_entry(id->value));
    }
    for (auto& [key, value] : properties) {
        if (key == name->text) return std::vector<DbusValue>{DbusValue::variant(std::move(value))};
    }
    return std::unexpected(dbus::unknown_property(name->text));
}

MethodResult event(SharedTray& shared, const MethodCall& call) {
    const DbusValue::Int32* id = nullptr;
    const DbusValue::String* event_id = nullptr;
    if (call.body.size() >= 2) {
        id = call.body[0].get_if<DbusValue::Int32>();
        event_id = call.body[1].get_if<DbusValue::String>();
    }
    if (!id || !event_id) return std::unexpected(invalid_args("expected (isvu)"));
    if (!menu_event(shared, id->value, event_id->text)) return std::unexpected(no_entry(id->value));
    return std::vector<DbusValue>{};
}

MethodResult event_group(SharedTray& shared, const MethodCall& call) {
    std::vector<std::int32_t> errors;
    const DbusValue::Array* events = call.body.empty() ? nullptr : call.body[0].get_if<DbusValue::Array>();
    if (events) {
        for (const DbusValue& element : events->items) {
            const auto* fields = element.get_if<DbusValue::Struct>();
            if (!fields || fields->fields.size() < 2) continue;
            const auto* id = fields->fields[0].get_if<DbusValue::Int32>();
            const auto* event_id = fields->fields[1].get_if<DbusValue::String>();
            if (!id || !event_id) continue;
            if (!menu_event(shared, id->value, event_id->text)) errors.push_back(id->value);
        }
    }
    return id_array(std::move(errors));
}

MethodResult about_to_show_group(SharedTray& shared, const MethodCall& call) {
    const std::vector<std::int32_t> ids = menu_ids(call.body, 0);
    std::vector<std::int32_t> errors;
    {
        std::lock_guard lock(shared.state_lock);
        for (const std::int32_t id : ids) {
            if (id != 0 && !find_menu_item(shared.state.menu, id)) errors.push_back(id);
        }
    }
    std::vector<DbusValue> reply = id_array({});
    reply.push_back(std::move(id_array(std::move(errors)).front()));
    return reply;
}

MethodResult menu_method(SharedTray& shared, const MethodCall& call) {
    const std::string& member = call.member;
    if (member == "GetLayout") return get_layout(shared, call);
    if (member == "GetGroupProperties") return get_group_properties(shared, call);
    if (member == "GetProperty") return get_property(shared, call);
    if (member == "Event") return event(shared, call);
    if (member == "EventGroup") return event_group(shared, call);
    if (member == "AboutToShow") return std::vector<DbusValue>{DbusValue::Bool{false}};
    if (member == "AboutToShowGroup") return about_to_show_group(shared, call);
    return std::unexpected(dbus::unknown_method(call));
}

}  // namespace

Properties menu_item_properties(const MenuItem& item) {
    Properties properties;
    if (item.separator) {
        properties.emplace_back("type", DbusValue::String{"separator"});
    } else {
        properties.emplace_back("label", DbusValue::String{doubled_underscores(item.label)});
        properties.emplace_back("enabled", DbusValue::Bool{item.enabled});
    }
    properties.emplace_back("visible", DbusValue::Bool{item.visible});
    if (!item.separator && item.toggle != Toggle::None) {
        properties.emplace_back("toggle-type", DbusValue::String{"checkmark"});
        properties.emplace_back("toggle-state", DbusValue::Int32{item.toggle == Toggle::Checked ? 1 : 0});
    }
    if (!item.children.empty()) properties.emplace_back("children-display", DbusValue::String{"submenu"});
    return properties;
}

Properties root_properties() {
    Properties properties;
    properties.emplace_back("children-display", DbusValue::String{"submenu"});
    return properties;
}

std::optional<DbusValue> menu_property(std::string_view name) {
    for (auto& [key, value] : menu_properties()) {
        if (key == name) return std::move(value);
    }
    return std::nullopt;
}

std::vector<std::string> property_names(std::span<const DbusValue> body, std::size_t index) {
    std::vector<std::string> names;
    if (index >= body.size()) return names;
    if (const auto* array = body[index].get_if<DbusValue::Array>()) {
        for (const DbusValue& item : array->items) {
            if (const auto* text = item.get_if<DbusValue::String>()) names.push_back(text->text);
        }
    }
    return names;
}

std::vector<std::int32_t> menu_ids(std::span<const DbusValue> body, std::size_t index) {
    std::vector<std::int32_t> ids;
    if (index >= body.size()) return ids;
    // Decoded from the bus, the ids come in the compact form.
    if (const auto compact = body[index].fixed_items<std::int32_t>()) return {compact->begin(), compact->end()};
    if (const auto* array = body[index].get_if<DbusValue::Array>()) {
        for (const DbusValue& item : array->items) {
            if (const auto* id = item.get_if<DbusValue::Int32>()) ids.push_back(id->value);
        }
    }
    return ids;
}

const MenuItem* find_menu_item(std::span<const MenuItem> menu, std::int32_t id) {
    for (const MenuItem& item : menu) {
        if (item.id == id) return &item;
        if (const MenuItem* found = find_menu_item(item.children, id)) return found;
    }
    return nullptr;
}

DbusValue menu_layout(std::int32_t id, const Properties& properties, std::span<const MenuItem> children,
                      std::int32_t depth, std::span<const std::string> filter) {
    DbusValue::Array child_layouts{"v", {}};
    if (depth != 0) {
        const std::int32_t child_depth = depth < 0 ? -1 : depth - 1;
        child_layouts.items.reserve(children.size());
        for (const MenuItem& child : children) {
            child_layouts.items.push_back(DbusValue::variant(
                menu_layout(child.id, menu_item_properties(child), child.children, child_depth, filter)));
        }
    }
    return DbusValue::Struct{{DbusValue::Int32{id}, filtered_dict(properties, filter), std::move(child_layouts)}};
}

bool menu_event(SharedTray& shared, std::int32_t id, std::string_view event_id) {
    if (id == 0) return true;
    bool deliver = false;
    {
        std::lock_guard lock(shared.state_lock);
        const MenuItem* item = find_menu_item(shared.state.menu, id);
        if (!item) return false;
        deliver = item->enabled && !item->separator && event_id == "clicked";
    }
    // Outside the state lock: the app's handler may replace the menu at once.
    if (deliver) deliver_event(shared, TrayEvent::MenuItem{id});
    return true;
}

MethodResult serve_menu(SharedTray& shared, const MethodCall& call) {
    return route_call(
        call, MENU_INTERFACE, menu_interface_xml(), [] { return menu_properties(); },
        [&](const MethodCall& c) { return menu_method(shared, c); });
}

std::expected<std::uint32_t, DbusError> emit_layout_updated(TrayItem& item, std::vector<MenuItem> menu) {
    std::uint32_t revision = 0;
    if (item.shared_) {
        std::vector<MenuItem> old;  // destroyed after the lock is released
        std::lock_guard lock(item.shared_->state_lock);
        old = std::exchange(item.shared_->state.menu, std::move(menu));
        revision = ++item.shared_->state.revision;
    }
    if (!item.connection_) return std::unexpected(DbusError(DbusError::Closed{}));
    return item.connection_->emit_signal(MENU_PATH, MENU_INTERFACE, "LayoutUpdated",
                                         {DbusValue::UInt32{revision}, DbusValue::Int32{0}});
}

const std::string& menu_interface_xml() {
    static const std::string text = [] {
        std::string xml = " <interface name=\"com.canonical.dbusmenu\">\n";
        const std::pair<const char*, const char*> properties[] = {
            {"Version", "u"}, {"TextDirection", "s"}, {"Status", "s"}, {"IconThemePath", "as"}};
        for (const auto& [name, type] : properties) {
            xml += fmt::format("  <property name=\"{}\" type=\"{}\" access=\"read\"/>\n", name, type);
        }
        const auto in = [](std::string_view type, std::string_view name) {
            return fmt::format("<arg type=\"{}\" name=\"{}\" direction=\"in\"/>", type, name);
        };
        const auto out = [](std::string_view type, std::string_view name) {
            return fmt::format("<arg type=\"{}\" name=\"{}\" direction=\"out\"/>", type, name);
        };
        const auto signal_arg = [](std::string_view type, std::string_view name) {
            return fmt::format("<arg type=\"{}\" name=\"{}\"/>", type, name);
        };
        xml += method_line("GetLayout", {in("i", "parentId"), in("i", "recursionDepth"), in("as", "propertyNames"),
                                         out("u", "revision"), out("(ia{sv}av)", "layout")});
        xml += method_line("GetGroupProperties",
                           {in("ai", "ids"), in("as", "propertyNames"), out("a(ia{sv})", "properties")});
        xml += method_line("GetProperty", {in("i", "id"), in("s", "name"), out("v", "value")});
        xml += method_line("Event", {in("i", "id"), in("s", "eventId"), in("v", "data"), in("u", "timestamp")});
        xml += method_line("EventGroup", {in("a(isvu)", "events"), out("ai", "idErrors")});
        xml += method_line("AboutToShow", {in("i", "id"), out("b", "needUpdate")});
        xml += method_line("AboutToShowGroup", {in("ai", "ids"), out("ai", "updatesNeeded"), out("ai", "idErrors")});
        xml += "  <signal name=\"ItemsPropertiesUpdated\">" + signal_arg("a(ia{sv})", "updatedProps") +
               signal_arg("a(ias)", "removedProps") + "</signal>\n";
        xml += "  <signal name=\"LayoutUpdated\">" + signal_arg("u", "revision") + signal_arg("i", "parent") +
               "</signal>\n";
        xml += "  <signal name=\"ItemActivationRequested\">" + signal_arg("i", "id") + signal_arg("u", "timestamp") +
               "</signal>\n";
        // The menu's properties never change and no PropertiesChanged is sent for them; hosts
        // follow LayoutUpdated instead.
        xml += "  <annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" value=\"false\"/>\n";
        xml += " </interface>\n";
        return xml + properties_interface_xml();
    }();
    return text;
}

}  // namespace qel_platform_linux::tray
