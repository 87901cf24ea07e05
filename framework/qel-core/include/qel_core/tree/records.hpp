#pragma once
// Records that pass through the native tree interface. Records whose layout belongs to one
// service and the backend (window specs, toolbar specs, list models, alert specs, ...) travel as
// `AnyValue`.

#include "qel_core/tree/any_value.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_core/menu/item.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/node_id.hpp"
#include "qel_core/tree/values.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel_core::tree {

using layout::Rect;
using layout::Size;

// A shared element event handler; an element keeps a list of them, run in registration order.
using EventHandler = std::shared_ptr<const std::function<void(const NativeEvent&)>>;

inline EventHandler make_handler(std::function<void(const NativeEvent&)> function) {
    return std::make_shared<const std::function<void(const NativeEvent&)>>(std::move(function));
}

// A reference to a native widget (the backend decides what it holds and how it is released).
using NativeView = std::shared_ptr<void>;
// Dropping it ends what it subscribed.
using Subscription = std::shared_ptr<void>;
// Called with the frame time in seconds.
using FrameCallback = std::function<void(double)>;
using Action = std::shared_ptr<const std::function<void()>>;
using ContextMenuProvider = std::shared_ptr<const std::function<std::vector<menu::MenuItem>(double x, double y)>>;
// Builds a row cell's content under the cell element and answers the content's root.
using CellBuilder = std::move_only_function<NodeId(NodeId)>;
using NativeContextCallback = std::move_only_function<void(void*)>;

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Where a view stands against its laid-out frame: a translation, a scale and a rotation (degrees)
// about an anchor given as fractions of the view's size. The default is the identity.
struct ViewTransform {
    double tx = 0;
    double ty = 0;
    double sx = 1;
    double sy = 1;
    double rotation = 0;
    double ax = 0.5;
    double ay = 0.5;
    bool is_identity() const { return tx == 0 && ty == 0 && sx == 1 && sy == 1 && rotation == 0; }
    friend bool operator==(const ViewTransform&, const ViewTransform&) = default;
};

// How urgently assistive technology reads an announcement.
enum class AnnouncePriority : std::uint8_t { Medium = 0, High = 1 };

// Whether the backend's image table still holds the result of a decode, encode or render started
// under a key: it stays until the core takes it or cancels the load.
enum class LoadState : std::uint8_t { None = 0, Pending = 1 };

// The answer to a capability query: the backend offers the feature natively, partly, or not at
// all; a piece that gets NotOffered emulates the feature. Codes the backend does not know answer
// NotOffered.
enum class Support : std::uint8_t { Native = 0, Partly = 1, NotOffered = 2 };

// Whether an element's native view shows: not drawn, drawn, or not (yet) in a window at all.
enum class Visibility : std::uint8_t { Hidden = 0, Drawn = 1, Detached = 2 };

struct Insets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;
    friend bool operator==(const Insets&, const Insets&) = default;
};

// Leading and trailing follow the reading direction.
enum class ScrollEdge : std::uint8_t { Top = 0, Bottom = 1, Leading = 2, Trailing = 3 };

// Where to scroll: a row of a list, an edge, an offset, or the element carrying an element ID,
// which its nearest scrolling ancestor brings into view.
struct ScrollTarget {
    enum class Kind : std::uint8_t { Row = 0, Edge = 1, Offset = 2, Id = 3 };
    Kind kind = Kind::Offset;
    std::uint64_t row = 0;
    ScrollEdge edge = ScrollEdge::Top;
    double x = 0;
    double y = 0;
    std::string id{};

    static ScrollTarget to_edge(ScrollEdge edge) { return ScrollTarget{Kind::Edge, 0, edge, 0, 0, {}}; }
    static ScrollTarget to_offset(double x, double y) { return ScrollTarget{Kind::Offset, 0, {}, x, y, {}}; }
    static ScrollTarget to_element(std::string id) {
        return ScrollTarget{Kind::Id, 0, ScrollEdge::Top, 0, 0, std::move(id)};
    }
};

// The reading direction a subtree is laid out in. `Inherit` is only asked for: it removes an
// element's own direction so that it follows its parent again.
enum class LayoutDirection : std::uint8_t { LeftToRight = 0, RightToLeft = 1, Inherit = 2 };

// What a text field is for, so the backend can pick the input purpose and hints of its entry. The
// Alt kinds behave like their namesakes; callers that send them keep their numbers.
enum class ContentKind : std::uint8_t {
    FreeForm = 0,
    Name = 1,
    Email = 2,
    Url = 3,
    Phone = 4,
    Digits = 5,  // a secure field of this kind asks for a PIN
    Number = 6,
    Literal = 7,  // free form without emoji or spell checking
    Password = 8,
    PasswordAlt = 9,
    LiteralAlt = 10,
    FreeFormAlt = 11,
};

struct TextFieldOptions {
    bool secure = false;
    bool read_only = false;
    std::optional<std::uint32_t> max_length;
    ContentKind content_kind = ContentKind::FreeForm;
    friend bool operator==(const TextFieldOptions&, const TextFieldOptions&) = default;
};

// What a native control shows.
struct NativeSnapshot {
    std::optional<std::string> text;
    std::optional<double> number;
    std::optional<bool> on;
    bool enabled = true;
    bool visible = true;
    // The role the view tells assistive technology, where the toolkit keeps one to read back.
    std::optional<qel_spec::AccessibleRole> role;
    friend bool operator==(const NativeSnapshot&, const NativeSnapshot&) = default;
};

struct AccessibilitySnapshot {
    std::optional<std::string> label;
    std::optional<std::string> value;
    std::optional<std::string> hint;
    friend bool operator==(const AccessibilitySnapshot&, const AccessibilitySnapshot&) = default;
};

// What assistive technology is told of an element: its identifier (the element ID), role, label,
// value and hint; a heading's level goes with its role. Declared, they are the element's record; as
// exposed, the label is the name a screen reader reads, the hint its description, and the value is
// the view's own value where it shows one (`own_value`: a scale's, a progress bar's), which the
// name then leaves out.
struct AccessibleFacts {
    std::optional<std::string> identifier;
    qel_spec::AccessibleRole role = qel_spec::AccessibleRole::None;
    std::uint8_t level = 0;
    std::optional<std::string> label;
    std::optional<std::string> value;
    std::optional<std::string> hint;
    bool own_value = false;
    // How many actions assistive technology can take on the view (a button's press), where that
    // was read; none where it was not.
    std::optional<std::int32_t> actions{};
    friend bool operator==(const AccessibleFacts&, const AccessibleFacts&) = default;
};

// An element's accessibility twice: as the framework declared it and as its native view exposes
// it. `available` says the native side could be read back at all; `visibility` is the view's.
// `reading`: the native side is being read from the accessibility bus, and a later probe has it.
// `missing`: the view should reach assistive technology, and the bus shows nothing of it.
struct AccessibilityProbe {
    std::string element_id;
    AccessibleFacts declared;
    AccessibleFacts native;
    bool available = false;
    Visibility visibility = Visibility::Detached;
    bool reading = false;
    bool missing = false;
    friend bool operator==(const AccessibilityProbe&, const AccessibilityProbe&) = default;
};

// What a view shows as displayed: its frame in the window's content, the product of its own and
// its ancestors' opacities, the sum of the translations set on it and its ancestors, the nearest
// background set on it or an ancestor, and the rectangle (in the same coordinates as `rect`) an
// ancestor that clips its children leaves visible of it.
struct ViewBounds {
    Rect rect;
    double opacity = 1;
    std::optional<Point> translation;
    std::optional<Rgba> background;
    std::optional<Rect> clip;
    // Where the content the frame above is measured in begins on the window's surface (in surface
    // pixels before scaling): what turns a frame into the place input from the display server hits.
    std::optional<Point> content_on_surface;
    // The size of that surface (width as x, height as y): which of the app's windows it is.
    std::optional<Point> surface_size;
};

// Whether a person looking at the screen sees an element now, as the toolkit shows it: read from the
// view that draws the element (its own, or the one a wrapper without a view stands for), else from
// the nearest view above it.
struct ScreenPresence {
    // The view is in a window that shows, with a size, and neither it nor anything around it is
    // hidden, unshown (a page that another replaced) or faded out.
    bool shown = false;
    // Some of it lies inside its window and inside every view around it that clips what it holds
    // (a scroll view's viewport among them).
    bool inside = false;
    // The toolkit has laid it and the views around it out where the framework last placed them: a
    // place read now is where it shows, not where it is about to move.
    bool placed = false;
    // Where the pointer is on the view's window surface (surface pixels), when it is over it.
    std::optional<Point> pointer;
    // Whether a press there reaches the element: what the toolkit would hit at the pointer is the
    // element, a view inside it, or a view around it with no other element's view in between.
    bool pointer_hits = false;
};

struct CapturedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double scale = 1;
    // Premultiplied RGBA rows, width * 4 bytes each.
    std::vector<std::uint8_t> pixels;
};
using CaptureResult = std::expected<CapturedImage, std::string>;

struct FontFamily {
    std::string name;
    std::vector<std::string> faces;
};

struct Monitor {
    std::string name;
    Rect geometry;
    double scale = 1;
};

}  // namespace qel_core::tree
