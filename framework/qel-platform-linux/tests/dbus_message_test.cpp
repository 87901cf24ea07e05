#include "qel_platform_linux/dbus_message.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "dbus_test_support.hpp"

namespace qel_platform_linux::dbus {
namespace {

using test::Bytes;
using test::protocol_text;
using test::V;

Bytes from_text(std::string_view text) { return Bytes(text.begin(), text.end()); }

V field(std::uint8_t code, V value) { return V::Struct{{V::Byte{code}, V::variant(std::move(value))}}; }

// A message assembled by hand, for headers this client would never write itself.
Bytes raw_message(ByteOrder order, std::uint8_t kind, std::vector<V> fields, const std::vector<V>& body,
                  std::uint32_t serial = 1, std::uint8_t flags = 0, std::uint8_t version = 1) {
    WireWriter body_writer(order);
    for (const auto& v : body) EXPECT_TRUE(encode_value(body_writer, v, 0));
    WireWriter w(order);
    w.put_u8(order == ByteOrder::Little ? 'l' : 'B');
    w.put_u8(kind);
    w.put_u8(flags);
    w.put_u8(version);
    w.put_u32(static_cast<std::uint32_t>(body_writer.size()));
    w.put_u32(serial);
    EXPECT_TRUE(encode_value(w, V::Array{"(yv)", std::move(fields)}, 0));
    w.pad_to(8);
    w.put_bytes(body_writer.bytes());
    return std::move(w).take();
}

DbusMessage hello() {
    DbusMessage m =
        DbusMessage::method_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello");
    m.serial = 1;
    return m;
}

TEST(DbusErrorTest, DisplayTexts) {
    struct Case {
        DbusError error;
        std::string text;
    };
    std::vector<Case> cases = {
        {DbusError::NoSessionBus{"DBUS_SESSION_BUS_ADDRESS is not set"},
         "no session bus: DBUS_SESSION_BUS_ADDRESS is not set"},
        {DbusError::socket_errno(ECONNREFUSED), "D-Bus socket error: " + std::generic_category().message(ECONNREFUSED)},
        {DbusError::socket_refusal("message too long"), "D-Bus socket error: message too long"},
        {DbusError::Auth{"server rejected EXTERNAL"}, "D-Bus authentication failed: server rejected EXTERNAL"},
        {DbusError::protocol("RequestName returned no code"), "D-Bus protocol error: RequestName returned no code"},
        {DbusError::Closed{}, "D-Bus connection closed"},
        {DbusError::TimedOut{}, "D-Bus call timed out"},
        {DbusError::ReaderThread{}, "blocking D-Bus call made from the connection's reader thread"},
        {DbusError::Remote{"org.freedesktop.DBus.Error.UnknownMethod", ""}, "org.freedesktop.DBus.Error.UnknownMethod"},
        {DbusError::Remote{"org.x.Error.Failed", "it broke"}, "org.x.Error.Failed: it broke"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.to_string(), c.text);
        EXPECT_EQ(fmt::format("{}", c.error), c.text);
    }
}

TEST(DbusMessageTest, EncodesHelloExactly) {
    const std::string_view expected(
        "l\x01\x00\x01\x00\x00\x00\x00\x01\x00\x00\x00\x6d\x00\x00\x00"
        "\x01\x01o\x00\x15\x00\x00\x00/org/freedesktop/DBus\x00\x00\x00"
        "\x02\x01s\x00\x14\x00\x00\x00org.freedesktop.DBus\x00\x00\x00\x00"
        "\x03\x01s\x00\x05\x00\x00\x00Hello\x00\x00\x00"
        "\x06\x01s\x00\x14\x00\x00\x00org.freedesktop.DBus\x00\x00\x00\x00",
        128);
    auto bytes = encode_message(hello());
    ASSERT_TRUE(bytes) << protocol_text(bytes);
    EXPECT_EQ(*bytes, from_text(expected));
    auto decoded = decode_message(*bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, hello());
}

TEST(DbusMessageTest, EncodesSignalWithBodyExactly) {
    DbusMessage m = DbusMessage::signal("/a", "a.b", "C", {V::UInt32{7}});
    m.serial = 3;
    const std::string_view expected(
        "l\x04\x00\x01\x04\x00\x00\x00\x03\x00\x00\x00\x37\x00\x00\x00"
        "\x01\x01o\x00\x02\x00\x00\x00/a\x00\x00\x00\x00\x00\x00"
        "\x02\x01s\x00\x03\x00\x00\x00"
        "a.b\x00\x00\x00\x00\x00"
        "\x03\x01s\x00\x01\x00\x00\x00"
        "C\x00\x00\x00\x00\x00\x00\x00"
        "\x08\x01g\x00\x01u\x00\x00"
        "\x07\x00\x00\x00",
        76);
    auto bytes = encode_message(m);
    ASSERT_TRUE(bytes) << protocol_text(bytes);
    EXPECT_EQ(*bytes, from_text(expected));
}

TEST(DbusMessageTest, EmptyBodyHasNoSignatureAndEndsWithPadding) {
    DbusMessage m = DbusMessage::signal("/a", "a.b", "C");
    auto bytes = encode_message(m);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size() % 8, 0u);
    EXPECT_EQ((*bytes)[4] | (*bytes)[5] | (*bytes)[6] | (*bytes)[7], 0);
    // The three fields end at 58; padding to 64 follows and nothing else.
    EXPECT_EQ(bytes->size(), 64u);
    EXPECT_EQ(Bytes(bytes->begin() + 58, bytes->end()), Bytes(6, 0));
}

std::vector<DbusMessage> sample_messages() {
    std::vector<DbusMessage> out;
    out.push_back(hello());
    DbusMessage call = DbusMessage::method_call(":1.42", "/StatusNotifierItem", "org.freedesktop.DBus.Properties",
                                                "GetAll", {V::String{"org.kde.StatusNotifierItem"}});
    call.serial = 0xfffffffe;
    call.flags = FLAG_NO_REPLY_EXPECTED | FLAG_NO_AUTO_START;
    out.push_back(call);
    DbusMessage no_interface;
    no_interface.kind = MessageKind::MethodCall;
    no_interface.path = "/";
    no_interface.member = "Ping";
    out.push_back(no_interface);
    DbusMessage reply;
    reply.kind = MessageKind::MethodReturn;
    reply.reply_serial = 9;
    reply.serial = 10;
    reply.sender = "org.freedesktop.DBus";
    reply.destination = ":1.7";
    reply.body = {V::string_variant_dict({{"Id", V::String{"x"}}, {"Menu", V::ObjectPath{"/MenuBar"}}}),
                  V::Struct{{V::Int32{-1}, V::Array{"(ia{sv}av)", {}}}}, V::Double{3.25}, V::Bool{true}};
    out.push_back(reply);
    DbusMessage error;
    error.kind = MessageKind::Error;
    error.error_name = "org.freedesktop.DBus.Error.UnknownMethod";
    error.reply_serial = 4;
    error.serial = 5;
    error.body = {V::String{"no such method"}};
    out.push_back(error);
    DbusMessage signal =
        DbusMessage::signal("/com/canonical/unity/launcherentry/1", "com.canonical.Unity.LauncherEntry", "Update",
                            {V::String{"application://x.desktop"},
                             V::string_variant_dict({{"count", V::Int64{3}}, {"count-visible", V::Bool{true}}})});
    signal.serial = 77;
    out.push_back(signal);
    return out;
}

Bytes encode_big_endian(const DbusMessage& m) {
    std::vector<V> fields;
    if (m.path) fields.push_back(field(1, V::ObjectPath{*m.path}));
    if (m.interface) fields.push_back(field(2, V::String{*m.interface}));
    if (m.member) fields.push_back(field(3, V::String{*m.member}));
    if (m.error_name) fields.push_back(field(4, V::String{*m.error_name}));
    if (m.reply_serial) fields.push_back(field(5, V::UInt32{*m.reply_serial}));
    if (m.destination) fields.push_back(field(6, V::String{*m.destination}));
    if (m.sender) fields.push_back(field(7, V::String{*m.sender}));
    std::string sig;
    for (const auto& v : m.body) sig += v.signature();
    if (!sig.empty()) fields.push_back(field(8, V::Signature{sig}));
    return raw_message(ByteOrder::Big, static_cast<std::uint8_t>(m.kind) + 1, std::move(fields), m.body, m.serial,
                       m.flags);
}

TEST(DbusMessageTest, RoundTripsInBothByteOrders) {
    for (const auto& m : sample_messages()) {
        auto bytes = encode_message(m);
        ASSERT_TRUE(bytes) << m << ": " << protocol_text(bytes);
        auto decoded = decode_message(*bytes);
        ASSERT_TRUE(decoded) << m << ": " << protocol_text(decoded);
        EXPECT_EQ(*decoded, m);

        auto from_big = decode_message(encode_big_endian(m));
        ASSERT_TRUE(from_big) << m << ": " << protocol_text(from_big);
        EXPECT_EQ(*from_big, m);
    }
}

TEST(DbusMessageTest, RefusesMissingAndMalformedFields) {
    auto with = [](MessageKind kind, auto change) {
        DbusMessage m;
        m.kind = kind;
        m.path = "/p";
        m.interface = "a.b";
        m.member = "M";
        m.reply_serial = 1;
        m.error_name = "a.Error";
        change(m);
        return m;
    };
    struct Case {
        DbusMessage message;
        std::string error;
    };
    std::vector<Case> cases = {
        {with(MessageKind::MethodCall, [](DbusMessage& m) { m.path.reset(); }), "MethodCall without a path"},
        {with(MessageKind::MethodCall, [](DbusMessage& m) { m.member.reset(); }), "MethodCall without a member"},
        {with(MessageKind::MethodCall, [](DbusMessage& m) { m.path.reset(), m.member.reset(); }),
         "MethodCall without a path"},
        {with(MessageKind::MethodReturn, [](DbusMessage& m) { m.reply_serial.reset(); }),
         "MethodReturn without a reply serial"},
        {with(MessageKind::Error, [](DbusMessage& m) { m.reply_serial.reset(); }),
         "Error without an error name and reply serial"},
        {with(MessageKind::Error, [](DbusMessage& m) { m.error_name.reset(); }),
         "Error without an error name and reply serial"},
        // The bus takes a reply to serial 0 as corrupt and drops the connection.
        {with(MessageKind::MethodReturn, [](DbusMessage& m) { m.reply_serial = 0; }),
         "MethodReturn with reply serial 0"},
        {with(MessageKind::Error, [](DbusMessage& m) { m.reply_serial = 0; }), "Error with reply serial 0"},
        {with(MessageKind::Signal,
              [](DbusMessage& m) {
                  m.body = {V::DictEntry{V(V::String{"k"}), V(V::Byte{1})}};
              }),
         "dict entry outside an array"},
        {with(MessageKind::Signal, [](DbusMessage& m) { m.interface.reset(); }),
         "Signal without a path, interface and member"},
        {with(MessageKind::Signal, [](DbusMessage& m) { m.path = "/p/"; }), "invalid object path \"/p/\""},
        {with(MessageKind::Signal, [](DbusMessage& m) { m.interface = "ab"; }), "invalid interface name \"ab\""},
        {with(MessageKind::Error, [](DbusMessage& m) { m.error_name = "a..b"; }), "invalid error name \"a..b\""},
        {with(MessageKind::Signal, [](DbusMessage& m) { m.member = "a.b"; }), "invalid member name \"a.b\""},
        {with(MessageKind::Signal, [](DbusMessage& m) { m.destination = "org"; }), "invalid bus name \"org\""},
        {with(MessageKind::Signal, [](DbusMessage& m) { m.body = {V::Struct{}}; }),
         "a struct needs at least one field"},
        {with(MessageKind::Signal, [](DbusMessage& m) { m.body.assign(256, V::Byte{}); }),
         "signature longer than 255 bytes"},
    };
    for (const auto& c : cases) EXPECT_EQ(protocol_text(encode_message(c.message)), c.error) << c.message;

    // Only what each kind needs is required; the sender is never checked.
    DbusMessage call;
    call.path = "/";
    call.member = "M";
    call.sender = "not a bus name";
    EXPECT_TRUE(encode_message(call));
}

TEST(DbusMessageTest, NameRules) {
    for (const char* good : {"a.b", "org.freedesktop.DBus", "_a.b_2", "A.B.C"}) {
        EXPECT_TRUE(is_valid_interface_name(good)) << good;
    }
    for (const char* bad : {"", "a", "a.", ".a", "a..b", "a.2b", "1a.b", "a-b.c", "a.b/c"}) {
        EXPECT_FALSE(is_valid_interface_name(bad)) << bad;
    }
    EXPECT_TRUE(is_valid_interface_name("a." + std::string(253, 'b')));
    EXPECT_FALSE(is_valid_interface_name("a." + std::string(254, 'b')));

    for (const char* good : {"Hello", "_x", "a2"}) EXPECT_TRUE(is_valid_member_name(good)) << good;
    for (const char* bad : {"", "2a", "a.b", "a-b"}) EXPECT_FALSE(is_valid_member_name(bad)) << bad;
    EXPECT_TRUE(is_valid_member_name(std::string(255, 'm')));
    EXPECT_FALSE(is_valid_member_name(std::string(256, 'm')));

    for (const char* good : {":1.42", "org.freedesktop.DBus", "org.kde.StatusNotifierItem-123-1", ":a.0", "a-b.c"}) {
        EXPECT_TRUE(is_valid_bus_name(good)) << good;
    }
    for (const char* bad : {"", ":", "org", ":1", "1abc.def", "org..x", "org.", ".org", "a.1b", "a b.c", "a.b:c"}) {
        EXPECT_FALSE(is_valid_bus_name(bad)) << bad;
    }
    EXPECT_TRUE(is_valid_bus_name(":1." + std::string(252, '1')));
    EXPECT_FALSE(is_valid_bus_name(":1." + std::string(253, '1')));
}

TEST(DbusMessageTest, ReadsHeaderFieldsLeniently) {
    auto decode = [](std::vector<V> fields) {
        auto m = decode_message(raw_message(ByteOrder::Little, 2, std::move(fields), {}));
        EXPECT_TRUE(m) << protocol_text(m);
        return m.value_or(DbusMessage{});
    };
    DbusMessage m = decode({field(1, V::String{"/as/string"}), field(5, V::Int32{9}), field(9, V::UInt32{0}),
                            field(2, V::variant(V::String{"x.y"})), field(42, V::Byte{1}), field(3, V::Int32{1}),
                            field(6, V::String{"first"}), field(6, V::String{"second"})});
    EXPECT_EQ(m.kind, MessageKind::MethodReturn);
    EXPECT_EQ(m.path, "/as/string");
    EXPECT_FALSE(m.reply_serial);  // an Int32 is not a reply serial
    EXPECT_EQ(m.interface, "x.y");
    EXPECT_FALSE(m.member);  // no text
    EXPECT_EQ(m.destination, "second");

    DbusMessage serial = decode({field(5, V::UInt32{3}), field(5, V::String{"ignored"})});
    EXPECT_EQ(serial.reply_serial, 3u);
}

TEST(DbusMessageTest, RefusesMalformedMessages) {
    Bytes good = *encode_message(sample_messages()[3]);
    auto patched = [&](std::size_t at, std::uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    Bytes extra = good;
    extra.push_back(0);
    Bytes truncated_padding = raw_message(ByteOrder::Little, 4, {field(3, V::String{"M"})}, {});
    truncated_padding.resize(truncated_padding.size() - 1);

    struct Case {
        const char* what;
        Bytes bytes;
        std::string error;
    };
    std::vector<Case> cases = {
        {"nothing", {}, "unknown byte order mark"},
        {"bad mark", patched(0, 'x'), "unknown byte order mark"},
        {"three bytes", {'l', 1, 0}, "message truncated"},
        {"fixed part cut", {'l', 1, 0, 1, 0, 0, 0, 0, 1, 0}, "message truncated"},
        {"kind 0", patched(1, 0), "unknown message type 0"},
        {"kind 5", patched(1, 5), "unknown message type 5"},
        {"version 2", patched(3, 2), "unsupported protocol version 2"},
        {"unix fds", raw_message(ByteOrder::Little, 4, {field(9, V::UInt32{1})}, {}), "unix fds were not negotiated"},
        {"extra byte", extra, "body length does not match the header"},
        {"padding cut", truncated_padding, "message truncated in padding"},
        {"body ends early", raw_message(ByteOrder::Little, 4, {field(8, V::Signature{"y"})}, {V::Byte{1}, V::Byte{2}}),
         "body shorter than its length"},
        {"body signature longer than the body",
         raw_message(ByteOrder::Little, 4, {field(8, V::Signature{"yy"})}, {V::Byte{1}}), "message truncated"},
        {"body padding past its end", raw_message(ByteOrder::Little, 4, {field(8, V::Signature{"yu"})}, {V::Byte{1}}),
         "message truncated in padding"},
        {"unusable body signature", raw_message(ByteOrder::Little, 4, {field(8, V::String{"h"})}, {V::Byte{1}}),
         "unsupported type code 'h' in signature"},
        {"bad header array", {'l', 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0xff, 0, 0, 0}, "array runs past the message"},
    };
    for (const auto& c : cases) EXPECT_EQ(protocol_text(decode_message(c.bytes)), c.error) << c.what;

    Bytes zero_fds = raw_message(ByteOrder::Little, 4, {field(9, V::UInt32{0}), field(9, V::String{"x"})}, {});
    EXPECT_TRUE(decode_message(zero_fds));
}

TEST(DbusMessageTest, WholeMessageLengthLimit) {
    auto message_with = [](std::size_t text_length) {
        return DbusMessage::signal("/a", "a.b", "C", {V::String{std::string(text_length, 'x')}});
    };
    std::size_t overhead = encode_message(message_with(0))->size();
    auto exact = encode_message(message_with(MAX_MESSAGE_LENGTH - overhead));
    ASSERT_TRUE(exact) << protocol_text(exact);
    EXPECT_EQ(exact->size(), MAX_MESSAGE_LENGTH);
    EXPECT_EQ(protocol_text(encode_message(message_with(MAX_MESSAGE_LENGTH - overhead + 1))),
              "message longer than 128 MiB");
}

// Truncated, bit-flipped and random messages never crash the decoder (the sanitizer build runs this
// too).
TEST(DbusMessageTest, DecoderSurvivesMutatedAndRandomMessages) {
    std::mt19937 rng(1217);
    std::vector<Bytes> seeds;
    for (const auto& m : sample_messages()) {
        seeds.push_back(*encode_message(m));
        seeds.push_back(encode_big_endian(m));
    }
    std::size_t decoded_ok = 0;
    for (int iteration = 0; iteration < 4000; ++iteration) {
        Bytes bytes = seeds[rng() % seeds.size()];
        switch (iteration % 4) {
            case 0:
                bytes.resize(rng() % bytes.size());
                break;
            case 1:
                for (int flips = 1 + static_cast<int>(rng() % 3); flips > 0; --flips) {
                    bytes[rng() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                }
                break;
            case 2:
                // Keep the fixed part plausible so the damage reaches the fields and the body.
                bytes[16 + rng() % (bytes.size() - 16)] = static_cast<std::uint8_t>(rng());
                break;
            case 3: {
                std::size_t keep = 16;
                bytes.resize(keep + rng() % 96);
                for (std::size_t i = keep; i < bytes.size(); ++i)
                    bytes[i] = static_cast<std::uint8_t>(rng() % 4 ? rng() % 16 : rng());
                break;
            }
        }
        auto decoded = decode_message(bytes);
        if (!decoded) {
            EXPECT_TRUE(decoded.error().is<DbusError::Protocol>());
            continue;
        }
        ++decoded_ok;
    }
    EXPECT_GT(decoded_ok, 0u);
}

}  // namespace
}  // namespace qel_platform_linux::dbus
