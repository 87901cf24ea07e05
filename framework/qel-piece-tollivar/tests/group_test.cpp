#include "qel_piece_tollivar/group.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "http_test_support.hpp"
#include "qel/testing/capture_logger.hpp"
#include "qel_core/environment/lifecycle.hpp"
#include "qel_localization/catalog_check.hpp"
#include "qel_piece_settings/state.hpp"
#include "qel_piece_tollivar/pages.hpp"
#include "qel_spec/symbols.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/with_tree.hpp"
#include "tollivar_test_support.hpp"

namespace qel_piece_tollivar {
namespace {

namespace settings = qel_piece_settings;

constexpr std::array<std::string_view, 13> kTollivarLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                               "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

std::string id_of(const settings::SettingsRow& row) {
    return row.element_id ? std::string(row.element_id->text()) : std::string();
}

std::string address_of(const settings::SettingsRow& row) {
    const auto* link = std::get_if<settings::kind::Link>(&row.payload);
    return link ? link->address : std::string();
}

TEST(ProjectGroup, CatalogHasEveryTextInEveryLocale) {
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kTollivarLocales), std::vector<std::string>{});
}

TEST(ProjectGroup, TheProviderRecordIsInTheTable) {
    bool found = false;
    for (const settings::SettingsProvider* provider : qel_core::LinkTable<settings::Providers>::records()) {
        if (provider->id == "tollivar") {
            found = true;
            EXPECT_EQ(provider->order, 800);
            EXPECT_NE(provider->init, nullptr);
            EXPECT_TRUE(provider->enabled());
        }
    }
    EXPECT_TRUE(found);
}

TEST(ProjectGroup, AboutAndSupportSectionsThenThePages) {
    testing::FeedSandbox sandbox;
    sandbox.env.set("QEL_SCRIPT", "1");
    qel_test::on_fresh_thread([] {
        settings::SettingsGroup group = provider_build_group();
        EXPECT_EQ(group.id, "tollivar");
        EXPECT_TRUE(group.featured);
        EXPECT_EQ(group.icon.value, (settings::GroupIcon{static_cast<std::uint8_t>(qel_spec::Symbol::Star)}.value));
        EXPECT_FALSE(group.image.present()) << "no mark asset in this sandbox";
        ASSERT_EQ(group.sections.size(), 2u);
        const auto& about = group.sections[0].rows;
        ASSERT_EQ(about.size(), 3u);
        EXPECT_EQ(about[0].kind(), settings::RowKind::CaptionOnly);
        EXPECT_EQ(id_of(about[0]), "tollivar_mission");
        EXPECT_EQ(id_of(about[1]), "tollivar_promise");
        EXPECT_EQ(address_of(about[2]), "https://tollivar.org/");
        EXPECT_EQ(id_of(about[2]), "tollivar_website");
        const auto& support = group.sections[1];
        ASSERT_EQ(support.rows.size(), 1u);
        EXPECT_TRUE(support.footer);
        EXPECT_TRUE(support.rows[0].subtitle);
        EXPECT_EQ(address_of(support.rows[0]), "https://tollivar.org/donate/");
        ASSERT_TRUE(group.dynamic_sections);
        std::vector<settings::SettingsSection> more = (*group.dynamic_sections)();
        ASSERT_EQ(more.size(), 1u) << "an empty feed: only the apps section";
        ASSERT_EQ(more[0].rows.size(), 1u);
        EXPECT_EQ(id_of(more[0].rows[0]), "tollivar_all_apps");
        EXPECT_EQ(address_of(more[0].rows[0]), "https://apps.tollivar.org/");
    });
    sandbox.env.set("QEL_ASSET_ROOT", QEL_TOLLIVAR_ASSETS);
    qel_test::on_fresh_thread([] {
        settings::SettingsGroup group = provider_build_group();
        ASSERT_TRUE(group.image.present());
        EXPECT_EQ(std::get<1>(group.image.value), mark_image());
    });
}

TEST(ProjectGroup, PagesShowVisibleNewsAndTheOtherApps) {
    testing::FeedSandbox sandbox;
    sandbox.env.set("QEL_SCRIPT", "1");
    sandbox.env.set("QEL_APP_ID", "org.tollivar.Quindle");
    testing::put_file(sandbox.assets() / "mark.png", "mark-bytes");
    testing::put_file(sandbox.assets() / "icons" / "withicon.png", "icon-bytes");
    testing::put_file(sandbox.assets() / "apps.json", R"({"schema": 1,
        "apps": [
            {"token": "quindle", "name": {"en": "Us"}, "page": "https://us.org"},
            {"token": "withicon", "name": {"en": "Icon", "de": "Bild"}, "summary": {"en": "Has one"},
             "page": "https://page.org", "ios": {"store": "https://ios.org"}},
            {"token": "androidonly", "locale": "fr", "name": {"fr": "Seul", "ja": "J"},
             "android": {"store": "https://play.org"}}],
        "announcements": [
            {"id": "a b/ü", "title": {"en": "Linked"}, "url": "https://news.org", "body": {"en": "Body"}},
            {"id": "plain", "title": {"en": "Plain"}, "platforms": ["LINUX"]},
            {"id": "ios", "title": {"en": "Other platform"}, "platforms": ["ios"]},
            {"id": "past", "title": {"en": "Past"}, "until": "1999-12-31"}]})");
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("de");
        std::vector<settings::SettingsSection> sections = pages();
        ASSERT_EQ(sections.size(), 2u);
        const auto& news = sections[0].rows;
        ASSERT_EQ(news.size(), 2u);
        EXPECT_EQ(id_of(news[0]), "tollivar_news:a%20b%2F%C3%BC");
        EXPECT_EQ(address_of(news[0]), "https://news.org");
        EXPECT_TRUE(news[0].subtitle);
        EXPECT_EQ(news[1].kind(), settings::RowKind::Value);
        EXPECT_FALSE(news[1].subtitle);

        const auto& apps = sections[1].rows;
        ASSERT_EQ(apps.size(), 3u) << "the running app is left out";
        EXPECT_EQ(id_of(apps[0]), "tollivar_app:withicon");
        EXPECT_EQ(qel_pieces::text_get(apps[0].title), "Bild");
        EXPECT_EQ(address_of(apps[0]), "https://page.org");
        EXPECT_EQ(*std::get<1>(apps[0].image.value), testing::bytes_of("icon-bytes"));
        EXPECT_EQ(address_of(apps[1]), "https://play.org");
        EXPECT_EQ(qel_pieces::text_get(apps[1].title), "Seul") << "the app's own locale is the fallback";
        EXPECT_EQ(std::get<1>(apps[1].image.value), mark_image());
        EXPECT_EQ(id_of(apps[2]), "tollivar_all_apps");
    });
}

TEST(ProjectGroup, PickTextFallsBackByLanguageThenLocaleThenEnglishThenFirst) {
    struct Case {
        const char* name;
        TextByLocale texts;
        std::string locale;
        std::string fallback;
        std::optional<std::string> picked;
    };
    const std::vector<Case> cases = {
        {"language part", {{"pt", "A"}, {"pt-PT", "B"}}, "pt-BR", "en", "A"},
        {"exact ignoring case", {{"pt-BR", "A"}}, "PT-br", "en", "A"},
        {"fallback locale", {{"fr", "A"}, {"ja", "B"}}, "de", "ja", "B"},
        {"first entry", {{"fr", "A"}, {"ja", "B"}}, "de", "es", "A"},
        {"English", {{"en", "E"}, {"fr", "A"}}, "de", "es", "E"},
        {"underscore tag", {{"zh_CN", "Z"}, {"en", "E"}}, "zh-TW", "en", "Z"},
        {"empty", {}, "de", "en", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(pick_text(c.texts, c.locale, c.fallback), c.picked) << c.name;
}

TEST(ProjectGroup, UtcDates) {
    struct Case {
        std::int64_t seconds;
        const char* date;
    };
    for (const Case& c :
         {Case{-5, "1970-01-01"}, Case{86399, "1970-01-01"}, Case{86400, "1970-01-02"}, Case{951782400, "2000-02-29"},
          Case{1709251199, "2024-02-29"}, Case{4102444800, "2100-01-01"}}) {
        EXPECT_EQ(utc_date_text(c.seconds), c.date) << c.seconds;
    }
}

// A backend that delivers every lifecycle phase, as the GTK one does for the three the piece uses.
struct AllPhasesTree : qel_test::RecordingTree {
    bool lifecycle_request_allowed(qel_core::lifecycle::Phase) override { return true; }
};

TEST(ProjectGroup, OnlyTheLatestInstallationCountsLifecycleEvents) {
    auto* logger = qel::testing::CaptureLogger::install();
    ASSERT_NE(logger, nullptr);
    qel_http_test::FutureDriver::shared();
    qel_test::with_tree<AllPhasesTree>([&](AllPhasesTree&, qel_core::NodeId) {
        provider_init();
        provider_init();
        logger->clear();
        qel_core::lifecycle::notify_handlers(qel_core::lifecycle::Phase::DidLaunch);
        qel_core::lifecycle::notify_handlers(qel_core::lifecycle::Phase::DidLaunch);
        qel_core::lifecycle::notify_handlers(qel_core::lifecycle::Phase::WillEnterForeground);
        ASSERT_TRUE(lifecycle_counts());
        EXPECT_EQ(*lifecycle_counts(), (LifecycleCounts{1, 0, true}));
        EXPECT_EQ(logger->count(qel::log::Level::Debug, "Tollivar module heard Launch (qel-piece-tollivar/0.1.0)"), 1u);
        lifecycle_hook(1, LifecycleEvent::Background);
        EXPECT_EQ(lifecycle_counts()->background, 0u) << "a handler of the first installation is inert";
        lifecycle_hook(2, LifecycleEvent::Background);
        EXPECT_EQ(lifecycle_counts()->background, 1u);
    });
}

}  // namespace
}  // namespace qel_piece_tollivar
