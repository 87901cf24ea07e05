#pragma once
// The three ways pieces create elements: each creates the element with the current reactive owner
// and attaches it as the parent's last child, one tree call each.

#include "qel_core/tree/any_value.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_core/tree/node_id.hpp"
#include "qel_core/tree/values.hpp"

#include <string>

namespace qel_core::tree {

// Props of layout nodes.
struct EmptyProps {};

NodeId mount_layout_node(const NodeId& parent, layout::LayoutHandle layout, const Accessibility& accessibility,
                         bool layout_boundary, const layout::LayoutHints& hints = {});
NodeId mount_element(const NodeId& parent, std::string kind, AnyValue props, const Accessibility& accessibility);
NodeId mount_element_with_layout(const NodeId& parent, std::string kind, AnyValue props, layout::LayoutHandle layout,
                                 const Accessibility& accessibility, bool layout_boundary,
                                 const layout::LayoutHints& hints = {});

}  // namespace qel_core::tree
