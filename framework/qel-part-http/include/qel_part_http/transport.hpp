#pragma once
// The transport interface that carries every exchange and WebSocket, its events and handles, the
// network environment that clients share (simulation, transport factory, activity log), the rule
// that picks a transport for each transfer, and the recording wrapper that logs what went out.

#include "qel_part_http/hooks.hpp"
#include "qel_part_http/types.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qel_part_http {

namespace simulation {
class Simulation;
}

// Fifteen flags; the named ones are read by the client, the others are carried as they are.
struct TransportCapabilities {
    std::array<bool, 15> flags{};

    static constexpr std::size_t kReportsUploadProgress = 2;
    static constexpr std::size_t kSurfacesRedirects = 3;
    static constexpr std::size_t kHandlesStandardAuth = 4;
    static constexpr std::size_t kSurfacesServerTrust = 6;
    static constexpr std::size_t kClientIdentity = 7;
    static constexpr std::size_t kKeepsOwnCookies = 8;

    bool reports_upload_progress() const { return flags[kReportsUploadProgress]; }
    bool surfaces_redirects() const { return flags[kSurfacesRedirects]; }
    bool handles_standard_auth() const { return flags[kHandlesStandardAuth]; }
    bool surfaces_server_trust() const { return flags[kSurfacesServerTrust]; }
    bool client_identity() const { return flags[kClientIdentity]; }
    bool keeps_own_cookies() const { return flags[kKeepsOwnCookies]; }

    static TransportCapabilities with(std::initializer_list<std::size_t> set) {
        TransportCapabilities capabilities;
        for (std::size_t index : set) capabilities.flags.at(index) = true;
        return capabilities;
    }
    friend bool operator==(const TransportCapabilities&, const TransportCapabilities&) = default;
};

// Whether the network path is expensive or constrained; none when the transport cannot tell.
struct PathStatus {
    std::optional<bool> expensive;
    std::optional<bool> constrained;
};

enum class ChallengeKind : std::uint8_t { Credential = 0, ServerTrust = 1 };

struct ChallengeEvent {
    ChallengeKind kind = ChallengeKind::Credential;
    std::uint64_t id = 0;
    // Credential: the authentication method (Other is not for the hook) and the protection space.
    enum class Method : std::uint8_t { Default = 0, Basic = 1, Digest = 2, Other = 3 };
    Method method = Method::Default;
    std::string host;
    std::uint16_t port = 0;
    std::optional<std::string> realm;
    bool proxy = false;
    // Server trust: the chain (DER) and whether the transport's own evaluation accepted it.
    std::vector<Bytes> certificates;
    bool accepted = false;
};

struct HttpEvent {
    struct Head {
        std::uint16_t status = 0;
        Headers headers;
        std::string url;
        std::optional<std::uint64_t> content_length;
    };
    struct Body {
        Bytes bytes;
    };
    struct UploadProgress {
        std::optional<std::uint64_t> total;
        std::uint64_t sent = 0;
    };
    struct Metrics {
        qel_part_http::Metrics metrics;
    };
    struct End {};
    struct Failed {
        Error error;
    };
    std::variant<Head, Body, UploadProgress, ChallengeEvent, Metrics, End, Failed> value;
};

struct WsMessage {
    struct Text {
        std::string text;
    };
    struct Binary {
        Bytes bytes;
    };
    std::variant<Text, Binary> value;
    std::size_t payload_length() const;
};

struct WsEvent {
    struct Opened {
        std::optional<std::string> protocol;
    };
    struct Message {
        WsMessage message;
    };
    struct Closed {
        std::uint16_t code = 0;
        std::string reason;
    };
    struct Failed {
        Error error;
    };
    std::variant<Opened, Message, Closed, Failed> value;
};

// Sinks may be called from any thread, one event at a time.
using HttpSink = std::shared_ptr<const std::function<void(HttpEvent)>>;
using WsSink = std::shared_ptr<const std::function<void(WsEvent)>>;
using WsCompletion = std::move_only_function<void(std::expected<void, Error>)>;

class HttpHandle {
public:
    virtual ~HttpHandle() = default;
    // Adds delivery credits (saturating); a transport holds `Body` events back at 0.
    virtual void grant(std::uint32_t count) = 0;
    virtual void answer(std::uint64_t challenge_id, ChallengeAnswer answer) = 0;
    virtual void cancel() = 0;
};

class WsHandle {
public:
    virtual ~WsHandle() = default;
    virtual void send(WsMessage message, WsCompletion completion) = 0;
    // Completes when everything sent so far has gone out, where a transport can tell.
    virtual void flush(WsCompletion completion) = 0;
    virtual void close(std::uint16_t code, std::string_view reason) = 0;
    virtual void grant(std::uint32_t count) = 0;
};

class Transport {
public:
    virtual ~Transport() = default;
    virtual PathStatus path_status() = 0;
    virtual TransportCapabilities capabilities() = 0;
    virtual std::shared_ptr<HttpHandle> start_http(WireRequest request, HttpSink sink) = 0;
    virtual std::shared_ptr<WsHandle> start_websocket(WireRequest request, WsSink sink) = 0;
    virtual std::vector<std::string> active_tasks() { return {}; }
    virtual void network_changed() {}
    virtual void memory_warning() {}
};

// A clock with timers. `now` is monotonic.
class TimerService {
public:
    virtual ~TimerService() = default;
    virtual Duration now() = 0;
    virtual void schedule(Duration delay, std::move_only_function<void()> callback) = 0;
};

struct ClientIdentity {
    std::string password;
    SharedBytes pkcs12;
};

struct RedirectPolicy {
    // Absent: redirects are not followed.
    std::optional<std::uint32_t> follow_max = 10;
};

struct TransportSettings {
    std::optional<ClientIdentity> identity;
    std::optional<Duration> total_timeout;
    RedirectPolicy redirect_policy;
    Duration timeout = std::chrono::seconds(30);
    std::uint64_t memory_limit = 8388608;
    std::uint64_t disk_limit = 67108864;
    bool shares_connections = true;
    bool keeps_cookies = false;
    bool has_challenge_hook = false;
    bool has_trust_checks = false;
};

using TransportFactory = std::shared_ptr<const std::function<std::shared_ptr<Transport>(const TransportSettings&)>>;

struct ActivityCounters {
    std::uint64_t started = 0;
    std::uint64_t in_flight = 0;
    std::uint64_t succeeded = 0;
    std::uint64_t failed = 0;
    std::uint64_t bytes_sent = 0;
    std::uint64_t bytes_received = 0;
    std::uint64_t simulated_bytes_sent = 0;
    std::uint64_t simulated_bytes_received = 0;
    friend bool operator==(const ActivityCounters&, const ActivityCounters&) = default;
};

class ActivityLog;

class ActivityEntry {
public:
    struct Snapshot {
        std::string method;
        std::string url;
        std::optional<std::string> error;
        ActivityCounters counters;
        Duration duration{};
        std::uint64_t sequence = 0;
        bool simulated = false;
        Duration started_at{};
        bool finished = false;
    };

    ActivityEntry(std::string method, std::string url, bool simulated, std::vector<std::shared_ptr<ActivityLog>> logs);
    Snapshot snapshot() const;
    void add_bytes(std::uint64_t sent, std::uint64_t received);
    // Bytes sent so far by this entry.
    std::uint64_t bytes_sent() const;
    void finish(std::optional<std::string> error);

private:
    mutable std::mutex mutex_;
    Snapshot state_;
    std::vector<std::shared_ptr<ActivityLog>> logs_;
};

class ActivityLog {
public:
    static constexpr std::size_t kCapacity = 256;
    ActivityLog();
    std::vector<std::shared_ptr<ActivityEntry>> entries() const;
    ActivityCounters counters() const;

private:
    friend class ActivityEntry;
    friend std::shared_ptr<ActivityEntry> begin_activity(std::string, std::string, bool,
                                                         std::vector<std::shared_ptr<ActivityLog>>);
    mutable std::mutex mutex_;
    std::deque<std::shared_ptr<ActivityEntry>> entries_;
    Duration created_at_;
    ActivityCounters counters_;
};

// The process-wide log every recording also writes to.
std::shared_ptr<ActivityLog> process_activity_log();
std::shared_ptr<ActivityEntry> begin_activity(std::string method, std::string url, bool simulated,
                                              std::vector<std::shared_ptr<ActivityLog>> logs);

// Per-client cache of the real transport.
struct TransportCache {
    std::mutex mutex;
    std::uint64_t generation = 0;
    std::shared_ptr<Transport> transport;
};

class Network {
public:
    static std::shared_ptr<Network> make();
    // The process-wide default, made on first use.
    static std::shared_ptr<Network> shared_default();

    const std::shared_ptr<ActivityLog>& activity() const { return activity_; }

    // Installing or removing a simulation takes effect at the next transfer.
    void set_simulation(std::shared_ptr<simulation::Simulation> simulation);
    std::shared_ptr<simulation::Simulation> simulation() const;
    // A new factory takes effect through a new generation, so cached transports are rebuilt.
    void set_factory(TransportFactory factory);
    std::uint64_t generation() const;

    std::pair<TransportFactory, std::uint64_t> factory_and_generation() const;

private:
    std::shared_ptr<ActivityLog> activity_ = std::make_shared<ActivityLog>();
    mutable std::mutex mutex_;
    TransportFactory factory_;
    std::uint64_t generation_ = 0;
    std::shared_ptr<simulation::Simulation> simulation_;
};

class RecordingTransport final : public Transport {
public:
    RecordingTransport(std::shared_ptr<Transport> inner, std::shared_ptr<ActivityLog> log, bool simulated);
    PathStatus path_status() override { return inner_->path_status(); }
    TransportCapabilities capabilities() override { return inner_->capabilities(); }
    std::shared_ptr<HttpHandle> start_http(WireRequest request, HttpSink sink) override;
    std::shared_ptr<WsHandle> start_websocket(WireRequest request, WsSink sink) override;
    std::vector<std::string> active_tasks() override { return inner_->active_tasks(); }
    void network_changed() override { inner_->network_changed(); }
    void memory_warning() override { inner_->memory_warning(); }

    bool simulated() const { return simulated_; }
    const std::shared_ptr<Transport>& inner() const { return inner_; }

private:
    std::shared_ptr<Transport> inner_;
    std::shared_ptr<ActivityLog> log_;
    bool simulated_;
};

struct TransportChoice {
    std::shared_ptr<RecordingTransport> transport;
    std::shared_ptr<TimerService> timers;
};

// The real transport of a client: the cached one while the network's generation holds, else a
// new one from the factory or the libcurl transport.
std::shared_ptr<Transport> client_transport(Network& network, const TransportSettings& settings, TransportCache& cache);
TransportChoice select_transport(Network& network, const TransportSettings& settings, TransportCache& cache,
                                 std::string_view method, std::string_view url);

// Measured from one process-wide starting point.
Duration monotonic_now();

}  // namespace qel_part_http
