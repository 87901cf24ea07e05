// Requests per second and body throughput of the HTTP client against a loopback server
// (framework/qel-part-http/tests/server.py), beside the curl tool on the same server: the curl
// figures are the floor of what the server and the transport cost.

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "qel_part_http/client.hpp"
#include "qel_part_http/linux.hpp"

#include "loopback_server.hpp"

namespace {

using namespace qel_part_http;

qel_http_test::LoopbackServer& server() {
    static auto* shared = new qel_http_test::LoopbackServer();
    return *shared;
}

// Reads one whole response through the poll interface, waiting on a condition variable.
std::size_t fetch_bytes(const Client& client, const std::string& url) {
    struct Wait {
        std::mutex mutex;
        std::condition_variable cv;
        std::uint64_t count = 0;
    };
    auto wait = std::make_shared<Wait>();
    Waker waker = [wait] {
        std::lock_guard lock(wait->mutex);
        wait->count += 1;
        wait->cv.notify_all();
    };
    auto block = [&](std::uint64_t seen) {
        std::unique_lock lock(wait->mutex);
        wait->cv.wait(lock, [&] { return wait->count > seen; });
    };
    Transfer transfer = client.send(Request(url));
    std::optional<std::expected<Head, Error>> head;
    for (;;) {
        std::uint64_t seen = wait->count;
        if ((head = transfer.poll_head(waker))) break;
        block(seen);
    }
    if (!*head) return 0;
    std::size_t total = 0;
    for (;;) {
        std::uint64_t seen = wait->count;
        auto chunk = (*head)->body.poll_chunk(waker);
        if (!chunk) {
            block(seen);
            continue;
        }
        if (auto* bytes = std::get_if<Bytes>(&*chunk)) {
            total += bytes->size();
            continue;
        }
        return total;
    }
}

bool ready(benchmark::State& state) {
    if (!linux::libcurl_loaded() || !server().running()) {
        state.SkipWithError("no libcurl or no loopback server");
        return false;
    }
    return true;
}

void BM_ClientRequests(benchmark::State& state) {
    if (!ready(state)) return;
    auto client = ClientConfig{}.build();
    std::string url = server().url("/hello");
    for (auto _ : state) benchmark::DoNotOptimize(fetch_bytes(*client, url));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClientRequests)->UseRealTime();

void BM_ClientThroughput(benchmark::State& state) {
    if (!ready(state)) return;
    auto client = ClientConfig{}.build();
    std::string url = server().url("/big?size=" + std::to_string(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(fetch_bytes(*client, url));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ClientThroughput)->Arg(8 << 20)->UseRealTime()->Unit(benchmark::kMillisecond);

// The curl tool fetching the same URL 50 times in one run (connections reused), per request.
void run_curl(benchmark::State& state, const std::string& url, int per_run) {
    if (!ready(state)) return;
    if (std::system("command -v curl > /dev/null 2>&1") != 0) {
        state.SkipWithError("the curl tool is not installed");
        return;
    }
    std::string command = "curl -s";
    for (int i = 0; i < per_run; ++i) command += " -o /dev/null " + url;
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
    }
    state.SetItemsProcessed(state.iterations() * per_run);
}

void BM_CurlToolRequests(benchmark::State& state) { run_curl(state, server().url("/hello"), 50); }
BENCHMARK(BM_CurlToolRequests)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CurlToolThroughput(benchmark::State& state) {
    run_curl(state, server().url("/big?size=" + std::to_string(state.range(0))), 1);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CurlToolThroughput)->Arg(8 << 20)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
