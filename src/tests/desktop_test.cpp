#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace quindle {
namespace {

TEST(DesktopIntegration, MetainfoPassesTheAppStreamValidator) {
    if (std::system("command -v appstreamcli >/dev/null 2>&1") != 0) GTEST_SKIP() << "appstreamcli is not installed";
    const std::string command = std::string("appstreamcli validate --no-net --pedantic ") + QUINDLE_DESKTOP_DIR
                                "/org.tollivar.Quindle.metainfo.xml";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
}  // namespace quindle
