#include "qel_piece_tollivar/refresh.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "http_test_support.hpp"
#include "qel/testing/capture_logger.hpp"
#include "qel_part_http/linux.hpp"
#include "qel_part_http/simulation.hpp"
#include "qel_piece_tollivar/state.hpp"
#include "qel_test/fresh_thread.hpp"
#include "tollivar_test_support.hpp"

namespace qel_piece_tollivar::feed {
namespace {

using namespace qel_part_http;
using qel_http_test::FutureDriver;
using testing::bytes_of;
using testing::FeedSandbox;
using testing::file_text;

constexpr std::string_view kOrigin = "https://feed.test";
constexpr std::string_view kRunningApp = "org.tollivar.Quindle";

qel_core::present::Future<bool> run_refresh(std::string app_id, SharedSnapshot current) {
    co_await refresh_feed(std::move(app_id), std::move(current));
    co_return true;
}

// One refresh as the gate would start it, driven to its end on the test thread.
void refresh_now(double now) {
    std::optional<SharedSnapshot> current = refresh_due_at(now);
    ASSERT_TRUE(current);
    ASSERT_TRUE(FutureDriver::shared().run(run_refresh(std::string(kRunningApp), std::move(*current))));
    EXPECT_FALSE(thread_feed_state().in_flight);
}

std::uint64_t revision() { return thread_feed_state().revision.get_untracked(); }

// The feed server: its answers are set by the test, its requests kept for the test to read.
struct FeedServerStandIn {
    struct Seen {
        std::string url;
        std::string if_none_match;
    };
    std::mutex mutex;
    std::string body;
    std::string etag;
    std::optional<Error> failure;
    // Answers "not modified" whatever the request carried.
    bool always_not_modified = false;
    std::vector<Seen> seen;
    std::map<std::string, simulation::ScriptedResponse> icons;
    std::shared_ptr<simulation::Simulation> simulation = simulation::Simulation::make(simulation::real_time_clock());
    std::shared_ptr<Network> network = Network::make();

    FeedServerStandIn() {
        network->set_simulation(simulation);
        simulation->set_intercept_all(true);
        simulation->add_route(simulation::Route{
            std::make_shared<const std::function<bool(std::string_view, std::string_view)>>(
                [](std::string_view, std::string_view) { return true; }),
            std::make_shared<
                const std::function<std::expected<simulation::ScriptedResponse, Error>(const WireRequest&)>>(
                [this](const WireRequest& request) { return answer(request); })});
    }

    std::expected<simulation::ScriptedResponse, Error> answer(const WireRequest& request) {
        std::lock_guard lock(mutex);
        const std::string* condition = find_header(request.headers, "If-None-Match");
        seen.push_back({request.url, condition ? *condition : ""});
        simulation::ScriptedResponse response;
        if (request.url == std::string(kOrigin) + "/api/v1/apps.json") {
            if (failure) return std::unexpected(*failure);
            if (always_not_modified || (condition && *condition == etag)) {
                response.status = 304;
                return response;
            }
            response.headers = {{"ETag", etag}, {"Content-Length", std::to_string(body.size())}};
            response.chunks = {bytes_of(body)};
            return response;
        }
        auto icon = icons.find(request.url);
        if (icon != icons.end()) return icon->second;
        response.status = 404;
        return response;
    }

    std::vector<Seen> take_seen() {
        std::lock_guard lock(mutex);
        return std::exchange(seen, {});
    }

    void serve(std::string new_body, std::string new_etag) {
        std::lock_guard lock(mutex);
        body = std::move(new_body);
        etag = std::move(new_etag);
        failure.reset();
    }
};

simulation::ScriptedResponse icon_answer(std::uint16_t status, std::string bytes) {
    simulation::ScriptedResponse response;
    response.status = status;
    response.headers = {{"Content-Length", std::to_string(bytes.size())}};
    response.chunks = {bytes_of(bytes)};
    return response;
}

std::string feed_with_summary(const std::string& summary) {
    return R"({"schema": 1, "apps": [
        {"token": "good", "name": {"en": "Good"}, "summary": {"en": ")" +
           summary +
           R"("}, "page": "https://a.org", "icon": "https://feed.test/good.png"},
        {"token": "html", "name": {"en": "Html"}, "page": "https://b.org", "icon": "https://feed.test/html.png"},
        {"token": "huge", "name": {"en": "Huge"}, "page": "https://c.org", "icon": "https://feed.test/huge.png"},
        {"token": "quindle", "name": {"en": "Us"}, "page": "https://d.org", "icon": "https://feed.test/us.png"}]})";
}

TEST(FeedRefresh, AServedFeedThenTheSameThenAChangedOneThenAnError) {
    auto* logger = qel::testing::CaptureLogger::install();
    ASSERT_NE(logger, nullptr);
    FeedSandbox sandbox;
    FeedServerStandIn server;
    const std::string png = testing::mark_png();
    ASSERT_FALSE(png.empty());
    server.icons["https://feed.test/good.png"] = icon_answer(200, png);
    server.icons["https://feed.test/html.png"] = icon_answer(200, "<html>not an image</html>");
    server.icons["https://feed.test/huge.png"] = icon_answer(200, std::string(kThumbnailLimit + 1, 'x'));
    server.icons["https://feed.test/us.png"] = icon_answer(200, png);
    ClientConfig config;
    config.network = server.network;
    std::shared_ptr<const Client> client = config.build();

    qel_test::on_fresh_thread([&] {
        set_feed_server(FeedServer{std::string(kOrigin), client});
        EXPECT_TRUE(thread_feed_state().snapshot->feed.apps.empty());

        // A first feed: published, cached, its icons checked.
        const std::string first = feed_with_summary("one");
        server.serve(first, "\"v1\"");
        refresh_now(1000);
        EXPECT_EQ(revision(), 1u);
        SharedSnapshot published = feed_state();
        ASSERT_EQ(published->feed.apps.size(), 4u);
        EXPECT_EQ(published->validators.etag, "\"v1\"");
        // Only the icon that decodes; the page shows the mark for the others.
        ASSERT_EQ(published->thumbnails.size(), 1u);
        EXPECT_EQ(
            std::string(published->thumbnails.at("good").bytes->begin(), published->thumbnails.at("good").bytes->end()),
            png);
        EXPECT_EQ(file_text(sandbox.cache() / "apps.json"), first);
        EXPECT_EQ(file_text(sandbox.cache() / "apps.validators"), "\"v1\"\n\n");
        EXPECT_TRUE(std::filesystem::exists(thumbnail_path(sandbox.cache(), "https://feed.test/good.png")));
        EXPECT_FALSE(std::filesystem::exists(thumbnail_path(sandbox.cache(), "https://feed.test/html.png")));
        std::vector<FeedServerStandIn::Seen> seen = server.take_seen();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen[0].if_none_match, "");
        for (const auto& request : seen) EXPECT_NE(request.url, "https://feed.test/us.png");

        // The same feed: a conditional request answered 304, nothing to rebuild.
        refresh_now(2000);
        EXPECT_EQ(revision(), 1u);
        EXPECT_EQ(feed_state(), published);
        seen = server.take_seen();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen[0].if_none_match, "\"v1\"");
        for (const auto& request : seen) EXPECT_NE(request.url, "https://feed.test/good.png");

        // A changed feed: one rebuild.
        const std::string second = feed_with_summary("two");
        server.serve(second, "\"v2\"");
        refresh_now(3000);
        EXPECT_EQ(revision(), 2u);
        EXPECT_EQ(feed_state()->feed.apps[0].summary.at("en"), "two");
        EXPECT_EQ(file_text(sandbox.cache() / "apps.json"), second);

        // Errors: the old feed stays, and so does the cache.
        SharedSnapshot before = feed_state();
        logger->clear();
        {
            std::lock_guard lock(server.mutex);
            server.failure = Error::connect();
        }
        refresh_now(4000);
        EXPECT_EQ(logger->count(qel::log::Level::Debug, "Tollivar: the feed did not load: Connect"), 1u);
        server.serve("{\"schema\": 1, \"apps\": ", "\"v3\"");
        refresh_now(5000);
        EXPECT_EQ(logger->count(qel::log::Level::Warn, "Tollivar: the feed does not parse: not JSON: "), 1u);
        EXPECT_EQ(revision(), 2u);
        EXPECT_EQ(feed_state(), before);
        EXPECT_EQ(file_text(sandbox.cache() / "apps.json"), second);
        EXPECT_EQ(file_text(sandbox.cache() / "apps.validators"), "\"v2\"\n\n");
        set_feed_server(std::nullopt);
    });
}

TEST(FeedRefresh, AChangedIconThatCannotBeFetchedKeepsThePreviousOne) {
    FeedSandbox sandbox;
    FeedServerStandIn server;
    const std::string png = testing::mark_png();
    server.icons["https://feed.test/v1.png"] = icon_answer(200, png);
    ClientConfig config;
    config.network = server.network;
    std::shared_ptr<const Client> client = config.build();
    qel_test::on_fresh_thread([&] {
        set_feed_server(FeedServer{std::string(kOrigin), client});
        auto feed_with_icon = [](const std::string& icon) {
            return R"({"schema": 1, "apps": [{"token": "a", "name": {"en": "A"}, "page": "https://a.org", "icon": ")" +
                   icon + R"("}]})";
        };
        server.serve(feed_with_icon("https://feed.test/v1.png"), "\"1\"");
        refresh_now(1000);
        server.serve(feed_with_icon("https://feed.test/v2.png"), "\"2\"");
        refresh_now(2000);
        SharedSnapshot current = feed_state();
        ASSERT_EQ(current->thumbnails.size(), 1u);
        EXPECT_EQ(current->thumbnails.at("a").url, "https://feed.test/v1.png");
        // The old file goes with the prune; the bytes stay in memory.
        EXPECT_FALSE(std::filesystem::exists(thumbnail_path(sandbox.cache(), "https://feed.test/v1.png")));
        set_feed_server(std::nullopt);
    });
}

TEST(FeedRefresh, OversizedAndUnconditionalAnswersChangeNothing) {
    auto* logger = qel::testing::CaptureLogger::install();
    ASSERT_NE(logger, nullptr);
    FeedSandbox sandbox;
    FeedServerStandIn server;
    ClientConfig config;
    config.network = server.network;
    std::shared_ptr<const Client> client = config.build();
    qel_test::on_fresh_thread([&] {
        set_feed_server(FeedServer{std::string(kOrigin), client});
        logger->clear();
        server.serve(std::string(600000, ' '), "\"big\"");
        refresh_now(1000);
        EXPECT_EQ(logger->count(qel::log::Level::Debug, "BodyTooLarge { limit: 524288 }"), 1u);
        // A 304 to a request that carried no validators is not a feed.
        server.serve("x", "");
        server.always_not_modified = true;
        refresh_now(2000);
        EXPECT_EQ(logger->count(qel::log::Level::Debug, "Tollivar: the feed answered 304"), 1u);
        EXPECT_EQ(revision(), 0u);
        EXPECT_FALSE(std::filesystem::exists(sandbox.cache() / "apps.json"));
        set_feed_server(std::nullopt);
    });
}

TEST(FeedRefresh, AnUntrustedHttpsServerLeavesTheFeedAsItWas) {
    if (!linux::libcurl_loaded()) GTEST_SKIP() << "no libcurl on this machine";
    if (std::system("command -v openssl > /dev/null 2>&1") != 0) GTEST_SKIP() << "openssl is not installed";
    auto* logger = qel::testing::CaptureLogger::install();
    ASSERT_NE(logger, nullptr);
    FeedSandbox sandbox;
    std::string cert = (sandbox.dir.path() / "cert.pem").string(), key = (sandbox.dir.path() / "key.pem").string();
    std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
                          " -out " + cert + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    qel_http_test::LoopbackServer server({"--tls", cert, key});
    ASSERT_TRUE(server.running());
    testing::put_file(sandbox.cache() / "apps.json",
                      R"({"schema": 1, "apps": [{"token": "a", "name": {"en": "A"}, "page": "https://a.org"}]})");
    qel_test::on_fresh_thread([&] {
        set_feed_server(FeedServer{server.url("", "https"), nullptr});
        SharedSnapshot before = feed_state();
        ASSERT_EQ(before->feed.apps.size(), 1u);
        logger->clear();
        refresh_now(1000);
        EXPECT_EQ(logger->count(qel::log::Level::Debug, "Tollivar: the feed did not load: Tls("), 1u);
        EXPECT_EQ(feed_state(), before);
        EXPECT_EQ(revision(), 0u);
        // A failed refresh is due again at once.
        EXPECT_TRUE(refresh_due_at(1001));
        set_feed_server(std::nullopt);
    });
}

TEST(FeedRefresh, RequestsCarryTheFixedHeadersAndLimits) {
    FeedSnapshot current;
    Request plain = feed_request(current);
    EXPECT_EQ(plain.url, "https://apps.tollivar.org/api/v1/apps.json");
    EXPECT_EQ(plain.headers, (Headers{{"User-Agent", "qel-piece-tollivar/0.1.0"}, {"Accept", "application/json"}}));
    EXPECT_EQ(plain.timeout, std::chrono::seconds(20));
    current.validators.etag = "\"e\"";
    Request conditional = feed_request(current);
    ASSERT_EQ(conditional.headers.size(), 3u);
    EXPECT_EQ(conditional.headers[2], (Header{"If-None-Match", "\"e\""}));
    Request icon = thumbnail_request("https://a.org/i.png");
    EXPECT_EQ(icon.headers, (Headers{{"User-Agent", "qel-piece-tollivar/0.1.0"}}));
}

TEST(FeedRefresh, OnlyBytesThatDecodeAsAnImagePass) {
    const std::string png = testing::mark_png();
    EXPECT_TRUE(icon_decodes(bytes_of(png)));
    // Signature and header cut short: no picture at all.
    EXPECT_FALSE(icon_decodes(bytes_of(png.substr(0, 20))));
    EXPECT_FALSE(icon_decodes(bytes_of("<html></html>")));
    EXPECT_FALSE(icon_decodes({}));
}

// A PNG of 1-bit grey pixels, all black. Its rows are deflated as they are made and compress to
// almost nothing, so a file of 20000 x 20000 pixels is about 48 KB.
std::string blank_png(std::uint32_t width, std::uint32_t height) {
    auto big_endian = [](std::uint32_t value) {
        return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    };
    std::string png = "\x89PNG\r\n\x1a\n";
    auto add_chunk = [&](std::string_view type, const std::string& data) {
        png += big_endian(static_cast<std::uint32_t>(data.size()));
        std::string body = std::string(type) + data;
        png += body;
        png += big_endian(static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    };
    // Bit depth 1, grey, deflate, adaptive filtering, not interlaced.
    add_chunk("IHDR", big_endian(width) + big_endian(height) + std::string("\x01\x00\x00\x00\x00", 5));
    std::vector<Bytef> row(1 + (width + 7) / 8, 0);  // filter "none", then the pixels
    std::array<Bytef, 16384> out{};
    std::string pixels;
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, Z_BEST_COMPRESSION), Z_OK);
    for (std::uint32_t y = 0; y < height; ++y) {
        stream.next_in = row.data();
        stream.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            result = deflate(&stream, flush);
            pixels.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
        } while (flush == Z_FINISH ? result == Z_OK : stream.avail_out == 0);
    }
    deflateEnd(&stream);
    add_chunk("IDAT", pixels);
    add_chunk("IEND", "");
    return png;
}

// Watches every image loader of the process: the size each announced and how many allocated
// their picture ("area-prepared" comes right after the pixels are allocated).
class LoaderWatch {
public:
    LoaderWatch() : loader_class_(g_type_class_ref(GDK_TYPE_PIXBUF_LOADER)) {
        size_signal_ = g_signal_lookup("size-prepared", GDK_TYPE_PIXBUF_LOADER);
        area_signal_ = g_signal_lookup("area-prepared", GDK_TYPE_PIXBUF_LOADER);
        size_hook_ = g_signal_add_emission_hook(size_signal_, 0, on_size, this, nullptr);
        area_hook_ = g_signal_add_emission_hook(area_signal_, 0, on_area, this, nullptr);
    }
    ~LoaderWatch() {
        g_signal_remove_emission_hook(size_signal_, size_hook_);
        g_signal_remove_emission_hook(area_signal_, area_hook_);
        g_type_class_unref(loader_class_);
    }
    LoaderWatch(const LoaderWatch&) = delete;
    LoaderWatch& operator=(const LoaderWatch&) = delete;

    int announced_width = 0;
    int announced_height = 0;
    int allocated = 0;

private:
    static gboolean on_size(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
        auto* watch = static_cast<LoaderWatch*>(data);
        if (count >= 3) {
            watch->announced_width = g_value_get_int(&values[1]);
            watch->announced_height = g_value_get_int(&values[2]);
        }
        return TRUE;
    }
    static gboolean on_area(GSignalInvocationHint*, guint, const GValue*, gpointer data) {
        static_cast<LoaderWatch*>(data)->allocated += 1;
        return TRUE;
    }

    gpointer loader_class_;
    guint size_signal_ = 0;
    guint area_signal_ = 0;
    gulong size_hook_ = 0;
    gulong area_hook_ = 0;
};

TEST(FeedRefresh, AnIconThatAnnouncesTooLargeASizeIsRefusedBeforeItsPixels) {
    struct Case {
        std::string_view name;
        std::uint32_t width;
        std::uint32_t height;
        bool passes;
    };
    const Case cases[] = {
        // About 48 KB that would take 1.2 GB once decoded.
        {"huge", 20000, 20000, false},
        {"one column too wide", kMaxIconSide + 1, 1, false},
        {"one row too tall", 1, kMaxIconSide + 1, false},
        {"at the limit", kMaxIconSide, kMaxIconSide, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = blank_png(c.width, c.height);
        ASSERT_LT(png.size(), 60000u);
        LoaderWatch watch;
        EXPECT_EQ(icon_decodes(bytes_of(png)), c.passes);
        EXPECT_EQ(watch.announced_width, static_cast<int>(c.width));
        EXPECT_EQ(watch.announced_height, static_cast<int>(c.height));
        EXPECT_EQ(watch.allocated, c.passes ? 1 : 0);
    }
}

}  // namespace
}  // namespace qel_piece_tollivar::feed
