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
#include <optional>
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

// A port nobody listens on at this moment, chosen by the system.
inline std::uint16_t unused_port() {
    int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = qel_script_testing::loopback_address(0);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

// Connects once the program's server listens; none when the program ended first or does not
// listen within 30 s.
inline std::optional<DriverConnection> connect_when_listening(const DrivenProgram& program, std::uint16_t port) {
    std::optional<DriverConnection> connection;
    (void)program.poll_until(
        [&] {
            if (auto connected = DriverConnection::connect(port)) connection.emplace(std::move(*connected));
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
        port_ = unused_port();
        ASSERT_TRUE(qel_script_testing::ensure_port_free(port_).has_value());
        env_ = {"DBUS_SESSION_BUS_ADDRESS=" + bus_->address(), "HOME=" + scratch_.path().string(),
                "XDG_CONFIG_HOME=" + (scratch_.path() / "config").string(),
                "XDG_DATA_HOME=" + (scratch_.path() / "data").string(), "QEL_APP_ID=org.tollivar.QuindleDriven",
                "GSETTINGS_BACKEND=memory",
                // No accessibility bus: its services would outlive the private session bus.
                "GTK_A11Y=none", "QELSCRIPT_PORT=" + std::to_string(port_),
                std::string("QELSCRIPT_TOKEN=") + kDriverToken};
        program_.emplace(env_);
    }

    // Ends the running program and starts it again on the same settings and data.
    void restart() {
        program_.reset();
        ASSERT_TRUE(qel_script_testing::ensure_port_free(port_).has_value());
        program_.emplace(env_);
    }

    qel::testing::TempDir scratch_;
    std::optional<qel_platform_linux::dbus::test::PrivateBus> bus_;
    std::vector<std::string> env_;
    std::optional<DrivenProgram> program_;
    std::uint16_t port_ = 0;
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
