#pragma once
// Trees ("qel.tree"): an expandable, virtualised list of nodes on a GtkTreeListModel whose items
// carry only the nodes' 64-bit keys as decimal text. The core owns the nodes; the tree keeps GTK's
// expansion and selection in step with the key sets the core gives and reports the user's changes.

#include "qel_core/menu/item.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_toolkit_gtk/widgets.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace qel_toolkit_gtk {

struct TreeProps {
    bool multiple_selection = false;
};

// The node operations the core installs for a tree; replaced whole on every installation.
struct TreeSource {
    // Roots when `has_parent` is false.
    std::function<std::uint64_t(bool has_parent, std::uint64_t parent)> child_count;
    std::function<std::uint64_t(bool has_parent, std::uint64_t parent, std::uint64_t index)> child_key;
    std::function<bool(std::uint64_t key)> has_children;
    // Rows that are neither selectable nor activatable.
    std::function<bool(std::uint64_t key)> inert;
    std::function<void(std::uint64_t key, GtkWidget* cell)> bind;
    // The cell no longer shows what this source mounted in it.
    std::function<void(GtkWidget* cell)> unbind;
    CellWidthCallback cell_width;
    CellMeasureCallback cell_measure;
    // The context menu of a node's row (optional; no items: no menu).
    std::function<std::vector<qel_core::menu::MenuItem>(std::uint64_t key)> context_menu;
};
using SharedTreeSource = std::shared_ptr<const TreeSource>;

// The payload of a row's expansion event.
struct TreeExpansion {
    std::uint64_t key = 0;
    bool expanded = false;
    friend bool operator==(const TreeExpansion&, const TreeExpansion&) = default;
};
// A row was expanded or collapsed (a `TreeExpansion`), and the selected keys in row order (a
// `std::vector<std::uint64_t>`).
inline constexpr qel_core::EventKind kTreeExpandEvent = static_cast<qel_core::EventKind>(62);
inline constexpr qel_core::EventKind kTreeSelectionEvent = static_cast<qel_core::EventKind>(64);

// A key as items carry it: digits only after an optional "+", at least one, within 64 bits.
std::optional<std::uint64_t> parse_tree_key(std::string_view text);

// The tree view for `node`: a scrolled window around the list view. A new floating widget.
GtkWidget* build_tree(const TreeProps& props, std::uint64_t node);

// Installs the core's nodes and rebuilds the rows on idle. Cells the previous source mounted are
// unbound through it first. False (and the source dropped) when `view` is not a tree.
bool set_tree_model(GtkWidget* view, SharedTreeSource source);

// The tree commands of view updates; each does nothing for a view that is not a tree.
void tree_refresh(GtkWidget* view);
void tree_expand(GtkWidget* view, std::uint64_t key, bool expanded);
void tree_select(GtkWidget* view, std::vector<std::uint64_t> keys);
void tree_scroll_to_key(GtkWidget* view, std::uint64_t key);

// Opens the context menu of the row at (x, y) of the tree's list view, as a secondary click or a
// long press there does; false when no row is there or it has no menu.
bool tree_open_context_menu(GtkWidget* view, double x, double y);
// The tree's list view.
GtkWidget* tree_list_view(GtkWidget* view);

// The keys of the rows the tree shows, in row order, and whether a rebuild is still queued.
std::vector<std::uint64_t> tree_row_keys(GtkWidget* view);
bool tree_rebuild_pending(GtkWidget* view);

}  // namespace qel_toolkit_gtk
