#include "qel_platform_linux/dbus_message.hpp"

#include <limits>
#include <ostream>

#include <fmt/format.h>

#include "protocol_failure.hpp"

namespace qel_platform_linux::dbus {

namespace {

bool is_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Header field codes.
enum FieldCode : std::uint8_t {
    PATH = 1,
    INTERFACE = 2,
    MEMBER = 3,
    ERROR_NAME = 4,
    REPLY_SERIAL = 5,
    DESTINATION = 6,
    SENDER = 7,
    SIGNATURE = 8,
    UNIX_FDS = 9,
};

// Where a message keeps each header field that holds text.
struct TextField {
    FieldCode code;
    std::optional<std::string> DbusMessage::*member;
};
constexpr TextField TEXT_FIELDS[] = {
    {PATH, &DbusMessage::path},
    {INTERFACE, &DbusMessage::interface},
    {MEMBER, &DbusMessage::member},
    {ERROR_NAME, &DbusMessage::error_name},
    {DESTINATION, &DbusMessage::destination},
    {SENDER, &DbusMessage::sender},
};

std::optional<std::string>* text_field(DbusMessage& m, std::uint8_t code) {
    for (const TextField& field : TEXT_FIELDS) {
        if (field.code == code) return &(m.*field.member);
    }
    return nullptr;
}

DbusValue header_field(std::uint8_t code, DbusValue value) {
    return DbusValue::Struct{{DbusValue::Byte{code}, DbusValue::variant(std::move(value))}};
}

}  // namespace

std::string_view message_kind_name(MessageKind kind) {
    switch (kind) {
        case MessageKind::MethodCall:
            return "MethodCall";
        case MessageKind::MethodReturn:
            return "MethodReturn";
        case MessageKind::Error:
            return "Error";
        case MessageKind::Signal:
            return "Signal";
    }
    return "Unknown";
}

DbusMessage DbusMessage::method_call(std::string destination, std::string path, std::string interface,
                                     std::string member, std::vector<DbusValue> body) {
    DbusMessage m;
    m.kind = MessageKind::MethodCall;
    m.destination = std::move(destination);
    m.path = std::move(path);
    m.interface = std::move(interface);
    m.member = std::move(member);
    m.body = std::move(body);
    return m;
}

DbusMessage DbusMessage::signal(std::string path, std::string interface, std::string member,
                                std::vector<DbusValue> body) {
    DbusMessage m;
    m.kind = MessageKind::Signal;
    m.path = std::move(path);
    m.interface = std::move(interface);
    m.member = std::move(member);
    m.body = std::move(body);
    return m;
}

std::ostream& operator<<(std::ostream& out, const DbusMessage& m) {
    auto opt = [&](const char* name, const std::optional<std::string>& v) {
        if (v) out << ", " << name << "=" << dbus::quoted(*v);
    };
    out << message_kind_name(m.kind) << "{serial=" << m.serial << ", flags=" << unsigned(m.flags);
    opt("path", m.path);
    opt("interface", m.interface);
    opt("member", m.member);
    opt("error_name", m.error_name);
    opt("destination", m.destination);
    opt("sender", m.sender);
    if (m.reply_serial) out << ", reply_serial=" << *m.reply_serial;
    out << ", body=[";
    for (std::size_t i = 0; i < m.body.size(); ++i) out << (i ? ", " : "") << m.body[i];
    return out << "]}";
}

bool is_valid_interface_name(std::string_view name) {
    if (name.size() > 255) return false;
    std::size_t elements = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = name.find('.', start);
        std::string_view element =
            name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (element.empty() || is_digit(element[0])) return false;
        for (char c : element) {
            if (!is_name_char(c)) return false;
        }
        ++elements;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return elements >= 2;
}

bool is_valid_member_name(std::string_view name) {
    if (name.empty() || name.size() > 255 || is_digit(name[0])) return false;
    for (char c : name) {
        if (!is_name_char(c)) return false;
    }
    return true;
}

bool is_valid_bus_name(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    bool unique = name[0] == ':';
    if (unique) name.remove_prefix(1);
    std::size_t elements = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = name.find('.', start);
        std::string_view element =
            name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (element.empty()) return false;
        if (!unique && is_digit(element[0])) return false;
        for (char c : element) {
            if (!is_name_char(c) && c != '-') return false;
        }
        ++elements;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return elements >= 2;
}

std::expected<std::vector<std::uint8_t>, DbusError> encode_message(const DbusMessage& m) {
    std::string_view kind_name = message_kind_name(m.kind);
    auto missing = [&](std::string_view requirement) {
        return fail(fmt::format("{} without {}", kind_name, requirement));
    };
    switch (m.kind) {
        case MessageKind::MethodCall:
            if (!m.path) return missing("a path");
            if (!m.member) return missing("a member");
            break;
        case MessageKind::MethodReturn:
            if (!m.reply_serial) return missing("a reply serial");
            break;
        case MessageKind::Error:
            if (!m.error_name || !m.reply_serial) return missing("an error name and reply serial");
            break;
        case MessageKind::Signal:
            if (!m.path || !m.interface || !m.member) return missing("a path, interface and member");
            break;
    }
    // Serial 0 is never a message's own, so the bus takes a reply to it as corrupt.
    if (m.reply_serial == 0u) return fail(fmt::format("{} with reply serial 0", kind_name));
    if (static_cast<std::uint8_t>(m.kind) > static_cast<std::uint8_t>(MessageKind::Signal)) {
        return fail(fmt::format("unknown message type {}", static_cast<unsigned>(m.kind) + 1));
    }

    if (m.path && !is_valid_object_path(*m.path)) return fail("invalid object path " + dbus::quoted(*m.path));
    if (m.interface && !is_valid_interface_name(*m.interface)) {
        return fail("invalid interface name " + dbus::quoted(*m.interface));
    }
    if (m.error_name && !is_valid_interface_name(*m.error_name)) {
        return fail("invalid error name " + dbus::quoted(*m.error_name));
    }
    if (m.member && !is_valid_member_name(*m.member)) return fail("invalid member name " + dbus::quoted(*m.member));
    if (m.destination && !is_valid_bus_name(*m.destination)) {
        return fail("invalid bus name " + dbus::quoted(*m.destination));
    }

    WireWriter body(ByteOrder::Little);
    std::string body_signature;
    for (const auto& value : m.body) {
        if (auto ok = encode_value(body, value, 0); !ok) return std::unexpected(ok.error());
        body_signature += value.signature();
    }
    if (auto ok = validate_signature(body_signature); !ok) return std::unexpected(ok.error());

    DbusValue::Array fields{"(yv)", {}};
    if (m.path) fields.items.push_back(header_field(PATH, DbusValue::ObjectPath{*m.path}));
    if (m.interface) fields.items.push_back(header_field(INTERFACE, DbusValue::String{*m.interface}));
    if (m.member) fields.items.push_back(header_field(MEMBER, DbusValue::String{*m.member}));
    if (m.error_name) fields.items.push_back(header_field(ERROR_NAME, DbusValue::String{*m.error_name}));
    if (m.reply_serial) fields.items.push_back(header_field(REPLY_SERIAL, DbusValue::UInt32{*m.reply_serial}));
    if (m.destination) fields.items.push_back(header_field(DESTINATION, DbusValue::String{*m.destination}));
    if (m.sender) fields.items.push_back(header_field(SENDER, DbusValue::String{*m.sender}));
    if (!body_signature.empty()) {
        fields.items.push_back(header_field(SIGNATURE, DbusValue::Signature{body_signature}));
    }

    WireWriter out(ByteOrder::Little);
    out.put_u8('l');
    out.put_u8(static_cast<std::uint8_t>(static_cast<std::uint8_t>(m.kind) + 1));
    out.put_u8(m.flags);
    out.put_u8(1);
    if (body.size() > std::numeric_limits<std::uint32_t>::max()) return fail("body too long");
    out.put_u32(static_cast<std::uint32_t>(body.size()));
    out.put_u32(m.serial);
    if (auto ok = encode_value(out, DbusValue(std::move(fields)), 0); !ok) return std::unexpected(ok.error());
    out.pad_to(8);
    if (out.size() + body.size() > MAX_MESSAGE_LENGTH) return fail("message longer than 128 MiB");
    out.put_bytes(body.bytes());
    return std::move(out).take();
}

namespace {

// The fixed header and the header fields of `bytes`; the reader is left at the start of the body.
std::expected<DbusMessage, DbusError> read_header(WireReader& r, std::span<const std::uint8_t> bytes,
                                                  std::string& body_signature) {
    if (bytes.empty() || (bytes[0] != 'l' && bytes[0] != 'B')) return fail("unknown byte order mark");
    if (bytes.size() < 4) return fail("message truncated");

    std::uint8_t code = bytes[1];
    if (code < 1 || code > 4) return fail(fmt::format("unknown message type {}", code));
    if (bytes[3] != 1) return fail(fmt::format("unsupported protocol version {}", bytes[3]));

    DbusMessage m;
    m.kind = static_cast<MessageKind>(code - 1);
    m.flags = bytes[2];
    (void)r.read_bytes(4);
    auto body_length = r.read_u32();
    if (!body_length) return std::unexpected(body_length.error());
    auto serial = r.read_u32();
    if (!serial) return std::unexpected(serial.error());
    m.serial = *serial;

    auto header = decode_value(r, "a(yv)", 0);
    if (!header) return std::unexpected(header.error());

    // Past MAX_UNPACKED_ITEMS the fields would be kept packed; no sender needs a fraction of that.
    const auto* fields = header->get_if<DbusValue::Array>();
    if (fields == nullptr) return fail("header has too many fields");
    for (const auto& item : fields->items) {
        const auto* field = item.get_if<DbusValue::Struct>();
        if (!field || field->fields.size() != 2) continue;
        const auto* field_code = field->fields[0].get_if<DbusValue::Byte>();
        const auto* variant = field->fields[1].get_if<DbusValue::Variant>();
        if (!field_code || !variant) continue;
        const DbusValue& value = *variant->inner;
        auto text = [&]() -> std::optional<std::string> {
            if (auto s = value.as_str()) return std::string(*s);
            return std::nullopt;
        };
        if (auto* slot = text_field(m, field_code->value)) {
            *slot = text();
            continue;
        }
        switch (field_code->value) {
            case REPLY_SERIAL:
                if (const auto* u = value.get_if<DbusValue::UInt32>()) m.reply_serial = u->value;
                break;
            case SIGNATURE:
                body_signature = text().value_or(std::string());
                break;
            case UNIX_FDS:
                if (const auto* u = value.get_if<DbusValue::UInt32>(); u && u->value != 0) {
                    return fail("unix fds were not negotiated");
                }
                break;
            default:
                break;
        }
    }

    if (auto ok = r.align(8); !ok) return std::unexpected(ok.error());
    if (r.remaining() != *body_length) return fail("body length does not match the header");
    return m;
}

}  // namespace

std::expected<DbusMessage, DbusError> decode_message(std::span<const std::uint8_t> bytes) {
    WireReader r(bytes, !bytes.empty() && bytes[0] == 'B' ? ByteOrder::Big : ByteOrder::Little);
    std::string body_signature;
    auto m = read_header(r, bytes, body_signature);
    if (!m) return m;

    std::string_view rest = body_signature;
    while (!rest.empty()) {
        auto split = split_first_type(rest);
        if (!split) return std::unexpected(split.error());
        auto value = decode_value(r, split->first, 0);
        if (!value) return std::unexpected(value.error());
        m->body.push_back(std::move(*value));
        rest = split->second;
    }
    if (r.remaining() != 0) return fail("body shorter than its length");
    return m;
}

std::expected<DbusMessage, DbusError> decode_message_header(std::span<const std::uint8_t> bytes) {
    WireReader r(bytes, !bytes.empty() && bytes[0] == 'B' ? ByteOrder::Big : ByteOrder::Little);
    std::string body_signature;
    return read_header(r, bytes, body_signature);
}

}  // namespace qel_platform_linux::dbus
