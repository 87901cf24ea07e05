#pragma once
// The game's own texts, catalog "breakout" in the app's thirteen locales (English the default). Each
// text function gives an unresolved text, so whatever shows it follows a change of language at its
// next read.

#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace breakout {

using qel_localization_ui::LocalizedText;

// One descriptor for the whole program: the localiser tells catalogs apart by address.
const qel_localization::Catalog& catalog();

// A key of the catalog.
LocalizedText text(std::string_view key);

// "Breakout": the game's name on its tile, its page, its settings and its instructions.
LocalizedText title();
// "LEVEL 3 CLEAR!" for the level just cleared.
LocalizedText level_clear(std::int32_t level);

// The two lines under a ball waiting to be launched, as the board draws them.
struct LaunchHints {
    std::string tap;
    std::string drag;
};
// The hints in the current locale.
LaunchHints launch_hints();

// One entry of the instructions card: a section heading or a paragraph (with bold markup).
struct HelpEntry {
    bool heading = false;
    std::string_view key;
};
inline constexpr std::array<HelpEntry, 9> kHelpEntries = {{
    {false, "bk_help_intro"},
    {true, "bk_help_play"},
    {false, "bk_help_play_1"},
    {false, "bk_help_play_2"},
    {false, "bk_help_play_3"},
    {true, "bk_help_powerups"},
    {false, "bk_help_powerups_1"},
    {true, "bk_help_lives"},
    {false, "bk_help_lives_1"},
}};

}  // namespace breakout
