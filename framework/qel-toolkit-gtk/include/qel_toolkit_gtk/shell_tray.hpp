#pragma once
// The tray status items and the launcher entry on the session bus. Every status item the core
// lists is one status-notifier item with its menu, on a connection of its own; the list is
// reconciled with the items already shown (created, updated in place, removed). Clicks the tray
// host sends arrive on the connection's reader thread and are handled on the UI thread.

#include "qel_platform_linux/tray.hpp"
#include "qel_core/menu/item.hpp"
#include "qel_spec/symbols.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel_toolkit_gtk::shell::tray {

// The core's description of one status item.
struct StatusItemSpec {
    struct Icon {
        enum class Kind : std::uint8_t { Default = 0, Symbol = 1, Image = 2 };
        Kind kind = Kind::Default;
        qel_spec::Symbol symbol = qel_spec::Symbol::Add;
        std::string image;
        friend bool operator==(const Icon&, const Icon&) = default;
    };
    struct RawImage {
        std::vector<std::uint8_t> pixels;
        double scale = 1;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        friend bool operator==(const RawImage&, const RawImage&) = default;
    };
    std::string id;
    std::string title;
    std::string tooltip;
    std::vector<qel_core::menu::MenuItem> menu;
    Icon icon;
    // Compared for changes only; not shown.
    std::optional<RawImage> image;
    // Run by a primary click on the icon; 0 for none (the icon then opens the menu).
    std::uint64_t activate_command = 0;
    bool symbolic = false;
    friend bool operator==(const StatusItemSpec&, const StatusItemSpec&) = default;
};

// What an exported menu entry does: runs `command`, or quits.
struct TrayAction {
    enum class Kind : std::uint8_t { Run = 0, Quit = 1 };
    std::int32_t id = 0;
    Kind kind = Kind::Run;
    std::uint64_t command = 0;
    friend bool operator==(const TrayAction&, const TrayAction&) = default;
};

// The exported entries of `specs`, numbered from `next_id` (every spec takes an id, those left out
// too), with the actions of the entries that do something.
std::vector<qel_platform_linux::tray::MenuItem> build_tray_menu(const std::vector<qel_core::menu::MenuItem>& specs,
                                                                std::int32_t& next_id,
                                                                std::vector<TrayAction>& actions);

// Reconciles the shown items with `specs`; an empty list removes every item. UI thread.
void update_status_item(const std::vector<StatusItemSpec>& specs);
// The ids of the items shown, in creation order, with their bus names.
std::vector<std::pair<std::string, std::string>> shown_status_items();

enum class TrayOutcome : std::uint8_t { Nothing = 0, Run = 1, Quit = 2 };
struct TrayEventAction {
    TrayOutcome outcome = TrayOutcome::Nothing;
    std::uint64_t command = 0;
    bool from_activate = false;
    friend bool operator==(const TrayEventAction&, const TrayEventAction&) = default;
};
// What the item `id` does for `event`.
TrayEventAction event_action(const std::string& id, const qel_platform_linux::tray::TrayEvent& event);
// Acts on it: a menu command goes to the app as a command event, an activation through the menu
// service, quit closes every window.
void handle_event(const std::string& id, const qel_platform_linux::tray::TrayEvent& event);

// Whether a session bus is reachable and a status-notifier watcher runs on it.
bool status_items_available();

}  // namespace qel_toolkit_gtk::shell::tray

namespace qel_toolkit_gtk::shell {

struct LauncherState {
    std::optional<std::uint64_t> count;
    std::optional<double> progress;
    std::optional<bool> urgent;
    friend bool operator==(const LauncherState&, const LauncherState&) = default;
};

// The launcher state last sent by this thread (all absent at first).
LauncherState launcher_state();
// Makes `state` the thread's launcher state and sends all of it; a failure is logged, not returned.
void send_launcher_entry(LauncherState state);
// The core's requests: a badge count (0 or none hides it), and a progress value (none hides the
// bar) that may also mark the entry urgent.
void set_launcher_count(std::optional<std::uint64_t> count);
void set_launcher_progress(std::optional<double> progress, bool urgent);

}  // namespace qel_toolkit_gtk::shell
