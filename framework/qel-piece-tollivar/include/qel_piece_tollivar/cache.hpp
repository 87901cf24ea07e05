#pragma once
// The feed as the pages show it (`FeedSnapshot`: feed, HTTP validators, icon thumbnails), and its
// copy on disk: the last good document, its validators and the icons, under the per-app cache
// directory in "tollivar". Every file is written to a temporary name and renamed into place, so a
// reader sees the old or the new file, never a mix; a damaged file is ignored and replaced by the
// next refresh. The copy shipped among the app's assets stands in when nothing usable is cached.

#include "qel_piece_tollivar/feed.hpp"
#include "qel_part_http/types.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace qel_piece_tollivar {

struct Thumbnail {
    // The icon URL the bytes came from; empty for a shipped icon of an app without one.
    std::string url;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

using Thumbnails = std::map<std::string, Thumbnail>;

// Never changed once built: a newer feed is a new snapshot.
struct FeedSnapshot {
    Feed feed;
    qel_part_http::Validators validators;
    Thumbnails thumbnails;
};

using SharedSnapshot = std::shared_ptr<const FeedSnapshot>;

namespace feed {

// The per-app cache directory joined with "tollivar"; none when there is no cache directory.
std::optional<std::filesystem::path> cache_directory();

// <cache>/icons/<16 lower-case hex digits of the URL's 64-bit FNV-1a hash>.
std::filesystem::path thumbnail_path(const std::filesystem::path& cache, std::string_view icon_url);

// Creates the parent directories, writes a sibling whose extension is "tmp" and renames it over the
// target.
std::expected<void, std::error_code> write_atomically(const std::filesystem::path& target,
                                                      std::span<const std::uint8_t> bytes);
// "apps.validators": the entity tag and the last-modified date, one line each. A failure is logged.
void store_validators(const std::filesystem::path& cache, const qel_part_http::Validators& validators);
// The validators of "apps.validators"; none of them when the file is missing or not UTF-8.
qel_part_http::Validators read_validators(const std::filesystem::path& cache);
// The largest files the refresh writes: a feed document, an icon. A cached file larger than its
// download could have been was not written by us and is not read.
inline constexpr std::uint64_t kFeedLimit = 524288;
inline constexpr std::uint64_t kThumbnailLimit = 262144;

// The whole file, or none when it is missing, not a regular file, larger than `limit` bytes or
// cannot be read.
std::optional<std::vector<std::uint8_t>> read_file_bytes(const std::filesystem::path& path, std::uint64_t limit);

// The snapshot the state starts from: the cached feed when it reads and parses, else the copy
// shipped with the app.
SharedSnapshot load_cached_feed();
Thumbnails cached_thumbnails(const std::filesystem::path& cache, const std::vector<FeedApp>& apps);

// The copy among the app's assets; empty when the asset is missing or does not parse.
FeedSnapshot shipped_feed();
Thumbnails shipped_thumbnails(const std::vector<FeedApp>& apps);
std::optional<std::vector<std::uint8_t>> load_shipped(std::string_view asset);

// Removes the files of "icons" that no app of the feed names.
void prune_thumbnails(const std::filesystem::path& cache, const Feed& feed);

// Same feed and the same thumbnail tokens and URLs; bytes and validators are not compared.
bool feeds_equal(const FeedSnapshot& a, const FeedSnapshot& b);

}  // namespace feed
}  // namespace qel_piece_tollivar
