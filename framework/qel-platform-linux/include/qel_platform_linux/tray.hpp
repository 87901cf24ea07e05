#pragma once
// The app's tray icon on the session bus: one status-notifier item at "/StatusNotifierItem" with its
// menu at "/MenuBar", registered with the status-notifier watcher (and again whenever a watcher
// starts later). Hosts read the item's properties and menu layout and report clicks and scrolls,
// which reach the app through one event handler on the connection's reader thread.
//
// The item handler, the menu handler and the emitters share one `SharedTray`: the state lock guards
// the `TrayState`, a separate handler lock guards the event handler. The event handler is called
// with the handler lock held and the state lock released, so it may call an emitter.

#include "qel_platform_linux/sandbox.hpp"
#include "qel_platform_linux/dbus_connection.hpp"
#include "qel_platform_linux/dbus_error.hpp"
#include "qel_platform_linux/dbus_message.hpp"
#include "qel_platform_linux/dbus_value.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace qel_platform_linux::tray {

using dbus::Connection;
using dbus::DbusError;
using dbus::DbusMessage;
using dbus::DbusValue;
using dbus::MethodCall;
using dbus::MethodResult;

inline constexpr std::string_view ITEM_PATH = "/StatusNotifierItem";
inline constexpr std::string_view MENU_PATH = "/MenuBar";
inline constexpr std::string_view ITEM_INTERFACE = "org.kde.StatusNotifierItem";
inline constexpr std::string_view MENU_INTERFACE = "com.canonical.dbusmenu";
inline constexpr std::string_view WATCHER_NAME = "org.kde.StatusNotifierWatcher";
inline constexpr std::string_view WATCHER_PATH = "/StatusNotifierWatcher";
inline constexpr std::string_view ERROR_INVALID_ARGS = dbus::ERROR_INVALID_ARGS;
inline constexpr std::string_view ERROR_PROPERTY_READ_ONLY = "org.freedesktop.DBus.Error.PropertyReadOnly";

enum class ItemStatus : std::uint8_t { Active = 0, Passive = 1, NeedsAttention = 2 };
enum class ItemCategory : std::uint8_t { ApplicationStatus = 0, Communications = 1, SystemServices = 2, Hardware = 3 };

// "Active", "Passive", "NeedsAttention".
std::string_view status_name(ItemStatus status);
// "ApplicationStatus", "Communications", "SystemServices", "Hardware".
std::string_view category_name(ItemCategory category);

// An icon image: one pixel per value, row by row, alpha in bits 24-31, then red, green, blue.
struct Pixmap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;

    // Sizes not negative and exactly width times height pixels.
    bool well_formed() const;
    bool operator==(const Pixmap&) const = default;
};

// A check-mark entry's state, or none for a plain entry.
enum class Toggle : std::uint8_t { None, Checked, Unchecked };

// One menu entry. Ids are unique in the tree and never 0, which names the root.
struct MenuItem {
    std::string label;
    std::vector<MenuItem> children;
    std::int32_t id = 0;
    bool enabled = true;
    bool visible = true;
    bool separator = true;
    Toggle toggle = Toggle::None;

    // An entry with that id: empty label, no children, enabled, visible, a separator, no toggle.
    // Callers build labelled entries field by field.
    explicit MenuItem(std::int32_t entry_id) : id(entry_id) {}

    bool operator==(const MenuItem&) const = default;
};

// What the host asked of the item, as the event handler receives it.
class TrayEvent {
public:
    struct Activate {
        std::int32_t x = 0;
        std::int32_t y = 0;
        bool operator==(const Activate&) const = default;
    };
    struct SecondaryActivate {
        std::int32_t x = 0;
        std::int32_t y = 0;
        bool operator==(const SecondaryActivate&) const = default;
    };
    struct ContextMenu {
        std::int32_t x = 0;
        std::int32_t y = 0;
        bool operator==(const ContextMenu&) const = default;
    };
    struct Scroll {
        std::int32_t delta = 0;
        bool horizontal = false;
        bool operator==(const Scroll&) const = default;
    };
    // A click on a menu entry.
    struct MenuItem {
        std::int32_t id = 0;
        bool operator==(const MenuItem&) const = default;
    };

    using Kind = std::variant<Activate, SecondaryActivate, ContextMenu, Scroll, MenuItem>;

    template <class T>
    requires std::is_constructible_v<Kind, T&&> &&
        (!std::is_same_v<std::remove_cvref_t<T>, TrayEvent>)TrayEvent(T&& kind)
        : kind_(std::forward<T>(kind)) {}

    const Kind& kind() const { return kind_; }
    template <class T>
    bool is() const {
        return std::holds_alternative<T>(kind_);
    }
    template <class T>
    const T* get_if() const {
        return std::get_if<T>(&kind_);
    }

    bool operator==(const TrayEvent&) const = default;

private:
    Kind kind_;
};

// Runs on the connection's reader thread and must return promptly.
using EventHandler = std::function<void(const TrayEvent&)>;

// What the item and its menu show.
struct TrayState {
    std::string id;
    std::string title;
    // When empty, the tool tip shows the title.
    std::string tool_tip;
    std::string icon_name;
    std::string icon_theme_path;
    std::vector<Pixmap> pixmaps;
    bool item_is_menu = false;
    ItemStatus status = ItemStatus::Active;
    ItemCategory category = ItemCategory::ApplicationStatus;
    // The root's children.
    std::vector<MenuItem> menu;
    // The menu layout's revision; 1 at creation, one more with every new layout.
    std::uint32_t revision = 1;
};

// The block the exported handlers and the handle share.
struct SharedTray {
    SharedTray(TrayState initial, EventHandler on_event) : state(std::move(initial)), handler(std::move(on_event)) {}

    std::mutex state_lock;
    TrayState state;
    std::mutex handler_lock;
    EventHandler handler;
};

// The registered item. Destroying it withdraws the item (`unregister`). Move-only; a moved-from
// handle holds nothing.
class TrayItem {
public:
    TrayItem(TrayItem&& other) noexcept;
    TrayItem& operator=(TrayItem&& other) noexcept;
    TrayItem(const TrayItem&) = delete;
    TrayItem& operator=(const TrayItem&) = delete;
    ~TrayItem();

    // The bus name the watcher was given: "org.kde.StatusNotifierItem-<pid>-<n>", or the
    // connection's unique name inside a sandbox.
    const std::string& service_name() const { return service_name_; }
    bool owns_name() const { return owns_name_; }
    const std::shared_ptr<SharedTray>& shared() const { return shared_; }

private:
    TrayItem(Connection connection, std::shared_ptr<SharedTray> shared);
    void release() noexcept;

    friend std::expected<TrayItem, DbusError> register_item(const Connection& connection, TrayState initial,
                                                            std::vector<MenuItem> menu, EventHandler handler);
    friend void unregister(TrayItem& item);
    friend std::expected<std::uint32_t, DbusError> emit_new_title(TrayItem& item, std::string title);
    friend std::expected<std::uint32_t, DbusError> emit_new_tool_tip(TrayItem& item, std::string tool_tip);
    friend std::expected<std::uint32_t, DbusError> emit_new_icon(TrayItem& item, std::string icon_name,
                                                                 std::vector<Pixmap> pixmaps);
    friend std::expected<std::uint32_t, DbusError> emit_layout_updated(TrayItem& item, std::vector<MenuItem> menu);

    std::optional<std::uint64_t> signal_handler_id_;
    std::string service_name_;
    // Empty until the bus accepted it.
    std::string match_rule_;
    std::optional<Connection> connection_;
    std::shared_ptr<SharedTray> shared_;
    bool owns_name_ = false;
    // What this handle exported, so that withdrawing never takes down another item's objects.
    bool item_exported_ = false;
    bool menu_exported_ = false;
};

// Puts the item on the bus: exports both objects, takes a bus name unless sandboxed, follows the
// watcher's arrival and registers with a running watcher. On failure everything done is undone.
// (`register` itself is a C++ keyword.)
std::expected<TrayItem, DbusError> register_item(const Connection& connection, TrayState initial,
                                                 std::vector<MenuItem> menu, EventHandler handler);
// Withdraws the item; every error is ignored. Running it again does nothing.
void unregister(TrayItem& item);

// Each replaces the value(s), then announces the change; the value stays even when sending fails.
// They answer the signal's serial.
std::expected<std::uint32_t, DbusError> emit_new_title(TrayItem& item, std::string title);
std::expected<std::uint32_t, DbusError> emit_new_tool_tip(TrayItem& item, std::string tool_tip);
std::expected<std::uint32_t, DbusError> emit_new_icon(TrayItem& item, std::string icon_name,
                                                      std::vector<Pixmap> pixmaps);

// A pixmap from bytes red, green, blue, alpha per pixel; none when a size is negative or the byte
// count is not width times height times 4.
std::optional<Pixmap> icon_pixmap(std::int32_t width, std::int32_t height, std::span<const std::uint8_t> rgba);
// The wire form a(iiay), each pixel as the bytes alpha, red, green, blue; pixmaps that are not well
// formed are left out.
DbusValue pixmaps_value(std::span<const Pixmap> pixmaps);

// Whether "org.kde.StatusNotifierWatcher" has an owner; false on any failure.
bool watcher_present(const Connection& connection);

// Calls the event handler under the handler lock.
void deliver_event(SharedTray& shared, const TrayEvent& event);

// The handler exported at "/StatusNotifierItem".
MethodResult serve_item(SharedTray& shared, const MethodCall& call);
// The NameOwnerChanged handler: a watcher that starts is sent the item's `service_name`, without
// waiting for its answer (this runs on the reader thread).
void register_with_watcher(const std::string& service_name, const Connection& connection, const DbusMessage& signal);
// The item's interface descriptions for its introspection document.
const std::string& item_interface_xml();

// ---- the menu ----

using Properties = std::vector<std::pair<std::string, DbusValue>>;

// The handler exported at "/MenuBar".
MethodResult serve_menu(SharedTray& shared, const MethodCall& call);
// Replaces the menu, adds one to the revision and announces the new layout; answers the signal's
// serial. The new entries stay even when sending fails.
std::expected<std::uint32_t, DbusError> emit_layout_updated(TrayItem& item, std::vector<MenuItem> menu);

// An entry's properties, in the order hosts receive them.
Properties menu_item_properties(const MenuItem& item);
// The root's properties: children-display "submenu".
Properties root_properties();
// One of the menu-wide properties (Version, TextDirection, Status, IconThemePath), or none.
std::optional<DbusValue> menu_property(std::string_view name);
// The string elements of the array at `index` of `body`; empty when missing or not an array.
std::vector<std::string> property_names(std::span<const DbusValue> body, std::size_t index);
// The signed 32-bit elements of the array at `index` of `body`; empty when missing or not an array.
std::vector<std::int32_t> menu_ids(std::span<const DbusValue> body, std::size_t index);
// Depth first, an entry before its children; the first with the id wins.
const MenuItem* find_menu_item(std::span<const MenuItem> menu, std::int32_t id);
// The (ia{sv}av) layout: properties through `filter` (empty lets all through), children to `depth`
// levels (negative: all levels).
DbusValue menu_layout(std::int32_t id, const Properties& properties, std::span<const MenuItem> children,
                      std::int32_t depth, std::span<const std::string> filter);
// Runs one event from the host; false when `id` names no entry. A "clicked" on an enabled entry that
// is not a separator is delivered as `TrayEvent::MenuItem`.
bool menu_event(SharedTray& shared, std::int32_t id, std::string_view event_id);
// The menu's interface descriptions for its introspection document.
const std::string& menu_interface_xml();

}  // namespace qel_platform_linux::tray
