#include "qel_piece_tollivar/refresh.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "qel/gobject_ref.hpp"
#include "qel/log.hpp"
#include "qel_part_http/fetch.hpp"
#include "qel_piece_tollivar/state.hpp"

namespace qel_piece_tollivar::feed {

namespace {

constexpr std::string_view kRefreshLogTarget = "qel_piece_tollivar::feed";
constexpr auto kRequestTimeLimit = std::chrono::seconds(20);
// Icon bytes go to the loader in pieces, so that once the size is refused the rest is not read.
constexpr std::size_t kIconWritePiece = 4096;

std::optional<FeedServer>& feed_server_override() {
    thread_local std::optional<FeedServer> server;
    return server;
}

struct IconCheck {
    bool too_large = false;
};

void on_icon_size_prepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
    if (width > kMaxIconSide || height > kMaxIconSide) {
        static_cast<IconCheck*>(data)->too_large = true;
        // A size of 0 x 0 stops the loader before it allocates the picture. Any other size only
        // scales the picture after it was decoded at full size: 1 x 1 still takes gigabytes.
        gdk_pixbuf_loader_set_size(loader, 0, 0);
    }
}

std::span<const std::uint8_t> body_of(const qel_part_http::Response& response) {
    return {response.body.data(), response.body.size()};
}

// The icon bytes for one app, or none: from the old snapshot, the disk or the network.
qel_core::present::Future<std::optional<Thumbnail>> fetch_thumbnail(const FeedApp& app,
                                                                    const std::optional<std::filesystem::path>& cache,
                                                                    const FeedSnapshot& current) {
    const std::string& icon = *app.icon;
    if (auto old = current.thumbnails.find(app.token); old != current.thumbnails.end() && old->second.url == icon) {
        co_return old->second;
    }
    if (cache) {
        if (std::optional<std::vector<std::uint8_t>> bytes =
                read_file_bytes(thumbnail_path(*cache, icon), kThumbnailLimit)) {
            co_return Thumbnail{icon, std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes))};
        }
    }
    qel_part_http::Request request = thumbnail_request(icon);
    std::expected<qel_part_http::Response, qel_part_http::Error> response =
        co_await feed::fetch(std::move(request), kThumbnailLimit);
    // Bytes that came over anything but HTTPS, or that are no picture, never reach the pages.
    if (!response || response->status != 200 || response->body.empty() || !response->url.starts_with("https://") ||
        !icon_decodes(body_of(*response))) {
        co_return std::nullopt;
    }
    if (cache) {
        if (auto written = write_atomically(thumbnail_path(*cache, icon), body_of(*response)); !written) {
            QEL_LOG_DEBUG(kRefreshLogTarget, "Tollivar: could not cache a thumbnail: {}", written.error().message());
        }
    }
    co_return Thumbnail{icon, std::make_shared<const std::vector<std::uint8_t>>(std::move(response->body))};
}

// The refresh up to its outcome; none when it produced no feed.
qel_core::present::Future<std::optional<SharedSnapshot>> refresh_outcome(std::string app_id, SharedSnapshot current) {
    const std::optional<std::filesystem::path> cache = cache_directory();
    qel_part_http::Request request = feed_request(*current);
    std::expected<qel_part_http::Response, qel_part_http::Error> response =
        co_await feed::fetch(std::move(request), kFeedLimit);
    if (!response) {
        QEL_LOG_DEBUG(kRefreshLogTarget, "Tollivar: the feed did not load: {}",
                      qel_part_http::error_debug(response.error()));
        co_return std::nullopt;
    }
    auto snapshot = std::make_shared<FeedSnapshot>();
    snapshot->validators = qel_part_http::Validators::from_response(*response, current->validators);
    if (response->status == 200) {
        std::expected<Feed, std::string> parsed = parse_feed(body_of(*response));
        if (!parsed) {
            QEL_LOG_WARN(kRefreshLogTarget, "Tollivar: the feed does not parse: {}", parsed.error());
            co_return std::nullopt;
        }
        if (cache) {
            if (auto written = write_atomically(*cache / "apps.json", body_of(*response)); !written) {
                QEL_LOG_DEBUG(kRefreshLogTarget, "Tollivar: could not cache the feed: {}", written.error().message());
            } else {
                store_validators(*cache, snapshot->validators);
            }
        }
        snapshot->feed = std::move(*parsed);
    } else if (response->status == 304 && !current->validators.is_empty()) {
        snapshot->feed = current->feed;
    } else {
        QEL_LOG_DEBUG(kRefreshLogTarget, "Tollivar: the feed answered {}", response->status);
        co_return std::nullopt;
    }

    for (const FeedApp& app : snapshot->feed.apps) {
        if (!app.icon || is_this_app(app, app_id)) continue;
        std::optional<Thumbnail> thumbnail = co_await fetch_thumbnail(app, cache, *current);
        if (!thumbnail) {
            // A changed icon that cannot be had keeps showing the previous one.
            auto old = current->thumbnails.find(app.token);
            if (old != current->thumbnails.end()) thumbnail = old->second;
        }
        if (thumbnail) snapshot->thumbnails.insert_or_assign(app.token, std::move(*thumbnail));
    }
    if (cache) prune_thumbnails(*cache, snapshot->feed);
    co_return SharedSnapshot(std::move(snapshot));
}

}  // namespace

void set_feed_server(std::optional<FeedServer> server) { feed_server_override() = std::move(server); }

qel_part_http::Request feed_request(const FeedSnapshot& current) {
    const std::optional<FeedServer>& server = feed_server_override();
    std::string origin = server ? server->origin : std::string(kFeedOrigin);
    qel_part_http::Request request(origin + std::string(kFeedPath));
    request.header("User-Agent", kUserAgent).header("Accept", "application/json");
    request.timeout = kRequestTimeLimit;
    if (!current.validators.is_empty()) request.conditional(current.validators);
    return request;
}

qel_part_http::Request thumbnail_request(std::string_view icon_url) {
    qel_part_http::Request request{std::string(icon_url)};
    request.header("User-Agent", kUserAgent);
    request.timeout = kRequestTimeLimit;
    return request;
}

qel_core::present::Future<std::expected<qel_part_http::Response, qel_part_http::Error>> fetch(
    qel_part_http::Request request, std::uint64_t limit) {
    const std::optional<FeedServer>& server = feed_server_override();
    std::shared_ptr<const qel_part_http::Client> client =
        server && server->client ? server->client : qel_part_http::Client::shared();
    return qel_part_http::fetch_with(std::move(client), std::move(request), limit);
}

bool icon_decodes(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return false;
    // The progressive loader reports the claimed size before it allocates any pixels, so a huge
    // one is refused early.
    IconCheck check;
    qel::ObjectRef owned_loader = qel::ObjectRef::adopt(gdk_pixbuf_loader_new());
    auto* loader = owned_loader.as<GdkPixbufLoader>();
    g_signal_connect(loader, "size-prepared", G_CALLBACK(on_icon_size_prepared), &check);
    bool ok = true;
    for (std::size_t offset = 0; ok && !check.too_large && offset < bytes.size(); offset += kIconWritePiece) {
        std::size_t length = std::min(kIconWritePiece, bytes.size() - offset);
        GError* error = nullptr;
        ok = gdk_pixbuf_loader_write(loader, bytes.data() + offset, length, &error) != FALSE;
        qel::GErrorHandle write_failure(error);
    }
    // Closing always, so the loader never keeps a half-read image around.
    GError* error = nullptr;
    ok = gdk_pixbuf_loader_close(loader, &error) != FALSE && ok && !check.too_large &&
         gdk_pixbuf_loader_get_pixbuf(loader) != nullptr;
    qel::GErrorHandle close_failure(error);
    return ok;
}

qel_core::present::Future<> refresh_feed(std::string app_id, SharedSnapshot current) {
    std::optional<SharedSnapshot> outcome = co_await refresh_outcome(std::move(app_id), current);
    current.reset();
    if (std::optional<qel_reactive::Signal<std::uint64_t>> revision = publish(std::move(outcome))) {
        revision->set(revision->get_untracked() + 1);
    }
}

}  // namespace qel_piece_tollivar::feed
