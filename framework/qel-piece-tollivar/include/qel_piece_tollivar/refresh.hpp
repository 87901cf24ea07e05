#pragma once
// The refresh task: a conditional GET of the feed, validation and caching of a new document, the
// icons of the listed apps (from memory, from the disk cache or over HTTPS, each download capped
// and checked to decode as an image), pruning of stale icon files, and the hand-off to the state.

#include "qel_piece_tollivar/cache.hpp"
#include "qel_core/tasks/future.hpp"
#include "qel_part_http/client.hpp"
#include "qel_part_http/types.hpp"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qel_piece_tollivar::feed {

inline constexpr std::string_view kUserAgent = "qel-piece-tollivar/0.1.0";
inline constexpr std::string_view kFeedPath = "/api/v1/apps.json";
// The project's feed server; its root page is the catalogue of all the project's apps.
inline constexpr std::string_view kFeedOrigin = "https://apps.tollivar.org";
// Icons are small pictures; a larger claimed size is a decompression bomb, not an icon.
inline constexpr int kMaxIconSide = 2048;

// Where the refresh fetches from and through which client. Tests point it at a loopback server.
struct FeedServer {
    std::string origin{kFeedOrigin};
    std::shared_ptr<const qel_part_http::Client> client;
};
// Replaces the server of this thread's refreshes; none restores the project's server and the
// shared client.
void set_feed_server(std::optional<FeedServer> server);

qel_part_http::Request feed_request(const FeedSnapshot& current);
qel_part_http::Request thumbnail_request(std::string_view icon_url);

// The whole response with at most `limit` body bytes; any status is a successful download.
qel_core::present::Future<std::expected<qel_part_http::Response, qel_part_http::Error>> fetch(
    qel_part_http::Request request, std::uint64_t limit);

// True when the bytes decode as a PNG, JPEG or other raster image of at most kMaxIconSide pixels
// a side.
bool icon_decodes(std::span<const std::uint8_t> bytes);

// Runs one refresh from `current` and ends by handing the outcome to `publish`.
qel_core::present::Future<> refresh_feed(std::string app_id, SharedSnapshot current);

}  // namespace qel_piece_tollivar::feed
