#pragma once
// Dynamic regions: an invisible anchor whose content is chosen at run time and rebuilt, with a
// fresh owner, when the choice changes; and groups, plain nodes that hold several children.

#include "qel_pieces/piece.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace qel_pieces::structure {

struct ConditionalRegion {
    std::shared_ptr<const std::function<bool()>> condition;
    std::shared_ptr<const std::function<ChildBuilder()>> then_branch;
    std::shared_ptr<const std::function<ChildBuilder()>> else_branch;  // may be empty
};

struct KeyedRegion {
    // Mounted first; the keyed content follows it.
    ConditionalRegion conditional;
    // None shows nothing.
    std::shared_ptr<const std::function<std::optional<std::uint8_t>()>> key;
    std::shared_ptr<const std::function<ChildBuilder(std::uint8_t)>> builder;
};

template <class F>
auto shared_fn(F&& function) {
    using R = std::invoke_result_t<F&>;
    return std::make_shared<const std::function<R()>>(std::forward<F>(function));
}

// Mounts the anchor and builds the branch the condition chooses now; answers the anchor.
NodeId mount_dynamic(ConditionalRegion region, const NodeId& parent);
// Mounts the conditional region, then a second anchor for the keyed content.
void mount_keyed(KeyedRegion region, const NodeId& parent);
NodeId mount_group(const NodeId& parent);

}  // namespace qel_pieces::structure
