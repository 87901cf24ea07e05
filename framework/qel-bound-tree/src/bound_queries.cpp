// Read-only questions about nodes: place in the tree, kind, identity, frame, the summary automation
// reads, and the lookup of an element by its id.

#include <algorithm>

#include "bound_store.hpp"
#include "qel_core/windows/windows.hpp"
#include "qel_toolkit_gtk/a11y.hpp"

namespace qel_core::tree {

std::size_t BoundTree::child_count(NodeId element) {
    const Node* node = store_->live_node(element);
    return node ? node->children.size() : 0;
}

std::optional<NodeId> BoundTree::first_child(NodeId element) {
    const Node* node = store_->live_node(element);
    if (node == nullptr || node->children.empty()) return std::nullopt;
    return node->children.front();
}

std::optional<NodeId> BoundTree::parent_of(NodeId element) {
    const Node* node = store_->live_node(element);
    if (node == nullptr || node->parent == kNoParent || node->parent == element) return std::nullopt;
    return node->parent;
}

std::optional<std::string> BoundTree::kind_of(NodeId element) {
    const Node* node = store_->live_node(element);
    return node ? std::optional<std::string>(node->kind) : std::nullopt;
}

std::optional<std::string> BoundTree::element_id(NodeId element) {
    const Node* node = store_->live_node(element);
    return node ? node->element_id : std::nullopt;
}

std::optional<NativeView> BoundTree::native_view(NodeId element) {
    const Node* node = store_->live_node(element);
    if (node == nullptr || !node->view) return std::nullopt;
    qel::ObjectRef held = node->view;
    return NativeView(held.release(), [](void* object) { (void)qel::ObjectRef::adopt(object); });
}

std::optional<Rect> BoundTree::element_frame(NodeId element) {
    const Node* node = store_->live_node(element);
    return node ? node->frame : std::nullopt;
}

std::optional<NativeSnapshot> BoundTree::native_snapshot(NodeId element) {
    const Node* node = store_->live_node(element);
    if (node == nullptr || !node->view) return std::nullopt;
    NativeSnapshot snapshot;
    snapshot.enabled = node->enabled && !store_->disabled_through(element);
    snapshot.visible = node->visible;
    snapshot.text = node->text;
    snapshot.on = node->active;
    // Controls that hold a number: choices by their index, sliders and progress by their value.
    if (!node->options.empty() || node->selected_index || node->kind == "qel.slider" || node->kind == "qel.progress") {
        snapshot.number = node->value;
    }
    return snapshot;
}

std::optional<AccessibilitySnapshot> BoundTree::accessibility_snapshot(NodeId element) {
    const Node* node = store_->live_node(element);
    if (node == nullptr) return std::nullopt;
    const Accessibility& record = node->accessibility;
    if (!record.label && !record.value && !record.hint) return std::nullopt;
    return AccessibilitySnapshot{record.label, record.value, record.hint};
}

std::vector<AccessibilityProbe> BoundTree::accessibility_probes() {
    std::vector<AccessibilityProbe> probes;
    const std::vector<Node>& nodes = store_->nodes;
    for (std::uint32_t index = 0; index < nodes.size(); ++index) {
        const Node& node = nodes[index];
        if ((node.version & 1u) == 0 || !node.element_id || !node.view) continue;
        AccessibilityProbe probe;
        probe.element_id = *node.element_id;
        const Accessibility& record = node.accessibility;
        probe.declared = AccessibleFacts{record.identifier, record.role_kind, record.role_level,
                                         record.label,      record.value,     record.hint};
        GtkWidget* view = widget_of(node);
        probe.available = qel_toolkit_gtk::accessibility_readable(view);
        probe.native = qel_toolkit_gtk::exposed_accessibility(view);
        probe.visibility = qel_toolkit_gtk::view_visibility(view).visibility;
        probes.push_back(std::move(probe));
    }
    return probes;
}

std::vector<NodeId> BoundTree::all_elements() {
    std::vector<NodeId> ids;
    const std::vector<Node>& nodes = store_->nodes;
    for (std::uint32_t index = 0; index < nodes.size(); ++index) {
        if ((nodes[index].version & 1u) != 0) ids.push_back(NodeId{nodes[index].version, index});
    }
    return ids;
}

// Prefers the element in the frontmost window (cells count as inside their list); an element that
// exists only elsewhere is still found.
std::optional<NodeId> BoundTree::find_by_id(std::string id) {
    Store& s = *store_;
    NodeId scope = s.roots.front().root;
    if (std::optional<NodeId> frontmost = windows::frontmost_root(); frontmost && s.is_root(*frontmost)) {
        scope = *frontmost;
    }
    std::optional<NodeId> fallback;
    for (std::uint32_t index = 0; index < s.nodes.size(); ++index) {
        const Node& candidate_node = s.nodes[index];
        if ((candidate_node.version & 1u) == 0 || candidate_node.element_id != id) continue;
        const NodeId candidate{candidate_node.version, index};
        if (!fallback) fallback = candidate;
        NodeId at = candidate;
        for (std::size_t steps = 0; steps <= s.nodes.size(); ++steps) {
            if (s.is_root(at)) {
                if (at == scope) return candidate;
                break;
            }
            const Node* node = s.live_node(at);
            if (node == nullptr) break;
            if (node->parent == kNoParent) {
                std::optional<NodeId> container = s.cell_container(at);
                if (!container) break;
                at = *container;
                continue;
            }
            if (node->parent == at) break;
            at = node->parent;
        }
    }
    return fallback;
}

Point BoundTree::offset_in_ancestor(NodeId element, NodeId ancestor) {
    Store& s = *store_;
    auto origin_sum = [&](NodeId start, std::vector<NodeId>* passed) -> std::optional<Point> {
        const Node* node = s.live_node(start);
        if (node == nullptr || !node->frame) return std::nullopt;
        Point sum{node->frame->x, node->frame->y};
        for (NodeId at = node->parent; const Node* up = s.live_node(at); at = up->parent) {
            if (passed) passed->push_back(at);
            if (up->view && up->frame) {
                sum.x += up->frame->x;
                sum.y += up->frame->y;
            }
            if (up->parent == at) break;
        }
        return sum;
    };
    std::vector<NodeId> passed;
    std::optional<Point> own = origin_sum(element, &passed);
    if (!own || std::find(passed.begin(), passed.end(), ancestor) == passed.end()) return {};
    std::optional<Point> base = origin_sum(ancestor, nullptr);
    if (!base) return *own;
    return Point{own->x - base->x, own->y - base->y};
}

}  // namespace qel_core::tree
