#pragma once
// The three ways pieces create elements: each creates the element with the current reactive owner
// and attaches it as the parent's last child, one tree call each.

#include "qel_core/tree/any_value.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_core/tree/node_id.hpp"
#include "qel_core/tree/values.hpp"

#include <functional>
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

// Runs `build` on `parent` with `record` merged into the accessibility of the first element that
// `build` mounts directly under `parent`, as that element is created: its native view then takes
// the record, role included, before it joins a window, where GTK no longer changes a role.
// Records of nested calls for the same parent merge inner first, outer over them, as records
// applied one after the other would. Returns what `build` returns; `taken` (when given) is set to
// the element that took the record, or left alone when none did.
NodeId mount_with_accessibility(const NodeId& parent, const Accessibility& record,
                                const std::function<NodeId(const NodeId&)>& build, NodeId* taken = nullptr);

}  // namespace qel_core::tree
