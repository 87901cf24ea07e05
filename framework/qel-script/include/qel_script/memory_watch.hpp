#pragma once
// The memory watch: a sampler thread that writes one memory sample line onto the driver's
// connection every interval, until it is stopped. Lines are written whole under the connection's
// writer lock, so samples fall between replies, never inside one.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

namespace qel_script {

// The sending side of a connection, shared by the server thread and a running watch. It owns the
// socket; the socket closes with the last reference.
class LineWriter {
public:
    explicit LineWriter(int socket) : socket_(socket) {}
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // Writes `line` (which ends with its line feed) whole; false when the peer is gone or the send
    // timed out.
    bool write_line(std::string_view line);

private:
    int socket_;
    std::mutex mutex_;
};

namespace memory_watch {

// Measures once and writes one sample line.
bool push_sample(LineWriter& writer);

// A running watch. Destroying it stops the sampler (which writes one last sample) and waits for
// its thread.
class MemoryWatch {
public:
    MemoryWatch(std::shared_ptr<LineWriter> writer, std::uint64_t interval_ms);
    ~MemoryWatch();
    MemoryWatch(const MemoryWatch&) = delete;
    MemoryWatch& operator=(const MemoryWatch&) = delete;

private:
    struct Stop {
        std::mutex mutex;
        std::condition_variable wake;
        bool requested = false;
    };
    std::shared_ptr<Stop> stop_;
    std::thread sampler_;
};

// Writes the first sample at once, on the calling thread, then starts the sampler.
std::unique_ptr<MemoryWatch> start(std::shared_ptr<LineWriter> writer, std::uint64_t interval_ms);

}  // namespace memory_watch

}  // namespace qel_script
