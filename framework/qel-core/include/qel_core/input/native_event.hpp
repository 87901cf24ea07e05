#pragma once
// What the backend and the core services report for an element or for the application. The kind
// carries the fixed wire number shared with the backend and the automation tools; the payload is
// one of a few record shapes, chosen by the kind (never by the variant's index).

#include "qel_spec/kinds.hpp"
#include "qel_core/tree/any_value.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qel_core {

enum class EventKind : std::uint16_t {
    ButtonPressed = 0,
    TextChanged = 1,
    TextCommitted = 2,
    SwitchFlipped = 3,
    ValueChanged = 4,
    ValueReported = 5,
    SelectionChanged = 6,
    IndexChosen = 7,
    StandardToggle = 8,
    StandardAction = 9,
    // A list's selected rows: a boxed std::vector<std::int64_t>.
    MultiSelection = 10,
    Focus = 11,
    Tap = 12,
    LinkActivated = 13,
    LabelSelection = 14,
    LongPress = 15,
    DoubleTap = 16,
    Press = 17,
    Touches = 18,
    VelocityHint = 19,
    PointerKind = 20,
    ContextMenuRequested = 21,
    Drag = 22,
    Pinch = 23,
    Rotate = 24,
    Pan = 25,
    Hover = 26,
    ScrollPosition = 27,
    ScrollPhase = 28,
    ScrollOffset = 29,
    // What a list shows (a boxed qel_core::list::ViewportReport) and its refresh gesture.
    ListViewport = 30,
    ListRefresh = 31,
    SizeChanged = 32,
    BackRequested = 33,
    Key = 35,
    OpenRoute = 37,
    Presentation = 38,
    ImageDecoded = 39,
    ImageEncoded = 40,
    DrawListRendered = 41,
    PdfExported = 42,
    TextInput = 43,
    MenuAction = 44,
    ToolbarItem = 45,
    Lifecycle = 50,
    WindowCloseRequest = 51,
    WindowActive = 52,
    WindowState = 53,
    // A popover the element showed was closed by the user.
    PopoverClosed = 59,
    CoverDismissed = 60,
};

constexpr std::uint16_t wire_number(EventKind kind) { return static_cast<std::uint16_t>(kind); }

namespace gesture {
// Declared with the events because a velocity hint names the gesture it belongs to.
enum class GestureKind : std::uint8_t {
    Tap = 0,
    LongPress = 1,
    DoubleTap = 2,
    Press = 3,
    Touches = 4,
    Drag = 5,
    Hover = 6,
    Pinch = 7,
    Rotate = 8,
    Pan = 9,
};
}  // namespace gesture

namespace event {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};
struct Range {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    friend bool operator==(const Range&, const Range&) = default;
};
struct Press {
    double x = 0;
    double y = 0;
    bool down = false;
    friend bool operator==(const Press&, const Press&) = default;
};
// Where a contact is in its life; the numbers are those of the backend's touch records.
enum class TouchPhase : std::uint8_t { Began = 0, Moved = 1, Unchanged = 2, Ended = 3, Cancelled = 4 };

struct TouchPoint {
    std::uint64_t id = 0;
    double x = 0;
    double y = 0;
    TouchPhase phase = TouchPhase::Began;
    friend bool operator==(const TouchPoint&, const TouchPoint&) = default;
};
struct Touches {
    std::vector<TouchPoint> points;
    friend bool operator==(const Touches&, const Touches&) = default;
};
// Where a drag, pan, pinch or rotation is. A drag reported with any other number has ended too.
enum class GesturePhase : std::uint8_t { Began = 0, Changed = 1, Ended = 2 };
// Where the pointer is over an element: it came in, moves inside, or left.
enum class HoverPhase : std::uint8_t { Entered = 0, Moved = 1, Left = 2 };
using KeyPhase = qel_spec::KeyPhase;
// What a scroll view is doing: at rest, moved by the user, or coasting after a fling.
enum class ScrollPhase : std::uint8_t { Idle = 0, Scrolling = 1, Decelerating = 2 };
// The kind of device the user points with; the pointer-kind event carries it as a 32-bit number.
enum class PointerKind : std::uint8_t { Touch = 0, Mouse = 1, Stylus = 2 };

struct Velocity {
    gesture::GestureKind gesture_kind = gesture::GestureKind::Tap;
    double vx = 0;
    double vy = 0;
    friend bool operator==(const Velocity&, const Velocity&) = default;
};
struct ContextRequest {
    double x = 0;
    double y = 0;
    double anchor_x = 0;
    double anchor_y = 0;
    friend bool operator==(const ContextRequest&, const ContextRequest&) = default;
};
struct Drag {
    double x = 0;
    double y = 0;
    double dx = 0;
    double dy = 0;
    GesturePhase phase = GesturePhase::Began;
    friend bool operator==(const Drag&, const Drag&) = default;
};
struct Pan {
    double dx = 0;
    double dy = 0;
    GesturePhase phase = GesturePhase::Began;
    friend bool operator==(const Pan&, const Pan&) = default;
};
struct Hover {
    double x = 0;
    double y = 0;
    HoverPhase phase = HoverPhase::Entered;
    friend bool operator==(const Hover&, const Hover&) = default;
};
struct Pair {
    double first = 0;
    double second = 0;
    friend bool operator==(const Pair&, const Pair&) = default;
};
struct Key {
    std::string name;
    std::uint32_t modifiers = 0;
    KeyPhase phase = KeyPhase::Pressed;
    friend bool operator==(const Key&, const Key&) = default;
};
struct TextInput {
    std::string text;
    std::string origin;
    std::uint8_t flag = 0;
    friend bool operator==(const TextInput&, const TextInput&) = default;
};
// An asynchronous answer (presentation, image, draw list, PDF) with the key of its request.
struct Keyed {
    std::uint64_t key = 0;
    AnyValue result;
};

// Modifier bits of key events.
inline constexpr std::uint32_t kShift = 1;
inline constexpr std::uint32_t kAlt = 4;
inline constexpr std::uint32_t kControl = 10;

}  // namespace event

using EventPayload = std::variant<std::monostate, bool, std::uint8_t, std::uint32_t, std::uint64_t, double, std::string,
                                  event::Point, event::Range, event::Press, event::Touches, event::Velocity,
                                  event::ContextRequest, event::Drag, event::Pan, event::Hover, event::Pair, event::Key,
                                  event::TextInput, event::Keyed, AnyValue, event::ScrollPhase>;

struct NativeEvent {
    EventKind kind = EventKind::ButtonPressed;
    EventPayload payload;

    template <class T>
    const T* as() const {
        return std::get_if<T>(&payload);
    }

    // Shorthands for the payloads the core and the pieces read.
    static NativeEvent simple(EventKind kind) { return {kind, std::monostate{}}; }
    static NativeEvent focus(bool gained) { return {EventKind::Focus, gained}; }
    static NativeEvent tap(double x, double y) { return {EventKind::Tap, event::Point{x, y}}; }
    static NativeEvent press(double x, double y, bool down) { return {EventKind::Press, event::Press{x, y, down}}; }
    static NativeEvent key(std::string name, std::uint32_t modifiers, event::KeyPhase phase) {
        return {EventKind::Key, event::Key{std::move(name), modifiers, phase}};
    }
    static NativeEvent text_input(std::string text, std::string origin, std::uint8_t flag) {
        return {EventKind::TextInput, event::TextInput{std::move(text), std::move(origin), flag}};
    }

    // The focus payload, when this is a focus event.
    std::optional<bool> focus_gained() const {
        if (kind != EventKind::Focus) return std::nullopt;
        if (const bool* gained = as<bool>()) return *gained;
        return std::nullopt;
    }
};

}  // namespace qel_core
