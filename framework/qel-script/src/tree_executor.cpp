#include "qel_script/tree_executor.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <variant>

#include <fmt/format.h>

#include "qel/log.hpp"
#include "qel_core/diagnostics/conformance.hpp"
#include "qel_core/environment/size_classes.hpp"
#include "qel_core/environment/urls.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/nav/nav.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_script/base64.hpp"
#include "qel_script/png.hpp"
#include "qel_script_protocol/json.hpp"

namespace qel_script {

namespace tree_steps {

namespace proto = qel_script_protocol;
using qel_core::EventKind;
using qel_core::NativeEvent;
using qel_core::NodeId;

// How many failing in-process captures in a row are answered "nothing to capture yet" before the
// step reports that this window cannot be captured.
constexpr std::uint32_t kCaptureGiveUpAfter = 30;
constexpr std::uint8_t kDefaultPixelTolerance = 64;
constexpr std::uint32_t kDefaultGestureSteps = 4;
// The gesture kind the toolkit reports for a pan, carried by a drag's velocity hint.
constexpr std::uint8_t kPanGestureKind = 5;

// Capture counters for the life of the process (UI thread only).
struct CaptureCounters {
    std::uint32_t failures = 0;
    bool captured_once = false;
    bool given_up = false;
};
CaptureCounters& capture_counters() {
    static CaptureCounters counters;
    return counters;
}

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

// What automation reads back from an element: the control's own text, value and state, else its
// accessibility label and value.
struct Probe {
    std::string text;
    double value = 0;
    bool flag = false;
    bool enabled = true;
};

std::expected<Probe, Response> probe_element(const std::string& id) {
    auto node = resolve_element(id);
    if (!node) return std::unexpected(node.error());
    std::optional<qel_core::tree::ElementDescription> described = qel_core::tree::element_description(*node);
    if (!described || !qel_core::tree::contains(*node)) return std::unexpected(retry("element vanished"));
    Probe probe;
    if (described->native) {
        probe.text = described->native->text.value_or("");
        probe.value = described->native->number.value_or(0);
        probe.flag = described->native->on.value_or(false);
        probe.enabled = described->native->enabled;
    }
    if ((!described->native || !described->native->text) && described->accessibility) {
        probe.text = described->accessibility->label.value_or(described->accessibility->value.value_or(""));
    }
    if (qel_core::tree::is_disabled(*node)) probe.enabled = false;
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

std::uint32_t gesture_steps(const std::optional<std::uint32_t>& steps) {
    return steps ? std::max<std::uint32_t>(*steps, 1) : kDefaultGestureSteps;
}

std::string without_marks(std::string_view text) { return qel_localization::without_isolation_marks(text); }

// The framework's localised text for `key` with the step's arguments, in the current locale.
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

// The shortest decimal form that reads back as the same number, without an exponent.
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

// ---- pointer and key input -------------------------------------------------------------------

Response tap(const proto::Tap& step) {
    if (auto waiting = flush_and_check_settled()) return std::move(*waiting);
    if (step.if_present && !qel_core::tree::find_by_id(step.id)) return Response::success();
    auto node = require_visible_frame(step.id);
    if (!node) return node.error();
    if (qel_core::tree::is_disabled(*node)) return retry(qel::quoted(step.id) + " is disabled");
    const qel_core::event::Point point = point_or_centre(*node, step.at);
    const std::uint32_t repeat = step.repeat ? std::max<std::uint32_t>(*step.repeat, 1) : 1;
    for (std::uint32_t i = 0; i < repeat; ++i) {
        qel_core::tree::dispatch_event(*node, NativeEvent::simple(EventKind::ButtonPressed));
        qel_core::tree::dispatch_event(*node, NativeEvent::tap(point.x, point.y));
    }
    qel_reactive::flush();
    return Response::success();
}

Response pointed(const std::string& id, const std::optional<proto::Point>& at, EventKind kind) {
    auto node = resolve_element(id);
    if (!node) return node.error();
    const qel_core::event::Point point = point_or_centre(*node, at);
    qel_core::tree::dispatch_event(*node, NativeEvent{kind, point});
    qel_reactive::flush();
    return Response::success();
}

Response press(const proto::Press& step) {
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    const qel_core::event::Point point = point_or_centre(*node, step.at);
    qel_core::tree::dispatch_event(*node, NativeEvent::press(point.x, point.y, !step.release));
    qel_reactive::flush();
    return Response::success();
}

Response hover(const proto::Hover& step) {
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    const qel_core::event::Point point = point_or_centre(*node, step.at);
    const std::uint8_t phase = step.leave ? 2 : 0;
    qel_core::tree::dispatch_event(*node,
                                   NativeEvent{EventKind::Hover, qel_core::event::Hover{point.x, point.y, phase}});
    qel_reactive::flush();
    return Response::success();
}

Response drag(const proto::Drag& step) {
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    const std::uint32_t n = gesture_steps(step.steps);
    auto send = [&](double x, double y, std::uint8_t phase) {
        qel_core::tree::dispatch_event(
            *node, NativeEvent{EventKind::Drag, qel_core::event::Drag{x, y, x - step.from.x, y - step.from.y, phase}});
    };
    send(step.from.x, step.from.y, 0);
    qel_reactive::flush();
    for (std::uint32_t i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n);
        send(step.from.x + (step.to.x - step.from.x) * t, step.from.y + (step.to.y - step.from.y) * t, 1);
        qel_reactive::flush();
    }
    if (step.velocity) {
        qel_core::tree::dispatch_event(
            *node, NativeEvent{EventKind::VelocityHint,
                               qel_core::event::Velocity{kPanGestureKind, step.velocity->x, step.velocity->y}});
    }
    send(step.to.x, step.to.y, 2);
    qel_reactive::flush();
    return Response::success();
}

Response key(const proto::Key& step) {
    NodeId target;
    if (step.id) {
        auto node = resolve_element(*step.id);
        if (!node) return node.error();
        target = *node;
    } else {
        target = qel_core::tree::focused_node();
        if (target.version == 0) return retry("nothing has focus — name an `id`, or `focus:` a piece first");
    }
    std::uint8_t phase = 0;
    if (step.phase && *step.phase == "repeat") {
        phase = 1;
    } else if (step.phase && *step.phase == "up") {
        phase = 2;
    } else if (step.phase && *step.phase != "down") {
        return refuse("unknown key phase " + qel::quoted(*step.phase) + " (down, repeat or up)");
    }
    qel_core::tree::dispatch_event(target, NativeEvent::key(step.key, modifier_bits(step.modifiers, true), phase));
    qel_reactive::flush();
    return Response::success();
}

Response input(const proto::Input& step) {
    std::string text = step.key ? localized_text(*step.key, step.args) : step.text.value_or("");
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    qel_core::tree::set_element_text(*node, std::move(text));
    qel_reactive::flush();
    return Response::success();
}

Response toggle(const proto::Toggle& step) {
    bool state = false;
    if (step.value) {
        state = *step.value;
    } else {
        auto probe = probe_element(step.id);
        if (!probe) return probe.error();
        state = !probe->flag;
    }
    return sent(step.id, NativeEvent{EventKind::SwitchFlipped, state});
}

Response select(const proto::Select& step) {
    if (step.if_present) {
        if (auto waiting = flush_and_check_settled()) return std::move(*waiting);
        if (!qel_core::tree::find_by_id(step.id)) return Response::success();
    }
    auto probe = probe_element(step.id);
    if (!probe) return probe.error();
    // The index travels as its two's-complement word, as the backend reports it.
    return sent(step.id, NativeEvent{EventKind::SelectionChanged, static_cast<std::uint64_t>(step.index)});
}

Response focus(const proto::Focus& step) {
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    qel_core::tree::focus_element(*node, step.focused.value_or(true) ? 1 : 0);
    qel_reactive::flush();
    return Response::success();
}

// ---- observation and assertions --------------------------------------------------------------

Response id_mounted() {
    Json ids = Json::array();
    for (std::string& id : qel_core::tree::mounted_ids()) ids.push_back(std::move(id));
    Response reply = Response::success();
    reply.data = std::move(ids);
    return reply;
}

Response visible(const std::string& id) {
    auto node = require_visible_frame(id);
    if (!node) return node.error();
    return Response::success();
}

Response missing(const std::string& id) {
    if (!qel_core::tree::find_by_id(id)) return Response::success();
    return retry("element " + qel::quoted(id) + " is present");
}

Response hidden(const std::string& id) {
    std::optional<NodeId> node = qel_core::tree::find_by_id(id);
    if (!node) return Response::success();
    std::optional<qel_core::tree::Rect> frame = qel_core::tree::element_frame(*node);
    bool is_hidden = !frame || !(frame->width > 0) || !(frame->height > 0);
    if (!is_hidden) {
        std::optional<qel_core::tree::NativeSnapshot> native = qel_core::tree::native_snapshot(*node);
        is_hidden = native && !native->visible;
    }
    if (is_hidden) return Response::success();
    return retry("element " + qel::quoted(id) + " is shown");
}

Response assert_text(const proto::AssertText& step) {
    auto probe = probe_element(step.id);
    if (!probe) return probe.error();
    const std::string actual = without_marks(probe->text);
    const std::string expected =
        without_marks(step.key ? localized_text(*step.key, step.args) : step.text.value_or(""));
    if (actual == expected) return Response::success();
    return retry(qel::quoted(step.id) + ": expected " + qel::quoted(expected) + ", found " + qel::quoted(actual));
}

Response assert_value(const proto::AssertValue& step) {
    auto probe = probe_element(step.id);
    if (!probe) return probe.error();
    bool matches = false;
    if (step.value.is_string()) {
        matches = without_marks(probe->text) == without_marks(step.value.get<std::string>());
    } else if (step.value.is_number()) {
        matches = std::fabs(step.value.get<double>() - probe->value) < 0.5;
    } else if (step.value.is_boolean()) {
        matches = step.value.get<bool>() == probe->flag;
    }
    if (matches) return Response::success();
    return retry(fmt::format("{}: expected {}, probe text={} value={} flag={}", qel::quoted(step.id),
                             proto::compact_text(step.value), qel::quoted(probe->text), plain_number(probe->value),
                             probe->flag ? "true" : "false"));
}

Response opened_url(const proto::AssertOpenedUrl& step) {
    std::vector<std::string> opened = qel_core::conformance::opened_urls();
    if (std::find(opened.begin(), opened.end(), step.url) != opened.end()) return Response::success();
    return retry(qel::quoted(step.url) + " was not opened (opened: " + quoted_list(opened) + ")");
}

Response announced(const proto::AssertAnnounced& step) {
    std::vector<std::string> made = qel_core::conformance::announcements();
    const std::string wanted = without_marks(step.text);
    for (const std::string& each : made) {
        if (without_marks(each) == wanted) return Response::success();
    }
    return retry(qel::quoted(step.text) + " was not announced (announced: " + quoted_list(made) + ")");
}

Response assert_focused(const proto::AssertFocused& step) {
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    const bool focused = qel_core::tree::focused_node() == *node;
    const bool wanted = step.focused.value_or(true);
    if (focused == wanted) return Response::success();
    return retry(qel::quoted(step.id) + (wanted ? " is not focused" : " is focused"));
}

// ---- navigation ------------------------------------------------------------------------------

Response navigate_to(std::string_view route, std::string failure) {
    qel_reactive::flush();
    if (!qel_core::nav::navigate(route)) return retry(std::move(failure));
    qel_reactive::flush();
    return Response::success();
}

Response deep_link(const proto::DeepLink& step) {
    const std::size_t scheme_end = step.url.find("://");
    std::string_view route = step.url;
    if (scheme_end != std::string::npos) route.remove_prefix(scheme_end + 3);
    return navigate_to(route, "no route for " + qel::quoted(step.url));
}

Response nav_back(const proto::NavBack& step) {
    if (step.native && !settled()) return retry("ui transitions still settling");
    if (qel_core::nav::go_back()) {
        qel_reactive::flush();
        return Response::success();
    }
    // On a wide layout a back with nothing to pop is accepted: the pages sit side by side.
    const qel_core::ambient::SizeClasses classes = qel_core::ambient::current_size_classes();
    if (classes.height_class != qel_core::ambient::HeightClass::Unknown &&
        classes.width_class != qel_core::ambient::WidthClass::Compact) {
        return Response::success();
    }
    return retry("nothing to pop");
}

Response assert_route(const proto::AssertRoute& step) {
    std::optional<std::string> current = qel_core::nav::current_route();
    if (current && *current == step.route) return Response::success();
    return retry("expected route " + qel::quoted(step.route) + ", current " +
                 (current ? "Some(" + qel::quoted(*current) + ")" : std::string("None")));
}

}  // namespace tree_steps

std::uint32_t modifier_bits(const std::vector<std::string>& names, bool control_bit) {
    std::uint32_t bits = 0;
    for (const std::string& name : names) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        if (lower == "shift") bits |= 1;
        if (lower == "ctrl" || lower == "cmd" || lower == "meta" || lower == "primary") bits |= 2;
        if (lower == "alt" || lower == "option") bits |= 4;
        if (control_bit && lower == "control") bits |= 8;
    }
    return bits;
}

std::expected<std::array<std::uint8_t, 3>, std::string> parse_colour(std::string_view text) {
    auto failure = [&] { return std::unexpected("sample_pixel: " + qel::quoted(text) + " is not #rrggbb"); };
    if (text.size() != 7 || text[0] != '#') return failure();
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::array<std::uint8_t, 3> colour{};
    for (std::size_t i = 0; i < 3; ++i) {
        const int high = digit(text[1 + i * 2]);
        const int low = digit(text[2 + i * 2]);
        if (high < 0 || low < 0) return failure();
        colour[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return colour;
}

// ---- capture ---------------------------------------------------------------------------------

namespace tree_steps {

Response screenshot(CaptureHost* host, const proto::Screenshot& step, std::uint32_t request) {
    if (auto waiting = flush_and_check_settled()) return std::move(*waiting);
    if (host == nullptr || step.window) return unsupported(proto::Op::Screenshot);
    std::expected<CaptureHost::Readiness, std::string> ready = host->readiness(request);
    if (!ready) return refuse("screenshot readiness: " + ready.error());
    if (*ready == CaptureHost::Readiness::Waiting) return retry_fast("waiting for screenshot render checkpoint");
    std::optional<std::uint32_t> revision;
    if (*ready == CaptureHost::Readiness::Painted) revision = request;
    if (!step.in_process) {
        Response reply = Response::success();
        reply.capture_revision = revision;
        return reply;
    }
    CaptureCounters& counters = capture_counters();
    std::expected<std::vector<std::uint8_t>, std::string> png = host->capture_png();
    if (png) {
        counters.failures = 0;
        counters.captured_once = true;
        Response reply = Response::success();
        reply.png_base64 = base64_encode(*png);
        reply.capture_revision = request;
        return reply;
    }
    const bool give_up_now = !counters.captured_once && counters.given_up;
    if (!give_up_now && counters.failures++ < kCaptureGiveUpAfter)
        return retry("the window has nothing to capture yet");
    counters.failures = 0;
    if (!counters.captured_once) counters.given_up = true;
    Response reply = Response::success();
    reply.screenshot_unsupported = true;
    return reply;
}

Response unread_pixel() {
    Response reply = Response::success();
    reply.data = Json{{"unread", Json::array({"pixel"})}};
    return reply;
}

// The element's frame in the coordinates of the main window's root: ancestors with a native view
// place their children, so their offsets add up; the root itself adds nothing.
std::optional<qel_core::tree::Rect> frame_in_window(NodeId node, NodeId root) {
    std::optional<qel_core::tree::Rect> frame = qel_core::tree::element_frame(node);
    if (!frame) return std::nullopt;
    for (std::optional<NodeId> parent = qel_core::tree::parent_of(node); parent && *parent != root;
         parent = qel_core::tree::parent_of(*parent)) {
        if (!qel_core::tree::native_view(*parent)) continue;
        if (std::optional<qel_core::tree::Rect> outer = qel_core::tree::element_frame(*parent)) {
            frame->x += outer->x;
            frame->y += outer->y;
        }
    }
    return frame;
}

std::uint64_t pixel_index(double value) {
    if (std::isnan(value) || value < 0) return 0;
    if (value >= static_cast<double>(std::numeric_limits<std::uint64_t>::max())) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(std::floor(value));
}

Response sample_pixel(CaptureHost* host, const proto::SamplePixel& step, std::uint32_t request) {
    std::expected<std::array<std::uint8_t, 3>, std::string> expected = parse_colour(step.color);
    if (!expected) return refuse(expected.error());
    if (host == nullptr) return unread_pixel();
    if (auto waiting = flush_and_check_settled()) return std::move(*waiting);
    std::expected<CaptureHost::Readiness, std::string> ready = host->readiness(request);
    if (!ready) return refuse("sample_pixel readiness: " + ready.error());
    if (*ready == CaptureHost::Readiness::Waiting) return retry_fast("waiting for a render checkpoint");
    auto node = resolve_element(step.id);
    if (!node) return node.error();
    std::optional<NodeId> root = qel_core::tree::root_node();
    std::optional<qel_core::tree::Rect> element =
        root ? frame_in_window(*node, *root) : qel_core::tree::element_frame(*node);
    if (!element) return retry(qel::quoted(step.id) + " has no frame");
    std::optional<qel_core::tree::Rect> window = root ? qel_core::tree::element_frame(*root) : std::nullopt;
    if (!window) return retry("the window has no frame");
    std::expected<std::vector<std::uint8_t>, std::string> png = host->capture_png();
    if (!png) return retry("sample_pixel capture: " + png.error());
    std::expected<png::PngImage, std::string> image = png::decode(*png);
    if (!image) return unread_pixel();
    const double scale = static_cast<double>(image->width) / std::max(window->width, 1.0);
    const double offset_y = std::max(static_cast<double>(image->height) / scale - window->height, 0.0);
    const std::uint64_t px = pixel_index((step.x * element->width + element->x - window->x) * scale);
    const std::uint64_t py = pixel_index((step.y * element->height + element->y + offset_y - window->y) * scale);
    std::expected<std::optional<png::Pixel>, std::string> pixel = png::sample_pixel(*image, px, py);
    if (!pixel) return unread_pixel();
    if (!*pixel) return refuse(fmt::format("{}: ({}, {}) is outside the capture", qel::quoted(step.id), px, py));
    const std::uint8_t tolerance = step.tolerance.value_or(kDefaultPixelTolerance);
    const png::Pixel& actual = **pixel;
    for (std::size_t i = 0; i < 3; ++i) {
        if (std::abs(static_cast<int>(actual[i]) - static_cast<int>((*expected)[i])) > tolerance) {
            return retry(fmt::format("{} at ({}, {}): #{:02x}{:02x}{:02x} ≠ {}", qel::quoted(step.id),
                                     plain_number(step.x), plain_number(step.y), actual[0], actual[1], actual[2],
                                     step.color));
        }
    }
    return Response::success();
}

}  // namespace tree_steps

namespace proto = qel_script_protocol;

TreeExecutor::TreeExecutor(std::shared_ptr<CaptureHost> capture) : capture_(std::move(capture)) {}

Response TreeExecutor::execute(proto::Step step, std::uint32_t request) {
    using namespace tree_steps;
    using proto::Op;
    switch (step.op) {
        case Op::IdMounted:
            return id_mounted();
        case Op::WaitFor:
            return visible(step.as<proto::WaitFor>()->id);
        case Op::WaitIdle: {
            if (auto waiting = flush_and_check_settled()) return std::move(*waiting);
            return Response::success();
        }
        case Op::Tap:
            return tap(*step.as<proto::Tap>());
        case Op::Key:
            return key(*step.as<proto::Key>());
        case Op::Press:
            return press(*step.as<proto::Press>());
        case Op::LongPress: {
            const auto& s = *step.as<proto::LongPress>();
            return pointed(s.id, s.at, EventKind::LongPress);
        }
        case Op::DoubleTap: {
            const auto& s = *step.as<proto::DoubleTap>();
            return pointed(s.id, s.at, EventKind::DoubleTap);
        }
        case Op::Drag:
            return drag(*step.as<proto::Drag>());
        case Op::Hover:
            return hover(*step.as<proto::Hover>());
        case Op::Submit:
            return sent(step.as<proto::Submit>()->id, NativeEvent::simple(EventKind::TextCommitted));
        case Op::Input:
            return input(*step.as<proto::Input>());
        case Op::SetValue: {
            const auto& s = *step.as<proto::SetValue>();
            if (std::optional<Response> failed = send_to_element(s.id, NativeEvent{EventKind::ValueChanged, s.value})) {
                return std::move(*failed);
            }
            return sent(s.id, NativeEvent{EventKind::ValueReported, s.value});
        }
        case Op::Toggle:
            return toggle(*step.as<proto::Toggle>());
        case Op::Activate: {
            const auto& s = *step.as<proto::Activate>();
            return sent(s.id, NativeEvent{EventKind::IndexChosen, s.index});
        }
        case Op::Select:
            return select(*step.as<proto::Select>());
        case Op::AssertVisible:
            return visible(step.as<proto::AssertVisible>()->id);
        case Op::AssertMissing:
            return missing(step.as<proto::AssertMissing>()->id);
        case Op::AssertHidden:
            return hidden(step.as<proto::AssertHidden>()->id);
        case Op::AssertText:
            return assert_text(*step.as<proto::AssertText>());
        case Op::AssertValue:
            return assert_value(*step.as<proto::AssertValue>());
        case Op::AssertOpenedUrl:
            return opened_url(*step.as<proto::AssertOpenedUrl>());
        case Op::AssertAnnounced:
            return announced(*step.as<proto::AssertAnnounced>());
        case Op::Screenshot:
            return screenshot(capture_.get(), *step.as<proto::Screenshot>(), request);
        case Op::SamplePixel:
            return sample_pixel(capture_.get(), *step.as<proto::SamplePixel>(), request);
        case Op::DeepLink:
            return deep_link(*step.as<proto::DeepLink>());
        case Op::OpenUrl: {
            qel_core::urls::post_url(step.as<proto::OpenUrl>()->url);
            return Response::success();
        }
        case Op::Navigate: {
            const std::string& route = step.as<proto::Navigate>()->route;
            return navigate_to(route, "no route " + qel::quoted(route));
        }
        case Op::NavBack:
            return nav_back(*step.as<proto::NavBack>());
        case Op::AssertRoute:
            return assert_route(*step.as<proto::AssertRoute>());
        case Op::Focus:
            return focus(*step.as<proto::Focus>());
        case Op::AssertFocused:
            return assert_focused(*step.as<proto::AssertFocused>());
        default:
            return basic_.execute(std::move(step), request);
    }
}

}  // namespace qel_script
