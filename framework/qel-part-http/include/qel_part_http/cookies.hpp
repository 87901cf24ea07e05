#pragma once
// The cookie jar: Set-Cookie headers parsed into cookies, the Cookie header of a request, and,
// for a jar given a file, the persistent cookies written after every change (owner-only file in
// an owner-only directory).

#include "qel_part_http/url.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel_part_http {

using SystemTime = std::chrono::system_clock::time_point;

// Bounds that keep one site from filling the jar or growing the Cookie header past what servers
// accept (which would lock the site, and its siblings through Domain cookies, out for good).
// Set-Cookie headers of one response past the first 50 are ignored.
inline constexpr std::size_t kMaxSetCookiesPerResponse = 50;
// A new cookie for a domain that holds this many evicts the oldest of them.
inline constexpr std::size_t kMaxCookiesPerDomain = 150;
// A request carries at most this many cookies, and its "Cookie: " line at most this many bytes;
// the cookies that do not fit, in sending order, are left out.
inline constexpr std::size_t kMaxCookiesPerRequest = 150;
inline constexpr std::size_t kMaxCookieHeaderLength = 8190;

struct Cookie {
    std::string name;
    std::string value;
    std::string domain;
    std::string path;
    std::optional<SystemTime> expires;
    bool secure = false;
    bool http_only = false;
    bool host_only = true;
    std::uint64_t creation = 0;

    bool matches(SystemTime now, bool secure_request, std::string_view host, std::string_view path) const;
    friend bool operator==(const Cookie&, const Cookie&) = default;
};

class CookieJar {
public:
    CookieJar() = default;
    explicit CookieJar(std::filesystem::path file) : path_(std::move(file)) {}

    // Stores a parsed cookie: it replaces the cookie of the same name, domain and path (keeping
    // its creation number); one already expired only deletes. A new cookie for a full domain
    // pushes out that domain's expired cookies, else its oldest one.
    void store(Cookie cookie, SystemTime now);
    void remove_expired(SystemTime now);
    std::vector<Cookie> cookies() const;
    const std::optional<std::filesystem::path>& path() const { return path_; }
    // Writes the persistent cookies when the jar has a file; errors leave the old file in place.
    void save() const;

    std::mutex& mutex() const { return mutex_; }

private:
    friend std::optional<std::string> cookie_header(const CookieJar& jar, const Url& url, SystemTime now);
    void remove_expired_locked(SystemTime now);
    void make_room_for(const std::string& domain, SystemTime now);

    std::optional<std::filesystem::path> path_;
    mutable std::mutex mutex_;
    std::vector<Cookie> cookies_;
    std::uint64_t next_creation_ = 0;
};

// Parses one Set-Cookie value received for `url`; nothing when the header is to be ignored (a
// control character anywhere but a tab is one such case: no cookie could be sent back with it).
std::optional<Cookie> store_set_cookie(const Url& url, std::string_view header, SystemTime now);
// The Cookie header value for a request to `url`, or nothing when no cookie applies; expiry is
// judged at `now` (the wall clock when not given).
std::optional<std::string> cookie_header(const CookieJar& jar, const Url& url, SystemTime now);
std::optional<std::string> cookie_header(const CookieJar& jar, const Url& url);

// An HTTP date in the IMF-fixdate, RFC 850 or asctime form.
std::optional<SystemTime> parse_http_date(std::string_view text);

}  // namespace qel_part_http
