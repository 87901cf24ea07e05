#include "qel_part_http/url.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <vector>

#include <fmt/core.h>

#include "domain_libraries.hpp"
#include "qel/ascii.hpp"

namespace qel_part_http {

namespace {

bool url_is_special(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
           scheme == "file";
}

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hex_value(char c) {
    if (is_digit(c)) return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// Percent-encodes the bytes outside printable ASCII and those in `extra`.
void append_encoded(std::string& out, std::string_view text, std::string_view extra) {
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || extra.find(c) != std::string_view::npos) {
            out += fmt::format("%{:02X}", byte);
        } else {
            out += c;
        }
    }
}

constexpr std::string_view kPathEncode = "\"#<>?`{}";
constexpr std::string_view kQueryEncode = "\"#<>";
constexpr std::string_view kSpecialQueryEncode = "\"#<>'";
constexpr std::string_view kFragmentEncode = "\"<>`";
constexpr std::string_view kUserinfoEncode = "\"#<>?`{}/:;=@[\\]^|";

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && is_hex(text[i + 1]) && is_hex(text[i + 2])) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// One IPv4 part: decimal, 0x-hex or 0-octal.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
    if (part.empty()) return std::nullopt;
    int base = 10;
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        part.remove_prefix(2);
        base = 16;
    } else if (part.size() >= 2 && part[0] == '0') {
        part.remove_prefix(1);
        base = 8;
    }
    if (part.empty()) return 0;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value, base);
    if (error != std::errc() || end != part.data() + part.size()) return std::nullopt;
    return value;
}

// The host's dot-separated parts; one empty part after a final dot is dropped.
std::vector<std::string_view> host_labels(std::string_view host) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= host.size(); ++i) {
        if (i == host.size() || host[i] == '.') {
            parts.push_back(host.substr(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
    return parts;
}

bool ends_in_number(std::string_view host) {
    std::vector<std::string_view> parts = host_labels(host);
    std::string_view last = parts.back();
    if (!last.empty() && std::ranges::all_of(last, is_digit)) return true;
    return ipv4_number(last).has_value();
}

// What a host is read as dotted IPv4 in the URL standard's forms: not such a host, one that looks
// like it but is invalid, or a valid one and its address. A plain struct rather than a nested
// optional, in which g++ 12 at -O2 takes the inner value for one that may be read uninitialised.
struct Ipv4Host {
    enum class Form { none, invalid, valid };
    Form form = Form::none;
    std::uint32_t address = 0;
};

Ipv4Host parse_ipv4(std::string_view host) {
    if (host.empty() || !ends_in_number(host)) return {};
    const Ipv4Host invalid{Ipv4Host::Form::invalid};
    std::vector<std::string_view> parts = host_labels(host);
    if (parts.size() > 4) return invalid;
    std::vector<std::uint64_t> numbers;
    for (std::string_view part : parts) {
        std::optional<std::uint64_t> number = ipv4_number(part);
        if (!number) return invalid;
        numbers.push_back(*number);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) return invalid;
    }
    std::uint64_t limit = 1ull << (8 * (5 - numbers.size()));
    if (numbers.back() >= limit) return invalid;
    std::uint64_t address = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
    return {Ipv4Host::Form::valid, static_cast<std::uint32_t>(address)};
}

std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view text) {
    std::array<std::uint16_t, 8> pieces{};
    std::size_t index = 0;
    std::optional<std::size_t> compress;
    std::size_t i = 0;
    if (text.starts_with(':')) {
        if (!text.starts_with("::")) return std::nullopt;
        i = 2;
        compress = index = 0;
        if (text.size() == 2) return pieces;
    }
    while (i < text.size()) {
        if (index == 8) return std::nullopt;
        if (text[i] == ':') {
            if (compress) return std::nullopt;
            ++i;
            compress = index;
            continue;
        }
        std::uint32_t value = 0;
        std::size_t length = 0;
        while (length < 4 && i < text.size() && is_hex(text[i])) {
            value = value * 16 + static_cast<std::uint32_t>(hex_value(text[i]));
            ++i;
            ++length;
        }
        if (i < text.size() && text[i] == '.') {
            if (length == 0 || index > 6) return std::nullopt;
            i -= length;
            const Ipv4Host v4 = parse_ipv4(text.substr(i));
            if (v4.form != Ipv4Host::Form::valid || std::ranges::count(text.substr(i), '.') != 3) return std::nullopt;
            pieces[index++] = static_cast<std::uint16_t>(v4.address >> 16);
            pieces[index++] = static_cast<std::uint16_t>(v4.address & 0xFFFF);
            i = text.size();
            break;
        }
        if (length == 0) return std::nullopt;
        if (i < text.size()) {
            if (text[i] != ':') return std::nullopt;
            ++i;
            if (i == text.size()) return std::nullopt;
        }
        pieces[index++] = static_cast<std::uint16_t>(value);
    }
    if (compress) {
        std::size_t swaps = index - *compress;
        std::size_t to = 7;
        for (std::size_t k = 0; k < swaps; ++k, --to) std::swap(pieces[to], pieces[*compress + swaps - 1 - k]);
    } else if (index != 8) {
        return std::nullopt;
    }
    return pieces;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& pieces) {
    // The longest run of two or more zero pieces is compressed.
    std::size_t best_start = 8, best_length = 1;
    for (std::size_t i = 0; i < 8;) {
        std::size_t j = i;
        while (j < 8 && pieces[j] == 0) ++j;
        if (j - i > best_length) {
            best_start = i;
            best_length = j - i;
        }
        i = (j == i) ? i + 1 : j;
    }
    std::string out = "[";
    for (std::size_t i = 0; i < 8; ++i) {
        if (i == best_start) {
            out += i == 0 ? "::" : ":";
            i += best_length - 1;
            continue;
        }
        out += fmt::format("{:x}", pieces[i]);
        if (i != 7) out += ':';
    }
    return out + "]";
}

std::optional<std::string> parse_host(std::string_view input, bool special) {
    if (input.starts_with('[')) {
        if (!input.ends_with(']')) return std::nullopt;
        auto pieces = parse_ipv6(input.substr(1, input.size() - 2));
        if (!pieces) return std::nullopt;
        return serialize_ipv6(*pieces);
    }
    if (!special) {
        std::string out;
        append_encoded(out, input, "");
        return out;
    }
    std::string domain = percent_decode(input);
    bool ascii = std::ranges::all_of(domain, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        const detail::Idn2Library* idn2 = detail::idn2_library();
        if (idn2 == nullptr) return std::nullopt;
        char* converted = nullptr;
        int rc = idn2->to_ascii_8z(domain.c_str(), &converted, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
        if (rc != IDN2_OK) rc = idn2->to_ascii_8z(domain.c_str(), &converted, IDN2_NFC_INPUT | IDN2_TRANSITIONAL);
        if (rc != IDN2_OK || converted == nullptr) return std::nullopt;
        domain = converted;
        idn2->free(converted);
    }
    domain = qel::ascii_lower(domain);
    if (domain.empty()) return std::nullopt;
    constexpr std::string_view forbidden = std::string_view("\0\t\n\r #/:<>?@[\\]^|%", 19);
    for (char c : domain) {
        auto byte = static_cast<unsigned char>(c);
        if (forbidden.find(c) != std::string_view::npos || byte < 0x20 || byte == 0x7F) return std::nullopt;
    }
    if (const Ipv4Host v4 = parse_ipv4(domain); v4.form != Ipv4Host::Form::none) {
        if (v4.form == Ipv4Host::Form::invalid) return std::nullopt;
        const std::uint32_t a = v4.address;
        return fmt::format("{}.{}.{}.{}", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
    }
    return domain;
}

bool is_single_dot(std::string_view segment) { return segment == "." || segment == "%2e" || segment == "%2E"; }

bool is_double_dot(std::string_view segment) {
    std::string lowered;
    for (char c : segment) lowered += static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
    return lowered == ".." || lowered == ".%2e" || lowered == "%2e." || lowered == "%2e%2e";
}

// Appends the segments of `path` (relative to the segments already there), removing dot
// segments.
void merge_segments(std::vector<std::string>& segments, std::string_view path, bool special) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        bool separator = i < path.size() && (path[i] == '/' || (special && path[i] == '\\'));
        if (i != path.size() && !separator) continue;
        std::string_view segment = path.substr(start, i - start);
        bool last = i == path.size();
        if (is_double_dot(segment)) {
            if (!segments.empty()) segments.pop_back();
            if (last) segments.emplace_back();
        } else if (is_single_dot(segment)) {
            if (last) segments.emplace_back();
        } else {
            std::string encoded;
            append_encoded(encoded, segment, kPathEncode);
            segments.push_back(std::move(encoded));
        }
        start = i + 1;
    }
}

std::string join_segments(const std::vector<std::string>& segments) {
    std::string out;
    for (const std::string& segment : segments) out += "/" + segment;
    return out.empty() ? "/" : out;
}

std::vector<std::string> split_path(std::string_view path) {
    std::vector<std::string> segments;
    if (path.starts_with('/')) path.remove_prefix(1);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            segments.emplace_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    if (segments.size() == 1 && segments[0].empty()) segments.clear();
    return segments;
}

}  // namespace

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return std::nullopt;
}

bool host_is_ip_address(std::string_view host) {
    if (host.starts_with('[')) return true;
    return parse_ipv4(host).form == Ipv4Host::Form::valid;
}

// What follows the scheme, cut into what goes before the query, the query and the fragment.
struct UrlParts {
    std::string_view rest;
    std::string_view query;
    std::string_view fragment;
    bool has_query = false;
    bool has_fragment = false;
};

struct UrlParser {
    bool special = false;

    bool is_slash(char c) const { return c == '/' || (special && c == '\\'); }

    // Leading and trailing C0 controls and spaces go; tabs and newlines anywhere go.
    static std::string cleaned(std::string_view raw) {
        while (!raw.empty() && static_cast<unsigned char>(raw.front()) <= 0x20) raw.remove_prefix(1);
        while (!raw.empty() && static_cast<unsigned char>(raw.back()) <= 0x20) raw.remove_suffix(1);
        std::string out;
        for (char c : raw) {
            if (c != '\t' && c != '\n' && c != '\r') out += c;
        }
        return out;
    }

    // Where the scheme's colon is: after a letter and letters, digits, "+", "-" or ".".
    static std::size_t scheme_colon(std::string_view input) {
        if (input.empty() || !is_alpha(input[0])) return std::string_view::npos;
        std::size_t i = 1;
        while (i < input.size() &&
               (is_alpha(input[i]) || is_digit(input[i]) || input[i] == '+' || input[i] == '-' || input[i] == '.')) {
            ++i;
        }
        return i < input.size() && input[i] == ':' ? i : std::string_view::npos;
    }

    // The fragment and the query are split off first; what is left is the authority and the path.
    static UrlParts split_query_and_fragment(std::string_view rest) {
        UrlParts parts;
        if (std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
            parts.fragment = rest.substr(hash + 1);
            rest = rest.substr(0, hash);
            parts.has_fragment = true;
        }
        if (std::size_t question = rest.find('?'); question != std::string_view::npos) {
            parts.query = rest.substr(question + 1);
            rest = rest.substr(0, question);
            parts.has_query = true;
        }
        parts.rest = rest;
        return parts;
    }

    static void set_userinfo(Url& url, std::string_view userinfo) {
        std::size_t split = userinfo.find(':');
        append_encoded(url.username_, userinfo.substr(0, split), kUserinfoEncode);
        if (split != std::string_view::npos) append_encoded(url.password_, userinfo.substr(split + 1), kUserinfoEncode);
    }

    static bool set_port(Url& url, std::string_view port_text) {
        if (port_text.empty()) return true;
        if (!std::ranges::all_of(port_text, is_digit)) return false;
        unsigned long port = 0;
        auto [ptr, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
        if (error != std::errc() || port > 65535) return false;
        if (default_port(url.scheme_) != port) url.port_ = static_cast<std::uint16_t>(port);
        return true;
    }

    // user:password@host:port; false when the host or the port does not read.
    bool set_authority(Url& url, std::string_view auth) const {
        if (std::size_t at = auth.rfind('@'); at != std::string_view::npos) {
            set_userinfo(url, auth.substr(0, at));
            auth = auth.substr(at + 1);
        }
        // The port's colon is the first one outside an IPv6 address's brackets.
        std::string_view host_text = auth;
        std::string_view port_text;
        bool in_brackets = false;
        for (std::size_t i = 0; i < auth.size(); ++i) {
            if (auth[i] == '[') in_brackets = true;
            if (auth[i] == ']') in_brackets = false;
            if (auth[i] == ':' && !in_brackets) {
                host_text = auth.substr(0, i);
                port_text = auth.substr(i + 1);
                break;
            }
        }
        if (host_text.empty()) {
            if (special || !port_text.empty() || !url.username_.empty()) return false;
        } else {
            std::optional<std::string> host = parse_host(host_text, special);
            if (!host) return false;
            url.host_ = std::move(*host);
        }
        url.has_host_ = true;
        return set_port(url, port_text);
    }

    // An absolute URL's authority and path (or its opaque path); false when it does not read.
    bool set_hierarchy(Url& url, std::string_view rest) const {
        bool authority = false;
        if (special) {
            std::size_t slashes = 0;
            while (slashes < rest.size() && is_slash(rest[slashes])) ++slashes;
            if (url.scheme_ == "file") return false;
            rest.remove_prefix(slashes);
            authority = true;
        } else if (rest.starts_with("//")) {
            rest.remove_prefix(2);
            authority = true;
        } else if (!rest.starts_with('/')) {
            url.opaque_path_ = true;
            append_encoded(url.path_, rest, "");
            return true;
        }
        std::string_view path_text = rest;
        if (authority) {
            std::size_t end = 0;
            while (end < rest.size() && !is_slash(rest[end])) ++end;
            path_text = rest.substr(end);
            if (!set_authority(url, rest.substr(0, end))) return false;
        }
        std::vector<std::string> segments;
        merge_segments(segments, path_text.empty() ? std::string_view() : path_text.substr(1), special);
        url.path_ = (segments.empty() && !special && path_text.empty()) ? "" : join_segments(segments);
        return true;
    }

    // The path of a reference against the base's: from the root, beside the base's last segment,
    // or the base's own (whose query it keeps when it has none).
    void merge_reference_path(Url& url, const Url& base, const UrlParts& parts) const {
        std::vector<std::string> segments;
        if (!parts.rest.empty() && is_slash(parts.rest[0])) {
            merge_segments(segments, parts.rest.substr(1), special);
        } else if (!parts.rest.empty()) {
            segments = split_path(base.path_);
            if (!segments.empty()) segments.pop_back();
            merge_segments(segments, parts.rest, special);
        } else {
            segments = split_path(base.path_);
            if (!parts.has_query) url.query_ = base.query_;
        }
        url.path_ = join_segments(segments);
    }

    // The reference's fragment, encoded; absent when it has none.
    static std::optional<std::string> encoded_fragment(const UrlParts& parts) {
        if (!parts.has_fragment) return std::nullopt;
        std::string fragment;
        append_encoded(fragment, parts.fragment, kFragmentEncode);
        return fragment;
    }

    void set_query_and_fragment(Url& url, const UrlParts& parts) const {
        if (parts.has_query) {
            url.query_ = std::string();
            append_encoded(*url.query_, parts.query, special ? kSpecialQueryEncode : kQueryEncode);
        }
        if (parts.has_fragment) url.fragment_ = encoded_fragment(parts);
    }

    // A reference resolved against the base.
    std::optional<Url> resolve(Url url, const Url& base, std::string_view input, const UrlParts& parts) const {
        if (base.opaque_path_) {
            // Only a fragment can follow an opaque path.
            if (!parts.rest.empty() || parts.has_query) return std::nullopt;
            // The fragment is assigned whole: one emptied and then filled in place, inlined here,
            // was taken by g++ 12 at -O2 for a string read uninitialised.
            Url copy = base;
            copy.fragment_ = encoded_fragment(parts);
            return copy;
        }
        url.scheme_ = base.scheme_;
        if (parts.rest.size() >= 2 && is_slash(parts.rest[0]) && is_slash(parts.rest[1])) {
            // Scheme-relative: parse again with the base's scheme.
            return Url::parse(base.scheme_ + ":" + std::string(input), nullptr);
        }
        url.username_ = base.username_;
        url.password_ = base.password_;
        url.host_ = base.host_;
        url.has_host_ = base.has_host_;
        url.port_ = base.port_;
        merge_reference_path(url, base, parts);
        set_query_and_fragment(url, parts);
        return url;
    }
};

std::optional<Url> Url::parse(std::string_view raw, const Url* base) {
    const std::string cleaned = UrlParser::cleaned(raw);
    std::string_view input = cleaned;

    Url url;
    const std::size_t colon = UrlParser::scheme_colon(input);
    std::string_view rest;
    if (colon != std::string_view::npos) {
        for (char c : input.substr(0, colon)) url.scheme_ += static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
        rest = input.substr(colon + 1);
    } else {
        if (base == nullptr) return std::nullopt;
        url.scheme_ = base->scheme_;
        rest = input;
    }
    const UrlParser parser{url_is_special(url.scheme_)};
    const UrlParts parts = UrlParser::split_query_and_fragment(rest);

    // "http:path" against an http base is a reference, as is anything without a scheme.
    const bool relative =
        colon == std::string_view::npos || (parser.special && base != nullptr && base->scheme_ == url.scheme_ &&
                                            (parts.rest.empty() || !parser.is_slash(parts.rest[0])));
    if (relative) return parser.resolve(std::move(url), *base, input, parts);
    if (!parser.set_hierarchy(url, parts.rest)) return std::nullopt;
    parser.set_query_and_fragment(url, parts);
    return url;
}

std::uint16_t Url::port_or_default() const {
    if (port_) return *port_;
    return default_port(scheme_).value_or(0);
}

std::string Url::serialize() const {
    std::string out = scheme_ + ":";
    if (has_host_) {
        out += "//";
        if (!username_.empty() || !password_.empty()) {
            out += username_;
            if (!password_.empty()) out += ":" + password_;
            out += "@";
        }
        out += host_;
        if (port_) out += fmt::format(":{}", *port_);
    }
    out += path_;
    if (query_) out += "?" + *query_;
    if (fragment_) out += "#" + *fragment_;
    return out;
}

std::string Url::origin() const {
    if (!has_host_ || !default_port(scheme_)) return "null";
    std::string out = scheme_ + "://" + host_;
    if (port_) out += fmt::format(":{}", *port_);
    return out;
}

}  // namespace qel_part_http
