// The view builder's pure rules: the slider step and the placeholder text.

#include "qel_toolkit_gtk/builder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qel_toolkit_gtk {
namespace {

TEST(SliderStep, TakesTheGivenStepOrAThousandthOfTheRangeNeverBelowTheFloor) {
    struct Case {
        const char* name;
        double minimum, maximum;
        std::optional<double> step;
        double expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"unit range", 0, 1, std::nullopt, 0.001},
        {"range of fifty", 0, 50, std::nullopt, 0.05},
        {"given step", 0, 50, 5.0, 5.0},
        {"equal ends", 5, 5, std::nullopt, 1e-9},
        {"reversed ends", 10, 0, std::nullopt, 1e-9},
        {"zero step", 0, 10, 0.0, 1e-9},
        {"negative step", 0, 10, -2.0, 1e-9},
        {"step that is not a number", 0, 10, nan, 1e-9},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(slider_step(c.minimum, c.maximum, c.step), c.expected) << c.name;
}

TEST(PlaceholderText, PutsTheKindBetweenMathematicalAngleBrackets) {
    EXPECT_EQ(placeholder_text("qel.gauge"), "\xE2\x9F\xA8qel.gauge\xE2\x9F\xA9");
    EXPECT_EQ(placeholder_text(""), "\xE2\x9F\xA8\xE2\x9F\xA9");
}

}  // namespace
}  // namespace qel_toolkit_gtk
