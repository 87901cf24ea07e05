#include "qel_core/diagnostics/autodrive.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>
#include <vector>

#include "nav_state.hpp"
#include "qel/log.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_core/tree/ops.hpp"

namespace qel_core::autodrive {

namespace {

// At most three fields: the first two colons separate, the third field keeps any further colons.
std::vector<std::string_view> fields_of(std::string_view command) {
    std::vector<std::string_view> fields;
    while (fields.size() < 2) {
        std::size_t colon = command.find(':');
        if (colon == std::string_view::npos) break;
        fields.push_back(command.substr(0, colon));
        command.remove_prefix(colon + 1);
    }
    fields.push_back(command);
    return fields;
}

void shot(std::string_view path) {
    tree::CaptureResult captured = tree::capture_main_window();
    if (!captured) {
        QEL_LOG_WARN("qel_core", "qel autodrive: snapshot failed: {}", captured.error());
        return;
    }
    std::ofstream file{std::string(path), std::ios::binary | std::ios::trunc};
    file.write(reinterpret_cast<const char*>(captured->pixels.data()),
               static_cast<std::streamsize>(captured->pixels.size()));
}

struct Centre {
    double x = 0;
    double y = 0;
};

std::optional<Centre> centre_of(NodeId element) {
    std::optional<tree::Rect> frame = tree::element_frame(element);
    if (!frame) return std::nullopt;
    return Centre{frame->width * 0.5, frame->height * 0.5};
}

void drag(NodeId element, const std::string_view* argument) {
    std::optional<Centre> centre = centre_of(element);
    if (!centre) return;
    double dx = 0;
    double dy = 0;
    if (argument) {
        std::size_t colon = argument->find(':');
        if (colon != std::string_view::npos) {
            std::optional<double> x = parse_decimal(argument->substr(0, colon));
            std::optional<double> y = parse_decimal(argument->substr(colon + 1));
            if (x && y) {
                dx = *x;
                dy = *y;
            }
        }
    }
    auto send = [&](double x, double y, double tx, double ty, event::GesturePhase phase) {
        tree::dispatch_event(element, NativeEvent{EventKind::Drag, event::Drag{x, y, tx, ty, phase}});
    };
    send(centre->x, centre->y, 0, 0, event::GesturePhase::Began);
    send(centre->x + dx, centre->y + dy, dx, dy, event::GesturePhase::Changed);
    send(centre->x + dx, centre->y + dy, dx, dy, event::GesturePhase::Ended);
}

void element_command(const std::vector<std::string_view>& fields) {
    std::optional<NodeId> element = tree::find_by_id(std::string(fields[0]));
    if (!element) {
        QEL_LOG_WARN("qel_core", "qel autodrive: id {} not found", qel::quoted(fields[0]));
        return;
    }
    if (fields.size() < 2) return;
    const std::string_view verb = fields[1];
    const std::string_view* argument = fields.size() > 2 ? &fields[2] : nullptr;
    if (verb == "tap") {
        if (std::optional<Centre> centre = centre_of(*element)) {
            tree::dispatch_event(*element, NativeEvent::tap(centre->x, centre->y));
        }
        return;
    }
    if (verb == "drag") return drag(*element, argument);
    if (verb == "press") return tree::dispatch_event(*element, NativeEvent::simple(EventKind::ButtonPressed));
    if (argument == nullptr) return;
    if (verb == "text") {
        tree::set_element_text(*element, std::string(*argument));
        tree::dispatch_event(*element, NativeEvent{EventKind::TextChanged, std::string(*argument)});
    } else if (verb == "value") {
        tree::dispatch_event(*element, NativeEvent{EventKind::ValueChanged, parse_decimal(*argument).value_or(0.0)});
    } else if (verb == "toggle") {
        tree::dispatch_event(*element, NativeEvent{EventKind::SwitchFlipped, *argument == "true"});
    } else if (verb == "select") {
        // The index travels as its two's-complement word, so "none" (-1) is all ones.
        std::int64_t index = parse_index(*argument).value_or(-1);
        tree::dispatch_event(*element, NativeEvent{EventKind::SelectionChanged, static_cast<std::uint64_t>(index)});
    }
}

void execute(std::string_view command) {
    std::vector<std::string_view> fields = fields_of(command);
    if (fields.front() == "shot") {
        std::string_view path = command.substr(std::min(command.size(), std::string_view("shot:").size()));
        if (fields.size() == 1) path = {};
        return shot(path);
    }
    element_command(fields);
}

}  // namespace

std::optional<std::int64_t> parse_index(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void run(std::string_view script) {
    (void)tree::TreeState::get();
    std::size_t start = 0;
    while (start <= script.size()) {
        std::size_t end = script.find(';', start);
        if (end == std::string_view::npos) end = script.size();
        std::string_view command = script.substr(start, end - start);
        if (!command.empty()) execute(command);
        start = end + 1;
    }
}

}  // namespace qel_core::autodrive
