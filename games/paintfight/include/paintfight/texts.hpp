#pragma once
// The game's own texts, catalog "paintfight" in the app's thirteen locales (English the default),
// and the texts the screen builds from them and from the game kit's party and arena texts. The
// functions giving a `LocalizedText` leave it unresolved; those giving a string resolve now, in the
// active locale.

#include "paintfight/model.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace paintfight {

using qel_localization_ui::LocalizedText;

const qel_localization::Catalog& catalog();
LocalizedText text(std::string_view key);
// A key of the game kit's catalog (party_, arena_ and gk_ texts).
LocalizedText kit(std::string_view key);

// "Paint Fight".
LocalizedText title();
// The rules paragraph of the instructions card.
LocalizedText rules();

// "Player {seat + 1}" for a human seat, "Computer" for the others.
LocalizedText seat_name(const Game& game, std::size_t seat);
// "{player} wins!" for a single leader, else "It's a draw!".
LocalizedText result_text(const Game& game);
// The result once finished, "Starting in {n}…" during the countdown, else
// "Everyone plays · {seconds} s remaining".
std::string status_text(const Game& game);

// A seat's painted share in percent with one decimal, halves away from zero.
double painted_share(std::uint32_t cells);
// "{share}%".
LocalizedText share_text(double share);

}  // namespace paintfight
