#pragma once
// A scripted stand-in for the network. Installed in a `Network`, it answers the requests its
// routes match (or all of them) from scripts, after a latency and a bandwidth delay measured on a
// clock of its own, and can inject seeded failures, stall deliveries, go offline, report the
// network path as expensive or constrained, and play WebSocket peers.

#include "qel_part_http/transport.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qel_part_http::simulation {

struct ScriptedResponse {
    std::uint16_t status = 200;
    Headers headers;
    std::vector<Bytes> chunks;
    // Added before the head.
    Duration delay{};
    // The connection fails after this many body chunks; 0 fails it before the head.
    std::optional<std::uint64_t> drop_after;
};

struct WsReaction {
    struct Reply {
        WsMessage message;
    };
    struct Close {
        std::uint16_t code = 1000;
        std::string reason;
    };
    std::variant<Reply, Close> value;
};

using Matcher = std::shared_ptr<const std::function<bool(std::string_view method, std::string_view url)>>;
using RouteResponder = std::shared_ptr<const std::function<std::expected<ScriptedResponse, Error>(const WireRequest&)>>;
using WsHandler = std::shared_ptr<const std::function<std::expected<WsReaction, Error>(const WsMessage&)>>;

struct Route {
    Matcher matcher;
    RouteResponder responder;
};

struct WsRoute {
    Matcher matcher;
    WsHandler handler;
};

struct RequestRecord {
    std::string method;
    std::string url;
    std::uint64_t attempt = 0;
    bool failed = false;
    friend bool operator==(const RequestRecord&, const RequestRecord&) = default;
};

// A virtual clock that tests and automated runs move by hand: callbacks run inside `advance`,
// in deadline order, on the advancing thread.
class ManualClock final : public TimerService {
public:
    Duration now() override;
    void schedule(Duration delay, std::move_only_function<void()> callback) override;
    // Moves time forward by `step`, running every callback that falls due on the way (including
    // those they schedule).
    void advance(Duration step);
    // Runs the callbacks due now.
    void run_due() { advance(Duration::zero()); }
    std::size_t pending() const;

private:
    struct Timer {
        Duration deadline;
        std::uint64_t order;
        std::move_only_function<void()> callback;
    };
    mutable std::mutex mutex_;
    Duration now_{};
    std::uint64_t next_order_ = 0;
    std::vector<Timer> timers_;
};

// A clock following real time, its timers on the process timer thread.
std::shared_ptr<TimerService> real_time_clock();

class Simulation final : public Transport, public std::enable_shared_from_this<Simulation> {
public:
    static std::shared_ptr<Simulation> make(std::shared_ptr<TimerService> clock);

    const std::shared_ptr<TimerService>& clock() const { return clock_; }

    void set_bandwidth(std::optional<std::uint64_t> bytes_per_second);
    void set_latency(Duration latency);
    void set_failure_rate(double rate);
    void set_seed(std::uint64_t seed);
    void set_path_status(PathStatus status);
    void set_stalled(bool stalled);
    void set_offline(bool offline);
    void set_intercept_all(bool intercept_all);
    void add_route(Route route);
    void add_ws_route(WsRoute route);
    std::vector<RequestRecord> request_log() const;

    bool accepts(std::string_view method, std::string_view url);
    // Counts an attempt of (method, URL) and answers whether it fails.
    bool decide_failure(std::string_view method, std::string_view url);
    Duration transfer_time(std::uint64_t bytes);
    bool stalled() const;
    bool offline() const;

    PathStatus path_status() override;
    TransportCapabilities capabilities() override;
    std::shared_ptr<HttpHandle> start_http(WireRequest request, HttpSink sink) override;
    std::shared_ptr<WsHandle> start_websocket(WireRequest request, WsSink sink) override;

private:
    explicit Simulation(std::shared_ptr<TimerService> clock) : clock_(std::move(clock)) {}

    std::shared_ptr<TimerService> clock_;
    mutable std::mutex mutex_;
    std::optional<std::uint64_t> bandwidth_;
    Duration latency_{};
    double failure_rate_ = 0.0;
    std::uint64_t seed_ = 0;
    PathStatus path_status_{};
    bool stalled_ = false;
    bool offline_ = false;
    std::vector<Route> routes_;
    std::vector<WsRoute> ws_routes_;
    std::deque<RequestRecord> log_;
    std::map<std::string, std::uint64_t, std::less<>> attempts_;
    bool intercept_all_ = false;
};

// Convenience for scripts: a matcher for one method (empty for any) and an exact URL.
Matcher match_exact(std::string method, std::string url);

}  // namespace qel_part_http::simulation
