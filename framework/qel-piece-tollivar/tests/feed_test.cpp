#include "qel_piece_tollivar/feed.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel_piece_tollivar/feed_json.hpp"

namespace qel_piece_tollivar::feed {
namespace {

// An app entry with every required field; `extra` is spliced in after them.
std::string app_json(const std::string& token, const std::string& extra = R"("page": "https://example.org/a")") {
    return R"({"token": ")" + token + R"(", "name": {"en": "App )" + token + R"("})" +
           (extra.empty() ? "" : ", " + extra) + "}";
}

std::string document(const std::string& apps, const std::string& rest = "") {
    return R"({"schema": 1, "apps": [)" + apps + "]" + (rest.empty() ? "" : ", " + rest) + "}";
}

std::string announcement_json(const std::string& extra) {
    return R"({"id": "n1", "title": {"en": "Hello"})" + (extra.empty() ? "" : ", " + extra) + "}";
}

std::string repeated(const std::string& item, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += (i ? "," : "") + item;
    return out;
}

TEST(FeedDocument, OnlyABrokenDocumentIsAnError) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"schema as a fraction", R"({"schema": 1.0, "apps": []})", "schema None, expected 1"},
        {"schema as a string", R"({"schema": "1", "apps": []})", "schema None, expected 1"},
        {"schema negative", R"({"schema": -1, "apps": []})", "schema None, expected 1"},
        {"schema missing", R"({"apps": []})", "schema None, expected 1"},
        {"schema of a later version", R"({"schema": 2, "apps": []})", "schema Some(2), expected 1"},
        {"schema beyond 64 bits", R"({"schema": 99999999999999999999999, "apps": []})", "schema None, expected 1"},
        {"top level an array", R"([1, 2])", "schema None, expected 1"},
        {"apps an object", R"({"schema": 1, "apps": {}})", "no apps array"},
        {"apps missing", R"({"schema": 1})", "no apps array"},
    };
    for (const Case& c : cases) {
        auto parsed = parse_feed(c.text);
        ASSERT_FALSE(parsed) << c.name;
        EXPECT_EQ(parsed.error(), c.error) << c.name;
    }
    auto garbage = parse_feed(std::string_view("{\"schema\": 1,"));
    ASSERT_FALSE(garbage);
    EXPECT_TRUE(garbage.error().starts_with("not JSON: ")) << garbage.error();
    std::string deep = std::string(200, '[') + std::string(200, ']');
    auto too_deep = parse_feed(deep);
    ASSERT_FALSE(too_deep);
    EXPECT_TRUE(too_deep.error().starts_with("not JSON: ")) << too_deep.error();
}

TEST(FeedDocument, AValidDocumentKeepsEveryField) {
    auto parsed = parse_feed(
        document(app_json("a", R"("locale": "de", "summary": {"en": "Sum"}, "icon": "https://x.org/i.png",
                     "page": "https://x.org/a", "ios": {"store": "https://s.org/1", "id": " id1 "},
                     "android": {"store": "https://p.org/a"}, "unknown": 5)"),
                 R"("announcements": [{"id": "n1", "title": {"en": "T"}, "body": {"en": "B"}, "url": "https://x.org/n",
                             "platforms": ["linux", 3, " "], "from": " 2024-01-01 ", "until": null}])"));
    ASSERT_TRUE(parsed) << parsed.error();
    ASSERT_EQ(parsed->apps.size(), 1u);
    const FeedApp& app = parsed->apps[0];
    EXPECT_EQ(app.token, "a");
    EXPECT_EQ(app.locale, "de");
    EXPECT_EQ(app.summary, (TextByLocale{{"en", "Sum"}}));
    EXPECT_EQ(app.icon, "https://x.org/i.png");
    EXPECT_EQ(app.ios, (StoreLink{"https://s.org/1", "id1"}));
    EXPECT_EQ(app.android, (StoreLink{"https://p.org/a", std::nullopt}));
    ASSERT_EQ(parsed->announcements.size(), 1u);
    const Announcement& news = parsed->announcements[0];
    EXPECT_EQ(news.platforms, std::vector<std::string>{"linux"});
    EXPECT_EQ(news.from, "2024-01-01");
    EXPECT_FALSE(news.until);
    EXPECT_EQ(news.url, "https://x.org/n");
}

TEST(FeedDocument, BadEntriesAreDroppedAndDoNotCount) {
    std::string invalid = R"({"token": "bad", "name": {"en": "No link"}})";
    std::string apps;
    for (int i = 0; i < 250; ++i) {
        apps += (i ? "," : "") + (i < 30 ? invalid : app_json(std::to_string(i + 1)));
    }
    auto parsed = parse_feed(document(apps, R"("announcements": [)" + repeated(announcement_json(""), 15) + "]"));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->apps.size(), 200u);
    EXPECT_EQ(parsed->apps.front().token, "31");
    EXPECT_EQ(parsed->apps.back().token, "230");
    EXPECT_EQ(parsed->announcements.size(), 10u);

    auto empty = parse_feed(document("", R"("announcements": {})"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->apps.empty());
    EXPECT_TRUE(empty->announcements.empty());
}

TEST(FeedDocument, AppFieldRules) {
    struct Case {
        const char* name;
        std::string entry;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"not an object", R"("app")", false},
        {"token of spaces", app_json("   "), false},
        {"token a number", R"({"token": 5, "name": {"en": "A"}, "page": "https://a.org"})", false},
        {"name all numbers or blank", R"({"token": "a", "name": {"en": 1, "de": "  "}, "page": "https://a.org"})",
         false},
        {"name a string", R"({"token": "a", "name": "A", "page": "https://a.org"})", false},
        {"only an icon", app_json("a", R"("icon": "https://a.org/i.png")"), false},
        {"icon and page", app_json("a", R"("icon": "https://a.org/i.png", "page": "https://a.org")"), true},
        {"store over plain http", app_json("a", R"("page": null, "ios": {"store": "http://s.org", "id": "x"})"), false},
        {"store link not an object", app_json("a", R"("page": 1, "android": "https://s.org")"), false},
        {"store link with https", app_json("a", R"("page": 1, "android": {"store": "https://s.org"})"), true},
    };
    for (const Case& c : cases) {
        auto parsed = parse_feed(document(c.entry));
        ASSERT_TRUE(parsed) << c.name;
        EXPECT_EQ(parsed->apps.size(), c.kept ? 1u : 0u) << c.name;
    }
}

TEST(FeedDocument, TextsAreTrimmedAndCutByCharacters) {
    std::string long_token;
    for (int i = 0; i < 300; ++i) long_token += "é";
    auto parsed = parse_feed(
        document(app_json(long_token) + "," + app_json("\u3000 b \u00a0", R"("page": "https://b.org", "locale": 4)")));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->apps.size(), 2u);
    EXPECT_EQ(parsed->apps[0].token.size(), 480u);  // 240 two-byte characters
    EXPECT_EQ(parsed->apps[1].token, "b");
    EXPECT_EQ(parsed->apps[1].locale, "en");
}

TEST(FeedDocument, LocalisedTextsKeepTheSmallestKeysAndTheLastRepeat) {
    std::string names;
    for (int i = 0; i < 70; ++i) names += (i ? "," : "") + ("\"k" + std::to_string(100 + i) + "\": \"v\"");
    auto parsed = parse_feed(
        document(R"({"token": "a", "name": {)" + names + R"(}, "page": "https://a.org", "page": "https://b.org"})"));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->apps.size(), 1u);
    EXPECT_EQ(parsed->apps[0].name.size(), 64u);
    EXPECT_EQ(parsed->apps[0].name.begin()->first, "k100");
    EXPECT_EQ(parsed->apps[0].name.rbegin()->first, "k163");
    EXPECT_EQ(parsed->apps[0].page, "https://b.org");
}

TEST(FeedDocument, HttpsUrlRule) {
    const std::string base = "https://example.org/";
    struct Case {
        const char* name;
        std::string url;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"plain", "https://example.org/a?b#c", true},
        {"user part", "https://me@example.org/", false},
        {"at sign after the path starts", "https://example.org/@me", true},
        {"bare scheme", "https://", false},
        {"empty authority", "https:///path", false},
        {"space inside", "https://example.org/a b", false},
        {"tab inside", "https://example.org/a\tb", false},
        {"no-break space inside", "https://example.org/a\u00a0b", false},
        {"C1 control inside", "https://example.org/a\u0085b", false},
        {"capital scheme", "HTTPS://example.org/", false},
        {"plain http", "http://example.org/", false},
        {"javascript", "javascript:alert(1)", false},
        {"leading space", " https://example.org/", false},
        {"exactly 2048 bytes", base + std::string(2048 - base.size(), 'a'), true},
        {"2049 bytes", base + std::string(2049 - base.size(), 'a'), false},
    };
    for (const Case& c : cases) {
        Json value = c.url;
        EXPECT_EQ(parse_https_url(&value).has_value(), c.accepted) << c.name;
    }
    Json number = 5;
    EXPECT_FALSE(parse_https_url(&number));
    EXPECT_FALSE(parse_https_url(nullptr));
}

TEST(FeedDocument, AnnouncementDates) {
    struct Case {
        const char* name;
        std::string field;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"null is no bound", R"("from": null)", true},
        {"spaces around a date", R"("from": "  2024-02-03 ")", true},
        {"month 13 passes", R"("until": "2024-13-40")", true},
        {"empty", R"("from": "")", false},
        {"one-digit month", R"("from": "2024-2-03")", false},
        {"a number", R"("until": 20240203)", false},
        {"slashes", R"("until": "2024/02/03")", false},
        {"id missing", R"("id": null)", false},
        {"title empty", R"("title": {})", false},
    };
    for (const Case& c : cases) {
        auto parsed = parse_feed(document("", R"("announcements": [)" + announcement_json(c.field) + "]"));
        ASSERT_TRUE(parsed) << c.name;
        EXPECT_EQ(parsed->announcements.size(), c.kept ? 1u : 0u) << c.name;
    }
}

TEST(FeedDocument, VisibilityByPlatformAndDate) {
    auto make = [](std::vector<std::string> platforms, std::optional<std::string> from,
                   std::optional<std::string> until) {
        Announcement a;
        a.id = "n";
        a.title = {{"en", "T"}};
        a.platforms = std::move(platforms);
        a.from = std::move(from);
        a.until = std::move(until);
        return a;
    };
    const std::string today = "2024-05-10";
    EXPECT_TRUE(announcement_visible(make({"LINUX"}, {}, {}), "linux", today));
    EXPECT_FALSE(announcement_visible(make({"linuxmint"}, {}, {}), "linux", today));
    EXPECT_FALSE(announcement_visible(make({"ios", "android"}, {}, {}), "linux", today));
    EXPECT_TRUE(announcement_visible(make({}, {}, {}), "linux", today));
    EXPECT_TRUE(announcement_visible(make({}, today, today), "linux", today));
    EXPECT_FALSE(announcement_visible(make({}, {}, "2024-05-09"), "linux", today));
    EXPECT_FALSE(announcement_visible(make({}, "2024-05-11", {}), "linux", today));

    std::vector<Announcement> all = {make({"ios"}, {}, {}), make({}, {}, {}), make({"Linux"}, {}, {})};
    all[2].id = "last";
    std::vector<const Announcement*> shown = linux_announcements(all, today);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1]->id, "last");
}

TEST(FeedDocument, TheRunningAppIsNotListed) {
    auto parsed = parse_feed(document(
        app_json("other") + "," +
        app_json("x", R"("page": null, "android": {"store": "https://p.org", "id": "Org.Example-My_App"})") + "," +
        app_json("quindle") + "," + app_json("ios-only", R"("page": null, "ios": {"store": "https://s.org"})")));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->apps.size(), 4u);
    EXPECT_TRUE(is_this_app(parsed->apps[1], "org.example.myapp"));
    EXPECT_TRUE(is_this_app(parsed->apps[2], "org.tollivar.Quindle"));
    EXPECT_FALSE(is_this_app(parsed->apps[0], "org.tollivar.Quindle"));

    auto tokens = [](const std::vector<const FeedApp*>& apps) {
        std::vector<std::string> out;
        for (const FeedApp* app : apps) out.push_back(app->token);
        return out;
    };
    EXPECT_EQ(tokens(apps_for_platform(parsed->apps, StorePlatform::Any, "org.example.myapp")),
              (std::vector<std::string>{"other", "quindle", "ios-only"}));
    EXPECT_EQ(tokens(apps_for_platform(parsed->apps, StorePlatform::Ios, "org.example.myapp")),
              (std::vector<std::string>{"ios-only"}));
    EXPECT_EQ(tokens(apps_for_platform(parsed->apps, StorePlatform::Android, "org.example.myapp")),
              (std::vector<std::string>{}));
    EXPECT_EQ(normalise_id("Org.Ex-ample_1é"), "orgexample1");
}

TEST(FeedDocument, ShippedFeedParsesAndListsOtherApps) {
    std::FILE* file = std::fopen(QEL_TOLLIVAR_SOURCE_ASSETS "/apps.json", "rb");
    ASSERT_NE(file, nullptr);
    std::string text;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, n);
    std::fclose(file);
    auto parsed = parse_feed(text);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_GE(apps_for_platform(parsed->apps, StorePlatform::Any, "org.tollivar.Quindle").size(), 1u);
    EXPECT_EQ(apps_for_platform(parsed->apps, StorePlatform::Any, "org.tollivar.Quindle").size() + 1,
              parsed->apps.size());
    EXPECT_FALSE(linux_announcements(parsed->announcements, "2026-01-01").empty());
}

}  // namespace
}  // namespace qel_piece_tollivar::feed
