#include "qel_spec/color.hpp"

#include <algorithm>
#include <cmath>

namespace qel_spec {

namespace {

double linear_channel(double c) {
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

Rgba contrasting_text_color(const Rgba& background) {
    double luminance = 0.2126 * linear_channel(background.red) + 0.7152 * linear_channel(background.green) +
                       0.0722 * linear_channel(background.blue);
    double m = luminance + 0.05;
    bool black = m / 0.05 >= 1.05 / m;
    return black ? Rgba{0, 0, 0, 1} : Rgba{1, 1, 1, 1};
}

}  // namespace qel_spec
