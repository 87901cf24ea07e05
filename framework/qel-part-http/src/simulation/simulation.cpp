#include "qel_part_http/simulation.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/core.h>

#include "qel_async/timers.hpp"

namespace qel_part_http::simulation {

namespace {

const char* const kSimulatedFailure = "simulated connection failure";

class RealTimeClock final : public TimerService {
public:
    Duration now() override { return monotonic_now(); }
    void schedule(Duration delay, std::move_only_function<void()> callback) override {
        qel_async::register_timer(delay, std::move(callback));
    }
};

// One simulated HTTP exchange; the handle given to the caller is the transfer itself.
class SimTransfer final : public HttpHandle, public std::enable_shared_from_this<SimTransfer> {
public:
    using Outcome = std::expected<ScriptedResponse, Error>;

    SimTransfer(std::string url, Duration timeout, std::uint64_t upload, std::shared_ptr<Simulation> simulation,
                HttpSink sink, Outcome outcome)
        : url_(std::move(url)),
          timeout_(timeout),
          upload_(upload),
          simulation_(std::move(simulation)),
          sink_(std::move(sink)),
          pending_(std::move(outcome)) {
        last_activity_ = simulation_->clock()->now();
    }

    void schedule_delivery(Duration delay) {
        std::weak_ptr<SimTransfer> weak = weak_from_this();
        simulation_->clock()->schedule(delay, [weak] {
            if (auto self = weak.lock()) self->deliver();
        });
    }

    void schedule_timeout_check(Duration delay) {
        std::weak_ptr<SimTransfer> weak = weak_from_this();
        simulation_->clock()->schedule(delay, [weak] {
            if (auto self = weak.lock()) self->check_timeout();
        });
    }

    void grant(std::uint32_t count) override {
        {
            std::lock_guard lock(mutex_);
            credits_ = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(std::uint64_t{credits_} + count, std::numeric_limits<std::uint32_t>::max()));
        }
        pump();
    }
    void answer(std::uint64_t, ChallengeAnswer) override {}
    void cancel() override { fail(Error::cancelled()); }

    void fail(Error error) {
        {
            std::lock_guard lock(mutex_);
            if (finished_) return;
            finished_ = true;
            queue_.clear();
            pending_.reset();
        }
        (*sink_)(HttpEvent{HttpEvent::Failed{std::move(error)}});
    }

private:
    void deliver() {
        {
            std::lock_guard lock(mutex_);
            if (finished_) return;
        }
        if (simulation_->offline()) {
            fail(Error::io(kSimulatedFailure));
            return;
        }
        if (simulation_->stalled()) {
            schedule_delivery(std::chrono::milliseconds(10));
            return;
        }
        std::optional<HttpEvent> event;
        bool progress = false;
        {
            std::lock_guard lock(mutex_);
            delivery_scheduled_ = false;
            if (pending_) {
                Outcome outcome = std::move(*pending_);
                pending_.reset();
                if (!outcome) {
                    finished_ = true;
                    event = HttpEvent{HttpEvent::Failed{std::move(outcome.error())}};
                } else if (outcome->drop_after == 0u) {
                    finished_ = true;
                    event = HttpEvent{HttpEvent::Failed{Error::io(kSimulatedFailure)}};
                } else {
                    std::uint64_t length = 0;
                    for (Bytes& chunk : outcome->chunks) {
                        length += chunk.size();
                        queue_.push_back(std::move(chunk));
                    }
                    drop_after_ = outcome->drop_after;
                    head_delivered_ = true;
                    progress = upload_ > 0;
                    event = HttpEvent{HttpEvent::Head{outcome->status, std::move(outcome->headers), url_, length}};
                }
            } else if (head_delivered_ && drop_after_ && *drop_after_ == delivered_) {
                finished_ = true;
                queue_.clear();
                event = HttpEvent{HttpEvent::Failed{Error::io(kSimulatedFailure)}};
            } else if (!queue_.empty()) {
                if (credits_ == 0) return;
                credits_ -= 1;
                delivered_ += 1;
                event = HttpEvent{HttpEvent::Body{std::move(queue_.front())}};
                queue_.pop_front();
            } else {
                finished_ = true;
                event = HttpEvent{HttpEvent::End{}};
            }
        }
        if (progress) (*sink_)(HttpEvent{HttpEvent::UploadProgress{upload_, upload_}});
        {
            std::lock_guard lock(mutex_);
            last_activity_ = simulation_->clock()->now();
        }
        (*sink_)(std::move(*event));
        pump();
    }

    void pump() {
        std::uint64_t front = 0;
        {
            std::lock_guard lock(mutex_);
            if (finished_ || delivery_scheduled_ || !head_delivered_) return;
            if (!queue_.empty() && credits_ == 0) return;
            delivery_scheduled_ = true;
            front = queue_.empty() ? 0 : queue_.front().size();
        }
        schedule_delivery(simulation_->transfer_time(front));
    }

    void check_timeout() {
        Duration idle{};
        {
            std::lock_guard lock(mutex_);
            if (finished_) return;
            Duration now = simulation_->clock()->now();
            idle = now > last_activity_ ? now - last_activity_ : Duration::zero();
        }
        if (idle >= timeout_) {
            fail(Error::timeout());
        } else {
            schedule_timeout_check(timeout_ - idle);
        }
    }

    std::string url_;
    Duration timeout_;
    std::uint64_t upload_;
    std::shared_ptr<Simulation> simulation_;
    HttpSink sink_;
    std::mutex mutex_;
    std::optional<Outcome> pending_;
    std::deque<Bytes> queue_;
    std::optional<std::uint64_t> drop_after_;
    std::uint64_t delivered_ = 0;
    std::uint32_t credits_ = 0;
    Duration last_activity_{};
    bool head_delivered_ = false;
    bool finished_ = false;
    bool delivery_scheduled_ = true;
};

class SimWebSocket final : public WsHandle, public std::enable_shared_from_this<SimWebSocket> {
public:
    static constexpr std::size_t kQueueLimit = 64;

    SimWebSocket(std::string url, std::shared_ptr<Simulation> simulation, WsSink sink, WsHandler handler,
                 bool decision_failed, std::optional<std::string> protocol, Duration deadline)
        : url_(std::move(url)),
          simulation_(std::move(simulation)),
          sink_(std::move(sink)),
          handler_(std::move(handler)),
          decision_failed_(decision_failed),
          protocol_(std::move(protocol)),
          deadline_(deadline) {}

    void schedule_open(Duration delay) {
        std::weak_ptr<SimWebSocket> weak = weak_from_this();
        simulation_->clock()->schedule(delay, [weak] {
            if (auto self = weak.lock()) self->open();
        });
    }

    void send(WsMessage message, WsCompletion completion) override {
        if (closed()) {
            if (completion) completion(std::unexpected(Error::cancelled()));
            return;
        }
        if (simulation_->decide_failure("WS-SEND", url_)) {
            fail(Error::io(kSimulatedFailure));
            if (completion) completion(std::unexpected(Error::io(kSimulatedFailure)));
            return;
        }
        if (!handler_) {
            fail(Error::unsupported());
            if (completion) completion(std::unexpected(Error::unsupported()));
            return;
        }
        std::expected<WsReaction, Error> reaction = (*handler_)(message);
        if (!reaction) {
            fail(reaction.error());
            if (completion) completion(std::unexpected(reaction.error()));
            return;
        }
        if (auto* reply = std::get_if<WsReaction::Reply>(&reaction->value)) {
            bool full = false;
            {
                std::lock_guard lock(mutex_);
                full = queue_.size() >= kQueueLimit;
                if (!full) queue_.push_back(std::move(reply->message));
            }
            if (full) {
                if (completion) completion(std::unexpected(Error::io("simulated WebSocket queue full")));
                return;
            }
            if (completion) completion({});
            pump();
            return;
        }
        const auto& close_reaction = std::get<WsReaction::Close>(reaction->value);
        close(close_reaction.code, close_reaction.reason);
        if (completion) completion({});
    }

    void flush(WsCompletion completion) override {
        if (!completion) return;
        if (closed())
            completion(std::unexpected(Error::cancelled()));
        else
            completion({});
    }

    void close(std::uint16_t code, std::string_view reason) override {
        {
            std::lock_guard lock(mutex_);
            if (closed_) return;
            closed_ = true;
            queue_.clear();
        }
        (*sink_)(WsEvent{WsEvent::Closed{code, std::string(reason)}});
    }

    void grant(std::uint32_t count) override {
        {
            std::lock_guard lock(mutex_);
            credits_ = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(std::uint64_t{credits_} + count, std::numeric_limits<std::uint32_t>::max()));
        }
        pump();
    }

    void fail(Error error) {
        {
            std::lock_guard lock(mutex_);
            if (closed_) return;
            closed_ = true;
            queue_.clear();
        }
        (*sink_)(WsEvent{WsEvent::Failed{std::move(error)}});
    }

private:
    bool closed() {
        std::lock_guard lock(mutex_);
        return closed_;
    }

    void open() {
        if (closed()) return;
        bool stalled = simulation_->stalled();
        bool offline = simulation_->offline();
        if (simulation_->clock()->now() >= deadline_) {
            fail(Error::timeout());
            return;
        }
        if (offline || decision_failed_ || !handler_) {
            fail(Error::io(kSimulatedFailure));
            return;
        }
        if (stalled) {
            schedule_open(std::chrono::milliseconds(10));
            return;
        }
        (*sink_)(WsEvent{WsEvent::Opened{protocol_}});
    }

    void pump() {
        std::size_t front = 0;
        {
            std::lock_guard lock(mutex_);
            if (closed_ || delivery_scheduled_ || credits_ == 0 || queue_.empty()) return;
            delivery_scheduled_ = true;
            front = queue_.front().payload_length();
        }
        std::weak_ptr<SimWebSocket> weak = weak_from_this();
        simulation_->clock()->schedule(simulation_->transfer_time(front), [weak] {
            if (auto self = weak.lock()) self->deliver();
        });
    }

    void deliver() {
        if (simulation_->offline()) {
            fail(Error::io(kSimulatedFailure));
            return;
        }
        if (simulation_->stalled()) {
            std::weak_ptr<SimWebSocket> weak = weak_from_this();
            simulation_->clock()->schedule(std::chrono::milliseconds(10), [weak] {
                if (auto self = weak.lock()) self->deliver();
            });
            return;
        }
        std::optional<WsMessage> message;
        {
            std::lock_guard lock(mutex_);
            delivery_scheduled_ = false;
            if (closed_ || credits_ == 0 || queue_.empty()) return;
            credits_ -= 1;
            message = std::move(queue_.front());
            queue_.pop_front();
        }
        (*sink_)(WsEvent{WsEvent::Message{std::move(*message)}});
        pump();
    }

    std::string url_;
    std::shared_ptr<Simulation> simulation_;
    WsSink sink_;
    WsHandler handler_;
    bool decision_failed_;
    std::optional<std::string> protocol_;
    Duration deadline_;
    std::mutex mutex_;
    std::deque<WsMessage> queue_;
    std::uint32_t credits_ = 0;
    bool closed_ = false;
    bool delivery_scheduled_ = false;
};

}  // namespace

Duration ManualClock::now() {
    std::lock_guard lock(mutex_);
    return now_;
}

void ManualClock::schedule(Duration delay, std::move_only_function<void()> callback) {
    std::lock_guard lock(mutex_);
    timers_.push_back(Timer{now_ + std::max(delay, Duration::zero()), next_order_++, std::move(callback)});
}

void ManualClock::advance(Duration step) {
    Duration target;
    {
        std::lock_guard lock(mutex_);
        target = now_ + step;
    }
    for (;;) {
        std::move_only_function<void()> callback;
        {
            std::lock_guard lock(mutex_);
            auto next = std::ranges::min_element(timers_, [](const Timer& a, const Timer& b) {
                return std::tie(a.deadline, a.order) < std::tie(b.deadline, b.order);
            });
            if (next == timers_.end() || next->deadline > target) {
                now_ = target;
                return;
            }
            now_ = std::max(now_, next->deadline);
            callback = std::move(next->callback);
            timers_.erase(next);
        }
        callback();
    }
}

std::size_t ManualClock::pending() const {
    std::lock_guard lock(mutex_);
    return timers_.size();
}

std::shared_ptr<TimerService> real_time_clock() { return std::make_shared<RealTimeClock>(); }

std::shared_ptr<Simulation> Simulation::make(std::shared_ptr<TimerService> clock) {
    return std::shared_ptr<Simulation>(new Simulation(std::move(clock)));
}

void Simulation::set_bandwidth(std::optional<std::uint64_t> bytes_per_second) {
    std::lock_guard lock(mutex_);
    bandwidth_ = bytes_per_second;
}
void Simulation::set_latency(Duration latency) {
    std::lock_guard lock(mutex_);
    latency_ = latency;
}
void Simulation::set_failure_rate(double rate) {
    std::lock_guard lock(mutex_);
    failure_rate_ = rate;
}
void Simulation::set_seed(std::uint64_t seed) {
    std::lock_guard lock(mutex_);
    seed_ = seed;
}
void Simulation::set_path_status(PathStatus status) {
    std::lock_guard lock(mutex_);
    path_status_ = status;
}
void Simulation::set_stalled(bool stalled) {
    std::lock_guard lock(mutex_);
    stalled_ = stalled;
}
void Simulation::set_offline(bool offline) {
    std::lock_guard lock(mutex_);
    offline_ = offline;
}
void Simulation::set_intercept_all(bool intercept_all) {
    std::lock_guard lock(mutex_);
    intercept_all_ = intercept_all;
}
void Simulation::add_route(Route route) {
    std::lock_guard lock(mutex_);
    routes_.push_back(std::move(route));
}
void Simulation::add_ws_route(WsRoute route) {
    std::lock_guard lock(mutex_);
    ws_routes_.push_back(std::move(route));
}
std::vector<RequestRecord> Simulation::request_log() const {
    std::lock_guard lock(mutex_);
    return {log_.begin(), log_.end()};
}
bool Simulation::stalled() const {
    std::lock_guard lock(mutex_);
    return stalled_;
}
bool Simulation::offline() const {
    std::lock_guard lock(mutex_);
    return offline_;
}

bool Simulation::accepts(std::string_view method, std::string_view url) {
    std::vector<Matcher> matchers;
    {
        std::lock_guard lock(mutex_);
        if (intercept_all_) return true;
        for (const Route& route : routes_) matchers.push_back(route.matcher);
        for (const WsRoute& route : ws_routes_) matchers.push_back(route.matcher);
    }
    return std::ranges::any_of(matchers, [&](const Matcher& matcher) { return (*matcher)(method, url); });
}

bool Simulation::decide_failure(std::string_view method, std::string_view url) {
    std::lock_guard lock(mutex_);
    std::string key = fmt::format("{} {}", method, url);
    std::uint64_t attempt = ++attempts_[key];
    bool failed = offline_;
    if (!failed) {
        std::uint64_t h = 0xcbf29ce484222325ull;
        for (unsigned char byte : key) {
            h ^= byte;
            h *= 0x100000001b3ull;
        }
        h = h ^ (0x9e3779b97f4a7c15ull * attempt) ^ seed_;
        std::uint64_t z = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z = z ^ (z >> 31);
        double u = static_cast<double>(z >> 11) * 0x1.0p-53;
        failed = failure_rate_ > u;
    }
    log_.push_back(RequestRecord{std::string(method), std::string(url), attempt, failed});
    if (log_.size() > 256) log_.pop_front();
    return failed;
}

Duration Simulation::transfer_time(std::uint64_t bytes) {
    std::optional<std::uint64_t> bandwidth;
    {
        std::lock_guard lock(mutex_);
        bandwidth = bandwidth_;
    }
    if (!bandwidth) return Duration::zero();
    double seconds = static_cast<double>(bytes) / static_cast<double>(std::max<std::uint64_t>(*bandwidth, 1));
    double nanos = std::round(seconds * 1e9);
    if (!(nanos < 9.2e18)) return Duration::max();
    return Duration(static_cast<std::int64_t>(nanos));
}

PathStatus Simulation::path_status() {
    std::lock_guard lock(mutex_);
    return path_status_;
}

TransportCapabilities Simulation::capabilities() { return TransportCapabilities::with({0, 1, 2, 3, 11, 12, 13}); }

std::shared_ptr<HttpHandle> Simulation::start_http(WireRequest request, HttpSink sink) {
    bool failed = decide_failure(request.method, request.url);
    std::uint64_t upload = wire_body_length(request.body);
    std::vector<Route> routes;
    Duration latency;
    {
        std::lock_guard lock(mutex_);
        routes = routes_;
        latency = latency_;
    }
    SimTransfer::Outcome outcome = std::unexpected(Error::io(kSimulatedFailure));
    if (!failed) {
        outcome = std::unexpected(Error::io(fmt::format("unexpected HTTP request: {}", request.url)));
        for (const Route& route : routes) {
            if ((*route.matcher)(request.method, request.url)) {
                outcome = (*route.responder)(request);
                break;
            }
        }
        if (outcome && (request.method == "HEAD" || outcome->status == 204 || outcome->status == 304)) {
            outcome->chunks.clear();
        }
    }
    Duration delay = latency + transfer_time(upload) + (outcome ? outcome->delay : Duration::zero());
    auto transfer = std::make_shared<SimTransfer>(request.url, request.timeout, upload, shared_from_this(),
                                                  std::move(sink), std::move(outcome));
    transfer->schedule_delivery(delay);
    transfer->schedule_timeout_check(request.timeout);
    return transfer;
}

std::shared_ptr<WsHandle> Simulation::start_websocket(WireRequest request, WsSink sink) {
    std::vector<WsRoute> routes;
    Duration latency;
    {
        std::lock_guard lock(mutex_);
        routes = ws_routes_;
        latency = latency_;
    }
    WsHandler handler;
    for (const WsRoute& route : routes) {
        if ((*route.matcher)(request.method, request.url)) {
            handler = route.handler;
            break;
        }
    }
    bool failed = decide_failure(request.method, request.url);
    std::optional<std::string> protocol;
    if (!request.subprotocols.empty()) protocol = request.subprotocols.front();
    Duration deadline = clock_->now() + request.timeout;
    auto socket = std::make_shared<SimWebSocket>(request.url, shared_from_this(), std::move(sink), std::move(handler),
                                                 failed, std::move(protocol), deadline);
    socket->schedule_open(latency);
    return socket;
}

Matcher match_exact(std::string method, std::string url) {
    return std::make_shared<const std::function<bool(std::string_view, std::string_view)>>(
        [method = std::move(method), url = std::move(url)](std::string_view m, std::string_view u) {
            return (method.empty() || m == method) && u == url;
        });
}

}  // namespace qel_part_http::simulation
