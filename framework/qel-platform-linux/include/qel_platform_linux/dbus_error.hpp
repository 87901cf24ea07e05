#pragma once
// The one error type of the D-Bus client. Every operation of the client (wire format, transport,
// connection, exported objects) reports failure as a `DbusError` value; nothing in the client logs
// or stops the program, callers decide what an error means to them. The error is plain data and may
// be moved between threads.

#include <cerrno>
#include <iosfwd>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

#include <fmt/format.h>

namespace qel_platform_linux::dbus {

class DbusError {
public:
    // No session bus address could be chosen.
    struct NoSessionBus {
        std::string text;
        bool operator==(const NoSessionBus&) const = default;
    };
    // The socket failed. `code` is the operating system's error; `detail`, when not empty, replaces
    // the system's text (the framing refusals of the stream reader have no errno of their own).
    struct Socket {
        std::error_code code;
        std::string detail;
        bool operator==(const Socket&) const = default;
    };
    // The authentication exchange failed.
    struct Auth {
        std::string text;
        bool operator==(const Auth&) const = default;
    };
    // Malformed data in either direction, a bad reply, or a refused argument.
    struct Protocol {
        std::string text;
        bool operator==(const Protocol&) const = default;
    };
    struct Closed {
        bool operator==(const Closed&) const = default;
    };
    struct TimedOut {
        bool operator==(const TimedOut&) const = default;
    };
    // A blocking call made on the connection's own reader thread, which would wait for itself.
    struct ReaderThread {
        bool operator==(const ReaderThread&) const = default;
    };
    // An error reply from the peer.
    struct Remote {
        std::string name;
        std::string message;
        bool operator==(const Remote&) const = default;
    };

    using Kind = std::variant<NoSessionBus, Socket, Auth, Protocol, Closed, TimedOut, ReaderThread, Remote>;

    template <class T>
    requires std::is_constructible_v<Kind, T&&> &&
        (!std::is_same_v<std::remove_cvref_t<T>, DbusError>)DbusError(T&& kind)
        : kind_(std::forward<T>(kind)) {}

    static DbusError protocol(std::string text) { return DbusError(Protocol{std::move(text)}); }
    static DbusError socket(std::error_code code) { return DbusError(Socket{code, {}}); }
    // From an `errno` value.
    static DbusError socket_errno(int error) { return socket(std::error_code(error, std::system_category())); }
    // A refusal of the byte stream itself, reported through the socket variant with its own text.
    static DbusError socket_refusal(std::string detail) {
        return DbusError(Socket{std::make_error_code(std::errc::bad_message), std::move(detail)});
    }

    const Kind& kind() const { return kind_; }
    template <class T>
    bool is() const {
        return std::holds_alternative<T>(kind_);
    }
    template <class T>
    const T* get_if() const {
        return std::get_if<T>(&kind_);
    }

    // The display text, e.g. "D-Bus protocol error: empty signature".
    std::string to_string() const;

    bool operator==(const DbusError&) const = default;

private:
    Kind kind_;
};

std::ostream& operator<<(std::ostream& out, const DbusError& error);

}  // namespace qel_platform_linux::dbus

template <>
struct fmt::formatter<qel_platform_linux::dbus::DbusError> : fmt::formatter<std::string> {
    template <class Context>
    auto format(const qel_platform_linux::dbus::DbusError& error, Context& ctx) const {
        return fmt::formatter<std::string>::format(error.to_string(), ctx);
    }
};
