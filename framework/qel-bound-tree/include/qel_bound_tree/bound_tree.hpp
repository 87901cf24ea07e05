#pragma once
// The element tree over the GTK backend. It keeps the framework's own nodes (kind, children, layout
// object, reactive owner, the summary automation reads) in a versioned slot store and, beside them,
// the native views of the nodes that have one. Nodes without a view (layouts, wrappers) place their
// children's views in the nearest ancestor that has one, in document order.
//
// Views change only through the backend's operations. A removed node's view is detached at once
// and destroyed at the next layout pass, so a subtree that is taken down and rebuilt within one
// turn never shows a gap. A stale `NodeId` never makes an operation fail: queries answer their
// empty value and changes do nothing. UI thread only; every operation runs inside the tree borrow.

#include "qel/gobject_ref.hpp"
#include "qel_core/tree/native_tree.hpp"

#include <cstddef>
#include <memory>

namespace qel_toolkit_gtk {
struct GtkToolkit;
}

namespace qel_core::tree {

class BoundTree final : public NativeTree {
public:
    // The main window's root takes over `root_view` (the window's content container) and is laid
    // out at `width` by `height`.
    BoundTree(qel_toolkit_gtk::GtkToolkit toolkit, qel::ObjectRef root_view, double width, double height);
    ~BoundTree() override;
    BoundTree(const BoundTree&) = delete;
    BoundTree& operator=(const BoundTree&) = delete;

    // Builds the tree and installs it as this thread's tree; the reference stays valid until
    // another tree is installed.
    static BoundTree& install(qel_toolkit_gtk::GtkToolkit toolkit, qel::ObjectRef root_view, double width,
                              double height);

    // Inspection without a tree call, for tests and benchmarks.
    std::size_t live_count() const;
    std::size_t pending_release_count() const;
    // The node's own view (a GtkWidget), null for a stale id or a node without one.
    void* view_of(NodeId node) const;
    qel_toolkit_gtk::GtkToolkit& toolkit();

    // --- NativeTree ------------------------------------------------------------------------------
    NodeId create_element(std::string kind, AnyValue props, layout::LayoutHandle layout, Accessibility accessibility,
                          bool native, bool layout_boundary, qel_reactive::OwnerKey owner,
                          layout::LayoutHints hints) override;
    void append_child(NodeId parent, NodeId child) override;
    bool move_element(NodeId element, NodeId new_parent) override;
    void touch_native_views(std::vector<NodeId> elements) override;
    void insert_child(NodeId parent, NodeId child, std::size_t position) override;
    void set_children(NodeId element, std::vector<NodeId> children) override;
    void remove_from_parent(NodeId element) override;
    bool contains(NodeId element) override;
    bool is_dark() override;
    Rgba role_color(ThemeRole role) override;
    bool animations_disabled() override;
    void set_color_scheme(ColorScheme scheme) override;
    void add_event_handler(NodeId element, EventHandler handler) override;
    std::vector<EventHandler> event_handlers(NodeId element) override;
    std::optional<NodeId> native_host(NodeId element) override;
    std::vector<NodeId> wrapper_ancestors(NodeId element) override;
    std::optional<NodeId> gesture_target(NodeId element, gesture::GestureKind kind) override;
    void forward_gestures(NodeId from, NodeId to) override;
    void pair_elements(NodeId element, NodeId partner) override;
    NodeId paired_element(NodeId element) override;
    void set_element_id(NodeId element, std::string id) override;
    std::vector<std::string> mounted_ids() override;
    void set_layout_hints(NodeId element, std::uint64_t packed) override;
    void copy_hint(NodeId element, NodeId source) override;
    void set_tooltip(NodeId element, std::string text) override;
    bool show_popover(NodeId anchor, NodeId content) override;
    void dismiss_popover(NodeId anchor, NodeId content) override;
    void show_toast(NodeId element, std::string text) override;
    void set_accessibility(NodeId element, Accessibility record) override;
    void announce(std::string text, AnnouncePriority priority) override;
    void enable_gesture(NodeId element, gesture::GestureKind kind, bool flag) override;
    void focus_element(NodeId element, bool focused) override;
    void set_focusable(NodeId element, bool focusable) override;
    void set_modal_focus(NodeId element, bool on) override;
    void set_focused(NodeId element, bool focused) override;
    void set_selected_index(NodeId element, bool present, std::int64_t index) override;
    void set_items_and_value(NodeId element, std::vector<std::string> items, double value) override;
    void set_menu_bar(std::vector<menu::MenuItem> menus) override;
    void set_context_menu(NodeId element, std::vector<menu::MenuItem> menu) override;
    bool set_header_items(NodeId window, std::vector<toolbar::ToolbarOp> ops) override;
    bool update_toolbar(NodeId window, toolbar::ToolbarItemUpdate update) override;
    void update_props(NodeId element, AnyValue update, bool needs_layout) override;
    void scroll_to(NodeId element, ScrollTarget target) override;
    bool scroll_to_reveal(NodeId element, std::uint64_t row) override;
    bool scroll_reveal(NodeId element, bool animated) override;
    void set_transition(NodeId element, std::optional<qel_spec::Animation> animation) override;
    void set_draw_commands(NodeId element, AnyValue commands) override;
    Subscription add_frame_callback(NodeId element, FrameCallback callback) override;
    void set_selectable(NodeId element, bool selectable) override;
    void set_layout_direction(NodeId element, LayoutDirection direction) override;
    bool is_right_to_left(NodeId element) override;
    double text_scale_factor(const TextStyle& style) override;
    void set_secure_text(NodeId element, TextFieldOptions options) override;
    void set_cursor(NodeId element, std::string cursor) override;
    void set_window_drag_region(NodeId element, bool enabled) override;
    void mark_tweaked(NodeId element) override;
    void mark_needs_layout(NodeId element) override;
    void set_tree_dirty() override;
    void mark_all_needs_layout() override;
    void run_layout() override;
    void set_main_root_size(double width, double height) override;
    std::size_t child_count(NodeId element) override;
    std::optional<NodeId> first_child(NodeId element) override;
    std::optional<NodeId> parent_of(NodeId element) override;
    std::optional<std::string> kind_of(NodeId element) override;
    std::optional<std::string> element_id(NodeId element) override;
    std::optional<NativeView> native_view(NodeId element) override;
    std::optional<Rect> element_frame(NodeId element) override;
    std::optional<NativeSnapshot> native_snapshot(NodeId element) override;
    std::optional<AccessibilitySnapshot> accessibility_snapshot(NodeId element) override;
    std::vector<AccessibilityProbe> accessibility_probes() override;
    Visibility visibility(NodeId element) override;
    std::optional<ViewBounds> view_bounds(NodeId element) override;
    std::optional<ScreenPresence> screen_presence(NodeId element) override;
    std::vector<NodeId> all_elements() override;
    std::optional<NodeId> find_by_id(std::string id) override;
    CaptureResult capture_after_paint(NodeId element) override;
    CaptureResult capture_main_window() override;
    std::optional<NativeView> root_view() override;
    CaptureResult capture_element_window(NodeId element) override;
    void decode_image(std::vector<std::uint8_t> bytes, std::uint64_t key) override;
    void encode_image(AnyValue image, qel_spec::ImageFormat format, std::uint8_t quality, std::uint64_t key) override;
    std::vector<std::uint8_t> image_format_codes() override;
    void cancel_image_load(std::uint64_t key) override;
    qel_core::tree::LoadState pending_load_state(std::uint64_t key) override;
    void render_draw_list(AnyValue draw_list, Size size, double scale, std::uint64_t key) override;
    void export_pdf(AnyValue pages, std::uint64_t key) override;
    bool toggle_sidebar(NodeId element) override;
    void set_launcher_badge(std::optional<std::uint32_t> count) override;
    void set_launcher_progress(std::optional<double> progress) override;
    void set_status_item(std::optional<AnyValue> item) override;
    void set_status_mode(bool keep_running) override;
    void enable_pull_to_refresh(NodeId element, std::uint64_t token) override;
    // A node with an override is placed at that frame (in its parent's coordinates) instead of the
    // one its layout gives; none hands it back to the layout.
    void set_frame_override(NodeId element, std::optional<Rect> frame) override;
    void animate_opacity(NodeId element, double opacity) override;
    // Moves the view to `target` in its parent's coordinates, over its laid-out frame.
    void animate_position(NodeId element, ViewTransform target) override;
    std::vector<FontFamily> font_families() override;
    std::optional<TextMetrics> measure_text(const std::string& text, const TextStyle& style, double size) override;
    bool transitions_running() override;
    std::optional<NodeId> root_node() override;
    NodeId open_window(AnyValue window, windows::WindowKind kind) override;
    void adopt_root_view(NodeId element, NativeView view, double width, double height) override;
    void remove_root(NodeId element) override;
    void set_root_size(NodeId element, double width, double height) override;
    void set_window_size(NodeId element, double width, double height) override;
    void add_root(NodeId element, double width, double height) override;
    void remove_root_size(NodeId element) override;
    void close_window(NodeId element) override;
    void quit() override;
    void present_window(NodeId element) override;
    void set_window_title(NodeId element, std::string title) override;
    void set_window_state(NodeId element, windows::WindowState state) override;
    std::vector<Monitor> monitors() override;
    CaptureResult capture_dialog(NodeId element) override;
    Support supports(std::uint8_t feature) override;
    void set_visible(NodeId element, bool visible) override;
    void present_alert(std::uint64_t alert_id, AnyValue alert) override;
    void dismiss_alert(std::uint64_t alert_id) override;
    void open_uri(std::string uri) override;
    void set_hit_slop(NodeId element, Insets insets) override;
    std::optional<Insets> hit_slop_of(NodeId element) override;
    void set_drag_axis(NodeId element, gesture::DragAxis axis) override;
    void set_enabled(NodeId element, bool enabled) override;
    bool is_disabled(NodeId element) override;
    std::optional<NativeSnapshot> control_snapshot(NodeId element) override;
    std::optional<NodeId> handler_ancestor(NodeId element, gesture::GestureKind kind) override;
    Point offset_in_ancestor(NodeId element, NodeId ancestor) override;
    void enable_drop_target(NodeId element, AnyValue handler) override;
    void set_context_menu_handler(NodeId element, ContextMenuProvider handler) override;
    void enable_tap(NodeId element, Action handler) override;
    // A click on the node's native button opens the menu the function builds instead of being
    // reported. On any other view the function is only kept for the node (`context_menu_handler_of`
    // answers it all the same).
    void set_button_action(NodeId element, ContextMenuProvider menu) override;
    std::optional<ContextMenuProvider> context_menu_handler_of(NodeId element) override;
    std::optional<AnyValue> drop_target_of(NodeId element) override;

    // Lists: the tree keeps the spec, the model and a cell per row key; the native list view asks
    // for cells through the binding, and the tree lays each cell out at the row's width.
    void install_list_model(NodeId list, list::ListSpec spec) override;
    std::optional<list::CellMount> mount_list_cell(NodeId list, list::CellHandle cell, list::CellKind kind,
                                                   std::uint64_t row_key) override;
    void register_row_cell(NodeId list, list::CellHandle cell, NodeId cell_node, qel_reactive::OwnerKey owner,
                           list::RebindFn rebind, list::CellKind kind, std::uint64_t row_key) override;
    Size measure_row_cell(NodeId list, list::CellHandle cell) override;
    void set_row_cell_width(NodeId list, std::uint64_t row_key, double value) override;
    std::optional<double> row_cell_height(NodeId list, std::uint64_t row_key) override;
    std::vector<list::MountedCell> row_cell_ids(NodeId list) override;
    void invalidate_row_cell(NodeId list, std::uint64_t row_key) override;
    void remove_row_cell(NodeId list, std::uint64_t row_key) override;
    void set_row_cell_size(NodeId list, list::CellHandle cell) override;
    void list_refresh(NodeId list) override;
    void list_replace_rows(NodeId list, std::vector<list::RowEdit> edits) override;
    void list_update_rows(NodeId list, std::vector<list::RowEdit> edits) override;
    std::vector<std::uint64_t> list_row_ids(NodeId list) override;
    void list_invoke(NodeId list, list::ListScroll request) override;
    void list_update_ids(NodeId list, std::vector<std::uint64_t> items) override;
    void list_update_flag(NodeId list, bool flag) override;
    std::optional<std::shared_ptr<const list::ListSpec>> list_model_of(NodeId list) override;

    // Trees: one cell per row, built by the caller under the cell node the tree mounts.
    void install_tree_model(NodeId tree, AnyValue model) override;
    NodeId mount_tree_cell(NodeId tree, std::uint64_t row, CellBuilder builder) override;
    void register_tree_row_cell(NodeId tree, std::uint64_t row, NodeId cell, AnyValue handler) override;
    Size measure_tree_row_cell(NodeId tree, std::uint64_t row) override;
    void set_tree_row_cell_width(NodeId tree, std::uint64_t row, double width) override;
    void set_tree_row_cell_size(NodeId tree, std::uint64_t row, double width, double height) override;
    std::optional<double> tree_row_cell_height(NodeId tree, std::uint64_t row) override;
    void invalidate_tree_row_cell(NodeId tree, std::uint64_t row) override;
    void tree_view_reload(NodeId tree) override;
    void tree_view_update_row(NodeId tree, std::uint64_t row, AnyValue data, bool expanded) override;
    void tree_view_set_items(NodeId tree, AnyValue items) override;
    void tree_view_update(NodeId tree, AnyValue data) override;
    std::optional<AnyValue> tree_model_of(NodeId tree) override;

    struct Store;

private:
    std::unique_ptr<Store> store_;
};

}  // namespace qel_core::tree
