#include "qel_piece_settings/tree_piece.hpp"

#include <algorithm>

#include "qel_core/input/events.hpp"
#include "qel_core/list/binding.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/tree/values.hpp"
#include "qel_piece_settings/content.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_toolkit_gtk/tree_view.hpp"

namespace qel_pieces::structure {

std::optional<std::string> TreeFallbackState::key_of(RowId id) const {
    std::optional<std::size_t> position = index.position_of(id);
    if (!position || *position >= keys.size()) return std::nullopt;
    return keys[*position].key;
}

bool TreeFallbackState::expandable(RowId id) const {
    std::optional<std::string> key = key_of(id);
    if (!key) return false;
    if (tree.is_expandable) return (*tree.is_expandable)(*key);
    return index.child_count(id) > 0;
}

bool TreeFallbackState::is_expanded(RowId id) const {
    if (tree.expanded_keys) {
        std::optional<std::string> key = key_of(id);
        return key && tree.expanded_keys->get().contains(*key);
    }
    return expanded.get().contains(id);
}

void TreeFallbackState::set_row_expanded(RowId id, bool expand) {
    std::optional<std::string> key = key_of(id);
    if (!key || qel_reactive::untrack([&] { return is_expanded(id); }) == expand) return;
    if (tree.expanded_keys) {
        std::set<std::string> keys_now = tree.expanded_keys->get_untracked();
        if (expand) {
            keys_now.insert(*key);
        } else {
            keys_now.erase(*key);
        }
        tree.expanded_keys->set(std::move(keys_now));
    } else {
        std::set<RowId> ids = expanded.get_untracked();
        if (expand) {
            ids.insert(id);
        } else {
            ids.erase(id);
        }
        expanded.set(std::move(ids));
    }
    if (tree.on_expand) (*tree.on_expand)(*key, expand);
}

bool TreeFallbackState::section_header(RowId id) const {
    if (!tree.sections || !index.contains(id)) return false;
    auto parent = index.parents.find(id);
    return (parent == index.parents.end() || !parent->second) && expandable(id);
}

std::vector<VisibleRow> TreeFallbackState::visible_rows() {
    keys = tree.rows.read();
    index = reindex_tree(keys);
    std::vector<VisibleRow> rows;
    // Depth first; a cycle in the parent links never reaches the top level, and a row is shown
    // once even when a duplicate key lists it under two parents.
    std::set<RowId> shown;
    std::function<void(std::optional<RowId>, std::uint64_t)> walk = [&](std::optional<RowId> parent,
                                                                        std::uint64_t depth) {
        for (RowId child : index.children_of(parent)) {
            if (!shown.insert(child).second) continue;
            rows.push_back({child, depth});
            if (is_expanded(child)) walk(child, depth + 1);
        }
    };
    walk(std::nullopt, 0);
    return rows;
}

std::string TreeFallbackState::disclosure_glyph(RowId id) const {
    if (!expandable(id)) return {};
    return is_expanded(id) ? "\u25BC" : "\u25B6";
}

std::string TreeFallbackState::text_of(RowId id) const {
    if (!tree.row_text) return {};
    std::optional<std::string> key = key_of(id);
    return key ? (*tree.row_text)(*key) : std::string();
}

std::optional<std::string> TreeFallbackState::label_of(RowId id) const {
    if (!tree.row_label) return std::nullopt;
    std::optional<std::string> key = key_of(id);
    if (!key) return std::nullopt;
    return (*tree.row_label)(*key);
}

std::optional<RowId> TreeFallbackState::find_row_by_label(const std::string& label) const {
    if (!tree.row_label) return std::nullopt;
    for (RowId id : index.order) {
        if (label_of(id) == label) return id;
    }
    return std::nullopt;
}

bool TreeFallbackState::move_denied(RowId row, std::optional<RowId> parent, std::uint64_t position,
                                    std::uint64_t extra) const {
    MoveRules rules;
    rules.expandable = [this](RowId id) { return expandable(id); };
    rules.key_of = [this](RowId id) { return key_of(id); };
    if (tree.move_guard) {
        rules.guard = [guard = tree.move_guard](const std::string& key, const std::optional<std::string>& parent_key,
                                                std::uint64_t at,
                                                std::uint64_t word) { return (*guard)(key, parent_key, at, word); };
    }
    return structure::move_denied(index, rules, row, parent, position, extra);
}

void TreeFallbackState::moved(const TreeMove& move) const {
    if (!tree.on_move) return;
    std::optional<std::string> key = key_of(move.row);
    if (!key) return;
    std::optional<std::string> parent = move.parent ? key_of(*move.parent) : std::nullopt;
    (*tree.on_move)(*key, parent, move.index, move.extra);
}

void label_cell(const TreeFallbackState& state, RowId id, NodeId cell) {
    std::optional<std::string> label = state.label_of(id);
    if (!label) return;
    // The label is the cell's element id, so automation finds the row by it and its view is named
    // after it.
    qel_core::tree::set_element_id(cell, std::move(*label));
}

void fill_tree_driver(qel_core::tree_driver::TreeDriver& driver, const std::weak_ptr<const TreeFallbackState>& state,
                      NodeId node) {
    driver.child_count = [state](std::optional<RowId> parent) -> std::uint64_t {
        auto live = state.lock();
        return live ? live->index.child_count(parent) : 0;
    };
    driver.child_id = [state](std::optional<RowId> parent, std::uint64_t index) -> RowId {
        auto live = state.lock();
        return live ? live->index.child_id_at(parent, index) : 0;
    };
    driver.is_expandable = [state](RowId row) {
        auto live = state.lock();
        return live && live->expandable(row);
    };
    driver.is_header = [state](RowId row) {
        auto live = state.lock();
        return live && live->section_header(row);
    };
    driver.refuse_selection = driver.is_header;
    driver.row_text = [state](RowId row) {
        auto live = state.lock();
        return live ? live->text_of(row) : std::string();
    };
    driver.find_row_by_label = [state](const std::string& label) -> std::optional<RowId> {
        auto live = state.lock();
        return live ? live->find_row_by_label(label) : std::nullopt;
    };
    auto live = state.lock();
    if (!live || !live->tree.movable) return;
    // A move with no index goes after the parent's last child.
    auto position = [](const TreeFallbackState& rows, std::optional<RowId> parent, std::optional<std::uint64_t> index) {
        return index.value_or(rows.index.child_count(parent));
    };
    driver.move_guard = [state, position](RowId row, std::optional<RowId> parent, std::optional<std::uint64_t> index) {
        auto rows = state.lock();
        return !rows || rows->move_denied(row, parent, position(*rows, parent, index), 0);
    };
    driver.move_row = [state, node, position](RowId row, std::optional<RowId> parent,
                                              std::optional<std::uint64_t> index) {
        auto rows = state.lock();
        if (!rows) return;
        const std::uint64_t at = position(*rows, parent, index);
        if (rows->move_denied(row, parent, at, 0)) return;
        // The app is told from the node's handler, after this call has returned.
        qel_core::tree::dispatch_event(node, {kTreeMoveEvent, qel_core::AnyValue(TreeMove{row, parent, at, 0})});
    };
}

namespace {

// The parts of one visible row: the indentation, the glyph and the row's content.
void build_fallback_row_parts(const std::shared_ptr<TreeFallbackState>& state,
                              const qel_reactive::Signal<VisibleRow>& row, const VisibleRow& shown, const NodeId& run) {
    const double indent = state->tree.indent.value_or(kDefaultTreeIndent);
    // The spacer carries its width: the row's depth times the indentation.
    qel_core::tree::mount_element(run, "qel.spacer", qel_core::AnyValue(static_cast<double>(shown.depth) * indent), {});
    // The glyph's column has one width whatever the glyph (or none), so a row's content does not
    // shift as it expands and the contents of sibling rows line up.
    NodeId glyph;
    qel_pieces::decorators::frame(
        qel_pieces::decorators::FrameDecorator{std::optional<double>(kDisclosureWidth), std::optional<double>(),
                                               [&glyph, state, row](const NodeId& frame) {
                                                   glyph = qel_pieces::build(
                                                       qel_piece_settings::label_from_text(Text::dynamic([state, row] {
                                                           return state->disclosure_glyph(row.get().id);
                                                       })),
                                                       frame);
                                                   return glyph;
                                               }},
        run);
    qel_pieces::enable_tap(glyph);
    qel_pieces::attach_handler(glyph, [state, row](const qel_core::NativeEvent& event) {
        if (event.kind != qel_core::EventKind::Tap) return;
        const RowId id = row.get_untracked().id;
        if (!state->expandable(id)) return;
        state->set_row_expanded(id, !qel_reactive::untrack([&] { return state->is_expanded(id); }));
    });
    if (std::optional<std::size_t> position = state->index.position_of(shown.id)) {
        if (BoxedPiece content = state->tree.rows.cell(*position)) qel_pieces::build(std::move(content), run);
    }
    label_cell(*state, shown.id, run);
}

// Each later value of the reveal key opens the row's ancestors and asks the list to scroll to the
// row, when it is then shown.
void fallback_reveal_effect(const std::shared_ptr<TreeFallbackState>& state,
                            const qel_reactive::Signal<std::optional<ScrollRequest>>& request) {
    auto seen = std::make_shared<bool>(false);
    qel_reactive::Effect([state, request, seen] {
        std::optional<std::string> key = state->tree.reveal_key->get();
        if (!std::exchange(*seen, true) || !key) return;
        qel_reactive::untrack([&] {
            const RowId row = row_id_of_key(*key);
            if (!state->index.contains(row)) return;
            std::vector<RowId> ancestors = state->index.ancestors_of(row);
            for (auto parent = ancestors.rbegin(); parent != ancestors.rend(); ++parent) {
                state->set_row_expanded(*parent, true);
            }
            std::vector<VisibleRow> rows = state->visible_rows();
            auto shown = std::ranges::find(rows, row, &VisibleRow::id);
            if (shown == rows.end()) return;
            request.set(ScrollRequest{static_cast<std::uint64_t>(shown - rows.begin()),
                                      qel_core::list::ScrollAlignment::IfNeeded, true});
        });
    });
}

// The cell's context menu: the tree's menu for the row the cell shows when the menu is asked for.
// Its commands live until the next menu or the end of the cell.
void attach_row_menu(const std::shared_ptr<TreeFallbackState>& state, const qel_reactive::Signal<VisibleRow>& row,
                     NodeId cell) {
    const qel_reactive::OwnerKey owner = qel_reactive::current_owner();
    auto wrapper = std::make_shared<const menus::ProviderWrapper>(
        menus::MenuProvider(std::make_shared<const std::function<std::vector<menus::MenuEntry>(double, double)>>(
            [state, row](double, double) -> std::vector<menus::MenuEntry> {
                std::optional<std::string> key = state->key_of(row.get_untracked().id);
                if (!key) return {};
                return qel_reactive::untrack([&] { return (*state->tree.row_menu)(*key); });
            })));
    qel_reactive::on_cleanup(owner, [wrapper] { wrapper->release(); });
    qel_core::tree::set_context_menu_handler(
        cell, std::make_shared<const std::function<std::vector<qel_core::menu::MenuItem>(double, double)>>(
                  [wrapper, owner](double x, double y) -> std::vector<qel_core::menu::MenuItem> {
                      if (!qel_reactive::owner_alive(owner)) return {};
                      return qel_reactive::with_owner(owner, [&] { return (*wrapper)(x, y); });
                  }));
}

// A cell follows its row: when the list reuses it for another visible row, its parts are built
// again for that row under a fresh owner.
BoxedPiece fallback_tree_cell(const std::shared_ptr<TreeFallbackState>& state,
                              const qel_reactive::Signal<VisibleRow>& row) {
    return make_piece([state, row](const NodeId& parent) {
        NodeId run = qel_core::tree::mount_element(parent, "qel.container",
                                                   qel_core::AnyValue(decorators::ContainerProps{}), {});
        if (state->tree.row_menu) attach_row_menu(state, row, run);
        auto parts = std::make_shared<std::optional<qel_reactive::OwnerKey>>();
        qel_reactive::Effect([state, row, run, parts] {
            const VisibleRow shown = row.get();
            qel_reactive::untrack([&] {
                if (*parts) {
                    qel_reactive::dispose_owner(**parts);
                    while (std::optional<NodeId> child = qel_core::tree::first_child(run)) {
                        qel_core::tree::remove_from_parent(*child);
                    }
                }
                *parts = qel_reactive::create_child_owner();
                qel_reactive::with_owner(**parts, [&] { build_fallback_row_parts(state, row, shown, run); });
            });
        });
        return run;
    });
}

}  // namespace

NodeId mount_tree_as_list(TreeFallback tree, const NodeId& parent) {
    auto state = std::make_shared<TreeFallbackState>();
    state->tree = std::move(tree);
    std::weak_ptr<TreeFallbackState> weak = state;
    List<VisibleRow, std::uint64_t> list(
        share<std::vector<VisibleRow>()>([state] { return state->visible_rows(); }),
        share<std::uint64_t(const VisibleRow&)>([](const VisibleRow& row) { return row.id; }),
        share<BoxedPiece(qel_reactive::Signal<VisibleRow>, qel_reactive::Signal<std::uint64_t>)>(
            [weak](qel_reactive::Signal<VisibleRow> row, qel_reactive::Signal<std::uint64_t>) -> BoxedPiece {
                auto live = weak.lock();
                if (!live) return nullptr;
                return fallback_tree_cell(live, row);
            }));
    list.on_selection_changed =
        share<void(const std::vector<std::uint64_t>&)>([weak](const std::vector<std::uint64_t>& ids) {
            auto live = weak.lock();
            if (!live) return;
            if (std::ranges::any_of(ids, [&](RowId id) { return live->section_header(id); })) {
                // Refused: the list is told the previous selection again.
                live->revision.set(live->revision.get_untracked() + 1);
                return;
            }
            live->selection.set(ids);
            if (!live->tree.on_select) return;
            std::vector<std::string> keys;
            for (RowId id : ids) {
                if (std::optional<std::string> key = live->key_of(id)) keys.push_back(*key);
            }
            (*live->tree.on_select)(keys);
        });
    auto selected_positions = [weak]() -> std::vector<std::uint64_t> {
        auto live = weak.lock();
        if (!live) return {};
        std::vector<RowId> wanted;
        if (live->tree.selected_keys) {
            for (const std::string& key : (*live->tree.selected_keys)()) wanted.push_back(row_id_of_key(key));
        } else {
            wanted = live->selection.get();
        }
        std::vector<VisibleRow> rows = live->visible_rows();
        std::vector<std::uint64_t> positions;
        for (RowId id : wanted) {
            for (std::uint64_t i = 0; i < rows.size(); ++i) {
                if (rows[i].id == id) positions.push_back(i);
            }
        }
        return positions;
    };
    list.selected_rows = share<std::vector<std::uint64_t>()>(selected_positions);
    // The reveal key's scroll, cleared once the list has performed it.
    qel_reactive::Signal<std::optional<ScrollRequest>> reveal(std::optional<ScrollRequest>{});
    if (state->tree.reveal_key) {
        list.scroll_request = share<std::optional<ScrollRequest>()>([reveal] { return reveal.get(); });
        list.scroll_acknowledge = share<void()>([reveal] { reveal.set(std::nullopt); });
    }
    NodeId node = mount_list(std::move(list), parent);

    // The tree's questions and moves are answered on the list's node as well.
    auto driver = std::make_shared<qel_core::tree_driver::TreeDriver>();
    fill_tree_driver(*driver, state, node);
    qel_core::tree_driver::install_model(node, driver);
    qel_pieces::attach_handler(node, [weak](const qel_core::NativeEvent& event) {
        auto live = weak.lock();
        const auto* payload = event.as<qel_core::AnyValue>();
        if (!live || payload == nullptr) return;
        if (event.kind == kTreeMoveEvent) {
            if (const auto* move = payload->get_if<TreeMove>()) live->moved(*move);
        } else if (event.kind == qel_toolkit_gtk::kTreeExpandEvent) {
            if (const auto* change = payload->get_if<qel_toolkit_gtk::TreeExpansion>()) {
                live->set_row_expanded(change->key, change->expanded);
            }
        }
    });
    if (state->tree.reveal_key) fallback_reveal_effect(state, reveal);

    // After a refused selection the positions are unchanged, so the list's own effect sends
    // nothing: this one sends them again so the native list drops the refused rows.
    auto seen = std::make_shared<std::uint64_t>(0);
    qel_reactive::Effect([state, seen, node, selected_positions] {
        const std::uint64_t revision = state->revision.get();
        if (revision == *seen) return;
        *seen = revision;
        qel_reactive::untrack([&] { qel_core::list::select_items(node, selected_positions()); });
    });
    return node;
}

}  // namespace qel_pieces::structure
