// Key naming, the pressed-key table and the input-method views.

#include <algorithm>
#include <string_view>

#include "qel_spec/hooks.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/input.hpp"
#include "qel_toolkit_gtk/widget_map.hpp"

namespace qel_toolkit_gtk::input {

namespace {

using Tag = qel_spec::Key::Tag;

std::optional<Tag> named_key(guint keyval) {
    switch (keyval) {
        case GDK_KEY_Tab:
        case GDK_KEY_ISO_Left_Tab:
        case GDK_KEY_KP_Tab:
            return Tag::Tab;
        case GDK_KEY_Return:
        case GDK_KEY_ISO_Enter:
        case GDK_KEY_KP_Enter:
            return Tag::Enter;
        case GDK_KEY_BackSpace:
            return Tag::Backspace;
        case GDK_KEY_Escape:
            return Tag::Escape;
        case GDK_KEY_Home:
        case GDK_KEY_KP_Home:
            return Tag::Home;
        case GDK_KEY_Left:
        case GDK_KEY_KP_Left:
            return Tag::ArrowLeft;
        case GDK_KEY_Up:
        case GDK_KEY_KP_Up:
            return Tag::ArrowUp;
        case GDK_KEY_Right:
        case GDK_KEY_KP_Right:
            return Tag::ArrowRight;
        case GDK_KEY_Down:
        case GDK_KEY_KP_Down:
            return Tag::ArrowDown;
        case GDK_KEY_Page_Up:
        case GDK_KEY_KP_Page_Up:
            return Tag::PageUp;
        case GDK_KEY_Page_Down:
        case GDK_KEY_KP_Page_Down:
            return Tag::PageDown;
        case GDK_KEY_End:
        case GDK_KEY_KP_End:
            return Tag::End;
        case GDK_KEY_Insert:
        case GDK_KEY_KP_Insert:
            return Tag::Insert;
        case GDK_KEY_Delete:
        case GDK_KEY_KP_Delete:
            return Tag::Delete;
        default:
            return std::nullopt;
    }
}

bool super_or_meta(GdkModifierType state) { return (state & (GDK_SUPER_MASK | GDK_META_MASK)) != 0; }

std::string utf8_of(char32_t c) {
    char buffer[8] = {};
    const int length = g_unichar_to_utf8(static_cast<gunichar>(c), buffer);
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::string_view tag_name(Tag tag) {
    switch (tag) {
        case Tag::ArrowLeft:
            return "ArrowLeft";
        case Tag::ArrowRight:
            return "ArrowRight";
        case Tag::ArrowUp:
            return "ArrowUp";
        case Tag::ArrowDown:
            return "ArrowDown";
        case Tag::Enter:
            return "Enter";
        case Tag::Tab:
            return "Tab";
        case Tag::Escape:
            return "Escape";
        case Tag::Backspace:
            return "Backspace";
        case Tag::Delete:
            return "Delete";
        case Tag::Home:
            return "Home";
        case Tag::End:
            return "End";
        case Tag::PageUp:
            return "PageUp";
        case Tag::PageDown:
            return "PageDown";
        case Tag::Insert:
            return "Insert";
        case Tag::Character:
        case Tag::Function:
            break;
    }
    return "";
}

bool activates(const qel_spec::Key& key) {
    return key.tag == Tag::Enter || (key.tag == Tag::Character && key.character == U' ');
}

bool activates_or_leaves(const qel_spec::Key& key) { return activates(key) || key.tag == Tag::Escape; }

// Whether a node whose handlers take `use` of the keys takes this one.
bool node_takes_key(qel_spec::KeyUse use, const qel_spec::Key& key) {
    switch (use) {
        case qel_spec::KeyUse::Every:
            return true;
        case qel_spec::KeyUse::Activation:
            return activates(key);
        case qel_spec::KeyUse::None:
            break;
    }
    return false;
}

// What an input-method view shares between its handlers: the key code being filtered (pending 0 a
// first press, 1 a repeat, 2 none) and the keys held.
struct ImView {
    std::uint64_t node = 0;
    ObjectRef context;
    PressedKeys pressed;
    std::uint32_t pending_keycode = 0;
    std::uint8_t pending = 2;
};

struct ImViewTable {
    qel_spec::WidgetMap<std::shared_ptr<ImView>> map;
};
qel_spec::WidgetMap<std::shared_ptr<ImView>>& im_views() { return PerThread<ImViewTable>::get().map; }

bool on_im_key_pressed(GtkEventControllerKey* controller, ImView& view, guint keyval, guint keycode,
                       GdkModifierType state) {
    GtkWidget* widget = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller));
    if (widget == nullptr || !gtk_widget_has_focus(widget) || !qel_spec::is_handler_node(view.node)) return false;
    state = GdkModifierType(state & GDK_MODIFIER_MASK);
    const bool repeat = view.pressed.held(keycode);
    std::optional<qel_spec::KeyInput> named;
    if (qel_spec::is_key_capture_node(view.node)) {
        view.pending_keycode = keycode;
        view.pending = repeat ? 1 : 0;
        GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller));
        const bool taken = event != nullptr && gtk_im_context_filter_keypress(view.context.as<GtkIMContext>(), event);
        view.pending = 2;
        if (taken) return true;
        named = key_name(keyval, state);
    } else {
        named = handler_key_name(keyval, state);
        // A text view answers Enter, Escape and Space itself (a new line, its own submit).
        if (named && (GTK_IS_TEXT_VIEW(widget) || GTK_IS_EDITABLE(widget)) && activates_or_leaves(named->key)) {
            named.reset();
        }
        // The keys no handler of the node takes go on to the views around it, as a button leaves
        // what it does not use: a card hears the Escape pressed on its controls.
        if (named && !node_takes_key(qel_spec::key_use(view.node), named->key)) named.reset();
    }
    if (!named) return false;
    view.pressed.report_down(view.node, keycode, std::move(*named), repeat);
    return true;
}

void on_im_commit(ImView& view, const char* text) {
    if (text == nullptr || *text == '\0' || !qel_spec::is_key_capture_node(view.node)) return;
    qel_spec::KeyInput input;
    input.text = std::string(text);
    const bool one_character = g_utf8_strlen(text, -1) == 1;
    std::optional<qel_spec::Key> key;
    if (one_character) key = qel_spec::Key::of_character(g_utf8_get_char(text));
    if (key) input.key = *key;
    if (view.pending == 2 || !key) {
        emit_event(view.node, key_event(input));
        return;
    }
    view.pressed.report_down(view.node, view.pending_keycode, std::move(input), view.pending == 1);
}

void on_im_focus_changed(GtkWidget* widget, ImView& view) {
    auto* context = view.context.as<GtkIMContext>();
    if (gtk_widget_has_focus(widget)) {
        if (qel_spec::is_key_capture_node(view.node)) gtk_im_context_focus_in(context);
        return;
    }
    gtk_im_context_reset(context);
    gtk_im_context_focus_out(context);
    view.pressed.clear();
}

}  // namespace

std::uint8_t modifier_byte(GdkModifierType state) {
    std::uint8_t bits = 0;
    if ((state & GDK_SHIFT_MASK) != 0) bits |= qel_core::event::kShift;
    if ((state & GDK_CONTROL_MASK) != 0) bits |= qel_core::event::kControl;
    if ((state & GDK_ALT_MASK) != 0) bits |= qel_core::event::kAlt;
    return bits;
}

std::optional<qel_spec::KeyInput> key_name(guint keyval, GdkModifierType state) {
    if (super_or_meta(state)) return std::nullopt;
    const std::uint8_t modifiers = modifier_byte(state);
    if (std::optional<Tag> tag = named_key(keyval)) {
        return qel_spec::KeyInput{std::nullopt, qel_spec::Key::named(*tag), qel_spec::KeyPhase::Pressed, modifiers};
    }
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) {
        auto number = static_cast<std::uint8_t>(keyval - GDK_KEY_F1 + 1);
        return qel_spec::KeyInput{std::nullopt, qel_spec::Key::function_key(number), qel_spec::KeyPhase::Pressed,
                                  modifiers};
    }
    const char32_t c = gdk_keyval_to_unicode(keyval);
    if (c == 0 || c < 0x20 || (c >= 0x7f && c <= 0x9f)) return std::nullopt;
    const bool command = (state & (GDK_CONTROL_MASK | GDK_ALT_MASK)) != 0;
    std::optional<std::string> text;
    if (!command) text = utf8_of(c);
    return qel_spec::KeyInput{std::move(text), qel_spec::Key::of_character(c), qel_spec::KeyPhase::Pressed, modifiers};
}

std::optional<qel_spec::KeyInput> handler_key_name(guint keyval, GdkModifierType state) {
    const std::uint8_t modifiers = modifier_byte(state);
    std::optional<Tag> tag = named_key(keyval);
    if (tag == Tag::ArrowLeft || tag == Tag::ArrowRight || tag == Tag::ArrowUp || tag == Tag::ArrowDown) {
        return qel_spec::KeyInput{std::nullopt, qel_spec::Key::named(*tag), qel_spec::KeyPhase::Pressed, modifiers};
    }
    // With Control, Alt, Super or Meta held a key is a shortcut of the window or the desktop.
    if ((state & (GDK_CONTROL_MASK | GDK_ALT_MASK | GDK_SUPER_MASK | GDK_META_MASK)) != 0) return std::nullopt;
    // Tab is left to move the focus, and the function keys to the window (F10 opens its menu).
    if (tag == Tag::Tab) return std::nullopt;
    if (tag) {
        return qel_spec::KeyInput{std::nullopt, qel_spec::Key::named(*tag), qel_spec::KeyPhase::Pressed, modifiers};
    }
    // A game's own keys: letters (F to flag, L to lock, H for a hint), digits and Space. Shift is
    // part of what the key types.
    const char32_t c = gdk_keyval_to_unicode(keyval);
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return std::nullopt;
    return qel_spec::KeyInput{std::nullopt, qel_spec::Key::of_character(c), qel_spec::KeyPhase::Pressed, modifiers};
}

std::string key_event_name(const qel_spec::KeyInput& input) {
    switch (input.key.tag) {
        case Tag::Character:
            if (input.key.character != 0) return utf8_of(input.key.character);
            return input.text.value_or("");
        case Tag::Function:
            return "F" + std::to_string(input.key.function);
        default:
            return std::string(tag_name(input.key.tag));
    }
}

qel_core::NativeEvent key_event(const qel_spec::KeyInput& input) {
    return qel_core::NativeEvent::key(key_event_name(input), input.modifiers, input.phase);
}

bool PressedKeys::held(std::uint32_t keycode) const {
    auto entries = entries_.borrow();
    return std::any_of(entries->begin(), entries->end(), [&](const Entry& entry) { return entry.keycode == keycode; });
}

void PressedKeys::report_down(std::uint64_t node, std::uint32_t keycode, qel_spec::KeyInput input, bool repeat) {
    if (repeat) {
        emit_event(node, key_event(std::move(input).with_phase(qel_spec::KeyPhase::Repeated)));
        return;
    }
    if (!held(keycode)) entries_.borrow_mut()->push_back(Entry{keycode, input.key});
    emit_event(node, key_event(input));
}

void PressedKeys::report_up(std::uint64_t node, std::uint32_t keycode, GdkModifierType state) {
    std::optional<qel_spec::Key> key;
    {
        auto entries = entries_.borrow_mut();
        auto found = std::find_if(entries->begin(), entries->end(),
                                  [&](const Entry& entry) { return entry.keycode == keycode; });
        if (found == entries->end()) return;
        key = found->key;
        entries->erase(found);
    }
    const auto masked = GdkModifierType(state & GDK_MODIFIER_MASK);
    emit_event(node,
               key_event(qel_spec::KeyInput{std::nullopt, *key, qel_spec::KeyPhase::Released, modifier_byte(masked)}));
}

void PressedKeys::clear() { entries_.borrow_mut()->clear(); }

void attach_im_context(GtkWidget* view, std::uint64_t node) {
    if (view == nullptr || im_views().contains(view)) return;
    auto shared = std::make_shared<ImView>();
    shared->node = node;
    shared->context = ObjectRef::adopt(gtk_im_multicontext_new());
    gtk_im_context_set_client_widget(shared->context.as<GtkIMContext>(), view);
    im_views().insert(view, shared);
    // The handlers hold the record weakly: the table owns it, and it goes with the view.
    std::weak_ptr<ImView> weak = shared;

    connect_guarded<void(GtkIMContext*, const char*)>(shared->context.get(), "commit",
                                                      [weak](GtkIMContext*, const char* text) {
                                                          if (auto live = weak.lock()) on_im_commit(*live, text);
                                                      });
    connect_guarded<void(GtkWidget*, GParamSpec*)>(view, "notify::has-focus", [weak](GtkWidget* widget, GParamSpec*) {
        if (auto live = weak.lock()) on_im_focus_changed(widget, *live);
    });
    GtkEventController* keys = gtk_event_controller_key_new();
    connect_guarded<gboolean(GtkEventControllerKey*, guint, guint, GdkModifierType)>(
        keys, "key-pressed",
        [weak](GtkEventControllerKey* controller, guint keyval, guint keycode, GdkModifierType state) -> gboolean {
            auto live = weak.lock();
            return live && on_im_key_pressed(controller, *live, keyval, keycode, state) ? TRUE : FALSE;
        },
        FALSE);
    connect_guarded<void(GtkEventControllerKey*, guint, guint, GdkModifierType)>(
        keys, "key-released", [weak](GtkEventControllerKey*, guint, guint keycode, GdkModifierType state) {
            if (auto live = weak.lock()) live->pressed.report_up(live->node, keycode, state);
        });
    gtk_widget_add_controller(view, keys);
}

GtkIMContext* im_context_of(GtkWidget* view) {
    std::optional<std::shared_ptr<ImView>> found = im_views().get(view);
    return found && *found ? (*found)->context.as<GtkIMContext>() : nullptr;
}

}  // namespace qel_toolkit_gtk::input
