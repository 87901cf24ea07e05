#pragma once
// The identifier of an element of the native tree: a slot index and the slot's version. Versions
// of live elements are odd; version 0 means "no element".

#include <compare>
#include <cstdint>
#include <functional>

namespace qel_core {

struct NodeId {
    std::uint32_t version = 0;
    std::uint32_t index = 0;

    constexpr bool is_none() const { return version == 0; }

    // Version in the high 32 bits, index in the low 32 bits: the form used as event target and in
    // maps and the automation protocol.
    constexpr std::uint64_t to_u64() const { return (static_cast<std::uint64_t>(version) << 32) | index; }
    // The lowest version bit is set on the way back: live elements have odd versions, so a target
    // that lost it (or was made up) never names a freed slot's even version.
    static constexpr NodeId from_u64(std::uint64_t value) {
        return NodeId{static_cast<std::uint32_t>(value >> 32) | 1u, static_cast<std::uint32_t>(value)};
    }

    friend constexpr bool operator==(NodeId, NodeId) = default;
    friend constexpr auto operator<=>(NodeId, NodeId) = default;
};

// The event target that addresses the application as a whole.
inline constexpr std::uint64_t kAppTarget = ~std::uint64_t{0};

}  // namespace qel_core

template <>
struct std::hash<qel_core::NodeId> {
    std::size_t operator()(qel_core::NodeId id) const noexcept { return std::hash<std::uint64_t>{}(id.to_u64()); }
};
