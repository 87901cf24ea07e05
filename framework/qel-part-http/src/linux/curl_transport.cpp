#include <pthread.h>

#include <system_error>
#include <thread>

#include "curl_worker.hpp"
#include "qel_part_http/linux.hpp"

namespace qel_part_http::linux {

namespace {

const char* const kNoWorkerThread = "the HTTP worker thread could not be started";

void deliver_http(const HttpSink& sink, HttpEvent event) {
    if (sink) (*sink)(std::move(event));
}

void deliver_ws(const WsSink& sink, WsEvent event) {
    if (sink) (*sink)(std::move(event));
}

// One record serves as the HTTP and the WebSocket handle; without a worker every operation is a
// no-op and completions hear `Unsupported`.
class CurlHandle final : public HttpHandle, public WsHandle {
public:
    CurlHandle(std::uint64_t id, CurlWorker* worker) : id_(id), worker_(worker) {}

    void grant(std::uint32_t count) override {
        if (worker_) worker_->push(CurlCommand{CurlCommand::Grant{id_, count}});
    }
    void answer(std::uint64_t, ChallengeAnswer) override {}
    void cancel() override {
        if (worker_) worker_->push(CurlCommand{CurlCommand::Cancel{id_}});
    }
    void send(WsMessage message, WsCompletion completion) override {
        if (!worker_) {
            if (completion) completion(std::unexpected(Error::unsupported()));
            return;
        }
        worker_->push(CurlCommand{CurlCommand::WsSend{id_, std::move(message), std::move(completion)}});
    }
    void flush(WsCompletion completion) override {
        if (completion) completion(std::unexpected(Error::unsupported()));
    }
    void close(std::uint16_t code, std::string_view reason) override {
        if (worker_) worker_->push(CurlCommand{CurlCommand::WsClose{id_, code, std::string(reason)}});
    }

private:
    std::uint64_t id_;
    CurlWorker* worker_;
};

class CurlTransport final : public Transport {
public:
    explicit CurlTransport(TransportSettings settings) : settings_(std::move(settings)) {}

    PathStatus path_status() override { return {}; }
    TransportCapabilities capabilities() override { return libcurl_capabilities(); }

    std::shared_ptr<HttpHandle> start_http(WireRequest request, HttpSink sink) override {
        auto job = std::make_unique<CurlJob>();
        job->request = std::move(request);
        job->total_timeout = settings_.total_timeout;
        job->http_sink = std::move(sink);
        return start(std::move(job));
    }

    std::shared_ptr<WsHandle> start_websocket(WireRequest request, WsSink sink) override {
        const LibCurl* curl = library();
        if (curl == nullptr || !curl->websocket) {
            deliver_ws(sink, WsEvent{WsEvent::Failed{Error::unsupported()}});
            return std::make_shared<CurlHandle>(0, nullptr);
        }
        auto job = std::make_unique<CurlJob>();
        job->request = std::move(request);
        job->ws_sink = std::move(sink);
        job->websocket = true;
        return start(std::move(job));
    }

private:
    std::shared_ptr<CurlHandle> start(std::unique_ptr<CurlJob> job) {
        CurlWorker* worker = curl_worker_state();
        auto refuse = [&](Error error) {
            deliver_http(job->http_sink, HttpEvent{HttpEvent::Failed{error}});
            deliver_ws(job->ws_sink, WsEvent{WsEvent::Failed{error}});
            return std::make_shared<CurlHandle>(0, nullptr);
        };
        if (worker == nullptr) return refuse(Error::unsupported());
        // Without the thread nothing would ever run the job: it ends here instead of pending.
        if (!worker->ensure_thread()) return refuse(Error::io(kNoWorkerThread));
        job->identity = settings_.identity;
        job->id = worker->next_id();
        std::uint64_t id = job->id;
        worker->push(CurlCommand{CurlCommand::Start{std::move(job)}});
        return std::make_shared<CurlHandle>(id, worker);
    }

    TransportSettings settings_;
};

}  // namespace

CurlWorker* curl_worker_state() {
    static CurlWorker* const worker = []() -> CurlWorker* {
        const LibCurl* curl = library();
        if (curl == nullptr) return nullptr;
        void* multi = curl->multi_init();
        if (multi == nullptr) return nullptr;
        return new CurlWorker(*curl, multi);
    }();
    return worker;
}

bool CurlWorker::ensure_thread() {
    std::call_once(thread_once_, [this] {
        try {
            std::thread thread([this] { curl_worker(*this); });
            pthread_setname_np(thread.native_handle(), "qel-http-curl");
            thread.detach();
            thread_running_.store(true);
        } catch (const std::system_error&) {
            thread_running_.store(false);
        }
    });
    return thread_running_.load();
}

void CurlWorker::push(CurlCommand command) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(command));
    }
    library_.multi_wakeup(multi_);
}

std::deque<CurlCommand> CurlWorker::take_all() {
    std::lock_guard lock(mutex_);
    return std::exchange(queue_, {});
}

std::shared_ptr<Transport> make_curl_transport(const TransportSettings& settings) {
    return std::make_shared<CurlTransport>(settings);
}

}  // namespace qel_part_http::linux
