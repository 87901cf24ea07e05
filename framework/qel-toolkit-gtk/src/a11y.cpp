// Focus, accessibility, view reports, monitors and the capability answers.

#include "qel_toolkit_gtk/a11y.hpp"

#include <adwaita.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "qel/log.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_toolkit_gtk/animation.hpp"
#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/input.hpp"
#include "qel_toolkit_gtk/picker.hpp"
#include "qel_toolkit_gtk/state.hpp"
#include "qel_toolkit_gtk/style.hpp"
#include "qel_toolkit_gtk/textarea.hpp"
#include "qel_toolkit_gtk/widget_map.hpp"
#include "qel_toolkit_gtk/widgets.hpp"

namespace qel_toolkit_gtk {

namespace {

// A view that keeps the focus among its controls (`set_modal_focus`): the element its Escape goes
// to, and whether it keeps the focus now.
struct ModalFocus {
    std::uint64_t node = 0;
    bool on = false;
};

struct FocusRegistry {
    // Views already equipped by `set_focusable`.
    qel_spec::WidgetMap<std::monostate> focusable;
    // Views equipped by `set_modal_focus`.
    qel_spec::WidgetMap<ModalFocus> modal;
    // The one-shot "map" handler that grabs focus, per view.
    qel_spec::WidgetMap<gulong> pending_focus;
    std::function<bool()> status_host_probe;
};
FocusRegistry& focus_registry() { return PerThread<FocusRegistry>::get(); }

// Grabs focus for `view` unless a focusable widget inside it lies under the press, which keeps the
// focus the press gives it.
void focus_view_on_press(GtkWidget* view, double x, double y) {
    for (GtkWidget* on_way = gtk_widget_pick(view, x, y, GTK_PICK_DEFAULT); on_way != nullptr && on_way != view;
         on_way = gtk_widget_get_parent(on_way)) {
        if (gtk_widget_get_focusable(on_way)) return;
    }
    gtk_widget_grab_focus(view);
}

// Gives `view` the keyboard focus. A view that does not take it itself (a card, a column of
// controls) hands it to the first of its descendants that does, in the order Tab visits them;
// focus already inside it stays where it is.
void take_focus(GtkWidget* view) {
    if (gtk_widget_grab_focus(view)) return;
    if (gtk_widget_get_focusable(view)) return;
    if ((gtk_widget_get_state_flags(view) & GTK_STATE_FLAG_FOCUS_WITHIN) != 0) return;
    gtk_widget_child_focus(view, GTK_DIR_TAB_FORWARD);
}

// Tab and Shift+Tab inside a modal view: the next control of the view, or, past its last (its
// first), round to its first (its last).
// The window shows where the focus is once the keyboard moved it, as its own Tab would.
bool move_focus_within(GtkWidget* view, GtkDirectionType direction) {
    GtkRoot* root = gtk_widget_get_root(view);
    if (GTK_IS_WINDOW(root)) gtk_window_set_focus_visible(GTK_WINDOW(root), TRUE);
    if (gtk_widget_child_focus(view, direction)) return true;
    if (root != nullptr) gtk_root_set_focus(root, nullptr);
    gtk_widget_child_focus(view, direction);
    return true;
}

bool on_modal_key(GtkEventControllerKey* controller, guint keyval, GdkModifierType state) {
    GtkWidget* view = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller));
    std::optional<ModalFocus> modal = view ? focus_registry().modal.get(view) : std::nullopt;
    if (!modal || !modal->on) return false;
    state = GdkModifierType(state & GDK_MODIFIER_MASK & ~GDK_LOCK_MASK);
    // With Control or Alt a key is a shortcut of the window, which the view leaves alone.
    if ((state & (GDK_CONTROL_MASK | GDK_ALT_MASK | GDK_SUPER_MASK | GDK_META_MASK)) != 0) return false;
    switch (keyval) {
        case GDK_KEY_Tab:
        case GDK_KEY_KP_Tab:
            return move_focus_within(view, (state & GDK_SHIFT_MASK) != 0 ? GTK_DIR_TAB_BACKWARD : GTK_DIR_TAB_FORWARD);
        case GDK_KEY_ISO_Left_Tab:
            return move_focus_within(view, GTK_DIR_TAB_BACKWARD);
        case GDK_KEY_Escape:
            emit_event(modal->node, input::key_event(qel_spec::KeyInput{
                                        std::nullopt, qel_spec::Key::named(qel_spec::Key::Tag::Escape),
                                        qel_spec::KeyPhase::Pressed, 0}));
            return true;
        default:
            return false;
    }
}

void cancel_pending_focus(GtkWidget* view) {
    std::optional<gulong> pending = focus_registry().pending_focus.remove(view);
    if (pending && g_signal_handler_is_connected(view, *pending)) g_signal_handler_disconnect(view, *pending);
}

using AnnounceFn = void (*)(GtkAccessible*, const char*, int);
using AtContextFn = GtkATContext* (*)(GtkAccessible*);

template <class Fn>
Fn find_symbol(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
}

// The first GtkLabel of a button's child: the child itself, or the first label among a box's
// children.
std::optional<std::string> button_text(GtkWidget* button) {
    GtkWidget* child = gtk_button_get_child(GTK_BUTTON(button));
    if (child == nullptr) {
        const char* label = gtk_button_get_label(GTK_BUTTON(button));
        return label != nullptr ? std::optional<std::string>(label) : std::nullopt;
    }
    if (GTK_IS_LABEL(child)) return gtk_label_get_text(GTK_LABEL(child));
    if (GTK_IS_BOX(child)) {
        for (GtkWidget* inner = gtk_widget_get_first_child(child); inner != nullptr;
             inner = gtk_widget_get_next_sibling(inner)) {
            if (GTK_IS_LABEL(inner)) return gtk_label_get_text(GTK_LABEL(inner));
        }
    }
    return std::nullopt;
}

std::optional<std::string> widget_text(GtkWidget* view) {
    if (GTK_IS_LABEL(view)) return gtk_label_get_text(GTK_LABEL(view));
    if (GTK_IS_BUTTON(view)) return button_text(view);
    if (GTK_IS_ENTRY(view)) {
        if (!gtk_entry_get_visibility(GTK_ENTRY(view))) return std::nullopt;
        return gtk_editable_get_text(GTK_EDITABLE(view));
    }
    // A password entry hides its text from reports as it hides it on screen.
    if (GTK_IS_PASSWORD_ENTRY(view)) return std::nullopt;
    if (GTK_IS_EDITABLE(view)) return gtk_editable_get_text(GTK_EDITABLE(view));
    return std::nullopt;
}

std::optional<bool> widget_checked(GtkWidget* view) {
    if (GTK_IS_TOGGLE_BUTTON(view)) return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(view)) != FALSE;
    if ((gtk_widget_get_state_flags(view) & GTK_STATE_FLAG_CHECKED) != 0) return true;
    if (GTK_IS_SWITCH(view)) return gtk_switch_get_active(GTK_SWITCH(view)) != FALSE;
    if (GTK_IS_CHECK_BUTTON(view)) return gtk_check_button_get_active(GTK_CHECK_BUTTON(view)) != FALSE;
    return std::nullopt;
}

std::optional<double> widget_value(GtkWidget* view) {
    if (GTK_IS_SCALE(view)) return gtk_range_get_value(GTK_RANGE(view));
    if (GTK_IS_PROGRESS_BAR(view)) return gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(view));
    return std::nullopt;
}

qel_core::tree::Visibility visibility_of(GtkWidget* view) {
    using qel_core::tree::Visibility;
    GtkRoot* root = gtk_widget_get_root(view);
    if (root != nullptr && gtk_widget_get_mapped(GTK_WIDGET(root))) {
        return gtk_widget_is_drawable(view) ? Visibility::Drawn : Visibility::Hidden;
    }
    // Not on screen yet: shown as far as the view's own ancestry decides.
    for (GtkWidget* widget = view;;) {
        GtkWidget* parent = gtk_widget_get_parent(widget);
        if (parent == nullptr) return Visibility::Detached;
        if (!gtk_widget_get_visible(widget) || !gtk_widget_get_child_visible(widget)) return Visibility::Hidden;
        widget = parent;
    }
}

// Where a window's content begins: the toast overlay that holds it below the header, else the root.
GtkWidget* content_of(GtkWidget* view) {
    if (GtkWidget* overlay = gtk_widget_get_ancestor(view, ADW_TYPE_TOAST_OVERLAY)) return overlay;
    GtkRoot* root = gtk_widget_get_root(view);
    return root != nullptr ? GTK_WIDGET(root) : nullptr;
}

qel_core::tree::Rect rect_of(const graphene_rect_t& bounds) {
    return {bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height};
}

// Answers of `support` that do not depend on the running system.
constexpr std::array<std::uint8_t, 10> kPartlySupported{3, 5, 6, 7, 20, 46, 50, 54, 86, 90};
constexpr std::array<std::uint8_t, 34> kUnsupported{14, 15, 17, 18, 21, 22, 23, 26, 31, 32, 36, 37, 39, 47, 48, 52, 55,
                                                    56, 67, 72, 73, 74, 76, 77, 78, 79, 83, 87, 89, 91, 94, 95, 96, 97};
constexpr std::uint8_t kAnnouncementsCode = 64;
constexpr std::uint8_t kTranslucentWindowsCode = 82;
constexpr std::uint8_t kStatusItemCode = 85;
constexpr std::uint8_t kFirstUnknownCode = 104;

template <std::size_t N>
bool listed(const std::array<std::uint8_t, N>& codes, std::uint8_t code) {
    for (std::uint8_t listed_code : codes) {
        if (listed_code == code) return true;
    }
    return false;
}

}  // namespace

AccessibilityProps accessibility_props_of(const qel_spec::Accessibility& record) {
    return AccessibilityProps{record.identifier, record.label,      record.hint,     record.value,
                              record.role_kind,  record.role_level, record.selected, record.flags[0] != 0};
}

std::optional<GtkAccessibleRole> accessible_role_for(qel_spec::AccessibleRole role) {
    switch (role) {
        case qel_spec::AccessibleRole::None:
            return std::nullopt;
        case qel_spec::AccessibleRole::Button:
            return GTK_ACCESSIBLE_ROLE_BUTTON;
        case qel_spec::AccessibleRole::Switch:
            return GTK_ACCESSIBLE_ROLE_SWITCH;
        case qel_spec::AccessibleRole::Slider:
            return GTK_ACCESSIBLE_ROLE_SLIDER;
        case qel_spec::AccessibleRole::TextBox:
            return GTK_ACCESSIBLE_ROLE_TEXT_BOX;
        case qel_spec::AccessibleRole::Heading:
            return GTK_ACCESSIBLE_ROLE_HEADING;
        case qel_spec::AccessibleRole::Image:
            return GTK_ACCESSIBLE_ROLE_IMG;
        case qel_spec::AccessibleRole::Meter:
            return GTK_ACCESSIBLE_ROLE_METER;
        case qel_spec::AccessibleRole::Group:
            return GTK_ACCESSIBLE_ROLE_GROUP;
        case qel_spec::AccessibleRole::Tree:
            return GTK_ACCESSIBLE_ROLE_TREE;
        case qel_spec::AccessibleRole::TreeItem:
            return GTK_ACCESSIBLE_ROLE_TREE_ITEM;
        case qel_spec::AccessibleRole::Tab:
            return GTK_ACCESSIBLE_ROLE_TAB;
        case qel_spec::AccessibleRole::TabList:
            return GTK_ACCESSIBLE_ROLE_TAB_LIST;
        default:
            // A role this backend does not know says nothing about the view: no switch is claimed.
            return GTK_ACCESSIBLE_ROLE_GENERIC;
    }
}

void set_focusable(GtkWidget* view, std::uint64_t node, bool focusable) {
    if (view == nullptr) return;
    gtk_widget_set_focusable(view, focusable);
    gtk_widget_set_can_focus(view, focusable);
    if (!focusable) return;
    input::mark_targetable(view);
    // Canvases bring their own focus handling from construction.
    if (GTK_IS_DRAWING_AREA(view)) return;
    FocusRegistry& registry = focus_registry();
    if (registry.focusable.contains(view)) return;
    registry.focusable.insert(view, std::monostate{});

    connect_guarded<void(GtkWidget*, GParamSpec*)>(view, "notify::has-focus", [node](GtkWidget* widget, GParamSpec*) {
        emit_event(node, native_event::focus(gtk_widget_has_focus(widget) != FALSE));
    });
    input::attach_im_context(view, node);
    GtkGesture* press = gtk_gesture_click_new();
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(press), GTK_PHASE_CAPTURE);
    connect_guarded<void(GtkGestureClick*, int, double, double)>(
        press, "pressed", [](GtkGestureClick* gesture, int, double x, double y) {
            if (GtkWidget* pressed = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(gesture)))
                focus_view_on_press(pressed, x, y);
        });
    gtk_widget_add_controller(view, GTK_EVENT_CONTROLLER(press));
    install_focus_css();
    gtk_widget_add_css_class(view, "qel-focusable");
}

void focus_view(GtkWidget* view, bool focus) {
    if (view == nullptr) return;
    if (focus) {
        cancel_pending_focus(view);
        if (gtk_widget_get_mapped(view)) {
            take_focus(view);
            return;
        }
        const gulong handler = connect_guarded<void(GtkWidget*)>(view, "map", [](GtkWidget* mapped) {
            cancel_pending_focus(mapped);
            take_focus(mapped);
        });
        focus_registry().pending_focus.insert(view, handler);
        return;
    }
    const GtkStateFlags flags = gtk_widget_get_state_flags(view);
    if ((flags & (GTK_STATE_FLAG_FOCUSED | GTK_STATE_FLAG_FOCUS_WITHIN)) == 0) return;
    if (GtkRoot* root = gtk_widget_get_root(view)) gtk_root_set_focus(root, nullptr);
}

void set_modal_focus(GtkWidget* view, std::uint64_t node, bool on) {
    if (view == nullptr) return;
    FocusRegistry& registry = focus_registry();
    const bool equipped = registry.modal.contains(view);
    registry.modal.insert(view, ModalFocus{node, on});
    if (equipped || !on) return;
    // In the bubble phase: the focused control answers its own keys first (a button its Enter and
    // Space, a picker its arrows), and the window's own Tab comes after this.
    GtkEventController* keys = gtk_event_controller_key_new();
    connect_guarded<gboolean(GtkEventControllerKey*, guint, guint, GdkModifierType)>(
        keys, "key-pressed",
        [](GtkEventControllerKey* controller, guint keyval, guint, GdkModifierType state) -> gboolean {
            return on_modal_key(controller, keyval, state) ? TRUE : FALSE;
        },
        FALSE);
    gtk_widget_add_controller(view, keys);
}

namespace {

// The element role a GTK role stands for: the inverse of `accessible_role_for` over the roles it
// gives, None for every other.
qel_spec::AccessibleRole element_role_of(GtkAccessibleRole role) {
    using qel_spec::AccessibleRole;
    switch (role) {
        case GTK_ACCESSIBLE_ROLE_BUTTON:
            return AccessibleRole::Button;
        case GTK_ACCESSIBLE_ROLE_SWITCH:
            return AccessibleRole::Switch;
        case GTK_ACCESSIBLE_ROLE_SLIDER:
            return AccessibleRole::Slider;
        case GTK_ACCESSIBLE_ROLE_TEXT_BOX:
            return AccessibleRole::TextBox;
        case GTK_ACCESSIBLE_ROLE_HEADING:
            return AccessibleRole::Heading;
        case GTK_ACCESSIBLE_ROLE_IMG:
            return AccessibleRole::Image;
        case GTK_ACCESSIBLE_ROLE_METER:
            return AccessibleRole::Meter;
        case GTK_ACCESSIBLE_ROLE_GROUP:
            return AccessibleRole::Group;
        case GTK_ACCESSIBLE_ROLE_TREE:
            return AccessibleRole::Tree;
        case GTK_ACCESSIBLE_ROLE_TREE_ITEM:
            return AccessibleRole::TreeItem;
        case GTK_ACCESSIBLE_ROLE_TAB:
            return AccessibleRole::Tab;
        case GTK_ACCESSIBLE_ROLE_TAB_LIST:
            return AccessibleRole::TabList;
        default:
            return AccessibleRole::None;
    }
}

// Whether GTK shows assistive technology a value of the view's own (its AT-SPI Value interface): a
// range's, a progress or level bar's, a spin button's, a paned's. Every other view's value is read
// in its name.
bool shows_own_value(GtkWidget* view) {
    return GTK_IS_RANGE(view) || GTK_IS_PROGRESS_BAR(view) || GTK_IS_LEVEL_BAR(view) || GTK_IS_SPIN_BUTTON(view) ||
           GTK_IS_SCALE_BUTTON(view) || GTK_IS_PANED(view);
}

std::string number_text(double value) { return fmt::format("{}", value); }

// A text property of the view's accessible as it is set. GTK reads properties back only through
// its checking call, which answers the property's value whenever it differs from the value asked
// about; a value nobody sets stands in for the question.
std::optional<std::string> exposed_text(GtkAccessible* accessible, GtkAccessibleProperty property) {
    if (!gtk_test_accessible_has_property(accessible, property)) return std::nullopt;
    static constexpr const char* kUnlikely = "\x01qel-probe\x01";
    char* differing = gtk_test_accessible_check_property(accessible, property, kUnlikely);
    if (differing == nullptr) return std::string(kUnlikely);
    std::string text(differing);
    g_free(differing);
    return text;
}

}  // namespace

bool accessibility_readable(GtkWidget* view) {
    // GTK reads the switch once, when it makes the first accessible context.
    static const bool switched_off = [] {
        const char* mode = g_getenv("GTK_A11Y");
        return mode != nullptr && g_strcmp0(mode, "none") == 0;
    }();
    return view != nullptr && GTK_IS_ACCESSIBLE(view) && !switched_off;
}

qel_core::tree::AccessibleFacts exposed_accessibility(GtkWidget* view) {
    qel_core::tree::AccessibleFacts facts;
    if (view == nullptr || !GTK_IS_ACCESSIBLE(view)) return facts;
    GtkAccessible* accessible = GTK_ACCESSIBLE(view);
    facts.identifier = std::string(gtk_widget_get_name(view));
    facts.role = element_role_of(gtk_accessible_get_accessible_role(accessible));
    facts.label = exposed_text(accessible, GTK_ACCESSIBLE_PROPERTY_LABEL);
    facts.hint = exposed_text(accessible, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION);
    facts.own_value = shows_own_value(view);
    if (facts.own_value) {
        if (std::optional<double> number = widget_value(view)) facts.value = number_text(*number);
    }
    if (facts.role == qel_spec::AccessibleRole::Heading &&
        gtk_test_accessible_has_property(accessible, GTK_ACCESSIBLE_PROPERTY_LEVEL)) {
        // The level is read back the same way, as its decimal text.
        char* level = gtk_test_accessible_check_property(accessible, GTK_ACCESSIBLE_PROPERTY_LEVEL, 0);
        if (level != nullptr) {
            facts.level = static_cast<std::uint8_t>(std::clamp(std::atoi(level), 0, 255));
            g_free(level);
        }
    }
    return facts;
}

void apply_accessibility(GtkWidget* view, const AccessibilityProps& props) {
    if (view == nullptr) return;
    if (props.element_id) gtk_widget_set_name(view, props.element_id->c_str());

    std::vector<GtkAccessibleProperty> properties;
    std::vector<GValue> values;
    auto add_text = [&](GtkAccessibleProperty property, const std::optional<std::string>& text) {
        if (!text) return;
        GValue value = G_VALUE_INIT;
        g_value_init(&value, G_TYPE_STRING);
        // Direction isolation marks keep a name or number in its own direction where the text is
        // drawn; a screen reader would read them out as characters.
        g_value_set_string(&value, qel_localization::without_isolation_marks(*text).c_str());
        properties.push_back(property);
        values.push_back(value);
    };
    // GTK 4.8 reads a value text out only for the abstract range role, which no widget takes: a
    // value is spoken as part of the name, after the label, unless the view shows a value of its own
    // (a scale's), which GTK reads from the widget.
    if (shows_own_value(view)) {
        add_text(GTK_ACCESSIBLE_PROPERTY_LABEL, props.label);
        add_text(GTK_ACCESSIBLE_PROPERTY_VALUE_TEXT, props.value_text);
    } else {
        add_text(GTK_ACCESSIBLE_PROPERTY_LABEL, qel_spec::accessible_name(props.label, props.value_text));
    }
    add_text(GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, props.description);
    if (props.role == qel_spec::AccessibleRole::Heading) {
        GValue value = G_VALUE_INIT;
        g_value_init(&value, G_TYPE_INT);
        g_value_set_int(&value, std::max<int>(props.heading_level, 1));
        properties.push_back(GTK_ACCESSIBLE_PROPERTY_LEVEL);
        values.push_back(value);
    }

    if (std::optional<GtkAccessibleRole> role = accessible_role_for(props.role);
        role && gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(view)) != *role) {
        // GTK takes a role only until assistive technology has met the view, which it may once
        // the view is in a window: the tree gives the role as it builds the view, and a view whose
        // role must change is built anew.
        if (gtk_widget_get_root(view) == nullptr) {
            g_object_set(view, "accessible-role", *role, nullptr);
        } else {
            QEL_LOG_WARN("qel_toolkit_gtk::a11y",
                         "a {} in a window keeps its accessible role; build it anew to change it",
                         G_OBJECT_TYPE_NAME(view));
        }
    }

    // A view drawn by the framework that acts as a button is pressed by assistive technology as
    // GTK's own buttons are.
    if (props.role != qel_spec::AccessibleRole::None) {
        set_click_action(view, props.role == qel_spec::AccessibleRole::Button);
    }

    if (!properties.empty()) {
        gtk_accessible_update_property_value(GTK_ACCESSIBLE(view), static_cast<int>(properties.size()),
                                             properties.data(), values.data());
    }
    for (GValue& value : values) g_value_unset(&value);

    std::vector<GtkAccessibleState> states;
    std::vector<GValue> state_values;
    // A state that may also be undefined (selected) takes its value as an int.
    auto add_bool = [&](GtkAccessibleState state, bool flag, GType type) {
        GValue value = G_VALUE_INIT;
        g_value_init(&value, type);
        if (type == G_TYPE_INT) {
            g_value_set_int(&value, flag ? TRUE : FALSE);
        } else {
            g_value_set_boolean(&value, flag);
        }
        states.push_back(state);
        state_values.push_back(value);
    };
    if (props.selected) add_bool(GTK_ACCESSIBLE_STATE_SELECTED, *props.selected, G_TYPE_INT);
    if (props.hidden) add_bool(GTK_ACCESSIBLE_STATE_HIDDEN, true, G_TYPE_BOOLEAN);
    if (!states.empty()) {
        gtk_accessible_update_state_value(GTK_ACCESSIBLE(view), static_cast<int>(states.size()), states.data(),
                                          state_values.data());
    }
    for (GValue& value : state_values) g_value_unset(&value);
}

namespace {

// A part that shows only an icon, a placeholder or a label of its own (a search button, its entry,
// a version button) and has no accessible name: a screen reader read out its widget type. A button
// is named by its tooltip or the label it holds, an entry by its placeholder, else by the first
// button named by its tooltip.
void name_parts_within(GtkWidget* widget, std::string& button_words, std::vector<GtkWidget*>& entries) {
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        name_parts_within(child, button_words, entries);
    }
    if (gtk_test_accessible_has_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL)) return;
    std::string words;
    if (GTK_IS_SEARCH_ENTRY(widget)) {
        gchar* placeholder = nullptr;
        g_object_get(widget, "placeholder-text", &placeholder, nullptr);
        if (placeholder != nullptr) words = placeholder;
        g_free(placeholder);
        if (words.empty()) entries.push_back(widget);
    } else if (GTK_IS_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget)) == nullptr) {
        if (const char* tooltip = gtk_widget_get_tooltip_text(widget)) {
            words = tooltip;
            if (button_words.empty()) button_words = words;
        } else if (GtkWidget* child = gtk_button_get_child(GTK_BUTTON(widget));
                   child != nullptr && GTK_IS_LABEL(child)) {
            // A label put in as the button's child, not given as its label, names nothing in GTK.
            words = gtk_label_get_text(GTK_LABEL(child));
        }
    }
    if (!words.empty()) {
        gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL, words.c_str(), -1);
    }
}

}  // namespace

namespace {

// Sets a text property GTK gave the view itself (from a label's or button's text, a tooltip) again
// without direction isolation marks, where it carries any.
void unmark_property(GtkAccessible* accessible, GtkAccessibleProperty property) {
    std::optional<std::string> text = exposed_text(accessible, property);
    if (!text) return;
    const std::string plain = qel_localization::without_isolation_marks(*text);
    if (plain.size() == text->size()) return;
    gtk_accessible_update_property(accessible, property, plain.c_str(), -1);
}

}  // namespace

void name_plainly(GtkWidget* view) {
    if (view == nullptr || !GTK_IS_ACCESSIBLE(view)) return;
    unmark_property(GTK_ACCESSIBLE(view), GTK_ACCESSIBLE_PROPERTY_LABEL);
    unmark_property(GTK_ACCESSIBLE(view), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION);
    // A button's title is a label inside it, which assistive technology reads too.
    if (GTK_IS_BUTTON(view)) {
        if (GtkWidget* child = gtk_button_get_child(GTK_BUTTON(view)); child != nullptr && GTK_IS_LABEL(child)) {
            name_plainly(child);
        }
    }
}

void name_unnamed_parts(GtkWidget* window) {
    std::string button_words;
    std::vector<GtkWidget*> entries;
    name_parts_within(window, button_words, entries);
    if (button_words.empty()) return;
    for (GtkWidget* entry : entries) {
        gtk_accessible_update_property(GTK_ACCESSIBLE(entry), GTK_ACCESSIBLE_PROPERTY_LABEL, button_words.c_str(), -1);
    }
}

bool announcements_available() { return find_symbol<AnnounceFn>("gtk_accessible_announce") != nullptr; }

void announce(GtkWidget* view, const std::string& text, std::uint8_t priority) {
    if (view == nullptr) return;
    auto announce_fn = find_symbol<AnnounceFn>("gtk_accessible_announce");
    auto context_fn = find_symbol<AtContextFn>("gtk_accessible_get_at_context");
    if (announce_fn == nullptr || context_fn == nullptr) return;
    ObjectRef context = ObjectRef::adopt(context_fn(GTK_ACCESSIBLE(view)));
    // Announcements go to the AT-SPI bridge only.
    if (!context || std::strcmp(G_OBJECT_TYPE_NAME(context.get()), "GtkAtSpiContext") != 0) return;
    announce_fn(GTK_ACCESSIBLE(view), text.c_str(), priority + 1);
}

ViewReport view_visibility(GtkWidget* view) {
    ViewReport report;
    if (view == nullptr) return report;
    report.enabled = gtk_widget_is_sensitive(view) != FALSE;
    report.visibility = visibility_of(view);
    if (gtk_widget_get_mapped(view)) {
        if (GtkWidget* content = gtk_widget_get_ancestor(view, ADW_TYPE_TOAST_OVERLAY)) {
            graphene_rect_t bounds;
            if (gtk_widget_compute_bounds(view, content, &bounds)) report.bounds = rect_of(bounds);
        }
    }
    // A picker answers with its chosen option's label; a text area, which is none of the kinds
    // above, with its whole text.
    if (std::optional<std::optional<std::string>> chosen = picker_selection_text(view)) {
        report.text = std::move(*chosen);
    } else {
        report.text = widget_text(view);
        if (!report.text) report.text = textarea::text_area_text(view);
    }
    report.checked = widget_checked(view);
    report.value = widget_value(view);
    return report;
}

namespace {

// Whether nothing the widget holds shows outside it: a hidden overflow, a rounded clip, or a
// scroll view's viewport.
bool clips_what_it_holds(GtkWidget* widget) {
    return gtk_widget_get_overflow(widget) == GTK_OVERFLOW_HIDDEN || GTK_IS_SCROLLED_WINDOW(widget) ||
           GTK_IS_VIEWPORT(widget) || clips_children(widget);
}

}  // namespace

std::optional<qel_core::tree::ViewBounds> view_bounds(GtkWidget* view) {
    if (view == nullptr || !gtk_widget_get_mapped(view)) return std::nullopt;
    GtkWidget* parent = gtk_widget_get_parent(view);
    GtkWidget* fixed = parent != nullptr ? gtk_widget_get_ancestor(parent, GTK_TYPE_FIXED) : nullptr;
    GtkWidget* content = content_of(view);
    if (fixed == nullptr || content == nullptr) return std::nullopt;
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(view, fixed, &bounds)) return std::nullopt;
    double x = 0;
    double y = 0;
    if (!gtk_widget_translate_coordinates(fixed, content, bounds.origin.x, bounds.origin.y, &x, &y)) {
        return std::nullopt;
    }
    qel_core::tree::ViewBounds out;
    out.rect = {x, y, static_cast<double>(gtk_widget_get_width(view)),
                static_cast<double>(gtk_widget_get_height(view))};
    out.opacity = gtk_widget_get_opacity(view);
    if (GtkNative* native = gtk_widget_get_native(content)) {
        double nx = 0;
        double ny = 0;
        if (gtk_widget_translate_coordinates(content, GTK_WIDGET(native), 0, 0, &nx, &ny)) {
            // The surface may begin outside the window's own frame (its shadow).
            double sx = 0;
            double sy = 0;
            gtk_native_get_surface_transform(native, &sx, &sy);
            out.content_on_surface = qel_core::tree::Point{nx + sx, ny + sy};
            if (GdkSurface* surface = gtk_native_get_surface(native)) {
                out.surface_size = qel_core::tree::Point{static_cast<double>(gdk_surface_get_width(surface)),
                                                         static_cast<double>(gdk_surface_get_height(surface))};
            }
        }
    }
    // What was applied to this view itself: its translation, its own solid fill, and, when it
    // clips what it holds (a decoration's clip, a hidden overflow or a scroll view), its frame as
    // the clip its descendants are seen through.
    const ViewTransform transform = current_transform(view);
    out.translation = qel_core::tree::Point{transform.tx, transform.ty};
    std::optional<ViewDecoration> decoration = view_decoration(view);
    if (decoration && decoration->fill && decoration->fill->tag == Paint::Tag::Color) {
        out.background = std::get<Color>(decoration->fill->payload).resolve();
    }
    if ((decoration && decoration->clip) || clips_what_it_holds(view)) out.clip = out.rect;
    return out;
}

namespace {

// Whether GTK has laid the view and every view around it out where the framework last placed them.
// A frame the framework sets takes effect at the window's next layout; until then the allocation,
// and every place read from it, is the old one. A moved or scaled view (a transform of its own) is
// compared by nothing: its allocation is not its place.
bool laid_out_as_placed(GtkWidget* view) {
    for (GtkWidget* widget = view; widget != nullptr; widget = gtk_widget_get_parent(widget)) {
        std::optional<ChildPosition> wanted = child_position(widget);
        if (!wanted || !current_transform(widget).is_identity()) continue;
        GtkWidget* parent = gtk_widget_get_parent(widget);
        graphene_rect_t bounds;
        if (parent == nullptr || !gtk_widget_compute_bounds(widget, parent, &bounds)) continue;
        // Within a pixel: a container may round a place it is given to whole pixels.
        if (std::fabs(bounds.origin.x - wanted->x) > 1.0f || std::fabs(bounds.origin.y - wanted->y) > 1.0f) {
            return false;
        }
    }
    return true;
}

}  // namespace

ViewPresence view_presence(GtkWidget* view) {
    ViewPresence out;
    if (view == nullptr || !gtk_widget_get_mapped(view)) return out;
    GtkNative* native = gtk_widget_get_native(view);
    if (native == nullptr) return out;
    GtkWidget* window = GTK_WIDGET(native);
    if (gtk_widget_get_width(view) <= 0 || gtk_widget_get_height(view) <= 0) return out;
    for (GtkWidget* widget = view; widget != nullptr; widget = gtk_widget_get_parent(widget)) {
        if (gtk_widget_get_opacity(widget) <= 0) return out;
    }
    out.shown = true;
    out.placed = laid_out_as_placed(view);
    graphene_rect_t bounds;
    if (gtk_widget_compute_bounds(view, window, &bounds)) {
        graphene_rect_t seen = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(gtk_widget_get_width(window)),
                                                  static_cast<float>(gtk_widget_get_height(window)));
        bool meets = graphene_rect_intersection(&bounds, &seen, &seen);
        for (GtkWidget* around = gtk_widget_get_parent(view); meets && around != nullptr && around != window;
             around = gtk_widget_get_parent(around)) {
            graphene_rect_t clip;
            if (!clips_what_it_holds(around) || !gtk_widget_compute_bounds(around, window, &clip)) continue;
            meets = graphene_rect_intersection(&seen, &clip, &seen);
        }
        out.inside = meets && seen.size.width > 0 && seen.size.height > 0;
    }
    GdkSurface* surface = gtk_native_get_surface(native);
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(view));
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    double px = 0;
    double py = 0;
    if (surface != nullptr && pointer != nullptr &&
        gdk_surface_get_device_position(surface, pointer, &px, &py, nullptr)) {
        out.pointer = qel_core::tree::Point{px, py};
        // The surface may begin outside the window's own frame (its shadow).
        double sx = 0;
        double sy = 0;
        gtk_native_get_surface_transform(native, &sx, &sy);
        out.under_pointer = gtk_widget_pick(window, px - sx, py - sy, GTK_PICK_DEFAULT);
    }
    return out;
}

bool hides_whole(GtkWidget* above, GtkWidget* view) {
    GtkWidget* container = above != nullptr ? gtk_widget_get_parent(above) : nullptr;
    if (container == nullptr || view == nullptr || !gtk_widget_get_mapped(above) ||
        gtk_widget_get_opacity(above) < 0.99) {
        return false;
    }
    GtkWidget* held = view;
    while (held != nullptr && gtk_widget_get_parent(held) != container) held = gtk_widget_get_parent(held);
    if (held == nullptr || held == above) return false;
    bool stacked_above = false;
    for (GtkWidget* next = gtk_widget_get_next_sibling(held); next != nullptr;
         next = gtk_widget_get_next_sibling(next)) {
        if (next == above) stacked_above = true;
    }
    graphene_rect_t cover;
    graphene_rect_t seen;
    if (!stacked_above || !gtk_widget_compute_bounds(above, container, &cover) ||
        !gtk_widget_compute_bounds(view, container, &seen)) {
        return false;
    }
    return cover.origin.x <= seen.origin.x + 0.5f && cover.origin.y <= seen.origin.y + 0.5f &&
           cover.origin.x + cover.size.width >= seen.origin.x + seen.size.width - 0.5f &&
           cover.origin.y + cover.size.height >= seen.origin.y + seen.size.height - 0.5f;
}

std::vector<qel_core::tree::Monitor> monitors() {
    std::vector<qel_core::tree::Monitor> out;
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return out;
    GListModel* list = gdk_display_get_monitors(display);
    for (guint i = 0; i < g_list_model_get_n_items(list); ++i) {
        ObjectRef item = ObjectRef::adopt(g_list_model_get_item(list, i));
        if (!GDK_IS_MONITOR(item.get())) continue;
        auto* monitor = item.as<GdkMonitor>();
        GdkRectangle geometry{};
        gdk_monitor_get_geometry(monitor, &geometry);
        const char* model = gdk_monitor_get_model(monitor);
        if (model == nullptr) model = gdk_monitor_get_manufacturer(monitor);
        out.push_back(qel_core::tree::Monitor{
            model != nullptr ? model : "",
            {double(geometry.x), double(geometry.y), double(geometry.width), double(geometry.height)},
            double(gdk_monitor_get_scale_factor(monitor))});
    }
    return out;
}

bool transparency_available() {
    GdkDisplay* display = gdk_display_get_default();
    return display != nullptr && gdk_display_is_composited(display) && gdk_display_is_rgba(display);
}

void set_status_host_probe(std::function<bool()> probe) { focus_registry().status_host_probe = std::move(probe); }

std::uint8_t support(std::uint8_t code) {
    if (code >= kFirstUnknownCode || listed(kUnsupported, code)) return 2;
    if (listed(kPartlySupported, code)) return 1;
    switch (code) {
        case kAnnouncementsCode:
            return announcements_available() ? 0 : 2;
        case kTranslucentWindowsCode:
            return transparency_available() ? 0 : 2;
        case kStatusItemCode: {
            std::function<bool()> probe = focus_registry().status_host_probe;
            return probe && probe() ? 0 : 2;
        }
        default:
            return 0;
    }
}

}  // namespace qel_toolkit_gtk
