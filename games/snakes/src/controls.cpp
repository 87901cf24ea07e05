#include "snakes/controls.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace snakes {

namespace {

enum Direction : std::size_t { Up, Down, Left, Right };

struct SeatKey {
    std::size_t seat;
    Direction direction;
};

std::optional<SeatKey> seat_key(std::string_view name) {
    if (name == "ArrowUp") return SeatKey{1, Up};
    if (name == "ArrowDown") return SeatKey{1, Down};
    if (name == "ArrowLeft") return SeatKey{1, Left};
    if (name == "ArrowRight") return SeatKey{1, Right};
    if (name.size() != 1) return std::nullopt;
    // Letters count in either case, so Caps Lock or Shift steers as well.
    static constexpr std::string_view kLetters[kMaxSeats] = {"wsad", "", "ikjl", "tgfh"};
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    for (std::size_t seat = 0; seat < kMaxSeats; ++seat) {
        const std::size_t at = kLetters[seat].find(letter);
        if (at != std::string_view::npos) return SeatKey{seat, static_cast<Direction>(at)};
    }
    return std::nullopt;
}

}  // namespace

ArenaFit fit_arena(double width, double height) {
    // fmin leaves out a quotient that is not a number; fmax turns a scale that is none into 0.
    const double scale = std::fmax(std::fmin(width / kArenaWidth, height / kArenaHeight), 0.0);
    if (!(scale > 0)) return {};
    return {scale, (width - kArenaWidth * scale) / 2, (height - kArenaHeight * scale) / 2};
}

void Controls::release() {
    joysticks = {};
    pointers.clear();
    keys = {};
}

bool Controls::key(std::string_view name, bool pressed, std::uint64_t humans) {
    const std::optional<SeatKey> found = seat_key(name);
    if (!found || found->seat >= humans) return false;
    std::array<bool, 4>& held = keys[found->seat];
    held[found->direction] = pressed;
    const int x = int(held[Right]) - int(held[Left]);
    const int y = int(held[Down]) - int(held[Up]);
    // A diagonal stays (±1, ±1): the step steers by direction alone.
    joysticks[found->seat] = x != 0 || y != 0 ? Joystick{true, double(x), double(y)} : Joystick{};
    return true;
}

bool Controls::touch(std::uint64_t id, TouchPhase phase, Vec2 at, std::uint64_t humans) {
    auto held = std::find_if(pointers.begin(), pointers.end(), [id](const auto& entry) { return entry.first == id; });
    if (phase == TouchPhase::Began && held == pointers.end()) {
        for (std::size_t seat = 0; seat < std::min<std::uint64_t>(humans, kMaxSeats); ++seat) {
            const bool taken = std::any_of(pointers.begin(), pointers.end(),
                                           [seat](const auto& entry) { return entry.second == seat; });
            if (taken || Vec2::distance(at, JOYSTICK_CENTRES[seat]) >= JOYSTICK_REACH) continue;
            pointers.emplace_back(id, seat);
            held = std::prev(pointers.end());
            break;
        }
    }
    // A touch that began away from every free joystick steers nothing, wherever it goes.
    if (held == pointers.end()) return false;
    const std::size_t seat = held->second;
    if (phase >= TouchPhase::Ended) {
        pointers.erase(held);
        joysticks[seat] = {};
    } else {
        joysticks[seat] = {true, at.x - JOYSTICK_CENTRES[seat].x, at.y - JOYSTICK_CENTRES[seat].y};
    }
    return true;
}

Sticks Controls::sticks() const {
    Sticks sticks;
    for (std::size_t seat = 0; seat < kMaxSeats; ++seat) {
        if (joysticks[seat].active) sticks[seat] = Vec2{joysticks[seat].x, joysticks[seat].y};
    }
    return sticks;
}

}  // namespace snakes
