// The real program under the display: it starts to its painted home grid, and a second launch
// hands over to the running instance instead of building another window.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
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

// Waits until the screen shows more than `wanted` colours, or the program ends; a bound keeps a
// broken program from hanging the test.
std::size_t wait_for_painting(Display* display, const Program& program, std::size_t wanted) {
    std::size_t seen = 0;
    for (int i = 0; i < 3000 && program.running(); ++i) {
        seen = screen_colours(display);
        if (seen > wanted) return seen;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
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
    EXPECT_EQ(second.wait(), 0);  // handed its activation to the running instance and ended
    EXPECT_TRUE(first.running());
}

}  // namespace
}  // namespace quindle
