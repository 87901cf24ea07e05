#pragma once
// URLs as the client needs them: absolute URLs and references resolved against a base, after the
// WHATWG rules for the special schemes (http, https, ws, wss, ftp, file). Hosts are lower-cased,
// internationalised names go to their ASCII form, IPv4 and IPv6 addresses are normalised, and
// paths lose their dot segments. Other schemes keep an opaque path.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel_part_http {

class Url {
public:
    // An absolute URL, or `input` resolved against `base` when one is given. Surrounding C0
    // control and space characters are ignored, as are tabs and newlines inside.
    static std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

    const std::string& scheme() const { return scheme_; }
    // The serialised host: a domain, a dotted IPv4 address or a bracketed IPv6 address; empty
    // when the URL has none.
    const std::string& host() const { return host_; }
    bool has_host() const { return has_host_; }
    // The explicit port; absent when none was written or it is the scheme's default.
    std::optional<std::uint16_t> port() const { return port_; }
    // The explicit port, else the scheme's default (80, 443, 21), else 0.
    std::uint16_t port_or_default() const;
    const std::string& path() const { return path_; }
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }

    std::string serialize() const;
    // scheme://host[:port] for the special network schemes, "null" for any other.
    std::string origin() const;

    friend bool operator==(const Url&, const Url&) = default;

private:
    // The steps of `parse`.
    friend struct UrlParser;

    std::string scheme_;
    std::string username_;
    std::string password_;
    std::string host_;
    bool has_host_ = false;
    std::optional<std::uint16_t> port_;
    std::string path_;
    bool opaque_path_ = false;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

// The default port of a special scheme, absent for any other.
std::optional<std::uint16_t> default_port(std::string_view scheme);

// Whether `host` (as a URL serialises it) is an IPv4 or IPv6 address.
bool host_is_ip_address(std::string_view host);

}  // namespace qel_part_http
