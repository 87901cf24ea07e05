#pragma once
// What a registered test asks of the app: a closed vocabulary of actions (tap this, type that,
// assert the other). An action is never carried out by code of its own: it becomes the protocol
// step an outside driver would send (`to_step`) and runs through the same step runner, so a test
// inside the program and a driver outside it exercise the same executor.

#include "qel_script_protocol/step.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qel_script::conformance {

using qel_script_protocol::Point;
using OptId = std::optional<std::string>;
using OptNum = std::optional<double>;

// The actions, in their fixed order. Element ids use the protocol's element-id syntax.
namespace action {
struct Tap {
    std::string id;
};
struct Input {
    std::string id;
    std::string text;
};
struct Toggle {
    std::string id;
    bool value = false;
};
struct SetValue {
    std::string id;
    double value = 0;
};
struct Select {
    std::string id;
    std::uint64_t index = 0;
};
struct Focus {
    std::string id;
};
struct Submit {
    std::string id;
};
struct Navigate {
    std::string route;
};
struct WaitIdle {};
// A plain wait; never translated into a step.
struct Pause {
    double secs = 0;
};
struct Shot {
    std::string name;
};
struct AssertText {
    std::string id;
    std::string text;
};
struct AssertVisible {
    std::string id;
};
struct AssertMissing {
    std::string id;
};
struct AssertHidden {
    std::string id;
};
struct Hover {
    std::string id;
    std::optional<Point> at;
};
struct HoverLeave {
    std::string id;
};
struct Pan {
    std::string id;
    Point by;
};
struct Pinch {
    std::string id;
    double scale = 1;
};
struct Rotate {
    std::string id;
    double rotation = 0;
};
struct Drag {
    std::string id;
    Point from;
    Point to;
};
struct TapAt {
    std::string id;
    Point at;
};
struct Key {
    std::string key;
    OptId id;
};
struct KeyPhase {
    std::string key;
    std::string phase;
    OptId id;
};
// `hold`: press without releasing.
struct Press {
    std::string id;
    bool hold = false;
};
struct LongPress {
    std::string id;
};
struct DoubleTap {
    std::string id;
};
struct Touches {
    std::string id;
    std::vector<Point> points;
    std::string phase;
};
struct DragWithVelocity {
    std::string id;
    Point from;
    Point to;
    Point velocity;
};
struct Pointer {
    std::string kind;
};
struct DropText {
    std::string id;
    std::string text;
    std::string phase;
};
struct DropFiles {
    std::string id;
    std::vector<std::string> files;
};
struct AssertAnnounced {
    std::string text;
};
struct AssertValueNumber {
    std::string id;
    double value = 0;
};
struct AssertValueBool {
    std::string id;
    bool value = false;
};
struct AssertFocused {
    std::string id;
    bool focused = true;
};
struct AssertRoute {
    std::string route;
};
struct A11yAudit {
    OptId id;
};
struct AssertNative {
    std::string id;
    std::optional<std::string> text;
    OptNum number;
    std::optional<bool> checked;
    std::optional<bool> enabled;
    std::optional<bool> visible;
};
struct AssertFrame {
    std::string id;
    OptNum width;
    OptNum height;
    OptNum x;
    OptNum y;
    OptNum tolerance;
    OptId relative_to;
};
struct AssertDisplayed {
    std::string id;
    OptNum opacity;
    std::optional<std::pair<double, double>> translation;  // (tx, ty)
    OptNum width;
    OptNum height;
    std::optional<std::array<double, 3>> background;  // red, green, blue in 0..1
    OptNum tolerance;
};
struct SamplePixel {
    std::string id;
    double x = 0;
    double y = 0;
    std::string colour;
};
struct AssertOpenedUrl {
    std::string url;
};
struct Activate {
    std::string id;
    std::uint64_t index = 0;
};
struct Reorder {
    std::string id;
    std::uint64_t from = 0;
    std::uint64_t to = 0;
};
struct DeleteRow {
    std::string id;
    std::uint64_t row = 0;
};
struct SwipeRow {
    std::string id;
    std::uint64_t row = 0;
    std::uint64_t action = 0;
    bool leading = false;
};
// An empty edge leaves the step's edge unset.
struct ScrollTo {
    std::string id;
    std::string edge;
};
struct Expand {
    std::string id;
    std::string row;
    bool expanded = false;
};
struct NavBack {};
struct TreeMove {
    std::string id;
    std::string row;
    OptId parent;
    std::optional<std::uint64_t> index;
};
struct ContextMenu {
    std::string id;
    std::string item;
};
struct Menu {
    std::string id;
};
struct Toolbar {
    std::string item;
};
struct ToolbarSet {
    std::string item;
    bool on = false;
};
struct DialogMode {
    bool scripted = false;
};
struct AssertPresented {
    std::optional<std::string> title;
};
// Without a button the dialog is dismissed.
struct Respond {
    std::optional<std::uint64_t> button;
};
struct RespondText {
    std::string text;
};
}  // namespace action

using TestAction =
    std::variant<action::Tap, action::Input, action::Toggle, action::SetValue, action::Select, action::Focus,
                 action::Submit, action::Navigate, action::WaitIdle, action::Pause, action::Shot, action::AssertText,
                 action::AssertVisible, action::AssertMissing, action::AssertHidden, action::Hover, action::HoverLeave,
                 action::Pan, action::Pinch, action::Rotate, action::Drag, action::TapAt, action::Key, action::KeyPhase,
                 action::Press, action::LongPress, action::DoubleTap, action::Touches, action::DragWithVelocity,
                 action::Pointer, action::DropText, action::DropFiles, action::AssertAnnounced,
                 action::AssertValueNumber, action::AssertValueBool, action::AssertFocused, action::AssertRoute,
                 action::A11yAudit, action::AssertNative, action::AssertFrame, action::AssertDisplayed,
                 action::SamplePixel, action::AssertOpenedUrl, action::Activate, action::Reorder, action::DeleteRow,
                 action::SwipeRow, action::ScrollTo, action::Expand, action::NavBack, action::TreeMove,
                 action::ContextMenu, action::Menu, action::Toolbar, action::ToolbarSet, action::DialogMode,
                 action::AssertPresented, action::Respond, action::RespondText>;

// The step object of the action, as a driver would write it: absent optional fields as null, a
// number that is not finite as null.
qel_script_protocol::Json step_object(const TestAction& action);
// The action as a step. A step object the protocol refuses (a required number that is not finite,
// an index too large for its field) gives "<description>: <decoder's message>".
std::expected<qel_script_protocol::Step, std::string> to_step(const TestAction& action);
// One line naming the action for failure messages: "tap <id>", "key <name>", "wait_idle", ...
std::string describe(const TestAction& action);
// "#rrggbb" of channels in 0..1 (clamped; NaN counts as 0), each rounded half away from zero.
std::string hex_color(double red, double green, double blue);

}  // namespace qel_script::conformance
