#pragma once
// `Step`: one automation operation, the vocabulary in which a driver tells the app what to do, what
// to check and what to report. 69 alternatives with fixed numbers (`Op`); seven carry no fields,
// the others are the records below, whose members are declared in the order the array form of a
// step takes them. Each record lists its fields once (`fields()`): name, type word, presence; the
// decoder and the writer both work from that list.

#include "qel_script_protocol/json.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

namespace qel_json {
class Reader;
}

namespace qel_script_protocol {

enum class Op : std::uint8_t {
    IdCatalog = 0,
    IdMounted = 1,
    WaitFor = 2,
    WaitIdle = 3,
    MemoryUsage = 4,
    MemoryWatch = 5,
    ScrollTo = 6,
    Tap = 7,
    Key = 8,
    Press = 9,
    LongPress = 10,
    DoubleTap = 11,
    Touches = 12,
    Pointer = 13,
    Drop = 14,
    Drag = 15,
    Hover = 16,
    Pan = 17,
    Pinch = 18,
    Rotate = 19,
    Submit = 20,
    Input = 21,
    SetValue = 22,
    Toggle = 23,
    Activate = 24,
    Select = 25,
    Reorder = 26,
    Undo = 27,
    Redo = 28,
    Expand = 29,
    TreeMove = 30,
    DeleteRow = 31,
    SwipeRow = 32,
    WebEval = 33,
    ContextMenu = 34,
    Menu = 35,
    Toolbar = 36,
    AssertVisible = 37,
    AssertMissing = 38,
    AssertHidden = 39,
    AssertText = 40,
    AssertValue = 41,
    AssertFrame = 42,
    AssertDisplayed = 43,
    SamplePixel = 44,
    AssertOpenedUrl = 45,
    AssertAnnounced = 46,
    AssertNative = 47,
    AssertNoPlaceholders = 48,
    CloseWindow = 49,
    Screenshot = 50,
    Pause = 51,
    DeepLink = 52,
    OpenUrl = 53,
    Navigate = 54,
    NavBack = 55,
    AssertRoute = 56,
    DialogMode = 57,
    AssertNotPresented = 58,
    AssertPresented = 59,
    Respond = 60,
    A11yAudit = 61,
    Tests = 62,
    RunTests = 63,
    Focus = 64,
    AssertFocused = 65,
    ExpectExit = 66,
    SizeClass = 67,
    Resize = 68,
};
inline constexpr std::size_t kOpCount = 69;

// "tap", "a11y_audit", ...
std::string_view op_name(Op op);
// "Tap", "A11yAudit", ...: how decoding messages name the alternative.
std::string_view op_type_name(Op op);
std::optional<Op> op_from_name(std::string_view name);

// A point [x, y]; its frame of reference is given with each field.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

enum class DialogMode : std::uint8_t { Native = 0, Scripted = 1 };
enum class ShotPolicy : std::uint8_t { Never = 0, OnFailure = 1, Always = 2 };

// How a field's value is read and written, and what its decoding messages expect.
enum class Word : std::uint8_t {
    Text,
    Number,
    Flag,
    U64,
    Usize,
    U32,
    U8,
    I64,
    Point,
    Points,
    Texts,
    Map,
    Value,
    DialogMode,
    ShotPolicy,
    MemorySize,
};
enum class Presence : std::uint8_t { Required, Optional, Defaulted };
// Three fields are left out of a step's written object instead of written as null or false.
enum class Omit : std::uint8_t { Never, WhenAbsent, WhenFalse };

template <class S, class M>
struct Field {
    std::string_view name;
    M S::*member;
    Word word;
    Presence presence;
    Omit omit = Omit::Never;
};

template <class S, class M>
constexpr Field<S, M> required(std::string_view name, M S::*member, Word word) {
    return {name, member, word, Presence::Required};
}
template <class S, class M>
constexpr Field<S, M> optional(std::string_view name, M S::*member, Word word, Omit omit = Omit::Never) {
    return {name, member, word, Presence::Optional, omit};
}
template <class S, class M>
constexpr Field<S, M> defaulted(std::string_view name, M S::*member, Word word, Omit omit = Omit::Never) {
    return {name, member, word, Presence::Defaulted, omit};
}

using Texts = std::vector<std::string>;
using OptText = std::optional<std::string>;
using OptNumber = std::optional<double>;

// The records. Defaults of defaulted fields are the members' initial values.

struct WaitFor {
    static constexpr Op kOp = Op::WaitFor;
    std::string id;
    OptNumber timeout_secs;
    static constexpr auto fields() {
        return std::tuple(required("id", &WaitFor::id, Word::Text),
                          optional("timeout_secs", &WaitFor::timeout_secs, Word::Number));
    }
    friend bool operator==(const WaitFor&, const WaitFor&) = default;
};

struct MemoryUsage {
    static constexpr Op kOp = Op::MemoryUsage;
    std::optional<std::uint64_t> fail_if_above;
    static constexpr auto fields() {
        return std::tuple(optional("fail_if_above", &MemoryUsage::fail_if_above, Word::MemorySize));
    }
    friend bool operator==(const MemoryUsage&, const MemoryUsage&) = default;
};

struct MemoryWatch {
    static constexpr Op kOp = Op::MemoryWatch;
    std::uint64_t interval_ms = 0;
    static constexpr auto fields() { return std::tuple(required("interval_ms", &MemoryWatch::interval_ms, Word::U64)); }
    friend bool operator==(const MemoryWatch&, const MemoryWatch&) = default;
};

struct ScrollTo {
    static constexpr Op kOp = Op::ScrollTo;
    std::string id;
    OptText edge;
    OptNumber x;
    OptNumber y;
    static constexpr auto fields() {
        return std::tuple(required("id", &ScrollTo::id, Word::Text), optional("edge", &ScrollTo::edge, Word::Text),
                          optional("x", &ScrollTo::x, Word::Number), optional("y", &ScrollTo::y, Word::Number));
    }
    friend bool operator==(const ScrollTo&, const ScrollTo&) = default;
};

struct Tap {
    static constexpr Op kOp = Op::Tap;
    std::string id;
    bool if_present = false;
    std::optional<std::uint32_t> repeat;
    std::optional<Point> at;
    Texts modifiers;
    static constexpr auto fields() {
        return std::tuple(required("id", &Tap::id, Word::Text), defaulted("if_present", &Tap::if_present, Word::Flag),
                          optional("repeat", &Tap::repeat, Word::U32), optional("at", &Tap::at, Word::Point),
                          defaulted("modifiers", &Tap::modifiers, Word::Texts));
    }
    friend bool operator==(const Tap&, const Tap&) = default;
};

struct Key {
    static constexpr Op kOp = Op::Key;
    std::string key;
    OptText id;
    Texts modifiers;
    OptText phase;
    static constexpr auto fields() {
        return std::tuple(required("key", &Key::key, Word::Text), optional("id", &Key::id, Word::Text),
                          defaulted("modifiers", &Key::modifiers, Word::Texts),
                          optional("phase", &Key::phase, Word::Text));
    }
    friend bool operator==(const Key&, const Key&) = default;
};

struct Press {
    static constexpr Op kOp = Op::Press;
    std::string id;
    std::optional<Point> at;
    bool release = false;
    static constexpr auto fields() {
        return std::tuple(required("id", &Press::id, Word::Text), optional("at", &Press::at, Word::Point),
                          defaulted("release", &Press::release, Word::Flag));
    }
    friend bool operator==(const Press&, const Press&) = default;
};

struct LongPress {
    static constexpr Op kOp = Op::LongPress;
    std::string id;
    std::optional<Point> at;
    static constexpr auto fields() {
        return std::tuple(required("id", &LongPress::id, Word::Text), optional("at", &LongPress::at, Word::Point));
    }
    friend bool operator==(const LongPress&, const LongPress&) = default;
};

struct DoubleTap {
    static constexpr Op kOp = Op::DoubleTap;
    std::string id;
    std::optional<Point> at;
    static constexpr auto fields() {
        return std::tuple(required("id", &DoubleTap::id, Word::Text), optional("at", &DoubleTap::at, Word::Point));
    }
    friend bool operator==(const DoubleTap&, const DoubleTap&) = default;
};

struct Touches {
    static constexpr Op kOp = Op::Touches;
    std::string id;
    std::vector<Point> points;
    OptText phase;
    static constexpr auto fields() {
        return std::tuple(required("id", &Touches::id, Word::Text), required("points", &Touches::points, Word::Points),
                          optional("phase", &Touches::phase, Word::Text));
    }
    friend bool operator==(const Touches&, const Touches&) = default;
};

struct Pointer {
    static constexpr Op kOp = Op::Pointer;
    std::string kind;
    static constexpr auto fields() { return std::tuple(required("kind", &Pointer::kind, Word::Text)); }
    friend bool operator==(const Pointer&, const Pointer&) = default;
};

struct Drop {
    static constexpr Op kOp = Op::Drop;
    std::string id;
    Texts files;
    OptText text;
    std::optional<Point> at;
    OptText phase;
    static constexpr auto fields() {
        return std::tuple(required("id", &Drop::id, Word::Text), defaulted("files", &Drop::files, Word::Texts),
                          optional("text", &Drop::text, Word::Text), optional("at", &Drop::at, Word::Point),
                          optional("phase", &Drop::phase, Word::Text));
    }
    friend bool operator==(const Drop&, const Drop&) = default;
};

struct Drag {
    static constexpr Op kOp = Op::Drag;
    std::string id;
    Point from;
    Point to;
    std::optional<std::uint32_t> steps;
    Texts modifiers;
    std::optional<Point> velocity;
    static constexpr auto fields() {
        return std::tuple(required("id", &Drag::id, Word::Text), required("from", &Drag::from, Word::Point),
                          required("to", &Drag::to, Word::Point), optional("steps", &Drag::steps, Word::U32),
                          defaulted("modifiers", &Drag::modifiers, Word::Texts),
                          optional("velocity", &Drag::velocity, Word::Point));
    }
    friend bool operator==(const Drag&, const Drag&) = default;
};

struct Hover {
    static constexpr Op kOp = Op::Hover;
    std::string id;
    std::optional<Point> at;
    bool leave = false;
    static constexpr auto fields() {
        return std::tuple(required("id", &Hover::id, Word::Text), optional("at", &Hover::at, Word::Point),
                          defaulted("leave", &Hover::leave, Word::Flag));
    }
    friend bool operator==(const Hover&, const Hover&) = default;
};

struct Pan {
    static constexpr Op kOp = Op::Pan;
    std::string id;
    Point by;
    std::optional<std::uint32_t> steps;
    static constexpr auto fields() {
        return std::tuple(required("id", &Pan::id, Word::Text), required("by", &Pan::by, Word::Point),
                          optional("steps", &Pan::steps, Word::U32));
    }
    friend bool operator==(const Pan&, const Pan&) = default;
};

struct Pinch {
    static constexpr Op kOp = Op::Pinch;
    std::string id;
    double scale = 0;
    std::optional<std::uint32_t> steps;
    static constexpr auto fields() {
        return std::tuple(required("id", &Pinch::id, Word::Text), required("scale", &Pinch::scale, Word::Number),
                          optional("steps", &Pinch::steps, Word::U32));
    }
    friend bool operator==(const Pinch&, const Pinch&) = default;
};

struct Rotate {
    static constexpr Op kOp = Op::Rotate;
    std::string id;
    double rotation = 0;
    std::optional<std::uint32_t> steps;
    static constexpr auto fields() {
        return std::tuple(required("id", &Rotate::id, Word::Text),
                          required("rotation", &Rotate::rotation, Word::Number),
                          optional("steps", &Rotate::steps, Word::U32));
    }
    friend bool operator==(const Rotate&, const Rotate&) = default;
};

struct Submit {
    static constexpr Op kOp = Op::Submit;
    std::string id;
    static constexpr auto fields() { return std::tuple(required("id", &Submit::id, Word::Text)); }
    friend bool operator==(const Submit&, const Submit&) = default;
};

struct Input {
    static constexpr Op kOp = Op::Input;
    std::string id;
    OptText text;
    OptText key;
    std::optional<JsonMap> args;
    static constexpr auto fields() {
        return std::tuple(required("id", &Input::id, Word::Text), optional("text", &Input::text, Word::Text),
                          optional("key", &Input::key, Word::Text), optional("args", &Input::args, Word::Map));
    }
    friend bool operator==(const Input&, const Input&) = default;
};

struct SetValue {
    static constexpr Op kOp = Op::SetValue;
    std::string id;
    double value = 0;
    static constexpr auto fields() {
        return std::tuple(required("id", &SetValue::id, Word::Text), required("value", &SetValue::value, Word::Number));
    }
    friend bool operator==(const SetValue&, const SetValue&) = default;
};

struct Toggle {
    static constexpr Op kOp = Op::Toggle;
    std::string id;
    std::optional<bool> value;
    static constexpr auto fields() {
        return std::tuple(required("id", &Toggle::id, Word::Text), optional("value", &Toggle::value, Word::Flag));
    }
    friend bool operator==(const Toggle&, const Toggle&) = default;
};

struct Activate {
    static constexpr Op kOp = Op::Activate;
    std::string id;
    std::uint64_t index = 0;
    static constexpr auto fields() {
        return std::tuple(required("id", &Activate::id, Word::Text), required("index", &Activate::index, Word::Usize));
    }
    friend bool operator==(const Activate&, const Activate&) = default;
};

struct Select {
    static constexpr Op kOp = Op::Select;
    std::string id;
    std::int64_t index = 0;
    bool if_present = false;
    static constexpr auto fields() {
        return std::tuple(required("id", &Select::id, Word::Text), required("index", &Select::index, Word::I64),
                          defaulted("if_present", &Select::if_present, Word::Flag, Omit::WhenFalse));
    }
    friend bool operator==(const Select&, const Select&) = default;
};

struct Reorder {
    static constexpr Op kOp = Op::Reorder;
    std::string id;
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    static constexpr auto fields() {
        return std::tuple(required("id", &Reorder::id, Word::Text), required("from", &Reorder::from, Word::Usize),
                          required("to", &Reorder::to, Word::Usize));
    }
    friend bool operator==(const Reorder&, const Reorder&) = default;
};

struct Expand {
    static constexpr Op kOp = Op::Expand;
    std::string id;
    std::string row;
    bool expanded = true;
    static constexpr auto fields() {
        return std::tuple(required("id", &Expand::id, Word::Text), required("row", &Expand::row, Word::Text),
                          defaulted("expanded", &Expand::expanded, Word::Flag));
    }
    friend bool operator==(const Expand&, const Expand&) = default;
};

struct TreeMove {
    static constexpr Op kOp = Op::TreeMove;
    std::string id;
    std::string row;
    OptText parent;
    std::optional<std::uint64_t> index;
    static constexpr auto fields() {
        return std::tuple(required("id", &TreeMove::id, Word::Text), required("row", &TreeMove::row, Word::Text),
                          optional("parent", &TreeMove::parent, Word::Text),
                          optional("index", &TreeMove::index, Word::Usize));
    }
    friend bool operator==(const TreeMove&, const TreeMove&) = default;
};

struct DeleteRow {
    static constexpr Op kOp = Op::DeleteRow;
    std::string id;
    std::uint64_t row = 0;
    static constexpr auto fields() {
        return std::tuple(required("id", &DeleteRow::id, Word::Text), required("row", &DeleteRow::row, Word::Usize));
    }
    friend bool operator==(const DeleteRow&, const DeleteRow&) = default;
};

struct SwipeRow {
    static constexpr Op kOp = Op::SwipeRow;
    std::string id;
    std::uint64_t row = 0;
    OptText edge;
    std::uint64_t action = 0;
    OptText label;
    OptText key;
    static constexpr auto fields() {
        return std::tuple(required("id", &SwipeRow::id, Word::Text), required("row", &SwipeRow::row, Word::Usize),
                          optional("edge", &SwipeRow::edge, Word::Text),
                          defaulted("action", &SwipeRow::action, Word::Usize),
                          optional("label", &SwipeRow::label, Word::Text), optional("key", &SwipeRow::key, Word::Text));
    }
    friend bool operator==(const SwipeRow&, const SwipeRow&) = default;
};

struct WebEval {
    static constexpr Op kOp = Op::WebEval;
    std::string id;
    std::string script;
    OptText contains;
    OptText text;
    OptNumber timeout_secs;
    static constexpr auto fields() {
        return std::tuple(required("id", &WebEval::id, Word::Text), required("script", &WebEval::script, Word::Text),
                          optional("contains", &WebEval::contains, Word::Text),
                          optional("text", &WebEval::text, Word::Text),
                          optional("timeout_secs", &WebEval::timeout_secs, Word::Number));
    }
    friend bool operator==(const WebEval&, const WebEval&) = default;
};

struct ContextMenu {
    static constexpr Op kOp = Op::ContextMenu;
    std::string id;
    bool if_present = false;
    OptText item_id;
    OptText item;
    OptText key;
    std::optional<Texts> path;
    static constexpr auto fields() {
        return std::tuple(
            required("id", &ContextMenu::id, Word::Text), defaulted("if_present", &ContextMenu::if_present, Word::Flag),
            optional("item_id", &ContextMenu::item_id, Word::Text), optional("item", &ContextMenu::item, Word::Text),
            optional("key", &ContextMenu::key, Word::Text), optional("path", &ContextMenu::path, Word::Texts));
    }
    friend bool operator==(const ContextMenu&, const ContextMenu&) = default;
};

struct Menu {
    static constexpr Op kOp = Op::Menu;
    OptText id;
    OptText item;
    OptText key;
    std::optional<Texts> path;
    static constexpr auto fields() {
        return std::tuple(optional("id", &Menu::id, Word::Text), optional("item", &Menu::item, Word::Text),
                          optional("key", &Menu::key, Word::Text), optional("path", &Menu::path, Word::Texts));
    }
    friend bool operator==(const Menu&, const Menu&) = default;
};

struct Toolbar {
    static constexpr Op kOp = Op::Toolbar;
    std::string item;
    OptText text;
    OptText key;
    std::optional<JsonMap> args;
    std::optional<bool> on;
    std::optional<std::uint64_t> index;
    bool submit = false;
    static constexpr auto fields() {
        return std::tuple(required("item", &Toolbar::item, Word::Text), optional("text", &Toolbar::text, Word::Text),
                          optional("key", &Toolbar::key, Word::Text), optional("args", &Toolbar::args, Word::Map),
                          optional("on", &Toolbar::on, Word::Flag), optional("index", &Toolbar::index, Word::Usize),
                          defaulted("submit", &Toolbar::submit, Word::Flag));
    }
    friend bool operator==(const Toolbar&, const Toolbar&) = default;
};

// assert_visible, assert_missing and assert_hidden: one record shape under three ops.
template <Op O>
struct IdOnly {
    static constexpr Op kOp = O;
    std::string id;
    static constexpr auto fields() { return std::tuple(required("id", &IdOnly::id, Word::Text)); }
    friend bool operator==(const IdOnly&, const IdOnly&) = default;
};
using AssertVisible = IdOnly<Op::AssertVisible>;
using AssertMissing = IdOnly<Op::AssertMissing>;
using AssertHidden = IdOnly<Op::AssertHidden>;

struct AssertText {
    static constexpr Op kOp = Op::AssertText;
    std::string id;
    OptText text;
    OptText key;
    std::optional<JsonMap> args;
    OptNumber timeout_secs;
    static constexpr auto fields() {
        return std::tuple(required("id", &AssertText::id, Word::Text), optional("text", &AssertText::text, Word::Text),
                          optional("key", &AssertText::key, Word::Text), optional("args", &AssertText::args, Word::Map),
                          optional("timeout_secs", &AssertText::timeout_secs, Word::Number));
    }
    friend bool operator==(const AssertText&, const AssertText&) = default;
};

struct AssertValue {
    static constexpr Op kOp = Op::AssertValue;
    std::string id;
    Json value;
    static constexpr auto fields() {
        return std::tuple(required("id", &AssertValue::id, Word::Text),
                          required("value", &AssertValue::value, Word::Value));
    }
    friend bool operator==(const AssertValue&, const AssertValue&) = default;
};

struct AssertFrame {
    static constexpr Op kOp = Op::AssertFrame;
    std::string id;
    OptNumber width;
    OptNumber height;
    OptNumber x;
    OptNumber y;
    OptText relative_to;
    OptNumber tolerance;
    static constexpr auto fields() {
        return std::tuple(required("id", &AssertFrame::id, Word::Text),
                          optional("width", &AssertFrame::width, Word::Number),
                          optional("height", &AssertFrame::height, Word::Number),
                          optional("x", &AssertFrame::x, Word::Number), optional("y", &AssertFrame::y, Word::Number),
                          optional("relative_to", &AssertFrame::relative_to, Word::Text),
                          optional("tolerance", &AssertFrame::tolerance, Word::Number));
    }
    friend bool operator==(const AssertFrame&, const AssertFrame&) = default;
};

struct AssertDisplayed {
    static constexpr Op kOp = Op::AssertDisplayed;
    std::string id;
    OptNumber opacity;
    OptNumber tx;
    OptNumber ty;
    OptNumber width;
    OptNumber height;
    OptText background;
    OptNumber tolerance;
    static constexpr auto fields() {
        return std::tuple(required("id", &AssertDisplayed::id, Word::Text),
                          optional("opacity", &AssertDisplayed::opacity, Word::Number),
                          optional("tx", &AssertDisplayed::tx, Word::Number),
                          optional("ty", &AssertDisplayed::ty, Word::Number),
                          optional("width", &AssertDisplayed::width, Word::Number),
                          optional("height", &AssertDisplayed::height, Word::Number),
                          optional("background", &AssertDisplayed::background, Word::Text),
                          optional("tolerance", &AssertDisplayed::tolerance, Word::Number));
    }
    friend bool operator==(const AssertDisplayed&, const AssertDisplayed&) = default;
};

struct SamplePixel {
    static constexpr Op kOp = Op::SamplePixel;
    std::string id;
    double x = 0;
    double y = 0;
    std::string color;
    std::optional<std::uint8_t> tolerance;
    static constexpr auto fields() {
        return std::tuple(required("id", &SamplePixel::id, Word::Text), required("x", &SamplePixel::x, Word::Number),
                          required("y", &SamplePixel::y, Word::Number),
                          required("color", &SamplePixel::color, Word::Text),
                          optional("tolerance", &SamplePixel::tolerance, Word::U8));
    }
    friend bool operator==(const SamplePixel&, const SamplePixel&) = default;
};

// Records of one required text field under different names.
template <Op O>
struct UrlOnly {
    static constexpr Op kOp = O;
    std::string url;
    static constexpr auto fields() { return std::tuple(required("url", &UrlOnly::url, Word::Text)); }
    friend bool operator==(const UrlOnly&, const UrlOnly&) = default;
};
using AssertOpenedUrl = UrlOnly<Op::AssertOpenedUrl>;
using DeepLink = UrlOnly<Op::DeepLink>;
using OpenUrl = UrlOnly<Op::OpenUrl>;

template <Op O>
struct RouteOnly {
    static constexpr Op kOp = O;
    std::string route;
    static constexpr auto fields() { return std::tuple(required("route", &RouteOnly::route, Word::Text)); }
    friend bool operator==(const RouteOnly&, const RouteOnly&) = default;
};
using Navigate = RouteOnly<Op::Navigate>;
using AssertRoute = RouteOnly<Op::AssertRoute>;

struct AssertAnnounced {
    static constexpr Op kOp = Op::AssertAnnounced;
    std::string text;
    static constexpr auto fields() { return std::tuple(required("text", &AssertAnnounced::text, Word::Text)); }
    friend bool operator==(const AssertAnnounced&, const AssertAnnounced&) = default;
};

struct AssertNative {
    static constexpr Op kOp = Op::AssertNative;
    std::string id;
    OptText text;
    OptNumber number;
    std::optional<bool> checked;
    std::optional<bool> enabled;
    std::optional<bool> visible;
    // The role assistive technology is told, by name ("button", "slider", ...): a check that names
    // one compares it rather than letting any widget pass.
    OptText role;
    static constexpr auto fields() {
        return std::tuple(
            required("id", &AssertNative::id, Word::Text), optional("text", &AssertNative::text, Word::Text),
            optional("number", &AssertNative::number, Word::Number),
            optional("checked", &AssertNative::checked, Word::Flag),
            optional("enabled", &AssertNative::enabled, Word::Flag),
            optional("visible", &AssertNative::visible, Word::Flag), optional("role", &AssertNative::role, Word::Text));
    }
    friend bool operator==(const AssertNative&, const AssertNative&) = default;
};

struct AssertNoPlaceholders {
    static constexpr Op kOp = Op::AssertNoPlaceholders;
    Texts allow;
    static constexpr auto fields() { return std::tuple(defaulted("allow", &AssertNoPlaceholders::allow, Word::Texts)); }
    friend bool operator==(const AssertNoPlaceholders&, const AssertNoPlaceholders&) = default;
};

struct CloseWindow {
    static constexpr Op kOp = Op::CloseWindow;
    OptText window;
    static constexpr auto fields() { return std::tuple(optional("window", &CloseWindow::window, Word::Text)); }
    friend bool operator==(const CloseWindow&, const CloseWindow&) = default;
};

struct Screenshot {
    static constexpr Op kOp = Op::Screenshot;
    std::string name;
    OptNumber timeout_secs;
    OptText window;
    bool in_process = true;
    static constexpr auto fields() {
        return std::tuple(required("name", &Screenshot::name, Word::Text),
                          optional("timeout_secs", &Screenshot::timeout_secs, Word::Number, Omit::WhenAbsent),
                          optional("window", &Screenshot::window, Word::Text),
                          defaulted("in_process", &Screenshot::in_process, Word::Flag));
    }
    friend bool operator==(const Screenshot&, const Screenshot&) = default;
};

struct Pause {
    static constexpr Op kOp = Op::Pause;
    double secs = 0;
    static constexpr auto fields() { return std::tuple(required("secs", &Pause::secs, Word::Number)); }
    friend bool operator==(const Pause&, const Pause&) = default;
};

struct NavBack {
    static constexpr Op kOp = Op::NavBack;
    bool native = false;
    static constexpr auto fields() {
        return std::tuple(defaulted("native", &NavBack::native, Word::Flag, Omit::WhenFalse));
    }
    friend bool operator==(const NavBack&, const NavBack&) = default;
};

struct SetDialogMode {
    static constexpr Op kOp = Op::DialogMode;
    qel_script_protocol::DialogMode mode = qel_script_protocol::DialogMode::Native;
    static constexpr auto fields() { return std::tuple(required("mode", &SetDialogMode::mode, Word::DialogMode)); }
    friend bool operator==(const SetDialogMode&, const SetDialogMode&) = default;
};

struct AssertPresented {
    static constexpr Op kOp = Op::AssertPresented;
    OptText title;
    static constexpr auto fields() { return std::tuple(optional("title", &AssertPresented::title, Word::Text)); }
    friend bool operator==(const AssertPresented&, const AssertPresented&) = default;
};

struct Respond {
    static constexpr Op kOp = Op::Respond;
    std::optional<std::int64_t> button;
    OptText text;
    OptText path;
    bool dismiss = false;
    static constexpr auto fields() {
        return std::tuple(optional("button", &Respond::button, Word::I64), optional("text", &Respond::text, Word::Text),
                          optional("path", &Respond::path, Word::Text),
                          defaulted("dismiss", &Respond::dismiss, Word::Flag));
    }
    friend bool operator==(const Respond&, const Respond&) = default;
};

struct A11yAudit {
    static constexpr Op kOp = Op::A11yAudit;
    OptText id;
    static constexpr auto fields() { return std::tuple(optional("id", &A11yAudit::id, Word::Text)); }
    friend bool operator==(const A11yAudit&, const A11yAudit&) = default;
};

struct RunTests {
    static constexpr Op kOp = Op::RunTests;
    Texts filter;
    ShotPolicy shots = ShotPolicy::OnFailure;
    OptNumber timeout_secs;
    OptNumber case_timeout_secs;
    static constexpr auto fields() {
        return std::tuple(defaulted("filter", &RunTests::filter, Word::Texts),
                          defaulted("shots", &RunTests::shots, Word::ShotPolicy),
                          optional("timeout_secs", &RunTests::timeout_secs, Word::Number),
                          optional("case_timeout_secs", &RunTests::case_timeout_secs, Word::Number));
    }
    friend bool operator==(const RunTests&, const RunTests&) = default;
};

template <Op O>
struct FocusRecord {
    static constexpr Op kOp = O;
    std::string id;
    std::optional<bool> focused;
    static constexpr auto fields() {
        return std::tuple(required("id", &FocusRecord::id, Word::Text),
                          optional("focused", &FocusRecord::focused, Word::Flag));
    }
    friend bool operator==(const FocusRecord&, const FocusRecord&) = default;
};
using Focus = FocusRecord<Op::Focus>;
using AssertFocused = FocusRecord<Op::AssertFocused>;

struct ExpectExit {
    static constexpr Op kOp = Op::ExpectExit;
    OptNumber within;
    static constexpr auto fields() { return std::tuple(optional("within", &ExpectExit::within, Word::Number)); }
    friend bool operator==(const ExpectExit&, const ExpectExit&) = default;
};

struct SizeClass {
    static constexpr Op kOp = Op::SizeClass;
    std::string width;
    OptText height;
    static constexpr auto fields() {
        return std::tuple(required("width", &SizeClass::width, Word::Text),
                          optional("height", &SizeClass::height, Word::Text));
    }
    friend bool operator==(const SizeClass&, const SizeClass&) = default;
};

struct Resize {
    static constexpr Op kOp = Op::Resize;
    OptNumber width;
    OptNumber height;
    bool restore = false;
    static constexpr auto fields() {
        return std::tuple(optional("width", &Resize::width, Word::Number),
                          optional("height", &Resize::height, Word::Number),
                          defaulted("restore", &Resize::restore, Word::Flag));
    }
    friend bool operator==(const Resize&, const Resize&) = default;
};

// The payload of a step: none for the seven alternatives without fields, else its record.
using StepFields =
    std::variant<std::monostate, WaitFor, MemoryUsage, MemoryWatch, ScrollTo, Tap, Key, Press, LongPress, DoubleTap,
                 Touches, Pointer, Drop, Drag, Hover, Pan, Pinch, Rotate, Submit, Input, SetValue, Toggle, Activate,
                 Select, Reorder, Expand, TreeMove, DeleteRow, SwipeRow, WebEval, ContextMenu, Menu, Toolbar,
                 AssertVisible, AssertMissing, AssertHidden, AssertText, AssertValue, AssertFrame, AssertDisplayed,
                 SamplePixel, AssertOpenedUrl, AssertAnnounced, AssertNative, AssertNoPlaceholders, CloseWindow,
                 Screenshot, Pause, DeepLink, OpenUrl, Navigate, NavBack, AssertRoute, SetDialogMode, AssertPresented,
                 Respond, A11yAudit, RunTests, Focus, AssertFocused, ExpectExit, SizeClass, Resize>;

// Whether the op carries no fields (id_catalog, id_mounted, wait_idle, undo, redo,
// assert_not_presented, tests).
bool is_unit(Op op);

struct Step {
    Op op = Op::IdCatalog;
    StepFields fields;

    // A step of an alternative without fields. Fatal for an op that has fields.
    static Step unit(Op op);
    template <class R>
    requires requires { R::kOp; }
    static Step of(R record) { return Step{R::kOp, StepFields(std::move(record))}; }

    template <class R>
    const R* as() const {
        return std::get_if<R>(&fields);
    }

    // The step's written form: an object whose members are in byte order of their names.
    Json to_json() const;

    friend bool operator==(const Step&, const Step&) = default;
};

// Reads one step from a value held in memory (a step inside a larger document). The error is the
// decoding message, without a position.
std::expected<Step, std::string> deserialize_content(const Json& value);

// Reads one step that fills `text` (surrounding JSON whitespace allowed). The error is the decoding
// message followed by " at line L column C".
std::expected<Step, std::string> deserialize(std::string_view text);

}  // namespace qel_script_protocol
