// The node store and the structure of the bound tree: slots and versions, attaching views to their
// native host in document order, removal with deferred release, invalidation and roots.

#include <algorithm>
#include <utility>

#include "bound_store.hpp"
#include "qel/log.hpp"
#include "qel/panic.hpp"
#include "qel_core/tree/element_id.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/input/gesture.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_spec/hooks.hpp"
#include "qel_toolkit_gtk/children.hpp"
#include "qel_toolkit_gtk/presentations.hpp"
#include "qel_toolkit_gtk/updates.hpp"
#include "qel_toolkit_gtk/views.hpp"

namespace qel_core::tree {

namespace {

constexpr std::size_t kChainLimit = 16;

// The root's layout: its one child takes the whole root.
class RootLayout final : public layout::Layout {
public:
    Size measure(layout::LayoutHost& host, const std::vector<NodeId>& children,
                 layout::SizeProposal proposal) override {
        if (children.empty()) return {};
        return host.measure_child(children.front(), proposal);
    }
    void place(layout::LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) override {
        if (children.empty()) return;
        Size size = host.measure_child(children.front(), layout::SizeProposal{bounds.width, bounds.height});
        host.place_child_unmirrored(children.front(), Rect{0, 0, size.width, size.height});
    }
};

}  // namespace

layout::LayoutHandle root_layout() { return std::make_shared<RootLayout>(); }

// --- slots -------------------------------------------------------------------------------------

Node* BoundTree::Store::live_node(NodeId id) {
    if (id.index >= nodes.size()) return nullptr;
    Node& node = nodes[id.index];
    return (node.version & 1u) != 0 && node.version == id.version ? &node : nullptr;
}

const Node* BoundTree::Store::live_node(NodeId id) const { return const_cast<Store*>(this)->live_node(id); }

Node& BoundTree::Store::expect(NodeId id) {
    Node* node = live_node(id);
    if (node == nullptr) qel::panic("bound tree: stale node where the tree's links promise a live one");
    return *node;
}

NodeId BoundTree::Store::insert(Node node) {
    std::uint32_t index;
    std::uint32_t version;
    if (!free_slots.empty()) {
        index = free_slots.back();
        free_slots.pop_back();
        version = nodes[index].version + 1;
    } else {
        index = static_cast<std::uint32_t>(nodes.size());
        nodes.emplace_back();
        version = 1;
    }
    node.version = version;
    nodes[index] = std::move(node);
    ++live;
    return NodeId{version, index};
}

void BoundTree::Store::free_slot(NodeId id) {
    Node& node = nodes[id.index];
    if (node.direction && direction_overrides > 0) --direction_overrides;
    if (node.transition && transition_count > 0) --transition_count;
    const std::uint32_t version = node.version + 1;
    node = Node{};
    node.version = version;
    free_slots.push_back(id.index);
    --live;
}

bool BoundTree::Store::is_root(NodeId id) const {
    return std::any_of(roots.begin(), roots.end(), [&](const RootEntry& root) { return root.root == id; });
}

// --- native hosts and leaves -------------------------------------------------------------------

NodeId BoundTree::Store::host_of(NodeId id) {
    for (NodeId at = id; Node* node = live_node(at);) {
        if (node->view) return at;
        at = node->parent;
    }
    NodeId main = roots.front().root;
    if (!expect(main).view) qel::panic("native ancestor");
    return main;
}

std::vector<NodeId> BoundTree::Store::native_leaves(NodeId id) {
    std::vector<NodeId> leaves;
    std::vector<NodeId> pending{id};
    while (!pending.empty()) {
        const NodeId at = pending.back();
        pending.pop_back();
        const Node* node = live_node(at);
        if (node == nullptr) continue;
        if (node->view) {
            leaves.push_back(at);
            continue;
        }
        pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
    }
    return leaves;
}

std::optional<NodeId> BoundTree::Store::view_node(NodeId id) {
    NodeId at = id;
    for (std::size_t looked = 0; looked < kChainLimit; ++looked) {
        const Node* node = live_node(at);
        if (node == nullptr) return std::nullopt;
        if (node->view) return at;
        if (node->children.size() != 1) return std::nullopt;
        at = node->children.front();
    }
    return std::nullopt;
}

std::vector<NodeId> BoundTree::Store::wrapper_chain(NodeId id) {
    std::vector<NodeId> chain;
    const Node* at = live_node(id);
    while (at != nullptr && chain.size() < kChainLimit) {
        const NodeId parent_id = at->parent;
        const Node* parent = live_node(parent_id);
        if (parent == nullptr || parent_id == id || parent->view || parent->children.size() != 1) break;
        chain.push_back(parent_id);
        at = parent;
    }
    return chain;
}

// The backend appends a child to its container; the order of the container's children is the
// order on screen (later ones are drawn above earlier ones and take input first), so after every
// change the host's children are put back into the order of the elements.
void BoundTree::Store::order_host_children(NodeId host) {
    Node& host_node = expect(host);
    GtkWidget* holder = qel_toolkit_gtk::content_container(widget_of(host_node));
    if (holder == nullptr) return;
    GtkWidget* previous = nullptr;
    for (NodeId child : std::vector<NodeId>(host_node.children)) {
        for (NodeId leaf : native_leaves(child)) {
            GtkWidget* widget = widget_of(expect(leaf));
            if (gtk_widget_get_parent(widget) != holder) continue;
            if (gtk_widget_get_prev_sibling(widget) != previous) gtk_widget_insert_after(widget, holder, previous);
            previous = widget;
        }
    }
}

void BoundTree::Store::attach_leaves(NodeId parent, NodeId child) {
    const NodeId host = host_of(parent);
    qel::ObjectRef host_view = expect(host).view;
    std::vector<NodeId> leaves = native_leaves(child);
    if (leaves.empty()) return;
    for (NodeId leaf : leaves) {
        Node& node = expect(leaf);
        // A view that changes parent loses its place there: the next layout pass places it anew.
        node.frame.reset();
        qel_toolkit_gtk::attach_child(host_view.as<GtkWidget>(), widget_of(node), 0);
    }
    order_host_children(host);
}

void BoundTree::Store::detach_leaves(NodeId host, NodeId child) {
    const Node* host_node = live_node(host);
    if (host_node == nullptr || !host_node->view) return;
    qel::ObjectRef host_view = host_node->view;
    for (NodeId leaf : native_leaves(child)) {
        qel_toolkit_gtk::detach_child(host_view.as<GtkWidget>(), widget_of(expect(leaf)));
    }
}

// --- invalidation ------------------------------------------------------------------------------

void BoundTree::Store::invalidate_up(NodeId id) {
    bool propagating = true;
    for (NodeId at = id; Node* node = live_node(at);) {
        node->subtree_dirty = true;
        if (propagating) {
            node->needs_measure = true;
            node->measure_cache.clear();
            node->baseline_cache = {};
        }
        if (node->layout_boundary) propagating = false;
        if (node->parent == at) break;
        at = node->parent;
    }
    dirty = true;
}

void BoundTree::Store::invalidate_subtree(NodeId id) {
    std::vector<NodeId> pending{id};
    while (!pending.empty()) {
        Node* node = live_node(pending.back());
        pending.pop_back();
        if (node == nullptr) continue;
        node->needs_measure = true;
        node->measure_cache.clear();
        node->baseline_cache = {};
        pending.insert(pending.end(), node->children.begin(), node->children.end());
    }
}

// --- enabled state -----------------------------------------------------------------------------

bool BoundTree::Store::disabled_through(NodeId id) const {
    if (disabled.empty()) return false;
    for (NodeId at = id; const Node* node = live_node(at);) {
        if (disabled.contains(at)) return true;
        if (node->parent == at) break;
        at = node->parent;
    }
    return false;
}

void BoundTree::Store::apply_enabled_state(NodeId id) {
    std::vector<NodeId> pending{id};
    while (!pending.empty()) {
        const NodeId at = pending.back();
        pending.pop_back();
        Node* node = live_node(at);
        if (node == nullptr) continue;
        pending.insert(pending.end(), node->children.begin(), node->children.end());
        if (!node->view) continue;
        const bool effective = node->enabled && !disabled_through(at);
        if (std::optional<AnyValue> change = enabled_update_for_kind(node->kind, effective)) {
            qel::ObjectRef view = node->view;
            qel_toolkit_gtk::update_view(toolkit, view.as<GtkWidget>(), node->kind, *change);
        }
    }
}

void BoundTree::Store::add_known_id(std::string_view id) {
    std::string family(element_id::base_id(id));
    auto place = std::lower_bound(known_ids.begin(), known_ids.end(), family);
    if (place == known_ids.end() || *place != family) known_ids.insert(place, std::move(family));
}

// --- removal -----------------------------------------------------------------------------------

void BoundTree::Store::discard_list_cells(ListEntry& entry) {
    std::map<std::uint64_t, ListCell> cells = std::move(entry.cells);
    entry.cells.clear();
    for (auto& [key, cell] : cells) {
        qel_reactive::dispose_owner(cell.owner);
        remove_subtree(cell.root);
    }
}

void BoundTree::Store::discard_tree_cells(TreeEntry& entry) {
    std::map<std::uint64_t, TreeCell> cells = std::move(entry.cells);
    entry.cells.clear();
    for (auto& [row, cell] : cells) {
        qel_reactive::dispose_owner(cell.owner);
        remove_subtree(cell.root);
    }
}

void BoundTree::Store::remove_subtree(NodeId id) {
    std::vector<NodeId> pending{id};
    while (!pending.empty()) {
        const NodeId at = pending.back();
        pending.pop_back();
        context_menus.erase(at);
        button_actions.erase(at);
        drop_targets.erase(at);
        capture_requests.erase(at);
        // A popover goes with its anchor, content and all.
        if (auto found = popovers.find(at); found != popovers.end()) {
            const NodeId content = found->second;
            popovers.erase(found);
            std::erase_if(roots, [&](const RootEntry& root) { return root.root == content; });
            if (const Node* shown = live_node(content); shown != nullptr && shown->view) {
                qel::ObjectRef view = shown->view;
                qel_toolkit_gtk::dismiss_popover(view.as<GtkWidget>());
            }
            pending.push_back(content);
        }
        if (auto found = lists.find(at); found != lists.end()) {
            ListEntry entry = std::move(found->second);
            lists.erase(found);
            for (auto& [key, cell] : entry.cells) {
                qel_reactive::dispose_owner(cell.owner);
                pending.push_back(cell.root);
            }
        }
        if (auto found = trees.find(at); found != trees.end()) {
            TreeEntry entry = std::move(found->second);
            trees.erase(found);
            for (auto& [row, cell] : entry.cells) {
                qel_reactive::dispose_owner(cell.owner);
                pending.push_back(cell.root);
            }
        }
        Node* node = live_node(at);
        if (node == nullptr) continue;
        Node record = std::move(*node);
        free_slot(at);
        handlers.erase(at);
        gestures.erase(at);
        disabled.erase(at);
        hit_slops.erase(at);
        event_forwards.erase(at);
        proxies.erase(at);
        gesture::forget(at);
        qel_spec::forget_node(packed(at));
        layout::remove_sized_props(at);
        if (record.view) {
            if (record.kind == "qel.list_cell") {
                qel_toolkit_gtk::destroy_view(toolkit, std::move(record.view));
            } else {
                pending_releases.push_back(PendingRelease{record.kind, std::move(record.view)});
            }
        }
        pending.insert(pending.end(), record.children.begin(), record.children.end());
    }
}

void BoundTree::Store::release_pending() {
    std::vector<PendingRelease> releases = std::move(pending_releases);
    pending_releases.clear();
    for (PendingRelease& release : releases) {
        qel_toolkit_gtk::unmount_custom_view(toolkit, release.kind, release.view.as<GtkWidget>());
        qel_toolkit_gtk::destroy_view(toolkit, std::move(release.view));
    }
}

// --- the tree ----------------------------------------------------------------------------------

BoundTree::BoundTree(qel_toolkit_gtk::GtkToolkit toolkit, qel::ObjectRef root_view, double width, double height)
    : store_(std::make_unique<Store>()) {
    store_->toolkit = std::move(toolkit);
    store_->self = this;
    Node root;
    root.kind = "qel.container";
    root.layout = root_layout();
    root.owner = qel_reactive::root_owner();
    root.view = std::move(root_view);
    root.layout_boundary = true;
    const NodeId id = store_->insert(std::move(root));
    store_->roots.push_back(RootEntry{id, {}, width, height});
}

// The tree goes with the UI thread's state, when the backend's per-thread tables may already be
// gone: the views are only let go of (each is freed with its last reference), not destroyed
// through the backend.
BoundTree::~BoundTree() {
    if (store_) {
        store_->pending_releases.clear();
        store_->nodes.clear();
    }
}

BoundTree& BoundTree::install(qel_toolkit_gtk::GtkToolkit toolkit, qel::ObjectRef root_view, double width,
                              double height) {
    auto owned = std::make_unique<BoundTree>(std::move(toolkit), std::move(root_view), width, height);
    BoundTree& tree = *owned;
    qel_core::tree::install(std::move(owned));
    return tree;
}

std::size_t BoundTree::live_count() const { return store_->live; }
std::size_t BoundTree::pending_release_count() const { return store_->pending_releases.size(); }

void* BoundTree::view_of(NodeId node) const {
    const Node* found = store_->live_node(node);
    return found ? found->view.get() : nullptr;
}

qel_toolkit_gtk::GtkToolkit& BoundTree::toolkit() { return store_->toolkit; }

void BoundTree::append_child(NodeId parent, NodeId child) {
    const Node* node = store_->live_node(parent);
    insert_child(parent, child, node ? node->children.size() : 0);
}

void BoundTree::insert_child(NodeId parent, NodeId child, std::size_t position) {
    Store& s = *store_;
    Node* parent_node = s.live_node(parent);
    if (parent_node == nullptr) qel::panic("attach to missing parent");
    if (s.live_node(child) == nullptr) qel::panic("attach missing child");
    // A child that still has a parent leaves it first, views included.
    if (NodeId old_parent = s.expect(child).parent; s.live_node(old_parent) != nullptr) {
        s.detach_leaves(s.host_of(old_parent), child);
        std::erase(s.expect(old_parent).children, child);
        s.invalidate_up(old_parent);
    }
    parent_node = &s.expect(parent);
    position = std::min(position, parent_node->children.size());
    parent_node->children.insert(parent_node->children.begin() + static_cast<std::ptrdiff_t>(position), child);
    s.expect(child).parent = parent;
    if (s.disabled_through(child)) s.apply_enabled_state(child);
    s.attach_leaves(parent, child);
    // The child is measured anew, and so is its parent, whose size follows the children it has: from
    // the parent up, since a child of fixed size is a layout boundary that would stop the walk.
    s.invalidate_up(child);
    s.invalidate_up(parent);
}

bool BoundTree::move_element(NodeId element, NodeId new_parent) {
    Store& s = *store_;
    Node* node = s.live_node(element);
    if (node == nullptr || s.live_node(new_parent) == nullptr) return false;
    if (s.is_root(element)) return false;
    for (NodeId at = new_parent; const Node* up = s.live_node(at); at = up->parent) {
        if (at == element) return false;
        if (up->parent == at) break;
    }
    if (node->parent == new_parent) return true;
    insert_child(new_parent, element, SIZE_MAX);
    s.dirty = true;
    return true;
}

void BoundTree::touch_native_views(std::vector<NodeId> elements) {
    for (NodeId element : elements) {
        if (const Node* node = store_->live_node(element)) qel::ObjectRef touched = node->view;
    }
}

bool BoundTree::contains(NodeId element) { return store_->live_node(element) != nullptr; }

void BoundTree::set_children(NodeId element, std::vector<NodeId> children) {
    Store& s = *store_;
    Node* node = s.live_node(element);
    if (node == nullptr) {
        s.dirty = true;
        return;
    }
    if (node->children == children) return;
    const NodeId host = s.host_of(element);
    // The old children leave with their views; the new list is adopted in its order, and the
    // host's native children follow that order, so the screen shows what the elements say.
    for (NodeId old_child : std::vector<NodeId>(node->children)) {
        if (Node* child = s.live_node(old_child)) {
            s.detach_leaves(host, old_child);
            child->parent = kNoParent;
        }
    }
    s.expect(element).children.clear();
    for (NodeId child : children) {
        Node* child_node = s.live_node(child);
        if (child_node == nullptr || child == element) continue;
        bool cycle = false;
        for (NodeId at = element; const Node* up = s.live_node(at); at = up->parent) {
            if (at == child) cycle = true;
            if (cycle || up->parent == at) break;
        }
        if (cycle) continue;
        if (NodeId old_parent = child_node->parent; s.live_node(old_parent) != nullptr) {
            s.detach_leaves(s.host_of(old_parent), child);
            std::erase(s.expect(old_parent).children, child);
            s.invalidate_up(old_parent);
        }
        s.expect(element).children.push_back(child);
        s.expect(child).parent = element;
        if (s.disabled_through(child)) s.apply_enabled_state(child);
        std::vector<NodeId> leaves = s.native_leaves(child);
        for (NodeId leaf : leaves) {
            Node& leaf_node = s.expect(leaf);
            leaf_node.frame.reset();
            qel::ObjectRef host_view = s.expect(host).view;
            qel_toolkit_gtk::attach_child(host_view.as<GtkWidget>(), widget_of(leaf_node), 0);
        }
    }
    s.order_host_children(host);
    s.invalidate_up(element);
}

void BoundTree::remove_from_parent(NodeId element) {
    Store& s = *store_;
    const Node* node = s.live_node(element);
    if (node == nullptr) return;
    const NodeId parent = node->parent;
    if (Node* parent_node = s.live_node(parent)) std::erase(parent_node->children, element);
    if (parent != kNoParent) s.detach_leaves(s.host_of(parent), element);
    if (s.is_root(element) && s.roots.size() > 1) {
        std::erase_if(s.roots, [&](const RootEntry& root) { return root.root == element; });
    }
    s.remove_subtree(element);
    if (parent != kNoParent) s.invalidate_up(parent);
    s.dirty = true;
}

void BoundTree::mark_needs_layout(NodeId element) { store_->invalidate_up(element); }

void BoundTree::set_tree_dirty() { store_->dirty = true; }

void BoundTree::mark_all_needs_layout() {
    // Everything is laid out again, as after a change of direction (a language chosen in the
    // settings): the widgets no element places follow it through GTK's default direction.
    qel_toolkit_gtk::follow_layout_direction();
    Store& s = *store_;
    for (Node& node : s.nodes) {
        if ((node.version & 1u) == 0) continue;
        node.needs_measure = true;
        node.subtree_dirty = true;
        node.measure_cache.clear();
        node.baseline_cache = {};
    }
    for (auto& [list, entry] : s.lists) {
        for (auto& [key, cell] : entry.cells) cell.laid_out_width.reset();
    }
    for (auto& [tree, entry] : s.trees) {
        for (auto& [row, cell] : entry.cells) cell.laid_out_width.reset();
    }
    s.dirty = true;
}

void BoundTree::run_layout() { store_->layout_pass(); }

void BoundTree::set_main_root_size(double width, double height) {
    set_root_size(store_->roots.front().root, width, height);
}

std::optional<NodeId> BoundTree::root_node() { return store_->roots.front().root; }

void BoundTree::add_root(NodeId element, double width, double height) {
    Store& s = *store_;
    if (s.live_node(element) == nullptr || s.is_root(element)) return;
    s.roots.push_back(RootEntry{element, {}, width, height});
    s.dirty = true;
}

void BoundTree::remove_root(NodeId element) {
    Store& s = *store_;
    if (s.roots.size() > 1) std::erase_if(s.roots, [&](const RootEntry& root) { return root.root == element; });
    s.remove_subtree(element);
    s.dirty = true;
}

void BoundTree::remove_root_size(NodeId element) {
    Store& s = *store_;
    if (s.roots.size() <= 1) return;
    std::erase_if(s.roots, [&](const RootEntry& root) { return root.root == element; });
}

void BoundTree::set_root_size(NodeId element, double width, double height) {
    Store& s = *store_;
    for (RootEntry& root : s.roots) {
        if (root.root != element) continue;
        if (root.width == width && root.height == height) return;
        root.width = width;
        root.height = height;
        s.invalidate_up(element);
        return;
    }
}

}  // namespace qel_core::tree
