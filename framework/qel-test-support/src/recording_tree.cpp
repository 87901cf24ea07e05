// Element structure and lifetime of the recording tree.
#include <algorithm>
#include <memory>

#include "qel/panic.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_test/recording_tree.hpp"

namespace qel_test {

RecordingTree& RecordingTree::install() { return install_as<RecordingTree>(); }

void RecordingTree::install_owned(std::unique_ptr<tree::NativeTree> tree) { qel_core::tree::install(std::move(tree)); }

RecordedElement* RecordingTree::live(NodeId id) {
    if (id.index >= slots_.size()) return nullptr;
    RecordedElement& element = slots_[id.index];
    return element.alive && element.version == id.version ? &element : nullptr;
}

const RecordedElement* RecordingTree::live(NodeId id) const { return const_cast<RecordingTree*>(this)->live(id); }

const RecordedElement* RecordingTree::find(NodeId id) const { return live(id); }

const RecordedElement& RecordingTree::at(NodeId id) const {
    const RecordedElement* element = live(id);
    if (element == nullptr) qel::panic("recording tree: no live element with that id");
    return *element;
}

std::vector<NodeId> RecordingTree::children_of(NodeId id) const {
    const RecordedElement* element = live(id);
    return element ? element->children : std::vector<NodeId>{};
}

std::vector<NodeId> RecordingTree::subtree_of(NodeId from) const {
    std::vector<NodeId> found{from};
    for (NodeId child : children_of(from)) {
        for (NodeId inner : subtree_of(child)) found.push_back(inner);
    }
    return found;
}

std::optional<NodeId> RecordingTree::with_element_id(NodeId from, std::string_view id) const {
    for (NodeId node : subtree_of(from)) {
        if (at(node).element_id == std::optional<std::string>(std::string(id))) return node;
    }
    return std::nullopt;
}

std::optional<NodeId> RecordingTree::first_of_kind(const std::string& kind) const {
    for (std::uint32_t index = 0; index < slots_.size(); ++index) {
        const RecordedElement& element = slots_[index];
        if (element.alive && element.kind == kind) return NodeId{element.version, index};
    }
    return std::nullopt;
}

std::size_t RecordingTree::live_count() const {
    return static_cast<std::size_t>(
        std::count_if(slots_.begin(), slots_.end(), [](const RecordedElement& element) { return element.alive; }));
}

void RecordingTree::set_frame(NodeId id, qel_core::layout::Rect frame) {
    if (RecordedElement* element = live(id)) element->frame = frame;
}

void RecordingTree::dispatch(NodeId target, qel_core::NativeEvent event) {
    qel_core::tree::dispatch_event(target.to_u64(), std::move(event));
}

void RecordingTree::dispatch_to_app(qel_core::NativeEvent event) {
    qel_core::tree::dispatch_event(qel_core::kAppTarget, std::move(event));
}

NodeId RecordingTree::make_root(double width, double height) {
    NodeId root = create_element("qel.container", AnyValue(), std::make_shared<qel_core::layout::LeafLayout>(), {},
                                 true, true, qel_reactive::root_owner(), {});
    add_root(root, width, height);
    return root;
}

NodeId RecordingTree::create_element(std::string kind, AnyValue props, qel_core::layout::LayoutHandle layout,
                                     qel_core::Accessibility accessibility, bool native, bool layout_boundary,
                                     qel_reactive::OwnerKey owner, qel_core::layout::LayoutHints hints) {
    std::uint32_t index;
    std::uint32_t version;
    if (!free_slots_.empty()) {
        index = free_slots_.back();
        free_slots_.pop_back();
        version = slots_[index].version + 1;  // freed slots hold an even version
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
        version = 1;
    }
    RecordedElement& element = slots_[index];
    element = RecordedElement{};
    element.version = version;
    element.alive = true;
    element.kind = std::move(kind);
    element.props = std::move(props);
    element.layout = std::move(layout);
    element.hints = hints;
    element.accessibility = std::move(accessibility);
    element.native = native;
    element.layout_boundary = layout_boundary;
    element.owner = owner;
    element.needs_measuring = true;
    element.needs_placing = true;
    return NodeId{version, index};
}

void RecordingTree::detach(NodeId id) {
    RecordedElement* element = live(id);
    if (element == nullptr || !element->parent) return;
    if (RecordedElement* parent = live(*element->parent)) {
        std::erase(parent->children, id);
    }
    element->parent.reset();
}

void RecordingTree::append_child(NodeId parent, NodeId child) { insert_child(parent, child, SIZE_MAX); }

void RecordingTree::insert_child(NodeId parent, NodeId child, std::size_t position) {
    if (live(parent) == nullptr) qel::panic("attach to missing parent");
    if (live(child) == nullptr) qel::panic("attach missing child");
    detach(child);
    RecordedElement* parent_element = live(parent);
    position = std::min(position, parent_element->children.size());
    parent_element->children.insert(parent_element->children.begin() + static_cast<std::ptrdiff_t>(position), child);
    live(child)->parent = parent;
    mark_needs_layout(child);
}

bool RecordingTree::in_subtree(NodeId root, NodeId candidate) const {
    for (std::optional<NodeId> at = candidate; at;) {
        if (*at == root) return true;
        const RecordedElement* element = live(*at);
        at = element ? element->parent : std::nullopt;
    }
    return false;
}

bool RecordingTree::move_element(NodeId element, NodeId new_parent) {
    RecordedElement* moved = live(element);
    if (moved == nullptr || live(new_parent) == nullptr) return false;
    if (std::any_of(roots_.begin(), roots_.end(), [&](const Root& root) { return root.id == element; })) return false;
    if (in_subtree(element, new_parent)) return false;
    if (moved->parent == new_parent) return true;
    insert_child(new_parent, element, SIZE_MAX);
    return true;
}

void RecordingTree::set_children(NodeId element, std::vector<NodeId> children) {
    RecordedElement* parent = live(element);
    if (parent == nullptr || parent->children == children) return;
    for (NodeId old_child : std::vector<NodeId>(parent->children)) {
        if (RecordedElement* child = live(old_child)) child->parent.reset();
    }
    parent->children.clear();
    for (NodeId child : children) {
        if (live(child) == nullptr || in_subtree(child, element)) continue;
        detach(child);
        live(element)->children.push_back(child);
        live(child)->parent = element;
    }
    mark_needs_layout(element);
}

void RecordingTree::free_subtree(NodeId id) {
    RecordedElement* element = live(id);
    if (element == nullptr) return;
    std::vector<NodeId> children = std::move(element->children);
    for (NodeId child : children) free_subtree(child);
    element = live(id);
    std::uint32_t version = element->version + 1;
    *element = RecordedElement{};
    element->version = version;
    free_slots_.push_back(id.index);
    disabled_.erase(id);
    std::erase_if(roots_, [&](const Root& root) { return root.id == id; });
}

void RecordingTree::remove_from_parent(NodeId element) {
    if (live(element) == nullptr) return;
    std::optional<NodeId> parent = live(element)->parent;
    detach(element);
    free_subtree(element);
    if (parent) mark_needs_layout(*parent);
}

bool RecordingTree::contains(NodeId element) { return live(element) != nullptr; }

void RecordingTree::mark_needs_layout(NodeId element) {
    RecordedElement* at = live(element);
    if (at == nullptr) return;
    at->needs_measuring = true;
    at->needs_placing = true;
    bool measuring = !at->layout_boundary;
    for (std::optional<NodeId> up = at->parent; up;) {
        RecordedElement* ancestor = live(*up);
        if (ancestor == nullptr) break;
        ancestor->needs_placing = true;
        if (measuring) {
            ancestor->needs_measuring = true;
            if (ancestor->layout_boundary) measuring = false;
        }
        up = ancestor->parent;
    }
}

void RecordingTree::mark_all_needs_layout() {
    for (RecordedElement& element : slots_) {
        if (!element.alive) continue;
        element.needs_measuring = true;
        element.needs_placing = true;
    }
}

void RecordingTree::run_layout() {
    ++layout_runs;
    tree_dirty = false;
    for (RecordedElement& element : slots_) {
        element.needs_measuring = false;
        element.needs_placing = false;
    }
}

std::optional<NodeId> RecordingTree::root_node() {
    if (roots_.empty()) return std::nullopt;
    return roots_.front().id;
}

void RecordingTree::add_root(NodeId element, double width, double height) {
    if (live(element) == nullptr) return;
    tree_dirty = true;
    for (Root& root : roots_) {
        if (root.id == element) return;
    }
    roots_.push_back(Root{element, width, height, true});
}

void RecordingTree::remove_root(NodeId element) {
    std::erase_if(roots_, [&](const Root& root) { return root.id == element; });
}

void RecordingTree::remove_root_size(NodeId element) {
    for (Root& root : roots_) {
        if (root.id == element) root.sized = false;
    }
}

void RecordingTree::set_root_size(NodeId element, double width, double height) {
    for (Root& root : roots_) {
        if (root.id != element || (root.width == width && root.height == height)) continue;
        root.width = width;
        root.height = height;
        if (RecordedElement* recorded = live(element)) {
            recorded->needs_measuring = true;
            recorded->needs_placing = true;
        }
    }
}

void RecordingTree::set_main_root_size(double width, double height) {
    if (!roots_.empty()) set_root_size(roots_.front().id, width, height);
}

}  // namespace qel_test
