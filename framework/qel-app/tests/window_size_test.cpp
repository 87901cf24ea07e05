#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "qel_app/app.hpp"

namespace qel_core::app {
namespace {

TEST(WindowSizeFromEnvironment, ReadsWidthByHeightAndRefusesEverythingElse) {
    struct Case {
        std::string_view value;
        std::optional<qel_spec::WindowSize> expected;
    };
    const Case cases[] = {
        {"1024x768", qel_spec::WindowSize{1024, 768}},
        {" 800 x 600 ", qel_spec::WindowSize{800, 600}},
        {"1024.5x700", qel_spec::WindowSize{1024.5, 700}},
        {"800X600", std::nullopt},  // only a lower-case x separates
        {"800x", std::nullopt},
        {"x600", std::nullopt},
        {"0x600", std::nullopt},
        {"800x-1", std::nullopt},
        {"800x600x2", std::nullopt},  // the second x stays in the height
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"infx600", std::nullopt},
        {"nanx600", std::nullopt},
    };
    for (const Case& each : cases) EXPECT_EQ(window_size_from(each.value), each.expected) << each.value;
}

}  // namespace
}  // namespace qel_core::app
