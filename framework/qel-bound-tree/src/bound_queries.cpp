// Read-only questions about nodes: place in the tree, kind, identity, frame, the summary automation
// reads, and the lookup of an element by its id.

#include <algorithm>
#include <functional>
#include <initializer_list>

#include "bound_store.hpp"
#include "qel/log.hpp"
#include "qel_core/windows/windows.hpp"
#include "qel_toolkit_gtk/a11y.hpp"
#include "qel_toolkit_gtk/atspi_reading.hpp"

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

// What each element with a view declared (one without an id, where it declared anything), beside
// what its view exposes: read from the accessibility bus as a screen reader reads it where GTK
// exposes the program on one (the reading takes a few turns of the main loop: until it is in, the
// probes say so), else from GTK's own accessible.
std::vector<AccessibilityProbe> BoundTree::accessibility_probes() {
    std::vector<AccessibilityProbe> probes;
    std::vector<GtkWidget*> views;
    // A digest of what the views were given: a reading made while a record changed is read again.
    std::uint64_t records = 14695981039346656037u;
    auto mix = [&records](std::uint64_t part) { records = (records ^ part) * 1099511628211u; };
    const std::vector<Node>& nodes = store_->nodes;
    for (std::uint32_t index = 0; index < nodes.size(); ++index) {
        const Node& node = nodes[index];
        if ((node.version & 1u) == 0 || !node.view) continue;
        const Accessibility& record = node.accessibility;
        // An element without an id is compared too where it declared something; it is named by its
        // kind and what it declared.
        const bool declares =
            record.label || record.value || record.hint || record.role_kind != qel_spec::AccessibleRole::None;
        if (!node.element_id && !declares) continue;
        AccessibilityProbe probe;
        if (node.element_id) {
            probe.element_id = *node.element_id;
        } else {
            const std::optional<std::string>& shown = record.label ? record.label : record.hint;
            probe.element_id = shown ? node.kind + " " + qel::quoted(*shown) : node.kind;
        }
        probe.declared = AccessibleFacts{record.identifier, record.role_kind, record.role_level,
                                         record.label,      record.value,     record.hint};
        for (const std::optional<std::string>* text :
             {&record.identifier, &record.label, &record.value, &record.hint}) {
            mix(*text ? std::hash<std::string>{}(**text) : 0);
        }
        mix(static_cast<std::uint64_t>(record.role_kind));
        GtkWidget* view = widget_of(node);
        probe.visibility = qel_toolkit_gtk::view_visibility(view).visibility;
        views.push_back(view);
        probes.push_back(std::move(probe));
    }
    const qel_toolkit_gtk::atspi::Result bus = qel_toolkit_gtk::atspi::read_views(views, records);
    for (std::size_t i = 0; i < probes.size(); ++i) {
        AccessibilityProbe& probe = probes[i];
        GtkWidget* view = views[i];
        switch (bus.state) {
            case qel_toolkit_gtk::atspi::Reading::Unavailable:
                probe.available = qel_toolkit_gtk::accessibility_readable(view);
                probe.native = qel_toolkit_gtk::exposed_accessibility(view);
                break;
            case qel_toolkit_gtk::atspi::Reading::Pending:
                probe.reading = true;
                break;
            case qel_toolkit_gtk::atspi::Reading::Done: {
                const qel_toolkit_gtk::atspi::ViewReading& reading = bus.views[i];
                // A view GTK keeps from assistive technology has nothing there to compare.
                probe.available = reading.presented;
                if (reading.exposed) {
                    probe.native = qel_toolkit_gtk::atspi::facts_of(view, *reading.exposed);
                } else {
                    probe.missing = reading.presented;
                    probe.native.identifier = std::string(gtk_widget_get_name(view));
                }
                break;
            }
        }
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
