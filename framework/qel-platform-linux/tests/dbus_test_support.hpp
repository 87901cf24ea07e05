#pragma once
// What the value and message tests share: short names and the text of a protocol error.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "qel_platform_linux/dbus_error.hpp"
#include "qel_platform_linux/dbus_value.hpp"

namespace qel_platform_linux::dbus::test {

using V = DbusValue;
using Bytes = std::vector<std::uint8_t>;

template <class T>
std::string protocol_text(const std::expected<T, DbusError>& result) {
    if (result) return "<success>";
    const auto* p = result.error().template get_if<DbusError::Protocol>();
    return p ? p->text : "<not a protocol error: " + result.error().to_string() + ">";
}

}  // namespace qel_platform_linux::dbus::test
