#include "gamekit/arena_input.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace gamekit::arena_input {

namespace {

// Seat by seat: up, down, left, right.
constexpr std::array<std::array<std::string_view, 4>, kSeats> kKeys = {{
    {"w", "s", "a", "d"},
    {"ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight"},
    {"i", "k", "j", "l"},
    {"t", "g", "f", "h"},
}};

// A quotient that is not a number does not take part in the minimum.
double smaller_scale(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::min(a, b);
}

}  // namespace

std::optional<arena::Fit> fit(double width, double height) {
    double scale = smaller_scale(width / kField.width, height / kField.height);
    scale = std::isnan(scale) ? 0 : std::max(scale, 0.0);
    if (!(scale > 0) || !std::isfinite(scale)) return std::nullopt;
    const double x = std::isfinite(width) ? (width - kField.width * scale) / 2 : 0;
    const double y = std::isfinite(height) ? (height - kField.height * scale) / 2 : 0;
    return arena::Fit{scale, x, y};
}

std::optional<std::pair<std::size_t, std::size_t>> seat_key(std::string_view name) {
    std::string lowered(name);
    if (lowered.size() == 1) lowered[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lowered[0])));
    for (std::size_t seat = 0; seat < kSeats; ++seat) {
        for (std::size_t direction = 0; direction < 4; ++direction) {
            if (kKeys[seat][direction] == lowered) return std::pair{seat, direction};
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> Seats::seat_of(std::uint64_t id) const {
    for (const auto& [pointer, seat] : pointers_) {
        if (pointer == id) return seat;
    }
    return std::nullopt;
}

void Seats::touch(std::span<const qel_core::event::TouchPoint> points, std::size_t humans) {
    using qel_core::event::TouchPhase;
    const std::size_t people = std::min(humans, kSeats);
    for (const qel_core::event::TouchPoint& point : points) {
        const Vec2 at{point.x, point.y};
        if (point.phase == TouchPhase::Began && !seat_of(point.id)) {
            for (std::size_t seat = 0; seat < people; ++seat) {
                const bool held = std::any_of(pointers_.begin(), pointers_.end(),
                                              [seat](const auto& entry) { return entry.second == seat; });
                if (!held && Vec2::distance(at, kJoystickCentres[seat]) < kJoystickReach) {
                    pointers_.emplace_back(point.id, seat);
                    break;
                }
            }
        }
        const std::optional<std::size_t> seat = seat_of(point.id);
        if (!seat) continue;
        if (point.phase >= TouchPhase::Ended) {
            std::erase_if(pointers_, [&](const auto& entry) { return entry.first == point.id; });
            sticks_[*seat].reset();
        } else {
            sticks_[*seat] = Vec2{at.x - kJoystickCentres[*seat].x, at.y - kJoystickCentres[*seat].y};
        }
    }
}

bool Seats::key(std::string_view name, bool pressed, std::size_t humans) {
    const auto found = seat_key(name);
    if (!found || found->first >= std::min(humans, kSeats)) return false;
    keys_[found->first][found->second] = pressed;
    from_keys(found->first);
    return true;
}

void Seats::from_keys(std::size_t seat) {
    const auto& held = keys_[seat];
    const double x = (held[3] ? 1.0 : 0.0) - (held[2] ? 1.0 : 0.0);
    const double y = (held[1] ? 1.0 : 0.0) - (held[0] ? 1.0 : 0.0);
    // A diagonal stays (±1, ±1): only the direction steers.
    if (x != 0 || y != 0) {
        sticks_[seat] = Vec2{x, y};
    } else {
        sticks_[seat].reset();
    }
}

void Seats::release_all() {
    sticks_.fill(std::nullopt);
    pointers_.clear();
    for (auto& held : keys_) held.fill(false);
}

}  // namespace gamekit::arena_input
