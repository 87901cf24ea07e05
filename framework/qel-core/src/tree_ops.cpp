#include "qel_core/tree/ops.hpp"

#include <optional>
#include <unordered_set>
#include <utility>

#include "qel_core/diagnostics/conformance.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_spec/hooks.hpp"

namespace qel_core::tree {

NodeId create_element(std::string kind, AnyValue props, layout::LayoutHandle layout, Accessibility accessibility,
                      bool native, bool layout_boundary, qel_reactive::OwnerKey owner, layout::LayoutHints hints) {
    return call([&](NativeTree& installed) {
        return installed.create_element(std::move(kind), std::move(props), std::move(layout), std::move(accessibility),
                                        native, layout_boundary, std::move(owner), std::move(hints));
    });
}
void append_child(NodeId parent, NodeId child) {
    call([&](NativeTree& installed) { installed.append_child(parent, child); });
}
bool move_element(NodeId element, NodeId new_parent) {
    return call([&](NativeTree& installed) { return installed.move_element(element, new_parent); });
}
std::uint64_t reserved_query_a() {
    return call([&](NativeTree& installed) { return installed.reserved_query_a(); });
}
bool reserved_flag() {
    return call([&](NativeTree& installed) { return installed.reserved_flag(); });
}
void touch_native_views(std::vector<NodeId> elements) {
    call([&](NativeTree& installed) { installed.touch_native_views(std::move(elements)); });
}
std::vector<NodeId> take_removed() {
    return call([&](NativeTree& installed) { return installed.take_removed(); });
}
void insert_child(NodeId parent, NodeId child, std::size_t position) {
    call([&](NativeTree& installed) { installed.insert_child(parent, child, position); });
}
void set_children(NodeId element, std::vector<NodeId> children) {
    call([&](NativeTree& installed) { installed.set_children(element, std::move(children)); });
}
void remove_from_parent(NodeId element) {
    call([&](NativeTree& installed) { installed.remove_from_parent(element); });
}
bool contains(NodeId element) {
    return call([&](NativeTree& installed) { return installed.contains(element); });
}
bool is_dark() {
    return call([&](NativeTree& installed) { return installed.is_dark(); });
}
Rgba role_color(ThemeRole role) {
    return call([&](NativeTree& installed) { return installed.role_color(role); });
}
bool animations_disabled() {
    return call([&](NativeTree& installed) { return installed.animations_disabled(); });
}
void set_color_scheme(ColorScheme scheme) {
    call([&](NativeTree& installed) { installed.set_color_scheme(scheme); });
}
void set_launcher_badge(std::optional<std::uint32_t> count) {
    call([&](NativeTree& installed) { installed.set_launcher_badge(std::move(count)); });
}
void add_event_handler(NodeId element, EventHandler handler, qel_spec::KeyUse keys) {
    call([&](NativeTree& installed) { installed.add_event_handler(element, std::move(handler)); });
    // The backend hands keys and pointer input only to views whose elements carry handlers: the
    // element, and the native view that hosts it when that is another element.
    qel_spec::mark_handler_node(element.to_u64(), keys);
    if (std::optional<NodeId> host = native_host(element); host && *host != element) {
        qel_spec::mark_handler_node(host->to_u64(), keys);
    }
}
std::vector<EventHandler> event_handlers(NodeId element) {
    return call([&](NativeTree& installed) { return installed.event_handlers(element); });
}
std::optional<NodeId> native_host(NodeId element) {
    return call([&](NativeTree& installed) { return installed.native_host(element); });
}
std::vector<NodeId> wrapper_ancestors(NodeId element) {
    return call([&](NativeTree& installed) { return installed.wrapper_ancestors(element); });
}
std::optional<NodeId> gesture_target(NodeId element, gesture::GestureKind kind) {
    return call([&](NativeTree& installed) { return installed.gesture_target(element, kind); });
}
void forward_gestures(NodeId from, NodeId to) {
    call([&](NativeTree& installed) { installed.forward_gestures(from, to); });
}
void pair_elements(NodeId element, NodeId partner) {
    call([&](NativeTree& installed) { installed.pair_elements(element, partner); });
}
NodeId paired_element(NodeId element) {
    return call([&](NativeTree& installed) { return installed.paired_element(element); });
}
void set_element_id(NodeId element, std::string id) {
    call([&](NativeTree& installed) { installed.set_element_id(element, std::move(id)); });
}
std::vector<std::string> mounted_ids() {
    return call([&](NativeTree& installed) { return installed.mounted_ids(); });
}
void set_layout_hints(NodeId element, std::uint64_t packed) {
    call([&](NativeTree& installed) { installed.set_layout_hints(element, packed); });
}
void copy_hint(NodeId element, NodeId source) {
    call([&](NativeTree& installed) { installed.copy_hint(element, source); });
}
void set_tooltip(NodeId element, std::string text) {
    call([&](NativeTree& installed) { installed.set_tooltip(element, std::move(text)); });
}
std::uint64_t reserved_query_b() {
    return call([&](NativeTree& installed) { return installed.reserved_query_b(); });
}
bool show_popover(NodeId anchor, NodeId content) {
    return call([&](NativeTree& installed) { return installed.show_popover(anchor, content); });
}
void dismiss_popover(NodeId anchor, NodeId content) {
    call([&](NativeTree& installed) { installed.dismiss_popover(anchor, content); });
}
void show_toast(NodeId element, std::string text) {
    call([&](NativeTree& installed) { installed.show_toast(element, std::move(text)); });
}
void set_accessibility(NodeId element, Accessibility record) {
    call([&](NativeTree& installed) { installed.set_accessibility(element, std::move(record)); });
}
void announce(std::string text, AnnouncePriority priority) {
    // A conformance run checks announcements afterwards; they still reach assistive technology.
    conformance::capture_announcement(text);
    call([&](NativeTree& installed) { installed.announce(std::move(text), priority); });
}
void enable_gesture(NodeId element, gesture::GestureKind kind, bool flag) {
    call([&](NativeTree& installed) { installed.enable_gesture(element, kind, flag); });
}
void focus_element(NodeId element, bool focused) {
    call([&](NativeTree& installed) { installed.focus_element(element, focused); });
}
void set_focusable(NodeId element, bool focusable) {
    call([&](NativeTree& installed) { installed.set_focusable(element, focusable); });
}
void set_modal_focus(NodeId element, bool on) {
    call([&](NativeTree& installed) { installed.set_modal_focus(element, on); });
}
void set_focused(NodeId element, bool focused) {
    call([&](NativeTree& installed) { installed.set_focused(element, focused); });
}
void set_selected_index(NodeId element, bool present, std::int64_t index) {
    call([&](NativeTree& installed) { installed.set_selected_index(element, present, index); });
}
void set_items_and_value(NodeId element, std::vector<std::string> items, double value) {
    call([&](NativeTree& installed) { installed.set_items_and_value(element, std::move(items), value); });
}
void set_menu_bar(std::vector<menu::MenuItem> menus) {
    call([&](NativeTree& installed) { installed.set_menu_bar(std::move(menus)); });
}
void set_context_menu(NodeId element, std::vector<menu::MenuItem> menu) {
    call([&](NativeTree& installed) { installed.set_context_menu(element, std::move(menu)); });
}
bool set_header_items(NodeId window, std::vector<qel_core::toolbar::ToolbarOp> ops) {
    return call([&](NativeTree& installed) { return installed.set_header_items(window, std::move(ops)); });
}
bool update_toolbar(NodeId window, qel_core::toolbar::ToolbarItemUpdate update) {
    return call([&](NativeTree& installed) { return installed.update_toolbar(window, std::move(update)); });
}
void scroll_to(NodeId element, ScrollTarget target) {
    call([&](NativeTree& installed) { installed.scroll_to(element, std::move(target)); });
}
bool scroll_reveal(NodeId element, bool animated) {
    return call([&](NativeTree& installed) { return installed.scroll_reveal(element, animated); });
}
void set_transition(NodeId element, std::optional<qel_spec::Animation> animation) {
    call([&](NativeTree& installed) { installed.set_transition(element, animation); });
}
bool scroll_to_reveal(NodeId element, std::uint64_t row) {
    return call([&](NativeTree& installed) { return installed.scroll_to_reveal(element, row); });
}
void update_props(NodeId element, AnyValue update, bool needs_layout) {
    call([&](NativeTree& installed) { installed.update_props(element, std::move(update), needs_layout); });
}
void set_draw_commands(NodeId element, AnyValue commands) {
    call([&](NativeTree& installed) { installed.set_draw_commands(element, std::move(commands)); });
}
Subscription add_frame_callback(NodeId element, FrameCallback callback) {
    return call([&](NativeTree& installed) { return installed.add_frame_callback(element, std::move(callback)); });
}
void set_frame_override(NodeId element, std::optional<Rect> frame) {
    call([&](NativeTree& installed) { installed.set_frame_override(element, std::move(frame)); });
}
void animate_opacity(NodeId element, double opacity) {
    call([&](NativeTree& installed) { installed.animate_opacity(element, opacity); });
}
void animate_position(NodeId element, ViewTransform target) {
    call([&](NativeTree& installed) { installed.animate_position(element, std::move(target)); });
}
void set_selectable(NodeId element, bool selectable) {
    call([&](NativeTree& installed) { installed.set_selectable(element, selectable); });
}
void set_layout_direction(NodeId element, LayoutDirection direction) {
    call([&](NativeTree& installed) { installed.set_layout_direction(element, direction); });
}
bool is_right_to_left(NodeId element) {
    return call([&](NativeTree& installed) { return installed.is_right_to_left(element); });
}
double text_scale_factor(const TextStyle& style) {
    return call([&](NativeTree& installed) { return installed.text_scale_factor(style); });
}
namespace {
// The text fields that currently hide what is typed, so observers of their events (the action
// recorder) can keep the text out of what they write.
struct SecureTextPart {
    std::unordered_set<NodeId> nodes;
};
}  // namespace

void set_secure_text(NodeId element, TextFieldOptions options) {
    auto& secure = TreeState::get().part<SecureTextPart>().nodes;
    if (options.secure) {
        secure.insert(element);
    } else {
        secure.erase(element);
    }
    call([&](NativeTree& installed) { installed.set_secure_text(element, std::move(options)); });
}
bool is_secure_text(NodeId element) {
    TreeState* state = TreeState::try_get();
    return state != nullptr && state->part<SecureTextPart>().nodes.contains(element);
}
void set_cursor(NodeId element, std::string cursor) {
    call([&](NativeTree& installed) { installed.set_cursor(element, std::move(cursor)); });
}
void set_window_drag_region(NodeId element, bool enabled) {
    call([&](NativeTree& installed) { installed.set_window_drag_region(element, enabled); });
}
void mark_tweaked(NodeId element) {
    call([&](NativeTree& installed) { installed.mark_tweaked(element); });
}
void mark_needs_layout(NodeId element) {
    call([&](NativeTree& installed) { installed.mark_needs_layout(element); });
}
void set_tree_dirty() {
    call([&](NativeTree& installed) { installed.set_tree_dirty(); });
}
void mark_all_needs_layout() {
    call([&](NativeTree& installed) { installed.mark_all_needs_layout(); });
}
void run_layout() {
    call([&](NativeTree& installed) { installed.run_layout(); });
}
void set_main_root_size(double width, double height) {
    call([&](NativeTree& installed) { installed.set_main_root_size(width, height); });
}
void reserved_notice() {
    call([&](NativeTree& installed) { installed.reserved_notice(); });
}
std::size_t child_count(NodeId element) {
    return call([&](NativeTree& installed) { return installed.child_count(element); });
}
std::optional<NodeId> first_child(NodeId element) {
    return call([&](NativeTree& installed) { return installed.first_child(element); });
}
std::optional<NodeId> parent_of(NodeId element) {
    return call([&](NativeTree& installed) { return installed.parent_of(element); });
}
std::optional<std::string> kind_of(NodeId element) {
    return call([&](NativeTree& installed) { return installed.kind_of(element); });
}
std::optional<std::string> element_id(NodeId element) {
    return call([&](NativeTree& installed) { return installed.element_id(element); });
}
std::optional<NativeView> native_view(NodeId element) {
    return call([&](NativeTree& installed) { return installed.native_view(element); });
}
std::optional<Rect> element_frame(NodeId element) {
    return call([&](NativeTree& installed) { return installed.element_frame(element); });
}
std::optional<NativeSnapshot> native_snapshot(NodeId element) {
    return call([&](NativeTree& installed) { return installed.native_snapshot(element); });
}
std::optional<AccessibilitySnapshot> accessibility_snapshot(NodeId element) {
    return call([&](NativeTree& installed) { return installed.accessibility_snapshot(element); });
}
Visibility visibility(NodeId element) {
    return call([&](NativeTree& installed) { return installed.visibility(element); });
}
std::optional<ViewBounds> view_bounds(NodeId element) {
    return call([&](NativeTree& installed) { return installed.view_bounds(element); });
}
std::vector<AccessibilityProbe> accessibility_probes() {
    return call([&](NativeTree& installed) { return installed.accessibility_probes(); });
}
std::optional<ScreenPresence> screen_presence(NodeId element) {
    return call([&](NativeTree& installed) { return installed.screen_presence(element); });
}
std::vector<NodeId> all_elements() {
    return call([&](NativeTree& installed) { return installed.all_elements(); });
}
std::optional<NodeId> find_by_id(std::string id) {
    return call([&](NativeTree& installed) { return installed.find_by_id(std::move(id)); });
}
bool toggle_sidebar(NodeId element) {
    return call([&](NativeTree& installed) { return installed.toggle_sidebar(element); });
}
std::uint64_t reserved_query_c() {
    return call([&](NativeTree& installed) { return installed.reserved_query_c(); });
}
void set_back_available(bool available) {
    call([&](NativeTree& installed) { installed.set_back_available(available); });
}
CaptureResult capture_after_paint(NodeId element) {
    return call([&](NativeTree& installed) { return installed.capture_after_paint(element); });
}
CaptureResult capture_main_window() {
    return call([&](NativeTree& installed) { return installed.capture_main_window(); });
}
std::optional<NativeView> root_view() {
    return call([&](NativeTree& installed) { return installed.root_view(); });
}
CaptureResult capture_element_window(NodeId element) {
    return call([&](NativeTree& installed) { return installed.capture_element_window(element); });
}
void decode_image(std::vector<std::uint8_t> bytes, std::uint64_t key) {
    call([&](NativeTree& installed) { installed.decode_image(std::move(bytes), key); });
}
LoadState pending_load_state(std::uint64_t key) {
    return call([&](NativeTree& installed) { return installed.pending_load_state(key); });
}
std::optional<std::uint64_t> reserved_option() {
    return call([&](NativeTree& installed) { return installed.reserved_option(); });
}
void encode_image(AnyValue image, qel_spec::ImageFormat format, std::uint8_t quality, std::uint64_t key) {
    call([&](NativeTree& installed) { installed.encode_image(std::move(image), format, quality, key); });
}
std::vector<std::uint8_t> image_format_codes() {
    return call([&](NativeTree& installed) { return installed.image_format_codes(); });
}
void cancel_image_load(std::uint64_t key) {
    call([&](NativeTree& installed) { installed.cancel_image_load(key); });
}
void render_draw_list(AnyValue draw_list, Size size, double scale, std::uint64_t key) {
    call([&](NativeTree& installed) { installed.render_draw_list(std::move(draw_list), std::move(size), scale, key); });
}
void export_pdf(AnyValue pages, std::uint64_t key) {
    call([&](NativeTree& installed) { installed.export_pdf(std::move(pages), key); });
}
Support support_probe() {
    return call([&](NativeTree& installed) { return installed.support_probe(); });
}
std::vector<FontFamily> font_families() {
    return call([&](NativeTree& installed) { return installed.font_families(); });
}
std::optional<TextMetrics> measure_text(const std::string& text, const TextStyle& style, double size) {
    return call([&](NativeTree& installed) { return installed.measure_text(text, style, size); });
}
bool transitions_running() {
    return call([&](NativeTree& installed) { return installed.transitions_running(); });
}
std::optional<NodeId> root_node() {
    return call([&](NativeTree& installed) { return installed.root_node(); });
}
NodeId open_window(AnyValue window, windows::WindowKind kind) {
    return call([&](NativeTree& installed) { return installed.open_window(std::move(window), kind); });
}
void adopt_root_view(NodeId element, NativeView view, double width, double height) {
    call([&](NativeTree& installed) { installed.adopt_root_view(element, std::move(view), width, height); });
}
void remove_root(NodeId element) {
    call([&](NativeTree& installed) { installed.remove_root(element); });
}
void set_root_size(NodeId element, double width, double height) {
    call([&](NativeTree& installed) { installed.set_root_size(element, width, height); });
}
void set_window_size(NodeId element, double width, double height) {
    call([&](NativeTree& installed) { installed.set_window_size(element, width, height); });
}
void add_root(NodeId element, double width, double height) {
    call([&](NativeTree& installed) { installed.add_root(element, width, height); });
}
void remove_root_size(NodeId element) {
    call([&](NativeTree& installed) { installed.remove_root_size(element); });
}
void close_window(NodeId element) {
    call([&](NativeTree& installed) { installed.close_window(element); });
}
void quit() {
    call([&](NativeTree& installed) { installed.quit(); });
}
void present_window(NodeId element) {
    call([&](NativeTree& installed) { installed.present_window(element); });
}
void set_window_title(NodeId element, std::string title) {
    call([&](NativeTree& installed) { installed.set_window_title(element, std::move(title)); });
}
void set_window_state(NodeId element, windows::WindowState state) {
    call([&](NativeTree& installed) { installed.set_window_state(element, state); });
}
void set_app_menu(std::vector<menu::MenuItem> items) {
    call([&](NativeTree& installed) { installed.set_app_menu(std::move(items)); });
}
void set_status_item(std::optional<AnyValue> item) {
    call([&](NativeTree& installed) { installed.set_status_item(std::move(item)); });
}
void set_launcher_progress(std::optional<double> progress) {
    call([&](NativeTree& installed) { installed.set_launcher_progress(std::move(progress)); });
}
void reserved_notice_b() {
    call([&](NativeTree& installed) { installed.reserved_notice_b(); });
}
void set_status_mode(bool keep_running) {
    call([&](NativeTree& installed) { installed.set_status_mode(keep_running); });
}
std::optional<std::uint64_t> native_window_handle(NodeId element) {
    return call([&](NativeTree& installed) { return installed.native_window_handle(element); });
}
std::vector<Monitor> monitors() {
    return call([&](NativeTree& installed) { return installed.monitors(); });
}
void reserved_notice_c() {
    call([&](NativeTree& installed) { installed.reserved_notice_c(); });
}
CaptureResult capture_dialog(NodeId element) {
    return call([&](NativeTree& installed) { return installed.capture_dialog(element); });
}
Support supports(std::uint8_t feature) {
    return call([&](NativeTree& installed) { return installed.supports(feature); });
}
void enable_pull_to_refresh(NodeId element, std::uint64_t token) {
    call([&](NativeTree& installed) { installed.enable_pull_to_refresh(element, token); });
}
void set_visible(NodeId element, bool visible) {
    call([&](NativeTree& installed) { installed.set_visible(element, visible); });
}
bool lifecycle_request_allowed(lifecycle::Phase phase) {
    return call([&](NativeTree& installed) { return installed.lifecycle_request_allowed(phase); });
}
void present_alert(std::uint64_t alert_id, AnyValue alert) {
    call([&](NativeTree& installed) { installed.present_alert(alert_id, std::move(alert)); });
}
void dismiss_alert(std::uint64_t alert_id) {
    call([&](NativeTree& installed) { installed.dismiss_alert(alert_id); });
}
void open_uri(std::string uri) {
    call([&](NativeTree& installed) { installed.open_uri(std::move(uri)); });
}
std::uint8_t reserved_answer() {
    return call([&](NativeTree& installed) { return installed.reserved_answer(); });
}
std::uint64_t reserved_element_query(NodeId element) {
    return call([&](NativeTree& installed) { return installed.reserved_element_query(element); });
}
std::optional<std::uint64_t> reserved_option_b() {
    return call([&](NativeTree& installed) { return installed.reserved_option_b(); });
}
void with_native_context(NativeContextCallback callback) {
    call([&](NativeTree& installed) { installed.with_native_context(std::move(callback)); });
}
void set_input_shield(std::uint8_t mask) {
    call([&](NativeTree& installed) { installed.set_input_shield(mask); });
}
void reserved_notice_d() {
    call([&](NativeTree& installed) { installed.reserved_notice_d(); });
}
void install_list_model(NodeId list, list::ListSpec spec) {
    call([&](NativeTree& installed) { installed.install_list_model(list, std::move(spec)); });
}
std::optional<list::CellMount> mount_list_cell(NodeId list, list::CellHandle cell, list::CellKind kind,
                                               std::uint64_t row_key) {
    return call([&](NativeTree& installed) { return installed.mount_list_cell(list, cell, kind, row_key); });
}
void register_row_cell(NodeId list, list::CellHandle cell, NodeId cell_node, qel_reactive::OwnerKey owner,
                       list::RebindFn rebind, list::CellKind kind, std::uint64_t row_key) {
    call([&](NativeTree& installed) {
        installed.register_row_cell(list, cell, cell_node, owner, std::move(rebind), kind, row_key);
    });
}
Size measure_row_cell(NodeId list, list::CellHandle cell) {
    return call([&](NativeTree& installed) { return installed.measure_row_cell(list, cell); });
}
void set_row_cell_width(NodeId list, std::uint64_t row_key, double value) {
    call([&](NativeTree& installed) { installed.set_row_cell_width(list, row_key, value); });
}
std::optional<double> row_cell_height(NodeId list, std::uint64_t row_key) {
    return call([&](NativeTree& installed) { return installed.row_cell_height(list, row_key); });
}
std::vector<list::MountedCell> row_cell_ids(NodeId list) {
    return call([&](NativeTree& installed) { return installed.row_cell_ids(list); });
}
void invalidate_row_cell(NodeId list, std::uint64_t row_key) {
    call([&](NativeTree& installed) { installed.invalidate_row_cell(list, row_key); });
}
void remove_row_cell(NodeId list, std::uint64_t row_key) {
    call([&](NativeTree& installed) { installed.remove_row_cell(list, row_key); });
}
void set_row_cell_size(NodeId list, list::CellHandle cell) {
    call([&](NativeTree& installed) { installed.set_row_cell_size(list, cell); });
}
void list_refresh(NodeId list) {
    call([&](NativeTree& installed) { installed.list_refresh(list); });
}
void list_replace_rows(NodeId list, std::vector<list::RowEdit> edits) {
    call([&](NativeTree& installed) { installed.list_replace_rows(list, std::move(edits)); });
}
void list_update_rows(NodeId list, std::vector<list::RowEdit> edits) {
    call([&](NativeTree& installed) { installed.list_update_rows(list, std::move(edits)); });
}
std::vector<std::uint64_t> list_row_ids(NodeId list) {
    return call([&](NativeTree& installed) { return installed.list_row_ids(list); });
}
void reserved_notice_e() {
    call([&](NativeTree& installed) { installed.reserved_notice_e(); });
}
void reserved_notice_f() {
    call([&](NativeTree& installed) { installed.reserved_notice_f(); });
}
std::uint64_t reserved_query_d() {
    return call([&](NativeTree& installed) { return installed.reserved_query_d(); });
}
event::PointerKind primary_pointer_kind() {
    return call([&](NativeTree& installed) { return installed.primary_pointer_kind(); });
}
void set_hit_slop(NodeId element, Insets insets) {
    call([&](NativeTree& installed) { installed.set_hit_slop(element, std::move(insets)); });
}
std::optional<Insets> hit_slop_of(NodeId element) {
    return call([&](NativeTree& installed) { return installed.hit_slop_of(element); });
}
void set_drag_axis(NodeId element, gesture::DragAxis axis) {
    call([&](NativeTree& installed) { installed.set_drag_axis(element, axis); });
}
void set_enabled(NodeId element, bool enabled) {
    call([&](NativeTree& installed) { installed.set_enabled(element, enabled); });
}
bool is_disabled(NodeId element) {
    return call([&](NativeTree& installed) { return installed.is_disabled(element); });
}
std::optional<NativeSnapshot> control_snapshot(NodeId element) {
    return call([&](NativeTree& installed) { return installed.control_snapshot(element); });
}
std::optional<NodeId> handler_ancestor(NodeId element, gesture::GestureKind kind) {
    return call([&](NativeTree& installed) { return installed.handler_ancestor(element, kind); });
}
Point offset_in_ancestor(NodeId element, NodeId ancestor) {
    return call([&](NativeTree& installed) { return installed.offset_in_ancestor(element, ancestor); });
}
void list_invoke(NodeId list, list::ListScroll request) {
    call([&](NativeTree& installed) { installed.list_invoke(list, std::move(request)); });
}
void list_update_ids(NodeId list, std::vector<std::uint64_t> items) {
    call([&](NativeTree& installed) { installed.list_update_ids(list, std::move(items)); });
}
void list_update_flag(NodeId list, bool flag) {
    call([&](NativeTree& installed) { installed.list_update_flag(list, flag); });
}
std::optional<std::shared_ptr<const list::ListSpec>> list_model_of(NodeId list) {
    return call([&](NativeTree& installed) { return installed.list_model_of(list); });
}
void install_tree_model(NodeId tree, AnyValue model) {
    call([&](NativeTree& installed) { installed.install_tree_model(tree, std::move(model)); });
}
NodeId mount_tree_cell(NodeId tree, std::uint64_t row, CellBuilder builder) {
    return call([&](NativeTree& installed) { return installed.mount_tree_cell(tree, row, std::move(builder)); });
}
void register_tree_row_cell(NodeId tree, std::uint64_t row, NodeId cell, AnyValue handler) {
    call([&](NativeTree& installed) { installed.register_tree_row_cell(tree, row, cell, std::move(handler)); });
}
Size measure_tree_row_cell(NodeId tree, std::uint64_t row) {
    return call([&](NativeTree& installed) { return installed.measure_tree_row_cell(tree, row); });
}
void set_tree_row_cell_width(NodeId tree, std::uint64_t row, double width) {
    call([&](NativeTree& installed) { installed.set_tree_row_cell_width(tree, row, width); });
}
void set_tree_row_cell_size(NodeId tree, std::uint64_t row, double width, double height) {
    call([&](NativeTree& installed) { installed.set_tree_row_cell_size(tree, row, width, height); });
}
std::optional<double> tree_row_cell_height(NodeId tree, std::uint64_t row) {
    return call([&](NativeTree& installed) { return installed.tree_row_cell_height(tree, row); });
}
void invalidate_tree_row_cell(NodeId tree, std::uint64_t row) {
    call([&](NativeTree& installed) { installed.invalidate_tree_row_cell(tree, row); });
}
void tree_view_reload(NodeId tree) {
    call([&](NativeTree& installed) { installed.tree_view_reload(tree); });
}
void tree_view_update_row(NodeId tree, std::uint64_t row, AnyValue data, bool expanded) {
    call([&](NativeTree& installed) { installed.tree_view_update_row(tree, row, std::move(data), expanded); });
}
void tree_view_set_items(NodeId tree, AnyValue items) {
    call([&](NativeTree& installed) { installed.tree_view_set_items(tree, std::move(items)); });
}
void tree_view_update(NodeId tree, AnyValue data) {
    call([&](NativeTree& installed) { installed.tree_view_update(tree, std::move(data)); });
}
std::optional<AnyValue> tree_model_of(NodeId tree) {
    return call([&](NativeTree& installed) { return installed.tree_model_of(tree); });
}
void enable_tap(NodeId element, Action handler) {
    call([&](NativeTree& installed) { installed.enable_tap(element, std::move(handler)); });
}
void enable_drop_target(NodeId element, AnyValue handler) {
    call([&](NativeTree& installed) { installed.enable_drop_target(element, std::move(handler)); });
}
void set_context_menu_handler(NodeId element, ContextMenuProvider handler) {
    call([&](NativeTree& installed) { installed.set_context_menu_handler(element, std::move(handler)); });
}
void set_button_action(NodeId element, ContextMenuProvider menu) {
    call([&](NativeTree& installed) { installed.set_button_action(element, std::move(menu)); });
}
std::optional<ContextMenuProvider> context_menu_handler_of(NodeId element) {
    return call([&](NativeTree& installed) { return installed.context_menu_handler_of(element); });
}
std::optional<AnyValue> drop_target_of(NodeId element) {
    return call([&](NativeTree& installed) { return installed.drop_target_of(element); });
}

}  // namespace qel_core::tree
