#include "qel_part_http/transport.hpp"

#include <atomic>

#include "qel_part_http/linux.hpp"
#include "qel_part_http/simulation.hpp"

namespace qel_part_http {

namespace {

std::atomic<std::uint64_t> g_activity_sequence{0};

class RecordingHttpHandle final : public HttpHandle {
public:
    RecordingHttpHandle(std::shared_ptr<HttpHandle> inner, std::shared_ptr<ActivityEntry> entry)
        : inner_(std::move(inner)), entry_(std::move(entry)) {}
    void grant(std::uint32_t count) override { inner_->grant(count); }
    void answer(std::uint64_t id, ChallengeAnswer answer) override { inner_->answer(id, std::move(answer)); }
    void cancel() override {
        entry_->finish("cancelled");
        inner_->cancel();
    }

private:
    std::shared_ptr<HttpHandle> inner_;
    std::shared_ptr<ActivityEntry> entry_;
};

class RecordingWsHandle final : public WsHandle {
public:
    RecordingWsHandle(std::shared_ptr<WsHandle> inner, std::shared_ptr<ActivityEntry> entry)
        : inner_(std::move(inner)), entry_(std::move(entry)) {}
    void send(WsMessage message, WsCompletion completion) override {
        std::uint64_t length = message.payload_length();
        inner_->send(std::move(message), [entry = entry_, length, completion = std::move(completion)](
                                             std::expected<void, Error> outcome) mutable {
            if (outcome) entry->add_bytes(length, 0);
            if (completion) completion(std::move(outcome));
        });
    }
    void flush(WsCompletion completion) override { inner_->flush(std::move(completion)); }
    void close(std::uint16_t code, std::string_view reason) override {
        entry_->finish(std::nullopt);
        inner_->close(code, reason);
    }
    void grant(std::uint32_t count) override { inner_->grant(count); }

private:
    std::shared_ptr<WsHandle> inner_;
    std::shared_ptr<ActivityEntry> entry_;
};

}  // namespace

Duration monotonic_now() {
    static const auto start = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration_cast<Duration>(elapsed);
}

std::size_t WsMessage::payload_length() const {
    if (const auto* text = std::get_if<Text>(&value)) return text->text.size();
    return std::get<Binary>(value).bytes.size();
}

ActivityLog::ActivityLog() : created_at_(monotonic_now()) {}

std::vector<std::shared_ptr<ActivityEntry>> ActivityLog::entries() const {
    std::lock_guard lock(mutex_);
    return {entries_.begin(), entries_.end()};
}

ActivityCounters ActivityLog::counters() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

std::shared_ptr<ActivityLog> process_activity_log() {
    static const auto log = std::make_shared<ActivityLog>();
    return log;
}

ActivityEntry::ActivityEntry(std::string method, std::string url, bool simulated,
                             std::vector<std::shared_ptr<ActivityLog>> logs)
    : logs_(std::move(logs)) {
    state_.method = std::move(method);
    state_.url = std::move(url);
    state_.simulated = simulated;
    state_.counters.started = 1;
    state_.counters.in_flight = 1;
    state_.sequence = g_activity_sequence.fetch_add(1);
    state_.started_at = monotonic_now();
}

std::shared_ptr<ActivityEntry> begin_activity(std::string method, std::string url, bool simulated,
                                              std::vector<std::shared_ptr<ActivityLog>> logs) {
    auto entry = std::make_shared<ActivityEntry>(std::move(method), std::move(url), simulated, logs);
    for (const auto& log : logs) {
        std::lock_guard lock(log->mutex_);
        log->counters_.started += 1;
        log->counters_.in_flight += 1;
        log->entries_.push_back(entry);
        if (log->entries_.size() > ActivityLog::kCapacity) log->entries_.pop_front();
    }
    return entry;
}

ActivityEntry::Snapshot ActivityEntry::snapshot() const {
    std::lock_guard lock(mutex_);
    return state_;
}

std::uint64_t ActivityEntry::bytes_sent() const {
    std::lock_guard lock(mutex_);
    return state_.counters.bytes_sent;
}

void ActivityEntry::add_bytes(std::uint64_t sent, std::uint64_t received) {
    std::lock_guard lock(mutex_);
    if (state_.finished) return;
    auto grow = [&](ActivityCounters& counters) {
        counters.bytes_sent += sent;
        counters.bytes_received += received;
        if (state_.simulated) {
            counters.simulated_bytes_sent += sent;
            counters.simulated_bytes_received += received;
        }
    };
    grow(state_.counters);
    for (const auto& log : logs_) {
        std::lock_guard log_lock(log->mutex_);
        grow(log->counters_);
    }
}

void ActivityEntry::finish(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    if (state_.finished) return;
    state_.finished = true;
    Duration now = monotonic_now();
    state_.duration = now > state_.started_at ? now - state_.started_at : Duration::zero();
    bool failed = error.has_value();
    state_.error = std::move(error);
    auto settle = [&](ActivityCounters& counters) {
        if (counters.in_flight > 0) counters.in_flight -= 1;
        (failed ? counters.failed : counters.succeeded) += 1;
    };
    settle(state_.counters);
    for (const auto& log : logs_) {
        std::lock_guard log_lock(log->mutex_);
        settle(log->counters_);
    }
}

std::shared_ptr<Network> Network::make() { return std::shared_ptr<Network>(new Network()); }

std::shared_ptr<Network> Network::shared_default() {
    static const std::shared_ptr<Network> network = make();
    return network;
}

void Network::set_simulation(std::shared_ptr<simulation::Simulation> simulation) {
    std::lock_guard lock(mutex_);
    simulation_ = std::move(simulation);
}

std::shared_ptr<simulation::Simulation> Network::simulation() const {
    std::lock_guard lock(mutex_);
    return simulation_;
}

void Network::set_factory(TransportFactory factory) {
    std::lock_guard lock(mutex_);
    factory_ = std::move(factory);
    generation_ += 1;
}

std::uint64_t Network::generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

std::pair<TransportFactory, std::uint64_t> Network::factory_and_generation() const {
    std::lock_guard lock(mutex_);
    return {factory_, generation_};
}

RecordingTransport::RecordingTransport(std::shared_ptr<Transport> inner, std::shared_ptr<ActivityLog> log,
                                       bool simulated)
    : inner_(std::move(inner)), log_(std::move(log)), simulated_(simulated) {}

std::shared_ptr<HttpHandle> RecordingTransport::start_http(WireRequest request, HttpSink sink) {
    auto entry = begin_activity(request.method, request.url, simulated_, {log_, process_activity_log()});
    std::uint64_t planned = inner_->capabilities().reports_upload_progress() ? 0 : wire_body_length(request.body);
    auto recording = std::make_shared<const std::function<void(HttpEvent)>>(
        [entry, sink = std::move(sink), planned](HttpEvent event) {
            if (std::holds_alternative<HttpEvent::Head>(event.value)) {
                std::uint64_t sent = entry->bytes_sent();
                if (planned > sent) entry->add_bytes(planned - sent, 0);
            } else if (const auto* body = std::get_if<HttpEvent::Body>(&event.value)) {
                entry->add_bytes(0, body->bytes.size());
            } else if (const auto* progress = std::get_if<HttpEvent::UploadProgress>(&event.value)) {
                std::uint64_t sent = entry->bytes_sent();
                if (progress->sent > sent) entry->add_bytes(progress->sent - sent, 0);
            } else if (std::holds_alternative<HttpEvent::End>(event.value)) {
                entry->finish(std::nullopt);
            } else if (const auto* failed = std::get_if<HttpEvent::Failed>(&event.value)) {
                entry->finish(error_message(failed->error));
            }
            (*sink)(std::move(event));
        });
    return std::make_shared<RecordingHttpHandle>(inner_->start_http(std::move(request), std::move(recording)),
                                                 std::move(entry));
}

std::shared_ptr<WsHandle> RecordingTransport::start_websocket(WireRequest request, WsSink sink) {
    auto entry = begin_activity(request.method, request.url, simulated_, {log_, process_activity_log()});
    auto recording =
        std::make_shared<const std::function<void(WsEvent)>>([entry, sink = std::move(sink)](WsEvent event) {
            if (const auto* message = std::get_if<WsEvent::Message>(&event.value)) {
                entry->add_bytes(0, message->message.payload_length());
            } else if (std::holds_alternative<WsEvent::Closed>(event.value)) {
                entry->finish(std::nullopt);
            } else if (const auto* failed = std::get_if<WsEvent::Failed>(&event.value)) {
                entry->finish(error_message(failed->error));
            }
            (*sink)(std::move(event));
        });
    return std::make_shared<RecordingWsHandle>(inner_->start_websocket(std::move(request), std::move(recording)),
                                               std::move(entry));
}

std::shared_ptr<Transport> client_transport(Network& network, const TransportSettings& settings,
                                            TransportCache& cache) {
    auto [factory, generation] = network.factory_and_generation();
    {
        std::lock_guard lock(cache.mutex);
        if (cache.transport && cache.generation == generation) return cache.transport;
    }
    // Made outside the cache's lock: two transfers that miss together both make one, the later
    // store wins.
    std::shared_ptr<Transport> made = factory ? (*factory)(settings) : linux::make_curl_transport(settings);
    std::lock_guard lock(cache.mutex);
    cache.transport = made;
    cache.generation = generation;
    return made;
}

TransportChoice select_transport(Network& network, const TransportSettings& settings, TransportCache& cache,
                                 std::string_view method, std::string_view url) {
    std::shared_ptr<simulation::Simulation> simulation = network.simulation();
    if (simulation && simulation->accepts(method, url)) {
        return {std::make_shared<RecordingTransport>(simulation, network.activity(), true), simulation->clock()};
    }
    return {std::make_shared<RecordingTransport>(client_transport(network, settings, cache), network.activity(), false),
            nullptr};
}

}  // namespace qel_part_http
