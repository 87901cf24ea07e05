#pragma once
// The tree piece, on a native tree view when the backend has one, else shown through the list
// piece: the list holds the rows visible now (a row's
// children only while it is expanded), in depth-first order, each drawn with an indentation per
// level, a disclosure glyph that toggles it, and the row's own content. Expansion lives in the
// app's signal of expanded keys when one is given, else in the piece's own set of row ids.

#include "qel_piece_settings/list_piece.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/driver.hpp"
#include "qel_piece_settings/tree_model.hpp"
#include "qel_pieces/menus.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qel_pieces::structure {

// Per depth level, when the tree does not set its own.
inline constexpr double kDefaultTreeIndent = 14.0;
// Width of the disclosure glyph's frame.
inline constexpr double kDisclosureWidth = 18.0;

// A row shown by the list: its row id and how deep it sits (0 at the top level).
struct VisibleRow {
    RowId id = 0;
    std::uint64_t depth = 0;
    friend bool operator==(const VisibleRow&, const VisibleRow&) = default;
};

// Erased view of the tree's rows: the list fallback needs only keys, parents and cells.
struct TreeRows {
    std::function<std::vector<TreeRowKeys>()> read;
    // Builds the content of the row at the position among the rows read last.
    std::function<BoxedPiece(std::size_t position)> cell;
};

struct TreeFallback {
    TreeRows rows;
    std::optional<double> indent;
    std::shared_ptr<const std::function<void(const std::string&, bool)>> on_expand;
    std::optional<qel_reactive::Signal<std::set<std::string>>> expanded_keys;
    std::shared_ptr<const std::function<bool(const std::string&)>> is_expandable;
    std::shared_ptr<const std::function<std::vector<std::string>()>> selected_keys;
    std::shared_ptr<const std::function<void(const std::vector<std::string>&)>> on_select;
    // Top-level expandable rows are section headers, which cannot be selected.
    bool sections = false;
    // Every change after the first opens the row's ancestors and scrolls the row into view.
    std::optional<qel_reactive::Signal<std::optional<std::string>>> reveal_key;
    // A row's element id: set on its cell, and what `find_row_by_label` matches.
    std::shared_ptr<const std::function<std::string(const std::string&)>> row_label;
    // The text the view may ask of a row.
    std::shared_ptr<const std::function<std::string(const std::string&)>> row_text;
    // The context menu of a row.
    std::shared_ptr<const std::function<std::vector<menus::MenuEntry>(const std::string&)>> row_menu;
    // Rows may be moved under another parent (none: the top level) at an index. The guard answers
    // true to refuse; `on_move` is told of an accepted move, which the app applies to its rows.
    bool movable = false;
    std::shared_ptr<const std::function<bool(const std::string& key, const std::optional<std::string>& parent,
                                             std::uint64_t index, std::uint64_t extra)>>
        move_guard;
    std::shared_ptr<const std::function<void(const std::string& key, const std::optional<std::string>& parent,
                                             std::uint64_t index, std::uint64_t extra)>>
        on_move;
};

// An accepted move, as the tree's node is told of it (the move event's payload).
struct TreeMove {
    RowId row = 0;
    std::optional<RowId> parent;
    std::uint64_t index = 0;
    std::uint64_t extra = 0;
    friend bool operator==(const TreeMove&, const TreeMove&) = default;
};
inline constexpr qel_core::EventKind kTreeMoveEvent = static_cast<qel_core::EventKind>(63);

// The state the fallback's closures share.
struct TreeFallbackState {
    TreeFallback tree;
    qel_reactive::Signal<std::set<RowId>> expanded{std::set<RowId>{}};
    qel_reactive::Signal<std::vector<RowId>> selection{std::vector<RowId>{}};
    qel_reactive::Signal<std::uint64_t> revision{0};
    std::vector<TreeRowKeys> keys;
    TreeIndex index;

    std::optional<std::string> key_of(RowId id) const;
    bool expandable(RowId id) const;
    bool is_expanded(RowId id) const;
    void set_row_expanded(RowId id, bool expand);
    bool section_header(RowId id) const;
    std::vector<VisibleRow> visible_rows();
    std::string disclosure_glyph(RowId id) const;

    // Empty without `row_text` or for a row id that names no row.
    std::string text_of(RowId id) const;
    // The first row in source order whose element id is `label`.
    std::optional<RowId> find_row_by_label(const std::string& label) const;
    std::optional<std::string> label_of(RowId id) const;
    // True refuses the move (the tree's move rules, then the app's guard).
    bool move_denied(RowId row, std::optional<RowId> parent, std::uint64_t index, std::uint64_t extra) const;
    // A move event that reached the tree's node: `on_move` with the keys it names.
    void moved(const TreeMove& move) const;
};

// The slots both ways of showing answer alike on the tree's (or the list's) node: children,
// expandability, text, labels and, only when the tree is movable, the guarded move, which tells
// the node of an accepted move.
void fill_tree_driver(qel_core::tree_driver::TreeDriver& driver, const std::weak_ptr<const TreeFallbackState>& state,
                      NodeId node);

// Sets the row's element id on a cell's node when the tree labels its rows.
void label_cell(const TreeFallbackState& state, RowId id, NodeId cell);

// Mounts the tree as a list under `parent` and answers the list's node.
NodeId mount_tree_as_list(TreeFallback tree, const NodeId& parent);
// Whether the backend draws such a tree in a native tree view.
bool tree_view_available(const TreeFallback& tree);
// Mounts the tree as a native "qel.tree" view under `parent` and answers its node: the view asks
// for children and cells itself; expansions and selections are kept in step both ways.
NodeId mount_tree_as_view(TreeFallback tree, const NodeId& parent);
// The native tree view when the backend has one, else the list.
NodeId mount_tree_rows(TreeFallback tree, const NodeId& parent);

// Typed front: rows of any type, keyed by `row_key`, their parent named by `parent_key`.
template <class Row>
struct TreePiece {
    std::shared_ptr<const std::function<std::vector<Row>()>> rows_source;
    std::shared_ptr<const std::function<std::string(const Row&)>> row_key;
    std::shared_ptr<const std::function<std::optional<std::string>(const Row&)>> parent_key;
    // Builds a row's content from its row and key.
    std::shared_ptr<const std::function<BoxedPiece(const Row&, const std::string&)>> cell_builder;
    TreeFallback options;
};

template <class Row>
NodeId mount_tree(TreePiece<Row> piece, const NodeId& parent) {
    auto last = std::make_shared<std::vector<Row>>();
    TreeFallback fallback = std::move(piece.options);
    fallback.rows.read = [last, source = piece.rows_source, key = piece.row_key, parent_key = piece.parent_key] {
        *last = (*source)();
        std::vector<TreeRowKeys> keys;
        keys.reserve(last->size());
        for (const Row& row : *last) keys.push_back({(*key)(row), (*parent_key)(row)});
        return keys;
    };
    fallback.rows.cell = [last, key = piece.row_key, cell = piece.cell_builder](std::size_t position) -> BoxedPiece {
        if (position >= last->size() || !cell) return nullptr;
        return (*cell)((*last)[position], (*key)((*last)[position]));
    };
    return mount_tree_rows(std::move(fallback), parent);
}

}  // namespace qel_pieces::structure
