#include "qel_piece_tollivar/cache.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel/testing/capture_logger.hpp"
#include "qel_piece_tollivar/state.hpp"
#include "qel_test/fresh_thread.hpp"
#include "tollivar_test_support.hpp"

namespace qel_piece_tollivar::feed {
namespace {

using testing::bytes_of;
using testing::FeedSandbox;
using testing::file_text;
using testing::put_file;

constexpr std::string_view kCachedFeed = R"({"schema": 1, "apps": [
    {"token": "a", "name": {"en": "A"}, "page": "https://a.org", "icon": "https://a.org/a.png"},
    {"token": "b", "name": {"en": "B"}, "page": "https://b.org", "icon": "https://b.org/b.png"}]})";

TEST(FeedCache, ARoundTripRestoresFeedValidatorsAndThumbnails) {
    FeedSandbox sandbox;
    qel_test::on_fresh_thread([&] {
        ASSERT_TRUE(write_atomically(sandbox.cache() / "apps.json", bytes_of(kCachedFeed)));
        store_validators(sandbox.cache(), {"\"v1\"", "Tue, 01 Oct 2024 10:00:00 GMT"});
        ASSERT_TRUE(write_atomically(thumbnail_path(sandbox.cache(), "https://a.org/a.png"), bytes_of("icon-a")));

        SharedSnapshot loaded = load_cached_feed();
        ASSERT_EQ(loaded->feed.apps.size(), 2u);
        EXPECT_EQ(loaded->validators.etag, "\"v1\"");
        EXPECT_EQ(loaded->validators.last_modified, "Tue, 01 Oct 2024 10:00:00 GMT");
        // The app whose icon file is missing simply has no thumbnail yet.
        ASSERT_EQ(loaded->thumbnails.size(), 1u);
        EXPECT_EQ(loaded->thumbnails.at("a").url, "https://a.org/a.png");
        EXPECT_EQ(*loaded->thumbnails.at("a").bytes, bytes_of("icon-a"));
        EXPECT_FALSE(std::filesystem::exists(sandbox.cache() / "apps.tmp"));
    });
}

TEST(FeedCache, ADamagedCacheFallsBackToTheShippedCopyAndStaysOnDisk) {
    auto* logger = qel::testing::CaptureLogger::install();
    ASSERT_NE(logger, nullptr);
    for (std::string_view damaged : {std::string_view("{\"schema\": 1, \"apps\": ["), std::string_view(R"({"schema": 2,
                                     "apps": []})"),
                                     std::string_view("\xff\xfe")}) {
        FeedSandbox sandbox;
        put_file(sandbox.cache() / "apps.json", damaged);
        put_file(sandbox.assets() / "apps.json",
                 R"({"schema": 1, "apps": [{"token": "s", "name": {"en": "S"}, "page": "https://s.org"}]})");
        put_file(sandbox.assets() / "icons" / "s.png", "shipped-icon");
        logger->clear();
        qel_test::on_fresh_thread([&] {
            SharedSnapshot loaded = load_cached_feed();
            ASSERT_EQ(loaded->feed.apps.size(), 1u);
            EXPECT_EQ(loaded->feed.apps[0].token, "s");
            EXPECT_EQ(*loaded->thumbnails.at("s").bytes, bytes_of("shipped-icon"));
            EXPECT_EQ(loaded->thumbnails.at("s").url, "");
            EXPECT_TRUE(loaded->validators.is_empty());
        });
        EXPECT_EQ(file_text(sandbox.cache() / "apps.json"), damaged);
        EXPECT_TRUE(logger->records().empty());
    }
}

TEST(FeedCache, AnUnreadableOrOversizedCacheFileCountsAsNotCached) {
    // Reading /proc/self/mem at its start fails with EIO, as a failing disk would.
    const std::filesystem::path failing_read = "/proc/self/mem";
    std::string oversized(R"({"schema": 1, "apps": []})");
    oversized.append(kFeedLimit, ' ');
    enum class Damage { Directory, FailingRead, Oversized };
    struct Case {
        const char* name;
        std::string_view file;
        Damage damage;
    };
    const std::vector<Case> cases = {
        {"feed is a directory", "apps.json", Damage::Directory},
        {"feed read fails", "apps.json", Damage::FailingRead},
        {"feed larger than a download", "apps.json", Damage::Oversized},
        {"validators are a directory", "apps.validators", Damage::Directory},
        {"validators read fails", "apps.validators", Damage::FailingRead},
        {"icon is a directory", "icon", Damage::Directory},
        {"icon read fails", "icon", Damage::FailingRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeedSandbox sandbox;
        put_file(sandbox.cache() / "apps.json", kCachedFeed);
        store_validators(sandbox.cache(), {"\"v1\"", std::nullopt});
        const std::filesystem::path icon = thumbnail_path(sandbox.cache(), "https://a.org/a.png");
        put_file(icon, "icon-a");
        put_file(sandbox.assets() / "apps.json",
                 R"({"schema": 1, "apps": [{"token": "s", "name": {"en": "S"}, "page": "https://s.org"}]})");
        const std::filesystem::path target = c.file == "icon" ? icon : sandbox.cache() / c.file;
        std::filesystem::remove(target);
        switch (c.damage) {
            case Damage::Directory:
                std::filesystem::create_directories(target / "inside");
                break;
            case Damage::FailingRead:
                std::filesystem::create_symlink(failing_read, target);
                break;
            case Damage::Oversized:
                put_file(target, oversized);
                break;
        }
        EXPECT_FALSE(read_file_bytes(target, kFeedLimit));
        qel_test::on_fresh_thread([&] {
            SharedSnapshot loaded = load_cached_feed();
            ASSERT_FALSE(loaded->feed.apps.empty());
            if (c.file == "apps.json") {
                EXPECT_EQ(loaded->feed.apps[0].token, "s");
                return;
            }
            // Only the damaged file is missed; the rest of the cache still serves.
            EXPECT_EQ(loaded->feed.apps[0].token, "a");
            EXPECT_EQ(loaded->validators.etag,
                      c.file == "apps.validators" ? std::nullopt : std::optional<std::string>("\"v1\""));
            EXPECT_EQ(loaded->thumbnails.contains("a"), c.file != "icon");
        });
    }
    // Exactly at the limit is still a file the refresh could have written.
    FeedSandbox sandbox;
    put_file(sandbox.cache() / "exact", std::string(kThumbnailLimit, 'x'));
    ASSERT_TRUE(read_file_bytes(sandbox.cache() / "exact", kThumbnailLimit));
    EXPECT_EQ(read_file_bytes(sandbox.cache() / "exact", kThumbnailLimit)->size(), kThumbnailLimit);
    EXPECT_FALSE(read_file_bytes(sandbox.cache() / "exact", kThumbnailLimit - 1));
}

TEST(FeedCache, WithoutCacheOrShippedFeedTheFeedIsEmptyAndNothingIsWritten) {
    FeedSandbox sandbox;
    for (const char* name : {"QEL_CACHE_DIR", "QEL_DATA_DIR", "XDG_CACHE_HOME", "HOME"}) sandbox.env.unset(name);
    qel_test::on_fresh_thread([] {
        EXPECT_FALSE(cache_directory());
        SharedSnapshot loaded = load_cached_feed();
        EXPECT_TRUE(loaded->feed.apps.empty());
        EXPECT_TRUE(loaded->feed.announcements.empty());
        // The same shared copy serves every later need on the thread.
        EXPECT_EQ(loaded, load_cached_feed());
    });
    EXPECT_FALSE(std::filesystem::exists(sandbox.dir.path() / "cache"));
}

TEST(FeedCache, ValidatorsFileForms) {
    struct Case {
        const char* name;
        std::string_view text;
        std::optional<std::string> etag;
        std::optional<std::string> last_modified;
    };
    const std::vector<Case> cases = {
        {"two empty lines", "\n\n", std::nullopt, std::nullopt},
        {"one line", "\"e\"\n", "\"e\"", std::nullopt},
        {"carriage returns before line feeds", "\"e\"\r\nDate\r\n", "\"e\"", "Date"},
        {"final carriage return without line feed", "\"e\"\nDate\r", "\"e\"", "Date\r"},
        {"further lines ignored", "a\nb\nc\n", "a", "b"},
        {"not UTF-8", "\xff\n\xfe\n", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        FeedSandbox sandbox;
        put_file(sandbox.cache() / "apps.validators", c.text);
        qel_part_http::Validators read = read_validators(sandbox.cache());
        EXPECT_EQ(read.etag, c.etag) << c.name;
        EXPECT_EQ(read.last_modified, c.last_modified) << c.name;
    }
    FeedSandbox sandbox;
    store_validators(sandbox.cache(), {"\"a\nb\"", std::nullopt});
    EXPECT_EQ(file_text(sandbox.cache() / "apps.validators"), "\"ab\"\n\n");
    EXPECT_EQ(read_validators(sandbox.cache()).etag, "\"ab\"");
}

TEST(FeedCache, ThumbnailNamesAreSixteenHexDigitsOfTheUrlHash) {
    const std::filesystem::path cache = "/c";
    EXPECT_EQ(thumbnail_path(cache, ""), std::filesystem::path("/c/icons/cbf29ce484222325"));
    EXPECT_EQ(thumbnail_path(cache, "a"), std::filesystem::path("/c/icons/af63dc4c8601ec8c"));
    EXPECT_NE(thumbnail_path(cache, "https://a.org/I.png"), thumbnail_path(cache, "https://a.org/i.png"));
    // Some URL hashes below 2^60: the name still has 16 digits, with a leading zero.
    bool found_small = false;
    for (int i = 0; i < 400 && !found_small; ++i) {
        std::string name = thumbnail_path(cache, "https://x.org/" + std::to_string(i)).filename().string();
        ASSERT_EQ(name.size(), 16u);
        found_small = name[0] == '0';
    }
    EXPECT_TRUE(found_small);
}

TEST(FeedCache, AFailedWriteKeepsTheOldFile) {
    FeedSandbox sandbox;
    ASSERT_TRUE(write_atomically(sandbox.cache() / "apps.json", bytes_of("old")));
    // A directory in the way of the temporary file makes the write fail before the rename.
    std::filesystem::create_directories(sandbox.cache() / "apps.tmp" / "x");
    auto written = write_atomically(sandbox.cache() / "apps.json", bytes_of("new"));
    EXPECT_FALSE(written);
    EXPECT_EQ(file_text(sandbox.cache() / "apps.json"), "old");
    // A file where a parent directory should be.
    put_file(sandbox.dir.path() / "plain", "x");
    EXPECT_FALSE(write_atomically(sandbox.dir.path() / "plain" / "apps.json", bytes_of("y")));
}

TEST(FeedCache, PruneRemovesOnlyUnreferencedIconFiles) {
    FeedSandbox sandbox;
    auto feed = parse_feed(kCachedFeed);
    ASSERT_TRUE(feed);
    const std::filesystem::path kept = thumbnail_path(sandbox.cache(), "https://a.org/a.png");
    const std::filesystem::path icons = sandbox.cache() / "icons";
    put_file(kept, "a");
    put_file(icons / "0123456789abcdef", "stale");
    put_file(icons / "0123456789abcdef.tmp", "leftover");
    std::filesystem::create_directories(icons / "subdir");
    put_file(sandbox.cache() / "apps.tmp", "leftover of the feed");
    prune_thumbnails(sandbox.cache(), *feed);
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_FALSE(std::filesystem::exists(icons / "0123456789abcdef"));
    EXPECT_FALSE(std::filesystem::exists(icons / "0123456789abcdef.tmp"));
    EXPECT_TRUE(std::filesystem::exists(icons / "subdir"));
    EXPECT_TRUE(std::filesystem::exists(sandbox.cache() / "apps.tmp"));
}

TEST(FeedCache, ShippedIconsStayInsideTheIconsFolder) {
    FeedSandbox sandbox;
    put_file(sandbox.assets() / "icons" / "ok.png", "ok");
    put_file(sandbox.assets() / "icons" / ".hidden.png", "hidden");
    put_file(sandbox.assets() / "secret.png", "outside");
    std::vector<FeedApp> apps(4);
    apps[0].token = "ok";
    apps[1].token = ".hidden";
    apps[2].token = "../secret";
    apps[3].token = "x/../../secret";
    Thumbnails thumbnails = shipped_thumbnails(apps);
    ASSERT_EQ(thumbnails.size(), 1u);
    EXPECT_TRUE(thumbnails.contains("ok"));
}

TEST(FeedCache, SnapshotsCompareByContentNotBytesOrValidators) {
    FeedSnapshot a;
    a.feed = *parse_feed(kCachedFeed);
    a.thumbnails["a"] = Thumbnail{"https://a.org/a.png", std::make_shared<const std::vector<std::uint8_t>>(1, 1)};
    FeedSnapshot b = a;
    b.validators.etag = "\"other\"";
    b.thumbnails["a"].bytes = std::make_shared<const std::vector<std::uint8_t>>(2, 2);
    EXPECT_TRUE(feeds_equal(a, b));
    b.thumbnails["a"].url = "https://a.org/new.png";
    EXPECT_FALSE(feeds_equal(a, b));
    FeedSnapshot c = a;
    c.feed.apps[1].summary["en"] = "changed";
    EXPECT_FALSE(feeds_equal(a, c));
    FeedSnapshot d = a;
    d.thumbnails.erase("a");
    EXPECT_FALSE(feeds_equal(a, d));
}

}  // namespace
}  // namespace qel_piece_tollivar::feed
