#pragma once
// The game's words: its own catalog "pool" in the app's thirteen locales (the title, the rules and
// controls of the help card, the group captions and "Balls rolling…") and the kit's party texts
// (player names, turns, the countdown, wins and draws). Texts are left unresolved where the
// reader shows them, so a change of language shows at the next read.

#include "pool/play.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace pool {

using qel_localization_ui::LocalizedText;

const qel_localization::Catalog& catalog();
// A key of the catalog: one of the constants of `key` (catalog_entries.hpp).
LocalizedText text(std::string_view key);

// "Pool".
LocalizedText title();
LocalizedText rules();
LocalizedText controls();
// "Solids · 1–7" for player 0, "Stripes · 9–15" for the other.
LocalizedText group_caption(std::size_t player);
// "Player 1", "Player 2", or "Computer" for player 1 with one human.
LocalizedText player_name(const Game& game, std::size_t player);
// "3": the kit's count text.
LocalizedText count_text(std::int64_t n);

// The heading of the result card: "Player 2 wins!", or "It's a draw!" without a single winner.
std::string result_title(const Game& game);
// The status line: the result once finished, the countdown while it runs, whose turn it is, and
// "· Balls rolling…" after it while a shot runs or a ball still falls.
std::string status_text(const ScreenState& state);

}  // namespace pool
