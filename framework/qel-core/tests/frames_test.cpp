#include "qel_core/windows/frames.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "qel/testing/scoped_env.hpp"

namespace {

namespace frames = qel_core::frames;
namespace fs = std::filesystem;

// A private data directory whose "config" subdirectory does not exist yet.
class FramesFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qel-frames-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        env_.set("QEL_DATA_DIR", (root_ / "data").string());
        env_.unset("QEL_APP_ID");
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path file() const { return root_ / "data" / "config" / "qel-windows.txt"; }
    void write(const std::string& text) {
        fs::create_directories(file().parent_path());
        std::ofstream(file(), std::ios::binary) << text;
    }
    std::string contents() const {
        std::ifstream in(file(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path root_;
    qel::testing::ScopedEnv env_;
};

TEST_F(FramesFile, StoringCreatesTheDirectoryAndReadsBack) {
    EXPECT_EQ(frames::load_window_frame("main"), std::nullopt);
    frames::save_window_frame("main", {100, 12.5, 720, 780, true});
    EXPECT_EQ(contents(), "main\t100\t12.5\t720\t780\t1\n");
    EXPECT_EQ(frames::load_window_frame("main"), (frames::WindowFrame{100, 12.5, 720, 780, true}));
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(file().parent_path()), fs::directory_iterator()), 1);
}

TEST_F(FramesFile, AStoreKeepsOtherKeysAndInvalidLinesAndPutsItsLineLast) {
    write(
        "main\t1\t2\t300\t400\t0\r\n"
        "prefs\t5\t6\t700\t800\t1\n"
        "broken\t1\t2\t0\t400\t1\n"
        "short\t1\t2\t3\t4\n"
        "main\t9\t9\t9\t9\t1\n");
    frames::save_window_frame("main", {10, 20, 30, 40, false});
    EXPECT_EQ(contents(),
              "prefs\t5\t6\t700\t800\t1\n"
              "broken\t1\t2\t0\t400\t1\n"
              "short\t1\t2\t3\t4\n"
              "main\t10\t20\t30\t40\t0\n");
}

TEST_F(FramesFile, LookupTakesTheFirstValidLine) {
    write(
        "a\t1\t2\t-3\t4\t1\n"
        "a\t1\t2\t3\t4\ttrue\n"
        "a\t7\t7\t7\t7\t1\n"
        "b\t1\t2\t3\t4\t\textra\n");
    EXPECT_EQ(frames::load_window_frame("a"), (frames::WindowFrame{1, 2, 3, 4, false}));
    EXPECT_EQ(frames::load_window_frame("b"), (frames::WindowFrame{1, 2, 3, 4, false}));
}

TEST_F(FramesFile, AKeyThatWouldBreakItsLineIsNotStored) {
    write("main\t1\t2\t300\t400\t0\n");
    frames::save_window_frame("evil\nmain", {1, 1, 1, 1, false});
    EXPECT_EQ(contents(), "main\t1\t2\t300\t400\t0\n");
}

TEST(FrameLine, ParsesOnlyCompleteLinesWithAPositiveSize) {
    EXPECT_EQ(frames::parse_frame_line("k\t1\t2\t3\t4\t1"),
              (std::pair{std::string("k"), frames::WindowFrame{1, 2, 3, 4, true}}));
    EXPECT_EQ(frames::parse_frame_line("k\t1\t2\t3\t4"), std::nullopt);
    EXPECT_EQ(frames::parse_frame_line("k\tx\t2\t3\t4\t1"), std::nullopt);
    EXPECT_EQ(frames::parse_frame_line("k\t1\t2\t3\t0\t1"), std::nullopt);
    EXPECT_EQ(frames::format_number(0.1), "0.1");
    EXPECT_EQ(frames::format_number(-250), "-250");
    EXPECT_EQ(frames::format_number(1e21), "1000000000000000000000");
}

}  // namespace
