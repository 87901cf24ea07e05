#pragma once
// HTTP authentication: the challenges of WWW-Authenticate and Proxy-Authenticate headers, the
// Basic, Bearer and Digest answers, and the store of credentials that worked, per origin and
// realm. Every field placed in an Authorization value is quoted and escaped, and a value that
// would carry CR, LF or NUL into a header is refused.

#include "qel_part_http/hooks.hpp"

#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qel_part_http {

struct Challenge {
    // Names lower-cased, values unquoted, in header order.
    std::vector<std::pair<std::string, std::string>> params;
    AuthScheme scheme;

    const std::string* param(std::string_view name) const;
};

void parse_challenges(std::string_view header_value, std::vector<Challenge>& challenges);
void parse_auth_param(std::vector<Challenge>& challenges, std::string_view text);

// Digest 3, Basic 2, Bearer 1, others 0.
int scheme_rank(const AuthScheme& scheme);

// "Basic " and the Base64 of "user:password".
std::string basic_credentials(std::string_view user, std::string_view password);
std::string base64_encode(std::string_view bytes);
// Lower-case hex of the SHA-256 or MD5 digest; nothing for other algorithm names.
std::optional<std::string> digest_hash(std::string_view algorithm, std::string_view text);

// The Digest Authorization value for `challenge`; nothing when the challenge lacks realm or
// nonce or names an algorithm not supported. `cnonce` is used when the challenge offers qop=auth.
std::optional<std::string> digest_value(const Challenge& challenge, std::string_view user, std::string_view password,
                                        std::string_view method, std::string_view uri, std::string_view cnonce);
// A fresh client nonce: 16 hex digits from a process-wide counter and the time.
std::string next_cnonce();

// Whether `text` may go into a header value: no CR, LF or NUL.
bool header_safe(std::string_view text);

struct CredentialEntry {
    std::string origin;
    std::optional<std::string> realm;
    HookAnswer credential;
};

class CredentialStore {
public:
    std::optional<HookAnswer> find(std::string_view origin, const std::optional<std::string>& realm) const;
    // Replaces the entry of the same origin and realm.
    void put(CredentialEntry entry);
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::vector<CredentialEntry> entries_;
};

}  // namespace qel_part_http
