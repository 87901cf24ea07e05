#pragma once
// Whether the app runs inside a Flatpak or Snap sandbox. Sandboxed apps may not own arbitrary bus
// names, so the tray item then goes by the connection's unique name instead.

#include <filesystem>

namespace qel_platform_linux {

// True when "/.flatpak-info" exists, or else when the environment variable SNAP is set (to any
// value, empty included).
bool is_sandboxed();
// The same test with the Flatpak marker file at `flatpak_info`; a path whose metadata cannot be
// read counts as absent.
bool is_sandboxed(const std::filesystem::path& flatpak_info);

}  // namespace qel_platform_linux
