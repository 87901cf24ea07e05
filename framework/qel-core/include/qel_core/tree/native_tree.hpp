#pragma once
// The one interface through which the core, the pieces and the automation tools create, update,
// attach and query native elements. Its 186 operations keep a fixed order. An operation on a stale
// element does nothing and answers its empty value; the defaults below are those empty values, so
// an implementation overrides what its platform offers.

#include "qel_spec/animation.hpp"
#include "qel_core/input/gesture_kind.hpp"
#include "qel_core/environment/lifecycle.hpp"
#include "qel_core/list/records.hpp"
#include "qel_core/toolbar/items.hpp"
#include "qel_core/tree/records.hpp"
#include "qel_core/windows/window_state.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_spec/platform.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel_core::tree {

class NativeTree {
public:
    virtual ~NativeTree() = default;

    /* 0 */ virtual NodeId create_element(std::string kind, AnyValue props, layout::LayoutHandle layout,
                                          Accessibility accessibility, bool native, bool layout_boundary,
                                          qel_reactive::OwnerKey owner, layout::LayoutHints hints) = 0;
    /* 1 */ virtual void append_child(NodeId parent, NodeId child) = 0;
    /* 2 */ virtual bool move_element(NodeId /*element*/, NodeId /*new_parent*/) { return false; }
    /* 3 */ virtual std::uint64_t reserved_query_a() { return 0; }
    /* 4 */ virtual bool reserved_flag() { return true; }
    /* 5 */ virtual void touch_native_views(std::vector<NodeId> /*elements*/) {}
    /* 6 */ virtual std::vector<NodeId> take_removed() { return {}; }
    /* 7 */ virtual void insert_child(NodeId parent, NodeId child, std::size_t position) = 0;
    /* 8 */ virtual void set_children(NodeId /*element*/, std::vector<NodeId> /*children*/) {}
    /* 9 */ virtual void remove_from_parent(NodeId /*element*/) {}
    /* 10 */ virtual bool contains(NodeId element) = 0;
    /* 11 */ virtual bool is_dark() { return false; }
    /* 12 */ virtual Rgba role_color(ThemeRole /*role*/) { return {}; }
    /* 13 */ virtual bool animations_disabled() { return false; }
    /* 14 */ virtual void set_color_scheme(ColorScheme /*scheme*/) {}
    /* 15 */ virtual void set_launcher_badge(std::optional<std::uint32_t> /*count*/) {}
    /* 16 */ virtual void add_event_handler(NodeId /*element*/, EventHandler /*handler*/) {}
    /* 17 */ virtual std::vector<EventHandler> event_handlers(NodeId /*element*/) { return {}; }
    /* 18 */ virtual std::optional<NodeId> native_host(NodeId /*element*/) { return std::nullopt; }
    /* 19 */ virtual std::vector<NodeId> wrapper_ancestors(NodeId /*element*/) { return {}; }
    /* 20 */ virtual std::optional<NodeId> gesture_target(NodeId /*element*/, gesture::GestureKind /*kind*/) {
        return std::nullopt;
    }
    /* 21 */ virtual void forward_gestures(NodeId /*from*/, NodeId /*to*/) {}
    /* 22 */ virtual void pair_elements(NodeId /*element*/, NodeId /*partner*/) {}
    /* 23 */ virtual NodeId paired_element(NodeId element) { return element; }
    /* 24 */ virtual void set_element_id(NodeId /*element*/, std::string /*id*/) {}
    /* 25 */ virtual std::vector<std::string> mounted_ids() { return {}; }
    /* 26 */ virtual void set_layout_hints(NodeId /*element*/, std::uint64_t /*packed*/) {}
    /* 27 */ virtual void copy_hint(NodeId /*element*/, NodeId /*source*/) {}
    /* 28 */ virtual void set_tooltip(NodeId /*element*/, std::string /*text*/) {}
    /* 29 */ virtual std::uint64_t reserved_query_b() { return 0; }
    /* 30 */ virtual bool show_popover(NodeId /*anchor*/, NodeId /*content*/) { return false; }
    /* 31 */ virtual void dismiss_popover(NodeId /*anchor*/, NodeId /*content*/) {}
    /* 32 */ virtual void show_toast(NodeId /*element*/, std::string /*text*/) {}
    /* 33 */ virtual void set_accessibility(NodeId /*element*/, Accessibility /*record*/) {}
    /* 34 */ virtual void announce(std::string /*text*/, AnnouncePriority /*priority*/) {}
    /* 35 */ virtual void enable_gesture(NodeId /*element*/, gesture::GestureKind /*kind*/, bool /*flag*/) {}
    /* 36 */ virtual void focus_element(NodeId /*element*/, bool /*focused*/) {}
    /* 37 */ virtual void set_focusable(NodeId /*element*/, bool /*focusable*/) {}
    /* 38 */ virtual void set_focused(NodeId /*element*/, bool /*focused*/) {}
    /* 39 */ virtual void set_selected_index(NodeId /*element*/, bool /*present*/, std::int64_t /*index*/) {}
    /* 40 */ virtual void set_items_and_value(NodeId /*element*/, std::vector<std::string> /*items*/,
                                              double /*value*/) {}
    /* 41 */ virtual void set_menu_bar(std::vector<menu::MenuItem> /*menus*/) {}
    /* 42 */ virtual void set_context_menu(NodeId /*element*/, std::vector<menu::MenuItem> /*menu*/) {}
    /* 43 */ virtual bool set_header_items(NodeId /*window*/, std::vector<qel_core::toolbar::ToolbarOp> /*ops*/) {
        return false;
    }
    /* 44 */ virtual bool update_toolbar(NodeId /*window*/, qel_core::toolbar::ToolbarItemUpdate /*update*/) {
        return false;
    }
    /* 45 */ virtual void scroll_to(NodeId /*element*/, ScrollTarget /*target*/) {}
    /* 46 */ virtual bool scroll_to_reveal(NodeId /*element*/, std::uint64_t /*row*/) { return false; }
    /* 47 */ virtual void update_props(NodeId /*element*/, AnyValue /*update*/, bool /*needs_layout*/) {}
    /* 48 */ virtual void set_draw_commands(NodeId /*element*/, AnyValue /*commands*/) {}
    /* 49 */ virtual Subscription add_frame_callback(NodeId /*element*/, FrameCallback /*callback*/) { return {}; }
    /* 50 */ virtual void set_frame_override(NodeId /*element*/, std::optional<Rect> /*frame*/) {}
    /* 51 */ virtual void animate_opacity(NodeId /*element*/, double /*opacity*/) {}
    /* 52 */ virtual void animate_position(NodeId /*element*/, ViewTransform /*target*/) {}
    /* 53 */ virtual void set_selectable(NodeId /*element*/, bool /*selectable*/) {}
    // The element's own reading direction (`Inherit` removes it), applied to its subtree.
    /* 54 */ virtual void set_layout_direction(NodeId /*element*/, LayoutDirection /*direction*/) {}
    /* 55 */ virtual bool is_right_to_left(NodeId /*element*/) { return false; }
    /* 56 */ virtual double text_scale_factor(const TextStyle& /*style*/) { return 1.0; }
    /* 57 */ virtual void set_secure_text(NodeId /*element*/, TextFieldOptions /*options*/) {}
    /* 58 */ virtual void set_cursor(NodeId /*element*/, std::string /*cursor*/) {}
    /* 59 */ virtual void set_window_drag_region(NodeId /*element*/, bool /*enabled*/) {}
    /* 60 */ virtual void mark_tweaked(NodeId /*element*/) {}
    /* 61 */ virtual void mark_needs_layout(NodeId /*element*/) {}
    /* 62 */ virtual void set_tree_dirty() {}
    /* 63 */ virtual void mark_all_needs_layout() {}
    /* 64 */ virtual void run_layout() {}
    /* 65 */ virtual void set_main_root_size(double /*width*/, double /*height*/) {}
    /* 66 */ virtual void reserved_notice() {}
    /* 67 */ virtual std::size_t child_count(NodeId /*element*/) { return 0; }
    /* 68 */ virtual std::optional<NodeId> first_child(NodeId /*element*/) { return std::nullopt; }
    /* 69 */ virtual std::optional<NodeId> parent_of(NodeId /*element*/) { return std::nullopt; }
    /* 70 */ virtual std::optional<std::string> kind_of(NodeId /*element*/) { return std::nullopt; }
    /* 71 */ virtual std::optional<std::string> element_id(NodeId /*element*/) { return std::nullopt; }
    /* 72 */ virtual std::optional<NativeView> native_view(NodeId /*element*/) { return std::nullopt; }
    /* 73 */ virtual std::optional<Rect> element_frame(NodeId /*element*/) { return std::nullopt; }
    /* 74 */ virtual std::optional<NativeSnapshot> native_snapshot(NodeId /*element*/) { return std::nullopt; }
    /* 75 */ virtual std::optional<AccessibilitySnapshot> accessibility_snapshot(NodeId /*element*/) {
        return std::nullopt;
    }
    /* 76 */ virtual Visibility visibility(NodeId /*element*/) { return Visibility::Detached; }
    /* 77 */ virtual std::optional<ViewBounds> view_bounds(NodeId /*element*/) { return std::nullopt; }
    /* 78 */ virtual std::vector<NodeId> all_elements() { return {}; }
    /* 79 */ virtual std::optional<NodeId> find_by_id(std::string /*id*/) { return std::nullopt; }
    /* 80 */ virtual bool toggle_sidebar(NodeId /*element*/) { return false; }
    /* 81 */ virtual std::uint64_t reserved_query_c() { return 0; }
    /* 82 */ virtual void set_back_available(bool /*available*/) {}
    /* 83 */ virtual CaptureResult capture_after_paint(NodeId /*element*/) {
        return std::unexpected(std::string("no window to capture"));
    }
    /* 84 */ virtual CaptureResult capture_main_window() { return std::unexpected(std::string("no window")); }
    /* 85 */ virtual std::optional<NativeView> root_view() { return std::nullopt; }
    /* 86 */ virtual CaptureResult capture_element_window(NodeId /*element*/) {
        return std::unexpected(std::string("no window to capture"));
    }
    /* 87 */ virtual void decode_image(std::vector<std::uint8_t> /*bytes*/, std::uint64_t /*key*/) {}
    /* 88 */ virtual LoadState pending_load_state(std::uint64_t /*key*/) { return LoadState::None; }
    /* 89 */ virtual std::optional<std::uint64_t> reserved_option() { return std::nullopt; }
    /* 90 */ virtual void encode_image(AnyValue /*image*/, qel_spec::ImageFormat /*format*/, std::uint8_t /*quality*/,
                                       std::uint64_t /*key*/) {}
    /* 91 */ virtual std::vector<std::uint8_t> image_format_codes() { return {}; }
    /* 92 */ virtual void cancel_image_load(std::uint64_t /*key*/) {}
    /* 93 */ virtual void render_draw_list(AnyValue /*draw_list*/, Size /*size*/, double /*scale*/,
                                           std::uint64_t /*key*/) {}
    /* 94 */ virtual void export_pdf(AnyValue /*pages*/, std::uint64_t /*key*/) {}
    /* 95 */ virtual Support support_probe() { return supports(33); }
    /* 96 */ virtual std::vector<FontFamily> font_families() { return {}; }
    /* 97 */ virtual std::optional<TextMetrics> measure_text(const std::string& /*text*/, const TextStyle& /*style*/,
                                                             double /*size*/) {
        return std::nullopt;
    }
    /* 98 */ virtual bool transitions_running() { return false; }
    /* 99 */ virtual std::optional<NodeId> root_node() { return std::nullopt; }
    /* 100 */ virtual NodeId open_window(AnyValue /*window*/, windows::WindowKind /*kind*/) { return {}; }
    /* 101 */ virtual void adopt_root_view(NodeId /*element*/, NativeView /*view*/, double /*width*/,
                                           double /*height*/) {}
    /* 102 */ virtual void remove_root(NodeId /*element*/) {}
    /* 103 */ virtual void set_root_size(NodeId /*element*/, double /*width*/, double /*height*/) {}
    /* 104 */ virtual void set_window_size(NodeId /*element*/, double /*width*/, double /*height*/) {}
    /* 105 */ virtual void add_root(NodeId /*element*/, double /*width*/, double /*height*/) {}
    /* 106 */ virtual void remove_root_size(NodeId /*element*/) {}
    /* 107 */ virtual void close_window(NodeId /*element*/) {}
    /* 108 */ virtual void quit() {}
    /* 109 */ virtual void present_window(NodeId /*element*/) {}
    /* 110 */ virtual void set_window_title(NodeId /*element*/, std::string /*title*/) {}
    /* 111 */ virtual void set_window_state(NodeId /*element*/, windows::WindowState /*state*/) {}
    /* 112 */ virtual void set_app_menu(std::vector<menu::MenuItem> /*items*/) {}
    /* 113 */ virtual void set_status_item(std::optional<AnyValue> /*item*/) {}
    /* 114 */ virtual void set_launcher_progress(std::optional<double> /*progress*/) {}
    /* 115 */ virtual void reserved_notice_b() {}
    // Keeps the application running without a window, or lets it go.
    /* 116 */ virtual void set_status_mode(bool /*keep_running*/) {}
    /* 117 */ virtual std::optional<std::uint64_t> native_window_handle(NodeId /*element*/) { return std::nullopt; }
    /* 118 */ virtual std::vector<Monitor> monitors() { return {}; }
    /* 119 */ virtual void reserved_notice_c() {}
    /* 120 */ virtual CaptureResult capture_dialog(NodeId /*element*/) {
        return std::unexpected(std::string("dialog not presented"));
    }
    /* 121 */ virtual Support supports(std::uint8_t /*feature*/) { return Support::NotOffered; }
    /* 122 */ virtual void enable_pull_to_refresh(NodeId /*element*/, std::uint64_t /*token*/) {}
    /* 123 */ virtual void set_visible(NodeId /*element*/, bool /*visible*/) {}
    /* 124 */ virtual bool lifecycle_request_allowed(lifecycle::Phase phase) {
        return phase != lifecycle::Phase::WillEnterForeground && phase != lifecycle::Phase::DidEnterBackground &&
               phase != lifecycle::Phase::DidReceiveMemoryWarning;
    }
    /* 125 */ virtual void present_alert(std::uint64_t /*alert_id*/, AnyValue /*alert*/) {}
    /* 126 */ virtual void dismiss_alert(std::uint64_t /*alert_id*/) {}
    /* 127 */ virtual void open_uri(std::string /*uri*/) {}
    /* 128 */ virtual std::uint8_t reserved_answer() { return 2; }
    /* 129 */ virtual std::uint64_t reserved_element_query(NodeId /*element*/) { return 0; }
    /* 130 */ virtual std::optional<std::uint64_t> reserved_option_b() { return std::nullopt; }
    /* 131 */ virtual void with_native_context(NativeContextCallback callback) { callback(nullptr); }
    /* 132 */ virtual void set_input_shield(std::uint8_t /*mask*/) {}
    /* 133 */ virtual void reserved_notice_d() {}
    // List elements ("qel.list"). The list core passes its own records; rows are addressed by row
    // key, cells by the toolkit's cell handle.
    /* 134 */ virtual void install_list_model(NodeId /*list*/, list::ListSpec /*spec*/) {}
    /* 135 */ virtual std::optional<list::CellMount> mount_list_cell(NodeId /*list*/, list::CellHandle /*cell*/,
                                                                     list::CellKind /*kind*/,
                                                                     std::uint64_t /*row_key*/) {
        return std::nullopt;
    }
    /* 136 */ virtual void register_row_cell(NodeId /*list*/, list::CellHandle /*cell*/, NodeId /*cell_node*/,
                                             qel_reactive::OwnerKey /*owner*/, list::RebindFn /*rebind*/,
                                             list::CellKind /*kind*/, std::uint64_t /*row_key*/) {}
    // Lays the cell out at the list's width.
    /* 137 */ virtual Size measure_row_cell(NodeId /*list*/, list::CellHandle /*cell*/) { return {}; }
    /* 138 */ virtual void set_row_cell_width(NodeId /*list*/, std::uint64_t /*row_key*/, double /*value*/) {}
    /* 139 */ virtual std::optional<double> row_cell_height(NodeId /*list*/, std::uint64_t /*row_key*/) {
        return std::nullopt;
    }
    // The mounted cells of the list.
    /* 140 */ virtual std::vector<list::MountedCell> row_cell_ids(NodeId /*list*/) { return {}; }
    /* 141 */ virtual void invalidate_row_cell(NodeId /*list*/, std::uint64_t /*row_key*/) {}
    /* 142 */ virtual void remove_row_cell(NodeId /*list*/, std::uint64_t /*row_key*/) {}
    // Marks a laid-out cell as measured.
    /* 143 */ virtual void set_row_cell_size(NodeId /*list*/, list::CellHandle /*cell*/) {}
    /* 144 */ virtual void list_refresh(NodeId /*list*/) {}
    // An edit script in item positions (the tree shifts it past the leading decoration rows).
    /* 145 */ virtual void list_replace_rows(NodeId /*list*/, std::vector<list::RowEdit> /*edits*/) {}
    // An edit script in row positions.
    /* 146 */ virtual void list_update_rows(NodeId /*list*/, std::vector<list::RowEdit> /*edits*/) {}
    /* 147 */ virtual std::vector<std::uint64_t> list_row_ids(NodeId /*list*/) { return {}; }
    /* 148 */ virtual void reserved_notice_e() {}
    /* 149 */ virtual void reserved_notice_f() {}
    /* 150 */ virtual std::uint64_t reserved_query_d() { return 0; }
    /* 151 */ virtual Support feature_status(std::uint8_t /*code*/) { return Support::Native; }
    /* 152 */ virtual event::PointerKind primary_pointer_kind() { return event::PointerKind::Mouse; }
    /* 153 */ virtual void set_hit_slop(NodeId /*element*/, Insets /*insets*/) {}
    /* 154 */ virtual std::optional<Insets> hit_slop_of(NodeId /*element*/) { return std::nullopt; }
    /* 155 */ virtual void set_drag_axis(NodeId /*element*/, gesture::DragAxis /*axis*/) {}
    /* 156 */ virtual void set_enabled(NodeId /*element*/, bool /*enabled*/) {}
    /* 157 */ virtual bool is_disabled(NodeId /*element*/) { return false; }
    /* 158 */ virtual std::optional<NativeSnapshot> control_snapshot(NodeId /*element*/) { return std::nullopt; }
    /* 159 */ virtual std::optional<NodeId> handler_ancestor(NodeId /*element*/, gesture::GestureKind /*kind*/) {
        return std::nullopt;
    }
    /* 160 */ virtual Point offset_in_ancestor(NodeId /*element*/, NodeId /*ancestor*/) { return {}; }
    // Scrolls the list to the row of an item, or to the start.
    /* 161 */ virtual void list_invoke(NodeId /*list*/, list::ListScroll /*request*/) {}
    // Selects the rows of these items.
    /* 162 */ virtual void list_update_ids(NodeId /*list*/, std::vector<std::uint64_t> /*items*/) {}
    /* 163 */ virtual void list_update_flag(NodeId /*list*/, bool /*flag*/) {}
    /* 164 */ virtual std::optional<std::shared_ptr<const list::ListSpec>> list_model_of(NodeId /*list*/) {
        return std::nullopt;
    }
    /* 165 */ virtual void install_tree_model(NodeId /*tree*/, AnyValue /*model*/) {}
    /* 166 */ virtual NodeId mount_tree_cell(NodeId /*tree*/, std::uint64_t /*row*/, CellBuilder /*builder*/) {
        return {};
    }
    /* 167 */ virtual void register_tree_row_cell(NodeId /*tree*/, std::uint64_t /*row*/, NodeId /*cell*/,
                                                  AnyValue /*handler*/) {}
    /* 168 */ virtual Size measure_tree_row_cell(NodeId /*tree*/, std::uint64_t /*row*/) { return {}; }
    /* 169 */ virtual void set_tree_row_cell_width(NodeId /*tree*/, std::uint64_t /*row*/, double /*width*/) {}
    /* 170 */ virtual void set_tree_row_cell_size(NodeId /*tree*/, std::uint64_t /*row*/, double /*width*/,
                                                  double /*height*/) {}
    /* 171 */ virtual std::optional<double> tree_row_cell_height(NodeId /*tree*/, std::uint64_t /*row*/) {
        return std::nullopt;
    }
    /* 172 */ virtual void invalidate_tree_row_cell(NodeId /*tree*/, std::uint64_t /*row*/) {}
    /* 173 */ virtual void tree_view_reload(NodeId /*tree*/) {}
    /* 174 */ virtual void tree_view_update_row(NodeId /*tree*/, std::uint64_t /*row*/, AnyValue /*data*/,
                                                bool /*expanded*/) {}
    /* 175 */ virtual void tree_view_set_items(NodeId /*tree*/, AnyValue /*items*/) {}
    /* 176 */ virtual void tree_view_update(NodeId /*tree*/, AnyValue /*data*/) {}
    /* 177 */ virtual std::optional<AnyValue> tree_model_of(NodeId /*tree*/) { return std::nullopt; }
    /* 178 */ virtual void enable_tap(NodeId /*element*/, Action /*handler*/) {}
    /* 179 */ virtual void enable_drop_target(NodeId /*element*/, AnyValue /*handler*/) {}
    /* 180 */ virtual void set_context_menu_handler(NodeId /*element*/, ContextMenuProvider /*handler*/) {}
    // The function builds the menu a click on the element's native button opens (the point is
    // none of the button's business: it is called with 0, 0).
    /* 181 */ virtual void set_button_action(NodeId /*element*/, ContextMenuProvider /*menu*/) {}
    /* 182 */ virtual std::optional<ContextMenuProvider> context_menu_handler_of(NodeId /*element*/) {
        return std::nullopt;
    }
    // The record given to `enable_drop_target` on this very element (ancestors are not searched).
    /* 183 */ virtual std::optional<AnyValue> drop_target_of(NodeId /*element*/) { return std::nullopt; }
    // Scrolls the nearest scrolling ancestor (a scroll view, or the list whose cell holds the
    // element) so that the element's frame shows; false when it has none or was never placed.
    /* 184 */ virtual bool scroll_reveal(NodeId /*element*/, bool /*animated*/) { return false; }
    // How the element's views move and fade from now on, and its descendants' that ask for none
    // of their own; none stops asking. Reduced motion overrides it.
    /* 185 */ virtual void set_transition(NodeId /*element*/, std::optional<qel_spec::Animation> /*animation*/) {}
    // While on, the keyboard focus stays among the element's controls, as in a dialog: Tab and
    // Shift+Tab go round them, and an Escape that none of them takes is handed to the element's
    // handlers as a key event.
    /* 186 */ virtual void set_modal_focus(NodeId /*element*/, bool /*on*/) {}
    // One probe per element that carries an element ID and has a native view, in node order.
    /* 187 */ virtual std::vector<AccessibilityProbe> accessibility_probes() { return {}; }
    // Whether the element shows on the screen now (see ScreenPresence); none when the toolkit has no
    // views to tell by.
    /* 188 */ virtual std::optional<ScreenPresence> screen_presence(NodeId /*element*/) { return std::nullopt; }
};

}  // namespace qel_core::tree
