#pragma once
// Wraps a callback into the shared hook form that cards, chrome and screens hand around.

#include <functional>
#include <memory>
#include <utility>

#include "gamekit/screen_hooks.hpp"

namespace gamekit {

inline Hook hook_of(std::function<void()> action) {
    return std::make_shared<const std::function<void()>>(std::move(action));
}

}  // namespace gamekit
