#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "qel/log.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_script_protocol/json.hpp"
#include "qel_spec/hooks.hpp"
#include "tree_steps.hpp"

namespace qel_script::tree_steps {

constexpr std::uint32_t kDefaultGestureSteps = 4;

Response retry(std::string message) { return Response::failure(std::move(message), true); }
Response refuse(std::string message) { return Response::failure(std::move(message), false); }
Response retry_fast(std::string message) {
    Response reply = retry(std::move(message));
    reply.retry_fast = true;
    return reply;
}

Response unsupported(proto::Op op) {
    return refuse(std::string(proto::op_name(op)) + " is not supported by this app's step executor");
}

std::string without_marks(std::string_view text) { return qel_localization::without_isolation_marks(text); }

std::string localized_text(const std::string& key, const std::optional<proto::JsonMap>& args) {
    qel_localization_ui::LocalizedText text = qel_localization_ui::core_text(key);
    if (args) {
        for (const auto& [name, value] : *args) {
            if (value.is_string()) {
                std::move(text).arg(name, value.get<std::string>());
            } else if (value.is_number()) {
                std::move(text).arg(name, value.get<double>());
            } else {
                std::move(text).arg(name, proto::compact_text(value));
            }
        }
    }
    return qel_localization_ui::resolve(text);
}

std::string plain_number(double value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        return fmt::format("{}", static_cast<std::int64_t>(value));
    }
    return fmt::format("{}", value);
}

std::string quoted_list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ", ";
        out += qel::quoted(items[i]);
    }
    return out + "]";
}

std::string optional_text(const std::optional<std::string>& text) {
    return text ? "Some(" + qel::quoted(*text) + ")" : std::string("None");
}

const char* bool_text(bool value) { return value ? "true" : "false"; }

std::string no_element(const std::string& id) { return "no element " + qel::quoted(id); }

std::expected<NodeId, Response> resolve_element(const std::string& id) {
    std::optional<NodeId> node = qel_core::tree::find_by_id(id);
    if (!node) return std::unexpected(retry(no_element(id)));
    return *node;
}

std::expected<NodeId, Response> require_visible_frame(const std::string& id) {
    std::optional<NodeId> node = qel_core::tree::find_by_id(id);
    if (!node) return std::unexpected(retry(no_element(id)));
    std::optional<qel_core::tree::Rect> frame = qel_core::tree::element_frame(*node);
    if (!frame || !(frame->width > 0) || !(frame->height > 0)) {
        return std::unexpected(retry(qel::quoted(id) + " has no visible frame"));
    }
    return *node;
}

std::expected<NodeId, Response> require_shown(const std::string& id) {
    auto node = require_visible_frame(id);
    if (!node) return node;
    // A laid-out frame says where the element would be, not that it is seen: a page that another
    // replaced, a view not yet shown or one scrolled away keeps its frame.
    if (std::optional<qel_core::tree::ScreenPresence> presence = qel_core::tree::screen_presence(*node)) {
        if (!presence->shown) return std::unexpected(retry(qel::quoted(id) + " is not on the screen"));
        if (!presence->inside) return std::unexpected(retry(qel::quoted(id) + " lies outside what its window shows"));
    }
    return *node;
}

namespace {

// A drawn element (a counter on a canvas) has no control to read a number from; its accessibility
// value stands in when it is written as a number.
std::optional<double> number_in_accessible_value(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    const std::string plain = without_marks(*value);
    double number = 0;
    const char* end = plain.data() + plain.size();
    auto [stop, failure] = std::from_chars(plain.data(), end, number);
    if (plain.empty() || failure != std::errc() || stop != end) return std::nullopt;
    return number;
}

}  // namespace

// Whether the focus sits on `node` or below it through wrappers that carry no view and only that
// one child: an id or a label given around a focusable view names the same stop, and the view is
// what the toolkit reports focused.
static bool focus_at_or_around(NodeId node) {
    NodeId at = qel_core::tree::focused_node();
    if (at == NodeId{}) return false;
    for (int depth = 0; depth < 64; ++depth) {
        if (at == node) return true;
        std::optional<NodeId> up = qel_core::tree::parent_of(at);
        if (!up || *up == at || qel_core::tree::native_view(*up) || qel_core::tree::child_count(*up) != 1) return false;
        at = *up;
    }
    return false;
}

// Whether the element holds the keyboard focus. A decorated element (a drawn button, a home tile)
// carries its id on its content while the decorations around it take its taps and, with them, its
// focus stop: the element is focused when that stop is.
static bool holds_focus(NodeId node) {
    if (focus_at_or_around(node)) return true;
    std::optional<NodeId> taker = qel_core::tree::gesture_target(node, qel_core::gesture::GestureKind::Tap);
    return taker && *taker != node && focus_at_or_around(*taker);
}

std::expected<Probe, Response> probe_element(const std::string& id) {
    auto node = resolve_element(id);
    if (!node) return std::unexpected(node.error());
    std::optional<qel_core::tree::ElementDescription> described = qel_core::tree::element_description(*node);
    if (!qel_core::tree::contains(*node)) return std::unexpected(retry("element vanished"));
    // An element with neither a native control nor an accessibility record reads as empty.
    Probe probe;
    if (!described) described.emplace();
    if (described->native) {
        probe.text = described->native->text.value_or("");
        probe.value = described->native->number.value_or(0);
        probe.flag = described->native->on.value_or(false);
        probe.enabled = described->native->enabled;
    }
    // A control named for assistive technology still shows its own state: a named switch is on
    // or off, whatever its label says.
    if (!described->native && described->accessibility) {
        if (std::optional<qel_core::tree::NativeSnapshot> own = qel_core::tree::native_snapshot(*node)) {
            probe.flag = own->on.value_or(false);
        }
    }
    if ((!described->native || !described->native->text) && described->accessibility) {
        probe.text = described->accessibility->label.value_or(described->accessibility->value.value_or(""));
        if (described->accessibility->label) probe.value_text = described->accessibility->value;
    }
    if ((!described->native || !described->native->number) && described->accessibility) {
        if (auto number = number_in_accessible_value(described->accessibility->value)) probe.value = *number;
    }
    if (qel_core::tree::is_disabled(*node)) probe.enabled = false;
    probe.focused = holds_focus(*node);
    return probe;
}

qel_core::event::Point point_or_centre(NodeId node, const std::optional<proto::Point>& at) {
    if (at) return {at->x, at->y};
    if (std::optional<qel_core::tree::Rect> frame = qel_core::tree::element_frame(node)) {
        return {frame->width / 2, frame->height / 2};
    }
    return {0, 0};
}

std::optional<Response> send_to_element(const std::string& id, NativeEvent event) {
    auto node = resolve_element(id);
    if (!node) return node.error();
    qel_core::tree::dispatch_event(*node, std::move(event));
    qel_reactive::flush();
    return std::nullopt;
}

Response sent(const std::string& id, NativeEvent event) {
    if (std::optional<Response> failed = send_to_element(id, std::move(event))) return std::move(*failed);
    return Response::success();
}

bool settled() { return !qel_core::tree::transitions_running(); }

std::optional<Response> flush_and_check_settled() {
    qel_reactive::flush();
    if (!settled()) return retry("ui transitions still settling");
    return std::nullopt;
}

std::optional<Response> await_host_frames() {
    if (!qel_spec::run_registered_hooks()) return retry_fast("waiting for a host's pending frame");
    return std::nullopt;
}

std::expected<std::uint32_t, Response> gesture_steps(std::string_view op, const std::optional<std::uint32_t>& steps) {
    const std::uint32_t count = steps ? std::max<std::uint32_t>(*steps, 1) : kDefaultGestureSteps;
    if (count > kMaxGestureSteps) {
        return std::unexpected(
            refuse(fmt::format("{}: steps {} is over the limit of {} events per step", op, count, kMaxGestureSteps)));
    }
    return count;
}

}  // namespace qel_script::tree_steps
