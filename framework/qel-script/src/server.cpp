#include "qel_script/server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include "qel/log.hpp"
#include "qel/utf8.hpp"
#include "qel_script/handoff.hpp"
#include "qel_script/memory_watch.hpp"
#include "qel_script/request.hpp"
#include "qel_script/response.hpp"
#include "qel_script_protocol/text.hpp"

namespace qel_script {

namespace {

constexpr std::string_view kTarget = "qel_script";

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

std::expected<Fd, int> bind_loopback(std::uint16_t port) {
    Fd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (listener.get() < 0) return std::unexpected(errno);
    int on = 1;
    ::setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return std::unexpected(errno);
    if (::listen(listener.get(), 128) != 0) return std::unexpected(errno);
    return listener;
}

std::uint16_t bound_port(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// Reads request lines through an 8 KiB buffer.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}

    enum class Status { Line, End, TooLong };

    // The next line without its line feed; a last line without one counts when the stream ends.
    Status next(std::string& line, std::size_t max_bytes) {
        line.clear();
        while (true) {
            if (start_ < filled_) {
                const char* begin = buffer_ + start_;
                const void* newline = std::memchr(begin, '\n', filled_ - start_);
                std::size_t take =
                    newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - begin) : filled_ - start_;
                if (line.size() + take > max_bytes) return Status::TooLong;
                line.append(begin, take);
                start_ += take;
                if (newline) {
                    ++start_;
                    return Status::Line;
                }
            }
            ssize_t n = ::recv(fd_, buffer_, sizeof buffer_, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return line.empty() ? Status::End : Status::Line;
            start_ = 0;
            filled_ = static_cast<std::size_t>(n);
        }
    }

private:
    int fd_;
    char buffer_[8192];
    std::size_t start_ = 0;
    std::size_t filled_ = 0;
};

bool send_reply(LineWriter& writer, const Response& reply) {
    std::string line;
    line.reserve(128);
    reply.write_json(line);
    line += '\n';
    return writer.write_line(line);
}

Response memory_watch_reply(std::uint64_t interval_ms, const std::shared_ptr<LineWriter>& writer,
                            std::unique_ptr<memory_watch::MemoryWatch>& watch) {
    if (interval_ms != 0 && (interval_ms < 100 || interval_ms > 60000)) {
        return Response::failure("memory_watch interval must be 0 or 100..60000 ms", false);
    }
    // The old watch writes its last sample and ends before the new one starts.
    watch.reset();
    if (interval_ms != 0) watch = memory_watch::start(writer, interval_ms);
    return Response::success();
}

// Before closing a connection whose input was not read to its end: without it the close would
// reset the connection and could destroy the reply just sent. The driver sees the reply, then the
// end of the stream.
void drain_before_close(int fd) {
    ::shutdown(fd, SHUT_WR);
    timeval patience{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    char sink[8192];
    std::size_t discarded = 0;
    while (discarded < (64u << 20)) {
        ssize_t n = ::recv(fd, sink, sizeof sink, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        discarded += static_cast<std::size_t>(n);
    }
}

void serve_connection(Fd connection, const std::string& token, const ServerOptions& options) {
    int on = 1;
    ::setsockopt(connection.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    timeval timeout{static_cast<time_t>(options.send_timeout.count()), 0};
    ::setsockopt(connection.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);

    const int fd = connection.get();
    LineReader reader(fd);
    auto writer = std::make_shared<LineWriter>(connection.release());
    bool drain = false;
    std::unique_ptr<memory_watch::MemoryWatch> watch;
    std::string line;
    while (true) {
        LineReader::Status status = reader.next(line, options.max_line_bytes);
        if (status == LineReader::Status::End) break;
        if (status == LineReader::Status::TooLong) {
            // Refused before anything of it is decoded; the rest of the line is not read.
            send_reply(*writer, Response::failure("bad request: request line longer than " +
                                                      std::to_string(options.max_line_bytes) + " bytes",
                                                  false));
            drain = true;
            break;
        }
        if (!qel::is_valid_utf8(line)) break;
        std::expected<Request, std::string> request = parse_request(qel_script_protocol::trim_white_space(line));
        Response reply;
        bool close_after = false;
        if (!request) {
            reply = Response::failure("bad request: " + request.error(), false);
        } else if (!tokens_match(token, request->token)) {
            reply = Response::failure("bad token", false);
            close_after = true;
            drain = true;
        } else if (const auto* watch_step = request->step.as<qel_script_protocol::MemoryWatch>()) {
            reply = memory_watch_reply(watch_step->interval_ms, writer, watch);
        } else {
            reply = run_on_ui_thread(request->step);
        }
        if (!send_reply(*writer, reply) || close_after) break;
    }
    watch.reset();
    if (drain) drain_before_close(fd);
}

}  // namespace

bool tokens_match(std::string_view expected, std::string_view given) {
    // Every byte of the expected token is compared whatever the given one holds.
    unsigned char difference = expected.size() == given.size() ? 0 : 1;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        unsigned char other = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
        difference |= static_cast<unsigned char>(static_cast<unsigned char>(expected[i]) ^ other);
    }
    return difference == 0;
}

std::expected<void, ServeError> serve(std::uint16_t port, std::string token, const ServerOptions& options) {
    if (token.empty()) {
        QEL_LOG_ERROR(kTarget, "qel-script: QELSCRIPT_TOKEN is empty — the automation server does not start");
        return std::unexpected(ServeError{"empty token"});
    }
    // A program started again on its port finds the previous instance, still ending (saving what it
    // holds), listening there; a first attempt a moment later mostly finds the port let go, so that
    // the warning below marks a real conflict. Port 0 asks the system for a port no one holds:
    // nothing to wait for, and the drivers that start the program over and over use it.
    if (port != 0) std::this_thread::sleep_for(options.first_bind_delay);
    const auto deadline = std::chrono::steady_clock::now() + options.bind_patience;
    bool warned = false;
    Fd listener;
    while (true) {
        std::expected<Fd, int> bound = bind_loopback(port);
        if (bound) {
            listener = std::move(*bound);
            break;
        }
        std::string reason = std::strerror(bound.error());
        if (std::chrono::steady_clock::now() >= deadline) {
            QEL_LOG_ERROR(kTarget,
                          "qel-script: bind 127.0.0.1:{} failed after {}s: {} — this app has NO qelscript engine; "
                          "anything driving this port is reaching a DIFFERENT process",
                          port, std::chrono::duration_cast<std::chrono::seconds>(options.bind_patience).count(),
                          reason);
            return std::unexpected(ServeError{"port " + std::to_string(port) + " is taken: " + reason});
        }
        if (!warned) {
            QEL_LOG_WARN(kTarget, "qel-script: 127.0.0.1:{} still busy ({}) — waiting for it", port, reason);
            warned = true;
        }
        std::this_thread::sleep_for(options.bind_retry);
    }
    if (options.on_listening) options.on_listening(bound_port(listener.get()));
    while (true) {
        Fd connection(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (connection.get() < 0) continue;
        serve_connection(std::move(connection), token, options);
    }
}

}  // namespace qel_script
