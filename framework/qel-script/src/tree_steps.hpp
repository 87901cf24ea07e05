#pragma once
// The executor's shared element helpers and one entry per step, grouped by family in the
// tree_steps_*.cpp files. UI thread only.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/node_id.hpp"
#include "qel_script/tree_executor.hpp"
#include "qel_script_protocol/step.hpp"

namespace qel_script::tree_steps {

namespace proto = qel_script_protocol;
using qel_core::NativeEvent;
using qel_core::NodeId;

// ---- replies -----------------------------------------------------------------------------------

Response retry(std::string message);
Response refuse(std::string message);
Response retry_fast(std::string message);
Response unsupported(proto::Op op);

// ---- texts -------------------------------------------------------------------------------------

std::string without_marks(std::string_view text);
// The framework's localised text for `key` with the step's arguments, in the current locale.
std::string localized_text(const std::string& key, const std::optional<proto::JsonMap>& args);
// The shortest decimal form that reads back as the same number, without an exponent.
std::string plain_number(double value);
std::string quoted_list(const std::vector<std::string>& items);
// "None", or "Some(" + the quoted text + ")".
std::string optional_text(const std::optional<std::string>& text);
const char* bool_text(bool value);

// ---- elements ----------------------------------------------------------------------------------

// What automation reads back from an element: the control's own text, value and state, else its
// accessibility label and value.
struct Probe {
    std::string text;
    // The accessible value of an element that has a label as well (a drawn board described by its
    // title, its value saying whose turn it is).
    std::optional<std::string> value_text;
    double value = 0;
    bool flag = false;
    bool enabled = true;
    bool focused = false;
};

std::expected<NodeId, Response> resolve_element(const std::string& id);
std::expected<NodeId, Response> require_visible_frame(const std::string& id);
// `require_visible_frame`, and on a toolkit that can tell, the element shows on the screen now: its
// view (or the nearest one around it) shows in its window and is not scrolled or clipped out.
std::expected<NodeId, Response> require_shown(const std::string& id);
std::expected<Probe, Response> probe_element(const std::string& id);
qel_core::event::Point point_or_centre(NodeId node, const std::optional<proto::Point>& at);
std::optional<Response> send_to_element(const std::string& id, NativeEvent event);
Response sent(const std::string& id, NativeEvent event);
bool settled();
std::optional<Response> flush_and_check_settled();
// A host's pending frame (a readiness hook that is not ready yet) as the fast retry.
std::optional<Response> await_host_frames();
// One step plays its events on the UI thread, which stays busy until they are all sent: a step asks
// for at most this many taps or gesture events, far more than any script needs.
inline constexpr std::uint32_t kMaxGestureSteps = 1000;
inline constexpr std::uint32_t kMaxTapRepeat = 1000;
// The gesture's event count (`steps`, at least 1, 4 when absent), or the refusal of a count over the
// limit, naming `op`.
std::expected<std::uint32_t, Response> gesture_steps(std::string_view op, const std::optional<std::uint32_t>& steps);

// ---- pointer, gesture and key input (tree_steps_input.cpp) ------------------------------------

Response tap(const proto::Tap& step);
Response pointed(const std::string& id, const std::optional<proto::Point>& at, qel_core::EventKind kind);
Response press(const proto::Press& step);
Response hover(const proto::Hover& step);
Response drag(const proto::Drag& step);
Response touches(const proto::Touches& step);
Response pointer(const proto::Pointer& step);
Response drop(const proto::Drop& step);
Response pan(const proto::Pan& step);
Response pinch(const proto::Pinch& step);
Response rotate(const proto::Rotate& step);
Response scroll_to(const proto::ScrollTo& step);
Response key(const proto::Key& step);
Response input(const proto::Input& step);
Response set_value(const proto::SetValue& step);
Response toggle(const proto::Toggle& step);
Response select(const proto::Select& step);
Response undo_redo(bool redo);

// ---- lists, trees, menus and toolbars (tree_steps_structure.cpp) ------------------------------

Response reorder(const proto::Reorder& step);
Response delete_row(const proto::DeleteRow& step);
Response swipe_row(const proto::SwipeRow& step);
Response expand(const proto::Expand& step);
Response tree_move(const proto::TreeMove& step);
Response context_menu(const proto::ContextMenu& step);
Response menu(const proto::Menu& step);
Response toolbar(const proto::Toolbar& step);
Response web_eval(const proto::WebEval& step);

// ---- observation and assertions (tree_steps_assert.cpp) ---------------------------------------

Response id_mounted();
Response visible(const std::string& id);
Response missing(const std::string& id);
Response hidden(const std::string& id);
Response assert_text(const proto::AssertText& step);
Response assert_value(const proto::AssertValue& step);
Response opened_url(const proto::AssertOpenedUrl& step);
Response announced(const proto::AssertAnnounced& step);
Response no_placeholders(const proto::AssertNoPlaceholders& step);
Response focus(const proto::Focus& step);
Response assert_focused(const proto::AssertFocused& step);
Response assert_frame(const proto::AssertFrame& step);
Response assert_displayed(const proto::AssertDisplayed& step);
Response assert_native(const proto::AssertNative& step);
Response a11y_audit(const proto::A11yAudit& step);

// ---- capture and windows (tree_steps_window.cpp) ----------------------------------------------

Response screenshot(CaptureHost* host, const proto::Screenshot& step, std::uint32_t request);
Response sample_pixel(CaptureHost* host, const proto::SamplePixel& step, std::uint32_t request);
Response close_window(const proto::CloseWindow& step);
Response size_class(const proto::SizeClass& step);
Response resize(CaptureHost* host, const proto::Resize& step, std::uint32_t request);

// ---- navigation and dialogs (tree_steps_nav.cpp) ----------------------------------------------

Response navigate_to(std::string_view route, std::string failure);
Response deep_link(const proto::DeepLink& step);
Response nav_back(const proto::NavBack& step);
Response assert_route(const proto::AssertRoute& step);
Response dialog_mode(const proto::SetDialogMode& step);
Response assert_not_presented();
Response assert_presented(const proto::AssertPresented& step);
Response respond(const proto::Respond& step);

}  // namespace qel_script::tree_steps
