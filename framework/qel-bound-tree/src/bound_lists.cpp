// List and tree nodes: the installed spec or model, one cell per row with its own reactive scope,
// and the cell layout at the row's width. The native list or tree view creates and recycles the
// row widgets; each cell node has a frame-mode cell view of its own that the row widget shows.

#include <algorithm>
#include <cmath>
#include <utility>

#include "bound_store.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_core/tree/driver.hpp"
#include "qel_toolkit_gtk/list_view.hpp"
#include "qel_toolkit_gtk/tree_view.hpp"
#include "qel_toolkit_gtk/widgets.hpp"

namespace qel_core::tree {

namespace {

// A row cell: insets around its content and a minimum height. The content takes the whole width
// inside the insets.
class RowCellLayout final : public layout::Layout {
public:
    RowCellLayout(layout::EdgeInsets insets, double minimum_height)
        : insets_(insets), minimum_height_(minimum_height) {}
    Size measure(layout::LayoutHost& host, const std::vector<NodeId>& children,
                 layout::SizeProposal proposal) override {
        Size content;
        if (!children.empty()) {
            content = host.measure_child(children.front(),
                                         layout::SizeProposal{layout::inset(proposal.width, insets_.horizontal()),
                                                              layout::inset(proposal.height, insets_.vertical())});
        }
        return Size{content.width + insets_.horizontal(),
                    std::fmax(content.height + insets_.vertical(), minimum_height_)};
    }
    void place(layout::LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) override {
        if (children.empty()) return;
        const double width = layout::clamp_zero(bounds.width - insets_.horizontal());
        const double height = layout::clamp_zero(bounds.height - insets_.vertical());
        host.place_child(children.front(), Rect{insets_.leading, insets_.top, width, height});
    }

private:
    layout::EdgeInsets insets_;
    double minimum_height_;
};

// The cell of a data row or a section header in a list with a native view gets the platform's row
// padding; every cell gets the list's own horizontal insets.
layout::LayoutHandle row_cell_layout(const list::ListSpec& spec, list::CellKind kind, bool native) {
    layout::EdgeInsets insets{0, spec.leading_inset, 0, spec.trailing_inset};
    double minimum = 0;
    if (native && (kind == list::CellKind::Item || kind == list::CellKind::SectionHeader)) {
        insets.leading += 12;
        insets.trailing += 12;
        if (kind == list::CellKind::Item) {
            insets.top = 8;
            insets.bottom = 8;
            minimum = 44;
        }
    }
    return std::make_shared<RowCellLayout>(insets, minimum);
}

NodeId new_cell_root(BoundTree::Store& store, layout::LayoutHandle layout, qel_reactive::OwnerKey owner) {
    Node node;
    node.kind = "qel.list_cell";
    node.layout = std::move(layout);
    node.owner = owner;
    node.layout_boundary = true;
    node.view = qel::ObjectRef::retain(qel_toolkit_gtk::new_qel_cell());
    return store.insert(std::move(node));
}

void restore_ids(BoundTree::Store& store, NodeId root) {
    std::vector<NodeId> pending{root};
    while (!pending.empty()) {
        Node* node = store.live_node(pending.back());
        pending.pop_back();
        if (node == nullptr) continue;
        if (node->parked_element_id) {
            if (!node->element_id) node->element_id = std::move(node->parked_element_id);
            node->parked_element_id.reset();
        }
        pending.insert(pending.end(), node->children.begin(), node->children.end());
    }
}

}  // namespace

double BoundTree::Store::row_width(NodeId list_or_tree, std::optional<double> requested) {
    if (requested) return *requested;
    if (const Node* node = live_node(list_or_tree); node != nullptr && node->frame) return node->frame->width;
    return roots.front().width;
}

std::optional<NodeId> BoundTree::Store::cell_container(NodeId cell_root) const {
    for (const auto& [list, entry] : lists) {
        for (const auto& [key, cell] : entry.cells) {
            if (cell.root == cell_root) return list;
        }
    }
    for (const auto& [tree, entry] : trees) {
        for (const auto& [row, cell] : entry.cells) {
            if (cell.root == cell_root) return tree;
        }
    }
    return std::nullopt;
}

void BoundTree::Store::layout_list_cell(NodeId list, std::uint64_t row_key, double width) {
    auto found = lists.find(list);
    if (found == lists.end()) return;
    auto cell_at = found->second.cells.find(row_key);
    if (cell_at == found->second.cells.end()) return;
    const list::ListSpec& spec = *found->second.spec;
    ListCell& cell = cell_at->second;
    const NodeId root = cell.root;
    expect(root);
    bool measured = true;
    double height = 0;
    switch (cell.kind) {
        case list::CellKind::TopInset:
            measured = false;
            height = spec.top_inset;
            break;
        case list::CellKind::BottomInset:
            measured = false;
            height = spec.bottom_inset;
            break;
        case list::CellKind::Item:
            if (spec.item_height) {
                measured = false;
                height = *spec.item_height;
            }
            break;
        default:
            break;
    }
    if (!cell.laid_out_width || !(*cell.laid_out_width == width)) {
        invalidate_subtree(root);
        cell.laid_out_width = width;
    }
    if (measured) height = measure(root, layout::SizeProposal{width, std::nullopt}).height;
    if (cell.kind == list::CellKind::EmptyState) {
        // The empty state fills what the list leaves below its fixed rows.
        if (const Node* list_node = live_node(list); list_node != nullptr && list_node->frame) {
            const double floor = list_node->frame->height - spec.top_inset - spec.bottom_inset;
            height = std::fmax(height, std::fmax(floor, 0.0));
        }
    }
    // The cell map may have changed while the content was measured.
    found = lists.find(list);
    if (found == lists.end()) return;
    cell_at = found->second.cells.find(row_key);
    if (cell_at == found->second.cells.end()) return;
    const std::optional<double> previous = std::exchange(cell_at->second.height, height);
    const qel::WeakRef row_view = cell_at->second.row_view;
    commit(root, Rect{0, 0, width, height}, true, 0, 0);
    if (Node* node = live_node(root)) node->needs_measure = false;
    place_in_row(root, row_view, width, height);
    // The list view measures the row again only when told; changes within the frame slack are not
    // worth a new measurement.
    if (previous && !(std::fabs(*previous - height) <= 0.25)) {
        qel::ObjectRef row = row_view.lock();
        if (GtkWidget* view = native_view_of(list); view != nullptr && row) {
            qel_toolkit_gtk::list_row_resized(view, row.as<GtkWidget>());
        }
    }
}

void BoundTree::Store::layout_tree_cell(NodeId tree, std::uint64_t row, double width) {
    auto found = trees.find(tree);
    if (found == trees.end()) return;
    auto cell_at = found->second.cells.find(row);
    if (cell_at == found->second.cells.end()) return;
    TreeCell& cell = cell_at->second;
    const NodeId root = cell.root;
    expect(root);
    if (!cell.laid_out_width || !(*cell.laid_out_width == width)) {
        invalidate_subtree(root);
        cell.laid_out_width = width;
    }
    // A model that does not measure its rows gives every row its fixed height.
    std::optional<double> height = cell.fixed_height;
    if (!height) {
        if (const auto* model = found->second.model.get_if<tree_driver::TreeDriverHandle>();
            model != nullptr && *model && !(*model)->measured_rows) {
            height = (*model)->fixed_row_height;
        }
    }
    if (!height) height = measure(root, layout::SizeProposal{width, std::nullopt}).height;
    found = trees.find(tree);
    if (found == trees.end()) return;
    cell_at = found->second.cells.find(row);
    if (cell_at == found->second.cells.end()) return;
    cell_at->second.height = *height;
    const qel::WeakRef row_view = cell_at->second.row_view;
    commit(root, Rect{0, 0, width, *height}, true, 0, 0);
    if (Node* node = live_node(root)) node->needs_measure = false;
    place_in_row(root, row_view, width, *height);
}

// --- lists -------------------------------------------------------------------------------------

void BoundTree::install_list_model(NodeId list, list::ListSpec spec) {
    Store& s = *store_;
    const Node* node = s.live_node(list);
    if (node == nullptr) return;
    const bool native = static_cast<bool>(node->view);
    auto shared = std::make_shared<const list::ListSpec>(std::move(spec));
    list::ListModelHandle model = list::needs_model(*shared) ? list::new_model(list, shared) : nullptr;
    // The cells of the model installed before show rows that no longer exist: their scopes and
    // nodes go now, not when the list itself goes.
    if (auto found = s.lists.find(list); found != s.lists.end()) {
        ListEntry old = std::move(found->second);
        s.lists.erase(found);
        s.discard_list_cells(old);
    }
    ListEntry& entry = s.lists[list];
    entry.spec = shared;
    entry.model = model;
    if (native) {
        entry.binding = list::build_list(list, shared, model);
        // The view reloads from the new rows on idle and mounts the visible ones through them.
        qel_toolkit_gtk::set_list_model(s.native_view_of(list), list_source(s.handle, list, *entry.binding));
    }
    s.dirty = true;
}

std::optional<list::CellMount> BoundTree::mount_list_cell(NodeId list, list::CellHandle cell, list::CellKind kind,
                                                          std::uint64_t row_key) {
    Store& s = *store_;
    if (s.live_node(list) == nullptr) return std::nullopt;
    auto found = s.lists.find(list);
    if (found == s.lists.end()) return std::nullopt;
    if (auto existing = found->second.cells.find(row_key); existing != found->second.cells.end()) {
        if (existing->second.kind == kind && existing->second.registered) {
            existing->second.handle = cell;
            existing->second.measured = false;
            restore_ids(s, existing->second.root);
            return list::ReuseCell{existing->second.rebind};
        }
        ListCell stale = std::move(existing->second);
        found->second.cells.erase(existing);
        qel_reactive::dispose_owner(stale.owner);
        s.remove_subtree(stale.root);
        found = s.lists.find(list);
        if (found == s.lists.end()) return std::nullopt;
    }
    const bool native = static_cast<bool>(s.expect(list).view);
    const NodeId root =
        new_cell_root(s, row_cell_layout(*found->second.spec, kind, native), qel_reactive::current_owner());
    ListCell& made = s.lists[list].cells[row_key];
    made = ListCell{};
    made.handle = cell;
    made.root = root;
    made.kind = kind;
    return list::FreshCell{root};
}

void BoundTree::register_row_cell(NodeId list, list::CellHandle cell, NodeId cell_node, qel_reactive::OwnerKey owner,
                                  list::RebindFn rebind, list::CellKind kind, std::uint64_t row_key) {
    Store& s = *store_;
    if (s.live_node(list) == nullptr) return;
    auto found = s.lists.find(list);
    if (found == s.lists.end()) return;
    ListCell& record = found->second.cells[row_key];
    record.handle = cell;
    record.root = cell_node;
    record.owner = owner;
    record.rebind = std::move(rebind);
    record.kind = kind;
    record.registered = true;
}

Size BoundTree::measure_row_cell(NodeId list, list::CellHandle cell) {
    Store& s = *store_;
    if (s.live_node(list) == nullptr) return {};
    auto found = s.lists.find(list);
    if (found == s.lists.end()) return {};
    for (auto& [key, record] : found->second.cells) {
        if (record.handle != cell) continue;
        const std::uint64_t row_key = key;
        const double width = s.row_width(list, record.requested_width);
        s.layout_list_cell(list, row_key, width);
        auto again = s.lists.find(list);
        if (again == s.lists.end()) return {};
        auto laid = again->second.cells.find(row_key);
        if (laid == again->second.cells.end()) return {};
        return Size{width, laid->second.height.value_or(0)};
    }
    return {};
}

void BoundTree::set_row_cell_width(NodeId list, std::uint64_t row_key, double value) {
    Store& s = *store_;
    if (s.live_node(list) == nullptr) return;
    auto found = s.lists.find(list);
    if (found == s.lists.end()) return;
    auto cell = found->second.cells.find(row_key);
    if (cell == found->second.cells.end()) return;
    cell->second.requested_width = value;
    s.layout_list_cell(list, row_key, value);
}

std::optional<double> BoundTree::row_cell_height(NodeId list, std::uint64_t row_key) {
    Store& s = *store_;
    if (s.live_node(list) == nullptr) return std::nullopt;
    auto found = s.lists.find(list);
    if (found == s.lists.end()) return std::nullopt;
    auto cell = found->second.cells.find(row_key);
    if (cell == found->second.cells.end()) return std::nullopt;
    return cell->second.height;
}

std::vector<list::MountedCell> BoundTree::row_cell_ids(NodeId list) {
    std::vector<list::MountedCell> cells;
    Store& s = *store_;
    if (s.live_node(list) == nullptr) return cells;
    auto found = s.lists.find(list);
    if (found == s.lists.end()) return cells;
    for (const auto& [key, cell] : found->second.cells) {
        if (cell.registered) cells.push_back({cell.rebind, cell.handle, key, cell.kind});
    }
    return cells;
}

void BoundTree::invalidate_row_cell(NodeId list, std::uint64_t row_key) {
    Store& s = *store_;
    auto found = s.lists.find(list);
    if (s.live_node(list) == nullptr || found == s.lists.end()) return;
    auto cell = found->second.cells.find(row_key);
    if (cell == found->second.cells.end()) return;
    cell->second.laid_out_width.reset();
    s.invalidate_subtree(cell->second.root);
    if (Node* root = s.live_node(cell->second.root)) root->subtree_dirty = true;
    s.dirty = true;
}

void BoundTree::remove_row_cell(NodeId list, std::uint64_t row_key) {
    Store& s = *store_;
    auto found = s.lists.find(list);
    if (s.live_node(list) == nullptr || found == s.lists.end()) return;
    auto cell = found->second.cells.find(row_key);
    if (cell == found->second.cells.end()) return;
    ListCell gone = std::move(cell->second);
    found->second.cells.erase(cell);
    qel_reactive::dispose_owner(gone.owner);
    s.remove_subtree(gone.root);
}

void BoundTree::set_row_cell_size(NodeId list, list::CellHandle cell) {
    Store& s = *store_;
    auto found = s.lists.find(list);
    if (s.live_node(list) == nullptr || found == s.lists.end()) return;
    for (auto& [key, record] : found->second.cells) {
        if (record.handle == cell) record.measured = true;
    }
}

void BoundTree::list_refresh(NodeId list) {
    Store& s = *store_;
    auto found = s.lists.find(list);
    if (s.live_node(list) == nullptr || found == s.lists.end()) return;
    if (found->second.model) found->second.model->mark_dirty();
    if (GtkWidget* view = s.native_view_of(list)) qel_toolkit_gtk::list_reload(view);
}

void BoundTree::list_replace_rows(NodeId list, std::vector<list::RowEdit> edits) {
    Store& s = *store_;
    auto found = s.lists.find(list);
    if (s.live_node(list) == nullptr || found == s.lists.end()) return;
    if (list::ListModelHandle model = found->second.model) {
        const list::ListSpec& spec = *found->second.spec;
        if (spec.sections || spec.build_empty) {
            list_refresh(list);
            return;
        }
        const std::uint64_t first = list::first_item_row(*model);
        for (list::RowEdit& edit : edits) {
            edit.at += first;
            if (edit.tag == list::RowEdit::Tag::Move) edit.to += first;
        }
    }
    list_update_rows(list, std::move(edits));
}

void BoundTree::list_update_rows(NodeId list, std::vector<list::RowEdit> edits) {
    Store& s = *store_;
    auto found = s.lists.find(list);
    if (s.live_node(list) == nullptr || found == s.lists.end()) return;
    if (found->second.model) found->second.model->mark_dirty();
    GtkWidget* view = s.native_view_of(list);
    if (view == nullptr) return;
    std::vector<qel_toolkit_gtk::ListDelta> deltas;
    deltas.reserve(edits.size());
    for (const list::RowEdit& edit : edits) {
        switch (edit.tag) {
            case list::RowEdit::Tag::Insert:
                deltas.push_back({qel_toolkit_gtk::ListDelta::Kind::Insert, edit.at, 0});
                break;
            case list::RowEdit::Tag::Delete:
                deltas.push_back({qel_toolkit_gtk::ListDelta::Kind::Remove, edit.at, 0});
                break;
            case list::RowEdit::Tag::Move:
                deltas.push_back({qel_toolkit_gtk::ListDelta::Kind::Move, edit.at, edit.to});
                break;
        }
    }
    qel_toolkit_gtk::list_apply_deltas(view, std::move(deltas));
}

std::optional<std::shared_ptr<const list::ListSpec>> BoundTree::list_model_of(NodeId list) {
    Store& s = *store_;
    auto found = s.lists.find(list);
    if (s.live_node(list) == nullptr || found == s.lists.end() || !found->second.spec) return std::nullopt;
    return found->second.spec;
}

// --- trees -------------------------------------------------------------------------------------

void BoundTree::install_tree_model(NodeId tree, AnyValue model) {
    Store& s = *store_;
    if (s.live_node(tree) == nullptr) return;
    // As with lists, the cells of the replaced model go with it.
    if (auto found = s.trees.find(tree); found != s.trees.end()) {
        TreeEntry old = std::move(found->second);
        s.trees.erase(found);
        s.discard_tree_cells(old);
    }
    TreeEntry& entry = s.trees[tree];
    entry.model = std::move(model);
    if (GtkWidget* view = s.native_view_of(tree)) {
        if (const auto* driver = entry.model.get_if<tree_driver::TreeDriverHandle>(); driver != nullptr && *driver) {
            qel_toolkit_gtk::set_tree_model(view, tree_source(s.handle, tree, *driver));
        }
    }
    s.dirty = true;
}

NodeId BoundTree::mount_tree_cell(NodeId tree, std::uint64_t row, CellBuilder builder) {
    Store& s = *store_;
    if (s.live_node(tree) == nullptr) return {};
    auto found = s.trees.find(tree);
    if (found == s.trees.end()) return {};
    if (auto existing = found->second.cells.find(row); existing != found->second.cells.end()) {
        restore_ids(s, existing->second.root);
        return existing->second.root;
    }
    const qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
    const NodeId root = new_cell_root(s, std::make_shared<RowCellLayout>(layout::EdgeInsets{}, 0), owner);
    TreeCell& cell = s.trees[tree].cells[row];
    cell.root = root;
    cell.owner = owner;
    return builder ? builder(root) : root;
}

void BoundTree::register_tree_row_cell(NodeId tree, std::uint64_t row, NodeId cell, AnyValue handler) {
    Store& s = *store_;
    auto found = s.trees.find(tree);
    if (s.live_node(tree) == nullptr || found == s.trees.end()) return;
    TreeCell& record = found->second.cells[row];
    record.root = cell;
    record.handler = std::move(handler);
}

Size BoundTree::measure_tree_row_cell(NodeId tree, std::uint64_t row) {
    Store& s = *store_;
    auto found = s.trees.find(tree);
    if (s.live_node(tree) == nullptr || found == s.trees.end()) return {};
    auto cell = found->second.cells.find(row);
    if (cell == found->second.cells.end()) return {};
    const double width = s.row_width(tree, cell->second.requested_width);
    s.layout_tree_cell(tree, row, width);
    std::optional<double> height = tree_row_cell_height(tree, row);
    return Size{width, height.value_or(0)};
}

void BoundTree::set_tree_row_cell_width(NodeId tree, std::uint64_t row, double width) {
    Store& s = *store_;
    auto found = s.trees.find(tree);
    if (s.live_node(tree) == nullptr || found == s.trees.end()) return;
    auto cell = found->second.cells.find(row);
    if (cell == found->second.cells.end()) return;
    cell->second.requested_width = width;
    s.layout_tree_cell(tree, row, width);
}

void BoundTree::set_tree_row_cell_size(NodeId tree, std::uint64_t row, double width, double height) {
    Store& s = *store_;
    auto found = s.trees.find(tree);
    if (s.live_node(tree) == nullptr || found == s.trees.end()) return;
    auto cell = found->second.cells.find(row);
    if (cell == found->second.cells.end()) return;
    if (!cell->second.fixed_height || !(*cell->second.fixed_height == height)) s.invalidate_subtree(cell->second.root);
    cell->second.fixed_height = height;
    set_tree_row_cell_width(tree, row, width);
}

std::optional<double> BoundTree::tree_row_cell_height(NodeId tree, std::uint64_t row) {
    Store& s = *store_;
    auto found = s.trees.find(tree);
    if (s.live_node(tree) == nullptr || found == s.trees.end()) return std::nullopt;
    auto cell = found->second.cells.find(row);
    if (cell == found->second.cells.end()) return std::nullopt;
    return cell->second.height;
}

void BoundTree::invalidate_tree_row_cell(NodeId tree, std::uint64_t row) {
    Store& s = *store_;
    auto found = s.trees.find(tree);
    if (s.live_node(tree) == nullptr || found == s.trees.end()) return;
    auto cell = found->second.cells.find(row);
    if (cell == found->second.cells.end()) return;
    cell->second.laid_out_width.reset();
    s.invalidate_subtree(cell->second.root);
    if (Node* root = s.live_node(cell->second.root)) root->subtree_dirty = true;
    s.dirty = true;
}

std::optional<AnyValue> BoundTree::tree_model_of(NodeId tree) {
    Store& s = *store_;
    auto found = s.trees.find(tree);
    if (s.live_node(tree) == nullptr || found == s.trees.end()) return std::nullopt;
    return found->second.model;
}

}  // namespace qel_core::tree
