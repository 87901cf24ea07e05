#pragma once
// The app's entry in a dock or launcher that listens for launcher-entry updates: a count badge, a
// progress bar and an urgency mark, sent as one signal per change. Nothing is exported and nothing
// is asked of the bus.

#include "qel_platform_linux/dbus_connection.hpp"
#include "qel_platform_linux/dbus_error.hpp"
#include "qel_platform_linux/dbus_message.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace qel_platform_linux::launcher {

struct LauncherProps {
    std::optional<std::int64_t> count;
    std::optional<double> progress;  // 0 to 1
    std::optional<bool> urgent;

    bool operator==(const LauncherProps&) const = default;
};

inline constexpr std::string_view LAUNCHER_INTERFACE = "com.canonical.Unity.LauncherEntry";

// The 64-bit FNV-1a hash of the id's bytes; the decimal form names the entry's object path.
std::uint64_t desktop_id_hash(std::string_view id);

// The "Update" signal for `desktop_id` (with or without its ".desktop" ending), not yet sent.
dbus::DbusMessage update_signal(std::string_view desktop_id, const LauncherProps& props);

// Sends the update; answers the signal's serial or the connection's error.
std::expected<std::uint32_t, dbus::DbusError> update(const dbus::Connection& connection, std::string_view desktop_id,
                                                     const LauncherProps& props);

}  // namespace qel_platform_linux::launcher
