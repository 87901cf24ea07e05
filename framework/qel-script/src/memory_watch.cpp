#include "qel_script/memory_watch.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "qel_script/memory.hpp"

namespace qel_script {

LineWriter::~LineWriter() { ::close(socket_); }

bool LineWriter::write_line(std::string_view line) {
    std::lock_guard lock(mutex_);
    std::size_t sent = 0;
    while (sent < line.size()) {
        // No signal for a driver that went away: that is an ordinary write error.
        ssize_t n = ::send(socket_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

namespace memory_watch {

bool push_sample(LineWriter& writer) {
    std::string line;
    line.reserve(128);
    memory::sample_reply(memory::read_resident()).write_json(line);
    line += '\n';
    return writer.write_line(line);
}

MemoryWatch::MemoryWatch(std::shared_ptr<LineWriter> writer, std::uint64_t interval_ms)
    : stop_(std::make_shared<Stop>()) {
    sampler_ = std::thread([stop = stop_, writer = std::move(writer), interval_ms] {
        while (true) {
            bool stopping = false;
            {
                std::unique_lock lock(stop->mutex);
                stopping =
                    stop->wake.wait_for(lock, std::chrono::milliseconds(interval_ms), [&] { return stop->requested; });
            }
            // A stop writes one last sample too.
            if (!push_sample(*writer) || stopping) return;
        }
    });
}

MemoryWatch::~MemoryWatch() {
    {
        std::lock_guard lock(stop_->mutex);
        stop_->requested = true;
    }
    stop_->wake.notify_all();
    if (sampler_.joinable()) sampler_.join();
}

std::unique_ptr<MemoryWatch> start(std::shared_ptr<LineWriter> writer, std::uint64_t interval_ms) {
    push_sample(*writer);
    return std::make_unique<MemoryWatch>(std::move(writer), interval_ms);
}

}  // namespace memory_watch

}  // namespace qel_script
