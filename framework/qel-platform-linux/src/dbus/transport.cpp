#include "qel_platform_linux/dbus_transport.hpp"

#include "qel_platform_linux/dbus_message.hpp"
#include "qel_platform_linux/dbus_value.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qel_platform_linux::dbus {

namespace {

DbusError socket_error(int errnum) { return DbusError::socket_errno(errnum); }
DbusError socket_error_text(std::string text) { return DbusError::socket_refusal(std::move(text)); }
DbusError no_session_bus(std::string text) { return DbusError::NoSessionBus{std::move(text)}; }
DbusError auth_error(std::string text) { return DbusError::Auth{std::move(text)}; }
DbusError closed_error() { return DbusError::Closed{}; }

// ---- helpers ----

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Step by which a message buffer grows while its bytes are received.
constexpr std::uint64_t RECEIVE_CHUNK = 1 << 20;

constexpr char LOWER_HEX[] = "0123456789abcdef";

std::expected<Socket, DbusError> new_unix_socket() {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(socket_error(errno));
    return Socket(fd);
}

std::expected<Socket, DbusError> connect_sockaddr(const sockaddr_un& addr, socklen_t len) {
    auto socket = new_unix_socket();
    if (!socket) return std::unexpected(std::move(socket.error()));
    const int rc = ::connect(socket->fd(), reinterpret_cast<const sockaddr*>(&addr), len);
    if (rc < 0) return std::unexpected(socket_error(errno));
    return std::move(*socket);
}

std::expected<Socket, DbusError> connect_path(std::string_view path) {
    sockaddr_un addr{};
    if (path.size() >= sizeof(addr.sun_path) || path.find('\0') != std::string_view::npos) {
        return std::unexpected(socket_error(EINVAL));
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.data(), path.size());
    const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return connect_sockaddr(addr, len);
}

std::expected<Socket, DbusError> connect_abstract(std::string_view name) {
    sockaddr_un addr{};
    if (name.size() >= sizeof(addr.sun_path)) return std::unexpected(socket_error(EINVAL));
    addr.sun_family = AF_UNIX;
    addr.sun_path[0] = '\0';
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return connect_sockaddr(addr, len);
}

// Sends every byte, retrying interrupted sends; never raises SIGPIPE.
std::expected<void, DbusError> send_all(const Socket& socket, std::span<const std::uint8_t> bytes) {
    const int failure = qel::write_all_reporting(
        socket.fd(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
        qel::Descriptor::Socket);
    if (failure == 0) return {};
    if (failure < 0) return std::unexpected(socket_error_text("send accepted no bytes"));
    return std::unexpected(socket_error(failure));
}

std::expected<void, DbusError> send_text(const Socket& socket, std::string_view text) {
    return send_all(socket, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Receives exactly `out.size()` bytes, retrying interrupted receives; end of stream first is an error.
std::expected<void, DbusError> receive_exact(const Socket& socket, std::span<std::uint8_t> out) {
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::recv(socket.fd(), out.data() + got, out.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(socket_error(errno));
        }
        if (n == 0) return std::unexpected(socket_error_text("end of stream inside a message"));
        got += static_cast<std::size_t>(n);
    }
    return {};
}

bool is_word_line(std::string_view line, std::string_view word) {
    if (line == word) return true;
    return line.size() > word.size() && line.starts_with(word) && line[word.size()] == ' ';
}

}  // namespace

// ---- Socket ----

int Socket::release() noexcept { return fd_.release(); }

void Socket::close() noexcept { (void)fd_.close(); }

std::expected<Socket, DbusError> Socket::duplicate() const {
    const int copy = ::fcntl(fd(), F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return std::unexpected(socket_error(errno));
    return Socket(copy);
}

std::expected<void, DbusError> Socket::set_receive_timeout(std::chrono::milliseconds timeout) const {
    timeval tv{};
    if (timeout.count() > 0) {
        tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
        tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    }
    if (::setsockopt(fd(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) < 0) {
        return std::unexpected(socket_error(errno));
    }
    return {};
}

void Socket::shutdown() const noexcept { (void)::shutdown(fd(), SHUT_RDWR); }

// ---- addresses ----

std::string escape_address_value(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '/' || c == '\\' || c == '_' || c == '*';
        if (keep) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(LOWER_HEX[c >> 4]);
            out.push_back(LOWER_HEX[c & 0xF]);
        }
    }
    return out;
}

std::optional<std::string> address_value(std::string_view pairs, std::string_view key) {
    std::size_t start = 0;
    while (start <= pairs.size()) {
        const std::size_t comma = pairs.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? pairs.size() : comma;
        const std::string_view pair = pairs.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        if (eq != std::string_view::npos && pair.substr(0, eq) == key) {
            const std::string_view raw = pair.substr(eq + 1);
            std::string value;
            value.reserve(raw.size());
            for (std::size_t i = 0; i < raw.size(); ++i) {
                const int hi = raw[i] == '%' && i + 1 < raw.size() ? hex_digit(raw[i + 1]) : -1;
                const int lo = hi >= 0 && i + 2 < raw.size() ? hex_digit(raw[i + 2]) : -1;
                if (hi >= 0 && lo >= 0) {
                    value.push_back(static_cast<char>((hi << 4) | lo));
                    i += 2;
                } else {
                    value.push_back(raw[i]);
                }
            }
            return value;
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return std::nullopt;
}

std::expected<std::string, DbusError> session_bus_address(const char* dbus_session_bus_address,
                                                          const char* xdg_runtime_dir) {
    if (dbus_session_bus_address != nullptr && *dbus_session_bus_address != '\0') {
        const std::string_view address(dbus_session_bus_address);
        if (!is_valid_utf8(address)) return std::unexpected(no_session_bus("DBUS_SESSION_BUS_ADDRESS is not UTF-8"));
        return std::string(address);
    }
    if (xdg_runtime_dir != nullptr && *xdg_runtime_dir != '\0') {
        std::string path(xdg_runtime_dir);
        if (!path.ends_with('/')) path.push_back('/');
        path += "bus";
        if (!is_valid_utf8(path)) return std::unexpected(no_session_bus("XDG_RUNTIME_DIR is not UTF-8"));
        return "unix:path=" + escape_address_value(path);
    }
    return std::unexpected(no_session_bus("neither DBUS_SESSION_BUS_ADDRESS nor XDG_RUNTIME_DIR is set"));
}

std::expected<std::string, DbusError> session_bus_address() {
    return session_bus_address(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"));
}

std::expected<Socket, DbusError> connect_address(std::string_view address) {
    DbusError remembered = no_session_bus("no unix transport in " + quoted(address));
    std::size_t start = 0;
    while (start <= address.size()) {
        const std::size_t semi = address.find(';', start);
        const std::size_t end = semi == std::string_view::npos ? address.size() : semi;
        const std::string_view entry = address.substr(start, end - start);
        start = end + 1;
        const std::size_t colon = entry.find(':');
        if (entry.empty() || colon == std::string_view::npos || entry.substr(0, colon) != "unix") {
            if (semi == std::string_view::npos) break;
            continue;
        }
        const std::string_view pairs = entry.substr(colon + 1);
        // Other keys (a guid, for instance) play no part in reaching the bus.
        std::optional<std::expected<Socket, DbusError>> attempt;
        if (auto path = address_value(pairs, "path")) {
            attempt = connect_path(*path);
        } else if (auto name = address_value(pairs, "abstract")) {
            attempt = connect_abstract(*name);
        }
        if (attempt) {
            if (*attempt) return std::move(**attempt);
            remembered = std::move(attempt->error());
        }
        if (semi == std::string_view::npos) break;
    }
    return std::unexpected(std::move(remembered));
}

// ---- authentication ----

std::optional<uid_t> current_uid() {
    struct stat st {};
    if (::stat("/proc/self", &st) != 0) return std::nullopt;
    return st.st_uid;
}

std::string auth_external_line(std::optional<uid_t> uid) {
    if (!uid) return "AUTH EXTERNAL\r\n";
    std::string line = "AUTH EXTERNAL ";
    for (const char digit : std::to_string(*uid)) {
        const auto c = static_cast<unsigned char>(digit);
        line.push_back(LOWER_HEX[c >> 4]);
        line.push_back(LOWER_HEX[c & 0xF]);
    }
    line += "\r\n";
    return line;
}

std::expected<void, DbusError> authenticate(const Socket& socket) {
    return authenticate(socket, current_uid(), HANDSHAKE_TIMEOUT);
}

std::expected<void, DbusError> authenticate(const Socket& socket, std::optional<uid_t> uid,
                                            std::chrono::milliseconds receive_timeout) {
    if (auto r = socket.set_receive_timeout(receive_timeout); !r) return r;
    static constexpr std::uint8_t NUL[1] = {0};
    if (auto r = send_all(socket, NUL); !r) return r;
    if (auto r = send_text(socket, auth_external_line(uid)); !r) return r;

    auto line = read_reply_line(socket);
    if (!line) return std::unexpected(std::move(line.error()));
    if (is_word_line(*line, "DATA")) {
        if (auto r = send_text(socket, "DATA\r\n"); !r) return r;
        line = read_reply_line(socket);
        if (!line) return std::unexpected(std::move(line.error()));
    }
    if (is_word_line(*line, "OK")) return send_text(socket, "BEGIN\r\n");

    (void)send_text(socket, "CANCEL\r\n");
    return std::unexpected(auth_error(std::move(*line)));
}

std::expected<std::string, DbusError> read_reply_line(const Socket& socket) {
    std::string line;
    for (;;) {
        char byte = 0;
        const ssize_t n = ::recv(socket.fd(), &byte, 1, 0);
        if (n < 0) return std::unexpected(socket_error(errno));
        if (n == 0) return std::unexpected(closed_error());
        line.push_back(byte);
        if (line.size() >= 2 && line.ends_with("\r\n")) {
            line.resize(line.size() - 2);
            if (!is_valid_utf8(line)) return std::unexpected(auth_error("reply is not text"));
            return line;
        }
        if (line.size() > MAX_REPLY_LINE_BYTES) return std::unexpected(auth_error("overlong reply line"));
    }
}

// ---- message framing ----

std::expected<std::vector<std::uint8_t>, DbusError> read_message(const Socket& socket) {
    std::array<std::uint8_t, 16> header{};
    if (auto r = receive_exact(socket, header); !r) return std::unexpected(std::move(r.error()));

    bool little = false;
    if (header[0] == 'l') {
        little = true;
    } else if (header[0] != 'B') {
        return std::unexpected(socket_error_text("unknown byte order mark"));
    }
    const auto read_u32 = [&](std::size_t at) -> std::uint64_t {
        const std::uint32_t b0 = header[at], b1 = header[at + 1], b2 = header[at + 2], b3 = header[at + 3];
        return little ? (b0 | (b1 << 8) | (b2 << 16) | (b3 << 24)) : (b3 | (b2 << 8) | (b1 << 16) | (b0 << 24));
    };
    const std::uint64_t body_length = read_u32(4);
    const std::uint64_t fields_length = read_u32(12);
    const std::uint64_t total = 16 + ((fields_length + 7) & ~std::uint64_t{7}) + body_length;
    if (body_length > MAX_MESSAGE_LENGTH || fields_length > MAX_MESSAGE_LENGTH || total > MAX_MESSAGE_LENGTH) {
        return std::unexpected(socket_error_text("message too long"));
    }

    // The buffer is filled chunk by chunk, so a peer that announces a large message and sends little
    // of it makes us touch little memory.
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    bytes.reserve(static_cast<std::size_t>(total));
    while (bytes.size() < total) {
        const std::size_t have = bytes.size();
        const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(total - have, RECEIVE_CHUNK));
        bytes.resize(have + chunk);
        const auto received = receive_exact(socket, std::span(bytes).subspan(have));
        if (!received) return std::unexpected(std::move(received.error()));
    }
    return bytes;
}

std::expected<void, DbusError> write_message(const Socket& socket, std::span<const std::uint8_t> bytes) {
    return send_all(socket, bytes);
}

}  // namespace qel_platform_linux::dbus
