// Measuring, baselines and the layout commit: the host through which layout objects reach the
// tree, the per-node measure cache, and the layout pass over every root.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "bound_store.hpp"
#include "qel_core/environment/ambient.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_toolkit_gtk/animation.hpp"
#include "qel_toolkit_gtk/children.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/measure.hpp"
#include "qel_toolkit_gtk/updates.hpp"

namespace qel_core::tree {

namespace {

// A proposal dimension as a cache key: tenths, halves away from zero, saturating; NaN and
// negatives give 0, an absent dimension all ones.
std::uint64_t bound_cache_key(std::optional<double> value) {
    if (!value) return std::numeric_limits<std::uint64_t>::max();
    const double tenths = std::round(*value * 10.0);
    if (!(tenths > 0)) return 0;
    if (tenths >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(tenths);
}

constexpr double kFrameSlack = 0.25;

bool bound_frame_close(const Rect& a, const Rect& b) {
    return std::fabs(a.x - b.x) <= kFrameSlack && std::fabs(a.y - b.y) <= kFrameSlack &&
           std::fabs(a.width - b.width) <= kFrameSlack && std::fabs(a.height - b.height) <= kFrameSlack;
}

class BoundHost final : public layout::LayoutHost {
public:
    BoundHost(BoundTree::Store& store, NodeId node, double offset_x, double offset_y, Size size, bool rtl)
        : store_(store), node_(node), offset_x_(offset_x), offset_y_(offset_y), size_(size), rtl_(rtl) {}

    Size measure_child(NodeId child, layout::SizeProposal proposal) override { return store_.measure(child, proposal); }
    void place_child(NodeId child, Rect rect) override {
        // Inside a scroll view the children are mirrored within the content, which a bar beside it
        // makes narrower than the view.
        if (rtl_) rect.x = mirror_width_.value_or(size_.width) - rect.x - rect.width;
        store_.commit(child, rect, false, offset_x_, offset_y_);
    }
    void place_child_unmirrored(NodeId child, Rect rect) override {
        store_.commit(child, rect, false, offset_x_, offset_y_);
    }
    layout::LayoutHints hints(NodeId child) override {
        const Node* node = store_.live_node(child);
        return node ? node->hints : layout::LayoutHints{};
    }
    std::vector<NodeId> children(NodeId node) override {
        const Node* found = store_.live_node(node);
        return found ? found->children : std::vector<NodeId>{};
    }
    Size measure_self(layout::SizeProposal proposal) override {
        const Node* node = store_.live_node(node_);
        if (node == nullptr || !node->view) return {};
        qel::ObjectRef view = node->view;
        auto [width, height] = qel_toolkit_gtk::measure_view(store_.toolkit, view.as<GtkWidget>(), node->kind,
                                                             qel_spec::SizeProposal{proposal.width, proposal.height});
        return Size{width, height};
    }
    std::optional<double> child_baseline(NodeId child, Size size) override { return store_.baseline(child, size); }
    void set_content_size(double width, double height) override {
        Node* node = store_.live_node(node_);
        if (node == nullptr) return;
        node->content_size = Size{width, height};
        mirror_width_ = width;
        if (node->view) qel_toolkit_gtk::set_outer_size_request(widget_of(*node), width, height);
    }
    double scrollbar_reserve(bool vertical) override {
        const Node* node = store_.live_node(node_);
        if (node == nullptr || !node->view) return 0;
        return qel_toolkit_gtk::scrollbar_room(widget_of(*node), vertical);
    }
    void report_overflow(double) override {}

private:
    BoundTree::Store& store_;
    NodeId node_;
    double offset_x_;
    double offset_y_;
    Size size_;
    bool rtl_;
    std::optional<double> mirror_width_;
};

}  // namespace

Size BoundTree::Store::measure(NodeId id, layout::SizeProposal proposal) {
    Node* node = live_node(id);
    if (node == nullptr) return {};
    const std::uint64_t width_key = bound_cache_key(proposal.width);
    const std::uint64_t height_key = bound_cache_key(proposal.height);
    if (!node->needs_measure) {
        for (const MeasureEntry& entry : node->measure_cache) {
            if (entry.width_key == width_key && entry.height_key == height_key) return entry.size;
        }
    }
    layout::LayoutHandle layout = node->layout;
    std::vector<NodeId> children = node->children;
    Size size;
    if (layout) {
        BoundHost host(*this, id, 0, 0, Size{}, right_to_left(id));
        size = layout->measure(host, children, proposal);
    }
    node = live_node(id);
    if (node == nullptr) return size;
    node->needs_measure = false;
    if (node->measure_cache.size() > 3) node->measure_cache.clear();
    node->measure_cache.push_back(MeasureEntry{width_key, height_key, size});
    return size;
}

std::optional<double> BoundTree::Store::baseline(NodeId id, Size size) {
    Node* node = live_node(id);
    if (node == nullptr) return std::nullopt;
    const std::uint64_t width_key = bound_cache_key(size.width);
    const std::uint64_t height_key = bound_cache_key(size.height);
    if (!node->needs_measure && node->baseline_cache.cached && node->baseline_cache.width_key == width_key &&
        node->baseline_cache.height_key == height_key) {
        return node->baseline_cache.result;
    }
    std::optional<double> result;
    if (node->view && node->children.empty()) {
        if (qel_toolkit_gtk::kind_has_baseline(node->kind)) {
            qel::ObjectRef view = node->view;
            result = qel_toolkit_gtk::view_baseline(view.as<GtkWidget>(), node->kind, size.width);
        }
    } else if (layout::LayoutHandle layout = node->layout) {
        std::vector<NodeId> children = node->children;
        BoundHost host(*this, id, 0, 0, size, right_to_left(id));
        result = layout->baseline(host, children, size);
    }
    if (Node* still = live_node(id)) still->baseline_cache = BaselineEntry{true, width_key, height_key, result};
    return result;
}

std::optional<Rect> BoundTree::Store::presented_cover_frame(const Node& node) const {
    // A shown cover is not where its parent placed it: the backend moved its view into the main
    // root at the size it gave it. Its frame is kept relative to its nearest ancestor with a view,
    // like every other frame, so offsets summed up the ancestors land on the view.
    GtkWidget* root = toolkit.main_root_view.as<GtkWidget>();
    GtkWidget* view = node.view.as<GtkWidget>();
    if (root == nullptr || view == nullptr || !GTK_IS_FIXED(root) || gtk_widget_get_parent(view) != root ||
        !gtk_widget_get_visible(view))
        return std::nullopt;
    double x = 0;
    double y = 0;
    gtk_fixed_get_child_position(GTK_FIXED(root), view, &x, &y);
    int width = 0;
    int height = 0;
    gtk_widget_get_size_request(view, &width, &height);
    for (NodeId at = node.parent; const Node* up = live_node(at); at = up->parent) {
        if (up->view && up->frame) {
            x -= up->frame->x;
            y -= up->frame->y;
        }
        if (up->parent == at) break;
    }
    return Rect{x, y, static_cast<double>(std::max(width, 0)), static_cast<double>(std::max(height, 0))};
}

void BoundTree::Store::commit(NodeId id, Rect rect, bool placed_by_container, double offset_x, double offset_y) {
    Node* node = live_node(id);
    if (node == nullptr) return;
    if (node->frame_override) rect = *node->frame_override;
    Rect frame{offset_x + rect.x, offset_y + rect.y, rect.width, rect.height};
    if (node->kind == "qel.cover" && node->view) {
        if (std::optional<Rect> presented = presented_cover_frame(*node)) frame = *presented;
    }
    const double child_x = node->view ? 0 : frame.x;
    const double child_y = node->view ? 0 : frame.y;
    if (node->view && !placed_by_container && node->kind != "qel.cover" &&
        !(node->frame && bound_frame_close(*node->frame, frame))) {
        qel::ObjectRef view = node->view;
        const std::string kind = node->kind;
        qel_toolkit_gtk::set_view_frame(view.as<GtkWidget>(),
                                        qel_toolkit_gtk::Frame{frame.x, frame.y, frame.width, frame.height},
                                        effective_transition(id));
        if (std::shared_ptr<layout::SizedPropsBuilder> sized = layout::sized_props(id)) {
            AnyValue change = sized->build(frame.width, frame.height);
            if (change.has_value() && live_node(id) != nullptr) {
                qel_toolkit_gtk::update_view(toolkit, view.as<GtkWidget>(), kind, change);
            }
        }
        if (kind == "qel.canvas") {
            dispatch_event(id, qel_toolkit_gtk::native_event::resize(frame.width, frame.height));
        }
    }
    node = live_node(id);
    if (node == nullptr) return;
    // Views take the direction the layout runs in, for their own text and inner widgets.
    const bool rtl = right_to_left(id);
    apply_direction(id, rtl);
    node = live_node(id);
    if (node == nullptr) return;
    bool relayout_rows = false;
    if (node->kind == "qel.list" && node->frame)
        relayout_rows = std::fabs(node->frame->width - frame.width) > kFrameSlack;
    node->frame = frame;
    node->subtree_dirty = false;
    if (relayout_rows) {
        if (auto found = lists.find(id); found != lists.end()) {
            std::vector<std::uint64_t> keys;
            for (const auto& [key, cell] : found->second.cells) keys.push_back(key);
            for (std::uint64_t key : keys) {
                auto again = lists.find(id);
                if (again == lists.end()) break;
                auto cell = again->second.cells.find(key);
                if (cell == again->second.cells.end()) continue;
                layout_list_cell(id, key, row_width(id, cell->second.requested_width));
            }
        }
    }
    node = live_node(id);
    if (node == nullptr) return;
    layout::LayoutHandle layout = node->layout;
    std::vector<NodeId> children = node->children;
    if (!layout) return;
    BoundHost host(*this, id, child_x, child_y, Size{frame.width, frame.height}, rtl);
    layout->place(host, children, Rect{0, 0, frame.width, frame.height});
}

void BoundTree::Store::layout_pass() {
    if (!dirty) return;
    dirty = false;
    const std::size_t count = roots.size();
    for (std::size_t index = 0; index < count && index < roots.size(); ++index) {
        RootEntry root = roots[index];
        if (live_node(root.root) == nullptr) continue;
        if (!root.anchor.is_none()) {
            // A popover follows the window it opened in and its content: 24 below the window's size,
            // at most 320 wide, no larger than the content.
            const Size size = popover_size(root.anchor, root.root);
            if (size.width != root.width || size.height != root.height) {
                root.width = size.width;
                root.height = size.height;
                if (index < roots.size() && roots[index].root == root.root) roots[index] = root;
                qel::ObjectRef view = expect(root.root).view;
                if (view) qel_toolkit_gtk::set_size_request(view.as<GtkWidget>(), size.width, size.height);
            }
        }
        measure(root.root, layout::SizeProposal{root.width, root.height});
        commit(root.root, Rect{0, 0, root.width, root.height}, true, 0, 0);
    }
    std::vector<std::pair<NodeId, std::uint64_t>> list_cells;
    for (const auto& [list, entry] : lists) {
        for (const auto& [key, cell] : entry.cells) {
            const Node* root = live_node(cell.root);
            if (root != nullptr && root->subtree_dirty && cell.registered) list_cells.emplace_back(list, key);
        }
    }
    for (auto [list, key] : list_cells) {
        auto found = lists.find(list);
        if (found == lists.end()) continue;
        auto cell = found->second.cells.find(key);
        if (cell == found->second.cells.end()) continue;
        layout_list_cell(list, key, row_width(list, cell->second.requested_width));
    }
    std::vector<std::pair<NodeId, std::uint64_t>> tree_cells;
    for (const auto& [tree, entry] : trees) {
        for (const auto& [row, cell] : entry.cells) {
            const Node* root = live_node(cell.root);
            if (root != nullptr && root->subtree_dirty) tree_cells.emplace_back(tree, row);
        }
    }
    for (auto [tree, row] : tree_cells) {
        auto found = trees.find(tree);
        if (found == trees.end()) continue;
        auto cell = found->second.cells.find(row);
        if (cell == found->second.cells.end()) continue;
        layout_tree_cell(tree, row, row_width(tree, cell->second.requested_width));
    }
    release_pending();
}

}  // namespace qel_core::tree
