#pragma once
// What the value and message tests share: short names and the text of a protocol error.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <utility>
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

// `count` containers made by `wrap` around `value`, for the nesting limits.
template <class Wrap>
V nested(std::size_t count, Wrap wrap, V value = V::Byte{1}) {
    for (std::size_t i = 0; i < count; ++i) value = wrap(std::move(value));
    return value;
}

inline V array_of(V item) {
    std::string element = item.signature();
    return V::Array{std::move(element), {std::move(item)}};
}
inline V struct_of(V field) { return V::Struct{{std::move(field)}}; }
inline V variant_of(V inner) { return V::variant(std::move(inner)); }
inline V variant_of_array(V item) { return variant_of(array_of(std::move(item))); }
inline V variant_of_struct(V field) { return variant_of(struct_of(std::move(field))); }

}  // namespace qel_platform_linux::dbus::test
