// The real program driven from outside over the automation connection: a driver on a plain
// loopback socket opens 2048 from the home grid, captures the window and samples a pixel, watches
// memory, and drivers without the right token are refused.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dbus_daemon.hpp"
#include "program_process.hpp"
#include "qel/testing/temp_dir.hpp"
#include "qel_script/base64.hpp"
#include "qel_script/png.hpp"
#include "qel_script_testing/driver.hpp"
#include "quindle/games.hpp"

namespace quindle {
namespace {

using qel_script_testing::DriverConnection;

constexpr const char* kDriverToken = "driver-token-7f3a";

using DrivenProgram = test_support::ProgramProcess;

// A port nobody listens on at this moment, chosen by the system.
std::uint16_t unused_port() {
    int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = qel_script_testing::loopback_address(0);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

// Connects once the program's server listens; none when the program ended first or never listens
// (the bound keeps a broken program from hanging the test).
std::optional<DriverConnection> connect_when_listening(const DrivenProgram& program, std::uint16_t port) {
    for (int attempt = 0; attempt < 1500 && program.running(); ++attempt) {
        if (auto connected = DriverConnection::connect(port)) return std::move(*connected);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

std::string request(std::string_view token, std::string_view step) {
    return R"({"token":")" + std::string(token) + R"(","step":)" + std::string(step) + "}";
}

std::string ask(DriverConnection& driver, std::string_view step) {
    if (!driver.send_line(request(kDriverToken, step))) return "(send failed)";
    return driver.read_line().value_or("(connection closed)");
}

bool answered_ok(const std::string& reply) { return reply.find(R"("ok":true,)") != std::string::npos; }

// The value of a string member of a reply line (no escapes in the members read here).
std::string member(const std::string& reply, std::string_view name) {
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

TEST_F(DrivenProgramTest, OpensTwentyFortyEightCapturesAndSamplesTheBoard) {
    std::optional<DriverConnection> driver = connect_when_listening(*program_, port_);
    ASSERT_TRUE(driver.has_value());

    // The home grid comes up, the 2048 tile opens its page.
    EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"wait_for","id":"tile_twentyfortyeight","timeout_secs":60})"));
    EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"assert_missing","id":"tf_canvas"})"));
    EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"tap","id":"tile_twentyfortyeight"})"));
    EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"wait_for","id":"tf_canvas","timeout_secs":20})"));
    const std::string missing = ask(*driver, R"({"op":"tap","id":"no_such_element"})");
    EXPECT_TRUE(missing.starts_with(R"({"ok":false,"error":"no element \"no_such_element\"","retryable":true)"))
        << missing;

    // A screenshot after paint: a PNG of the window.
    const std::string shot = ask(*driver, R"({"op":"screenshot","name":"board","timeout_secs":20})");
    ASSERT_PRED1(answered_ok, shot);
    std::vector<std::uint8_t> png = qel_script::base64_decode(member(shot, "png_base64"));
    std::expected<qel_script::png::PngImage, std::string> image = qel_script::png::decode(png);
    ASSERT_TRUE(image.has_value()) << image.error();
    EXPECT_GT(image->width, 100u);
    EXPECT_GT(image->height, 100u);
    EXPECT_NE(shot.find(R"("capture_revision":)"), std::string::npos);

    // The instructions card dims the board until it is dismissed; then the board's own background
    // shows at its corner, told apart from the window's near-white.
    EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"tap","id":"tf_help_done"})"));
    EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"assert_missing","id":"tf_instructions_card"})"));
    EXPECT_PRED1(
        answered_ok,
        ask(*driver, R"({"op":"sample_pixel","id":"tf_canvas","x":0.01,"y":0.01,"color":"#faf8ef","tolerance":6})"));
    const std::string bad_colour =
        ask(*driver, R"({"op":"sample_pixel","id":"tf_canvas","x":0.5,"y":0.5,"color":"red"})");
    EXPECT_TRUE(
        bad_colour.starts_with(R"({"ok":false,"error":"sample_pixel: \"red\" is not #rrggbb","retryable":false)"))
        << bad_colour;

    // The board takes no drops: a drop on it says so rather than pretending to land.
    const std::string refused = ask(*driver, R"({"op":"drop","id":"tf_canvas","text":"2"})");
    EXPECT_TRUE(refused.starts_with(R"({"ok":false,"error":"\"tf_canvas\" has no drop target","retryable":true)"))
        << refused;
    // The score is drawn, and read back through its accessible value.
    EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"assert_value","id":"tf_score","value":0})"));
    // Every control on the game's screen has a name for assistive technology.
    EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"a11y_audit"})"));

    // The memory watch reports on the same connection until it is stopped.
    ASSERT_TRUE(driver->send_line(request(kDriverToken, R"({"op":"memory_watch","interval_ms":100})")));
    std::optional<std::string> line = driver->read_line();
    ASSERT_TRUE(line.has_value());
    EXPECT_NE(line->find(R"("memory_sample":{"bytes":)"), std::string::npos) << *line;
    ASSERT_TRUE(driver->send_line(request(kDriverToken, R"({"op":"memory_watch","interval_ms":0})")));
    int replies = 0;
    while (replies < 2 && (line = driver->read_line())) {
        if (line->find("memory_sample") == std::string::npos) ++replies;
    }
    EXPECT_EQ(replies, 2);
}

// The window's pixels as one capture shows them (the encoded image data: equal captures encode
// equally).
std::vector<std::uint8_t> window_pixels(DriverConnection& driver) {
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
std::vector<std::uint8_t> settled_window_pixels(DriverConnection& driver) {
    std::vector<std::uint8_t> last = window_pixels(driver);
    for (int attempt = 0; attempt < 200 && !last.empty(); ++attempt) {
        std::vector<std::uint8_t> next = window_pixels(driver);
        if (next == last) return next;
        last = std::move(next);
    }
    ADD_FAILURE() << "the window never settled";
    return last;
}

TEST_F(DrivenProgramTest, HomeGridShowsEverySoloGameAndNoPartyGame) {
    std::optional<DriverConnection> driver = connect_when_listening(*program_, port_);
    ASSERT_TRUE(driver.has_value());
    ASSERT_PRED1(answered_ok, ask(*driver, R"({"op":"wait_for","id":"home","timeout_secs":60})"));

    const std::string mounted = ask(*driver, R"({"op":"id_mounted"})");
    ASSERT_PRED1(answered_ok, mounted);
    int solo = 0;
    for (std::size_t i = 0; i < kGameCount; ++i) {
        const auto kind = static_cast<GameKind>(i);
        const std::string tile = "tile_" + id(kind);
        if (is_party_game(kind)) {
            // Nothing turns the player filter on, so these stay off the grid.
            EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"assert_hidden","id":")" + tile + R"("})")) << tile;
            continue;
        }
        ++solo;
        EXPECT_NE(mounted.find('"' + tile + '"'), std::string::npos) << tile << " in " << mounted;
        EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"wait_for","id":")" + tile + R"(","timeout_secs":10})"))
            << tile;
    }
    EXPECT_EQ(solo, 18);
}

TEST_F(DrivenProgramTest, HomeScreenPassesTheAuditAndFollowsAResize) {
    std::optional<DriverConnection> driver = connect_when_listening(*program_, port_);
    ASSERT_TRUE(driver);
    ASSERT_PRED1(answered_ok, ask(*driver, R"({"op":"wait_for","id":"tile_twentyfortyeight","timeout_secs":60})"));
    EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"a11y_audit"})"));
    const std::string no_window = ask(*driver, R"({"op":"screenshot","name":"x","window":"nowhere","timeout_secs":1})");
    EXPECT_TRUE(no_window.starts_with(R"({"ok":false,"error":"no window \"nowhere\"","retryable":true)")) << no_window;
    // The window takes the asked size; the layout's width class follows it and the tiles stay laid out.
    EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"resize","width":480,"height":700,"timeout_secs":20})"));
    EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"assert_frame","id":"home","width":480,"timeout_secs":20})"));
    EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"wait_for","id":"tile_twentyfortyeight","timeout_secs":10})"));
    EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"resize","width":1000,"height":700,"timeout_secs":20})"));
}

TEST_F(DrivenProgramTest, TwentyFortyEightPlayedByKeysIsRestoredOnTheNextStart) {
    std::optional<DriverConnection> driver = connect_when_listening(*program_, port_);
    ASSERT_TRUE(driver.has_value());
    ASSERT_PRED1(answered_ok, ask(*driver, R"({"op":"wait_for","id":"tile_twentyfortyeight","timeout_secs":60})"));
    ASSERT_PRED1(answered_ok, ask(*driver, R"({"op":"tap","id":"tile_twentyfortyeight"})"));
    ASSERT_PRED1(answered_ok, ask(*driver, R"({"op":"wait_for","id":"tf_canvas","timeout_secs":20})"));
    // The instructions card comes up on a first visit.
    if (answered_ok(ask(*driver, R"({"op":"wait_for","id":"tf_help_done","timeout_secs":5})"))) {
        ASSERT_PRED1(answered_ok, ask(*driver, R"({"op":"tap","id":"tf_help_done"})"));
    }
    ASSERT_PRED1(answered_ok, ask(*driver, R"({"op":"assert_missing","id":"tf_instructions_card"})"));

    // A fresh board with two tiles can always move in one of the four directions: a move slides
    // the tiles and adds one, so the board is drawn differently afterwards.
    const std::vector<std::uint8_t> fresh = settled_window_pixels(*driver);
    for (const char* arrow : {"ArrowLeft", "ArrowUp", "ArrowRight", "ArrowDown"}) {
        EXPECT_PRED1(answered_ok,
                     ask(*driver, std::string(R"({"op":"key","id":"tf_canvas","key":")") + arrow + R"("})"));
    }
    const std::vector<std::uint8_t> keyed = settled_window_pixels(*driver);
    ASSERT_FALSE(keyed.empty());
    EXPECT_NE(keyed, fresh);

    // Dragging across the board moves it too: a board this young can move in one of the four
    // directions, so four drags always change it.
    for (const char* drag : {R"("from":[300,300],"to":[100,300])", R"("from":[300,300],"to":[300,100])",
                             R"("from":[100,300],"to":[300,300])", R"("from":[300,100],"to":[300,300])"}) {
        EXPECT_PRED1(answered_ok, ask(*driver, std::string(R"({"op":"drag","id":"tf_canvas",)") + drag + "}"));
    }
    const std::vector<std::uint8_t> played = settled_window_pixels(*driver);
    ASSERT_FALSE(played.empty());
    EXPECT_NE(played, keyed);

    // Back returns to the home grid.
    ASSERT_PRED1(answered_ok, ask(*driver, R"({"op":"nav_back"})"));
    EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"wait_for","id":"tile_twentyfortyeight","timeout_secs":20})"));
    EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"assert_missing","id":"tf_canvas"})"));
    driver.reset();

    // Started again on the same data, the game comes back as it was left: board, score and best.
    restart();
    std::optional<DriverConnection> again = connect_when_listening(*program_, port_);
    ASSERT_TRUE(again.has_value());
    ASSERT_PRED1(answered_ok, ask(*again, R"({"op":"wait_for","id":"tile_twentyfortyeight","timeout_secs":60})"));
    ASSERT_PRED1(answered_ok, ask(*again, R"({"op":"tap","id":"tile_twentyfortyeight"})"));
    ASSERT_PRED1(answered_ok, ask(*again, R"({"op":"wait_for","id":"tf_canvas","timeout_secs":20})"));
    EXPECT_PRED1(answered_ok, ask(*again, R"({"op":"assert_missing","id":"tf_instructions_card"})"));
    EXPECT_EQ(settled_window_pixels(*again), played);
}

TEST_F(DrivenProgramTest, RefusesWrongAndEmptyTokensAndClosesTheConnection) {
    for (const std::string token : {"wrong-token", ""}) {
        std::optional<DriverConnection> driver = connect_when_listening(*program_, port_);
        ASSERT_TRUE(driver.has_value());
        ASSERT_TRUE(driver->send_line(request(token, R"({"op":"tap","id":"tile_twentyfortyeight"})")));
        std::optional<std::string> reply = driver->read_line();
        ASSERT_TRUE(reply.has_value()) << "token " << token;
        EXPECT_TRUE(reply->starts_with(R"({"ok":false,"error":)")) << *reply;
        EXPECT_EQ(driver->read_line(), std::nullopt) << "token " << token;
    }
    // The right token still works afterwards.
    std::optional<DriverConnection> driver = connect_when_listening(*program_, port_);
    ASSERT_TRUE(driver.has_value());
    EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"wait_for","id":"home","timeout_secs":60})"));
}

}  // namespace
}  // namespace quindle
