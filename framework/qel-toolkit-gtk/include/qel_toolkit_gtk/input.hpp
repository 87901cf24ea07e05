#pragma once
// Keyboard and pointer input of native views, reported to the core as `qel_core::NativeEvent`s.
//
// Keys: GTK 4.8 has no repeat flag, so a view keeps the hardware key codes whose press it reported
// (`PressedKeys`); a press of a key code already held is a repeat, and a release is reported
// exactly when its press was. Views that take text get an input-method context.
//
// Pointer: an element enables gesture kinds on its view (`attach_gestures`); the recognisers of
// one view share one `ViewInputState` and one gesture group, and each reports to the element that
// registered its kind. The arithmetic of the recognisers (touch ids, the pan's axis decision, the
// rotation's unwrapping, the scroll factor) is pure and lives here too.

#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_spec/kinds.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel_toolkit_gtk::input {

// Keys -------------------------------------------------------------------------------------------

// Shift 1, Control 10 (two bits), Alt 4; Super, Hyper and Meta give nothing.
std::uint8_t modifier_byte(GdkModifierType state);
// A key press as a key record with phase 0: the named keys (keypad forms alike), else the
// character of the key value. None while Super or Meta is held, and for key values that are no
// character or a control character. With Control or Alt held the record carries no text.
std::optional<qel_spec::KeyInput> key_name(guint keyval, GdkModifierType state);
// The keys an element with input handlers hears without capturing keys: the four arrows whatever
// the modifiers; Enter, Escape, Space and the digits without Control, Alt, Super or Meta. No text.
std::optional<qel_spec::KeyInput> handler_key_name(guint keyval, GdkModifierType state);
// The name the core's key event carries: the key's name ("ArrowLeft", "F5", "Enter"), the
// character itself for a character key, and the record's text for a record without a key (an
// input-method commit of several characters).
std::string key_event_name(const qel_spec::KeyInput& input);
qel_core::NativeEvent key_event(const qel_spec::KeyInput& input);

// The keys of one view whose press was reported and whose release is still owed, in press order.
class PressedKeys {
public:
    bool held(std::uint32_t keycode) const;
    // Emits the press to `node`: phase 1 for a repeat (the table unchanged), else phase 0 after
    // recording the key code.
    void report_down(std::uint64_t node, std::uint32_t keycode, qel_spec::KeyInput input, bool repeat);
    // Emits the release of a held key code with the release's modifiers and forgets it; nothing
    // for a key code that is not held.
    void report_up(std::uint64_t node, std::uint32_t keycode, GdkModifierType state);
    // Focus went elsewhere: every held key is forgotten without a release.
    void clear();

private:
    struct Entry {
        std::uint32_t keycode = 0;
        qel_spec::Key key;
    };
    RefCell<std::vector<Entry>> entries_;
};

// Gives `view` keyboard input through an input method for element `node`: key presses, releases,
// commits and focus changes of the view are reported by the rules above. Idempotent per view.
void attach_im_context(GtkWidget* view, std::uint64_t node);
// The input-method context `attach_im_context` gave the view, if any.
GtkIMContext* im_context_of(GtkWidget* view);

// Gestures ---------------------------------------------------------------------------------------

// The kinds an element can enable on its view.
enum class GestureKind : std::uint8_t {
    Tap = 0,
    LongPress = 1,
    DoubleTap = 2,
    Press = 3,
    Touch = 4,
    Pan = 5,
    Hover = 6,
    Zoom = 7,
    Rotate = 8,
    Scroll = 9,
};

// The pan recogniser's axis.
enum class PanAxis : std::uint8_t { Horizontal = 0, Vertical = 1, Free = 2 };

// Enables `kind` on `view` for `node`; a kind already enabled on the view keeps its first node.
void attach_gestures(GtkWidget* view, std::uint64_t node, GestureKind kind);
// Makes `view` a pointer target and runs `handler` when a primary click on it is released. Each
// call adds a handler of its own.
void enable_tap(GtkWidget* view, std::shared_ptr<const std::function<void()>> handler);
// The axis of the view's pan recogniser; a value outside the enumeration is ignored.
void set_pan_axis(GtkWidget* view, PanAxis axis);
// Whether the view's input state registered `kind`, and for which node.
std::optional<std::uint64_t> gesture_node(GtkWidget* view, GestureKind kind);

// The kind of device behind an event: touch, mouse (any other pointer) or stylus (a pen); none for
// events that say nothing about it (and for pointer events emulated from touches).
std::optional<qel_core::event::PointerKind> pointer_modality(GdkEvent* event);
// Reports to the app, on every change, the kind of device the user last used in `window`.
void track_input_modality(GtkWidget* window);

// Cursor names by index; a name out of the table is used as it is.
std::string cursor_name(std::uint32_t index);
// Index 0 clears the view's own cursor; any other makes the view a target and sets the cursor of
// that name, "default" when the name has none.
void set_cursor(GtkWidget* view, const std::string& name);

// Whether GTK would treat a move of (dx, dy) from the press as a drag.
bool moved_past(double dx, double dy, double threshold);
// The step from `last` to `angle`, reduced by the nearest whole turn, so crossing ±π never jumps.
double rotation_step(double angle, double last);
// The factor of a scroll delta: 40 per wheel step, 1 for surface pixels.
double scroll_factor(GdkScrollUnit unit);

// The pan recogniser without GTK: what each drag step decides and reports. States: tracking (free
// axis, not yet claimed), claimed, idle, undecided (axis-locked, below the dead zone), denied.
struct PanStep {
    enum class Claim : std::uint8_t { None, Claim, Deny };
    Claim claim = Claim::None;
    std::vector<qel_core::NativeEvent> events;
};
class PanRecogniser {
public:
    static constexpr double kDeadZone = 3.0;
    enum class State : std::uint8_t { Tracking = 0, Claimed = 1, Idle = 2, Undecided = 3, Denied = 5 };

    PanStep begin(double x, double y, PanAxis axis);
    PanStep update(double dx, double dy);
    void swipe(double vx, double vy);
    void cancel() { cancelled_ = true; }
    // `fallback_velocity` is asked only when no swipe was recorded.
    template <class Velocity>
    PanStep end(double dx, double dy, Velocity&& fallback_velocity) {
        const State old = state_;
        state_ = State::Idle;
        PanStep step;
        if (old != State::Tracking && old != State::Claimed) return step;
        std::optional<std::pair<double, double>> velocity = swipe_;
        if (!velocity) velocity = fallback_velocity();
        if (velocity && !cancelled_) step.events.push_back(swipe_event(velocity->first, velocity->second));
        step.events.push_back(pan_event(start_x_ + dx, start_y_ + dy, dx, dy, qel_core::event::GesturePhase::Ended));
        return step;
    }
    State state() const { return state_; }

    static qel_core::NativeEvent pan_event(double x, double y, double dx, double dy,
                                           qel_core::event::GesturePhase phase);
    static qel_core::NativeEvent swipe_event(double vx, double vy);

private:
    State state_ = State::Idle;
    double start_x_ = 0;
    double start_y_ = 0;
    std::optional<std::pair<double, double>> swipe_;
    bool cancelled_ = false;
    PanAxis axis_ = PanAxis::Free;
};

// One live contact of the touch recogniser.
struct Contact {
    bool is_touch = false;
    const void* sequence = nullptr;  // none for the mouse
    std::uint64_t id = 0;
    double x = 0;
    double y = 0;
    qel_core::event::TouchPhase phase = qel_core::event::TouchPhase::Began;
};
// Applies one contact change and answers every live contact in id order (the changed one with its
// phase, the others unchanged), then drops the ended and cancelled ones. A beginning contact takes
// the smallest id no live contact uses; a change of an unknown contact answers none.
std::optional<std::vector<qel_core::event::TouchPoint>> update_touch_points(std::vector<Contact>& live, Contact change);

}  // namespace qel_toolkit_gtk::input
