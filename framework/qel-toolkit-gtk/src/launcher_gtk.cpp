// The launcher entry: the thread's badge count, progress and urgency, sent whole over a session
// connection of its own every time one of them changes.

#include <optional>

#include "qel/log.hpp"
#include "qel_platform_linux/dbus_connection.hpp"
#include "qel_platform_linux/launcher.hpp"
#include "qel_spec/dirs.hpp"
#include "qel_toolkit_gtk/app.hpp"
#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/env.hpp"
#include "qel_toolkit_gtk/shell_tray.hpp"

namespace qel_toolkit_gtk::shell {

namespace {

constexpr const char* kUnityTarget = "qel_toolkit_gtk::shell::unity";

struct LauncherEntry {
    LauncherState state;
    std::optional<qel_platform_linux::dbus::Connection> connection;
};

LauncherEntry& launcher_entry() { return PerThread<LauncherEntry>::get(); }

std::string launcher_desktop_id() {
    std::optional<std::string> id = env_var("QEL_APP_ID");
    return id && !id->empty() ? *id : std::string(qel_spec::builtin_app_id());
}

std::string describe(const LauncherState& state) {
    std::string text = "LauncherProps { count: ";
    text += state.count ? "Some(" + std::to_string(*state.count) + ")" : "None";
    text += ", progress: ";
    text += state.progress ? "Some(" + std::to_string(*state.progress) + ")" : "None";
    text += ", urgent: ";
    text += state.urgent ? (*state.urgent ? "Some(true)" : "Some(false)") : "None";
    return text + " }";
}

}  // namespace

LauncherState launcher_state() { return launcher_entry().state; }

void send_launcher_entry(LauncherState state) {
    LauncherEntry& entry = launcher_entry();
    // Stored first, so the next change builds on it even when this send fails.
    entry.state = state;
    const std::string desktop_id = launcher_desktop_id();
    if (!entry.connection || entry.connection->is_closed()) {
        entry.connection.reset();
        auto connection = qel_platform_linux::dbus::Connection::session();
        if (!connection) return;
        entry.connection = std::move(*connection);
    }
    qel_platform_linux::launcher::LauncherProps props;
    if (state.count) props.count = static_cast<std::int64_t>(std::min<std::uint64_t>(*state.count, INT64_MAX));
    props.progress = state.progress;
    props.urgent = state.urgent;
    auto sent = qel_platform_linux::launcher::update(*entry.connection, desktop_id, props);
    if (sent) {
        QEL_LOG_DEBUG(kUnityTarget, "gtk: launcher entry {} {}", desktop_id, describe(state));
    } else {
        QEL_LOG_DEBUG(kUnityTarget, "gtk: launcher entry {} not sent: {}", desktop_id, sent.error());
    }
}

void set_launcher_count(std::optional<std::uint64_t> count) {
    LauncherState state = launcher_state();
    state.count = count && *count != 0 ? count : std::nullopt;
    send_launcher_entry(state);
}

void set_launcher_progress(std::optional<double> progress, bool urgent) {
    LauncherState state = launcher_state();
    state.urgent.reset();
    state.progress = progress;
    // Urgency goes with a shown bar only.
    if (progress && urgent) state.urgent = true;
    send_launcher_entry(state);
}

}  // namespace qel_toolkit_gtk::shell
