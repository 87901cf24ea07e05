#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "qel/log.hpp"
#include "qel_core/environment/size_classes.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/windows/windows.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_script/base64.hpp"
#include "qel_script/png.hpp"
#include "tree_steps.hpp"

namespace qel_script::tree_steps {

using qel_core::ambient::HeightClass;
using qel_core::ambient::WidthClass;

// How many failing in-process captures in a row are answered "nothing to capture yet" before the
// step reports that this window cannot be captured.
constexpr std::uint32_t kCaptureGiveUpAfter = 30;
constexpr std::uint8_t kDefaultPixelTolerance = 64;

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

// ---- screenshots ------------------------------------------------------------------------------

// A failed in-process capture: retried until the give-up count, then reported as unsupported.
Response capture_failed() {
    CaptureCounters& counters = capture_counters();
    const bool give_up_now = !counters.captured_once && counters.given_up;
    if (!give_up_now && counters.failures++ < kCaptureGiveUpAfter)
        return retry("the window has nothing to capture yet");
    counters.failures = 0;
    if (!counters.captured_once) counters.given_up = true;
    Response reply = Response::success();
    reply.screenshot_unsupported = true;
    return reply;
}

Response captured(std::vector<std::uint8_t> png, std::uint32_t request) {
    CaptureCounters& counters = capture_counters();
    counters.failures = 0;
    counters.captured_once = true;
    Response reply = Response::success();
    reply.png_base64 = base64_encode(png);
    reply.capture_revision = request;
    return reply;
}

// A window other than the main one, found by its id: captured once it has painted after the request.
Response window_screenshot(CaptureHost& host, const proto::Screenshot& step, std::uint32_t request) {
    std::optional<NodeId> root = qel_core::windows::find_window(*step.window);
    if (!root) return retry("no window " + qel::quoted(*step.window));
    auto png = host.capture_window_png(*root, request);
    if (!png) return step.in_process ? capture_failed() : refuse("screenshot readiness: " + png.error());
    if (!*png) return retry_fast("waiting for screenshot render checkpoint");
    if (!step.in_process) {
        Response reply = Response::success();
        reply.capture_revision = request;
        return reply;
    }
    return captured(std::move(**png), request);
}

Response screenshot(CaptureHost* host, const proto::Screenshot& step, std::uint32_t request) {
    if (auto waiting = flush_and_check_settled()) return std::move(*waiting);
    if (auto waiting = await_host_frames()) return std::move(*waiting);
    if (host == nullptr) return unsupported(proto::Op::Screenshot);
    if (step.window) return window_screenshot(*host, step, request);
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
    std::expected<std::vector<std::uint8_t>, std::string> png = host->capture_png();
    if (png) return captured(std::move(*png), request);
    return capture_failed();
}

// ---- pixels -----------------------------------------------------------------------------------

// A pixel the capture cannot give was never compared: the step fails, saying so.
Response unread_pixel(const std::string& id) { return refuse(qel::quoted(id) + ": the pixel cannot be read"); }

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
    if (host == nullptr) return unread_pixel(step.id);
    if (auto waiting = flush_and_check_settled()) return std::move(*waiting);
    if (auto waiting = await_host_frames()) return std::move(*waiting);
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
    if (!image) return unread_pixel(step.id);
    const double scale = static_cast<double>(image->width) / std::max(window->width, 1.0);
    const double offset_y = std::max(static_cast<double>(image->height) / scale - window->height, 0.0);
    const std::uint64_t px = pixel_index((step.x * element->width + element->x - window->x) * scale);
    const std::uint64_t py = pixel_index((step.y * element->height + element->y + offset_y - window->y) * scale);
    std::expected<std::optional<png::Pixel>, std::string> pixel = png::sample_pixel(*image, px, py);
    if (!pixel) return unread_pixel(step.id);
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

// ---- windows and size classes -----------------------------------------------------------------

Response close_window(const proto::CloseWindow& step) {
    std::optional<NodeId> root;
    if (step.window) {
        root = qel_core::windows::window_by_id(*step.window);
    } else if (NodeId key = qel_core::windows::key_window_root(); !key.is_none()) {
        root = key;
    }
    if (root) qel_core::windows::request_close(*root);
    qel_reactive::flush();
    return Response::success();
}

constexpr std::string_view kWidthNames[] = {"Compact", "Medium", "Expanded", "Large", "ExtraLarge"};
constexpr std::string_view kHeightNames[] = {"Compact", "Medium", "Expanded"};

std::string size_classes_text(const qel_core::ambient::SizeClasses& classes) {
    if (!classes.known()) return "None";
    return fmt::format("Some(SizeClass {{ width: {}, height: {} }})",
                       kWidthNames[static_cast<int>(classes.width_class)],
                       kHeightNames[static_cast<int>(classes.height_class)]);
}

Response size_class(const proto::SizeClass& step) {
    if (step.width == "auto") {
        qel_core::ambient::clear_size_class_override();
        qel_reactive::flush();
        return Response::success();
    }
    static constexpr std::string_view kWidths[] = {"compact", "medium", "expanded", "large", "extra-large"};
    static constexpr std::string_view kHeights[] = {"compact", "medium", "expanded"};
    const auto* width = std::find(std::begin(kWidths), std::end(kWidths), step.width);
    if (width == std::end(kWidths)) {
        return refuse("size_class: unknown width " + qel::quoted(step.width) +
                      " (auto|compact|medium|expanded|large|extra-large)");
    }
    HeightClass height = HeightClass::Expanded;
    if (step.height) {
        const auto* found = std::find(std::begin(kHeights), std::end(kHeights), *step.height);
        if (found == std::end(kHeights)) {
            return refuse("size_class: unknown height " + qel::quoted(*step.height) + " (compact|medium|expanded)");
        }
        height = static_cast<HeightClass>(found - std::begin(kHeights));
    }
    qel_core::ambient::force_size_classes(
        qel_core::ambient::SizeClasses{height, static_cast<WidthClass>(width - std::begin(kWidths))});
    qel_reactive::flush();
    return Response::success();
}

WidthClass width_class_for(double width) {
    if (width >= 1600) return WidthClass::ExtraLarge;
    if (width >= 1200) return WidthClass::Large;
    if (width >= 840) return WidthClass::Expanded;
    if (width >= 600) return WidthClass::Medium;
    return WidthClass::Compact;
}

// Gives the main window the asked size (a driver under a bare X server has no other way to resize
// it), then answers once the layout's width class agrees and the window has painted at that size.
Response resize(CaptureHost* host, const proto::Resize& step, std::uint32_t request) {
    if (!settled()) return retry("ui transitions still settling");
    qel_core::ambient::clear_size_class_override();
    qel_reactive::flush();
    if (!step.width || !step.height) return Response::success();
    if (std::optional<NodeId> root = qel_core::windows::main_window_root()) {
        std::optional<qel_core::tree::Rect> frame = qel_core::tree::element_frame(*root);
        if (!frame || std::fabs(frame->width - *step.width) > 0.5 || std::fabs(frame->height - *step.height) > 0.5) {
            qel_core::tree::set_window_size(*root, *step.width, *step.height);
            qel_reactive::flush();
        }
    }
    const WidthClass wanted = width_class_for(*step.width);
    const qel_core::ambient::SizeClasses current = qel_core::ambient::current_size_classes();
    if (!current.known() || current.width_class != wanted) {
        return retry(
            fmt::format("resize to {}x{} wants width {}, window reports {} (a width within a few points of a "
                        "breakpoint can fall the other side of it once safe-area insets come out — aim for "
                        "mid-bucket)",
                        plain_number(*step.width), plain_number(*step.height), kWidthNames[static_cast<int>(wanted)],
                        size_classes_text(current)));
    }
    if (host != nullptr) {
        std::expected<CaptureHost::Readiness, std::string> ready = host->readiness(request);
        if (ready && *ready == CaptureHost::Readiness::Waiting) return retry_fast("waiting for a render checkpoint");
    }
    return Response::success();
}

}  // namespace qel_script::tree_steps
