#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "qel/log.hpp"
#include "qel/testing/capture_logger.hpp"
#include "qel_localization/key.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_reactive/reactive.hpp"
#include "support.hpp"

namespace qel_localization {
namespace {

using testing::on_fresh_thread;

constexpr std::string_view kFsi = "\u2068";
constexpr std::string_view kPdi = "\u2069";

class ScopedLocaleEnv {
public:
    explicit ScopedLocaleEnv(const char* value) {
        if (value != nullptr) {
            ::setenv("QEL_LOCALE", value, 1);
        } else {
            ::unsetenv("QEL_LOCALE");
        }
    }
    ~ScopedLocaleEnv() { ::unsetenv("QEL_LOCALE"); }
};

const std::array<CatalogEntry, 4> kAppEntries = {{
    {"en", "app_title = Quindle\napp_only_en = Only in English\nqel_ok = Okay\nmsg =\n    .label = Label\n"},
    {"de", "app_title = Quindle auf Deutsch\nqel_ok = Gut\n"},
    {"fr", "app_title = Quindle en français\n"},
    {"zh-CN", "app_title = 简体\n"},
}};
const AppCatalog kApp{kAppEntries, "en"};

const std::array<CatalogEntry, 3> kGamekitEntries = {{
    {"en", "gk_new_game = New Game\ngk_score = Score: { $score }\n"},
    {"fr", "gk_new_game = Nouvelle partie\n"},
    {"zh-CN", "gk_new_game = 新游戏\n"},
}};
const Catalog kGamekit{"gamekit", "en", kGamekitEntries};

const std::array<CatalogEntry, 1> kNestedEntries = {{{"en", "c = Nested name\n"}}};
const Catalog kNested{"a::b", "en", kNestedEntries};

void prefer(std::initializer_list<std::string> tags) {
    std::vector<std::string> list(tags);
    add_preferred_locales(list);
}

TEST(LocalizerStart, NegotiationPicksTheFirstPreferredLocaleWithABundle) {
    struct Row {
        const char* name;
        const char* env;  // nullptr: unset
        std::vector<std::string> preferred;
        const char* chosen;
    };
    const Row rows[] = {
        {"region_kept_when_language_matches", nullptr, {"de-AT", "fr"}, "de-AT"},
        {"underscores_become_hyphens", nullptr, {"fr_FR"}, "fr-FR"},
        {"pt_alone_does_not_match_pt_BR", nullptr, {"pt", "fr"}, "fr"},
        {"unicode_extension_ignored_for_matching", nullptr, {"de-u-nu-latn"}, "de-u-nu-latn"},
        {"pseudo_locale_accepted_without_bundle", nullptr, {"xx-XA", "fr"}, "xx-XA"},
        {"nothing_matches_gives_app_default", nullptr, {"it", "ko"}, "en"},
        {"env_wins_over_preferences", "fr", {"de"}, "fr"},
        {"env_without_match_gives_app_default", "xx", {"fr"}, "en"},
        {"empty_env_gives_app_default", "", {"fr"}, "en"},
    };
    for (const Row& row : rows) {
        ScopedLocaleEnv env(row.env);
        on_fresh_thread([&] {
            add_preferred_locales(row.preferred);
            install_app(kApp);
            EXPECT_EQ(locale_signal().get_untracked(), row.chosen) << row.name;
        });
    }
}

TEST(LocalizerStart, InitialLocaleComesFromTheEnvironment) {
    {
        ScopedLocaleEnv env("pt_BR");
        on_fresh_thread([] { EXPECT_EQ(locale_signal().get_untracked(), "pt-BR"); });
    }
    {
        ScopedLocaleEnv env("");
        on_fresh_thread([] { EXPECT_EQ(locale_signal().get_untracked(), ""); });
    }
    {
        ScopedLocaleEnv env("\xff\xfe");
        on_fresh_thread([] { EXPECT_EQ(locale_signal().get_untracked(), "en"); });
    }
    ScopedLocaleEnv env(nullptr);
    on_fresh_thread([] {
        EXPECT_EQ(locale_signal().get_untracked(), "en");
        // Without an app catalog, negotiation tests the core catalog's locales.
        prefer({"ja-JP"});
        install_app(AppCatalog{{}, "en"});
        EXPECT_EQ(locale_signal().get_untracked(), "ja-JP");
    });
}

TEST(LocalizerLookup, AppPathFallsBackThroughAppDefaultCoreAndMarker) {
    ScopedLocaleEnv env(nullptr);
    on_fresh_thread([] {
        install_app(kApp);
        struct Row {
            const char* tag;
            const char* key;
            const char* expected;
        };
        const Row rows[] = {
            {"de-AT", "app_title", "Quindle auf Deutsch"},
            {"de", "qel_ok", "Gut"},                   // the app overrides a core key
            {"fr", "qel_ok", "Okay"},                  // app default before the core's French
            {"fr", "app_only_en", "Only in English"},  // app default before the core
            {"fr", "qel_cancel", "Annuler"},           // only the core has it
            {"xx", "app_title", "Quindle"},            // unknown locale: app default
            {"xx", "qel_cancel", "Cancel"},            // then the core's English
            {"en-US-u-hc-h12", "qel_cancel", "Cancel"},
            {"zh-Hans", "app_title", "简体"},   // mapped to zh-CN
            {"zh-Hans", "qel_cancel", "取消"},  // the core's "zh" by language subtag
            {"zh-TW", "app_title", "Quindle"},  // zh-TW is not mapped to zh-CN
            {"zh-TW", "qel_cancel", "取消"},
            {"ar", "qel_settings", "الإعدادات"},
            {"fr", "no_such_key", "\u27E8no_such_key\u27E9"},
            {"fr", "msg.label", "Label"},
            {"fr", "msg", "\u27E8msg\u27E9"},  // attributes only: no value anywhere
        };
        for (const Row& row : rows) EXPECT_EQ(format_app(row.tag, row.key), row.expected) << row.tag << " " << row.key;
    });
}

TEST(LocalizerLookup, PackageCatalogsAreAddressedByName) {
    on_fresh_thread([] {
        EXPECT_EQ(format_app("fr", "gamekit::gk_new_game"), "\u27E8gamekit::gk_new_game\u27E9");
        ensure_catalog(kGamekit);
        EXPECT_EQ(format_app("fr", "gamekit::gk_new_game"), "Nouvelle partie");
        EXPECT_EQ(format_app("zh-SG", "gamekit::gk_new_game"), "新游戏");
        EXPECT_EQ(format_app("de", "gamekit::gk_new_game"), "New Game");
        EXPECT_EQ(format_app("fr", "gamekit::gk_missing"), "\u27E8gamekit::gk_missing\u27E9");
        // The catalog path never consults the app or the core catalog.
        EXPECT_EQ(format_catalog(kGamekit, "fr", "qel_ok"), "\u27E8gamekit::qel_ok\u27E9");
        EXPECT_EQ(format_catalog(kGamekit, "en", "gk_score", {{"score", 1200}}),
                  "Score: " + std::string(kFsi) + "1,200" + std::string(kPdi));
        // The split is at the last "::".
        EXPECT_EQ(format_catalog(kNested, "en", "c"), "Nested name");
        EXPECT_EQ(format_app("en", "a::b::c"), "Nested name");
    });
}

TEST(LocalizerLookup, TwoCatalogsWithOneNameAreAmbiguous) {
    static const Catalog twin{"gamekit", "en", kGamekitEntries};
    on_fresh_thread([] {
        ensure_catalog(kGamekit);
        ensure_catalog(twin);
        EXPECT_EQ(format_app("en", "gamekit::gk_new_game"), "\u27E8gamekit::gk_new_game\u27E9");
        EXPECT_EQ(format_catalog(twin, "en", "gk_new_game"), "New Game");
    });
}

TEST(LocalizerLookup, ArgumentsFromValuesAndSignals) {
    on_fresh_thread([] {
        EXPECT_EQ(format_app("en", "qel_about_app", {{"app", "Ada"}}),
                  "About " + std::string(kFsi) + "Ada" + std::string(kPdi));
        EXPECT_EQ(without_isolation_marks(format_app("en", "qel_about_app")), "About {$app}");
        EXPECT_EQ(without_isolation_marks(format_app("de", "qel_quit_app", {{"app", "Quindle"}})), "Quindle beenden");
        qel_reactive::Signal<std::int64_t> version{std::int64_t{3}};
        EXPECT_EQ(without_isolation_marks(format_app("en", "qel_about_version", {{"version", version}})), "Version 3");
        qel_reactive::Signal<std::string> build{std::string("abc")};
        EXPECT_EQ(without_isolation_marks(format_app("fr", "qel_about_build", {{"build", build}})), "Compilation abc");
        EXPECT_EQ(without_isolation_marks(format_app("ar", "qel_about_version", {{"version", 3.5}})),
                  "الإصدار \u0663\u066B\u0665");
    });
}

TEST(LocalizerLocale, TextsFollowTheLocaleSignal) {
    ScopedLocaleEnv env(nullptr);
    on_fresh_thread([] {
        std::string seen;
        int runs = 0;
        qel_reactive::Effect effect([&] {
            seen = tr(key::qel_cancel);
            ++runs;
        });
        EXPECT_EQ(seen, "Cancel");
        set_locale("de");
        qel_reactive::flush();
        EXPECT_EQ(seen, "Abbrechen");
        set_locale("pt_BR");
        EXPECT_EQ(locale_signal().get_untracked(), "pt-BR");
        qel_reactive::flush();
        EXPECT_EQ(seen, "Cancelar");
        install_app(kApp);
        qel_reactive::flush();
        EXPECT_EQ(runs, 4);
    });
}

TEST(PseudoLocale, AccentsAndTailOnFoundTextsOnly) {
    on_fresh_thread([] {
        const std::string tail(kPseudoTail);
        EXPECT_EQ(format_app("en-XA", "qel_settings"), "S\u00E9tt\u00EDngs" + tail);
        EXPECT_EQ(format_app("en-XA", "qel_yes"), "\u00DD\u00E9s" + tail);
        EXPECT_EQ(format_app("en-XA", "qel_about_app", {{"app", "Ada"}}),
                  "\u00C1b\u00F3\u00FAt " + std::string(kFsi) + "\u00C1d\u00E1" + std::string(kPdi) + tail);
        EXPECT_EQ(format_app("ar-XA", "qel_about_app", {{"app", "Ada"}}),
                  "حول " + std::string(kFsi) + "\u00C1d\u00E1" + std::string(kPdi) + tail);
        EXPECT_EQ(format_app("en-XA", "nope"), "\u27E8nope\u27E9");
        // "-XA" alone has an empty base: every lookup falls back, and the text is still transformed.
        EXPECT_EQ(format_app("-XA", "qel_no"), "N\u00F3" + tail);
        EXPECT_EQ(format_app("en-xa", "qel_no"), "No");
        ensure_catalog(kGamekit);
        EXPECT_EQ(format_catalog(kGamekit, "fr-XA", "gk_new_game"),
                  "N\u00F3\u00FAv\u00E9ll\u00E9 p\u00E1rt\u00ED\u00E9" + tail);
        EXPECT_EQ(format_catalog(kGamekit, "fr-XA", "gk_none"), "\u27E8gamekit::gk_none\u27E9");
    });
}

TEST(PseudoLocale, TransformsAndIsolationMarkRemoval) {
    EXPECT_EQ(pseudo_accent("AEIOUY aeiouy bcd 123 Ж"),
              "\u00C1\u00C9\u00CD\u00D3\u00DA\u00DD \u00E1\u00E9\u00ED\u00F3\u00FA\u00FD bcd 123 Ж");
    EXPECT_TRUE(is_pseudo_locale("en-XA"));
    EXPECT_TRUE(is_pseudo_locale("-XA"));
    EXPECT_FALSE(is_pseudo_locale("XA"));
    EXPECT_FALSE(is_pseudo_locale("en-xa"));
    EXPECT_EQ(without_isolation_marks("plain text é"), "plain text é");
    EXPECT_EQ(without_isolation_marks("\u2068\u2069\u2068\u2069"), "");
    EXPECT_EQ(without_isolation_marks("a\u2068b\u2069c\u2067"), "abc\u2067");
}

TEST(BrokenCatalog, WarnsAndKeepsTheEntriesThatParsed) {
    auto* logger = qel::testing::CaptureLogger::install();
    ASSERT_NE(logger, nullptr);
    static const std::array<CatalogEntry, 3> entries = {{
        {"en", "good = Good\nbroken = { $x\nalso_good = Also good\nbad = }\n"},
        {"not a tag", "good = From a bad tag\n"},
        {"fr", ""},
    }};
    static const Catalog broken{"broken", "en", entries};
    on_fresh_thread([] {
        EXPECT_EQ(format_catalog(broken, "en", "good"), "Good");
        EXPECT_EQ(format_catalog(broken, "en", "also_good"), "Also good");
        EXPECT_EQ(format_catalog(broken, "en", "broken"), "\u27E8broken::broken\u27E9");
        EXPECT_EQ(format_catalog(broken, "fr", "good"), "Good");  // empty French: the default locale
        EXPECT_EQ(format_catalog(broken, "not a tag", "good"), "From a bad tag");
    });
    std::vector<std::string> warnings;
    for (const auto& record : logger->take()) {
        if (record.level <= qel::log::Level::Warn) warnings.push_back(record.target + " " + record.message);
    }
    EXPECT_EQ(warnings, std::vector<std::string>{"qel_localization qel-localization: en: 2 syntax error(s)"});
}

}  // namespace
}  // namespace qel_localization
