#include "qel_piece_tollivar/pages.hpp"

#include <fmt/format.h>

#include <utility>

#include "qel/ascii.hpp"
#include "qel_piece_tollivar/cache.hpp"
#include "qel_piece_tollivar/catalog_entries.hpp"
#include "qel_piece_tollivar/refresh.hpp"
#include "qel_piece_tollivar/state.hpp"
#include "qel_spec/dates.hpp"
#include "qel_spec/dirs.hpp"

namespace qel_piece_tollivar {

namespace {

namespace settings = qel_piece_settings;

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kTollivarCatalog{"qel_piece_tollivar", "en", detail::catalog_entries};

std::string_view language_part(std::string_view tag) { return tag.substr(0, tag.find_first_of("_-")); }

const std::string* first_entry_where(const TextByLocale& texts, auto&& matches) {
    for (const auto& [key, value] : texts) {
        if (matches(key)) return &value;
    }
    return nullptr;
}

settings::SettingsRow news_row(const Announcement& announcement, std::string_view locale) {
    settings::Text title(pick_text(announcement.title, locale, "en").value_or(""));
    settings::SettingsRow row = announcement.url ? settings::link(std::move(title), *announcement.url)
                                                 : settings::value_row(std::move(title), settings::Text(std::string()));
    if (std::optional<std::string> body = pick_text(announcement.body, locale, "en")) {
        row = std::move(row).subtitle_text(settings::Text(std::move(*body)));
    }
    return std::move(row).with_element_id(qel_pieces::ElementId(settings::keyed_id("tollivar_news", announcement.id)));
}

settings::SettingsRow app_row(const FeedApp& app, const Thumbnails& thumbnails, std::string_view locale) {
    // Every listed app has a page or a store link.
    std::string target = app.page ? *app.page : app.ios ? app.ios->store : app.android ? app.android->store : "";
    settings::SettingsRow row =
        settings::link(settings::Text(pick_text(app.name, locale, app.locale).value_or(app.token)), std::move(target));
    if (std::optional<std::string> summary = pick_text(app.summary, locale, app.locale)) {
        row = std::move(row).subtitle_text(settings::Text(std::move(*summary)));
    }
    if (auto thumbnail = thumbnails.find(app.token); thumbnail != thumbnails.end() && thumbnail->second.bytes) {
        row.image.value = thumbnail->second.bytes;
    } else if (std::shared_ptr<const std::vector<std::uint8_t>> mark = mark_image()) {
        row.image.value = std::move(mark);
    }
    return std::move(row).with_element_id(qel_pieces::ElementId(settings::keyed_id("tollivar_app", app.token)));
}

}  // namespace

const qel_localization::Catalog& catalog() { return kTollivarCatalog; }

qel_localization_ui::LocalizedText text(std::string_view key) {
    return qel_localization_ui::localized(kTollivarCatalog, key);
}

std::optional<std::string> pick_text(const TextByLocale& texts, std::string_view locale, std::string_view fallback) {
    if (texts.empty()) return std::nullopt;
    const std::string* found =
        first_entry_where(texts, [&](const std::string& key) { return qel::ascii_iequals(key, locale); });
    std::string_view language = language_part(locale);
    if (found == nullptr && !language.empty()) {
        found = first_entry_where(
            texts, [&](const std::string& key) { return qel::ascii_iequals(language_part(key), language); });
    }
    if (found == nullptr) {
        found = first_entry_where(texts, [&](const std::string& key) { return qel::ascii_iequals(key, fallback); });
    }
    if (found == nullptr) {
        found = first_entry_where(texts, [&](const std::string& key) { return qel::ascii_iequals(key, "en"); });
    }
    return found != nullptr ? *found : texts.begin()->second;
}

std::shared_ptr<const std::vector<std::uint8_t>> mark_image() {
    thread_local std::optional<std::shared_ptr<const std::vector<std::uint8_t>>> cell;
    if (!cell) {
        std::optional<std::vector<std::uint8_t>> bytes = feed::load_shipped("qel-piece-tollivar/mark.png");
        cell = bytes ? std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes)) : nullptr;
    }
    return *cell;
}

std::string utc_date_text(std::int64_t unix_seconds) {
    // Days to a proleptic Gregorian civil date (eras of 400 years, March-based years).
    const std::int64_t days = unix_seconds > 0 ? unix_seconds / 86400 : 0;
    const std::int64_t shifted = days + 719468;
    const std::int64_t era = shifted / 146097;
    const std::int64_t day_of_era = shifted - era * 146097;
    const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t month_index = (5 * day_of_year + 2) / 153;
    const std::int64_t day = day_of_year - (153 * month_index + 2) / 5 + 1;
    const std::int64_t month = month_index < 10 ? month_index + 3 : month_index - 9;
    const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    return fmt::format("{:04}-{:02}-{:02}", year, month, day);
}

std::vector<settings::SettingsSection> pages() {
    SharedSnapshot snapshot = feed::feed_state();
    feed::maybe_refresh();
    const std::string locale = qel_localization::locale_signal().get();
    const std::string today = utc_date_text(qel_spec::unix_time_now());

    std::vector<settings::SettingsSection> sections;
    std::vector<const Announcement*> visible = feed::linux_announcements(snapshot->feed.announcements, today);
    if (!visible.empty()) {
        settings::SettingsSection news;
        news.header = qel_localization_ui::text_from_localized(text("news_header"));
        for (const Announcement* announcement : visible) news = std::move(news).row(news_row(*announcement, locale));
        sections.push_back(std::move(news));
    }

    settings::SettingsSection apps;
    apps.header = qel_localization_ui::text_from_localized(text("apps_header"));
    apps.footer = qel_localization_ui::text_from_localized(text("apps_footer_other"));
    const std::string app_id = qel_spec::app_dir_name();
    for (const FeedApp* app : feed::apps_for_platform(snapshot->feed.apps, feed::StorePlatform::Any, app_id)) {
        apps = std::move(apps).row(app_row(*app, snapshot->thumbnails, locale));
    }
    apps = std::move(apps).row(
        settings::link(qel_localization_ui::text_from_localized(text("all_apps")), std::string(feed::kFeedOrigin) + "/")
            .with_element_id(qel_pieces::ElementId::from_static("tollivar_all_apps")));
    sections.push_back(std::move(apps));
    return sections;
}

}  // namespace qel_piece_tollivar
