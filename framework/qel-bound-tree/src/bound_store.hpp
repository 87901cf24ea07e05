#pragma once
// The bound tree's node store and the maps beside it, shared by the tree's source files.

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "qel_bound_tree/bound_tree.hpp"
#include "qel_core/list/list.hpp"
#include "qel_core/list/binding.hpp"
#include "qel_core/tree/driver.hpp"
#include "qel_spec/markup.hpp"
#include "qel_toolkit_gtk/list_view.hpp"
#include "qel_toolkit_gtk/scroll_input.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"
#include "qel_toolkit_gtk/tree_view.hpp"

namespace qel_core::tree {

// The parent of a root, a popover content or a cell.
inline constexpr NodeId kNoParent{};

struct MeasureEntry {
    std::uint64_t width_key = 0;
    std::uint64_t height_key = 0;
    Size size;
};

struct BaselineEntry {
    bool cached = false;
    std::uint64_t width_key = 0;
    std::uint64_t height_key = 0;
    std::optional<double> result;
};

struct Node {
    std::uint32_t version = 0;  // odd while live
    std::optional<Rect> frame;
    // Where the node is placed instead of its laid-out frame, in its parent's coordinates.
    std::optional<Rect> frame_override;
    std::optional<Size> content_size;
    BaselineEntry baseline_cache;
    // What automation reads of the element: for a label also the style it was given.
    std::optional<qel_spec::TextStyle> value_summary;
    std::optional<std::string> text;
    std::vector<std::string> options;
    std::optional<std::string> tooltip;
    double value = 0;
    std::optional<std::int64_t> selected_index;
    std::optional<bool> active;
    bool enabled = true;
    bool focused = false;
    bool focusable = false;
    bool visible = true;
    bool selectable = false;
    // How this node's views move and fade, for it and the descendants without one of their own.
    std::optional<qel_spec::Animation> transition;
    // The reading direction set on this node itself; none follows the parent.
    std::optional<LayoutDirection> direction;
    std::vector<NodeId> children;
    std::vector<MeasureEntry> measure_cache;
    std::optional<std::string> element_id;
    std::optional<std::string> parked_element_id;
    Accessibility accessibility;
    layout::LayoutHints hints;
    std::string kind;
    NodeId parent;
    layout::LayoutHandle layout;
    qel_reactive::OwnerKey owner;
    qel::ObjectRef view;
    bool tooltip_set = false;
    bool needs_measure = true;
    bool subtree_dirty = true;
    bool layout_boundary = false;
    bool tweaked = false;
    // The text direction last given to the view (0 left to right, 1 right to left).
    std::uint8_t applied_direction = 0;
    std::optional<TextFieldOptions> text_field_options;
};

struct RootEntry {
    NodeId root;
    // The node a popover's content is anchored on; none for windows.
    NodeId anchor;
    double width = 0;
    double height = 0;
};

struct PendingRelease {
    std::string kind;
    qel::ObjectRef view;
};

struct ListCell {
    list::CellHandle handle = 0;
    NodeId root;
    qel_reactive::OwnerKey owner;
    list::RebindFn rebind;
    list::CellKind kind = list::CellKind::Item;
    bool registered = false;
    std::optional<double> requested_width;
    std::optional<double> laid_out_width;
    std::optional<double> height;
    // Laid out at least once since it was mounted.
    bool measured = false;
    // The native list's row widget that shows the cell's view, while it shows it.
    qel::WeakRef row_view;
};

struct ListEntry {
    std::shared_ptr<const list::ListSpec> spec;
    list::ListModelHandle model;
    // Held for the native list view; none for a list node without a native view.
    std::optional<list::ListBinding> binding;
    std::map<std::uint64_t, ListCell> cells;
};

struct TreeCell {
    NodeId root;
    qel_reactive::OwnerKey owner;
    AnyValue handler;
    std::optional<double> requested_width;
    std::optional<double> fixed_height;
    std::optional<double> laid_out_width;
    std::optional<double> height;
    // The native tree's row widget that shows the cell's view, while it shows it.
    qel::WeakRef row_view;
};

struct TreeEntry {
    AnyValue model;
    std::map<std::uint64_t, TreeCell> cells;
};

struct ContextMenu {
    std::optional<std::vector<menu::MenuItem>> items;
    ContextMenuProvider provider;
};

struct BoundTree::Store {
    // The tree this store belongs to, and the handle through which toolkit callbacks reach the
    // store only while it exists.
    NativeTree* self = nullptr;
    std::shared_ptr<Store*> handle = std::make_shared<Store*>(this);
    qel_toolkit_gtk::GtkToolkit toolkit;
    std::vector<Node> nodes;
    std::vector<std::uint32_t> free_slots;
    std::size_t live = 0;
    std::vector<RootEntry> roots;
    std::vector<PendingRelease> pending_releases;
    std::unordered_map<NodeId, std::vector<EventHandler>> handlers;
    std::unordered_map<NodeId, std::vector<gesture::GestureKind>> gestures;
    std::unordered_set<NodeId> disabled;
    std::unordered_map<NodeId, Insets> hit_slops;
    std::unordered_map<NodeId, NodeId> event_forwards;
    std::unordered_map<NodeId, NodeId> proxies;
    std::unordered_map<NodeId, ListEntry> lists;
    std::unordered_map<NodeId, TreeEntry> trees;
    std::unordered_map<NodeId, ContextMenu> context_menus;
    std::unordered_map<NodeId, ContextMenuProvider> button_actions;
    // What automation hands a drop to, per element with a drop target.
    std::unordered_map<NodeId, AnyValue> drop_targets;
    // The paint request a capture waits for, per captured node (none: the main window).
    std::unordered_map<NodeId, std::uint32_t> capture_requests;
    // Open popovers: anchor to content root (one per anchor).
    std::unordered_map<NodeId, NodeId> popovers;
    std::vector<std::string> known_ids;
    // How many live nodes carry a direction of their own; while none does, every node takes the
    // app's direction without a walk.
    std::size_t direction_overrides = 0;
    // How many live nodes carry a transition; while none does, every change applies at once.
    std::size_t transition_count = 0;
    bool dirty = true;

    // --- slots ----------------------------------------------------------------------------------
    Node* live_node(NodeId id);
    const Node* live_node(NodeId id) const;
    // Stops the program: the tree's own links promised a live node.
    Node& expect(NodeId id);
    NodeId insert(Node node);
    void free_slot(NodeId id);

    // --- structure ------------------------------------------------------------------------------
    // The first node with a view from `id` upward; the main root when there is none.
    NodeId host_of(NodeId id);
    // The topmost views of a subtree, in document order.
    std::vector<NodeId> native_leaves(NodeId id);
    // The view node: the node's own view, or the end of a single-child chain (16 nodes at most).
    std::optional<NodeId> view_node(NodeId id);
    std::vector<NodeId> wrapper_chain(NodeId id);
    void attach_leaves(NodeId parent, NodeId child);
    void detach_leaves(NodeId host, NodeId child);
    // Brings the host's native children into document order.
    void order_host_children(NodeId host);
    void invalidate_up(NodeId id);
    void invalidate_subtree(NodeId id);
    void remove_subtree(NodeId id);
    void apply_enabled_state(NodeId id);
    bool disabled_through(NodeId id) const;
    void add_known_id(std::string_view id);
    bool is_root(NodeId id) const;
    // The direction a node lays out in: the nearest one set on it or an ancestor (a cell's walk
    // goes on at the list or tree that shows it), else the app's.
    bool right_to_left(NodeId id) const;
    // The animation a change of the node's view runs with: none under reduced motion, else the
    // transition of the node or its nearest ancestor with one.
    std::optional<qel_spec::Animation> effective_transition(NodeId id) const;
    // Gives the view of `id` that direction when it does not have it yet.
    void apply_direction(NodeId id, bool rtl);

    // --- layout ---------------------------------------------------------------------------------
    Size measure(NodeId id, layout::SizeProposal proposal);
    std::optional<double> baseline(NodeId id, Size size);
    void commit(NodeId id, Rect rect, bool placed_by_container, double offset_x, double offset_y);
    // Where the backend presented a shown cover, relative to its ancestors with views.
    std::optional<Rect> presented_cover_frame(const Node& node) const;
    void layout_pass();
    void release_pending();
    // The size a popover's content anchored on `anchor` is laid out at: 24 below the size of the
    // window that holds the anchor, at most 320 wide, at least 1 by 1, no larger than the content.
    Size popover_size(NodeId anchor, NodeId content);

    // --- lists and trees ------------------------------------------------------------------------
    void layout_list_cell(NodeId list, std::uint64_t row_key, double width);
    void layout_tree_cell(NodeId tree, std::uint64_t row, double width);
    void discard_list_cells(ListEntry& entry);
    void discard_tree_cells(TreeEntry& entry);
    double row_width(NodeId list_or_tree, std::optional<double> requested);
    std::optional<NodeId> cell_container(NodeId cell_root) const;
    // The row widgets of native lists and trees: the cell of `key` is shown in `row` (the cell it
    // displaces from there goes), or the row stops showing its cell.
    void show_list_cell(NodeId list, std::uint64_t key, GtkWidget* row);
    void hide_list_cell(NodeId list, GtkWidget* row);
    // Takes the cells of `keys` out of the list, each with its owner and subtree, looking the list up
    // again for each since a disposal may end it; false once it has ended.
    bool drop_list_cells(NodeId list, const std::vector<std::uint64_t>& keys);
    void show_tree_cell(NodeId tree, std::uint64_t key, GtkWidget* row);
    void hide_tree_cell(NodeId tree, GtkWidget* row);
    // The tree cell's view leaves `row`; its element ids leave the lookup while it is off screen.
    void take_tree_cell_off_row(TreeCell& cell, GtkWidget* row);
    // The cell root's view at (0, 0, width, height) of the row widget showing it.
    void place_in_row(NodeId cell_root, const qel::WeakRef& row_view, std::optional<double> width,
                      std::optional<double> height);
    // Element ids of a subtree leave the lookup while its cell is off screen.
    void park_ids(NodeId root);
    // The native list or tree view of a node, null without one.
    GtkWidget* native_view_of(NodeId id);
    // Scrolls a native list to the row of `item` (the last one past the end) at `alignment` (0
    // nearest edge, 1 start, 2 centre, 3 end), or to its start without one; false when the list
    // has no native view or no rows to scroll to.
    bool scroll_list(
        NodeId list, std::optional<std::uint64_t> item,
        qel_toolkit_gtk::scroll::RevealAlignment alignment = qel_toolkit_gtk::scroll::RevealAlignment::Nearest,
        bool animated = false);
};

// What `capture_after_paint` answers while the paint it waits for is still to come.
inline constexpr const char* kCaptureWaiting = "waiting for a paint";

// The layout of a window's root: its one child takes the whole root.
layout::LayoutHandle root_layout();

// Runs `step` on the store inside a tree call, for toolkit callbacks: at once when the tree is
// free, after the running tree call otherwise, and never once the store is gone or another tree
// is installed.
void run_on_store(const std::weak_ptr<BoundTree::Store*>& store, std::function<void(BoundTree::Store&)> step);

// The row operations installed on a native list or tree view; the view holds them, and they
// reach the store only through `run_on_store` and the core's own tree calls.
qel_toolkit_gtk::SharedListSource list_source(const std::weak_ptr<BoundTree::Store*>& store, NodeId list,
                                              const list::ListBinding& binding);
qel_toolkit_gtk::SharedTreeSource tree_source(const std::weak_ptr<BoundTree::Store*>& store, NodeId tree,
                                              tree_driver::TreeDriverHandle model);

// The node as a backend event target.
inline std::uint64_t packed(NodeId id) { return id.to_u64(); }
inline GtkWidget* widget_of(const Node& node) { return node.view.as<GtkWidget>(); }

}  // namespace qel_core::tree
