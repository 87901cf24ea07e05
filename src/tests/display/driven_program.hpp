#pragma once
// The real program driven from outside over the automation connection, for the tests that start it:
// the program on a private session bus and in private folders, a driver on a plain loopback socket
// with the program's token, and the replies read as text.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "dbus_daemon.hpp"
#include "program_process.hpp"
#include "qel/testing/temp_dir.hpp"
#include "qel_script/base64.hpp"
#include "qel_script/png.hpp"
#include "qel_script_testing/driver.hpp"

namespace quindle::driven {

using qel_script_testing::DriverConnection;

inline constexpr const char* kDriverToken = "driver-token-7f3a";

using DrivenProgram = test_support::ProgramProcess;

// The loopback port the process listens on, read from the system's socket tables (as `ss -lp`
// finds it); none while it listens on none. The program is given port 0 and the system binds it to
// a free port in the same call: a port chosen here and handed over could be taken meanwhile by
// another test's program, which would then answer this test or refuse its token.
inline std::optional<std::uint16_t> listening_port(pid_t pid) {
    std::set<std::string> sockets;
    std::error_code error;
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (std::filesystem::directory_iterator it(fds, error), end; !error && it != end; it.increment(error)) {
        std::error_code unreadable;
        const std::string target = std::filesystem::read_symlink(it->path(), unreadable).string();
        if (!unreadable && target.starts_with("socket:[") && target.ends_with(']'))
            sockets.insert(target.substr(8, target.size() - 9));
    }
    std::ifstream table("/proc/" + std::to_string(pid) + "/net/tcp");
    std::string row;
    std::getline(table, row);
    while (std::getline(table, row)) {
        std::istringstream fields(row);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        // 0A is LISTEN; 0100007F is 127.0.0.1 as the kernel prints it.
        if (state == "0A" && local.starts_with("0100007F:") && sockets.contains(inode))
            return static_cast<std::uint16_t>(std::stoul(local.substr(9), nullptr, 16));
    }
    return std::nullopt;
}

// Connects once the program's server listens; none when the program ended first or does not
// listen within 30 s.
inline std::optional<DriverConnection> connect_when_listening(const DrivenProgram& program) {
    std::optional<DriverConnection> connection;
    (void)program.poll_until(
        [&] {
            std::optional<std::uint16_t> port = listening_port(program.pid());
            if (!port) return false;
            if (auto connected = DriverConnection::connect(*port)) connection.emplace(std::move(*connected));
            return connection.has_value();
        },
        std::chrono::seconds(30));
    return connection;
}

inline std::string request(std::string_view token, std::string_view step) {
    return R"({"token":")" + std::string(token) + R"(","step":)" + std::string(step) + "}";
}

inline std::string ask(DriverConnection& driver, std::string_view step) {
    if (!driver.send_line(request(kDriverToken, step))) return "(send failed)";
    return driver.read_line().value_or("(connection closed)");
}

inline bool answered_ok(const std::string& reply) { return reply.find(R"("ok":true,)") != std::string::npos; }

// The value of a string member of a reply line (no escapes in the members read here).
inline std::string member(const std::string& reply, std::string_view name) {
    const std::string key = "\"" + std::string(name) + "\":\"";
    const std::size_t start = reply.find(key);
    if (start == std::string::npos) return {};
    const std::size_t from = start + key.size();
    return reply.substr(from, reply.find('"', from) - from);
}

class DrivenProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qel_platform_linux::dbus::test::dbus_daemon_installed()) GTEST_SKIP() << "no dbus-daemon";
        bus_.emplace(scratch_.path());
        ASSERT_FALSE(bus_->address().empty());
        env_ = {"DBUS_SESSION_BUS_ADDRESS=" + bus_->address(), "HOME=" + scratch_.path().string(),
                "XDG_CONFIG_HOME=" + (scratch_.path() / "config").string(),
                "XDG_DATA_HOME=" + (scratch_.path() / "data").string(), "QEL_APP_ID=org.tollivar.QuindleDriven",
                "GSETTINGS_BACKEND=memory",
                // No accessibility bus: its services would outlive the private session bus.
                "GTK_A11Y=none", "QELSCRIPT_PORT=0", std::string("QELSCRIPT_TOKEN=") + kDriverToken};
        program_.emplace(env_);
    }

    // Ends the running program and starts it again on the same settings and data.
    void restart() {
        program_.reset();
        program_.emplace(env_);
    }

    qel::testing::TempDir scratch_;
    std::optional<qel_platform_linux::dbus::test::PrivateBus> bus_;
    std::vector<std::string> env_;
    std::optional<DrivenProgram> program_;
};

// The window's pixels as one capture shows them (the encoded image data: equal captures encode
// equally).
inline std::vector<std::uint8_t> window_pixels(DriverConnection& driver) {
    const std::string shot = ask(driver, R"({"op":"screenshot","name":"state","timeout_secs":20})");
    EXPECT_PRED1(answered_ok, shot);
    std::expected<qel_script::png::PngImage, std::string> image =
        qel_script::png::decode(qel_script::base64_decode(member(shot, "png_base64")));
    if (!image) {
        ADD_FAILURE() << image.error();
        return {};
    }
    return image->idat;
}

// The window once two captures in a row agree: a capture does not wait for the board's own
// animations (a new tile fading in), so a single one may catch them halfway.
inline std::vector<std::uint8_t> settled_window_pixels(DriverConnection& driver) {
    std::vector<std::uint8_t> last = window_pixels(driver);
    for (int attempt = 0; attempt < 200 && !last.empty(); ++attempt) {
        std::vector<std::uint8_t> next = window_pixels(driver);
        if (next == last) return next;
        last = std::move(next);
    }
    ADD_FAILURE() << "the window never settled";
    return last;
}

}  // namespace quindle::driven
