// The single-line text field: its text and placeholder, the changes and Enter it reports, and the
// few keys (Escape, Up, Down) it hands to an element that handles input instead of editing with
// them.

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qel_spec/hooks.hpp"
#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/builder.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "builder_private.hpp"

namespace qel_toolkit_gtk {

namespace {

// The keys whose press was reported and whose release is still owed, by hardware key code, each
// with the key name its press reported. Shared by one field's key handlers; emptied when the
// field loses focus, so no key stays held after focus moved on.
struct HeldKey {
    std::uint32_t keycode = 0;
    std::string name;
};
using HeldKeys = std::shared_ptr<RefCell<std::vector<HeldKey>>>;

const char* field_key_name(guint keyval) {
    switch (keyval) {
        case GDK_KEY_Escape:
            return "Escape";
        case GDK_KEY_Up:
        case GDK_KEY_KP_Up:
            return "ArrowUp";
        case GDK_KEY_Down:
        case GDK_KEY_KP_Down:
            return "ArrowDown";
        default:
            return nullptr;
    }
}

std::uint32_t modifier_bits(GdkModifierType state) {
    std::uint32_t bits = 0;
    if ((state & GDK_SHIFT_MASK) != 0) bits |= qel_core::event::kShift;
    if ((state & GDK_CONTROL_MASK) != 0) bits |= qel_core::event::kControl;
    if ((state & GDK_ALT_MASK) != 0) bits |= qel_core::event::kAlt;
    return bits;
}

bool is_held(const HeldKeys& held, std::uint32_t keycode) {
    auto keys = held->borrow();
    return std::any_of(keys->begin(), keys->end(), [&](const HeldKey& key) { return key.keycode == keycode; });
}

// True when the key was reported, so the entry does not see it.
bool on_entry_key_pressed(const HeldKeys& held, std::uint64_t node, guint keyval, guint keycode,
                          GdkModifierType state) {
    const char* name = field_key_name(keyval);
    if (name == nullptr) return false;
    if (is_held(held, keycode)) {
        emit_event(node, qel_core::NativeEvent::key(name, 0, qel_core::event::KeyPhase::Repeated));
        return true;
    }
    const GdkModifierType masked = static_cast<GdkModifierType>(state & GDK_MODIFIER_MASK);
    if ((masked & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_ALT_MASK)) != 0) return false;
    if (!qel_spec::is_handler_node(node)) return false;
    held->borrow_mut()->push_back(HeldKey{keycode, name});
    emit_event(node, qel_core::NativeEvent::key(name, 0, qel_core::event::KeyPhase::Pressed));
    return true;
}

void on_entry_key_released(const HeldKeys& held, std::uint64_t node, guint keycode, GdkModifierType state) {
    std::optional<HeldKey> released;
    {
        auto keys = held->borrow_mut();
        auto found =
            std::find_if(keys->begin(), keys->end(), [&](const HeldKey& key) { return key.keycode == keycode; });
        if (found == keys->end()) return;
        released = std::move(*found);
        keys->erase(found);
    }
    const GdkModifierType masked = static_cast<GdkModifierType>(state & GDK_MODIFIER_MASK);
    emit_event(node, qel_core::NativeEvent::key(std::move(released->name), modifier_bits(masked),
                                                qel_core::event::KeyPhase::Released));
}

}  // namespace

namespace detail {

GtkWidget* build_text_field(const qel_pieces::leaves::TextFieldProps& props, std::uint64_t node) {
    GtkWidget* entry = gtk_entry_new();
    gtk_editable_set_text(GTK_EDITABLE(entry), props.text.c_str());
    gtk_entry_set_placeholder_text(GTK_ENTRY(entry), props.placeholder.c_str());
    gtk_widget_set_sensitive(entry, props.enabled);

    connect_guarded<void(GtkEditable*)>(entry, "changed", [node](GtkEditable* editable) {
        if (entry_update_flag().raised()) return;
        emit_event(node, native_event::text_changed(gtk_editable_get_text(editable)));
    });
    connect_guarded<void(GtkEntry*)>(entry, "activate",
                                     [node](GtkEntry*) { emit_event(node, native_event::submit()); });

    auto held = std::make_shared<RefCell<std::vector<HeldKey>>>();
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    connect_guarded<gboolean(GtkEventControllerKey*, guint, guint, GdkModifierType)>(
        keys, "key-pressed",
        [held, node](GtkEventControllerKey*, guint keyval, guint keycode, GdkModifierType state) -> gboolean {
            return on_entry_key_pressed(held, node, keyval, keycode, state) ? TRUE : FALSE;
        },
        FALSE);
    connect_guarded<void(GtkEventControllerKey*, guint, guint, GdkModifierType)>(
        keys, "key-released", [held, node](GtkEventControllerKey*, guint, guint keycode, GdkModifierType state) {
            on_entry_key_released(held, node, keycode, state);
        });
    gtk_widget_add_controller(entry, keys);

    GtkEventController* focus_lost = gtk_event_controller_focus_new();
    connect_guarded<void(GtkEventControllerFocus*)>(focus_lost, "leave", [held](GtkEventControllerFocus*) {
        std::vector<HeldKey> dropped;
        dropped.swap(*held->borrow_mut());
    });
    gtk_widget_add_controller(entry, focus_lost);

    add_focus_reporting(entry, node);
    return entry;
}

}  // namespace detail

}  // namespace qel_toolkit_gtk
