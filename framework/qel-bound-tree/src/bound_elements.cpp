// Element creation with its summary, identity and focus, handlers, gestures and links, enabled
// state and input bindings, menus, and the services the tree passes through to the backend.

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>
#include <variant>

#include "bound_store.hpp"
#include "qel/log.hpp"
#include "qel_core/environment/ambient.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/input/gesture.hpp"
#include "qel_core/menu/item.hpp"
#include "qel_core/present/present.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_pieces/inputs.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_pieces/list_item.hpp"
#include "qel_pieces/nav.hpp"
#include "qel_pieces/picker.hpp"
#include "qel_pieces/search.hpp"
#include "qel_toolkit_gtk/a11y.hpp"
#include "qel_toolkit_gtk/animation.hpp"
#include "qel_toolkit_gtk/app.hpp"
#include "qel_toolkit_gtk/builder.hpp"
#include "qel_toolkit_gtk/canvas.hpp"
#include "qel_toolkit_gtk/children.hpp"
#include "qel_toolkit_gtk/input.hpp"
#include "qel_toolkit_gtk/measure.hpp"
#include "qel_toolkit_gtk/menus.hpp"
#include "qel_toolkit_gtk/presentations.hpp"
#include "qel_toolkit_gtk/services.hpp"
#include "qel_toolkit_gtk/setters.hpp"
#include "qel_toolkit_gtk/structure.hpp"
#include "qel_toolkit_gtk/style.hpp"
#include "qel_toolkit_gtk/transfer.hpp"
#include "qel_toolkit_gtk/updates.hpp"
#include "qel_toolkit_gtk/widgets.hpp"

namespace qel_core::tree {

namespace {

namespace leaves = qel_pieces::leaves;

// What automation reads of an element, taken from the props it was created with.
void take_summary(Node& node, const AnyValue& props) {
    if (const auto* label = props.get_if<leaves::LabelProps>()) {
        node.text = label->text;
        node.value_summary = label->style;
    } else if (const auto* button = props.get_if<leaves::ButtonProps>()) {
        node.text = button->title;
        node.enabled = button->enabled;
        node.active = button->selected;
    } else if (const auto* toggle = props.get_if<leaves::ToggleProps>()) {
        node.active = toggle->on;
        node.enabled = toggle->enabled;
    } else if (const auto* slider = props.get_if<leaves::SliderProps>()) {
        node.value = slider->value;
        node.enabled = slider->enabled;
    } else if (const auto* field = props.get_if<leaves::TextFieldProps>()) {
        node.text = field->text;
        node.enabled = field->enabled;
    } else if (const auto* progress = props.get_if<leaves::ProgressProps>()) {
        node.value = progress->has_value ? progress->value : 0;
        // Without a fraction the progress is indeterminate: it reads as running.
        node.active = !progress->has_value;
    } else if (const auto* picker = props.get_if<qel_pieces::inputs::PickerProps>()) {
        node.options = picker->labels;
        node.selected_index = picker->selected;
        node.value = static_cast<double>(picker->selected);
        const bool in_range =
            picker->selected >= 0 && static_cast<std::size_t>(picker->selected) < picker->labels.size();
        node.text = in_range ? picker->labels[static_cast<std::size_t>(picker->selected)] : std::string();
        node.enabled = picker->enabled;
    } else if (const std::string* leading = props.leading_text()) {
        // Any other element led by a text reads back as that text: a list row or a settings row
        // its title, a search field or a text area what it holds, a page its title.
        node.text = *leading;
    }
}

// Keeps what automation reads current when an element changes after it was built; a change of a
// type the element's kind does not know leaves the summary as it was.
void refresh_summary(Node& node, const AnyValue& update) {
    namespace inputs = qel_pieces::inputs;
    if (const auto* label = update.get_if<leaves::LabelUpdate>()) {
        if (const auto* plain = std::get_if<leaves::LabelUpdate::TextOnly>(&label->change)) {
            node.text = plain->text;
        } else if (const auto* styled = std::get_if<leaves::LabelUpdate::TextAndRuns>(&label->change)) {
            node.text = styled->text;
        } else if (const auto* style = std::get_if<leaves::LabelUpdate::Style>(&label->change)) {
            node.value_summary = style->style;
        }
    } else if (const auto* button = update.get_if<leaves::ButtonUpdate>()) {
        std::visit(
            [&](const auto& change) {
                using T = std::decay_t<decltype(change)>;
                if constexpr (std::is_same_v<T, leaves::ButtonUpdate::Title> ||
                              std::is_same_v<T, leaves::ButtonUpdate::TitleAndIcon>) {
                    node.text = change.title;
                } else if constexpr (std::is_same_v<T, leaves::ButtonUpdate::Enabled>) {
                    node.enabled = change.enabled;
                } else if constexpr (std::is_same_v<T, leaves::ButtonUpdate::Selected>) {
                    node.active = change.selected;
                }
            },
            button->change);
    } else if (const auto* enabled = update.get_if<leaves::EnabledUpdate>()) {
        node.enabled = enabled->enabled;
    } else if (const auto* input = update.get_if<leaves::InputUpdate>()) {
        if (const bool* on = std::get_if<bool>(&input->value); on && node.kind == "qel.toggle") {
            node.active = *on;
        } else if (const double* value = std::get_if<double>(&input->value); value && node.kind == "qel.slider") {
            node.value = *value;
        } else if (const auto* text = std::get_if<std::string>(&input->value); text && node.kind == "qel.text_field") {
            node.text = *text;
        }
    } else if (const auto* typed = update.get_if<TextFieldTextUpdate>()) {
        node.text = typed->text;
    } else if (const auto* area = update.get_if<TextAreaTextUpdate>()) {
        node.text = area->text;
    } else if (const auto* progress = update.get_if<leaves::ProgressUpdate>()) {
        if (const auto* fraction = std::get_if<leaves::ProgressUpdate::Value>(&progress->change)) {
            node.value = fraction->value;
            node.active = false;
        }
    } else if (const auto* picker = update.get_if<inputs::PickerUpdate>()) {
        if (const auto* selected = std::get_if<inputs::PickerUpdate::Selected>(&picker->change)) {
            node.selected_index = selected->index;
            node.value = static_cast<double>(selected->index);
        } else if (const auto* on = std::get_if<inputs::PickerUpdate::Enabled>(&picker->change)) {
            node.enabled = on->enabled;
        } else if (const auto* labels = std::get_if<inputs::PickerUpdate::Labels>(&picker->change)) {
            node.options = labels->labels;
        }
        const auto shown = static_cast<std::size_t>(std::max<std::int64_t>(node.selected_index.value_or(0), 0));
        node.text = shown < node.options.size() ? node.options[shown] : std::string();
    } else if (const auto* item = update.get_if<leaves::ListItemUpdate>()) {
        if (const auto* title = std::get_if<leaves::ListItemUpdate::Title>(&item->change)) node.text = title->title;
    } else if (const auto* search = update.get_if<qel_pieces::nav::SearchUpdate>()) {
        if (const auto* text = std::get_if<qel_pieces::nav::SearchUpdate::SetText>(&search->value)) {
            node.text = text->text;
        }
    } else if (const auto* title = update.get_if<qel_toolkit_gtk::NavTitleUpdate>()) {
        node.text = title->title;
    } else if (const auto* menu = update.get_if<qel_toolkit_gtk::NavMenuUpdate>()) {
        if (menu->variant == qel_toolkit_gtk::NavMenuUpdate::Variant::Select) {
            node.selected_index = menu->selected ? static_cast<std::int64_t>(*menu->selected) : -1;
            node.value = static_cast<double>(*node.selected_index);
        }
    } else if (const std::string* leading = update.leading_text()) {
        // Any other change that brings a new leading text: a settings row's new title, a colour
        // row's new record. The element reads back as it did at creation, with the new text.
        node.text = *leading;
    }
}

std::string gesture_name(gesture::GestureKind kind) {
    static constexpr const char* kNames[] = {"Tap",  "LongPress", "DoubleTap", "Press",  "Touches",
                                             "Drag", "Hover",     "Pinch",     "Rotate", "Pan"};
    const auto index = static_cast<std::size_t>(kind);
    return index < std::size(kNames) ? kNames[index] : std::to_string(index);
}

bool registered_kind(const BoundTree::Store& s, NodeId id, gesture::GestureKind kind) {
    auto found = s.gestures.find(id);
    return found != s.gestures.end() &&
           std::find(found->second.begin(), found->second.end(), kind) != found->second.end();
}

// Gives the view its tooltip again. GTK makes a tooltip the view's accessible description: the
// hint of the element's record, where it has one, stays the description.
void show_tooltip(const Node& node, GtkWidget* view) {
    qel_toolkit_gtk::set_tooltip(view, node.tooltip.value_or(std::string()));
    if (node.accessibility.hint) {
        qel_toolkit_gtk::AccessibilityProps hint;
        hint.description = node.accessibility.hint;
        qel_toolkit_gtk::apply_accessibility(view, hint);
    }
}

// Hands the node's accessibility record to what reads it: a canvas's text, and the view.
void apply_record(Node& node) {
    if (node.kind == "qel.canvas") {
        if (node.accessibility.hint) {
            node.text = node.accessibility.hint;
        } else if (node.accessibility.label) {
            node.text = node.accessibility.label;
        }
    }
    if (!node.view) return;
    qel::ObjectRef view = node.view;
    qel_toolkit_gtk::apply_accessibility(view.as<GtkWidget>(),
                                         qel_toolkit_gtk::accessibility_props_of(node.accessibility));
    // A tooltip given earlier stays.
    if (node.tooltip_set) show_tooltip(node, view.as<GtkWidget>());
}

}  // namespace

// --- creation ----------------------------------------------------------------------------------

NodeId BoundTree::create_element(std::string kind, AnyValue props, layout::LayoutHandle layout,
                                 Accessibility accessibility, bool native, bool layout_boundary,
                                 qel_reactive::OwnerKey owner, layout::LayoutHints hints) {
    Store& s = *store_;
    Node node;
    node.kind = std::move(kind);
    node.layout = std::move(layout);
    node.hints = hints;
    node.owner = owner;
    node.layout_boundary = layout_boundary;
    node.accessibility = std::move(accessibility);
    take_summary(node, props);
    const NodeId id = s.insert(std::move(node));
    if (native) {
        const std::string built_kind = s.expect(id).kind;
        qel::ObjectRef view = qel_toolkit_gtk::build_view(s.toolkit, built_kind, props, id);
        s.expect(id).view = std::move(view);
    }
    // The record the element is made with reaches its view now, before the view joins a window:
    // GTK takes a role only until then.
    if (s.expect(id).accessibility != Accessibility{}) apply_record(s.expect(id));
    return id;
}

// --- identity, summary and focus ---------------------------------------------------------------

void BoundTree::set_element_id(NodeId element, std::string id) {
    Store& s = *store_;
    Node* node = s.live_node(element);
    if (node == nullptr) return;
    s.add_known_id(id);
    node->accessibility.identifier = id;
    node->element_id = std::move(id);
    if (!node->view) return;
    // A view built before its id was given takes it now: assistive technology and automation read
    // the id from the view, and applying the record may replace a tooltip given earlier.
    qel::ObjectRef view = node->view;
    qel_toolkit_gtk::apply_accessibility(view.as<GtkWidget>(),
                                         qel_toolkit_gtk::accessibility_props_of(node->accessibility));
    if (node->tooltip_set) show_tooltip(*node, view.as<GtkWidget>());
}

std::vector<std::string> BoundTree::mounted_ids() { return store_->known_ids; }

void BoundTree::set_layout_hints(NodeId element, std::uint64_t packed) {
    Node* node = store_->live_node(element);
    if (node == nullptr) return;
    qel_core::layout::apply_packed_hints(node->hints, packed);
}

void BoundTree::copy_hint(NodeId element, NodeId source) {
    Node* node = store_->live_node(element);
    if (node == nullptr) return;
    const Node* from = store_->live_node(source);
    node->hints.flush = from != nullptr && from->hints.flush;
}

void BoundTree::set_tooltip(NodeId element, std::string text) {
    Store& s = *store_;
    std::optional<NodeId> owner = s.view_node(element);
    if (!owner) return;
    Node& node = s.expect(*owner);
    node.tooltip_set = true;
    node.tooltip = text.empty() ? std::nullopt : std::optional<std::string>(std::move(text));
    if (GtkWidget* view = widget_of(node)) show_tooltip(node, view);
}

void BoundTree::set_accessibility(NodeId element, Accessibility record) {
    Node* node = store_->live_node(element);
    if (node == nullptr) return;
    node->accessibility.merge(record);
    apply_record(*node);
}

void BoundTree::set_focusable(NodeId element, bool focusable) {
    Store& s = *store_;
    std::optional<NodeId> owner = s.view_node(element);
    if (!owner) {
        QEL_LOG_WARN("qel_core::tree",
                     "set_focusable found no native view under the target node — the piece will not join the focus "
                     "order");
        return;
    }
    Node& node = s.expect(*owner);
    node.focusable = focusable;
    // The toolkit equips the view as a focus stop: it hears keys, reports gaining and losing the
    // focus (so the tree knows which element holds it), takes the focus when pressed, and wears the
    // focus ring. Setting the flags alone made a stop that Tab reached but nothing saw.
    qel_toolkit_gtk::set_focusable(widget_of(node), packed(*owner), focusable);
}

void BoundTree::set_focused(NodeId element, bool focused) {
    Store& s = *store_;
    Node* node = s.live_node(element);
    if (node == nullptr) return;
    node->focused = focused;
    for (NodeId wrapper : s.wrapper_chain(element)) s.expect(wrapper).focused = focused;
    NodeId at = element;
    for (std::size_t step = 0; step < 16; ++step) {
        const Node* current = s.live_node(at);
        if (current == nullptr || current->children.size() != 1) break;
        if (step > 0 && current->view) break;
        at = current->children.front();
        Node* next = s.live_node(at);
        if (next == nullptr) break;
        next->focused = focused;
        if (next->view) break;
    }
    TreeState& state = TreeState::get();
    if (focused) {
        state.focused = element;
    } else if (state.focused == element) {
        state.focused = NodeId{};
    }
}

void BoundTree::set_selected_index(NodeId element, bool present, std::int64_t index) {
    if (Node* node = store_->live_node(element)) {
        node->selected_index = present ? index : -1;
        node->value = static_cast<double>(*node->selected_index);
    }
}

void BoundTree::set_items_and_value(NodeId element, std::vector<std::string> items, double value) {
    if (Node* node = store_->live_node(element)) {
        node->options = std::move(items);
        node->value = value;
    }
}

void BoundTree::update_props(NodeId element, AnyValue update, bool needs_layout) {
    Store& s = *store_;
    Node* node = s.live_node(element);
    if (node == nullptr) return;
    refresh_summary(*node, update);
    if (node->view) {
        // An element inside a disabled subtree stays disabled whatever its own updates say.
        if (update_enables(update) && s.disabled_through(element)) {
            if (std::optional<AnyValue> disabling = enabled_update_for_kind(node->kind, false)) {
                update = std::move(*disabling);
            }
        }
        qel::ObjectRef view = node->view;
        const std::string kind = node->kind;
        qel_toolkit_gtk::update_view(s.toolkit, view.as<GtkWidget>(), kind, update, s.effective_transition(element));
        node = s.live_node(element);
        if (node != nullptr && kind == "qel.button" && node->tooltip_set) show_tooltip(*node, view.as<GtkWidget>());
    }
    if (needs_layout) s.invalidate_up(element);
}

void BoundTree::set_draw_commands(NodeId element, AnyValue commands) {
    const Node* node = store_->live_node(element);
    if (node == nullptr || !node->view) return;
    if (const auto* list = commands.get_if<qel_pieces::canvas::DrawCommands>()) {
        qel::ObjectRef view = node->view;
        qel_toolkit_gtk::set_canvas_commands(view.as<GtkWidget>(), *list);
    }
}

Subscription BoundTree::add_frame_callback(NodeId element, FrameCallback callback) {
    const Node* node = store_->live_node(element);
    if (node == nullptr || !node->view) return {};
    qel::ObjectRef view = node->view;
    return qel_toolkit_gtk::add_frame_callback(view.as<GtkWidget>(), std::move(callback));
}

void BoundTree::set_selectable(NodeId element, bool selectable) {
    Node* node = store_->live_node(element);
    if (node == nullptr) return;
    node->selectable = selectable;
    if (node->view) qel_toolkit_gtk::set_label_selectable(widget_of(*node), selectable);
}

// --- transitions -------------------------------------------------------------------------------

std::optional<qel_spec::Animation> BoundTree::Store::effective_transition(NodeId id) const {
    if (transition_count == 0 || reduce_motion_now()) return std::nullopt;
    for (NodeId at = id; const Node* node = live_node(at); at = node->parent) {
        if (node->transition) return node->transition;
        if (node->parent == at) break;
    }
    return std::nullopt;
}

void BoundTree::set_transition(NodeId element, std::optional<qel_spec::Animation> animation) {
    Store& s = *store_;
    Node* node = s.live_node(element);
    if (node == nullptr) return;
    if (node->transition && !animation && s.transition_count > 0) --s.transition_count;
    if (!node->transition && animation) ++s.transition_count;
    node->transition = std::move(animation);
}

// --- layout direction --------------------------------------------------------------------------

bool BoundTree::Store::right_to_left(NodeId id) const {
    if (direction_overrides == 0) return layout_is_rtl();
    NodeId at = id;
    while (const Node* node = live_node(at)) {
        if (node->direction) return *node->direction == LayoutDirection::RightToLeft;
        NodeId up = node->parent;
        if (up == kNoParent) {
            std::optional<NodeId> shown_by = cell_container(at);
            if (!shown_by) break;
            up = *shown_by;
        }
        if (up == at) break;
        at = up;
    }
    return layout_is_rtl();
}

void BoundTree::Store::apply_direction(NodeId id, bool rtl) {
    Node* node = live_node(id);
    const std::uint8_t direction = rtl ? 1 : 0;
    if (node == nullptr || !node->view || node->applied_direction == direction) return;
    node->applied_direction = direction;
    qel::ObjectRef view = node->view;
    qel_toolkit_gtk::apply_direction(view.as<GtkWidget>(), node->kind, direction);
}

void BoundTree::set_layout_direction(NodeId element, LayoutDirection direction) {
    Store& s = *store_;
    Node* node = s.live_node(element);
    if (node == nullptr) return;
    if (direction == LayoutDirection::Inherit) {
        if (!node->direction) return;
        node->direction.reset();
        --s.direction_overrides;
    } else {
        if (node->direction == direction) return;
        if (!node->direction) ++s.direction_overrides;
        node->direction = direction;
    }
    // The subtree, with the cells its lists and trees show, takes the direction it now lays out in.
    std::vector<NodeId> pending{element};
    while (!pending.empty()) {
        const NodeId at = pending.back();
        pending.pop_back();
        const Node* current = s.live_node(at);
        if (current == nullptr) continue;
        pending.insert(pending.end(), current->children.begin(), current->children.end());
        if (auto list = s.lists.find(at); list != s.lists.end()) {
            for (const auto& [key, cell] : list->second.cells) pending.push_back(cell.root);
        }
        if (auto tree = s.trees.find(at); tree != s.trees.end()) {
            for (const auto& [row, cell] : tree->second.cells) pending.push_back(cell.root);
        }
        s.apply_direction(at, s.right_to_left(at));
    }
    s.invalidate_up(element);
    s.invalidate_subtree(element);
}

bool BoundTree::is_right_to_left(NodeId element) { return store_->right_to_left(element); }

void BoundTree::set_secure_text(NodeId element, TextFieldOptions options) {
    Node* node = store_->live_node(element);
    if (node == nullptr) return;
    node->text_field_options = options;
    if (!node->view) return;
    qel_toolkit_gtk::EntryOptions entry;
    entry.has_maximum = options.max_length.has_value();
    entry.maximum = options.max_length.value_or(0);
    entry.secure = options.secure;
    entry.read_only = options.read_only;
    entry.keyboard = options.content_kind;
    qel_toolkit_gtk::configure_entry(widget_of(*node), entry);
}

void BoundTree::set_cursor(NodeId element, std::string cursor) {
    Store& s = *store_;
    if (std::optional<NodeId> owner = s.view_node(element)) {
        qel_toolkit_gtk::input::set_cursor(widget_of(s.expect(*owner)), cursor);
    }
}

void BoundTree::mark_tweaked(NodeId element) {
    if (Node* node = store_->live_node(element)) node->tweaked = true;
}

// --- handlers, gestures and links --------------------------------------------------------------

void BoundTree::add_event_handler(NodeId element, EventHandler handler) {
    if (store_->live_node(element) == nullptr) return;
    store_->handlers[element].push_back(std::move(handler));
}

std::vector<EventHandler> BoundTree::event_handlers(NodeId element) {
    if (store_->live_node(element) == nullptr) return {};
    auto found = store_->handlers.find(element);
    return found == store_->handlers.end() ? std::vector<EventHandler>{} : found->second;
}

std::optional<NodeId> BoundTree::native_host(NodeId element) { return store_->view_node(element); }

std::vector<NodeId> BoundTree::wrapper_ancestors(NodeId element) { return store_->wrapper_chain(element); }

std::optional<NodeId> BoundTree::gesture_target(NodeId element, gesture::GestureKind kind) {
    Store& s = *store_;
    if (s.live_node(element) == nullptr) return std::nullopt;
    if (registered_kind(s, element, kind)) return element;
    NodeId last = element;
    if (auto forward = s.event_forwards.find(element); forward != s.event_forwards.end()) {
        NodeId stop = forward->second;
        NodeId at = element;
        for (;;) {
            const Node* node = s.live_node(at);
            const NodeId parent = node ? node->parent : kNoParent;
            if (node == nullptr || s.live_node(parent) == nullptr || parent == at) {
                last = at;
                break;
            }
            if (registered_kind(s, parent, kind)) return parent;
            if (parent == stop) {
                auto further = s.event_forwards.find(stop);
                if (further == s.event_forwards.end()) {
                    last = stop;
                    break;
                }
                stop = further->second;
            }
            at = parent;
        }
    }
    for (NodeId wrapper : s.wrapper_chain(last)) {
        if (registered_kind(s, wrapper, kind)) return wrapper;
    }
    return std::nullopt;
}

void BoundTree::forward_gestures(NodeId from, NodeId to) {
    if (from == to || store_->live_node(from) == nullptr) return;
    store_->event_forwards[from] = to;
}

void BoundTree::pair_elements(NodeId element, NodeId partner) {
    if (element == partner || store_->live_node(element) == nullptr) return;
    store_->proxies[element] = partner;
    store_->event_forwards[partner] = element;
}

NodeId BoundTree::paired_element(NodeId element) {
    auto found = store_->proxies.find(element);
    if (found != store_->proxies.end() && store_->live_node(found->second) != nullptr) return found->second;
    return element;
}

void BoundTree::enable_gesture(NodeId element, gesture::GestureKind kind, bool flag) {
    Store& s = *store_;
    if (s.live_node(element) == nullptr) return;
    std::vector<gesture::GestureKind>& kinds = s.gestures[element];
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
    gesture::enable_kind(element, kind, flag);
    std::optional<NodeId> owner = s.view_node(element);
    if (!owner) {
        QEL_LOG_WARN("qel_core::tree",
                     "enable_gesture({}) found no native view under the target node — the gesture will not fire "
                     "natively (attach it to a piece with a native handle)",
                     gesture_name(kind));
        return;
    }
    const Node& view_owner = s.expect(*owner);
    if (kind == gesture::GestureKind::Tap && view_owner.kind == "qel.button") {
        QEL_LOG_WARN("qel_core::tree",
                     "tap gesture attached to native button {} (id: {}): use .action(...) instead of .on_tap(...) or "
                     ".on_tap_at(...). A separate gesture recognizer can delay pressed feedback and bypass native "
                     "keyboard, accessibility, and disabled behavior",
                     owner->to_u64(), view_owner.element_id.value_or("None"));
    }
    qel::ObjectRef view = view_owner.view;
    // The backend's gesture table carries the same numbers as the core's.
    qel_toolkit_gtk::input::attach_gestures(view.as<GtkWidget>(), packed(element),
                                            static_cast<qel_toolkit_gtk::input::GestureKind>(kind));
}

std::optional<NodeId> BoundTree::handler_ancestor(NodeId element, gesture::GestureKind kind) {
    Store& s = *store_;
    const Node* node = s.live_node(element);
    for (NodeId at = node ? node->parent : kNoParent; const Node* up = s.live_node(at); at = up->parent) {
        if (registered_kind(s, at, kind)) return at;
        if (up->parent == at) break;
    }
    return std::nullopt;
}

// --- visibility, enabled state and input bindings ----------------------------------------------

void BoundTree::set_visible(NodeId element, bool visible) {
    Store& s = *store_;
    for (NodeId leaf : s.native_leaves(element)) {
        Node& node = s.expect(leaf);
        node.visible = visible;
        qel_toolkit_gtk::set_visible(widget_of(node), visible);
    }
}

void BoundTree::set_enabled(NodeId element, bool enabled) {
    Store& s = *store_;
    if (s.live_node(element) == nullptr) return;
    const bool changed = enabled ? s.disabled.erase(element) > 0 : s.disabled.insert(element).second;
    if (!changed) return;
    for (NodeId leaf : s.native_leaves(element)) {
        qel_toolkit_gtk::set_sensitive(widget_of(s.expect(leaf)), enabled);
    }
    s.apply_enabled_state(element);
}

bool BoundTree::is_disabled(NodeId element) { return store_->disabled_through(element); }

void BoundTree::set_hit_slop(NodeId element, Insets insets) {
    Store& s = *store_;
    if (s.live_node(element) == nullptr) return;
    s.hit_slops[element] = insets;
    std::optional<NodeId> owner = s.view_node(element);
    if (!owner) {
        QEL_LOG_WARN("qel_core::tree",
                     "hit_slop found no native view under the target node — the piece keeps its own bounds as its "
                     "input area");
        return;
    }
    qel_toolkit_gtk::set_hit_slop(
        widget_of(s.expect(*owner)),
        qel_toolkit_gtk::HitInsets{insets.top, insets.leading, insets.bottom, insets.trailing});
}

std::optional<Insets> BoundTree::hit_slop_of(NodeId element) {
    if (store_->live_node(element) == nullptr) return std::nullopt;
    auto found = store_->hit_slops.find(element);
    if (found == store_->hit_slops.end()) return std::nullopt;
    return found->second;
}

void BoundTree::set_drag_axis(NodeId element, gesture::DragAxis axis) {
    Store& s = *store_;
    if (s.live_node(element) == nullptr) return;
    gesture::set_drag_axis(element, axis);
    if (std::optional<NodeId> owner = s.view_node(element)) {
        GtkWidget* view = widget_of(s.expect(*owner));
        qel_toolkit_gtk::set_view_int_option(view, static_cast<std::uint8_t>(axis));
        // The pan recogniser reads its axis from the view's input state.
        qel_toolkit_gtk::input::set_pan_axis(view, static_cast<qel_toolkit_gtk::input::PanAxis>(axis));
    }
}

void BoundTree::enable_drop_target(NodeId element, AnyValue handler) {
    const Node* node = store_->live_node(element);
    const auto* target = handler.get_if<qel_spec::DropTarget>();
    if (node == nullptr || !node->view || target == nullptr) return;
    qel_toolkit_gtk::transfer::enable_drop_target(widget_of(*node), *target);
    store_->drop_targets.insert_or_assign(element, std::move(handler));
}

std::optional<AnyValue> BoundTree::drop_target_of(NodeId element) {
    if (store_->live_node(element) == nullptr) return std::nullopt;
    auto found = store_->drop_targets.find(element);
    if (found == store_->drop_targets.end()) return std::nullopt;
    return found->second;
}

// --- menus -------------------------------------------------------------------------------------

void BoundTree::set_menu_bar(std::vector<menu::MenuItem> menus) {
    menu::collect_item_ids(menus, [&](std::string_view id) { store_->add_known_id(id); });
    qel_toolkit_gtk::install_menu_bar(store_->toolkit, menus);
}

void BoundTree::set_context_menu(NodeId element, std::vector<menu::MenuItem> items) {
    Store& s = *store_;
    if (s.live_node(element) == nullptr) return;
    std::vector<NodeId> leaves = s.native_leaves(element);
    if (leaves.empty()) {
        QEL_LOG_WARN("qel_core::tree", "context_menu on a subtree with no native view — menu dropped");
        return;
    }
    const NodeId target = leaves.front();
    menu::collect_item_ids(items, [&](std::string_view id) { s.add_known_id(id); });
    s.context_menus[element] = ContextMenu{items, nullptr};
    s.context_menus[target] = ContextMenu{items, nullptr};
    qel_toolkit_gtk::attach_context_menu(widget_of(s.expect(target)), items);
}

void BoundTree::set_context_menu_handler(NodeId element, ContextMenuProvider handler) {
    Store& s = *store_;
    if (s.live_node(element) == nullptr) return;
    std::vector<NodeId> leaves = s.native_leaves(element);
    if (leaves.empty()) {
        QEL_LOG_WARN("qel_core::tree", "context_menu_fn on a subtree with no native view — menu dropped");
        return;
    }
    const NodeId target = leaves.front();
    s.context_menus[element] = ContextMenu{std::nullopt, handler};
    s.context_menus[target] = ContextMenu{std::nullopt, handler};
    qel_toolkit_gtk::attach_context_menu_fn(widget_of(s.expect(target)), std::move(handler));
}

void BoundTree::set_button_action(NodeId element, ContextMenuProvider menu) {
    Store& s = *store_;
    Node* node = s.live_node(element);
    if (node == nullptr || !menu) return;
    s.button_actions[element] = menu;
    if (!node->view) return;
    qel::ObjectRef view = node->view;
    qel_toolkit_gtk::set_button_action(
        view.as<GtkWidget>(),
        std::make_shared<const std::function<std::vector<menu::MenuItem>()>>([menu] { return (*menu)(0, 0); }));
}

void BoundTree::set_frame_override(NodeId element, std::optional<Rect> frame) {
    Store& s = *store_;
    Node* node = s.live_node(element);
    if (node == nullptr || node->frame_override == frame) return;
    node->frame_override = frame;
    // The node is placed again at the next pass; an unchanged frame would skip the move.
    node->frame.reset();
    s.invalidate_up(element);
}

void BoundTree::animate_opacity(NodeId element, double opacity) {
    const Node* node = store_->live_node(element);
    if (node == nullptr || !node->view) return;
    qel::ObjectRef view = node->view;
    qel_toolkit_gtk::animate_opacity(view.as<GtkWidget>(), store_->effective_transition(element), opacity);
}

void BoundTree::animate_position(NodeId element, ViewTransform target) {
    const Node* node = store_->live_node(element);
    if (node == nullptr || !node->view) return;
    // Not placed yet: the anchor follows the view's own size, and placing it applies the
    // transform again at the frame's size.
    const Rect frame = node->frame.value_or(Rect{});
    qel::ObjectRef view = node->view;
    qel_toolkit_gtk::animate_position(view.as<GtkWidget>(), target, store_->effective_transition(element), frame.width,
                                      frame.height);
}

void BoundTree::enable_tap(NodeId element, Action handler) {
    Store& s = *store_;
    const Node* node = s.live_node(element);
    if (node == nullptr || !node->view || !handler) return;
    qel::ObjectRef view = node->view;
    qel_toolkit_gtk::input::enable_tap(view.as<GtkWidget>(), std::move(handler));
}

std::optional<ContextMenuProvider> BoundTree::context_menu_handler_of(NodeId element) {
    Store& s = *store_;
    for (NodeId at = element; const Node* node = s.live_node(at); at = node->parent) {
        // A menu button's own menu comes before any context menu around it.
        if (auto button = s.button_actions.find(at); button != s.button_actions.end()) return button->second;
        if (auto found = s.context_menus.find(at); found != s.context_menus.end()) {
            if (found->second.provider) return found->second.provider;
            std::vector<menu::MenuItem> items = *found->second.items;
            return std::make_shared<const std::function<std::vector<menu::MenuItem>(double, double)>>(
                [items](double, double) { return items; });
        }
        if (node->parent == at) break;
    }
    return std::nullopt;
}

// --- services ----------------------------------------------------------------------------------

bool BoundTree::is_dark() { return qel_toolkit_gtk::is_dark(); }

Rgba BoundTree::role_color(ThemeRole role) { return qel_toolkit_gtk::role_color(static_cast<std::uint8_t>(role)); }

bool BoundTree::animations_disabled() { return qel_toolkit_gtk::animations_disabled(); }

void BoundTree::set_color_scheme(ColorScheme scheme) {
    qel_toolkit_gtk::set_color_scheme(static_cast<std::uint8_t>(scheme));
}

double BoundTree::text_scale_factor(const TextStyle&) {
    const double scale = qel_toolkit_gtk::text_scale();
    return std::isnormal(scale) && scale > 0 ? scale : 1.0;
}

std::vector<FontFamily> BoundTree::font_families() {
    std::vector<FontFamily> families;
    for (qel_toolkit_gtk::FontFamilyRecord& record : qel_toolkit_gtk::font_families()) {
        FontFamily family{std::move(record.name), {}};
        for (qel_toolkit_gtk::FontFace& face : record.faces) family.faces.push_back(std::move(face.name));
        families.push_back(std::move(family));
    }
    return families;
}

void BoundTree::quit() { qel_toolkit_gtk::quit(store_->toolkit); }

Support BoundTree::supports(std::uint8_t feature) {
    // The backend answers in bytes; anything beyond its three answers is a feature it does not offer.
    const std::uint8_t answer = qel_toolkit_gtk::support(feature);
    return answer <= static_cast<std::uint8_t>(Support::NotOffered) ? static_cast<Support>(answer)
                                                                    : Support::NotOffered;
}

void BoundTree::present_alert(std::uint64_t alert_id, AnyValue alert) {
    if (const auto* spec = alert.get_if<present::PresentationSpec>()) {
        qel_toolkit_gtk::present_alert(store_->toolkit, alert_id, *spec);
    }
}

void BoundTree::dismiss_alert(std::uint64_t alert_id) { qel_toolkit_gtk::dismiss_alert(alert_id); }

void BoundTree::open_uri(std::string uri) { qel_toolkit_gtk::open_uri(uri); }

}  // namespace qel_core::tree
