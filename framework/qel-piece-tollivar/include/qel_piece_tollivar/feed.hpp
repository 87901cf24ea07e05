#pragma once
// The project's feed of apps and news as the piece keeps it once validated, and the questions the
// pages ask of it. The document comes from the network, the disk cache or the app's own assets and
// is never trusted: every field is checked, a bad entry is dropped, a bad optional field counts as
// missing, over-long texts are cut, and only a document broken as a whole is an error.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel_piece_tollivar {

// Texts by locale tag, ordered by the bytes of the tags.
using TextByLocale = std::map<std::string, std::string>;

struct StoreLink {
    std::string store;
    std::optional<std::string> id;
    friend bool operator==(const StoreLink&, const StoreLink&) = default;
};

// At least one of `page`, `ios` and `android` is present.
struct FeedApp {
    std::string token;
    TextByLocale name;
    std::string locale = "en";
    TextByLocale summary;
    std::optional<std::string> icon;
    std::optional<std::string> page;
    std::optional<StoreLink> ios;
    std::optional<StoreLink> android;
    friend bool operator==(const FeedApp&, const FeedApp&) = default;
};

struct Announcement {
    std::string id;
    TextByLocale title;
    TextByLocale body;
    std::optional<std::string> url;
    std::vector<std::string> platforms;
    std::optional<std::string> from;
    std::optional<std::string> until;
    friend bool operator==(const Announcement&, const Announcement&) = default;
};

struct Feed {
    std::vector<FeedApp> apps;
    std::vector<Announcement> announcements;
    friend bool operator==(const Feed&, const Feed&) = default;
};

// Keeps only ASCII letters and digits, lowered: "org.Example-App_1" gives "orgexampleapp1".
std::string normalise_id(std::string_view id);

namespace feed {

inline constexpr std::size_t kMaxApps = 200;
inline constexpr std::size_t kMaxAnnouncements = 10;
inline constexpr std::size_t kMaxLocalizedEntries = 64;
inline constexpr std::size_t kMaxTextCharacters = 240;
inline constexpr std::size_t kMaxUrlBytes = 2048;
// The project's reverse-domain prefix of its app ids; an app's token follows it directly.
inline constexpr std::string_view kAppIdPrefix = "org.tollivar.";

enum class StorePlatform : std::uint8_t { Ios = 0, Android = 1, Any = 2 };

// The feed in `document`, or "not JSON: ...", "schema ..., expected 1" or "no apps array".
std::expected<Feed, std::string> parse_feed(std::span<const std::uint8_t> document);
std::expected<Feed, std::string> parse_feed(std::string_view document);

// True when the announcement applies to `platform` (ASCII case folded) on `today` (YYYY-MM-DD);
// both date bounds are inclusive.
bool announcement_visible(const Announcement& announcement, std::string_view platform, std::string_view today);
std::vector<const Announcement*> linux_announcements(const std::vector<Announcement>& announcements,
                                                     std::string_view today);
// The apps that have a link for `platform`, without the running app, in feed order.
std::vector<const FeedApp*> apps_for_platform(const std::vector<FeedApp>& apps, StorePlatform platform,
                                              std::string_view running_app_id);
bool is_this_app(const FeedApp& app, std::string_view running_app_id);

}  // namespace feed
}  // namespace qel_piece_tollivar
