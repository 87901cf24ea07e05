#include "qel_platform_linux/dbus_connection.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dbus_daemon.hpp"
#include "dbus_test_support.hpp"
#include "qel/testing/temp_dir.hpp"
#include "qel_platform_linux/dbus_error.hpp"
#include "qel_platform_linux/dbus_message.hpp"
#include "qel_platform_linux/dbus_transport.hpp"
#include "qel_platform_linux/dbus_value.hpp"

namespace qel_platform_linux::dbus {
namespace {

using namespace std::chrono_literals;
using qel::testing::TempDir;
using test::array_of;
using test::dbus_daemon_installed;
using test::nested;
using test::PrivateBus;
using test::struct_of;
using test::variant_of;
using test::variant_of_array;
using Clock = std::chrono::steady_clock;

constexpr const char* BUS = "org.freedesktop.DBus";
constexpr const char* BUS_PATH = "/org/freedesktop/DBus";

// A private bus and the means to open connections to it.
class DbusConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!dbus_daemon_installed()) GTEST_SKIP() << "dbus-daemon is not installed";
        bus_.emplace(dir_.path());
        ASSERT_FALSE(bus_->address().empty()) << "the daemon printed no address";
    }

    Connection open() {
        auto connection = Connection::open(bus_->address());
        if (!connection) ADD_FAILURE() << connection.error();
        return std::move(*connection);
    }

    // A peer that owns `name` on the bus and never reads again: calls to it are never answered.
    Socket silent_peer(const std::string& name) {
        auto socket = connect_address(bus_->address());
        EXPECT_TRUE(socket.has_value());
        if (!socket) return {};
        EXPECT_TRUE(authenticate(*socket).has_value());
        DbusMessage hello = DbusMessage::method_call(BUS, BUS_PATH, BUS, "Hello");
        hello.serial = 1;
        DbusMessage request = DbusMessage::method_call(BUS, BUS_PATH, BUS, "RequestName",
                                                       {DbusValue::String{name}, DbusValue::UInt32{4}});
        request.serial = 2;
        for (const auto& message : {hello, request}) {
            auto bytes = encode_message(message);
            EXPECT_TRUE(bytes.has_value());
            EXPECT_TRUE(write_message(*socket, *bytes).has_value());
        }
        for (;;) {
            auto raw = read_message(*socket);
            if (!raw) {
                ADD_FAILURE() << raw.error();
                break;
            }
            auto message = decode_message(*raw);
            if (message && message->reply_serial == 2u) break;
        }
        return std::move(*socket);
    }

    TempDir dir_;
    std::optional<PrivateBus> bus_;
};

// Long arrays of small containers cross the bus and reach the handler in their packed form, which
// reads as the items that were sent.
TEST_F(DbusConnectionTest, LongArraysOfContainersReachTheHandlerPacked) {
    Connection server = open();
    Connection client = open();
    ASSERT_TRUE(server
                    .export_object("/Sink",
                                   [](const MethodCall& call) -> MethodResult {
                                       if (call.body.size() != 1 || !call.body[0].is<DbusValue::PackedArray>()) {
                                           return std::unexpected(MethodError{std::string(ERROR_INVALID_ARGS), "?"});
                                       }
                                       auto items = call.body[0].get_if<DbusValue::PackedArray>()->items();
                                       if (!items) return std::unexpected(MethodError{std::string(ERROR_FAILED), "?"});
                                       return std::vector<DbusValue>{
                                           DbusValue::UInt32{static_cast<std::uint32_t>(items->size())}, items->back()};
                                   })
                    .has_value());
    struct Case {
        const char* name;
        DbusValue item;
        std::uint32_t count;
    };
    const std::vector<Case> cases = {
        {"empty byte arrays", DbusValue::bytes({}), 100'000},
        {"variants", DbusValue::variant(DbusValue::Byte{7}), 50'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DbusValue::Array array{c.item.signature(), std::vector<DbusValue>(c.count, c.item)};
        // What this test checks is the form the items arrive in, not how fast: a hundred thousand
        // items through the bus take seconds under the sanitizers on a busy machine.
        auto answer = client.call_with_timeout(server.unique_name(), "/Sink", "com.example.Sink", "Take", {array},
                                               std::chrono::seconds(60));
        ASSERT_TRUE(answer.has_value()) << answer.error();
        ASSERT_EQ(answer->size(), 2u);
        EXPECT_EQ((*answer)[0], DbusValue::UInt32{c.count});
        EXPECT_EQ((*answer)[1], c.item);
    }
}

// Threads of this process that carry the reader threads' name.
int reader_threads() {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == std::string(READER_THREAD_NAME.substr(0, 15))) ++count;
    }
    return count;
}

TEST_F(DbusConnectionTest, OpeningGivesAUniqueNameAndBusMethodsAnswer) {
    Connection connection = open();
    EXPECT_TRUE(connection.unique_name().starts_with(':')) << connection.unique_name();
    EXPECT_TRUE(is_valid_bus_name(connection.unique_name()));
    EXPECT_FALSE(connection.is_closed());

    auto id = connection.call(BUS, BUS_PATH, BUS, "GetId", {});
    ASSERT_TRUE(id.has_value()) << id.error();
    ASSERT_EQ(id->size(), 1u);
    ASSERT_TRUE(id->front().as_str().has_value());
    EXPECT_EQ(id->front().as_str()->size(), 32u);

    auto names = connection.call(BUS, BUS_PATH, BUS, "ListNames", {});
    ASSERT_TRUE(names.has_value()) << names.error();
    ASSERT_EQ(names->size(), 1u);
    auto items = names->front().array_items();
    ASSERT_TRUE(items.has_value());
    bool listed = false;
    for (const auto& item : *items) listed = listed || item.as_str() == connection.unique_name();
    EXPECT_TRUE(listed);

    EXPECT_TRUE(connection.name_has_owner(connection.unique_name()));
    EXPECT_FALSE(connection.name_has_owner("com.example.Nobody"));
    // An invalid name makes the bus answer an error, which is false too.
    EXPECT_FALSE(connection.name_has_owner("not a name"));
}

TEST_F(DbusConnectionTest, RequestAndReleaseAName) {
    Connection first = open();
    Connection second = open();
    const std::string name = "com.example.QelConnection";

    auto primary = first.request_name(name, 4);
    ASSERT_TRUE(primary.has_value()) << primary.error();
    EXPECT_EQ(*primary, 1u);
    EXPECT_EQ(first.request_name(name, 4), 4u);
    EXPECT_EQ(second.request_name(name, 4), 3u);  // exists, not queued
    EXPECT_TRUE(second.name_has_owner(name));

    auto released = first.release_name(name);
    ASSERT_TRUE(released.has_value()) << released.error();
    // The bus handles one connection's messages in order, so the release is done by now.
    EXPECT_FALSE(first.name_has_owner(name));

    auto bad = first.request_name("not a name", 0);
    ASSERT_FALSE(bad.has_value());
    EXPECT_TRUE(bad.error().is<DbusError::Remote>()) << bad.error();
}

TEST_F(DbusConnectionTest, ErrorsFromThePeerAreRemoteWithTheirName) {
    Connection connection = open();
    auto missing = connection.call("com.example.Missing", "/", "com.example.Missing", "Nothing", {});
    ASSERT_FALSE(missing.has_value());
    const auto* remote = missing.error().get_if<DbusError::Remote>();
    ASSERT_NE(remote, nullptr) << missing.error();
    EXPECT_EQ(remote->name, "org.freedesktop.DBus.Error.ServiceUnknown");
    EXPECT_FALSE(remote->message.empty());
    EXPECT_EQ(missing.error().to_string(), remote->name + ": " + remote->message);

    // A call to a connection that serves nothing at the path is answered, not left waiting.
    Connection other = open();
    auto nothing = other.call(connection.unique_name(), "/x", "com.example.Iface", "Do", {});
    ASSERT_FALSE(nothing.has_value());
    const auto* unknown = nothing.error().get_if<DbusError::Remote>();
    ASSERT_NE(unknown, nullptr) << nothing.error();
    EXPECT_EQ(unknown->name, "org.freedesktop.DBus.Error.UnknownObject");
    EXPECT_EQ(unknown->message, "no object at /x");

    // A message that cannot be encoded is refused before anything is sent.
    auto bad = connection.call(BUS, "no path", BUS, "GetId", {});
    ASSERT_FALSE(bad.has_value());
    EXPECT_TRUE(bad.error().is<DbusError::Protocol>()) << bad.error();
}

TEST_F(DbusConnectionTest, SignalsReachHandlersWhoseRuleMatches) {
    Connection sender = open();
    Connection receiver = open();
    ASSERT_TRUE(receiver.add_match("type='signal',interface='com.example.Qel'").has_value());

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<DbusMessage> pings;
    std::vector<std::string> others;
    std::optional<DbusError> blocking_in_handler;
    receiver.add_signal_handler(MatchRule{}.with_interface("com.example.Qel").with_member("Ping"),
                                [&](const Connection& connection, const DbusMessage& signal) {
                                    // A blocking call here would wait for this very thread.
                                    auto nested = connection.call(BUS, BUS_PATH, BUS, "GetId", {});
                                    std::lock_guard lock(mutex);
                                    if (!nested) blocking_in_handler = nested.error();
                                    pings.push_back(signal);
                                    arrived.notify_all();
                                });
    receiver.add_signal_handler(MatchRule{}.with_member("Other"), [&](const Connection&, const DbusMessage& s) {
        std::lock_guard lock(mutex);
        others.push_back(*s.member);
    });
    const auto removed = receiver.add_signal_handler(MatchRule{}, [&](const Connection&, const DbusMessage&) {
        std::lock_guard lock(mutex);
        others.push_back("removed handler called");
    });
    receiver.remove_signal_handler(removed);

    auto serial = sender.emit_signal("/com/example", "com.example.Qel", "Ping", {DbusValue::String{"hi"}});
    ASSERT_TRUE(serial.has_value()) << serial.error();

    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, 5s, [&] { return !pings.empty(); }));
    const DbusMessage& ping = pings.front();
    EXPECT_EQ(ping.kind, MessageKind::Signal);
    EXPECT_EQ(ping.sender, sender.unique_name());
    EXPECT_EQ(ping.path, "/com/example");
    EXPECT_EQ(ping.serial, *serial);
    ASSERT_EQ(ping.body.size(), 1u);
    EXPECT_EQ(ping.body[0].as_str(), "hi");
    EXPECT_EQ(blocking_in_handler, DbusError(DbusError::ReaderThread{}));
    EXPECT_TRUE(others.empty());
}

TEST_F(DbusConnectionTest, ACallWithNoAnswerTimesOutAndLeavesTheConnectionOpen) {
    EXPECT_EQ(CALL_TIMEOUT, 2s);
    Socket peer = silent_peer("com.example.Silent");
    Connection connection = open();
    auto result = connection.call_with_timeout("com.example.Silent", "/", "com.example.Silent", "Wait", {}, 100ms);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), DbusError(DbusError::TimedOut{}));
    EXPECT_EQ(result.error().to_string(), "D-Bus call timed out");
    EXPECT_FALSE(connection.is_closed());
    EXPECT_TRUE(connection.call(BUS, BUS_PATH, BUS, "GetId", {}).has_value());
}

TEST_F(DbusConnectionTest, TheBusGoingAwayWakesAWaitingCallAsClosed) {
    Socket peer = silent_peer("com.example.Silent");
    Connection connection = open();
    // The bus goes once the call has reached the peer, so the caller is surely waiting for it.
    std::thread killer([&] {
        for (;;) {
            auto raw = read_message(peer);
            if (!raw) break;
            auto message = decode_message(*raw);
            if (message && message->member == "Wait") break;
        }
        bus_->kill();
    });
    // A time-out far beyond the kill: only the closing can end this wait as closed.
    auto result = connection.call_with_timeout("com.example.Silent", "/", "com.example.Silent", "Wait", {}, 60s);
    killer.join();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), DbusError(DbusError::Closed{})) << result.error();
    EXPECT_EQ(result.error().to_string(), "D-Bus connection closed");
    EXPECT_TRUE(connection.is_closed());

    const DbusError closed(DbusError::Closed{});
    EXPECT_EQ(connection.emit_signal("/a", "com.example.I", "S", {}).error(), closed);
    EXPECT_EQ(connection.call_no_reply(BUS, BUS_PATH, BUS, "GetId", {}).error(), closed);
    EXPECT_EQ(connection.call(BUS, BUS_PATH, BUS, "GetId", {}).error(), closed);
    EXPECT_EQ(connection.request_name("com.example.Late", 4).error(), closed);
    EXPECT_EQ(connection.add_match("type='signal'").error(), closed);
    EXPECT_FALSE(connection.name_has_owner(BUS));
    // Handlers may still be added to a closed connection.
    EXPECT_GT(connection.add_signal_handler(MatchRule{}, [](const Connection&, const DbusMessage&) {}), 0u);
}

TEST_F(DbusConnectionTest, OpeningAFailingBusReturnsAnErrorWithoutWaiting) {
    bus_->kill();
    auto gone = Connection::open(bus_->address());
    ASSERT_FALSE(gone.has_value());
    EXPECT_TRUE(gone.error().is<DbusError::Socket>()) << gone.error();
}

TEST_F(DbusConnectionTest, SerialsSkipZeroWhenTheCounterWraps) {
    Connection connection = open();
    connection.set_next_serial_for_test(0xFFFF'FFFFu);
    EXPECT_EQ(connection.emit_signal("/a", "com.example.I", "S", {}), 0xFFFF'FFFFu);
    EXPECT_EQ(connection.emit_signal("/a", "com.example.I", "S", {}), 1u);
    EXPECT_EQ(connection.emit_signal("/a", "com.example.I", "S", {}), 2u);
    EXPECT_TRUE(connection.call(BUS, BUS_PATH, BUS, "GetId", {}).has_value());
}

TEST_F(DbusConnectionTest, DroppingTheLastHandleEndsTheReaderThread) {
    const int before = reader_threads();
    {
        Connection connection = open();
        Connection copy = connection;
        EXPECT_EQ(reader_threads(), before + 1);
        EXPECT_EQ(copy.unique_name(), connection.unique_name());
    }
    const auto deadline = Clock::now() + 5s;
    while (reader_threads() != before && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(reader_threads(), before);
}

// The bus drops the whole connection of a peer that sends it a corrupt message. What passes the
// encoder must pass the bus; what would not pass the bus is refused before it is sent, and the
// connection lives on.
TEST_F(DbusConnectionTest, OnlyValuesTheBusAcceptsAreSent) {
    Connection connection = open();
    const auto bus_answers = [&] { return connection.call(BUS, BUS_PATH, BUS, "GetId", {}).has_value(); };
    struct Case {
        const char* what;
        DbusValue value;
        bool sent;
    };
    const DbusValue entry =
        DbusValue::DictEntry{DbusValue(DbusValue::String{"k"}), DbusValue::variant(DbusValue::Byte{1})};
    const std::vector<Case> cases = {
        {"32 nested arrays", nested(32, array_of), true},
        {"32 nested structs", nested(32, struct_of), true},
        {"64 nested variants", nested(64, variant_of), true},
        {"32 arrays each in a variant", nested(32, variant_of_array), true},
        {"a dict entry in an array", DbusValue::Array{"{sv}", {entry}}, true},
        {"33 nested arrays", nested(33, array_of), false},
        {"33 nested structs", nested(33, struct_of), false},
        {"65 nested variants", nested(65, variant_of), false},
        {"33 arrays each in a variant", nested(33, variant_of_array), false},
        {"a dict entry alone", entry, false},
        {"a dict entry in a struct", DbusValue::Struct{{entry}}, false},
        {"a dict entry in a variant", DbusValue::variant(entry), false},
        {"a signature of a dict entry", DbusValue::Signature{"{sv}"}, false},
    };
    for (const auto& c : cases) {
        auto sent = connection.emit_signal("/a", "com.example.Limits", "Probe", {c.value});
        EXPECT_EQ(sent.has_value(), c.sent) << c.what;
        if (!sent) {
            EXPECT_TRUE(sent.error().is<DbusError::Protocol>()) << c.what << ": " << sent.error();
        }
        ASSERT_TRUE(bus_answers()) << "the bus dropped the connection after " << c.what;
    }

    DbusMessage reply;
    reply.kind = MessageKind::MethodReturn;
    reply.destination = connection.unique_name();
    reply.reply_serial = 0;
    EXPECT_TRUE(connection.send(reply).error().is<DbusError::Protocol>());
    EXPECT_TRUE(bus_answers());
}

// ---- against a scripted bus ----

// A one-connection bus played by the test: it accepts, authenticates the client, and then reads and
// writes whole messages as the test says.
class ScriptedBus {
public:
    explicit ScriptedBus(const std::filesystem::path& dir) : path_(dir / "bus") {
        listener_ = Socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string text = path_.string();
        std::memcpy(addr.sun_path, text.c_str(), text.size() + 1);
        if (::bind(listener_.fd(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listener_.fd(), 1) != 0) {
            ADD_FAILURE() << "bind/listen: " << std::strerror(errno);
        }
    }

    std::string address() const { return "unix:path=" + path_.string(); }

    // Accepts the client and answers its authentication; returns once BEGIN has been read.
    void accept_and_authenticate() {
        peer_ = Socket(::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC));
        ASSERT_TRUE(peer_.is_open()) << std::strerror(errno);
        // The client sends a NUL byte and its AUTH line, waits for OK, then sends BEGIN.
        const auto read_until = [&](std::string_view end) {
            std::string seen;
            char c = 0;
            while (!seen.ends_with(end) && ::read(peer_.fd(), &c, 1) == 1) seen.push_back(c);
            return seen;
        };
        EXPECT_NE(read_until("\r\n").find("AUTH EXTERNAL"), std::string::npos);
        put("OK 0123456789abcdef0123456789abcdef\r\n");
        EXPECT_TRUE(read_until("BEGIN\r\n").ends_with("BEGIN\r\n"));
    }

    std::optional<DbusMessage> receive() {
        auto raw = read_message(peer_);
        if (!raw) return std::nullopt;
        auto message = decode_message(*raw);
        if (!message) return std::nullopt;
        return *message;
    }

    void reply(const DbusMessage& message) {
        auto bytes = encode_message(message);
        ASSERT_TRUE(bytes.has_value()) << bytes.error();
        put(std::string(bytes->begin(), bytes->end()));
    }

    void put(std::string_view bytes) {
        ASSERT_EQ(::send(peer_.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }

private:
    std::filesystem::path path_;
    Socket listener_;
    Socket peer_;
};

DbusMessage return_to(std::uint32_t serial, std::vector<DbusValue> body, std::uint32_t own_serial) {
    DbusMessage reply;
    reply.kind = MessageKind::MethodReturn;
    reply.reply_serial = serial;
    reply.serial = own_serial;
    reply.sender = "org.freedesktop.DBus";
    reply.body = std::move(body);
    return reply;
}

DbusMessage error_to(std::uint32_t serial, std::vector<DbusValue> body, std::uint32_t own_serial) {
    DbusMessage reply = return_to(serial, std::move(body), own_serial);
    reply.kind = MessageKind::Error;
    reply.error_name = "com.example.Error.Failed";
    return reply;
}

TEST(DbusConnectionScripted, SkipsSignalsBeforeHelloAndClosesOnAnOversizedFrame) {
    TempDir dir;
    ScriptedBus bus(dir.path());
    std::thread server([&] {
        bus.accept_and_authenticate();
        auto hello = bus.receive();
        ASSERT_TRUE(hello.has_value());
        EXPECT_EQ(hello->member, "Hello");
        EXPECT_EQ(hello->serial, 1u);
        // A signal before the answer, as the bus may send.
        DbusMessage early = DbusMessage::signal("/org/freedesktop/DBus", "org.freedesktop.DBus", "NameAcquired",
                                                {DbusValue::String{":1.7"}});
        early.serial = 1;
        bus.reply(early);
        bus.reply(return_to(1, {DbusValue::String{":1.7"}}, 2));

        // Three calls: answered with a string, an error carrying text, an error with an empty body.
        auto first = bus.receive();
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(first->member, "RequestName");
        bus.reply(return_to(first->serial, {DbusValue::String{"one"}}, 3));
        auto second = bus.receive();
        ASSERT_TRUE(second.has_value());
        bus.reply(error_to(second->serial, {DbusValue::String{"it broke"}}, 4));
        auto third = bus.receive();
        ASSERT_TRUE(third.has_value());
        bus.reply(error_to(third->serial, {}, 5));
        auto fourth = bus.receive();
        ASSERT_TRUE(fourth.has_value());
        EXPECT_EQ(fourth->member, "NameHasOwner");
        bus.reply(error_to(fourth->serial, {DbusValue::String{"no"}}, 6));

        // A frame announcing a body of 128 MiB and one byte is refused, which closes the connection.
        std::string header{'l', '\x04', '\x00', '\x01'};
        for (std::uint32_t v : {134'217'729u, 9u, 0u}) {
            for (int i = 0; i < 4; ++i) header.push_back(static_cast<char>(v >> (8 * i)));
        }
        bus.put(header);
    });

    auto connection = Connection::open(bus.address());
    ASSERT_TRUE(connection.has_value()) << connection.error();
    EXPECT_EQ(connection->unique_name(), ":1.7");

    auto code = connection->request_name("com.example.Name", 4);
    ASSERT_FALSE(code.has_value());
    EXPECT_EQ(code.error(), DbusError::protocol("RequestName returned no code"));
    auto with_text = connection->call("com.example.X", "/", "com.example.X", "Fail", {});
    ASSERT_FALSE(with_text.has_value());
    EXPECT_EQ(with_text.error().to_string(), "com.example.Error.Failed: it broke");
    auto bare = connection->call("com.example.X", "/", "com.example.X", "Fail", {});
    ASSERT_FALSE(bare.has_value());
    EXPECT_EQ(bare.error().to_string(), "com.example.Error.Failed");
    EXPECT_FALSE(connection->name_has_owner("com.example.X"));

    server.join();
    const auto deadline = Clock::now() + 5s;
    while (!connection->is_closed() && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(connection->is_closed());
    EXPECT_EQ(connection->emit_signal("/a", "com.example.I", "S", {}).error(), DbusError(DbusError::Closed{}));
}

// A reply whose header reads but whose body does not still names the call it answers: that call
// ends at once with the reason instead of waiting out its time-out.
TEST(DbusConnectionScripted, AReplyThatCannotBeDecodedEndsItsCallAtOnce) {
    TempDir dir;
    ScriptedBus bus(dir.path());
    std::thread server([&] {
        bus.accept_and_authenticate();
        auto hello = bus.receive();
        ASSERT_TRUE(hello.has_value());
        bus.reply(return_to(1, {DbusValue::String{":1.7"}}, 2));

        // A boolean holding 2: written as a "u" whose type code is then changed to "b".
        auto call = bus.receive();
        ASSERT_TRUE(call.has_value());
        auto bytes = encode_message(return_to(call->serial, {DbusValue::UInt32{2}}, 3));
        ASSERT_TRUE(bytes.has_value());
        const std::string signature_field = {8, 1, 'g', 0, 1, 'u', 0};
        std::string text(bytes->begin(), bytes->end());
        const auto at = text.find(signature_field);
        ASSERT_NE(at, std::string::npos);
        text[at + 5] = 'b';
        bus.put(text);

        auto next = bus.receive();
        ASSERT_TRUE(next.has_value());
        bus.reply(return_to(next->serial, {DbusValue::String{"fine"}}, 4));
    });

    auto connection = Connection::open(bus.address());
    ASSERT_TRUE(connection.has_value()) << connection.error();
    // Were the reply dropped, this would end as timed out after the default time-out.
    auto broken = connection->call("com.example.X", "/", "com.example.X", "Broken", {});
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error(), DbusError::protocol("reply could not be decoded: boolean holds 2"));
    auto fine = connection->call("com.example.X", "/", "com.example.X", "Fine", {});
    ASSERT_TRUE(fine.has_value()) << fine.error();
    EXPECT_EQ(*fine, std::vector<DbusValue>{DbusValue::String{"fine"}});
    server.join();
}

// A call that cannot be decoded is answered with an error at once, so that its caller does not
// wait out its time-out; one that expects no reply gets none.
TEST(DbusConnectionScripted, ACallThatCannotBeDecodedIsAnsweredWithAnError) {
    TempDir dir;
    ScriptedBus bus(dir.path());
    std::optional<DbusMessage> refusal;
    std::optional<DbusMessage> pong;
    std::thread server([&] {
        bus.accept_and_authenticate();
        auto hello = bus.receive();
        ASSERT_TRUE(hello.has_value());
        bus.reply(return_to(1, {DbusValue::String{":1.7"}}, 2));

        // A boolean holding 2: written as a "u" whose type code is then changed to "b".
        const auto broken = [&](std::uint32_t serial, std::uint8_t flags) {
            DbusMessage call =
                DbusMessage::method_call(":1.7", "/x", "com.example.X", "Broken", {DbusValue::UInt32{2}});
            call.sender = ":1.9";
            call.serial = serial;
            call.flags = flags;
            auto bytes = encode_message(call);
            EXPECT_TRUE(bytes.has_value());
            std::string text(bytes->begin(), bytes->end());
            const auto at = text.find(std::string{8, 1, 'g', 0, 1, 'u', 0});
            EXPECT_NE(at, std::string::npos);
            text[at + 5] = 'b';
            bus.put(text);
        };
        broken(7, FLAG_NO_REPLY_EXPECTED);
        broken(8, 0);
        refusal = bus.receive();
        DbusMessage ping = DbusMessage::method_call(":1.7", "/x", "org.freedesktop.DBus.Peer", "Ping");
        ping.sender = ":1.9";
        ping.serial = 9;
        bus.reply(ping);
        pong = bus.receive();
    });
    auto connection = Connection::open(bus.address());
    ASSERT_TRUE(connection.has_value()) << connection.error();
    server.join();
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->kind, MessageKind::Error);
    EXPECT_EQ(refusal->reply_serial, 8u);
    EXPECT_EQ(refusal->destination, ":1.9");
    EXPECT_EQ(refusal->error_name, std::string(ERROR_INVALID_ARGS));
    EXPECT_EQ(refusal->body,
              std::vector<DbusValue>{DbusValue::String{"the call could not be decoded: boolean holds 2"}});
    // The call that expected no reply got none: the next message answers the ping.
    ASSERT_TRUE(pong.has_value());
    EXPECT_EQ(pong->kind, MessageKind::MethodReturn);
    EXPECT_EQ(pong->reply_serial, 9u);
}

TEST(DbusConnectionSession, WithoutAnyBusVariableSessionFails) {
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        ::unsetenv(name);
    }
    auto connection = Connection::session();
    for (const auto& s : saved) {
        if (s.value) ::setenv(s.name, s.value->c_str(), 1);
    }
    ASSERT_FALSE(connection.has_value());
    EXPECT_EQ(connection.error().to_string(),
              "no session bus: neither DBUS_SESSION_BUS_ADDRESS nor XDG_RUNTIME_DIR is set");
}

}  // namespace
}  // namespace qel_platform_linux::dbus
