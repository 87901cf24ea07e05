#pragma once
// What the application's hooks answer and what goes back to a transport for its challenges, and
// the shapes of the three hooks themselves. A hook is called with a responder; it may answer at
// once or later from any thread. Only the first answer counts, and an unanswered call counts as
// `Default` once the client's hook timeout has passed.

#include "qel_part_http/types.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qel_part_http {

struct HookAnswer {
    struct Default {};
    struct Decline {};
    struct UseResponse {};
    struct Credentials {
        std::string user;
        std::string password;
    };
    struct Token {
        std::string token;
    };
    struct Cancel {};
    struct Trust {};
    struct Distrust {};
    std::variant<Default, Decline, UseResponse, Credentials, Token, Cancel, Trust, Distrust> value;
};

struct ChallengeAnswer {
    struct Default {};
    struct Cancel {};
    struct Trust {};
    struct Distrust {};
    struct Credentials {
        std::string user;
        std::string password;
    };
    std::variant<Default, Cancel, Trust, Distrust, Credentials> value;
};

struct AuthScheme {
    enum class Kind : std::uint8_t { Basic, Bearer, Digest, Ntlm, Negotiate, Other };
    Kind kind = Kind::Basic;
    // The name as the server wrote it, for `Other`.
    std::string name;
    friend bool operator==(const AuthScheme&, const AuthScheme&) = default;
};

// The argument of the challenge hook.
struct ChallengeInfo {
    std::string url;
    std::string host;
    std::uint16_t port = 0;
    std::optional<std::string> realm;
    AuthScheme scheme;
    bool proxy = false;
    std::uint32_t previous_failures = 0;
};

struct RedirectInfo {
    std::string old_url;
    std::string new_url;
    std::string method;
    std::uint16_t status = 0;
    std::uint32_t redirects = 0;
};

struct ServerTrustInfo {
    std::string host;
    std::vector<Bytes> certificates;
    bool accepted = false;
};

// Takes the hook's answer; nothing means `Default`.
using Responder = std::function<void(std::optional<HookAnswer>)>;
using RedirectHook = std::shared_ptr<const std::function<void(const RedirectInfo&, Responder)>>;
using ChallengeHook = std::shared_ptr<const std::function<void(const ChallengeInfo&, Responder)>>;
using TrustHook = std::shared_ptr<const std::function<void(const ServerTrustInfo&, Responder)>>;

// A host pattern ("*.example.org" or an exact host) with an optional SHA-256 digest of a
// SubjectPublicKeyInfo; `enforced` pins are the ones a match is judged by.
struct CertificatePin {
    std::string host_pattern;
    struct Digest {
        bool enforced = true;
        std::array<std::uint8_t, 32> sha256{};
    };
    std::optional<Digest> digest;
};

}  // namespace qel_part_http
