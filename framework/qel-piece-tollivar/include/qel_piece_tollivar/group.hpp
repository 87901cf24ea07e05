#pragma once
// The project's settings group, contributed to the settings through one PROVIDERS record (id
// "tollivar", order 800): an about section, a support section and, on every build of its page, the
// news and more-apps sections. Installing the settings also registers a small lifecycle hook that
// counts the app's launch and its foreground and background transitions.

#include "qel_piece_settings/model.hpp"

#include <cstdint>
#include <optional>

namespace qel_piece_tollivar {

inline constexpr std::string_view kProviderId = "tollivar";
inline constexpr std::int32_t kProviderOrder = 800;
// The project's website; the donation page is "/donate/" on it.
inline constexpr std::string_view kWebsite = "https://tollivar.org/";
inline constexpr std::string_view kDonatePage = "https://tollivar.org/donate/";

struct LifecycleCounts {
    std::uint32_t foreground = 0;
    std::uint32_t background = 0;
    bool launched = false;
    friend bool operator==(const LifecycleCounts&, const LifecycleCounts&) = default;
};

enum class LifecycleEvent : std::uint8_t { Launch = 0, Foreground = 1, Background = 2 };

bool provider_enabled();
void provider_init();
qel_piece_settings::SettingsGroup provider_build_group();
// Acts only for handlers of the latest `provider_init` on this thread.
void lifecycle_hook(std::uint64_t generation, LifecycleEvent event);
// The counts so far on this thread; none before the first delivered event.
std::optional<LifecycleCounts> lifecycle_counts();

extern const qel_piece_settings::SettingsProvider kProvider;

}  // namespace qel_piece_tollivar
