#pragma once
// The game's own texts, catalog "solitaire" in the app's thirteen locales (English the default),
// and the figures of the status row and the cards.

#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"
#include "solitaire/cards.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace solitaire {

using qel_localization_ui::LocalizedText;

const qel_localization::Catalog& catalog();
LocalizedText text(const char* key);
// The text of a key resolved now, for the drawing.
std::string resolved(std::string_view key);
// "Solitaire".
LocalizedText title();
// The seconds rounded down (0 for a negative time, saturating) as minutes, a colon and two-digit
// seconds below an hour (0:07, 59:59) and as hours, minutes and seconds from one on (1:00:00).
std::string time_text(double seconds);
// The settings card's line of a draw mode ("Turn One: won 3 of 7") and the win card's record ("Won
// 3 of 7 · Streak 2"), in plain decimal as the times, moves and score beside them are.
LocalizedText stats_line(DrawMode mode, std::uint32_t won, std::uint32_t played);
LocalizedText record_text(std::uint32_t won, std::uint32_t played, std::uint32_t streak);

}  // namespace solitaire
