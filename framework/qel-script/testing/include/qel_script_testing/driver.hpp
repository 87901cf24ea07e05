#pragma once
// The driver's side of the automation connection, for tests that drive a server: plain loopback
// sockets, one request line out, reply lines in.
//
// A driver chooses the port before it starts the program. If another process already listens
// there, the program's server cannot bind, and a driver that connected anyway would hand that
// process its token: `ensure_port_free` refuses such a port with a clear error first.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qel_script_testing {

inline sockaddr_in loopback_address(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

inline std::expected<void, std::string> ensure_port_free(std::uint16_t port) {
    int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return std::unexpected(std::string("socket: ") + std::strerror(errno));
    int on = 1;
    ::setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = loopback_address(port);
    int result = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int error = errno;
    ::close(probe);
    if (result != 0) {
        return std::unexpected("port " + std::to_string(port) + " is taken by another process (" +
                               std::strerror(error) +
                               "); choose another port before starting the program — it would receive the token");
    }
    return {};
}

class DriverConnection {
public:
    static std::expected<DriverConnection, std::string> connect(std::uint16_t port) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return std::unexpected(std::string("socket: ") + std::strerror(errno));
        sockaddr_in address = loopback_address(port);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            std::string reason = std::strerror(errno);
            ::close(fd);
            return std::unexpected("connect: " + reason);
        }
        return DriverConnection(fd);
    }

    DriverConnection(DriverConnection&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), pending_(std::move(other.pending_)) {}
    DriverConnection& operator=(DriverConnection&&) = delete;
    ~DriverConnection() {
        if (fd_ >= 0) ::close(fd_);
    }

    // Sends `text` and a line feed.
    bool send_line(std::string_view text) { return send_all(std::string(text) + "\n"); }
    bool send_all(std::string_view bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }
    // The next line without its line feed; none at the end of the stream.
    std::optional<std::string> read_line() {
        while (true) {
            if (std::size_t end = pending_.find('\n'); end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return line;
            }
            char buffer[4096];
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return std::nullopt;
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
    }
    // Whether anything can be read at this moment (no waiting).
    bool readable_now() {
        if (!pending_.empty()) return true;
        pollfd entry{fd_, POLLIN, 0};
        return ::poll(&entry, 1, 0) > 0;
    }
    void close_sending() { ::shutdown(fd_, SHUT_WR); }

private:
    explicit DriverConnection(int fd) : fd_(fd) {}
    int fd_;
    std::string pending_;
};

}  // namespace qel_script_testing
