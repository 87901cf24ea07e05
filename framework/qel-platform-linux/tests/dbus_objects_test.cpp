#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "dbus_daemon.hpp"
#include "qel/log.hpp"
#include "qel/testing/temp_dir.hpp"
#include "qel_platform_linux/dbus_connection.hpp"
#include "qel_platform_linux/dbus_error.hpp"
#include "qel_platform_linux/dbus_message.hpp"
#include "qel_platform_linux/dbus_transport.hpp"
#include "qel_platform_linux/dbus_value.hpp"

namespace qel_platform_linux::dbus {
namespace {

using namespace std::chrono_literals;
using qel::testing::TempDir;
using test::dbus_daemon_installed;
using test::PrivateBus;

constexpr const char* PEER = "org.freedesktop.DBus.Peer";
constexpr const char* INTROSPECTABLE = "org.freedesktop.DBus.Introspectable";

// ---- the pure pieces ----

TEST(DbusObjects, IntrospectionDocumentHasTheFixedHeadThenExtraThenChildren) {
    const std::string bare = introspection_xml("", {});
    ASSERT_EQ(bare.size(), 481u + 8u);  // the head and "</node>\n"
    EXPECT_TRUE(
        bare.starts_with("<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
                         " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>\n"));
    EXPECT_TRUE(bare.ends_with(" </interface>\n</node>\n"));

    const std::vector<std::string> children = {"b", "a"};
    const std::string full = introspection_xml(" <interface name=\"x\"/>\n", children);
    EXPECT_EQ(full.substr(481), " <interface name=\"x\"/>\n <node name=\"b\"/>\n <node name=\"a\"/>\n</node>\n");
}

TEST(DbusObjects, MachineIdIsTheFirstReadableFileTrimmed) {
    TempDir dir;
    const auto write = [&](const char* name, const std::string& text) {
        std::ofstream(dir.path() / name, std::ios::binary) << text;
        return dir.path() / name;
    };
    const auto id = write("machine-id", "0123456789abcdef0123456789abcdef\n");
    const auto spaced = write("spaced", " \t abc def \r\n");
    const auto binary = write("binary", std::string("\xff\xfe", 2));
    const auto missing = dir.path() / "missing";

    const std::filesystem::path first[] = {id, spaced};
    EXPECT_EQ(read_machine_id(first), "0123456789abcdef0123456789abcdef");
    const std::filesystem::path fallback[] = {missing, binary, spaced};
    EXPECT_EQ(read_machine_id(fallback), "abc def");
    const std::filesystem::path none[] = {missing, dir.path()};
    EXPECT_EQ(read_machine_id(none), std::nullopt);
}

TEST(DbusObjects, RepliesAreAddressedToTheCallerAndUnsendableAnswersBecomeFailed) {
    DbusMessage call = DbusMessage::method_call("com.example.S", "/p", "com.example.I", "M");
    call.serial = 41;
    call.sender = ":1.9";

    const DbusMessage ok = reply_message(call, std::vector<DbusValue>{DbusValue::UInt32{7}});
    EXPECT_EQ(ok.kind, MessageKind::MethodReturn);
    EXPECT_EQ(ok.reply_serial, 41u);
    EXPECT_EQ(ok.destination, ":1.9");
    EXPECT_EQ(ok.flags, FLAG_NO_REPLY_EXPECTED);
    EXPECT_FALSE(ok.path || ok.interface || ok.member || ok.sender);
    EXPECT_EQ(ok.body, std::vector<DbusValue>{DbusValue::UInt32{7}});

    const DbusMessage empty_error = reply_message(call, std::unexpected(MethodError{"com.example.E", ""}));
    EXPECT_EQ(empty_error.kind, MessageKind::Error);
    EXPECT_EQ(empty_error.error_name, "com.example.E");
    EXPECT_EQ(empty_error.body, std::vector<DbusValue>{DbusValue::String{""}});

    call.sender.reset();
    const DbusMessage nul = reply_message(call, std::vector<DbusValue>{DbusValue::String{std::string("a\0b", 3)}});
    EXPECT_EQ(nul.kind, MessageKind::Error);
    EXPECT_EQ(nul.error_name, std::string(ERROR_FAILED));
    EXPECT_FALSE(nul.destination.has_value());
    ASSERT_EQ(nul.body.size(), 1u);
    EXPECT_TRUE(nul.body[0].as_str()->starts_with("reply could not be sent: D-Bus protocol error: ")) << nul.body[0];
}

TEST(DbusObjects, MatchRulesCompareOnlyTheFieldsTheySet) {
    DbusMessage signal = DbusMessage::signal("/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged");
    const MatchRule any;
    const MatchRule owner_changed = any.with_interface("org.freedesktop.DBus").with_member("NameOwnerChanged");
    const MatchRule from_bus = owner_changed.with_sender("org.freedesktop.DBus");
    EXPECT_TRUE(any.matches(signal));
    EXPECT_TRUE(owner_changed.matches(signal));
    EXPECT_FALSE(from_bus.matches(signal));  // the message has no sender field
    signal.sender = "org.freedesktop.DBus";
    EXPECT_TRUE(from_bus.matches(signal));
    EXPECT_FALSE(from_bus.with_member("NameLost").matches(signal));
    EXPECT_EQ(from_bus.with_member("NameLost").with_member("NameOwnerChanged"), from_bus);
    MatchRule on_path = any;
    on_path.path = "/org/freedesktop";
    EXPECT_FALSE(on_path.matches(signal));  // no prefix matching
}

// ---- served on a real bus ----

// A client speaking on its own socket, so the test sees every message the server sends it,
// including the absence of a reply.
class RawClient {
public:
    explicit RawClient(const std::string& address) {
        auto socket = connect_address(address);
        if (!socket) {
            ADD_FAILURE() << socket.error();
            return;
        }
        socket_ = std::move(*socket);
        EXPECT_TRUE(authenticate(socket_).has_value());
        send(
            DbusMessage::method_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello"));
        auto hello = reply_to(1);
        if (hello && !hello->body.empty() && hello->body[0].as_str()) unique_name_ = *hello->body[0].as_str();
    }

    const std::string& unique_name() const { return unique_name_; }

    std::uint32_t send(DbusMessage message) {
        message.serial = next_serial_++;
        auto bytes = encode_message(message);
        EXPECT_TRUE(bytes.has_value());
        if (bytes) {
            EXPECT_TRUE(write_message(socket_, *bytes).has_value());
        }
        return message.serial;
    }

    // The next reply or error for `serial`; every other reply read on the way is recorded.
    std::optional<DbusMessage> reply_to(std::uint32_t serial) {
        for (;;) {
            auto raw = read_message(socket_);
            if (!raw) return std::nullopt;
            auto message = decode_message(*raw);
            if (!message || !message->reply_serial) continue;
            if (*message->reply_serial == serial) return *message;
            other_replies_.push_back(*message->reply_serial);
        }
    }

    std::optional<DbusMessage> call(std::string destination, std::string path, std::optional<std::string> interface,
                                    std::string member, std::vector<DbusValue> body = {}, std::uint8_t flags = 0) {
        DbusMessage message =
            DbusMessage::method_call(std::move(destination), std::move(path), "", std::move(member), std::move(body));
        message.interface = std::move(interface);
        message.flags = flags;
        return reply_to(send(std::move(message)));
    }

    const std::vector<std::uint32_t>& other_replies() const { return other_replies_; }

private:
    Socket socket_;
    std::uint32_t next_serial_ = 1;
    std::vector<std::uint32_t> other_replies_;
    std::string unique_name_;
};

std::string error_of(const std::optional<DbusMessage>& reply) {
    if (!reply) return "<no reply>";
    if (reply->kind != MessageKind::Error) return "<not an error>";
    std::string text = reply->error_name.value_or("");
    if (!reply->body.empty() && reply->body[0].as_str()) text += " | " + std::string(*reply->body[0].as_str());
    return text;
}

std::string text_of(const std::optional<DbusMessage>& reply) {
    if (!reply || reply->kind != MessageKind::MethodReturn || reply->body.size() != 1) return "<no text reply>";
    auto text = reply->body[0].as_str();
    return text ? std::string(*text) : "<not text>";
}

class DbusObjectsBus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!dbus_daemon_installed()) GTEST_SKIP() << "dbus-daemon is not installed";
        bus_.emplace(dir_.path());
        ASSERT_FALSE(bus_->address().empty());
        auto server = Connection::open(bus_->address());
        ASSERT_TRUE(server.has_value()) << server.error();
        server_.emplace(std::move(*server));
        client_.emplace(bus_->address());
    }

    TempDir dir_;
    std::optional<PrivateBus> bus_;
    std::optional<Connection> server_;
    std::optional<RawClient> client_;
};

TEST_F(DbusObjectsBus, ExportingChecksThePathAndRefusesASecondHandler) {
    const auto none = [](const MethodCall& call) -> MethodResult { return std::unexpected(unknown_method(call)); };
    ASSERT_TRUE(server_->export_object("/StatusNotifierItem", none).has_value());
    auto twice = server_->export_object("/StatusNotifierItem", none);
    ASSERT_FALSE(twice.has_value());
    EXPECT_EQ(twice.error().to_string(), "D-Bus protocol error: /StatusNotifierItem is already exported");
    for (const char* bad : {"/a/", "", "a", "//", "/a-b", "/a\n"}) {
        auto refused = server_->export_object(bad, none);
        ASSERT_FALSE(refused.has_value()) << bad;
        EXPECT_EQ(refused.error(), DbusError::protocol("invalid object path " + qel::quoted(bad)));
    }
    EXPECT_EQ(server_->export_object("/a/", none).error().to_string(),
              "D-Bus protocol error: invalid object path \"/a/\"");

    server_->unexport("/StatusNotifierItem");
    server_->unexport("/never");  // not exported: no error
    EXPECT_TRUE(server_->export_object("/StatusNotifierItem", none).has_value());
}

TEST_F(DbusObjectsBus, HandlersAnswerCallsAndTheConnectionAnswersPeerAndIntrospection) {
    const std::string me = server_->unique_name();
    std::mutex mutex;
    std::vector<std::string> seen;
    std::atomic<bool> exported_from_handler{false};
    const auto item = [&](const MethodCall& call) -> MethodResult {
        {
            std::lock_guard lock(mutex);
            seen.push_back(call.path + " " + call.interface.value_or("-") + " " + call.member + " from " +
                           call.sender.value_or("-") + " args " + std::to_string(call.body.size()));
        }
        if (call.member == "Echo") return call.body;
        if (call.member == "Ping") return std::vector<DbusValue>{DbusValue::String{"object's own Ping"}};
        if (call.member == "Nul") return std::vector<DbusValue>{DbusValue::String{std::string("a\0b", 3)}};
        if (call.member == "Get") return std::unexpected(unknown_property("Colour"));
        if (call.member == "Grow") {
            // Handlers run with no lock held: they may change what is exported.
            exported_from_handler =
                call.connection
                    .export_object("/grown", [](const MethodCall&) -> MethodResult { return std::vector<DbusValue>{}; })
                    .has_value();
            return std::vector<DbusValue>{};
        }
        return std::unexpected(unknown_method(call));
    };
    ASSERT_TRUE(server_->export_object("/StatusNotifierItem", item).has_value());
    ASSERT_TRUE(server_->export_object("/MenuBar", item).has_value());
    ASSERT_TRUE(server_->export_object("/a/b/c", item).has_value());

    RawClient& client = *client_;
    // The object's handler gets the call's fields.
    auto echo = client.call(me, "/MenuBar", "com.example.Menu", "Echo", {DbusValue::Int32{5}, DbusValue::String{"x"}});
    ASSERT_TRUE(echo.has_value());
    EXPECT_EQ(echo->kind, MessageKind::MethodReturn);
    EXPECT_EQ(echo->body, (std::vector<DbusValue>{DbusValue::Int32{5}, DbusValue::String{"x"}}));
    EXPECT_EQ(error_of(client.call(me, "/MenuBar", "com.example.Menu", "Frob")),
              "org.freedesktop.DBus.Error.UnknownMethod | no method com.example.Menu.Frob on /MenuBar");
    EXPECT_EQ(error_of(client.call(me, "/MenuBar", std::nullopt, "Frob")),
              "org.freedesktop.DBus.Error.UnknownMethod | no method *.Frob on /MenuBar");
    EXPECT_EQ(error_of(client.call(me, "/MenuBar", "org.freedesktop.DBus.Properties", "Get")),
              "org.freedesktop.DBus.Error.UnknownProperty | no property Colour");
    EXPECT_TRUE(error_of(client.call(me, "/MenuBar", "com.example.Menu", "Nul"))
                    .starts_with("org.freedesktop.DBus.Error.Failed | reply could not be sent: "));

    // Peer at any path, exported or not; without the interface, Ping goes to the object.
    auto ping = client.call(me, "/nothing/here", PEER, "Ping");
    ASSERT_TRUE(ping.has_value());
    EXPECT_EQ(ping->kind, MessageKind::MethodReturn);
    EXPECT_TRUE(ping->body.empty());
    EXPECT_EQ(text_of(client.call(me, "/MenuBar", std::nullopt, "Ping")), "object's own Ping");
    EXPECT_EQ(error_of(client.call(me, "/MenuBar", PEER, "Frob")),
              "org.freedesktop.DBus.Error.UnknownMethod | no method org.freedesktop.DBus.Peer.Frob");
    static const std::filesystem::path machine_files[] = {"/etc/machine-id", "/var/lib/dbus/machine-id"};
    if (auto id = read_machine_id(machine_files)) {
        EXPECT_EQ(text_of(client.call(me, "/", PEER, "GetMachineId")), *id);
    } else {
        EXPECT_EQ(error_of(client.call(me, "/", PEER, "GetMachineId")),
                  "org.freedesktop.DBus.Error.Failed | no machine id");
    }

    // Introspection: children of the root in byte order, intermediate levels, and nothing below.
    const std::vector<std::string> root_children = {"MenuBar", "StatusNotifierItem", "a"};
    EXPECT_EQ(text_of(client.call(me, "/", INTROSPECTABLE, "Introspect")), introspection_xml("", root_children));
    const std::vector<std::string> b = {"b"};
    EXPECT_EQ(text_of(client.call(me, "/a", std::nullopt, "Introspect")), introspection_xml("", b));
    EXPECT_EQ(error_of(client.call(me, "/a", "com.example.Menu", "Frob")),
              "org.freedesktop.DBus.Error.UnknownObject | no object at /a");
    EXPECT_EQ(error_of(client.call(me, "/nope", INTROSPECTABLE, "Introspect")),
              "org.freedesktop.DBus.Error.UnknownObject | no object at /nope");
    EXPECT_EQ(error_of(client.call(me, "/a", "com.example.Other", "Introspect")),
              "org.freedesktop.DBus.Error.UnknownObject | no object at /a");
    // An object whose handler does not introspect gets the generic document.
    EXPECT_EQ(text_of(client.call(me, "/MenuBar", std::nullopt, "Introspect")), introspection_xml("", {}));

    // A call flagged as wanting no reply gets none, not even an error; the next call's reply comes.
    const std::uint32_t quiet = client.send([&] {
        DbusMessage m = DbusMessage::method_call(me, "/nope", "com.example.Menu", "Frob");
        m.flags = FLAG_NO_REPLY_EXPECTED;
        return m;
    }());
    ASSERT_TRUE(client.call(me, "/", PEER, "Ping").has_value());
    EXPECT_TRUE(client.other_replies().empty()) << "a reply came for serial " << quiet;

    // A handler may export; an unexported object is gone.
    ASSERT_TRUE(client.call(me, "/a/b/c", "com.example.Menu", "Grow").has_value());
    EXPECT_TRUE(exported_from_handler);
    server_->unexport("/a/b/c");
    EXPECT_EQ(error_of(client.call(me, "/a/b/c", "com.example.Menu", "Echo")),
              "org.freedesktop.DBus.Error.UnknownObject | no object at /a/b/c");
    const std::vector<std::string> after = {"MenuBar", "StatusNotifierItem", "grown"};
    EXPECT_EQ(text_of(client.call(me, "/", INTROSPECTABLE, "Introspect")), introspection_xml("", after));

    std::lock_guard lock(mutex);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "/MenuBar com.example.Menu Echo from " + client.unique_name() + " args 2");
}

// Any peer on the bus can send what makes memory run out in the reader thread; that must cost the
// one message, never the program or the connection.
TEST_F(DbusObjectsBus, RunningOutOfMemoryCostsOneMessageNotTheProcess) {
    const std::string me = server_->unique_name();
    std::atomic<std::size_t> largest{0};
    const auto item = [&](const MethodCall& call) -> MethodResult {
        if (call.member == "Exhaust") throw std::bad_alloc();
        if (!call.body.empty()) {
            if (auto bytes = call.body[0].fixed_items<std::uint8_t>()) largest = bytes->size();
        }
        return call.body;
    };
    ASSERT_TRUE(server_->export_object("/Item", item).has_value());
    ASSERT_TRUE(server_->add_match("type='signal',interface='com.example.Flood'").has_value());
    std::atomic<int> signals{0};
    server_->add_signal_handler(MatchRule{}.with_interface("com.example.Flood"),
                                [&](const Connection&, const DbusMessage&) {
                                    ++signals;
                                    throw std::bad_alloc();
                                });

    RawClient& client = *client_;
    EXPECT_EQ(error_of(client.call(me, "/Item", "com.example.Item", "Exhaust")),
              "org.freedesktop.DBus.Error.Failed | out of memory");
    client.send(DbusMessage::signal("/flood", "com.example.Flood", "Wave"));

    // The server still answers, a large byte array included, which reaches the handler whole.
    const std::vector<std::uint8_t> payload(4u << 20, 0x5a);
    auto echo = client.call(me, "/Item", "com.example.Item", "Echo", {DbusValue::bytes(payload)});
    ASSERT_TRUE(echo.has_value());
    EXPECT_EQ(echo->kind, MessageKind::MethodReturn);
    ASSERT_EQ(echo->body.size(), 1u);
    EXPECT_EQ(echo->body[0], DbusValue::bytes(payload));
    EXPECT_EQ(largest.load(), payload.size());
    EXPECT_EQ(signals.load(), 1);
    EXPECT_FALSE(server_->is_closed());
}

}  // namespace
}  // namespace qel_platform_linux::dbus
