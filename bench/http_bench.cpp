// Requests per second and body throughput of the HTTP client against a loopback server
// (framework/qel-part-http/tests/server.py), beside the curl tool on the same server: the curl
// figures are the floor of what the server and the transport cost.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "qel_part_http/client.hpp"
#include "qel_part_http/linux.hpp"

extern char** environ;

namespace {

using namespace qel_part_http;

class BenchServer {
public:
    BenchServer() {
        int to_child[2], from_child[2];
        if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
        std::string script = QEL_HTTP_BENCH_SERVER;
        std::vector<char*> argv = {const_cast<char*>("python3"), script.data(), nullptr};
        if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(to_child[0]);
        ::close(from_child[1]);
        stdin_ = to_child[1];
        std::string line;
        char c = 0;
        while (pid_ > 0 && ::read(from_child[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(from_child[0]);
        if (!line.empty()) port_ = std::stoi(line);
    }
    ~BenchServer() {
        if (stdin_ >= 0) ::close(stdin_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    bool running() const { return port_ > 0; }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int port_ = 0;
};

BenchServer& server() {
    static BenchServer* shared = new BenchServer();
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
