// The serving side's pure pieces: match rules, the standard answers, the
// introspection document and the shape of a reply.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "qel/posix_io.hpp"
#include "qel_platform_linux/dbus_connection.hpp"

namespace qel_platform_linux::dbus {

// ---- match rules ----

MatchRule MatchRule::with_sender(std::string text) const {
    MatchRule rule = *this;
    rule.sender = std::move(text);
    return rule;
}

MatchRule MatchRule::with_interface(std::string text) const {
    MatchRule rule = *this;
    rule.interface = std::move(text);
    return rule;
}

MatchRule MatchRule::with_member(std::string text) const {
    MatchRule rule = *this;
    rule.member = std::move(text);
    return rule;
}

bool MatchRule::matches(const DbusMessage& message) const {
    const auto field_matches = [](const std::optional<std::string>& wanted, const std::optional<std::string>& got) {
        return !wanted || (got && *got == *wanted);
    };
    return field_matches(sender, message.sender) && field_matches(path, message.path) &&
           field_matches(interface, message.interface) && field_matches(member, message.member);
}

// ---- standard answers ----

MethodError unknown_method(const MethodCall& call) {
    return MethodError{std::string(ERROR_UNKNOWN_METHOD),
                       "no method " + call.interface.value_or("*") + "." + call.member + " on " + call.path};
}

MethodError unknown_property(std::string_view name) {
    return MethodError{std::string(ERROR_UNKNOWN_PROPERTY), "no property " + std::string(name)};
}

std::string introspection_xml(std::string_view extra, std::span<const std::string> children) {
    std::string xml =
        "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection "
        "1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
        "<node>\n"
        " <interface name=\"org.freedesktop.DBus.Peer\">\n"
        "  <method name=\"Ping\"/>\n"
        "  <method name=\"GetMachineId\"><arg type=\"s\" name=\"machine_uuid\" "
        "direction=\"out\"/></method>\n"
        " </interface>\n"
        " <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
        "  <method name=\"Introspect\"><arg type=\"s\" name=\"xml_data\" "
        "direction=\"out\"/></method>\n"
        " </interface>\n";
    xml += extra;
    for (const auto& child : children) xml += " <node name=\"" + child + "\"/>\n";
    xml += "</node>\n";
    return xml;
}

namespace {

// The whole file, or nothing when it cannot be read (a directory fails here rather than throwing
// from inside a stream). Machine ids are 33 bytes; a file beyond 64 KiB is not one.
std::optional<std::string> read_small_file(const std::filesystem::path& file) {
    constexpr std::size_t LIMIT = 64 * 1024;
    const qel::Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || text.size() + static_cast<std::size_t>(n) > LIMIT) {
            if (n == 0) return text;
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

std::optional<std::string> read_machine_id(std::span<const std::filesystem::path> files) {
    constexpr std::string_view SPACE = " \t\n\r\f\v";
    for (const auto& file : files) {
        auto text = read_small_file(file);
        // A file that is not text is a failed read: the answer goes out as a D-Bus string.
        if (!text || !is_valid_utf8(*text)) continue;
        const auto first = text->find_first_not_of(SPACE);
        if (first == std::string::npos) return std::string();
        return text->substr(first, text->find_last_not_of(SPACE) - first + 1);
    }
    return std::nullopt;
}

namespace {

DbusMessage reply_shape(const DbusMessage& call) {
    DbusMessage reply;
    reply.reply_serial = call.serial;
    reply.destination = call.sender;
    reply.flags = FLAG_NO_REPLY_EXPECTED;
    return reply;
}

DbusMessage error_reply(const DbusMessage& call, const MethodError& error) {
    DbusMessage reply = reply_shape(call);
    reply.kind = MessageKind::Error;
    reply.error_name = error.name;
    reply.body.push_back(DbusValue::String{error.message});
    return reply;
}

}  // namespace

DbusMessage reply_message(const DbusMessage& call, const MethodResult& answer) {
    DbusMessage reply;
    if (answer) {
        reply = reply_shape(call);
        reply.kind = MessageKind::MethodReturn;
        reply.body = *answer;
    } else {
        reply = error_reply(call, answer.error());
    }
    // Tried once here so that a handler's unsendable answer still reaches the
    // caller as an error.
    if (auto bytes = encode_message(reply); !bytes) {
        reply = error_reply(
            call, MethodError{std::string(ERROR_FAILED), "reply could not be sent: " + bytes.error().to_string()});
    }
    return reply;
}

}  // namespace qel_platform_linux::dbus
