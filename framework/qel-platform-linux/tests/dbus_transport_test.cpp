#include "qel_platform_linux/dbus_transport.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "dbus_daemon.hpp"
#include "qel/testing/temp_dir.hpp"
#include "qel_platform_linux/dbus_error.hpp"
#include "qel_platform_linux/dbus_message.hpp"
#include "qel_platform_linux/dbus_value.hpp"

extern char** environ;

namespace qel_platform_linux::dbus {
namespace {

using namespace std::chrono_literals;

// ---- helpers ----

std::pair<Socket, Socket> socket_pair() {
    int fds[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        ADD_FAILURE() << "socketpair: " << std::strerror(errno);
    }
    return {Socket(fds[0]), Socket(fds[1])};
}

void put(const Socket& socket, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(socket.fd(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        ASSERT_GT(n, 0) << std::strerror(errno);
        done += static_cast<std::size_t>(n);
    }
}

// Everything already sent to `socket` by its peer, without waiting for more.
std::string drain(const Socket& socket) {
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(socket.fd(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

bool close_on_exec(int fd) { return (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

std::error_code socket_code(const DbusError& error) {
    const auto* socket = error.get_if<DbusError::Socket>();
    return socket ? socket->code : std::error_code();
}

std::string socket_detail(const DbusError& error) {
    const auto* socket = error.get_if<DbusError::Socket>();
    return socket ? socket->detail : "<not a socket error: " + error.to_string() + ">";
}

// A fixed header with the given byte order and lengths; the serial is 7.
std::string fixed_header(char order, std::uint32_t body_length, std::uint32_t fields_length) {
    std::string header{order, '\x01', '\x00', '\x01'};
    const auto put32 = [&](std::uint32_t v) {
        const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
        if (order == 'B') {
            header.append({b[3], b[2], b[1], b[0]});
        } else {
            header.append(b, 4);
        }
    };
    put32(body_length);
    put32(7);
    put32(fields_length);
    return header;
}

std::string as_string(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

using qel::testing::TempDir;

// A listening socket at a filesystem path or, when `abstract`, in the abstract namespace.
Socket listen_at(std::string_view name, bool abstract) {
    Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    std::memcpy(addr.sun_path + offset, name.data(), name.size());
    const auto len =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size() + (abstract ? 0 : 1));
    if (::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&addr), len) != 0 || ::listen(socket.fd(), 4) != 0) {
        ADD_FAILURE() << "bind/listen " << name << ": " << std::strerror(errno);
    }
    return socket;
}

// Whether the listener has a connection waiting, proving the client reached this socket.
bool has_pending_connection(const Socket& listener) {
    Socket accepted(::accept4(listener.fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    return accepted.is_open();
}

// ---- address escaping and values ----

TEST(DbusAddress, EscapeKeepsTheSafeSetAndEscapesEveryOtherByte) {
    struct Case {
        std::string_view in;
        std::string_view out;
    };
    const Case cases[] = {
        {"/run/user/1000/bus", "/run/user/1000/bus"},
        {"AZaz09-./\\_*", "AZaz09-./\\_*"},
        {"a b", "a%20b"},
        {"%;,=:", "%25%3b%2c%3d%3a"},
        {"\xc3\xa9", "%c3%a9"},
        {std::string_view("\0\x7f", 2), "%00%7f"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escape_address_value(c.in), c.out) << c.in;
        // What is escaped reads back unchanged.
        EXPECT_EQ(address_value("path=" + escape_address_value(c.in), "path"), std::string(c.in)) << c.in;
    }
}

TEST(DbusAddress, ValueLookupTable) {
    struct Case {
        std::string_view pairs;
        std::string_view key;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"path=/tmp/x", "path", "/tmp/x"},
        {"guid=abc,path=/tmp/a%20b", "path", "/tmp/a b"},
        {"path=%2F%2f%41", "path", "//A"},
        {"path=%00x", "path", std::string("\0x", 2)},
        {"path=100%", "path", "100%"},
        {"path=%4", "path", "%4"},
        {"path=%zz%4g", "path", "%zz%4g"},
        {"path=a=b", "path", "a=b"},
        {"path=", "path", ""},
        {"noequals,path=x", "path", "x"},
        {"path=first,path=second", "path", "first"},
        {",,path=x,", "path", "x"},
        {"Path=x", "path", std::nullopt},
        {"abstract=x", "path", std::nullopt},
        {"pathx=1,xpath=2", "path", std::nullopt},
        {"path", "path", std::nullopt},
        {"", "path", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(address_value(c.pairs, c.key), c.value) << c.pairs;
    }
}

TEST(DbusAddress, SessionAddressChoiceTable) {
    struct Case {
        const char* bus_address;
        const char* runtime_dir;
        std::optional<std::string> address;
        std::string error;
    };
    const std::string neither = "neither DBUS_SESSION_BUS_ADDRESS nor XDG_RUNTIME_DIR is set";
    const Case cases[] = {
        {"unix:path=/x", "/run/user/1000", "unix:path=/x", ""},
        // The bus address is taken as it is, even when it names no usable transport.
        {"tcp:host=localhost,port=1", "/run/user/1000", "tcp:host=localhost,port=1", ""},
        {"", "/run/user/1000", "unix:path=/run/user/1000/bus", ""},
        {nullptr, "/run/user/1000/", "unix:path=/run/user/1000/bus", ""},
        {nullptr, "/tmp/a b", "unix:path=/tmp/a%20b/bus", ""},
        {"\xff", "/run/user/1000", std::nullopt, "DBUS_SESSION_BUS_ADDRESS is not UTF-8"},
        {nullptr, "/run/\xc3", std::nullopt, "XDG_RUNTIME_DIR is not UTF-8"},
        {nullptr, nullptr, std::nullopt, neither},
        {"", "", std::nullopt, neither},
    };
    for (const auto& c : cases) {
        const auto result = session_bus_address(c.bus_address, c.runtime_dir);
        const std::string label = std::string(c.bus_address ? c.bus_address : "<unset>") + " / " +
                                  (c.runtime_dir ? c.runtime_dir : "<unset>");
        if (c.address) {
            ASSERT_TRUE(result.has_value()) << label << ": " << result.error();
            EXPECT_EQ(*result, *c.address) << label;
        } else {
            ASSERT_FALSE(result.has_value()) << label;
            EXPECT_EQ(result.error(), DbusError(DbusError::NoSessionBus{c.error})) << label;
            EXPECT_EQ(result.error().to_string(), "no session bus: " + c.error);
        }
    }
}

// ---- connecting ----

TEST(DbusConnect, AddressesWithoutAUsableUnixEntryNameTheQuotedAddress) {
    const std::string_view addresses[] = {
        "tcp:host=localhost,port=1", "unix:guid=0123", "nocolon", "", ";;", "unixx:path=/tmp/x", "tcp:host=\"x\"",
    };
    for (const auto address : addresses) {
        const auto result = connect_address(address);
        ASSERT_FALSE(result.has_value()) << address;
        EXPECT_EQ(result.error(), DbusError(DbusError::NoSessionBus{"no unix transport in " + quoted(address)}))
            << address;
    }
    EXPECT_EQ(connect_address("tcp:host=\"x\"").error().to_string(),
              "no session bus: no unix transport in \"tcp:host=\\\"x\\\"\"");
}

TEST(DbusConnect, SkipsOtherTransportsAndConnectsToTheUnescapedPath) {
    TempDir dir;
    const Socket listener = listen_at((dir.path() / "a b").string(), false);
    const std::string address =
        "tcp:host=localhost,port=1;unix:guid=1;;unix:guid=2,path=" + escape_address_value(dir.path().string()) +
        "/a%20b";
    auto socket = connect_address(address);
    ASSERT_TRUE(socket.has_value()) << socket.error();
    EXPECT_TRUE(has_pending_connection(listener));
    EXPECT_TRUE(close_on_exec(socket->fd()));

    // Duplicates are close-on-exec too, and talk over the same connection.
    auto copy = socket->duplicate();
    ASSERT_TRUE(copy.has_value()) << copy.error();
    EXPECT_NE(copy->fd(), socket->fd());
    EXPECT_TRUE(close_on_exec(copy->fd()));
}

TEST(DbusConnect, ConnectsToAnAbstractName) {
    const std::string name = "qel-dbus-transport-test-" + std::to_string(::getpid());
    const Socket listener = listen_at(name, true);
    auto socket = connect_address("unix:abstract=" + escape_address_value(name) + ",guid=ff");
    ASSERT_TRUE(socket.has_value()) << socket.error();
    EXPECT_TRUE(has_pending_connection(listener));
}

TEST(DbusConnect, FailedEntriesFallThroughAndTheLastErrorIsReturned) {
    TempDir dir;
    const std::string missing = "unix:path=" + escape_address_value((dir.path() / "missing").string());
    const std::string too_long = "unix:path=/" + std::string(107, 'x');

    const Socket listener = listen_at((dir.path() / "bus").string(), false);
    auto works = connect_address(missing + ";unix:path=" + escape_address_value((dir.path() / "bus").string()));
    ASSERT_TRUE(works.has_value()) << works.error();
    EXPECT_TRUE(has_pending_connection(listener));

    // Two failures: the second one's error wins.
    auto both = connect_address(too_long + ";" + missing);
    ASSERT_FALSE(both.has_value());
    EXPECT_EQ(socket_code(both.error()), std::errc::no_such_file_or_directory) << both.error();
    both = connect_address(missing + ";" + too_long);
    ASSERT_FALSE(both.has_value());
    EXPECT_EQ(socket_code(both.error()), std::errc::invalid_argument) << both.error();

    // A failed attempt replaces the no-unix-transport error even when a useless entry follows.
    both = connect_address(missing + ";tcp:host=x");
    ASSERT_FALSE(both.has_value());
    EXPECT_EQ(socket_code(both.error()), std::errc::no_such_file_or_directory) << both.error();
}

TEST(DbusConnect, UnusableNamesFailWithoutAConnectionAttempt) {
    const std::string cases[] = {
        "unix:path=/" + std::string(107, 'x'),     // 108 bytes: no room for the terminator
        "unix:path=/tmp/a%00b",                    // a NUL would cut the path short
        "unix:abstract=" + std::string(108, 'x'),  // longer than the address can hold
    };
    for (const auto& address : cases) {
        const auto result = connect_address(address);
        ASSERT_FALSE(result.has_value()) << address;
        EXPECT_EQ(socket_code(result.error()), std::errc::invalid_argument) << address << ": " << result.error();
    }
}

// ---- authentication ----

struct AuthCase {
    std::string name;
    std::string server;  // what the fake server has sent before it shuts its sending side
    std::optional<uid_t> uid;
    std::string client;  // everything the client sent
    std::optional<DbusError> error;
};

TEST(DbusAuth, ExchangesAgainstAScriptedServer) {
    const std::string auth = std::string(1, '\0') + "AUTH EXTERNAL 31303030\r\n";
    const std::string long_ok = "OK " + std::string(1020, 'g');  // 1,023 characters before CR LF
    const AuthCase cases[] = {
        {"accepted", "OK 0123456789abcdef\r\n", 1000, auth + "BEGIN\r\n", std::nullopt},
        {"accepted without guid", "OK\r\n", 1000, auth + "BEGIN\r\n", std::nullopt},
        {"no uid", "OK abc\r\n", std::nullopt, std::string(1, '\0') + "AUTH EXTERNAL\r\nBEGIN\r\n", std::nullopt},
        {"uid 0", "OK abc\r\n", 0, std::string(1, '\0') + "AUTH EXTERNAL 30\r\nBEGIN\r\n", std::nullopt},
        {"data then ok", "DATA\r\nOK abc\r\n", 1000, auth + "DATA\r\nBEGIN\r\n", std::nullopt},
        {"data with payload", "DATA 00\r\nOK abc\r\n", 1000, auth + "DATA\r\nBEGIN\r\n", std::nullopt},
        {"longest line", long_ok + "\r\n", 1000, auth + "BEGIN\r\n", std::nullopt},
        {"rejected", "REJECTED EXTERNAL\r\n", 1000, auth + "CANCEL\r\n", DbusError::Auth{"REJECTED EXTERNAL"}},
        {"data twice", "DATA\r\nDATA x\r\n", 1000, auth + "DATA\r\nCANCEL\r\n", DbusError::Auth{"DATA x"}},
        {"error", "ERROR \"no\"\r\n", 1000, auth + "CANCEL\r\n", DbusError::Auth{"ERROR \"no\""}},
        {"ok lookalike", "OKAY\r\n", 1000, auth + "CANCEL\r\n", DbusError::Auth{"OKAY"}},
        {"data lookalike", "DATAX\r\n", 1000, auth + "CANCEL\r\n", DbusError::Auth{"DATAX"}},
        {"empty line", "\r\n", 1000, auth + "CANCEL\r\n", DbusError::Auth{""}},
        {"lone LF is no line end", "OK\nOK\r\n", 1000, auth + "CANCEL\r\n", DbusError::Auth{"OK\nOK"}},
        {"garbage bytes", "OK \xff\xfe\r\n", 1000, auth, DbusError::Auth{"reply is not text"}},
        {"line without end", "OK abc", 1000, auth, DbusError::Closed{}},
        {"closed at once", "", 1000, auth, DbusError::Closed{}},
        {"closed after data", "DATA\r\n", 1000, auth + "DATA\r\n", DbusError::Closed{}},
        {"overlong", "OK " + std::string(1022, 'g'), 1000, auth, DbusError::Auth{"overlong reply line"}},
        {"overlong despite later end", "OK " + std::string(1100, 'g') + "\r\n", 1000, auth,
         DbusError::Auth{"overlong reply line"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [client, server] = socket_pair();
        put(server, c.server);
        ::shutdown(server.fd(), SHUT_WR);
        const auto result = authenticate(client, c.uid, 5s);
        if (c.error) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), *c.error) << result.error();
        } else {
            EXPECT_TRUE(result.has_value()) << result.error();
        }
        EXPECT_EQ(drain(server), c.client);
    }
}

TEST(DbusAuth, ReadsNoFurtherThanTheOkLine) {
    auto [client, server] = socket_pair();
    const std::string message = fixed_header('l', 0, 0);
    put(server, "OK 1234\r\n" + message);
    ASSERT_TRUE(authenticate(client, 1000, 5s).has_value());
    const auto read = read_message(client);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(as_string(*read), message);
}

TEST(DbusAuth, ASilentServerFailsWithTheTimeoutAsSocketError) {
    auto [client, server] = socket_pair();
    const auto result = authenticate(client, 1000, 50ms);
    ASSERT_FALSE(result.has_value());
    ASSERT_TRUE(result.error().is<DbusError::Socket>()) << result.error();
    EXPECT_TRUE(socket_code(result.error()) == std::errc::resource_unavailable_try_again ||
                socket_code(result.error()) == std::errc::operation_would_block)
        << result.error();
}

TEST(DbusAuth, AServerThatHungUpFailsTheFirstSendWithoutSigpipe) {
    auto [client, server] = socket_pair();
    server.close();
    const auto result = authenticate(client, 1000, 5s);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(socket_code(result.error()), std::errc::broken_pipe) << result.error();
}

TEST(DbusAuth, LineOfTheUserIdAndOwnerOfTheProcess) {
    EXPECT_EQ(auth_external_line(1000), "AUTH EXTERNAL 31303030\r\n");
    EXPECT_EQ(auth_external_line(4294967294u), "AUTH EXTERNAL 34323934393637323934\r\n");
    EXPECT_EQ(auth_external_line(std::nullopt), "AUTH EXTERNAL\r\n");
    EXPECT_EQ(current_uid(), std::optional<uid_t>(::geteuid()));
}

// ---- whole messages ----

TEST(DbusFraming, ReadsWholeMessagesInEitherByteOrderAcrossShortReads) {
    // Fields of 3 bytes pad to 8 before a 5-byte body: 29 bytes. The big-endian one has a body
    // length of 0x100 that would read as 0x10000 little-endian.
    const std::string little = fixed_header('l', 5, 3) + "FFF" + std::string(5, '\0') + "body!";
    const std::string big = fixed_header('B', 0x100, 8) + std::string(8, 'f') + std::string(0x100, 'b');
    const std::string after = fixed_header('l', 0, 0);
    auto [reader, writer] = socket_pair();

    std::thread trickle([&writer, stream = little + big + after] {
        // One byte per send, so the reader sees every possible short read.
        for (const char byte : stream) {
            ASSERT_EQ(::send(writer.fd(), &byte, 1, MSG_NOSIGNAL), 1);
            if (byte == 'F' || byte == '!') std::this_thread::yield();
        }
    });
    const auto first = read_message(reader);
    const auto second = read_message(reader);
    const auto third = read_message(reader);
    trickle.join();
    ASSERT_TRUE(first.has_value()) << first.error();
    ASSERT_TRUE(second.has_value()) << second.error();
    ASSERT_TRUE(third.has_value()) << third.error();
    EXPECT_EQ(as_string(*first), little);
    EXPECT_EQ(as_string(*second), big);
    EXPECT_EQ(as_string(*third), after);
}

TEST(DbusFraming, RefusesOversizedMessagesBeforeReadingTheRest) {
    const std::uint32_t max = MAX_MESSAGE_LENGTH;
    struct Case {
        std::string name;
        std::string header;
    };
    const Case cases[] = {
        {"body of 200 MiB", fixed_header('l', 200u << 20, 0)},
        {"big-endian body of 200 MiB", fixed_header('B', 200u << 20, 0)},
        {"largest lengths", fixed_header('l', 0xffffffffu, 0xffffffffu)},
        {"fields over the limit", fixed_header('l', 0, max + 1)},
        {"one byte over in total", fixed_header('l', max - 16 - 8 + 1, 1)},
        {"body fits but fields padding does not", fixed_header('l', max - 16 - 7, 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [reader, writer] = socket_pair();
        put(writer, c.header + "rest");
        const auto result = read_message(reader);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(socket_detail(result.error()), "message too long");
        EXPECT_EQ(result.error().to_string(), "D-Bus socket error: message too long");
        EXPECT_EQ(drain(reader), "rest");
    }
}

TEST(DbusFraming, AMessageOfExactlyTheLimitIsNotRefused) {
    // The reader goes on to receive the body, so the end of the stream is what stops it.
    const std::uint32_t max = MAX_MESSAGE_LENGTH;
    auto [reader, writer] = socket_pair();
    put(writer, fixed_header('l', max - 16 - 8, 1) + "fields");
    writer.close();
    const auto result = read_message(reader);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(socket_detail(result.error()), "end of stream inside a message");
}

TEST(DbusFraming, BadStreamsFailWithSocketErrors) {
    struct Case {
        std::string name;
        std::string stream;
        std::string detail;
    };
    const Case cases[] = {
        {"unknown byte order", fixed_header('x', 0, 0), "unknown byte order mark"},
        {"closed before anything", "", "end of stream inside a message"},
        {"closed inside the fixed header", fixed_header('l', 4, 0).substr(0, 9), "end of stream inside a message"},
        {"closed inside the body", fixed_header('l', 4, 0) + "ab", "end of stream inside a message"},
        {"closed inside the padding", fixed_header('l', 0, 1) + "f", "end of stream inside a message"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [reader, writer] = socket_pair();
        put(writer, c.stream);
        writer.close();
        const auto result = read_message(reader);
        ASSERT_FALSE(result.has_value());
        EXPECT_TRUE(result.error().is<DbusError::Socket>()) << result.error();
        EXPECT_EQ(socket_detail(result.error()), c.detail);
    }
}

TEST(DbusFraming, ReceiveTimeoutCanBeSetAndCleared) {
    auto [reader, writer] = socket_pair();
    ASSERT_TRUE(reader.set_receive_timeout(30ms).has_value());
    const auto timed_out = read_message(reader);
    ASSERT_FALSE(timed_out.has_value());
    EXPECT_TRUE(socket_code(timed_out.error()) == std::errc::resource_unavailable_try_again ||
                socket_code(timed_out.error()) == std::errc::operation_would_block)
        << timed_out.error();

    ASSERT_TRUE(reader.set_receive_timeout(0ms).has_value());
    timeval tv{1, 1};
    socklen_t len = sizeof tv;
    ASSERT_EQ(::getsockopt(reader.fd(), SOL_SOCKET, SO_RCVTIMEO, &tv, &len), 0);
    EXPECT_EQ(tv.tv_sec, 0);
    EXPECT_EQ(tv.tv_usec, 0);
}

TEST(DbusFraming, ShutdownWakesAReaderBlockedOnADuplicate) {
    auto [socket, peer] = socket_pair();
    auto reader_handle = socket.duplicate();
    ASSERT_TRUE(reader_handle.has_value());
    std::optional<DbusError> error;
    std::thread reader([&] {
        auto result = read_message(*reader_handle);
        if (!result) error = result.error();
    });
    socket.shutdown();
    reader.join();
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->is<DbusError::Socket>()) << *error;
}

TEST(DbusFraming, WritesLargeMessagesWholeAndReportsAClosedPeer) {
    auto [writer, reader] = socket_pair();
    // Several megabytes, so that neither side moves it in one piece.
    const std::uint32_t size = (3u << 20) + 5;
    std::string stream = fixed_header('l', size - 16, 0);
    stream.resize(size);
    for (std::size_t i = 16; i < stream.size(); ++i) stream[i] = static_cast<char>(i * 31);
    const std::vector<std::uint8_t> bytes(stream.begin(), stream.end());

    std::optional<std::vector<std::uint8_t>> received;
    std::thread read([&] {
        auto result = read_message(reader);
        if (result) received = std::move(*result);
    });
    const auto written = write_message(writer, bytes);
    read.join();
    ASSERT_TRUE(written.has_value()) << written.error();
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(*received, bytes);

    reader.close();
    const auto broken = write_message(writer, bytes);
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(socket_code(broken.error()), std::errc::broken_pipe) << broken.error();
}

// ---- against a real bus ----

using test::dbus_daemon_installed;
using test::PrivateBus;

TEST(DbusTransportBus, HelloThroughAPrivateDaemonReturnsAUniqueName) {
    if (!dbus_daemon_installed()) GTEST_SKIP() << "dbus-daemon is not installed";
    TempDir dir;
    PrivateBus bus(dir.path());
    ASSERT_FALSE(bus.address().empty()) << "the daemon printed no address";

    auto socket = connect_address(bus.address());
    ASSERT_TRUE(socket.has_value()) << socket.error();
    const auto authenticated = authenticate(*socket);
    ASSERT_TRUE(authenticated.has_value()) << authenticated.error();

    DbusMessage hello =
        DbusMessage::method_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello");
    hello.serial = 1;
    const auto bytes = encode_message(hello);
    ASSERT_TRUE(bytes.has_value()) << bytes.error();
    const auto written = write_message(*socket, *bytes);
    ASSERT_TRUE(written.has_value()) << written.error();

    // The bus may send NameAcquired before or after the reply; look for the reply to serial 1.
    std::optional<DbusMessage> reply;
    for (int i = 0; i < 4 && !reply; ++i) {
        const auto raw = read_message(*socket);
        ASSERT_TRUE(raw.has_value()) << raw.error();
        auto message = decode_message(*raw);
        ASSERT_TRUE(message.has_value()) << message.error();
        if (message->reply_serial == 1u) reply = std::move(*message);
    }
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->kind, MessageKind::MethodReturn);
    ASSERT_EQ(reply->body.size(), 1u);
    const auto name = reply->body[0].as_str();
    ASSERT_TRUE(name.has_value());
    EXPECT_TRUE(name->starts_with(':')) << *name;
    EXPECT_TRUE(is_valid_bus_name(*name)) << *name;
}

}  // namespace
}  // namespace qel_platform_linux::dbus
