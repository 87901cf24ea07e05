#pragma once
// A connection to a message bus. One reader thread per connection reads every
// incoming message: replies go to the caller waiting for them, signals to the
// signal handlers registered here, and method calls to the exported objects (or
// to the standard Peer and Introspectable interfaces the connection answers
// itself). Every failure is a `DbusError` value. The reader thread has no caller
// to report to: when memory runs out for one message it logs that, skips the
// message (a method call is answered with a Failed error) and goes on; a reply
// that does not decode ends its caller's wait at once with a protocol error.
//
// `Connection` is a shared handle: copies share one connection, which is
// destroyed (its socket shut down, its reader thread ending on its own) when
// the last handle goes. The reader thread never keeps the connection alive.

#include "qel_platform_linux/dbus_message.hpp"
#include "qel_platform_linux/dbus_error.hpp"
#include "qel_platform_linux/dbus_value.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel_platform_linux::dbus {

// How long every blocking call waits for its reply.
inline constexpr std::chrono::seconds CALL_TIMEOUT{2};

// The name of each connection's reader thread (the kernel keeps its first 15
// bytes).
inline constexpr std::string_view READER_THREAD_NAME = "qel-platform-linux";

// Which signals a handler wants: every field the rule sets must be present in
// the message and equal to it byte for byte; an absent field matches anything.
struct MatchRule {
    std::optional<std::string> sender;
    std::optional<std::string> path;
    std::optional<std::string> interface;
    std::optional<std::string> member;

    MatchRule with_sender(std::string text) const;
    MatchRule with_interface(std::string text) const;
    MatchRule with_member(std::string text) const;
    bool matches(const DbusMessage& message) const;

    bool operator==(const MatchRule&) const = default;
};

class Connection;
class DbusConnection;
struct MethodCall;

// A method handler's error answer: a D-Bus error name and its message.
struct MethodError {
    std::string name;
    std::string message;

    bool operator==(const MethodError&) const = default;
};

using MethodResult = std::expected<std::vector<DbusValue>, MethodError>;
// One exported object's handler; it answers every method called at its path,
// Properties included.
using MethodHandler = std::function<MethodResult(const MethodCall&)>;
using SignalHandler = std::function<void(const Connection&, const DbusMessage&)>;

inline constexpr std::string_view ERROR_UNKNOWN_METHOD = "org.freedesktop.DBus.Error.UnknownMethod";
inline constexpr std::string_view ERROR_UNKNOWN_PROPERTY = "org.freedesktop.DBus.Error.UnknownProperty";
inline constexpr std::string_view ERROR_UNKNOWN_OBJECT = "org.freedesktop.DBus.Error.UnknownObject";
inline constexpr std::string_view ERROR_FAILED = "org.freedesktop.DBus.Error.Failed";
inline constexpr std::string_view ERROR_INVALID_ARGS = "org.freedesktop.DBus.Error.InvalidArgs";
inline constexpr std::string_view ERROR_LIMITS_EXCEEDED = "org.freedesktop.DBus.Error.LimitsExceeded";
inline constexpr std::string_view ERROR_NO_MEMORY = "org.freedesktop.DBus.Error.NoMemory";

class Connection {
public:
    // Opens the session bus of the environment.
    static std::expected<Connection, DbusError> session();
    // Opens the bus at `address`: connects, authenticates, says Hello and starts
    // the reader thread.
    static std::expected<Connection, DbusError> open(std::string_view address);

    // The unique name the bus gave this connection (":1.42").
    const std::string& unique_name() const;

    // Calls a method and waits at most `CALL_TIMEOUT` for the reply's body.
    std::expected<std::vector<DbusValue>, DbusError> call(std::string_view destination, std::string_view path,
                                                          std::string_view interface, std::string_view member,
                                                          const std::vector<DbusValue>& body) const;
    std::expected<std::vector<DbusValue>, DbusError> call_with_timeout(
        std::string_view destination, std::string_view path, std::string_view interface, std::string_view member,
        const std::vector<DbusValue>& body, std::chrono::nanoseconds timeout) const;
    // Calls a method flagged as expecting no reply; returns the serial used and
    // never waits.
    std::expected<std::uint32_t, DbusError> call_no_reply(std::string_view destination, std::string_view path,
                                                          std::string_view interface, std::string_view member,
                                                          const std::vector<DbusValue>& body) const;
    std::expected<std::uint32_t, DbusError> emit_signal(std::string_view path, std::string_view interface,
                                                        std::string_view member,
                                                        const std::vector<DbusValue>& body) const;
    // Sends a complete message after giving it the next serial, which is
    // returned.
    std::expected<std::uint32_t, DbusError> send(DbusMessage message) const;

    // The bus's own methods. `request_name` answers the bus's reply code (1:
    // primary owner, 4: already the owner); flag 4 asks not to be queued.
    std::expected<std::uint32_t, DbusError> request_name(std::string_view name, std::uint32_t flags) const;
    std::expected<std::uint32_t, DbusError> release_name(std::string_view name) const;
    std::expected<void, DbusError> add_match(std::string_view rule) const;
    std::expected<std::uint32_t, DbusError> remove_match(std::string_view rule) const;
    // False on every failure.
    bool name_has_owner(std::string_view name) const;

    // True once the reader thread has met the end of the stream or a read error.
    bool is_closed() const;

    // Serves the object at `path` (an object path) with `handler`, on the reader
    // thread. Fails when the path is invalid or already served.
    std::expected<void, DbusError> export_object(std::string_view path, MethodHandler handler) const;
    // Stops serving `path`; a path not served is no error.
    void unexport(std::string_view path) const;

    // Signal handlers run on the reader thread, with no lock held, in
    // registration order. Ids start at 1 and are never reused.
    std::uint64_t add_signal_handler(MatchRule rule, SignalHandler handler) const;
    void remove_signal_handler(std::uint64_t id) const;

    // Exposed for the serial-wrapping test: sets the serial the next outgoing
    // message takes.
    void set_next_serial_for_test(std::uint32_t serial) const;

private:
    friend class DbusConnection;
    explicit Connection(std::shared_ptr<DbusConnection> inner) : inner_(std::move(inner)) {}

    std::shared_ptr<DbusConnection> inner_;
};

// What a method handler is given: copies of the call's fields and a handle of
// its connection.
struct MethodCall {
    std::string path;    // empty when the call had none
    std::string member;  // empty when the call had none
    std::vector<DbusValue> body;
    std::optional<std::string> interface;
    std::optional<std::string> sender;
    Connection connection;
};

// The answer for a method the handler does not serve: "no method
// <interface>.<member> on <path>". Answering it to Introspect lets the
// connection supply its generic document.
MethodError unknown_method(const MethodCall& call);
// The answer for a property the handler does not have.
MethodError unknown_property(std::string_view name);

// The introspection document: the Peer and Introspectable interfaces, `extra`
// (the object's own interface descriptions, unchanged) and one node element per
// child, in the order given.
std::string introspection_xml(std::string_view extra, std::span<const std::string> children);

// The machine id answered by Peer.GetMachineId: the first of `files` that
// reads, trimmed.
std::optional<std::string> read_machine_id(std::span<const std::filesystem::path> files);

// The reply to `call` carrying `answer`, as sent by the connection: addressed
// to the caller, with flag 0x1 and no serial yet. An answer that cannot be
// encoded becomes a Failed error.
DbusMessage reply_message(const DbusMessage& call, const MethodResult& answer);

}  // namespace qel_platform_linux::dbus
