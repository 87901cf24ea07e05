// 2048 driven from outside over the automation connection, as the shell's display tests drive the
// program: opened from the home grid, its window captured and its board sampled, its memory watched;
// played by keys and drags and found as it was left after a restart.

#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "driven_program.hpp"

namespace quindle {
namespace {

using driven::answered_ok;
using driven::ask;
using driven::connect_when_listening;
using driven::DrivenProgramTest;
using driven::kDriverToken;
using driven::member;
using driven::request;
using driven::settled_window_pixels;
using qel_script_testing::DriverConnection;

TEST_F(DrivenProgramTest, OpensTwentyFortyEightCapturesAndSamplesTheBoard) {
    std::optional<DriverConnection> driver = connect_when_listening(*program_);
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

TEST_F(DrivenProgramTest, TwentyFortyEightPlayedByKeysIsRestoredOnTheNextStart) {
    std::optional<DriverConnection> driver = connect_when_listening(*program_);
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
    std::optional<DriverConnection> again = connect_when_listening(*program_);
    ASSERT_TRUE(again.has_value());
    ASSERT_PRED1(answered_ok, ask(*again, R"({"op":"wait_for","id":"tile_twentyfortyeight","timeout_secs":60})"));
    ASSERT_PRED1(answered_ok, ask(*again, R"({"op":"tap","id":"tile_twentyfortyeight"})"));
    ASSERT_PRED1(answered_ok, ask(*again, R"({"op":"wait_for","id":"tf_canvas","timeout_secs":20})"));
    EXPECT_PRED1(answered_ok, ask(*again, R"({"op":"assert_missing","id":"tf_instructions_card"})"));
    EXPECT_EQ(settled_window_pixels(*again), played);
}

}  // namespace
}  // namespace quindle
