// The status-notifier item: registration with the watcher, the item's object and its signals.

#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "qel_platform_linux/tray.hpp"
#include "tray_common.hpp"

namespace qel_platform_linux::tray {

namespace {

constexpr std::string_view BUS_NAME = "org.freedesktop.DBus";

// Every item name built in this process takes the next number, so that two items never ask for one
// name.
std::atomic<std::uint64_t> g_name_counter{1};

// The item's properties in the order GetAll answers them.
Properties item_properties(const TrayState& state) {
    const std::vector<Pixmap> none;
    Properties properties;
    properties.reserve(16);
    properties.emplace_back("Category", DbusValue::String{std::string(category_name(state.category))});
    properties.emplace_back("Id", DbusValue::String{state.id});
    properties.emplace_back("Title", DbusValue::String{state.title});
    properties.emplace_back("Status", DbusValue::String{std::string(status_name(state.status))});
    properties.emplace_back("WindowId", DbusValue::Int32{0});
    properties.emplace_back("IconName", DbusValue::String{state.icon_name});
    properties.emplace_back("IconThemePath", DbusValue::String{state.icon_theme_path});
    properties.emplace_back("IconPixmap", pixmaps_value(state.pixmaps));
    properties.emplace_back("OverlayIconName", DbusValue::String{""});
    properties.emplace_back("OverlayIconPixmap", pixmaps_value(none));
    properties.emplace_back("AttentionIconName", DbusValue::String{""});
    properties.emplace_back("AttentionIconPixmap", pixmaps_value(none));
    properties.emplace_back("AttentionMovieName", DbusValue::String{""});
    properties.emplace_back("ToolTip",
                            DbusValue::Struct{{DbusValue::String{""}, pixmaps_value(none),
                                               DbusValue::String{state.tool_tip.empty() ? state.title : state.tool_tip},
                                               DbusValue::String{""}}});
    properties.emplace_back("ItemIsMenu", DbusValue::Bool{state.item_is_menu});
    properties.emplace_back("Menu", DbusValue::ObjectPath{std::string(MENU_PATH)});
    return properties;
}

// The item's fields (not the menu) as they are now.
TrayState item_snapshot(SharedTray& shared) {
    std::lock_guard lock(shared.state_lock);
    TrayState copy;
    copy.id = shared.state.id;
    copy.title = shared.state.title;
    copy.tool_tip = shared.state.tool_tip;
    copy.icon_name = shared.state.icon_name;
    copy.icon_theme_path = shared.state.icon_theme_path;
    copy.pixmaps = shared.state.pixmaps;
    copy.item_is_menu = shared.state.item_is_menu;
    copy.status = shared.state.status;
    copy.category = shared.state.category;
    return copy;
}

// Two signed 32-bit arguments, exactly.
std::optional<std::pair<std::int32_t, std::int32_t>> point_arguments(std::span<const DbusValue> body) {
    if (body.size() != 2) return std::nullopt;
    const auto* x = body[0].get_if<DbusValue::Int32>();
    const auto* y = body[1].get_if<DbusValue::Int32>();
    if (!x || !y) return std::nullopt;
    return std::pair{x->value, y->value};
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

MethodResult item_method(SharedTray& shared, const MethodCall& call) {
    const std::string& member = call.member;
    if (member == "Activate" || member == "SecondaryActivate" || member == "ContextMenu") {
        const auto point = point_arguments(call.body);
        if (!point) return std::unexpected(invalid_args("expected (ii)"));
        const auto [x, y] = *point;
        if (member == "Activate") {
            deliver_event(shared, TrayEvent::Activate{x, y});
        } else if (member == "SecondaryActivate") {
            deliver_event(shared, TrayEvent::SecondaryActivate{x, y});
        } else {
            deliver_event(shared, TrayEvent::ContextMenu{x, y});
        }
        return std::vector<DbusValue>{};
    }
    if (member == "Scroll") {
        const DbusValue::Int32* delta = nullptr;
        const DbusValue::String* orientation = nullptr;
        if (call.body.size() == 2) {
            delta = call.body[0].get_if<DbusValue::Int32>();
            orientation = call.body[1].get_if<DbusValue::String>();
        }
        if (!delta || !orientation) return std::unexpected(invalid_args("expected (is)"));
        deliver_event(shared,
                      TrayEvent::Scroll{delta->value, equals_ignoring_ascii_case(orientation->text, "horizontal")});
        return std::vector<DbusValue>{};
    }
    if (member == "ProvideXdgActivationToken") return std::vector<DbusValue>{};
    return std::unexpected(dbus::unknown_method(call));
}

// What RegisterStatusNotifierItem carries: the name the watcher should follow the item by.
std::vector<DbusValue> registration_body(const std::string& service_name) { return {DbusValue::String{service_name}}; }

}  // namespace

// ---- shared answers of the item and the menu ----

MethodResult route_call(const MethodCall& call, std::string_view own_interface, const std::string& xml,
                        const std::function<Properties()>& properties,
                        const std::function<MethodResult(const MethodCall&)>& own_method) {
    constexpr std::string_view INTROSPECTABLE = "org.freedesktop.DBus.Introspectable";
    const auto& interface = call.interface;
    const bool introspect = call.member == "Introspect" && (!interface || *interface == INTROSPECTABLE);
    if (introspect) return std::vector<DbusValue>{DbusValue::String{dbus::introspection_xml(xml, {})}};
    if (!interface || *interface == own_interface) return own_method(call);
    if (*interface == PROPERTIES_INTERFACE) {
        if (call.member == "Get" || call.member == "GetAll") return serve_properties(call, own_interface, properties());
        if (call.member == "Set") return std::unexpected(read_only());
    }
    return std::unexpected(dbus::unknown_method(call));
}

dbus::MethodError invalid_args(std::string message) {
    return dbus::MethodError{std::string(ERROR_INVALID_ARGS), std::move(message)};
}

dbus::MethodError read_only() {
    return dbus::MethodError{std::string(ERROR_PROPERTY_READ_ONLY), "properties are read-only"};
}

MethodResult serve_properties(const MethodCall& call, std::string_view own_interface, const Properties& properties) {
    const auto string_argument = [&](std::size_t index) -> const std::string* {
        if (index >= call.body.size()) return nullptr;
        const auto* text = call.body[index].get_if<DbusValue::String>();
        return text ? &text->text : nullptr;
    };
    const std::string* interface = string_argument(0);
    if (!interface) return std::unexpected(invalid_args("argument 0 must be a string"));
    const bool ours = interface->empty() || *interface == own_interface;
    if (call.member == "GetAll") {
        return std::vector<DbusValue>{DbusValue::string_variant_dict(ours ? properties : Properties{})};
    }
    const std::string* name = string_argument(1);
    if (!name) return std::unexpected(invalid_args("argument 1 must be a string"));
    if (ours) {
        for (const auto& [key, value] : properties) {
            if (key == *name) return std::vector<DbusValue>{DbusValue::variant(value)};
        }
    }
    return std::unexpected(dbus::unknown_property(*name));
}

std::string method_line(std::string_view name, std::initializer_list<std::string_view> args) {
    std::string line = fmt::format("  <method name=\"{}\"", name);
    if (args.size() == 0) return line + "/>\n";
    line += ">";
    for (const auto& arg : args) line += arg;
    return line + "</method>\n";
}

std::string properties_interface_xml() {
    return " <interface name=\"org.freedesktop.DBus.Properties\">\n" +
           method_line("Get", {"<arg type=\"s\" direction=\"in\"/>", "<arg type=\"s\" direction=\"in\"/>",
                               "<arg type=\"v\" direction=\"out\"/>"}) +
           method_line("GetAll", {"<arg type=\"s\" direction=\"in\"/>", "<arg type=\"a{sv}\" direction=\"out\"/>"}) +
           " </interface>\n";
}

// ---- names ----

std::string_view status_name(ItemStatus status) {
    switch (status) {
        case ItemStatus::Active:
            return "Active";
        case ItemStatus::Passive:
            return "Passive";
        case ItemStatus::NeedsAttention:
            return "NeedsAttention";
    }
    return "Active";
}

std::string_view category_name(ItemCategory category) {
    switch (category) {
        case ItemCategory::ApplicationStatus:
            return "ApplicationStatus";
        case ItemCategory::Communications:
            return "Communications";
        case ItemCategory::SystemServices:
            return "SystemServices";
        case ItemCategory::Hardware:
            return "Hardware";
    }
    return "ApplicationStatus";
}

// ---- pixmaps ----

bool Pixmap::well_formed() const {
    return width >= 0 && height >= 0 &&
           static_cast<std::uint64_t>(pixels.size()) ==
               static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
}

std::optional<Pixmap> icon_pixmap(std::int32_t width, std::int32_t height, std::span<const std::uint8_t> rgba) {
    if (width < 0 || height < 0) return std::nullopt;
    std::size_t count = 0;
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(static_cast<std::size_t>(width), static_cast<std::size_t>(height), &count) ||
        __builtin_mul_overflow(count, std::size_t{4}, &bytes) || bytes != rgba.size()) {
        return std::nullopt;
    }
    Pixmap pixmap{width, height, {}};
    pixmap.pixels.reserve(count);
    for (std::size_t i = 0; i < bytes; i += 4) {
        pixmap.pixels.push_back(static_cast<std::uint32_t>(rgba[i + 3]) << 24 |
                                static_cast<std::uint32_t>(rgba[i]) << 16 |
                                static_cast<std::uint32_t>(rgba[i + 1]) << 8 | static_cast<std::uint32_t>(rgba[i + 2]));
    }
    return pixmap;
}

DbusValue pixmaps_value(std::span<const Pixmap> pixmaps) {
    DbusValue::Array array{"(iiay)", {}};
    for (const Pixmap& pixmap : pixmaps) {
        if (!pixmap.well_formed()) continue;
        std::vector<std::uint8_t> bytes;
        bytes.reserve(pixmap.pixels.size() * 4);
        for (const std::uint32_t pixel : pixmap.pixels) {
            bytes.push_back(static_cast<std::uint8_t>(pixel >> 24));
            bytes.push_back(static_cast<std::uint8_t>(pixel >> 16));
            bytes.push_back(static_cast<std::uint8_t>(pixel >> 8));
            bytes.push_back(static_cast<std::uint8_t>(pixel));
        }
        array.items.push_back(DbusValue::Struct{
            {DbusValue::Int32{pixmap.width}, DbusValue::Int32{pixmap.height}, DbusValue::bytes(bytes)}});
    }
    return array;
}

// ---- serving ----

void deliver_event(SharedTray& shared, const TrayEvent& event) {
    std::lock_guard lock(shared.handler_lock);
    if (shared.handler) shared.handler(event);
}

MethodResult serve_item(SharedTray& shared, const MethodCall& call) {
    return route_call(
        call, ITEM_INTERFACE, item_interface_xml(), [&] { return item_properties(item_snapshot(shared)); },
        [&](const MethodCall& c) { return item_method(shared, c); });
}

const std::string& item_interface_xml() {
    static const std::string text = [] {
        std::string xml = " <interface name=\"org.kde.StatusNotifierItem\">\n";
        const std::pair<const char*, const char*> properties[] = {
            {"Category", "s"},
            {"Id", "s"},
            {"Title", "s"},
            {"Status", "s"},
            {"WindowId", "i"},
            {"IconName", "s"},
            {"IconThemePath", "s"},
            {"IconPixmap", "a(iiay)"},
            {"OverlayIconName", "s"},
            {"OverlayIconPixmap", "a(iiay)"},
            {"AttentionIconName", "s"},
            {"AttentionIconPixmap", "a(iiay)"},
            {"AttentionMovieName", "s"},
            {"ToolTip", "(sa(iiay)ss)"},
            {"ItemIsMenu", "b"},
            {"Menu", "o"},
        };
        for (const auto& [name, type] : properties) {
            xml += fmt::format("  <property name=\"{}\" type=\"{}\" access=\"read\"/>\n", name, type);
        }
        const std::string x = "<arg name=\"x\" type=\"i\" direction=\"in\"/>";
        const std::string y = "<arg name=\"y\" type=\"i\" direction=\"in\"/>";
        xml += method_line("ContextMenu", {x, y});
        xml += method_line("Activate", {x, y});
        xml += method_line("SecondaryActivate", {x, y});
        xml += method_line("Scroll", {"<arg name=\"delta\" type=\"i\" direction=\"in\"/>",
                                      "<arg name=\"orientation\" type=\"s\" direction=\"in\"/>"});
        for (const char* signal : {"NewTitle", "NewIcon", "NewAttentionIcon", "NewOverlayIcon", "NewToolTip"}) {
            xml += fmt::format("  <signal name=\"{}\"/>\n", signal);
        }
        xml += "  <signal name=\"NewStatus\"><arg name=\"status\" type=\"s\"/></signal>\n";
        // No PropertiesChanged is ever sent: a host that waited for one would keep showing stale
        // properties, where this tells it to follow the New* signals and read them again.
        xml += "  <annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" value=\"false\"/>\n";
        xml += " </interface>\n";
        return xml + properties_interface_xml();
    }();
    return text;
}

// ---- the watcher ----

bool watcher_present(const Connection& connection) { return connection.name_has_owner(WATCHER_NAME); }

void register_with_watcher(const std::string& service_name, const Connection& connection, const DbusMessage& signal) {
    if (signal.body.size() != 3) return;
    const auto* name = signal.body[0].get_if<DbusValue::String>();
    const auto* new_owner = signal.body[2].get_if<DbusValue::String>();
    if (!name || name->text != WATCHER_NAME || !new_owner || new_owner->text.empty()) return;
    // The answer is of no use here, and waiting for it on the reader thread is refused.
    (void)connection.call_no_reply(WATCHER_NAME, WATCHER_PATH, WATCHER_NAME, "RegisterStatusNotifierItem",
                                   registration_body(service_name));
}

// ---- the handle ----

TrayItem::TrayItem(Connection connection, std::shared_ptr<SharedTray> shared)
    : connection_(std::move(connection)), shared_(std::move(shared)) {}

TrayItem::TrayItem(TrayItem&& other) noexcept
    : signal_handler_id_(std::exchange(other.signal_handler_id_, std::nullopt)),
      service_name_(std::move(other.service_name_)),
      match_rule_(std::move(other.match_rule_)),
      connection_(std::exchange(other.connection_, std::nullopt)),
      shared_(std::move(other.shared_)),
      owns_name_(std::exchange(other.owns_name_, false)),
      item_exported_(std::exchange(other.item_exported_, false)),
      menu_exported_(std::exchange(other.menu_exported_, false)) {}

TrayItem& TrayItem::operator=(TrayItem&& other) noexcept {
    if (this != &other) {
        release();
        signal_handler_id_ = std::exchange(other.signal_handler_id_, std::nullopt);
        service_name_ = std::move(other.service_name_);
        match_rule_ = std::move(other.match_rule_);
        connection_ = std::exchange(other.connection_, std::nullopt);
        shared_ = std::move(other.shared_);
        owns_name_ = std::exchange(other.owns_name_, false);
        item_exported_ = std::exchange(other.item_exported_, false);
        menu_exported_ = std::exchange(other.menu_exported_, false);
    }
    return *this;
}

TrayItem::~TrayItem() { release(); }

void TrayItem::release() noexcept {
    unregister(*this);
    connection_.reset();
    shared_.reset();
}

void unregister(TrayItem& item) {
    if (!item.connection_) return;
    const Connection& connection = *item.connection_;
    if (std::exchange(item.item_exported_, false)) connection.unexport(ITEM_PATH);
    if (std::exchange(item.menu_exported_, false)) connection.unexport(MENU_PATH);
    if (const auto id = std::exchange(item.signal_handler_id_, std::nullopt)) connection.remove_signal_handler(*id);
    if (!item.match_rule_.empty()) (void)connection.remove_match(std::exchange(item.match_rule_, {}));
    if (std::exchange(item.owns_name_, false)) (void)connection.release_name(item.service_name_);
}

std::expected<TrayItem, DbusError> register_item(const Connection& connection, TrayState initial,
                                                 std::vector<MenuItem> menu, EventHandler handler) {
    initial.menu = std::move(menu);
    initial.revision = 1;
    TrayItem item(connection, std::make_shared<SharedTray>(std::move(initial), std::move(handler)));
    // The handlers keep the block alive for a call still running when the item goes.
    const std::shared_ptr<SharedTray> shared = item.shared_;

    if (auto exported =
            connection.export_object(ITEM_PATH, [shared](const MethodCall& call) { return serve_item(*shared, call); });
        !exported) {
        return std::unexpected(exported.error());
    }
    item.item_exported_ = true;
    if (auto exported =
            connection.export_object(MENU_PATH, [shared](const MethodCall& call) { return serve_menu(*shared, call); });
        !exported) {
        return std::unexpected(exported.error());
    }
    item.menu_exported_ = true;

    item.service_name_ = connection.unique_name();
    if (!is_sandboxed()) {
        std::string name = fmt::format("org.kde.StatusNotifierItem-{}-{}", ::getpid(),
                                       g_name_counter.fetch_add(1, std::memory_order_relaxed));
        auto reply = connection.request_name(name, 4);
        if (!reply) return std::unexpected(reply.error());
        if (*reply != 1 && *reply != 4) {
            return std::unexpected(
                DbusError::protocol(fmt::format("could not own {} (RequestName answered {})", name, *reply)));
        }
        item.service_name_ = std::move(name);
        item.owns_name_ = true;
    }

    std::string rule = fmt::format("type='signal',sender='{}',interface='{}',member='NameOwnerChanged',arg0='{}'",
                                   BUS_NAME, BUS_NAME, WATCHER_NAME);
    if (auto added = connection.add_match(rule); !added) return std::unexpected(added.error());
    item.match_rule_ = std::move(rule);

    item.signal_handler_id_ = connection.add_signal_handler(
        dbus::MatchRule{}
            .with_sender(std::string(BUS_NAME))
            .with_interface(std::string(BUS_NAME))
            .with_member("NameOwnerChanged"),
        [service_name = item.service_name_](const Connection& on, const DbusMessage& signal) {
            register_with_watcher(service_name, on, signal);
        });

    if (watcher_present(connection)) {
        auto registered = connection.call(WATCHER_NAME, WATCHER_PATH, WATCHER_NAME, "RegisterStatusNotifierItem",
                                          registration_body(item.service_name_));
        if (!registered) return std::unexpected(registered.error());
    }
    return item;
}

// ---- emitters ----

namespace {

// A moved-from handle has no connection left to send on.
std::expected<std::uint32_t, DbusError> emit_item_signal(const std::optional<Connection>& connection,
                                                         std::string_view member) {
    if (!connection) return std::unexpected(DbusError(DbusError::Closed{}));
    return connection->emit_signal(ITEM_PATH, ITEM_INTERFACE, member, {});
}

}  // namespace

std::expected<std::uint32_t, DbusError> emit_new_title(TrayItem& item, std::string title) {
    if (item.shared_) {
        std::lock_guard lock(item.shared_->state_lock);
        item.shared_->state.title = std::move(title);
    }
    return emit_item_signal(item.connection_, "NewTitle");
}

std::expected<std::uint32_t, DbusError> emit_new_tool_tip(TrayItem& item, std::string tool_tip) {
    if (item.shared_) {
        std::lock_guard lock(item.shared_->state_lock);
        item.shared_->state.tool_tip = std::move(tool_tip);
    }
    return emit_item_signal(item.connection_, "NewToolTip");
}

std::expected<std::uint32_t, DbusError> emit_new_icon(TrayItem& item, std::string icon_name,
                                                      std::vector<Pixmap> pixmaps) {
    if (item.shared_) {
        std::lock_guard lock(item.shared_->state_lock);
        item.shared_->state.icon_name = std::move(icon_name);
        item.shared_->state.pixmaps = std::move(pixmaps);
    }
    return emit_item_signal(item.connection_, "NewIcon");
}

}  // namespace qel_platform_linux::tray
