#include "qel_platform_linux/launcher.hpp"

#include <cmath>
#include <utility>
#include <vector>

namespace qel_platform_linux::launcher {

using dbus::DbusMessage;
using dbus::DbusValue;

std::uint64_t desktop_id_hash(std::string_view id) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : id) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

DbusMessage update_signal(std::string_view desktop_id, const LauncherProps& props) {
    constexpr std::string_view SUFFIX = ".desktop";
    std::string_view id = desktop_id;
    if (id.size() >= SUFFIX.size() && id.ends_with(SUFFIX)) id.remove_suffix(SUFFIX.size());

    // fmax/fmin also turn a NaN progress into 0 rather than sending it on.
    const double progress = props.progress ? std::fmin(std::fmax(*props.progress, 0.0), 1.0) : 0.0;
    std::vector<std::pair<std::string, DbusValue>> entries;
    entries.emplace_back("count", DbusValue::Int64{props.count.value_or(0)});
    entries.emplace_back("count-visible", DbusValue::Bool{props.count.has_value()});
    entries.emplace_back("progress", DbusValue::Double{progress});
    entries.emplace_back("progress-visible", DbusValue::Bool{props.progress.has_value()});
    entries.emplace_back("urgent", DbusValue::Bool{props.urgent.value_or(false)});

    return DbusMessage::signal("/com/canonical/unity/launcherentry/" + std::to_string(desktop_id_hash(id)),
                               std::string(LAUNCHER_INTERFACE), "Update",
                               {DbusValue::String{"application://" + std::string(id) + ".desktop"},
                                DbusValue::string_variant_dict(std::move(entries))});
}

std::expected<std::uint32_t, dbus::DbusError> update(const dbus::Connection& connection, std::string_view desktop_id,
                                                     const LauncherProps& props) {
    return connection.send(update_signal(desktop_id, props));
}

}  // namespace qel_platform_linux::launcher
