#include "gamekit/arena.hpp"

#include <algorithm>
#include <cmath>

namespace gamekit::arena {

Fit contain(Size field, Size canvas) {
    const bool usable = field.width > 0 && field.height > 0 && canvas.width > 0 && canvas.height > 0 &&
                        std::isfinite(field.width) && std::isfinite(field.height) && std::isfinite(canvas.width) &&
                        std::isfinite(canvas.height);
    if (!usable) return {};
    const double scale = std::min(canvas.width / field.width, canvas.height / field.height);
    return {scale, (canvas.width - field.width * scale) / 2, (canvas.height - field.height * scale) / 2};
}

}  // namespace gamekit::arena
