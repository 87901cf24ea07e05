#include "qel_core/tree/mount.hpp"

#include <fmt/format.h>

#include <utility>

#include "qel/panic.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_reactive/runtime.hpp"

namespace qel_core::tree {

namespace {

NodeId create_and_attach(const NodeId& parent, std::string kind, AnyValue props, layout::LayoutHandle layout,
                         const Accessibility& accessibility, bool native, bool layout_boundary,
                         const layout::LayoutHints& hints) {
    qel_reactive::OwnerKey owner = qel_reactive::current_owner();
    std::string kind_for_message = kind;
    NodeId element = call([&](NativeTree& tree) {
        return tree.create_element(std::move(kind), std::move(props), std::move(layout), accessibility, native,
                                   layout_boundary, owner, hints);
    });
    if (element.is_none()) qel::panic(fmt::format("qel: create_element made no element of kind {}", kind_for_message));
    call([&](NativeTree& tree) { tree.append_child(parent, element); });
    return element;
}

}  // namespace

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
