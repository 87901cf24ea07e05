// Handlers, gestures, focus, identity, updates and queries of the recording tree.
#include <algorithm>

#include "qel/log.hpp"
#include "qel_core/environment/ambient.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_test/recording_tree.hpp"

namespace qel_test {

namespace {
constexpr std::size_t kMaxLinkDepth = 16;
}

qel_core::Rgba RecordingTree::role_color(qel_core::ThemeRole role) {
    if (role_colours) return role_colours(role);
    double level = dark == 1 ? 0.1 : 0.9;
    return qel_core::Rgba{level, level, level + static_cast<std::uint8_t>(role) / 100.0, 1};
}

void RecordingTree::add_event_handler(NodeId element, tree::EventHandler handler) {
    if (RecordedElement* recorded = live(element)) recorded->handlers.push_back(std::move(handler));
}

std::vector<tree::EventHandler> RecordingTree::event_handlers(NodeId element) {
    const RecordedElement* recorded = live(element);
    return recorded ? recorded->handlers : std::vector<tree::EventHandler>{};
}

std::optional<NodeId> RecordingTree::native_host(NodeId element) {
    NodeId at = element;
    for (std::size_t depth = 0; depth <= kMaxLinkDepth; ++depth) {
        const RecordedElement* recorded = live(at);
        if (recorded == nullptr) return std::nullopt;
        if (recorded->native) return at;
        if (recorded->children.size() != 1) return std::nullopt;
        at = recorded->children.front();
    }
    return std::nullopt;
}

std::vector<NodeId> RecordingTree::wrapper_ancestors(NodeId element) {
    std::vector<NodeId> wrappers;
    const RecordedElement* at = live(element);
    while (at != nullptr && at->parent && wrappers.size() < kMaxLinkDepth) {
        const RecordedElement* ancestor = live(*at->parent);
        if (ancestor == nullptr || ancestor->native || ancestor->children.size() != 1) break;
        wrappers.push_back(*at->parent);
        at = ancestor;
    }
    return wrappers;
}

bool RecordingTree::registered(NodeId id, qel_core::gesture::GestureKind kind) const {
    const RecordedElement* recorded = live(id);
    return recorded != nullptr && recorded->gestures.contains(kind);
}

std::optional<NodeId> RecordingTree::descendant_with(NodeId id, qel_core::gesture::GestureKind kind) const {
    const RecordedElement* recorded = live(id);
    if (recorded == nullptr) return std::nullopt;
    for (NodeId child : recorded->children) {
        if (registered(child, kind)) return child;
        if (std::optional<NodeId> found = descendant_with(child, kind)) return found;
    }
    return std::nullopt;
}

std::optional<NodeId> RecordingTree::gesture_target(NodeId element, qel_core::gesture::GestureKind kind) {
    if (live(element) == nullptr) return std::nullopt;
    for (std::optional<NodeId> at = element; at;) {
        if (registered(*at, kind)) return at;
        NodeId forwarded = *at;
        for (std::size_t depth = 0; depth < kMaxLinkDepth; ++depth) {
            const RecordedElement* recorded = live(forwarded);
            if (recorded == nullptr || !recorded->gesture_forward) break;
            forwarded = *recorded->gesture_forward;
            if (registered(forwarded, kind)) return forwarded;
        }
        const RecordedElement* recorded = live(*at);
        at = recorded ? recorded->parent : std::nullopt;
    }
    return descendant_with(element, kind);
}

std::optional<NodeId> RecordingTree::handler_ancestor(NodeId element, qel_core::gesture::GestureKind kind) {
    const RecordedElement* recorded = live(element);
    for (std::optional<NodeId> at = recorded ? recorded->parent : std::nullopt; at;) {
        if (registered(*at, kind)) return at;
        const RecordedElement* ancestor = live(*at);
        at = ancestor ? ancestor->parent : std::nullopt;
    }
    return std::nullopt;
}

void RecordingTree::forward_gestures(NodeId from, NodeId to) {
    if (from == to) return;
    if (RecordedElement* recorded = live(from)) recorded->gesture_forward = to;
}

void RecordingTree::pair_elements(NodeId element, NodeId partner) {
    RecordedElement* recorded = live(element);
    if (recorded == nullptr) return;
    recorded->partner = partner;
    forward_gestures(partner, element);
}

NodeId RecordingTree::paired_element(NodeId element) {
    const RecordedElement* recorded = live(element);
    if (recorded != nullptr && recorded->partner && live(*recorded->partner) != nullptr) return *recorded->partner;
    return element;
}

void RecordingTree::enable_gesture(NodeId element, qel_core::gesture::GestureKind kind, bool) {
    RecordedElement* recorded = live(element);
    if (recorded == nullptr) return;
    recorded->gestures.insert(kind);
    if (!native_host(element)) {
        QEL_LOG_WARN("qel_core::tree",
                     "enable_gesture({}) found no native view under the target node — the gesture will not fire "
                     "natively (attach it to a piece with a native handle)",
                     static_cast<int>(kind));
    }
}

void RecordingTree::add_mounted_id(std::string_view id) {
    std::string declared(qel_core::element_id::base_id(id));
    if (std::find(mounted_ids_.begin(), mounted_ids_.end(), declared) == mounted_ids_.end()) {
        mounted_ids_.push_back(std::move(declared));
    }
}

void RecordingTree::set_element_id(NodeId element, std::string id) {
    RecordedElement* recorded = live(element);
    if (recorded == nullptr) return;
    add_mounted_id(id);
    recorded->accessibility.identifier = id;
    recorded->element_id = std::move(id);
}

void RecordingTree::set_menu_bar(std::vector<qel_core::menu::MenuItem> menus) {
    qel_core::menu::collect_item_ids(menus, [&](std::string_view id) { add_mounted_id(id); });
    menu_bar = std::move(menus);
    ++menu_bar_calls;
}

void RecordingTree::set_context_menu(NodeId element, std::vector<qel_core::menu::MenuItem> menu) {
    RecordedElement* recorded = live(element);
    if (recorded == nullptr) return;
    qel_core::menu::collect_item_ids(menu, [&](std::string_view id) { add_mounted_id(id); });
    recorded->context_menu = std::move(menu);
}

bool RecordingTree::set_header_items(NodeId window, std::vector<qel_spec::toolbar::ToolbarOp> ops) {
    header_item_calls.emplace_back(window, ops);
    if (live(window) == nullptr || windows_without_bar.contains(window)) return false;
    std::vector<qel_spec::toolbar::ToolbarItem>& bar = header_bars[window];
    for (qel_spec::toolbar::ToolbarOp& op : ops) {
        if (auto* remove = std::get_if<qel_spec::toolbar::ToolbarOp::Remove>(&op.op)) {
            qel_spec::toolbar::remove_item(bar, remove->item.id);
        } else if (auto* insert = std::get_if<qel_spec::toolbar::ToolbarOp::Insert>(&op.op)) {
            add_mounted_id(insert->item.id);
            qel_spec::toolbar::insert_item(bar, insert->index, std::move(insert->item));
        }
    }
    return true;
}

bool RecordingTree::toggle_sidebar(NodeId element) {
    toggled_sidebars.push_back(element);
    return live(element) != nullptr && live(element)->kind == "qel.split";
}

bool RecordingTree::update_toolbar(NodeId window, qel_spec::toolbar::ToolbarItemUpdate update) {
    toolbar_item_updates.emplace_back(window, update);
    if (live(window) == nullptr || windows_without_bar.contains(window)) return false;
    qel_spec::toolbar::apply_update_to_items(header_bars[window], update);
    return true;
}

void RecordingTree::set_context_menu_handler(NodeId element, tree::ContextMenuProvider handler) {
    if (RecordedElement* recorded = live(element)) recorded->context_menu_provider = std::move(handler);
}

std::optional<tree::ContextMenuProvider> RecordingTree::context_menu_handler_of(NodeId element) {
    for (std::optional<NodeId> at = element; at;) {
        const RecordedElement* recorded = live(*at);
        if (recorded == nullptr) return std::nullopt;
        if (recorded->context_menu_provider) return recorded->context_menu_provider;
        at = recorded->parent;
    }
    return std::nullopt;
}

void RecordingTree::enable_drop_target(NodeId element, AnyValue handler) {
    if (RecordedElement* recorded = live(element)) recorded->drop_target = std::move(handler);
}

std::optional<AnyValue> RecordingTree::drop_target_of(NodeId element) {
    const RecordedElement* recorded = live(element);
    if (recorded == nullptr) return std::nullopt;
    return recorded->drop_target;
}

void RecordingTree::set_layout_hints(NodeId element, std::uint64_t packed) {
    RecordedElement* recorded = live(element);
    if (recorded == nullptr) return;
    qel_core::layout::apply_packed_hints(recorded->hints, packed);
}

void RecordingTree::copy_hint(NodeId element, NodeId source) {
    RecordedElement* recorded = live(element);
    if (recorded == nullptr) return;
    const RecordedElement* from = live(source);
    recorded->hints.flush = from != nullptr && from->hints.flush;
}

void RecordingTree::set_tooltip(NodeId element, std::string text) {
    if (RecordedElement* recorded = live(element)) {
        recorded->tooltip = text.empty() ? std::nullopt : std::optional<std::string>(std::move(text));
    }
}

void RecordingTree::set_accessibility(NodeId element, qel_core::Accessibility record) {
    if (RecordedElement* recorded = live(element)) recorded->accessibility.merge(record);
}

void RecordingTree::announce(std::string text, tree::AnnouncePriority) { announcements.push_back(std::move(text)); }

void RecordingTree::set_focusable(NodeId element, bool focusable) {
    if (!native_host(element)) {
        QEL_LOG_WARN("qel_core::tree",
                     "set_focusable found no native view under the target node — the piece will not join the focus "
                     "order");
        return;
    }
    live(*native_host(element))->focusable = focusable;
}

void RecordingTree::set_modal_focus(NodeId element, bool on) {
    if (RecordedElement* recorded = live(element)) recorded->modal_focus = on;
}

void RecordingTree::set_focused(NodeId element, bool focused) {
    RecordedElement* recorded = live(element);
    if (recorded == nullptr) return;
    recorded->focused = focused;
    for (NodeId wrapper : wrapper_ancestors(element)) live(wrapper)->focused = focused;
    NodeId at = element;
    for (std::size_t depth = 0; depth < kMaxLinkDepth; ++depth) {
        const RecordedElement* current = live(at);
        if (current == nullptr || current->children.size() != 1) break;
        at = current->children.front();
        live(at)->focused = focused;
    }
    qel_core::tree::TreeState& state = qel_core::tree::TreeState::get();
    if (focused) {
        state.focused = element;
    } else if (state.focused == element) {
        state.focused = NodeId{};
    }
}

void RecordingTree::set_selected_index(NodeId element, bool present, std::int64_t index) {
    if (RecordedElement* recorded = live(element)) recorded->selected_index = present ? index : -1;
}

void RecordingTree::set_items_and_value(NodeId element, std::vector<std::string> items, double value) {
    if (RecordedElement* recorded = live(element)) {
        recorded->items = std::move(items);
        recorded->value = value;
    }
}

void RecordingTree::update_props(NodeId element, AnyValue update, bool needs_layout) {
    RecordedElement* recorded = live(element);
    if (recorded == nullptr) return;
    // An element inside a disabled subtree stays disabled whatever its own updates say.
    if (qel_core::tree::update_enables(update) && is_disabled(element)) {
        if (std::optional<AnyValue> disabling = qel_core::tree::enabled_update_for_kind(recorded->kind, false)) {
            update = std::move(*disabling);
        }
    }
    if (!recorded->props.has_value() || update.type() == recorded->props.type()) recorded->props = update;
    recorded->updates.push_back(std::move(update));
    if (needs_layout) {
        mark_needs_layout(element);
        tree_dirty = true;
    }
}

void RecordingTree::set_draw_commands(NodeId element, AnyValue commands) {
    if (RecordedElement* recorded = live(element)) {
        recorded->draw_commands = std::move(commands);
        ++recorded->draw_count;
    }
}

void RecordingTree::set_selectable(NodeId element, bool selectable) {
    if (RecordedElement* recorded = live(element)) recorded->selectable = selectable;
}

void RecordingTree::set_layout_direction(NodeId element, tree::LayoutDirection direction) {
    if (RecordedElement* recorded = live(element)) recorded->direction = direction;
}

// The nearest direction set on the element or an ancestor, else the app's.
bool RecordingTree::is_right_to_left(NodeId element) {
    for (const RecordedElement* at = live(element); at != nullptr; at = at->parent ? live(*at->parent) : nullptr) {
        if (at->direction != tree::LayoutDirection::Inherit) return at->direction == tree::LayoutDirection::RightToLeft;
    }
    return qel_core::layout_is_rtl();
}

double RecordingTree::text_scale_factor(const qel_core::TextStyle&) {
    if (!scale_factor || !(*scale_factor > 0) || *scale_factor == std::numeric_limits<double>::infinity()) return 1.0;
    return *scale_factor;
}

void RecordingTree::set_secure_text(NodeId element, tree::TextFieldOptions options) {
    if (RecordedElement* recorded = live(element)) recorded->text_field_options = options;
}

void RecordingTree::mark_tweaked(NodeId element) {
    if (RecordedElement* recorded = live(element)) recorded->tweaked = true;
}

std::size_t RecordingTree::child_count(NodeId element) {
    const RecordedElement* recorded = live(element);
    return recorded ? recorded->children.size() : 0;
}

std::optional<NodeId> RecordingTree::first_child(NodeId element) {
    const RecordedElement* recorded = live(element);
    if (recorded == nullptr || recorded->children.empty()) return std::nullopt;
    return recorded->children.front();
}

std::optional<NodeId> RecordingTree::parent_of(NodeId element) {
    const RecordedElement* recorded = live(element);
    return recorded ? recorded->parent : std::nullopt;
}

std::optional<std::string> RecordingTree::kind_of(NodeId element) {
    const RecordedElement* recorded = live(element);
    return recorded ? std::optional<std::string>(recorded->kind) : std::nullopt;
}

std::optional<std::string> RecordingTree::element_id(NodeId element) {
    const RecordedElement* recorded = live(element);
    return recorded ? recorded->element_id : std::nullopt;
}

std::optional<qel_core::layout::Rect> RecordingTree::element_frame(NodeId element) {
    const RecordedElement* recorded = live(element);
    return recorded ? recorded->frame : std::nullopt;
}

std::optional<tree::NativeSnapshot> RecordingTree::native_snapshot(NodeId element) {
    const RecordedElement* recorded = live(element);
    if (recorded == nullptr || !recorded->native) return std::nullopt;
    tree::NativeSnapshot snapshot;
    snapshot.enabled = recorded->own_enabled && !is_disabled(element);
    snapshot.visible = recorded->visible;
    if (!recorded->items.empty() || recorded->selected_index) snapshot.number = recorded->value;
    return snapshot;
}

void RecordingTree::set_own_enabled(NodeId id, bool enabled) {
    if (RecordedElement* recorded = live(id)) recorded->own_enabled = enabled;
}

std::optional<tree::NativeSnapshot> RecordingTree::control_snapshot(NodeId element) {
    const RecordedElement* recorded = live(element);
    if (recorded == nullptr) return std::nullopt;
    std::optional<tree::NativeSnapshot> snapshot;
    if (auto shown = control_states.find(element.to_u64()); shown != control_states.end()) {
        snapshot = shown->second;
    } else {
        snapshot = native_snapshot(element);
    }
    // The role comes from what the test says the toolkit exposes for the element's id.
    if (snapshot && !snapshot->role && recorded->element_id) {
        if (auto native = native_accessibility.find(*recorded->element_id); native != native_accessibility.end()) {
            snapshot->role = native->second.role;
        }
    }
    return snapshot;
}

std::optional<tree::AccessibilitySnapshot> RecordingTree::accessibility_snapshot(NodeId element) {
    const RecordedElement* recorded = live(element);
    if (recorded == nullptr) return std::nullopt;
    const qel_core::Accessibility& record = recorded->accessibility;
    if (!record.label && !record.value && !record.hint) return std::nullopt;
    return tree::AccessibilitySnapshot{record.label, record.value, record.hint};
}

std::optional<tree::ViewBounds> RecordingTree::view_bounds(NodeId element) {
    if (live(element) == nullptr) return std::nullopt;
    auto shown = displayed.find(element.to_u64());
    if (shown == displayed.end()) return std::nullopt;
    return shown->second;
}

std::optional<tree::ScreenPresence> RecordingTree::screen_presence(NodeId element) {
    if (live(element) == nullptr) return std::nullopt;
    auto seen = presences.find(element.to_u64());
    if (seen == presences.end()) return std::nullopt;
    return seen->second;
}

std::vector<tree::AccessibilityProbe> RecordingTree::accessibility_probes() {
    std::vector<tree::AccessibilityProbe> probes;
    for (NodeId id : all_elements()) {
        const RecordedElement* recorded = live(id);
        if (recorded == nullptr || !recorded->native || !recorded->element_id) continue;
        tree::AccessibilityProbe probe;
        probe.element_id = *recorded->element_id;
        const qel_core::Accessibility& record = recorded->accessibility;
        probe.declared = tree::AccessibleFacts{record.identifier, record.role_kind, record.role_level,
                                               record.label,      record.value,     record.hint};
        if (auto native = native_accessibility.find(probe.element_id); native != native_accessibility.end()) {
            probe.native = native->second;
            probe.available = true;
        }
        probe.visibility = recorded->visible ? tree::Visibility::Drawn : tree::Visibility::Hidden;
        probes.push_back(std::move(probe));
    }
    return probes;
}

std::vector<NodeId> RecordingTree::all_elements() {
    std::vector<NodeId> ids;
    for (std::uint32_t index = 0; index < slots_.size(); ++index) {
        if (slots_[index].alive) ids.push_back(NodeId{slots_[index].version, index});
    }
    return ids;
}

std::optional<NodeId> RecordingTree::find_by_id(std::string id) {
    std::optional<NodeId> root = root_node();
    if (!root) return std::nullopt;
    std::vector<NodeId> pending{*root};
    while (!pending.empty()) {
        NodeId at = pending.back();
        pending.pop_back();
        const RecordedElement* recorded = live(at);
        if (recorded == nullptr) continue;
        if (recorded->element_id == id) return at;
        pending.insert(pending.end(), recorded->children.rbegin(), recorded->children.rend());
    }
    return std::nullopt;
}

std::optional<qel_core::TextMetrics> RecordingTree::measure_text(const std::string& text,
                                                                 const qel_core::TextStyle& style, double size) {
    ++measure_calls;
    if (!text_measurer) return std::nullopt;
    return text_measurer(text, style, size);
}

qel_core::tree::Support RecordingTree::supports(std::uint8_t feature) {
    using qel_core::tree::Support;
    if (feature > 103) return Support::NotOffered;
    auto found = support_table.find(feature);
    return found == support_table.end() ? Support::NotOffered : found->second;
}

void RecordingTree::set_visible(NodeId element, bool visible) {
    RecordedElement* recorded = live(element);
    if (recorded == nullptr) return;
    if (recorded->native) {
        recorded->visible = visible;
        return;
    }
    for (NodeId child : std::vector<NodeId>(recorded->children)) set_visible(child, visible);
}

void RecordingTree::set_enabled(NodeId element, bool enabled) {
    if (live(element) == nullptr) return;
    bool changed = enabled ? disabled_.erase(element) > 0 : disabled_.insert(element).second;
    if (!changed) return;
    std::vector<NodeId> pending{element};
    while (!pending.empty()) {
        RecordedElement* recorded = live(pending.back());
        pending.pop_back();
        if (recorded == nullptr) continue;
        if (recorded->native) recorded->sensitive = enabled;
        pending.insert(pending.end(), recorded->children.begin(), recorded->children.end());
    }
}

bool RecordingTree::is_disabled(NodeId element) {
    for (std::optional<NodeId> at = element; at;) {
        const RecordedElement* recorded = live(*at);
        if (recorded == nullptr) return false;
        if (disabled_.contains(*at)) return true;
        at = recorded->parent;
    }
    return false;
}

}  // namespace qel_test
