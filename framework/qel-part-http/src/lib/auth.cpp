#include "qel_part_http/auth.hpp"

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include <fmt/core.h>

#include "qel/c_handle.hpp"
#include "qel_part_http/types.hpp"

namespace qel_part_http {

namespace {

std::atomic<std::uint64_t> g_cnonce_counter{0};

AuthScheme scheme_named(std::string_view word) {
    if (ascii_iequals(word, "basic")) return {AuthScheme::Kind::Basic, {}};
    if (ascii_iequals(word, "bearer")) return {AuthScheme::Kind::Bearer, {}};
    if (ascii_iequals(word, "digest")) return {AuthScheme::Kind::Digest, {}};
    if (ascii_iequals(word, "ntlm")) return {AuthScheme::Kind::Ntlm, {}};
    if (ascii_iequals(word, "negotiate")) return {AuthScheme::Kind::Negotiate, {}};
    return {AuthScheme::Kind::Other, std::string(word)};
}

std::size_t first_space(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ' || (text[i] >= 9 && text[i] <= 13)) return i;
    }
    return text.size();
}

// A quoted-string: the text with backslash and double quote escaped.
std::string auth_quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::optional<std::string> checksum_hex(GChecksumType type, std::string_view text) {
    const qel::CHandle<GChecksum, &g_checksum_free> checksum(g_checksum_new(type));
    if (!checksum) return std::nullopt;
    g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(text.data()), static_cast<gssize>(text.size()));
    return std::string(g_checksum_get_string(checksum.get()));
}

}  // namespace

const std::string* Challenge::param(std::string_view name) const {
    for (const auto& [key, value] : params) {
        if (key == name) return &value;
    }
    return nullptr;
}

void parse_challenges(std::string_view header_value, std::vector<Challenge>& challenges) {
    std::vector<std::string_view> parts;
    bool in_quotes = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < header_value.size(); ++i) {
        char c = header_value[i];
        if (in_quotes && c == '\\') {
            ++i;
        } else if (c == '"') {
            in_quotes = !in_quotes;
        } else if (c == ',' && !in_quotes) {
            parts.push_back(header_value.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start <= header_value.size()) parts.push_back(header_value.substr(std::min(start, header_value.size())));

    for (std::string_view raw : parts) {
        std::string_view part = trim(raw);
        if (part.empty()) continue;
        std::size_t space = first_space(part);
        std::string_view word = part.substr(0, space);
        if (word.find('=') != std::string_view::npos) {
            parse_auth_param(challenges, part);
            continue;
        }
        challenges.push_back(Challenge{{}, scheme_named(word)});
        std::string_view rest = trim(part.substr(space));
        if (!rest.empty()) parse_auth_param(challenges, rest);
    }
}

void parse_auth_param(std::vector<Challenge>& challenges, std::string_view text) {
    if (challenges.empty()) return;
    std::size_t equals = text.find('=');
    if (equals != std::string_view::npos && !trim(text.substr(0, equals)).empty()) {
        std::string name = ascii_lower(trim(text.substr(0, equals)));
        std::string_view value = trim(text.substr(equals + 1));
        std::string unquoted;
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            std::string_view inner = value.substr(1, value.size() - 2);
            for (std::size_t i = 0; i < inner.size(); ++i) {
                if (inner[i] == '\\') {
                    if (i + 1 < inner.size()) unquoted += inner[++i];
                    continue;
                }
                unquoted += inner[i];
            }
        } else {
            unquoted = std::string(value);
        }
        challenges.back().params.emplace_back(std::move(name), std::move(unquoted));
        return;
    }
    challenges.back().params.emplace_back("token68", std::string(text));
}

int scheme_rank(const AuthScheme& scheme) {
    switch (scheme.kind) {
        case AuthScheme::Kind::Digest:
            return 3;
        case AuthScheme::Kind::Basic:
            return 2;
        case AuthScheme::Kind::Bearer:
            return 1;
        default:
            return 0;
    }
}

std::string base64_encode(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= static_cast<std::uint8_t>(bytes[i + 2]);
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[group & 63] : '=';
    }
    return out;
}

std::string basic_credentials(std::string_view user, std::string_view password) {
    return "Basic " + base64_encode(fmt::format("{}:{}", user, password));
}

std::optional<std::string> digest_hash(std::string_view algorithm, std::string_view text) {
    std::string name(algorithm);
    for (char& c : name) c = static_cast<char>((c >= 'a' && c <= 'z') ? c - 32 : c);
    if (name == "SHA-256") return checksum_hex(G_CHECKSUM_SHA256, text);
    if (name == "MD5") return checksum_hex(G_CHECKSUM_MD5, text);
    return std::nullopt;
}

std::optional<std::string> digest_value(const Challenge& challenge, std::string_view user, std::string_view password,
                                        std::string_view method, std::string_view uri, std::string_view cnonce) {
    const std::string* realm = challenge.param("realm");
    const std::string* nonce = challenge.param("nonce");
    if (realm == nullptr || nonce == nullptr) return std::nullopt;
    const std::string* algorithm_param = challenge.param("algorithm");
    std::string algorithm = algorithm_param ? *algorithm_param : "MD5";
    // The algorithm goes out as a token: one that is not a plain token is not echoed.
    if (algorithm.empty() || algorithm.find_first_of(" \t\",;\\") != std::string::npos) return std::nullopt;
    auto ha1 = digest_hash(algorithm, fmt::format("{}:{}:{}", user, *realm, password));
    auto ha2 = digest_hash(algorithm, fmt::format("{}:{}", method, uri));
    if (!ha1 || !ha2) return std::nullopt;

    std::string value = fmt::format("Digest username={}, realm={}, nonce={}, uri={}, algorithm={}", auth_quoted(user),
                                    auth_quoted(*realm), auth_quoted(*nonce), auth_quoted(uri), algorithm);
    bool qop_auth = false;
    if (const std::string* qop = challenge.param("qop")) {
        std::string_view rest = *qop;
        while (true) {
            std::size_t comma = rest.find(',');
            if (trim(rest.substr(0, comma)) == "auth") qop_auth = true;
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    if (qop_auth) {
        const std::string nc = "00000001";
        auto response = digest_hash(algorithm, fmt::format("{}:{}:{}:{}:auth:{}", *ha1, *nonce, nc, cnonce, *ha2));
        if (!response) return std::nullopt;
        value += fmt::format(", response=\"{}\", qop=auth, nc={}, cnonce={}", *response, nc, auth_quoted(cnonce));
    } else {
        auto response = digest_hash(algorithm, fmt::format("{}:{}:{}", *ha1, *nonce, *ha2));
        if (!response) return std::nullopt;
        value += fmt::format(", response=\"{}\"", *response);
    }
    if (const std::string* opaque = challenge.param("opaque")) value += ", opaque=" + auth_quoted(*opaque);
    return value;
}

std::string next_cnonce() {
    std::uint64_t counter = g_cnonce_counter.fetch_add(1);
    auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    auto nanos =
        since_epoch.count() < 0 ? 0 : std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    auto digest = digest_hash("SHA-256", fmt::format("{}:{}", counter, nanos));
    return digest ? digest->substr(0, 16) : std::string(16, '0');
}

bool header_safe(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::optional<HookAnswer> CredentialStore::find(std::string_view origin,
                                                const std::optional<std::string>& realm) const {
    std::lock_guard lock(mutex_);
    for (const CredentialEntry& entry : entries_) {
        if (entry.origin == origin && entry.realm == realm) return entry.credential;
    }
    return std::nullopt;
}

void CredentialStore::put(CredentialEntry entry) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const CredentialEntry& stored) {
        return stored.origin == entry.origin && stored.realm == entry.realm;
    });
    entries_.push_back(std::move(entry));
}

std::size_t CredentialStore::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace qel_part_http
