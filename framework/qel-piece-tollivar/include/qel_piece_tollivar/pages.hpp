#pragma once
// The news and more-apps sections of the project's settings page, built afresh from the feed held
// at that moment each time the settings build the page; each build also lets a due refresh start.
// Also the piece's catalog and its mark image.

#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_piece_settings/model.hpp"
#include "qel_piece_tollivar/feed.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel_piece_tollivar {

const qel_localization::Catalog& catalog();
qel_localization_ui::LocalizedText text(std::string_view key);

// The sections after the group's own: news (only when something is visible), then the apps.
std::vector<qel_piece_settings::SettingsSection> pages();

// The text for `locale`: exact tag, then same language, then `fallback`, then "en", then the first
// entry (tags compare with ASCII case folded).
std::optional<std::string> pick_text(const TextByLocale& texts, std::string_view locale, std::string_view fallback);

// The bytes of "qel-piece-tollivar/mark.png", read once per thread.
std::shared_ptr<const std::vector<std::uint8_t>> mark_image();

// The UTC calendar date of a Unix time as YYYY-MM-DD; times before 1970 count as 1970-01-01.
std::string utc_date_text(std::int64_t unix_seconds);

}  // namespace qel_piece_tollivar
