#pragma once
// The client: built once from a configuration and shared across threads. `send` starts a
// transfer; the caller's task polls it for the response head and then polls the head's body
// stream for chunks, which flow against credit (at most four chunks are asked for ahead of the
// reader). Redirects, authentication retries and cookies are handled behind the transfer.

#include "qel_part_http/auth.hpp"
#include "qel_part_http/cookies.hpp"
#include "qel_part_http/hooks.hpp"
#include "qel_part_http/transport.hpp"
#include "qel_part_http/types.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace qel_part_http {

class Exchange;
class Client;

// Asks for another poll; may be called from any thread.
using Waker = std::function<void()>;

class BodyStream {
public:
    struct End {};
    using Chunk = std::variant<Bytes, End, Error>;

    explicit BodyStream(std::shared_ptr<Exchange> exchange);
    BodyStream(BodyStream&& other) noexcept;
    BodyStream& operator=(BodyStream&& other) noexcept;
    BodyStream(const BodyStream&) = delete;
    BodyStream& operator=(const BodyStream&) = delete;
    // Cancels the exchange unless the body was read to its end.
    ~BodyStream();

    // Nothing while pending (the waker is kept); after the end or an error, the end again.
    std::optional<Chunk> poll_chunk(const Waker& waker);
    std::optional<Metrics> metrics() const;
    void cancel();

private:
    std::shared_ptr<Exchange> exchange_;
    bool done_ = false;
};

struct Head {
    std::optional<std::uint64_t> content_length;
    Headers headers;
    std::string url;
    std::uint16_t status = 0;
    BodyStream body;
};

class Transfer {
public:
    struct Channel;
    Transfer(std::shared_ptr<Exchange> exchange, std::shared_ptr<Channel> channel);
    Transfer(Transfer&&) noexcept = default;
    Transfer& operator=(Transfer&&) noexcept = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    // Cancels the exchange unless the head was handed out.
    ~Transfer();

    // Nothing while pending (the waker is kept). Once the head or an error was handed out, later
    // polls answer `Cancelled`.
    std::optional<std::expected<Head, Error>> poll_head(const Waker& waker);

private:
    std::shared_ptr<Exchange> exchange_;
    std::shared_ptr<Channel> channel_;
    bool head_received_ = false;
};

// The per-transfer copy of a client that an exchange and request preparation work from.
struct ClientSnapshot {
    Headers default_headers;
    std::vector<CertificatePin> pins;
    std::optional<ClientIdentity> identity;
    RedirectPolicy redirect_policy;
    Duration timeout = std::chrono::seconds(30);
    Duration hook_timeout = std::chrono::seconds(120);
    std::optional<Duration> deadline;
    RedirectHook redirect_hook;
    ChallengeHook challenge_hook;
    TrustHook trust_hook;
    std::shared_ptr<CookieJar> jar;
    std::shared_ptr<CredentialStore> credentials = std::make_shared<CredentialStore>();
    std::shared_ptr<Transport> transport;
    TransportCapabilities capabilities;
    // Set for a simulated transfer: its timers run on the simulation's clock.
    std::shared_ptr<TimerService> timers;
};

struct ClientConfig {
    struct Automatic {};
    struct Disabled {};
    using Cookies = std::variant<Automatic, std::shared_ptr<CookieJar>, Disabled>;

    // A transport of the client's own: no network is consulted.
    std::shared_ptr<Transport> transport;
    // Absent: the process-wide default network.
    std::shared_ptr<Network> network;
    Cookies cookies = std::make_shared<CookieJar>();
    Headers default_headers;
    std::vector<CertificatePin> pins;
    std::optional<ClientIdentity> identity;
    RedirectPolicy redirect_policy;
    Duration timeout = std::chrono::seconds(30);
    Duration hook_timeout = std::chrono::seconds(120);
    std::optional<Duration> deadline;
    RedirectHook redirect_hook;
    ChallengeHook challenge_hook;
    TrustHook trust_hook;

    // Never fails: capabilities a transfer needs but its transport lacks fail that transfer.
    std::shared_ptr<const Client> build() const;
};

class Client : public std::enable_shared_from_this<Client> {
public:
    // The process-wide client: no cookies, default network, built on first use.
    static std::shared_ptr<const Client> shared();

    Transfer send(Request request) const;

    // The jar attached to the client (none when cookies are disabled).
    const std::shared_ptr<CookieJar>& cookie_jar() const { return base_.jar; }
    const std::shared_ptr<CredentialStore>& credentials() const { return base_.credentials; }
    const TransportCapabilities& capabilities() const { return base_.capabilities; }

private:
    friend struct ClientConfig;
    Client() = default;
    ClientSnapshot snapshot_for(const Request& request) const;

    ClientSnapshot base_;
    TransportSettings settings_;
    bool automatic_cookies_ = false;
    std::shared_ptr<CookieJar> spare_jar_ = std::make_shared<CookieJar>();
    std::shared_ptr<Network> network_;
    std::shared_ptr<TransportCache> cache_ = std::make_shared<TransportCache>();
};

// The SHA-256 digest of a DER certificate's SubjectPublicKeyInfo; nothing when the certificate
// does not have the expected structure.
std::optional<std::array<std::uint8_t, 32>> spki_pin(std::span<const std::uint8_t> certificate);

// The request that follows a redirect: method, body and headers rewritten for 301/302 after POST
// and 303, credentials dropped when the origin changes.
Request redirect_request(const Request& request, std::uint16_t status, const Url& old_url, const Url& new_url);

}  // namespace qel_part_http
