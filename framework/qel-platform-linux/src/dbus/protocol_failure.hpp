#pragma once
// The protocol error that encoding and decoding answer with.

#include <expected>
#include <string>
#include <utility>

#include "qel_platform_linux/dbus_error.hpp"

namespace qel_platform_linux::dbus {

inline std::unexpected<DbusError> fail(std::string text) {
    return std::unexpected(DbusError::protocol(std::move(text)));
}

}  // namespace qel_platform_linux::dbus
