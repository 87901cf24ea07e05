#pragma once
// A NativeTree without a toolkit: it records elements (kind, props, updates, layout, owner,
// accessibility), parents and children, handlers, gestures, element ids, focus, the enabled state
// and layout marks, and answers the queries from that record. Elements follow the real tree's
// lifetime: removing an element from its parent removes its whole subtree, and every id in it
// becomes stale (its slot is reused later under a new version).
//
// Install it with `RecordingTree::install()`; the tree then belongs to the thread's tree state and
// the returned reference stays valid until another tree is installed. Inspection members read the
// record directly (no tree call), so tests may use them anywhere.

#include "qel_core/list/binding.hpp"
#include "qel_core/list/list.hpp"
#include "qel_core/tree/native_tree.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qel_test {

using qel_core::AnyValue;
using qel_core::NodeId;
namespace tree = qel_core::tree;

struct RecordedElement {
    std::uint32_t version = 0;
    bool alive = false;
    std::string kind;
    AnyValue props;
    std::vector<AnyValue> updates;
    qel_core::layout::LayoutHandle layout;
    qel_core::layout::LayoutHints hints;
    qel_core::Accessibility accessibility;
    bool native = false;
    bool layout_boundary = false;
    qel_reactive::OwnerKey owner;
    std::optional<NodeId> parent;
    std::vector<NodeId> children;
    std::vector<tree::EventHandler> handlers;
    std::set<qel_core::gesture::GestureKind> gestures;
    std::optional<NodeId> gesture_forward;
    std::optional<NodeId> partner;
    std::optional<std::string> element_id;
    bool focused = false;
    bool focusable = false;
    // Keeps the keyboard focus among its controls (`set_modal_focus`).
    bool modal_focus = false;
    bool sensitive = true;
    // The element's own enabled flag, as its props or updates set it (a disabled button).
    bool own_enabled = true;
    bool visible = true;
    bool needs_measuring = false;
    bool needs_placing = false;
    bool tweaked = false;
    bool selectable = false;
    tree::LayoutDirection direction = tree::LayoutDirection::Inherit;
    std::optional<std::string> tooltip;
    std::optional<std::int64_t> selected_index;
    std::vector<std::string> items;
    double value = 0;
    AnyValue draw_commands;
    std::size_t draw_count = 0;
    std::optional<qel_core::layout::Rect> frame;
    std::optional<std::vector<qel_core::menu::MenuItem>> context_menu;
    std::optional<tree::ContextMenuProvider> context_menu_provider;
    std::optional<AnyValue> drop_target;
    std::optional<tree::TextFieldOptions> text_field_options;
};

class RecordingTree : public tree::NativeTree {
public:
    // Creates a recording tree, installs it on this thread and answers it.
    static RecordingTree& install();
    // The same for a test's own subclass (one that reports events from inside an operation, say).
    template <class Tree>
    static Tree& install_as() {
        auto owned = std::make_unique<Tree>();
        Tree& tree = *owned;
        install_owned(std::move(owned));
        return tree;
    }

    // --- set-up and inspection (no tree call) ------------------------------------------------
    // Creates a "qel.container" element and registers it as a root of that size.
    NodeId make_root(double width = 720, double height = 780);
    const RecordedElement* find(NodeId id) const;
    const RecordedElement& at(NodeId id) const;  // fails the test on a stale id
    std::vector<NodeId> children_of(NodeId id) const;
    // `from` and every node below it, depth first, parents before their children.
    std::vector<NodeId> subtree_of(NodeId from) const;
    // The first node of `from`'s subtree, in that order, whose element id is `id`.
    std::optional<NodeId> with_element_id(NodeId from, std::string_view id) const;
    std::optional<NodeId> first_of_kind(const std::string& kind) const;
    std::size_t live_count() const;
    void set_frame(NodeId id, qel_core::layout::Rect frame);
    void set_own_enabled(NodeId id, bool enabled);
    // What the element's native control shows from now on, whatever its record says.
    void set_control_state(NodeId id, tree::NativeSnapshot shown) { control_states[id.to_u64()] = std::move(shown); }

    // Reports an event the way the backend does (outside any tree call, so it is handled before
    // this returns); `dispatch_to_app` addresses the application.
    void dispatch(NodeId target, qel_core::NativeEvent event);
    void dispatch_to_app(qel_core::NativeEvent event);

    template <class T>
    const T* props_as(NodeId id) const {
        const RecordedElement* element = find(id);
        return element ? element->props.get_if<T>() : nullptr;
    }

    // Platform answers the tests choose.
    bool dark = false;
    bool reduced_motion = false;
    std::optional<double> scale_factor = 1.0;
    std::function<qel_core::Rgba(qel_core::ThemeRole)> role_colours;
    std::function<std::optional<qel_core::TextMetrics>(const std::string&, const qel_core::TextStyle&, double)>
        text_measurer;
    std::map<std::uint8_t, qel_core::tree::Support> support_table;

    // What the tree was asked to do.
    std::size_t layout_runs = 0;
    std::size_t measure_calls = 0;
    bool tree_dirty = false;
    qel_core::ColorScheme color_scheme = qel_core::ColorScheme::System;
    std::vector<std::string> opened_uris;
    std::map<std::uint64_t, tree::NativeSnapshot> control_states;
    // How the toolkit is said to draw an element, by node; elements not listed answer none.
    std::map<std::uint64_t, tree::ViewBounds> displayed;
    // Whether a person is said to see an element, by node; elements not listed answer none (no view
    // draws them).
    std::map<std::uint64_t, tree::ScreenPresence> presences;
    // What a native accessibility layer is said to expose, by element id. Elements with a native
    // view and an element id that are not listed answer a probe that is not available.
    std::map<std::string, tree::AccessibleFacts> native_accessibility;
    std::vector<std::string> announcements;
    std::vector<qel_core::menu::MenuItem> menu_bar;
    std::size_t menu_bar_calls = 0;
    // Window toolbars: each live element keeps its copy of the bar, edited as a backend would;
    // every call is logged. Elements in `windows_without_bar` answer false.
    std::map<NodeId, std::vector<qel_spec::toolbar::ToolbarItem>> header_bars;
    std::vector<std::pair<NodeId, std::vector<qel_spec::toolbar::ToolbarOp>>> header_item_calls;
    std::vector<std::pair<NodeId, qel_spec::toolbar::ToolbarItemUpdate>> toolbar_item_updates;
    std::set<NodeId> windows_without_bar;
    std::vector<NodeId> toggled_sidebars;

    // --- NativeTree --------------------------------------------------------------------------
    NodeId create_element(std::string kind, AnyValue props, qel_core::layout::LayoutHandle layout,
                          qel_core::Accessibility accessibility, bool native, bool layout_boundary,
                          qel_reactive::OwnerKey owner, qel_core::layout::LayoutHints hints) override;
    void append_child(NodeId parent, NodeId child) override;
    bool move_element(NodeId element, NodeId new_parent) override;
    void insert_child(NodeId parent, NodeId child, std::size_t position) override;
    void set_children(NodeId element, std::vector<NodeId> children) override;
    void remove_from_parent(NodeId element) override;
    bool contains(NodeId element) override;
    bool is_dark() override { return dark; }
    qel_core::Rgba role_color(qel_core::ThemeRole role) override;
    bool animations_disabled() override { return reduced_motion; }
    void set_color_scheme(qel_core::ColorScheme scheme) override { color_scheme = scheme; }
    void add_event_handler(NodeId element, tree::EventHandler handler) override;
    std::vector<tree::EventHandler> event_handlers(NodeId element) override;
    std::optional<NodeId> native_host(NodeId element) override;
    std::vector<NodeId> wrapper_ancestors(NodeId element) override;
    std::optional<NodeId> gesture_target(NodeId element, qel_core::gesture::GestureKind kind) override;
    void forward_gestures(NodeId from, NodeId to) override;
    void pair_elements(NodeId element, NodeId partner) override;
    NodeId paired_element(NodeId element) override;
    void set_element_id(NodeId element, std::string id) override;
    std::vector<std::string> mounted_ids() override { return mounted_ids_; }
    void set_layout_hints(NodeId element, std::uint64_t packed) override;
    void copy_hint(NodeId element, NodeId source) override;
    void set_tooltip(NodeId element, std::string text) override;
    void set_accessibility(NodeId element, qel_core::Accessibility record) override;
    void announce(std::string text, tree::AnnouncePriority priority) override;
    void enable_gesture(NodeId element, qel_core::gesture::GestureKind kind, bool flag) override;
    void set_focusable(NodeId element, bool focusable) override;
    void set_modal_focus(NodeId element, bool on) override;
    void set_focused(NodeId element, bool focused) override;
    void set_selected_index(NodeId element, bool present, std::int64_t index) override;
    void set_items_and_value(NodeId element, std::vector<std::string> items, double value) override;
    void set_menu_bar(std::vector<qel_core::menu::MenuItem> menus) override;
    void set_context_menu(NodeId element, std::vector<qel_core::menu::MenuItem> menu) override;
    bool set_header_items(NodeId window, std::vector<qel_spec::toolbar::ToolbarOp> ops) override;
    bool update_toolbar(NodeId window, qel_spec::toolbar::ToolbarItemUpdate update) override;
    bool toggle_sidebar(NodeId element) override;
    void update_props(NodeId element, AnyValue update, bool needs_layout) override;
    void set_draw_commands(NodeId element, AnyValue commands) override;
    void set_selectable(NodeId element, bool selectable) override;
    void set_layout_direction(NodeId element, tree::LayoutDirection direction) override;
    bool is_right_to_left(NodeId element) override;
    double text_scale_factor(const qel_core::TextStyle& style) override;
    void set_secure_text(NodeId element, tree::TextFieldOptions options) override;
    void mark_tweaked(NodeId element) override;
    void mark_needs_layout(NodeId element) override;
    void set_tree_dirty() override { tree_dirty = true; }
    void mark_all_needs_layout() override;
    void run_layout() override;
    void set_main_root_size(double width, double height) override;
    std::size_t child_count(NodeId element) override;
    std::optional<NodeId> first_child(NodeId element) override;
    std::optional<NodeId> parent_of(NodeId element) override;
    std::optional<std::string> kind_of(NodeId element) override;
    std::optional<std::string> element_id(NodeId element) override;
    std::optional<qel_core::layout::Rect> element_frame(NodeId element) override;
    std::optional<tree::NativeSnapshot> native_snapshot(NodeId element) override;
    // The state `set_control_state` gave, else the record's own.
    std::optional<tree::NativeSnapshot> control_snapshot(NodeId element) override;
    std::optional<tree::AccessibilitySnapshot> accessibility_snapshot(NodeId element) override;
    std::vector<NodeId> all_elements() override;
    std::vector<tree::AccessibilityProbe> accessibility_probes() override;
    std::optional<tree::ViewBounds> view_bounds(NodeId element) override;
    std::optional<tree::ScreenPresence> screen_presence(NodeId element) override;
    std::optional<NodeId> find_by_id(std::string id) override;
    std::optional<qel_core::TextMetrics> measure_text(const std::string& text, const qel_core::TextStyle& style,
                                                      double size) override;
    std::optional<NodeId> root_node() override;
    void remove_root(NodeId element) override;
    void set_root_size(NodeId element, double width, double height) override;
    void add_root(NodeId element, double width, double height) override;
    void remove_root_size(NodeId element) override;
    qel_core::tree::Support supports(std::uint8_t feature) override;
    void open_uri(std::string uri) override { opened_uris.push_back(std::move(uri)); }
    void set_visible(NodeId element, bool visible) override;
    void set_enabled(NodeId element, bool enabled) override;
    bool is_disabled(NodeId element) override;
    std::optional<NodeId> handler_ancestor(NodeId element, qel_core::gesture::GestureKind kind) override;
    void set_context_menu_handler(NodeId element, tree::ContextMenuProvider handler) override;
    std::optional<tree::ContextMenuProvider> context_menu_handler_of(NodeId element) override;
    void enable_drop_target(NodeId element, AnyValue handler) override;
    std::optional<AnyValue> drop_target_of(NodeId element) override;

private:
    static void install_owned(std::unique_ptr<tree::NativeTree> tree);
    RecordedElement* live(NodeId id);
    const RecordedElement* live(NodeId id) const;
    void detach(NodeId id);
    void free_subtree(NodeId id);
    bool in_subtree(NodeId root, NodeId candidate) const;
    bool registered(NodeId id, qel_core::gesture::GestureKind kind) const;
    std::optional<NodeId> descendant_with(NodeId id, qel_core::gesture::GestureKind kind) const;
    void add_mounted_id(std::string_view id);

    std::vector<RecordedElement> slots_;
    std::vector<std::uint32_t> free_slots_;
    struct Root {
        NodeId id;
        double width = 0;
        double height = 0;
        bool sized = true;
    };
    std::vector<Root> roots_;
    std::set<NodeId> disabled_;
    std::vector<std::string> mounted_ids_;

    // --- lists -------------------------------------------------------------------------------
public:
    // A cell mounted for a row, keyed by its row key.
    struct RecordedListCell {
        qel_core::list::CellHandle handle = 0;
        NodeId node;
        qel_reactive::OwnerKey owner;
        qel_core::list::RebindFn rebind;
        qel_core::list::CellKind kind = qel_core::list::CellKind::Item;
        bool registered = false;
        std::size_t layouts = 0;
        bool measured = false;
    };
    // What the tree keeps for a list node, and what its native list view shows and was asked.
    struct RecordedList {
        std::shared_ptr<const qel_core::list::ListSpec> spec;
        qel_core::list::ListModelHandle model;
        // Held as the native list view holds it; none for a list node without a native view.
        std::optional<qel_core::list::ListBinding> binding;
        // The row keys the native list shows: read through the binding at install and at each
        // refresh, and edited by each update as the native list would.
        std::vector<std::uint64_t> rows;
        std::map<std::uint64_t, RecordedListCell> cells;
        std::map<std::uint64_t, double> row_values;
        std::vector<std::uint64_t> touched_rows;
        std::vector<std::uint64_t> forgotten_rows;
        std::size_t installs = 0;
        std::size_t refreshes = 0;
        std::vector<std::vector<qel_core::list::RowEdit>> updates;
        std::vector<std::vector<qel_core::list::RowEdit>> replacements;
        // An update step that named a row the list did not have (the step was skipped).
        bool bad_edit = false;
        std::vector<qel_core::list::ListScroll> scrolls;
        std::vector<std::vector<std::uint64_t>> selections;
        std::vector<bool> options;
    };
    std::map<NodeId, RecordedList> lists;
    // The record of a live list node, or null.
    const RecordedList* list_record(NodeId list) const;

    void install_list_model(NodeId list, qel_core::list::ListSpec spec) override;
    std::optional<qel_core::list::CellMount> mount_list_cell(NodeId list, qel_core::list::CellHandle cell,
                                                             qel_core::list::CellKind kind,
                                                             std::uint64_t row_key) override;
    void register_row_cell(NodeId list, qel_core::list::CellHandle cell, NodeId cell_node, qel_reactive::OwnerKey owner,
                           qel_core::list::RebindFn rebind, qel_core::list::CellKind kind,
                           std::uint64_t row_key) override;
    qel_core::layout::Size measure_row_cell(NodeId list, qel_core::list::CellHandle cell) override;
    void set_row_cell_width(NodeId list, std::uint64_t row_key, double value) override;
    std::optional<double> row_cell_height(NodeId list, std::uint64_t row_key) override;
    std::vector<qel_core::list::MountedCell> row_cell_ids(NodeId list) override;
    void invalidate_row_cell(NodeId list, std::uint64_t row_key) override;
    void remove_row_cell(NodeId list, std::uint64_t row_key) override;
    void set_row_cell_size(NodeId list, qel_core::list::CellHandle cell) override;
    void list_refresh(NodeId list) override;
    void list_replace_rows(NodeId list, std::vector<qel_core::list::RowEdit> edits) override;
    void list_update_rows(NodeId list, std::vector<qel_core::list::RowEdit> edits) override;
    std::vector<std::uint64_t> list_row_ids(NodeId list) override;
    void list_invoke(NodeId list, qel_core::list::ListScroll request) override;
    void list_update_ids(NodeId list, std::vector<std::uint64_t> items) override;
    void list_update_flag(NodeId list, bool flag) override;
    std::optional<std::shared_ptr<const qel_core::list::ListSpec>> list_model_of(NodeId list) override;

private:
    RecordedList* list_entry(NodeId list);
    RecordedListCell* cell_by_handle(RecordedList& list, qel_core::list::CellHandle handle);
    static void read_rows(RecordedList& list);

    // --- tree views --------------------------------------------------------------------------
public:
    // What a tree view node was given and told: its model, and each row expanded (true) or
    // collapsed (false) and each row scrolled to, in order.
    struct RecordedTreeView {
        std::optional<AnyValue> model;
        std::vector<std::pair<std::uint64_t, bool>> expansions;
        std::vector<std::uint64_t> reveals;
        // The rows each `tree_view_set_items` made the selected ones.
        std::vector<std::vector<std::uint64_t>> selections;
        std::size_t reloads = 0;
    };
    std::map<NodeId, RecordedTreeView> tree_views;

    void install_tree_model(NodeId tree, AnyValue model) override { tree_views[tree].model = std::move(model); }
    std::optional<AnyValue> tree_model_of(NodeId tree) override;
    void tree_view_reload(NodeId tree) override { ++tree_views[tree].reloads; }
    void tree_view_update_row(NodeId tree, std::uint64_t row, AnyValue, bool expanded) override {
        tree_views[tree].expansions.emplace_back(row, expanded);
    }
    void tree_view_update(NodeId tree, AnyValue data) override;
    void tree_view_set_items(NodeId tree, AnyValue items) override;
};

}  // namespace qel_test
