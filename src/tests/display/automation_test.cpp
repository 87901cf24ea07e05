// The real program driven from outside over the automation connection: a driver on a plain
// loopback socket finds the home grid with every solo game, audits it and resizes the window, and
// drivers without the right token are refused. (A game played this way is tested with the game.)

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "driven_program.hpp"
#include "quindle/games.hpp"

namespace quindle {
namespace {

using driven::answered_ok;
using driven::ask;
using driven::connect_when_listening;
using driven::DrivenProgramTest;
using driven::request;
using qel_script_testing::DriverConnection;

// The first tile of the grid, shown at start.
std::string first_tile() { return "tile_" + id(kHomeOrder.front()); }

TEST_F(DrivenProgramTest, HomeGridShowsEverySoloGameAndNoPartyGame) {
    std::optional<DriverConnection> driver = connect_when_listening(*program_);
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
        // The grid is taller than the window: a tile shows once it is scrolled into view.
        EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"scroll_to","id":")" + tile + R"("})")) << tile;
        EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"wait_for","id":")" + tile + R"(","timeout_secs":10})"))
            << tile;
    }
    EXPECT_EQ(solo, 18);
}

TEST_F(DrivenProgramTest, HomeScreenPassesTheAuditAndFollowsAResize) {
    std::optional<DriverConnection> driver = connect_when_listening(*program_);
    ASSERT_TRUE(driver);
    ASSERT_PRED1(answered_ok, ask(*driver, R"({"op":"wait_for","id":")" + first_tile() + R"(","timeout_secs":60})"));
    EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"a11y_audit"})"));
    const std::string no_window = ask(*driver, R"({"op":"screenshot","name":"x","window":"nowhere","timeout_secs":1})");
    EXPECT_TRUE(no_window.starts_with(R"({"ok":false,"error":"no window \"nowhere\"","retryable":true)")) << no_window;
    // The window takes the asked size; the layout's width class follows it and the tiles stay laid out.
    EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"resize","width":480,"height":700,"timeout_secs":20})"));
    EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"assert_frame","id":"home","width":480,"timeout_secs":20})"));
    EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"wait_for","id":")" + first_tile() + R"(","timeout_secs":10})"));
    EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"resize","width":1000,"height":700,"timeout_secs":20})"));
}

TEST_F(DrivenProgramTest, RefusesWrongAndEmptyTokensAndClosesTheConnection) {
    for (const std::string token : {"wrong-token", ""}) {
        std::optional<DriverConnection> driver = connect_when_listening(*program_);
        ASSERT_TRUE(driver.has_value());
        ASSERT_TRUE(driver->send_line(request(token, R"({"op":"tap","id":")" + first_tile() + R"("})")));
        std::optional<std::string> reply = driver->read_line();
        ASSERT_TRUE(reply.has_value()) << "token " << token;
        EXPECT_TRUE(reply->starts_with(R"({"ok":false,"error":)")) << *reply;
        EXPECT_EQ(driver->read_line(), std::nullopt) << "token " << token;
    }
    // The right token still works afterwards.
    std::optional<DriverConnection> driver = connect_when_listening(*program_);
    ASSERT_TRUE(driver.has_value());
    EXPECT_PRED1(answered_ok, ask(*driver, R"({"op":"wait_for","id":"home","timeout_secs":60})"));
}

}  // namespace
}  // namespace quindle
