#pragma once
// The one libcurl worker of the process: a command queue any thread appends to, and the thread,
// "qel-http-curl", that owns the multi handle and every easy handle.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

#include "curl_api.hpp"
#include "qel_part_http/transport.hpp"

namespace qel_part_http::linux {

struct CurlJob {
    WireRequest request;
    std::optional<ClientIdentity> identity;
    std::optional<Duration> total_timeout;
    std::uint64_t id = 0;
    HttpSink http_sink;
    WsSink ws_sink;
    bool websocket = false;
};

struct CurlCommand {
    struct Start {
        std::unique_ptr<CurlJob> job;
    };
    struct Grant {
        std::uint64_t id;
        std::uint32_t count;
    };
    struct Cancel {
        std::uint64_t id;
    };
    struct WsSend {
        std::uint64_t id;
        WsMessage message;
        WsCompletion completion;
    };
    struct WsClose {
        std::uint64_t id;
        std::uint16_t code;
        std::string reason;
    };
    std::variant<Start, Grant, Cancel, WsSend, WsClose> value;
};

class CurlWorker {
public:
    CurlWorker(const LibCurl& library, void* multi) : library_(library), multi_(multi) {}

    const LibCurl& library() const { return library_; }
    void* multi() const { return multi_; }

    // Starts the thread unless it runs; false when it could not be started.
    bool ensure_thread();
    void push(CurlCommand command);
    std::deque<CurlCommand> take_all();
    std::uint64_t next_id() { return next_id_.fetch_add(1); }

private:
    const LibCurl& library_;
    void* multi_;
    std::mutex mutex_;
    std::deque<CurlCommand> queue_;
    std::atomic<std::uint64_t> next_id_{0};
    std::once_flag thread_once_;
    std::atomic<bool> thread_running_{false};
};

// The process's worker, made on the first start; nothing when libcurl is unusable.
CurlWorker* curl_worker_state();
// The thread body; never returns.
void curl_worker(CurlWorker& worker);

}  // namespace qel_part_http::linux
