#include "qel_core/tree/mount.hpp"

#include <fmt/format.h>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "qel/panic.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_reactive/runtime.hpp"

namespace qel_core::tree {

namespace {

// A record waiting for the first element mounted under its parent.
struct PendingRecord {
    NodeId parent;
    Accessibility record;
    std::optional<NodeId> taker;
};

std::vector<PendingRecord>& pending_records() {
    thread_local std::vector<PendingRecord> pending;
    return pending;
}

// The creation record of an element mounted under `parent`, with the records that wait for it.
Accessibility with_pending(const NodeId& parent, const Accessibility& given, std::vector<std::size_t>& takers) {
    Accessibility merged = given;
    std::vector<PendingRecord>& pending = pending_records();
    // Innermost (the last pushed) first, so that an outer record is merged over an inner one.
    for (std::size_t at = pending.size(); at-- > 0;) {
        PendingRecord& entry = pending[at];
        if (entry.taker || entry.parent != parent) continue;
        merged.merge(entry.record);
        takers.push_back(at);
    }
    return merged;
}

NodeId create_and_attach(const NodeId& parent, std::string kind, AnyValue props, layout::LayoutHandle layout,
                         const Accessibility& accessibility, bool native, bool layout_boundary,
                         const layout::LayoutHints& hints) {
    qel_reactive::OwnerKey owner = qel_reactive::current_owner();
    std::string kind_for_message = kind;
    std::vector<std::size_t> takers;
    Accessibility record = pending_records().empty() ? accessibility : with_pending(parent, accessibility, takers);
    NodeId element = call([&](NativeTree& tree) {
        return tree.create_element(std::move(kind), std::move(props), std::move(layout), std::move(record), native,
                                   layout_boundary, owner, hints);
    });
    if (element.is_none()) qel::panic(fmt::format("qel: create_element made no element of kind {}", kind_for_message));
    for (std::size_t at : takers) pending_records()[at].taker = element;
    call([&](NativeTree& tree) { tree.append_child(parent, element); });
    return element;
}

}  // namespace

NodeId mount_with_accessibility(const NodeId& parent, const Accessibility& record,
                                const std::function<NodeId(const NodeId&)>& build, NodeId* taken) {
    std::vector<PendingRecord>& pending = pending_records();
    const std::size_t depth = pending.size();
    pending.push_back(PendingRecord{parent, record, std::nullopt});
    // The entry goes however `build` ends, so a failed build leaves no record for a later element.
    struct Pop {
        std::size_t depth;
        ~Pop() {
            std::vector<PendingRecord>& left = pending_records();
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(depth), left.end());
        }
    } pop{depth};
    NodeId built = build(parent);
    if (taken != nullptr && pending_records()[depth].taker) *taken = *pending_records()[depth].taker;
    return built;
}

NodeId mount_layout_node(const NodeId& parent, layout::LayoutHandle layout, const Accessibility& accessibility,
                         bool layout_boundary, const layout::LayoutHints& hints) {
    return create_and_attach(parent, "qel.layout", AnyValue(EmptyProps{}), std::move(layout), accessibility, false,
                             layout_boundary, hints);
}

NodeId mount_element(const NodeId& parent, std::string kind, AnyValue props, const Accessibility& accessibility) {
    return create_and_attach(parent, std::move(kind), std::move(props), std::make_shared<layout::LeafLayout>(),
                             accessibility, true, false, layout::LayoutHints{});
}

NodeId mount_element_with_layout(const NodeId& parent, std::string kind, AnyValue props, layout::LayoutHandle layout,
                                 const Accessibility& accessibility, bool layout_boundary,
                                 const layout::LayoutHints& hints) {
    return create_and_attach(parent, std::move(kind), std::move(props), std::move(layout), accessibility, true,
                             layout_boundary, hints);
}

}  // namespace qel_core::tree
