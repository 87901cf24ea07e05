#include "qel_piece_tollivar/cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <fstream>
#include <set>
#include <utility>

#include "qel/log.hpp"
#include "qel/utf8.hpp"
#include "qel_piece_tollivar/state.hpp"
#include "qel_spec/assets.hpp"
#include "qel_spec/dirs.hpp"

namespace qel_piece_tollivar::feed {

namespace {

constexpr std::string_view kCacheLogTarget = "qel_piece_tollivar::feed";
constexpr std::string_view kShippedFeedAsset = "qel-piece-tollivar/apps.json";
constexpr std::string_view kShippedIconsAsset = "qel-piece-tollivar/icons";

std::uint64_t fnv1a_64(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Tokens that can name a file inside the icons folder and nothing outside it.
bool token_names_shipped_icon(std::string_view token) {
    auto plain = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    if (token.empty() || token.size() > 64 || !plain(token.front())) return false;
    for (char c : token) {
        if (!plain(c) && c != '-' && c != '.' && c != '_') return false;
    }
    return true;
}

std::string strip_line_breaks(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != '\r' && c != '\n') out += c;
    }
    return out;
}

std::shared_ptr<const std::vector<std::uint8_t>> share_bytes(std::vector<std::uint8_t> bytes) {
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

}  // namespace

std::optional<std::filesystem::path> cache_directory() {
    std::optional<std::filesystem::path> base = qel_spec::cache_dir();
    if (!base) return std::nullopt;
    return *base / "tollivar";
}

std::filesystem::path thumbnail_path(const std::filesystem::path& cache, std::string_view icon_url) {
    return cache / "icons" / fmt::format("{:016x}", fnv1a_64(icon_url));
}

std::expected<void, std::error_code> write_atomically(const std::filesystem::path& target,
                                                      std::span<const std::uint8_t> bytes) {
    std::error_code error;
    if (target.has_parent_path()) {
        std::filesystem::create_directories(target.parent_path(), error);
        if (error) return std::unexpected(error);
    }
    std::filesystem::path temporary = target;
    temporary.replace_extension("tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return std::unexpected(std::make_error_code(std::errc::io_error));
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) return std::unexpected(std::make_error_code(std::errc::io_error));
    }
    std::filesystem::rename(temporary, target, error);
    if (error) return std::unexpected(error);
    return {};
}

void store_validators(const std::filesystem::path& cache, const qel_part_http::Validators& validators) {
    std::string text = strip_line_breaks(validators.etag.value_or("")) + "\n" +
                       strip_line_breaks(validators.last_modified.value_or("")) + "\n";
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (auto written = write_atomically(cache / "apps.validators", bytes); !written) {
        QEL_LOG_DEBUG(kCacheLogTarget, "Tollivar: could not store the feed's validators: {}",
                      written.error().message());
    }
}

std::optional<std::vector<std::uint8_t>> read_file_bytes(const std::filesystem::path& path, std::uint64_t limit) {
    // Plain descriptors rather than a stream: a stream throws when a read fails (a directory in the
    // file's place, a failing disk), and a damaged cache must only ever mean "not cached".
    // Non-blocking, so that a FIFO in the file's place is refused below rather than waited on.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    if (static_cast<std::uint64_t>(info.st_size) > limit) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[16384];
    for (;;) {
        ssize_t read = ::read(fd, buffer, sizeof buffer);
        if (read < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (read == 0) return bytes;
        // The file may have grown since it was measured.
        if (bytes.size() + static_cast<std::size_t>(read) > limit) return std::nullopt;
        bytes.insert(bytes.end(), buffer, buffer + read);
    }
}

qel_part_http::Validators read_validators(const std::filesystem::path& cache) {
    qel_part_http::Validators validators;
    std::optional<std::vector<std::uint8_t>> bytes = read_file_bytes(cache / "apps.validators", kFeedLimit);
    if (!bytes) return validators;
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!qel::is_valid_utf8(text)) return validators;
    std::optional<std::string>* slots[] = {&validators.etag, &validators.last_modified};
    for (std::optional<std::string>* slot : slots) {
        if (text.empty()) break;
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        if (!line.empty()) *slot = std::string(line);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return validators;
}

Thumbnails cached_thumbnails(const std::filesystem::path& cache, const std::vector<FeedApp>& apps) {
    Thumbnails thumbnails;
    for (const FeedApp& app : apps) {
        if (!app.icon) continue;
        if (std::optional<std::vector<std::uint8_t>> bytes =
                read_file_bytes(thumbnail_path(cache, *app.icon), kThumbnailLimit)) {
            thumbnails.insert_or_assign(app.token, Thumbnail{*app.icon, share_bytes(std::move(*bytes))});
        }
    }
    return thumbnails;
}

SharedSnapshot load_cached_feed() {
    if (scripted_mode()) return scripted_snapshot();
    std::optional<std::filesystem::path> cache = cache_directory();
    if (!cache) return scripted_snapshot();
    std::optional<std::vector<std::uint8_t>> document = read_file_bytes(*cache / "apps.json", kFeedLimit);
    if (!document) return scripted_snapshot();
    std::expected<Feed, std::string> parsed = parse_feed(*document);
    if (!parsed) return scripted_snapshot();
    auto snapshot = std::make_shared<FeedSnapshot>();
    snapshot->thumbnails = cached_thumbnails(*cache, parsed->apps);
    snapshot->feed = std::move(*parsed);
    snapshot->validators = read_validators(*cache);
    return snapshot;
}

std::optional<std::vector<std::uint8_t>> load_shipped(std::string_view asset) {
    std::optional<qel_spec::AssetBytes> bytes = qel_spec::read_asset(asset);
    if (!bytes) return std::nullopt;
    return std::vector<std::uint8_t>(bytes->bytes().begin(), bytes->bytes().end());
}

Thumbnails shipped_thumbnails(const std::vector<FeedApp>& apps) {
    Thumbnails thumbnails;
    for (const FeedApp& app : apps) {
        if (!token_names_shipped_icon(app.token)) continue;
        std::string asset = std::string(kShippedIconsAsset) + "/" + app.token + ".png";
        if (std::optional<std::vector<std::uint8_t>> bytes = load_shipped(asset)) {
            thumbnails.insert_or_assign(app.token, Thumbnail{app.icon.value_or(""), share_bytes(std::move(*bytes))});
        }
    }
    return thumbnails;
}

FeedSnapshot shipped_feed() {
    FeedSnapshot snapshot;
    std::optional<std::vector<std::uint8_t>> document = load_shipped(kShippedFeedAsset);
    if (!document) {
        QEL_LOG_DEBUG(kCacheLogTarget, "Tollivar: no bundled feed in this build");
        return snapshot;
    }
    if (std::expected<Feed, std::string> parsed = parse_feed(*document)) {
        snapshot.feed = std::move(*parsed);
    } else {
        QEL_LOG_WARN(kCacheLogTarget, "Tollivar: the bundled feed does not parse: {}", parsed.error());
    }
    snapshot.thumbnails = shipped_thumbnails(snapshot.feed.apps);
    return snapshot;
}

void prune_thumbnails(const std::filesystem::path& cache, const Feed& feed) {
    std::set<std::filesystem::path> kept;
    for (const FeedApp& app : feed.apps) {
        if (app.icon) kept.insert(thumbnail_path(cache, *app.icon));
    }
    std::error_code error;
    std::filesystem::directory_iterator entries(cache / "icons", error);
    if (error) return;
    for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (error) return;
        if (kept.contains(entries->path())) continue;
        std::error_code ignored;
        if (!entries->is_directory(ignored)) std::filesystem::remove(entries->path(), ignored);
    }
}

bool feeds_equal(const FeedSnapshot& a, const FeedSnapshot& b) {
    if (a.feed != b.feed || a.thumbnails.size() != b.thumbnails.size()) return false;
    for (auto left = a.thumbnails.begin(), right = b.thumbnails.begin(); left != a.thumbnails.end(); ++left, ++right) {
        if (left->first != right->first || left->second.url != right->second.url) return false;
    }
    return true;
}

}  // namespace qel_piece_tollivar::feed
