// The real program under the display: it starts to its painted home grid, and a second launch
// hands over to the running instance instead of building another window.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dbus_daemon.hpp"
#include "program_process.hpp"
#include "qel/testing/temp_dir.hpp"

// Last: Xlib defines macros (None, Bool) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quindle {
namespace {

namespace fs = std::filesystem;

using Program = test_support::ProgramProcess;

// Distinct colours on the screen, sampled every third pixel.
std::size_t screen_colours(Display* display) {
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    std::set<unsigned long> colours;
    for (int y = 0; y < attributes.height; y += 3) {
        for (int x = 0; x < attributes.width; x += 3) colours.insert(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    return colours.size();
}

// Waits until the screen shows more than `wanted` colours, or the program ends, for at most a
// minute; answers the count last seen.
std::size_t wait_for_painting(Display* display, const Program& program, std::size_t wanted) {
    std::size_t seen = 0;
    (void)program.poll_until(
        [&] {
            seen = screen_colours(display);
            return seen > wanted;
        },
        std::chrono::minutes(1));
    return seen;
}

TEST(QuindleProgram, StartsToItsPaintedHomeGridAndASecondLaunchHandsOver) {
    if (!qel_platform_linux::dbus::test::dbus_daemon_installed()) GTEST_SKIP() << "no dbus-daemon";
    qel::testing::TempDir scratch;
    qel_platform_linux::dbus::test::PrivateBus bus(scratch.path());
    ASSERT_FALSE(bus.address().empty());
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const std::vector<std::string> env = {"DBUS_SESSION_BUS_ADDRESS=" + bus.address(),
                                          "HOME=" + scratch.path().string(),
                                          "XDG_CONFIG_HOME=" + (scratch.path() / "config").string(),
                                          "XDG_DATA_HOME=" + (scratch.path() / "data").string(),
                                          "QEL_APP_ID=org.tollivar.QuindleTest", "GSETTINGS_BACKEND=memory",
                                          // No accessibility bus: its services would outlive the
                                          // private session bus.
                                          "GTK_A11Y=none"};
    // An empty screen is one colour; a blank window adds a few.
    const std::size_t before = screen_colours(display);
    EXPECT_LT(before, 5u);
    Program first(env);
    // The grid of tiles with titles and artwork brings many more.
    EXPECT_GT(wait_for_painting(display, first, 60), 60u);
    XCloseDisplay(display);

    Program second(env);
    // It hands its activation to the running instance and ends. Seen ended by `running()`, which
    // reaps it: its pid is forgotten (the system may give it to another process) and its exit
    // status kept.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (second.running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(second.pid(), -1);
    EXPECT_EQ(second.wait(), 0);
    EXPECT_TRUE(first.running());
}

// A property of the window as text; empty when it has none.
std::string text_property(Display* display, Window window, const char* name) {
    Atom property = XInternAtom(display, name, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) != Success ||
        data == nullptr) {
        return {};
    }
    std::string text(reinterpret_cast<const char*>(data), count);
    XFree(data);
    return text;
}

// The window class and application id of the first top-level window that has an application id.
std::pair<std::string, std::string> app_window_names(Display* display) {
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::pair<std::string, std::string> found;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return found;
    for (unsigned int i = 0; i < count && found.second.empty(); ++i) {
        found.second = text_property(display, children[i], "_GTK_APPLICATION_ID");
        if (found.second.empty()) continue;
        XClassHint hint{};
        if (XGetClassHint(display, children[i], &hint)) {
            found.first = hint.res_name != nullptr ? hint.res_name : "";
            if (hint.res_name != nullptr) XFree(hint.res_name);
            if (hint.res_class != nullptr) XFree(hint.res_class);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

// Started without an id of its own, the program names its window with the app's id, as its desktop
// entry does, and not with the framework's.
TEST(QuindleProgram, TheWindowCarriesTheAppsOwnId) {
    if (!qel_platform_linux::dbus::test::dbus_daemon_installed()) GTEST_SKIP() << "no dbus-daemon";
    qel::testing::TempDir scratch;
    qel_platform_linux::dbus::test::PrivateBus bus(scratch.path());
    ASSERT_FALSE(bus.address().empty());
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    Program program({"DBUS_SESSION_BUS_ADDRESS=" + bus.address(), "HOME=" + scratch.path().string(),
                     "XDG_CONFIG_HOME=" + (scratch.path() / "config").string(),
                     "XDG_DATA_HOME=" + (scratch.path() / "data").string(), "GSETTINGS_BACKEND=memory",
                     "GTK_A11Y=none"});
    std::pair<std::string, std::string> names;
    (void)program.poll_until(
        [&] {
            names = app_window_names(display);
            return !names.second.empty();
        },
        std::chrono::minutes(1));
    XCloseDisplay(display);
    EXPECT_EQ(names.second, "org.tollivar.Quindle");
    EXPECT_EQ(names.first, "org.tollivar.Quindle");
}

// Without a display the program says so and fails, instead of ending as if all went well.
TEST(QuindleProgram, WithoutADisplayItSaysSoAndFails) {
    qel::testing::TempDir scratch;
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY HOME='" + scratch.path().string() +
                                "' XDG_RUNTIME_DIR='" + scratch.path().string() + "' '" QUINDLE_PROGRAM "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, read);
    const int status = ::pclose(pipe);
    EXPECT_NE(output.find("no display found"), std::string::npos) << output;
    EXPECT_EQ(output.find("Clean exit"), std::string::npos) << output;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace quindle
