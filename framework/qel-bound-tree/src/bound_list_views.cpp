// The native list and tree views of list and tree nodes: the row operations the tree installs on
// them, the cell views shown inside their row widgets, and the commands the core sends to them
// (row changes, scrolling, selection, expansion).
//
// A row widget shows the view of one cell node at a time. A list row that GTK lets go of takes
// its cell down with it, so a long list holds cells for the rows on screen only; a tree row keeps
// its cell (trees are short), whose element ids leave the lookup while it is off screen.

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include "bound_store.hpp"
#include "qel_toolkit_gtk/scroll_views.hpp"
#include "qel_core/environment/ambient.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/driver.hpp"
#include "qel_toolkit_gtk/children.hpp"
#include "qel_toolkit_gtk/list_view.hpp"
#include "qel_toolkit_gtk/tree_view.hpp"
#include "qel_toolkit_gtk/widgets.hpp"

namespace qel_core::tree {

namespace {

using qel_toolkit_gtk::ListDelta;

// A row widget's identity as the list core's cell handle.
list::CellHandle row_handle(GtkWidget* row) {
    return static_cast<list::CellHandle>(reinterpret_cast<std::uintptr_t>(row));
}

// Which row key each row widget of one view shows, for the callbacks that get only the widget.
struct ShownKeys {
    std::unordered_map<GtkWidget*, std::uint64_t> by_row;

    std::optional<std::uint64_t> key_of(GtkWidget* row) const {
        auto found = by_row.find(row);
        if (found == by_row.end()) return std::nullopt;
        return found->second;
    }
};

// A read-only question to the tree from inside GTK's measuring: no tree-call epilogue may run
// there, so the answer is 0 while the tree is busy.
double cell_height_now(NodeId node, std::uint64_t key, bool is_list) {
    std::optional<std::optional<double>> answer = tentative([&](NativeTree& installed) {
        return is_list ? installed.row_cell_height(node, key) : installed.tree_row_cell_height(node, key);
    });
    return answer.value_or(std::nullopt).value_or(0.0);
}

void hide_row_later(const std::weak_ptr<BoundTree::Store*>& store, NodeId node, GtkWidget* row, bool is_list) {
    run_on_store(store, [node, row, is_list](BoundTree::Store& s) {
        if (is_list) {
            s.hide_list_cell(node, row);
        } else {
            s.hide_tree_cell(node, row);
        }
    });
}

}  // namespace

void run_on_store(const std::weak_ptr<BoundTree::Store*>& store, std::function<void(BoundTree::Store&)> step) {
    defer([store, step = std::move(step)] {
        (void)try_call([&](NativeTree& installed) {
            std::shared_ptr<BoundTree::Store*> held = store.lock();
            if (held && (*held)->self == &installed) step(**held);
            return true;
        });
    });
}

// --- cell views in row widgets -----------------------------------------------------------------

GtkWidget* BoundTree::Store::native_view_of(NodeId id) {
    const Node* node = live_node(id);
    return node != nullptr && node->view ? widget_of(*node) : nullptr;
}

void BoundTree::Store::place_in_row(NodeId cell_root, const qel::WeakRef& row_view, std::optional<double> width,
                                    std::optional<double> height) {
    if (!width || !height) return;
    qel::ObjectRef row = row_view.lock();
    const Node* root = live_node(cell_root);
    if (!row || root == nullptr || !root->view) return;
    GtkWidget* view = widget_of(*root);
    if (gtk_widget_get_parent(view) != row.as<GtkWidget>()) return;
    qel_toolkit_gtk::set_view_frame(view, qel_toolkit_gtk::Frame{0, 0, *width, *height});
}

namespace {

qel_toolkit_gtk::scroll::RevealAlignment reveal_alignment_of(list::ScrollAlignment alignment) {
    using qel_toolkit_gtk::scroll::RevealAlignment;
    switch (alignment) {
        case list::ScrollAlignment::Start:
            return RevealAlignment::Start;
        case list::ScrollAlignment::Center:
            return RevealAlignment::Center;
        case list::ScrollAlignment::End:
            return RevealAlignment::End;
        case list::ScrollAlignment::IfNeeded:
            break;
    }
    return RevealAlignment::Nearest;
}

// Moves a cell's view into `row`, out of whatever held it before.
void put_cell_view(GtkWidget* view, GtkWidget* row) {
    GtkWidget* parent = gtk_widget_get_parent(view);
    if (parent == row) return;
    if (parent != nullptr) qel_toolkit_gtk::detach_child(parent, view);
    if (gtk_widget_get_parent(view) == nullptr) qel_toolkit_gtk::attach_child(row, view, 0);
}

bool shown_in(const qel::WeakRef& row_view, GtkWidget* row) {
    qel::ObjectRef shown = row_view.lock();
    return shown && shown.get() == row;
}

}  // namespace

bool BoundTree::Store::drop_list_cells(NodeId list, const std::vector<std::uint64_t>& keys) {
    for (std::uint64_t key : keys) {
        auto found = lists.find(list);
        if (found == lists.end()) return false;
        auto cell = found->second.cells.find(key);
        if (cell == found->second.cells.end()) continue;
        ListCell gone = std::move(cell->second);
        found->second.cells.erase(cell);
        qel_reactive::dispose_owner(gone.owner);
        remove_subtree(gone.root);
    }
    return true;
}

void BoundTree::Store::show_list_cell(NodeId list, std::uint64_t key, GtkWidget* row) {
    auto found = lists.find(list);
    if (live_node(list) == nullptr || found == lists.end()) return;
    if (!found->second.cells.contains(key)) return;
    // A row widget shows one cell: one that another key left in it (GTK rebinds a widget to a
    // new row without unbinding it first) goes now.
    std::vector<std::uint64_t> displaced;
    for (const auto& [other, cell] : found->second.cells) {
        if (other != key && shown_in(cell.row_view, row)) displaced.push_back(other);
    }
    if (!drop_list_cells(list, displaced)) return;
    found = lists.find(list);
    if (found == lists.end()) return;
    auto cell = found->second.cells.find(key);
    if (cell == found->second.cells.end()) return;
    Node* root = live_node(cell->second.root);
    if (root == nullptr || !root->view) return;
    put_cell_view(widget_of(*root), row);
    cell->second.row_view = qel::WeakRef(row);
    cell->second.handle = row_handle(row);
    place_in_row(cell->second.root, cell->second.row_view, cell->second.laid_out_width, cell->second.height);
}

void BoundTree::Store::hide_list_cell(NodeId list, GtkWidget* row) {
    auto found = lists.find(list);
    if (live_node(list) == nullptr || found == lists.end()) return;
    const list::CellHandle handle = row_handle(row);
    std::vector<std::uint64_t> keys;
    for (const auto& [key, cell] : found->second.cells) {
        if (cell.handle != handle) continue;
        // A widget that is already gone cannot be asked; its handle still names the cell.
        qel::ObjectRef shown = cell.row_view.lock();
        if (!shown || shown.get() == row) keys.push_back(key);
    }
    drop_list_cells(list, keys);
}

void BoundTree::Store::take_tree_cell_off_row(TreeCell& cell, GtkWidget* row) {
    if (Node* root = live_node(cell.root); root != nullptr && root->view) {
        qel_toolkit_gtk::detach_child(row, widget_of(*root));
    }
    cell.row_view = qel::WeakRef();
    park_ids(cell.root);
}

void BoundTree::Store::show_tree_cell(NodeId tree, std::uint64_t key, GtkWidget* row) {
    auto found = trees.find(tree);
    if (live_node(tree) == nullptr || found == trees.end()) return;
    for (auto& [other, cell] : found->second.cells) {
        if (other == key || !shown_in(cell.row_view, row)) continue;
        take_tree_cell_off_row(cell, row);
    }
    auto cell = found->second.cells.find(key);
    if (cell == found->second.cells.end()) return;
    Node* root = live_node(cell->second.root);
    if (root == nullptr || !root->view) return;
    put_cell_view(widget_of(*root), row);
    cell->second.row_view = qel::WeakRef(row);
    place_in_row(cell->second.root, cell->second.row_view, cell->second.laid_out_width, cell->second.height);
}

void BoundTree::Store::hide_tree_cell(NodeId tree, GtkWidget* row) {
    auto found = trees.find(tree);
    if (live_node(tree) == nullptr || found == trees.end()) return;
    for (auto& [key, cell] : found->second.cells) {
        qel::ObjectRef shown = cell.row_view.lock();
        if (shown.get() != row) continue;
        take_tree_cell_off_row(cell, row);
    }
}

void BoundTree::Store::park_ids(NodeId root) {
    std::vector<NodeId> pending{root};
    while (!pending.empty()) {
        Node* node = live_node(pending.back());
        pending.pop_back();
        if (node == nullptr) continue;
        if (node->element_id) node->parked_element_id = std::exchange(node->element_id, std::nullopt);
        pending.insert(pending.end(), node->children.begin(), node->children.end());
    }
}

// --- the row operations installed on the views -------------------------------------------------

qel_toolkit_gtk::SharedListSource list_source(const std::weak_ptr<BoundTree::Store*>& store, NodeId list,
                                              const list::ListBinding& binding) {
    auto keys = std::make_shared<ShownKeys>();
    auto source = std::make_shared<qel_toolkit_gtk::ListSource>();
    source->row_count = [count = binding.row_count] { return (*count)(); };
    source->bind_row = [store, list, keys, row_key = binding.row_key, mount = binding.mount_cell](std::uint32_t row,
                                                                                                  GtkWidget* cell) {
        const std::uint64_t key = (*row_key)(row);
        keys->by_row[cell] = key;
        // GTK binds rows inside tree calls too (a scroll the tree asked for): the core mounts
        // through tree calls of its own, so the mount waits for the running call to end.
        defer([store, list, keys, key, row, mount, weak = qel::WeakRef(cell)] {
            qel::ObjectRef live = weak.lock();
            if (!live || keys->key_of(live.as<GtkWidget>()) != key) return;
            (*mount)(row, row_handle(live.as<GtkWidget>()));
            run_on_store(store, [list, key, weak](BoundTree::Store& s) {
                if (qel::ObjectRef shown = weak.lock()) s.show_list_cell(list, key, shown.as<GtkWidget>());
            });
        });
    };
    source->unbind_row = [store, list, keys](GtkWidget* cell) {
        keys->by_row.erase(cell);
        hide_row_later(store, list, cell, true);
    };
    source->release_cell = source->unbind_row;
    source->cell_width = std::make_shared<const std::function<void(GtkWidget*, double)>>(
        [keys, store_width = binding.forward_store_row_value](GtkWidget* cell, double width) {
            if (std::optional<std::uint64_t> key = keys->key_of(cell)) (*store_width)(*key, width);
        });
    source->cell_measure = std::make_shared<const std::function<double(GtkWidget*)>>([keys, list](GtkWidget* cell) {
        std::optional<std::uint64_t> key = keys->key_of(cell);
        return key ? cell_height_now(list, *key, true) : 0.0;
    });
    if (binding.visible_rows) {
        source->visible_range = [rows = binding.visible_rows](qel_toolkit_gtk::VisibleRange range) {
            (*rows)(list::VisibleRows{range.first, range.last, range.remaining});
        };
    }
    if (binding.first_visible_row) {
        source->top_row = [top = binding.first_visible_row](std::uint64_t row) { (*top)(row); };
    }
    if (binding.is_decoration_row) {
        source->inert = [decoration = binding.is_decoration_row](std::uint64_t row) { return (*decoration)(row); };
    }
    if (binding.is_section_header_row) {
        source->section_start = [header = binding.is_section_header_row](std::uint64_t row) { return (*header)(row); };
    }
    if (binding.reorder_target && binding.reorder_commit) {
        source->reorder_target = [target = binding.reorder_target](std::uint64_t from, std::uint64_t candidate) {
            return (*target)(from, candidate);
        };
        source->move_row = [commit = binding.reorder_commit](std::uint64_t from, std::uint64_t to) {
            (*commit)(from, to);
        };
    }
    return source;
}

qel_toolkit_gtk::SharedTreeSource tree_source(const std::weak_ptr<BoundTree::Store*>& store, NodeId tree,
                                              tree_driver::TreeDriverHandle model) {
    auto source = std::make_shared<qel_toolkit_gtk::TreeSource>();
    if (model && model->row_menu) source->context_menu = model->row_menu;
    auto table = std::make_shared<const tree_driver::CallbackTable>(tree_driver::build(tree, std::move(model)));
    auto keys = std::make_shared<ShownKeys>();
    auto parent_of = [](bool has_parent, std::uint64_t parent) {
        return has_parent ? std::optional<tree_driver::RowId>(parent) : std::nullopt;
    };
    source->child_count = [table, parent_of](bool has_parent, std::uint64_t parent) {
        return table->child_count(parent_of(has_parent, parent));
    };
    source->child_key = [table, parent_of](bool has_parent, std::uint64_t parent, std::uint64_t index) {
        return table->child_id(parent_of(has_parent, parent), index);
    };
    source->has_children = [table](std::uint64_t key) { return table->is_expandable(key); };
    source->inert = [table](std::uint64_t key) { return table->is_header(key); };
    source->bind = [store, tree, table, keys](std::uint64_t key, GtkWidget* cell) {
        keys->by_row[cell] = key;
        // The driver mounts the cell (or only updates the one it built before) through tree calls
        // of its own, so never inside a running one.
        defer([store, tree, table, keys, key, weak = qel::WeakRef(cell)] {
            qel::ObjectRef live = weak.lock();
            if (!live || keys->key_of(live.as<GtkWidget>()) != key) return;
            table->cell(key, AnyValue());
            run_on_store(store, [tree, key, weak](BoundTree::Store& s) {
                if (qel::ObjectRef live = weak.lock()) s.show_tree_cell(tree, key, live.as<GtkWidget>());
            });
        });
    };
    source->unbind = [store, tree, keys](GtkWidget* cell) {
        keys->by_row.erase(cell);
        hide_row_later(store, tree, cell, false);
    };
    source->cell_width =
        std::make_shared<const std::function<void(GtkWidget*, double)>>([table, keys](GtkWidget* cell, double width) {
            if (std::optional<std::uint64_t> key = keys->key_of(cell)) (void)table->set_cell_width(*key, width);
        });
    source->cell_measure = std::make_shared<const std::function<double(GtkWidget*)>>([keys, tree](GtkWidget* cell) {
        std::optional<std::uint64_t> key = keys->key_of(cell);
        return key ? cell_height_now(tree, *key, false) : 0.0;
    });
    return source;
}

// --- commands to the native list ---------------------------------------------------------------

std::vector<std::uint64_t> BoundTree::list_row_ids(NodeId list) {
    Store& s = *store_;
    auto found = s.lists.find(list);
    if (s.live_node(list) == nullptr || found == s.lists.end() || !found->second.binding) return {};
    GtkWidget* view = s.native_view_of(list);
    const std::optional<std::uint32_t> shown = view ? qel_toolkit_gtk::list_row_count(view) : std::nullopt;
    if (!shown) return {};
    // The keys of the rows the view shows, as the installed rows name them.
    const list::ListBinding& binding = *found->second.binding;
    std::vector<std::uint64_t> ids;
    const std::uint64_t count = std::min<std::uint64_t>(*shown, (*binding.row_count)());
    ids.reserve(count);
    for (std::uint64_t row = 0; row < count; ++row) ids.push_back((*binding.row_key)(row));
    return ids;
}

bool BoundTree::Store::scroll_list(NodeId list, std::optional<std::uint64_t> item,
                                   qel_toolkit_gtk::scroll::RevealAlignment alignment, bool animated) {
    auto found = lists.find(list);
    if (live_node(list) == nullptr || found == lists.end()) return false;
    GtkWidget* view = native_view_of(list);
    if (view == nullptr || qel_toolkit_gtk::list_list_view(view) == nullptr) return false;
    const ListEntry& entry = found->second;
    qel_toolkit_gtk::ListScrollTarget target;
    target.mode = qel_toolkit_gtk::ListScrollTarget::Mode::Row;
    target.animated = animated && !reduce_motion_now();
    if (!item) {
        target.alignment = qel_toolkit_gtk::scroll::RevealAlignment::Start;
        return qel_toolkit_gtk::scroll_view_to(view, target);
    }
    const std::uint64_t items = entry.spec->item_count();
    if (items == 0) return false;
    const std::uint64_t last = std::min(*item, items - 1);
    std::uint64_t row = last;
    if (entry.model) row = list::row_of_item(*entry.model, last).value_or(last);
    if (row > std::numeric_limits<std::uint32_t>::max() - 1) return false;
    target.row = row;
    target.alignment = alignment;
    return qel_toolkit_gtk::scroll_view_to(view, target);
}

void BoundTree::list_invoke(NodeId list, list::ListScroll request) {
    (void)store_->scroll_list(list, request.item, reveal_alignment_of(request.alignment), request.animated);
}

void BoundTree::list_update_ids(NodeId list, std::vector<std::uint64_t> items) {
    Store& s = *store_;
    auto found = s.lists.find(list);
    if (s.live_node(list) == nullptr || found == s.lists.end()) return;
    GtkWidget* view = s.native_view_of(list);
    if (view == nullptr) return;
    std::vector<std::uint64_t> rows;
    rows.reserve(items.size());
    for (std::uint64_t item : items) {
        if (found->second.model) {
            if (std::optional<std::uint64_t> row = list::row_of_item(*found->second.model, item)) rows.push_back(*row);
        } else {
            rows.push_back(item);
        }
    }
    qel_toolkit_gtk::list_select(view, rows);
}

// The native list takes no options; the byte is the list core's to interpret.
void BoundTree::list_update_flag(NodeId, bool) {}

// --- commands to the native tree ---------------------------------------------------------------

void BoundTree::tree_view_reload(NodeId tree) {
    if (GtkWidget* view = store_->native_view_of(tree)) qel_toolkit_gtk::tree_refresh(view);
}

void BoundTree::tree_view_update_row(NodeId tree, std::uint64_t row, AnyValue, bool expanded) {
    if (GtkWidget* view = store_->native_view_of(tree)) qel_toolkit_gtk::tree_expand(view, row, expanded);
}

// The view reads its rows from the installed model, which answers the new items; the selected row
// ids, when the items carry them, select those rows.
void BoundTree::tree_view_set_items(NodeId tree, AnyValue items) {
    tree_view_reload(tree);
    GtkWidget* view = store_->native_view_of(tree);
    const auto* selected = items.get_if<std::vector<std::uint64_t>>();
    if (view != nullptr && selected != nullptr) qel_toolkit_gtk::tree_select(view, *selected);
}

void BoundTree::tree_view_update(NodeId tree, AnyValue data) {
    GtkWidget* view = store_->native_view_of(tree);
    const auto* row = data.get_if<std::uint64_t>();
    if (view != nullptr && row != nullptr) qel_toolkit_gtk::tree_scroll_to_key(view, *row);
}

}  // namespace qel_core::tree
