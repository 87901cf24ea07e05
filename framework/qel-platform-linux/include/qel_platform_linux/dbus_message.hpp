#pragma once
// One D-Bus message as a record, and its wire form (protocol version 1). Messages are always
// written little-endian; both byte orders are read. Unix file descriptors are never passed: a
// received message that announces any is refused.
//
// Both directions are pure functions of their input. The connection assigns serials and sets the
// flags; the transport cuts the incoming stream into whole messages before `decode_message` sees
// them.

#include "qel_platform_linux/dbus_value.hpp"
#include "qel_platform_linux/dbus_error.hpp"

#include <cstdint>
#include <expected>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel_platform_linux::dbus {

// The wire code of a kind is its position plus one.
enum class MessageKind : std::uint8_t { MethodCall, MethodReturn, Error, Signal };

// "MethodCall", "MethodReturn", "Error" or "Signal".
std::string_view message_kind_name(MessageKind kind);

// Header flag bits.
inline constexpr std::uint8_t FLAG_NO_REPLY_EXPECTED = 0x1;
inline constexpr std::uint8_t FLAG_NO_AUTO_START = 0x2;

// The largest whole message, header and body together.
inline constexpr std::size_t MAX_MESSAGE_LENGTH = 134'217'728;

struct DbusMessage {
    // The arguments in order; the body signature is computed from them.
    std::vector<DbusValue> body;
    std::optional<std::string> path;
    std::optional<std::string> interface;
    std::optional<std::string> member;
    std::optional<std::string> error_name;
    std::optional<std::string> destination;
    // Filled in by the bus on received messages.
    std::optional<std::string> sender;
    std::optional<std::uint32_t> reply_serial;
    // 0 until the connection assigns one.
    std::uint32_t serial = 0;
    MessageKind kind = MessageKind::MethodCall;
    // Written unchanged; stored as received.
    std::uint8_t flags = 0;

    static DbusMessage method_call(std::string destination, std::string path, std::string interface, std::string member,
                                   std::vector<DbusValue> body = {});
    static DbusMessage signal(std::string path, std::string interface, std::string member,
                              std::vector<DbusValue> body = {});

    bool operator==(const DbusMessage&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DbusMessage& message);

// The bytes of the whole message (little-endian), after checking the fields the kind requires, the
// syntax of the names present and that a reply serial, when present, is not 0.
std::expected<std::vector<std::uint8_t>, DbusError> encode_message(const DbusMessage& message);
// Exactly one whole message, in either byte order. Required fields are not checked here.
std::expected<DbusMessage, DbusError> decode_message(std::span<const std::uint8_t> bytes);
// The same message without its body (which is not read): enough to tell which call a reply whose
// body is malformed was meant to answer.
std::expected<DbusMessage, DbusError> decode_message_header(std::span<const std::uint8_t> bytes);

// Interface names, and error names, which follow the same rules.
bool is_valid_interface_name(std::string_view name);
bool is_valid_member_name(std::string_view name);
// Well-known names and unique names (":1.42").
bool is_valid_bus_name(std::string_view name);

}  // namespace qel_platform_linux::dbus
