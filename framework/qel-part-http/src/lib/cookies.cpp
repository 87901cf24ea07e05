#include "qel_part_http/cookies.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <limits>

#include <fmt/core.h>

#include "domain_libraries.hpp"
#include "qel_part_http/types.hpp"

namespace qel_part_http {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                      "jul", "aug", "sep", "oct", "nov", "dec"};

std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

std::optional<int> read_number(std::string_view text) {
    int value = 0;
    if (text.empty()) return std::nullopt;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<int> read_month(std::string_view text) {
    std::string lowered = ascii_lower(text);
    for (std::size_t i = 0; i < kMonths.size(); ++i) {
        if (lowered == kMonths[i]) return static_cast<int>(i) + 1;
    }
    return std::nullopt;
}

// "hh:mm:ss" as seconds of the day.
std::optional<int> read_time(std::string_view text) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
    auto h = read_number(text.substr(0, 2)), m = read_number(text.substr(3, 2)), s = read_number(text.substr(6, 2));
    if (!h || !m || !s || *h > 23 || *m > 59 || *s > 60) return std::nullopt;
    return *h * 3600 + *m * 60 + *s;
}

std::optional<SystemTime> make_time(int year, int month, int day, int seconds) {
    using namespace std::chrono;
    year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                        std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok()) return std::nullopt;
    return sys_days(date) + std::chrono::seconds(seconds);
}

bool is_loopback_or_ip(std::string_view host) { return host_is_ip_address(host); }

bool domain_matches(std::string_view host, std::string_view domain) {
    if (host == domain) return true;
    return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.' &&
           !is_loopback_or_ip(host);
}

bool is_public_suffix(std::string_view domain) {
    const detail::PslLibrary* psl = detail::psl_library();
    if (psl == nullptr) return false;
    const psl_ctx_t* context = psl->builtin();
    if (context == nullptr) return false;
    std::string text(domain);
    return psl->is_public_suffix2(context, text.c_str(), PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE) != 0;
}

std::string default_cookie_path(std::string_view path) {
    std::size_t last = path.rfind('/');
    if (last == std::string_view::npos || last == 0) return "/";
    return std::string(path.substr(0, last));
}

// The temporary sibling: the extension replaced by "partial", or ".partial" appended.
std::filesystem::path partial_path(const std::filesystem::path& path) {
    std::filesystem::path partial = path;
    if (path.filename().has_extension()) return partial.replace_extension("partial");
    return partial += ".partial";
}

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Creates the missing directories, owner-only: cookie files are credentials.
void create_private_directories(const std::filesystem::path& directory) {
    if (directory.empty()) return;
    std::error_code error;
    if (std::filesystem::exists(directory, error)) return;
    create_private_directories(directory.parent_path());
    ::mkdir(directory.c_str(), 0700);
}

}  // namespace

std::optional<SystemTime> parse_http_date(std::string_view text) {
    std::vector<std::string_view> words = split_words(trim(text));
    // asctime: "Sun Nov  6 08:49:37 1994"
    if (words.size() == 5 && !words[0].ends_with(',')) {
        auto month = read_month(words[1]);
        auto day = read_number(words[2]);
        auto time = read_time(words[3]);
        auto year = read_number(words[4]);
        if (month && day && time && year) return make_time(*year, *month, *day, *time);
        return std::nullopt;
    }
    // IMF-fixdate: "Sun, 06 Nov 1994 08:49:37 GMT"
    if (words.size() == 6 && words[0].ends_with(',') && words[5] == "GMT") {
        auto day = read_number(words[1]);
        auto month = read_month(words[2]);
        auto year = read_number(words[3]);
        auto time = read_time(words[4]);
        if (month && day && time && year) return make_time(*year, *month, *day, *time);
        return std::nullopt;
    }
    // RFC 850: "Sunday, 06-Nov-94 08:49:37 GMT"
    if (words.size() == 4 && words[0].ends_with(',') && words[3] == "GMT") {
        std::string_view date = words[1];
        if (date.size() != 9 || date[2] != '-' || date[6] != '-') return std::nullopt;
        auto day = read_number(date.substr(0, 2));
        auto month = read_month(date.substr(3, 3));
        auto year = read_number(date.substr(7, 2));
        auto time = read_time(words[2]);
        if (!day || !month || !year || !time) return std::nullopt;
        // Two-digit years: 70 to 99 are the 1900s, the rest the 2000s.
        int full_year = *year >= 70 ? 1900 + *year : 2000 + *year;
        return make_time(full_year, *month, *day, *time);
    }
    return std::nullopt;
}

bool Cookie::matches(SystemTime now, bool secure_request, std::string_view host, std::string_view request_path) const {
    if (expires && !(now < *expires)) return false;
    if (secure && !secure_request) return false;
    if (host_only ? host != domain : !domain_matches(host, domain)) return false;
    if (request_path == path) return true;
    return request_path.starts_with(path) && (path.ends_with('/') || request_path[path.size()] == '/');
}

std::optional<Cookie> store_set_cookie(const Url& url, std::string_view header, SystemTime now) {
    if (!url.has_host() || url.host().empty()) return std::nullopt;
    auto control = [](char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F; };
    if (std::ranges::any_of(header, control)) return std::nullopt;
    std::size_t semicolon = header.find(';');
    std::string_view pair = header.substr(0, semicolon);
    std::string_view attributes =
        semicolon == std::string_view::npos ? std::string_view() : header.substr(semicolon + 1);
    std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    Cookie cookie;
    cookie.name = std::string(trim(pair.substr(0, equals)));
    cookie.value = std::string(trim(pair.substr(equals + 1)));
    if (cookie.name.empty()) return std::nullopt;
    const std::string host = ascii_lower(url.host());
    cookie.domain = host;
    cookie.path = default_cookie_path(url.path());

    std::optional<std::string> domain_attribute;
    std::optional<std::optional<SystemTime>> expires_attribute;
    std::optional<std::int64_t> max_age;
    while (!attributes.empty()) {
        std::size_t next = attributes.find(';');
        std::string_view piece = trim(attributes.substr(0, next));
        attributes = next == std::string_view::npos ? std::string_view() : attributes.substr(next + 1);
        if (piece.empty()) continue;
        std::size_t split = piece.find('=');
        std::string name = ascii_lower(trim(piece.substr(0, split)));
        std::string_view value = split == std::string_view::npos ? std::string_view() : trim(piece.substr(split + 1));
        if (name == "path") {
            if (value.starts_with('/')) cookie.path = std::string(value);
        } else if (name == "domain") {
            while (value.starts_with('.')) value.remove_prefix(1);
            if (!value.empty()) domain_attribute = ascii_lower(value);
        } else if (name == "secure") {
            cookie.secure = true;
        } else if (name == "expires") {
            std::optional<SystemTime> date = parse_http_date(value);
            if (!date) {
                std::string dashless(value);
                std::ranges::replace(dashless, '-', ' ');
                date = parse_http_date(dashless);
            }
            expires_attribute = date;
        } else if (name == "max-age") {
            std::string_view digits = value;
            bool negative = false;
            if (digits.starts_with('+') || digits.starts_with('-')) {
                negative = digits[0] == '-';
                digits.remove_prefix(1);
            }
            std::int64_t number = 0;
            bool valid = !digits.empty() && std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
            if (valid) {
                std::string signed_text = (negative ? "-" : "") + std::string(digits);
                auto [end, error] =
                    std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), number);
                valid = error == std::errc() && end == signed_text.data() + signed_text.size();
            }
            max_age = valid ? std::optional<std::int64_t>(number) : std::nullopt;
        } else if (name == "httponly") {
            cookie.http_only = true;
        }
    }

    if (domain_attribute) {
        if (*domain_attribute == host) {
            cookie.domain = *domain_attribute;
            cookie.host_only = false;
        } else {
            if (is_public_suffix(*domain_attribute)) return std::nullopt;
            bool below = host.size() > domain_attribute->size() && host.ends_with(*domain_attribute) &&
                         host[host.size() - domain_attribute->size() - 1] == '.';
            if (!below || host_is_ip_address(host)) return std::nullopt;
            cookie.domain = *domain_attribute;
            cookie.host_only = false;
        }
    }

    if (max_age) {
        if (*max_age <= 0) {
            cookie.expires = SystemTime{};
        } else {
            auto remaining = std::chrono::duration_cast<std::chrono::seconds>(SystemTime::max() - now).count();
            if (*max_age <= remaining) cookie.expires = now + std::chrono::seconds(*max_age);
        }
    } else if (expires_attribute) {
        cookie.expires = *expires_attribute;
    }

    if (cookie.secure && url.scheme() != "https" && url.scheme() != "wss") return std::nullopt;
    return cookie;
}

void CookieJar::store(Cookie cookie, SystemTime now) {
    std::lock_guard lock(mutex_);
    auto same = std::ranges::find_if(cookies_, [&](const Cookie& stored) {
        return stored.name == cookie.name && stored.domain == cookie.domain && stored.path == cookie.path;
    });
    const bool replaces = same != cookies_.end();
    if (replaces) {
        cookie.creation = same->creation;
        cookies_.erase(same);
    } else {
        cookie.creation = next_creation_++;
    }
    if (cookie.expires && !(*cookie.expires > now)) return;
    if (!replaces) make_room_for(cookie.domain, now);
    cookies_.push_back(std::move(cookie));
}

void CookieJar::make_room_for(const std::string& domain, SystemTime now) {
    auto of_domain = [&](const Cookie& stored) { return stored.domain == domain; };
    if (static_cast<std::size_t>(std::ranges::count_if(cookies_, of_domain)) < kMaxCookiesPerDomain) return;
    auto expired = [&](const Cookie& stored) {
        return of_domain(stored) && stored.expires && !(*stored.expires > now);
    };
    if (std::erase_if(cookies_, expired) > 0) return;
    auto oldest = std::ranges::min_element(cookies_, [&](const Cookie& a, const Cookie& b) {
        if (of_domain(a) != of_domain(b)) return of_domain(a);
        return a.creation < b.creation;
    });
    cookies_.erase(oldest);
}

void CookieJar::remove_expired(SystemTime now) {
    std::lock_guard lock(mutex_);
    remove_expired_locked(now);
}

void CookieJar::remove_expired_locked(SystemTime now) {
    std::erase_if(cookies_, [&](const Cookie& cookie) { return cookie.expires && !(*cookie.expires > now); });
}

std::vector<Cookie> CookieJar::cookies() const {
    std::lock_guard lock(mutex_);
    return cookies_;
}

void CookieJar::save() const {
    if (!path_) return;
    std::string text;
    {
        std::lock_guard lock(mutex_);
        for (const Cookie& cookie : cookies_) {
            if (!cookie.expires || *cookie.expires < SystemTime{}) continue;
            auto unsafe = [](const std::string& field) { return field.find_first_of("\t\n\r") != std::string::npos; };
            if (unsafe(cookie.name) || unsafe(cookie.value) || unsafe(cookie.domain) || unsafe(cookie.path)) continue;
            auto seconds = std::chrono::duration_cast<std::chrono::seconds>(cookie.expires->time_since_epoch()).count();
            std::string flags;
            if (cookie.secure) flags += 's';
            if (cookie.http_only) flags += 'h';
            if (cookie.host_only) flags += 'o';
            text += fmt::format("{}\t{}\t{}\t{}\t{}\t{}\n", cookie.name, cookie.value, cookie.domain, cookie.path,
                                seconds, flags);
        }
    }
    create_private_directories(path_->parent_path());
    std::filesystem::path partial = partial_path(*path_);
    // A new file of our own, never whatever already sits at that name: a link planted there would
    // otherwise have the credentials written through it to a file of the planter's choosing. A
    // leftover of an interrupted save (or such a link) is removed, not followed.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(partial.c_str(), kFlags, 0600);
    if (fd < 0 && errno == EEXIST && ::unlink(partial.c_str()) == 0) fd = ::open(partial.c_str(), kFlags, 0600);
    if (fd < 0) return;
    // The creation mode passed through the umask; the file must be owner-only whatever it is.
    ::fchmod(fd, 0600);
    bool written = write_all(fd, text);
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(partial.c_str(), path_->c_str()) != 0) ::unlink(partial.c_str());
}

std::optional<std::string> cookie_header(const CookieJar& jar, const Url& url) {
    return cookie_header(jar, url, std::chrono::system_clock::now());
}

std::optional<std::string> cookie_header(const CookieJar& jar, const Url& url, SystemTime now) {
    if (!url.has_host() || url.host().empty()) return std::nullopt;
    const std::string host = ascii_lower(url.host());
    const bool secure = url.scheme() == "https" || url.scheme() == "wss";
    std::vector<const Cookie*> chosen;
    std::lock_guard lock(jar.mutex_);
    for (const Cookie& cookie : jar.cookies_) {
        if (cookie.matches(now, secure, host, url.path())) chosen.push_back(&cookie);
    }
    if (chosen.empty()) return std::nullopt;
    std::ranges::stable_sort(chosen, [](const Cookie* a, const Cookie* b) {
        if (a->path.size() != b->path.size()) return a->path.size() > b->path.size();
        return a->creation < b->creation;
    });
    std::string header;
    constexpr std::size_t kLineStart = std::string_view("Cookie: ").size();
    for (std::size_t i = 0; i < chosen.size() && i < kMaxCookiesPerRequest; ++i) {
        const std::size_t separator = header.empty() ? 0 : 2;
        const std::size_t added = separator + chosen[i]->name.size() + 1 + chosen[i]->value.size();
        if (kLineStart + header.size() + added > kMaxCookieHeaderLength) break;
        if (separator != 0) header += "; ";
        header += chosen[i]->name + "=" + chosen[i]->value;
    }
    if (header.empty()) return std::nullopt;
    return header;
}

}  // namespace qel_part_http
