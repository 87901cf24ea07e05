#include "qel_part_preferences/clipboard.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace qel_part_preferences {
namespace {

using test::read_bytes;

// Fake clipboard programs in a private directory that is the whole search path.
class Clipboard : public ::testing::Test {
protected:
    void SetUp() override {
        env_.set("PATH", dir_.path().string());
        env_.unset("WAYLAND_DISPLAY");
    }

    // A program that stores its arguments and its input under its own name and exits with `code`.
    void install(const std::string& name, int code = 0) {
        std::string out = (dir_.path() / name).string();
        write_script(name, "/bin/cat > '" + out + ".in'\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out +
                               ".args'\nexit " + std::to_string(code) + "\n");
    }
    void write_script(const std::string& name, const std::string& body) {
        std::filesystem::path path = dir_.path() / name;
        test::write_bytes(path, "#!/bin/sh\n" + body);
        ::chmod(path.c_str(), 0755);
    }
    bool ran(const std::string& name) const { return std::filesystem::exists(dir_.path() / (name + ".in")); }
    std::string input_of(const std::string& name) const { return read_bytes(dir_.path() / (name + ".in")); }
    std::string args_of(const std::string& name) const { return read_bytes(dir_.path() / (name + ".args")); }

    test::ScopedEnv env_;
    test::TempDir dir_;
};

TEST_F(Clipboard, WithoutWaylandXclipComesFirst) {
    install("xclip");
    install("wl-copy");
    EXPECT_TRUE(copy_to_clipboard("héllo"));
    EXPECT_EQ(input_of("xclip"), "héllo");
    EXPECT_EQ(args_of("xclip"), "-selection\nclipboard\n-in\n");
    EXPECT_FALSE(ran("wl-copy"));
}

TEST_F(Clipboard, AnyWaylandDisplayEvenEmptyPutsWlCopyFirst) {
    install("xclip");
    install("wl-copy");
    env_.set("WAYLAND_DISPLAY", "");
    EXPECT_TRUE(copy_to_clipboard("text"));
    EXPECT_EQ(input_of("wl-copy"), "text");
    EXPECT_EQ(args_of("wl-copy"), "--type\ntext/plain\n");
    EXPECT_FALSE(ran("xclip"));
}

TEST_F(Clipboard, FallsBackWhenTheFirstIsMissingOrFails) {
    install("wl-copy");
    EXPECT_TRUE(copy_to_clipboard("one"));
    EXPECT_EQ(input_of("wl-copy"), "one");

    install("xclip", 1);
    EXPECT_TRUE(copy_to_clipboard("two"));
    EXPECT_EQ(input_of("xclip"), "two");
    EXPECT_EQ(input_of("wl-copy"), "two");
}

TEST_F(Clipboard, FailsWhenNoProgramTakesTheText) {
    EXPECT_FALSE(copy_to_clipboard("nothing"));
    install("xclip", 1);
    install("wl-copy", 3);
    EXPECT_FALSE(copy_to_clipboard("nothing"));
}

TEST_F(Clipboard, EmptyTextClosesTheInputAtOnce) {
    install("xclip");
    EXPECT_TRUE(copy_to_clipboard(""));
    EXPECT_TRUE(ran("xclip"));
    EXPECT_EQ(input_of("xclip"), "");
}

TEST_F(Clipboard, ArgumentsReachTheProgramVerbatimWithoutAShell) {
    install("echoer");
    std::string marker = (dir_.path() / "injected").string();
    std::vector<std::string> args = {"a b", "$(touch " + marker + ")", "; touch " + marker, "'\""};
    EXPECT_TRUE(run_clipboard_helper("echoer", args, "x"));
    EXPECT_EQ(args_of("echoer"), "a b\n$(touch " + marker + ")\n; touch " + marker + "\n'\"\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

// A helper that exits before reading must not take the app down with SIGPIPE.
TEST_F(Clipboard, AProgramThatStopsReadingIsAFailureNotACrash) {
    write_script("quitter", "exit 0\n");
    std::string big(8 << 20, 'x');  // far more than a pipe holds
    EXPECT_FALSE(run_clipboard_helper("quitter", {}, big));

    write_script("killed", "kill -9 $$\n");
    EXPECT_FALSE(run_clipboard_helper("killed", {}, "x"));
}

}  // namespace
}  // namespace qel_part_preferences
