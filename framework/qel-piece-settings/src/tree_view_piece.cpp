// The tree piece on a native tree view ("qel.tree"): the view pulls children and cells through the
// installed model, reports the user's expansions and selections, and is told of the rows, the
// expanded rows and the selection the app changes.

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "qel_core/tree/driver.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_piece_settings/tree_piece.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_toolkit_gtk/tree_view.hpp"

namespace qel_pieces::structure {

namespace {

// Native tree views are asked for by capability: a sectioned single-selection tree is its own one.
constexpr std::uint8_t kTreeViewCapability = 25;
constexpr std::uint8_t kSectionedTreeViewCapability = 27;

struct TreeViewState {
    // The options, the rows read last and their index; the fallback's rules over them are shared.
    TreeFallbackState rows;
    // The rows the view has been told to show expanded (when the app keeps no expanded keys, the
    // only record of them).
    std::set<RowId> expanded;
    NodeId node;
    qel_reactive::OwnerKey owner;
    // The owner of the context menu open last.
    std::optional<qel_reactive::OwnerKey> menu_owner;

    void reindex() {
        rows.keys = rows.tree.rows.read();
        rows.index = reindex_tree(rows.keys);
    }

    std::set<RowId> ids_of(const std::set<std::string>& keys) const {
        std::set<RowId> ids;
        for (const std::string& key : keys) ids.insert(row_id_of_key(key));
        return ids;
    }

    std::vector<RowId> ids_of(const std::vector<std::string>& keys) const {
        std::vector<RowId> ids;
        ids.reserve(keys.size());
        for (const std::string& key : keys) ids.push_back(row_id_of_key(key));
        return ids;
    }

    // After the rows changed: the wanted rows the index holds are opened again, parents first;
    // the whole wanted set is kept, so a row that leaves and comes back opens again.
    void expand_again() {
        std::set<RowId> wanted = rows.tree.expanded_keys ? ids_of(rows.tree.expanded_keys->get_untracked()) : expanded;
        for (RowId id : expansion_order(rows.index, std::vector<RowId>(wanted.begin(), wanted.end()))) {
            qel_core::tree::tree_view_update_row(node, id, {}, true);
        }
        expanded = std::move(wanted);
    }

    void send_selection(const std::vector<std::string>& keys) {
        qel_core::tree::tree_view_set_items(node, qel_core::AnyValue(ids_of(keys)));
    }

    // The user opened or closed a row.
    void user_expanded(RowId id, bool expand) {
        std::optional<std::string> key = rows.key_of(id);
        if (!key) return;
        if (rows.tree.expanded_keys) {
            // The expanded-keys effect carries the change to the view.
            std::set<std::string> keys = rows.tree.expanded_keys->get_untracked();
            if (keys.contains(*key) == expand) return;
            if (expand) {
                keys.insert(*key);
            } else {
                keys.erase(*key);
            }
            rows.tree.expanded_keys->set(std::move(keys));
        } else {
            if (expanded.contains(id) == expand) return;
            if (expand) {
                expanded.insert(id);
            } else {
                expanded.erase(id);
            }
            qel_core::tree::tree_view_update_row(node, id, {}, expand);
        }
        if (rows.tree.on_expand) (*rows.tree.on_expand)(*key, expand);
    }

    // The user selected rows: section headers and unknown rows are left out.
    void user_selected(const std::vector<std::uint64_t>& ids) {
        if (!rows.tree.on_select) return;
        std::vector<std::string> keys;
        for (RowId id : ids) {
            if (rows.section_header(id)) continue;
            if (std::optional<std::string> key = rows.key_of(id)) keys.push_back(std::move(*key));
        }
        (*rows.tree.on_select)(keys);
    }
};

std::shared_ptr<const qel_core::tree_driver::TreeDriver> tree_view_driver(const std::shared_ptr<TreeViewState>& state) {
    namespace driver = qel_core::tree_driver;
    auto model = std::make_shared<driver::TreeDriver>();
    fill_tree_driver(*model, std::shared_ptr<const TreeFallbackState>(state, &state->rows), state->node);
    std::weak_ptr<TreeViewState> weak = state;
    model->build_cell = [weak](NodeId cell, RowId row) -> driver::BuiltCell {
        auto live = weak.lock();
        if (!live) return {cell, nullptr};
        std::optional<std::size_t> position = live->rows.index.position_of(row);
        BoxedPiece content = position ? live->rows.tree.rows.cell(*position) : nullptr;
        if (!content) return {cell, nullptr};
        // Each cell's content lives under an owner of its own below the tree's.
        const qel_reactive::OwnerKey cell_owner = qel_reactive::create_child_owner_of(live->owner);
        NodeId built =
            qel_reactive::with_owner(cell_owner, [&] { return qel_pieces::build(std::move(content), cell); });
        label_cell(live->rows, row, built);
        return {built, nullptr};
    };
    if (state->rows.tree.row_menu) {
        model->row_menu = [weak](RowId row) -> std::vector<qel_core::menu::MenuItem> {
            auto live = weak.lock();
            if (!live) return {};
            std::optional<std::string> key = live->rows.key_of(row);
            if (!key) return {};
            // One owner for the open menu: what the previous menu's items created goes with it.
            if (live->menu_owner) qel_reactive::dispose_owner(*live->menu_owner);
            live->menu_owner = qel_reactive::create_child_owner_of(live->owner);
            return qel_reactive::with_owner(*live->menu_owner, [&] {
                return qel_reactive::untrack(
                    [&] { return menus::convert_entries_owned((*live->rows.tree.row_menu)(*key)); });
            });
        };
    }
    return model;
}

// Each later value of the reveal key opens the row's ancestors, root first, then selects the row
// and scrolls to it. A key that names no row has no ancestors: only the selection is asked for.
void reveal_effect(const std::shared_ptr<TreeViewState>& state) {
    auto seen = std::make_shared<bool>(false);
    qel_reactive::Effect([state, seen] {
        std::optional<std::string> key = state->rows.tree.reveal_key->get();
        if (!std::exchange(*seen, true) || !key) return;
        qel_reactive::untrack([&] {
            const RowId row = row_id_of_key(*key);
            std::vector<RowId> ancestors;
            if (state->rows.index.contains(row)) ancestors = state->rows.index.ancestors_of(row);
            std::optional<std::set<std::string>> keys;
            if (state->rows.tree.expanded_keys) keys = state->rows.tree.expanded_keys->get_untracked();
            for (RowId ancestor : ancestors) {
                qel_core::tree::tree_view_update_row(state->node, ancestor, {}, true);
                state->expanded.insert(ancestor);
                if (std::optional<std::string> ancestor_key = state->rows.key_of(ancestor); keys && ancestor_key) {
                    keys->insert(*ancestor_key);
                }
            }
            if (keys && *keys != state->rows.tree.expanded_keys->get_untracked()) {
                state->rows.tree.expanded_keys->set(std::move(*keys));
            }
            state->send_selection({*key});
            qel_core::tree_driver::update(state->node, row);
        });
    });
}

}  // namespace

bool tree_view_available(const TreeFallback& tree) {
    return qel_core::tree::supports(tree.sections ? kSectionedTreeViewCapability : kTreeViewCapability) ==
           qel_core::tree::Support::Native;
}

NodeId mount_tree_as_view(TreeFallback tree, const NodeId& parent) {
    const NodeId node =
        qel_core::tree::mount_element(parent, "qel.tree", qel_core::AnyValue(qel_toolkit_gtk::TreeProps{false}), {});
    auto state = std::make_shared<TreeViewState>();
    state->rows.tree = std::move(tree);
    state->node = node;
    state->owner = qel_reactive::current_owner();

    std::weak_ptr<TreeViewState> weak = state;
    qel_pieces::attach_handler(node, [weak](const qel_core::NativeEvent& event) {
        auto live = weak.lock();
        const auto* payload = event.as<qel_core::AnyValue>();
        if (!live || payload == nullptr) return;
        if (event.kind == qel_toolkit_gtk::kTreeExpandEvent) {
            if (const auto* change = payload->get_if<qel_toolkit_gtk::TreeExpansion>()) {
                live->user_expanded(change->key, change->expanded);
            }
        } else if (event.kind == qel_toolkit_gtk::kTreeSelectionEvent) {
            if (const auto* ids = payload->get_if<std::vector<std::uint64_t>>()) live->user_selected(*ids);
        } else if (event.kind == kTreeMoveEvent) {
            if (const auto* move = payload->get_if<TreeMove>()) live->rows.moved(*move);
        }
    });

    qel_core::tree_driver::install_model(node, tree_view_driver(state));
    qel_reactive::untrack([&] {
        state->reindex();
        qel_core::tree::tree_view_reload(node);
        state->expand_again();
        if (state->rows.tree.selected_keys) state->send_selection((*state->rows.tree.selected_keys)());
    });

    // Each effect's first run only records what it reads; later runs carry a change to the view.
    auto structure_seen = std::make_shared<bool>(false);
    qel_reactive::Effect([state, structure_seen] {
        state->reindex();
        if (!std::exchange(*structure_seen, true)) return;
        qel_reactive::untrack([&] {
            qel_core::tree::tree_view_reload(state->node);
            state->expand_again();
            if (state->rows.tree.selected_keys) state->send_selection((*state->rows.tree.selected_keys)());
        });
    });
    if (state->rows.tree.selected_keys) {
        auto selection_seen = std::make_shared<bool>(false);
        qel_reactive::Effect([state, selection_seen] {
            std::vector<std::string> keys = (*state->rows.tree.selected_keys)();
            if (!std::exchange(*selection_seen, true)) return;
            qel_reactive::untrack([&] { state->send_selection(keys); });
        });
    }
    if (state->rows.tree.expanded_keys) {
        auto expanded_seen = std::make_shared<bool>(false);
        qel_reactive::Effect([state, expanded_seen] {
            std::set<RowId> wanted = state->ids_of(state->rows.tree.expanded_keys->get());
            if (!std::exchange(*expanded_seen, true)) return;
            qel_reactive::untrack([&] {
                for (RowId id : wanted) {
                    if (!state->expanded.contains(id)) qel_core::tree::tree_view_update_row(state->node, id, {}, true);
                }
                for (RowId id : state->expanded) {
                    if (!wanted.contains(id)) qel_core::tree::tree_view_update_row(state->node, id, {}, false);
                }
                state->expanded = std::move(wanted);
            });
        });
    }
    if (state->rows.tree.reveal_key) reveal_effect(state);
    return node;
}

NodeId mount_tree_rows(TreeFallback tree, const NodeId& parent) {
    if (tree_view_available(tree)) return mount_tree_as_view(std::move(tree), parent);
    return mount_tree_as_list(std::move(tree), parent);
}

}  // namespace qel_pieces::structure
