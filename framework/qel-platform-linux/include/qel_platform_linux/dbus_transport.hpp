#pragma once

// The byte transport under the D-Bus client: choosing and parsing bus addresses, the Unix-domain
// socket, the EXTERNAL authentication exchange and cutting the stream into whole messages.

#include "qel/posix_io.hpp"
#include "qel_platform_linux/dbus_error.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace qel_platform_linux::dbus {

// How long each receive may wait while authenticating (and, in the connection, for the Hello reply).
inline constexpr std::chrono::milliseconds HANDSHAKE_TIMEOUT{10'000};

// A reply line longer than this many bytes without its CR LF is refused.
inline constexpr std::size_t MAX_REPLY_LINE_BYTES = 1024;

// Owns one socket descriptor and closes it when destroyed.
class Socket {
public:
    Socket() noexcept = default;
    explicit Socket(int fd) noexcept : fd_(fd) {}

    int fd() const noexcept { return fd_.get(); }
    bool is_open() const noexcept { return static_cast<bool>(fd_); }
    // Gives up ownership without closing.
    int release() noexcept;
    void close() noexcept;

    // A second descriptor for the same socket, close-on-exec like the first.
    std::expected<Socket, DbusError> duplicate() const;
    // Sets the receive time-out of the socket (every duplicate shares it); zero clears it.
    std::expected<void, DbusError> set_receive_timeout(std::chrono::milliseconds timeout) const;
    // Shuts both directions down so that a receive blocked on any duplicate sees end of stream.
    // Errors are ignored.
    void shutdown() const noexcept;

private:
    qel::Fd fd_;
};

// D-Bus address escaping: A-Z a-z 0-9 - . / \ _ * are kept, every other byte becomes %xx.
std::string escape_address_value(std::string_view text);

// The unescaped value of `key` in one entry's comma-separated key=value list, or none.
std::optional<std::string> address_value(std::string_view pairs, std::string_view key);

// The session bus address from the two environment values (null or empty means unset).
std::expected<std::string, DbusError> session_bus_address(const char* dbus_session_bus_address,
                                                          const char* xdg_runtime_dir);
// The same, reading DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR from the environment.
std::expected<std::string, DbusError> session_bus_address();

// Connects to the first usable unix entry of the address.
std::expected<Socket, DbusError> connect_address(std::string_view address);

// The user id to authenticate as: the owner of /proc/self, or none when it cannot be read.
std::optional<uid_t> current_uid();

// The client's first authentication line, CR LF included.
std::string auth_external_line(std::optional<uid_t> uid);

// Runs the EXTERNAL authentication on a freshly connected socket and sends BEGIN. Sets the
// handshake receive time-out, which stays in force afterwards.
std::expected<void, DbusError> authenticate(const Socket& socket);
std::expected<void, DbusError> authenticate(const Socket& socket, std::optional<uid_t> uid,
                                            std::chrono::milliseconds receive_timeout);

// One line of the server's handshake, without its CR LF.
std::expected<std::string, DbusError> read_reply_line(const Socket& socket);

// The bytes of one whole message from the stream.
std::expected<std::vector<std::uint8_t>, DbusError> read_message(const Socket& socket);

// Sends all bytes of one encoded message.
std::expected<void, DbusError> write_message(const Socket& socket, std::span<const std::uint8_t> bytes);

}  // namespace qel_platform_linux::dbus
