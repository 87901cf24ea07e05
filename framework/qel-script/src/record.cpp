#include "qel_script/record.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "qel/borrow_cell.hpp"
#include "qel/panic.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/nav/nav.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_script_protocol/de.hpp"
#include "qel_script_protocol/format.hpp"
#include "qel_script_protocol/text.hpp"

namespace qel_script::record {

namespace {

namespace protocol = qel_script_protocol;
using protocol::Op;
using protocol::Step;

struct RecorderState {
    bool recording = false;
    bool log_actions = false;
    Recording data;
};

qel::BorrowCell<RecorderState>& recorder() {
    thread_local qel::BorrowCell<RecorderState> cell{"qel-script: recorder already borrowed"};
    return cell;
}

std::string join_words(std::string_view text) {
    std::string out;
    for (std::string_view word : protocol::split_words(text)) {
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

// Shortest round-trip decimal without exponent; whole numbers without a fraction.
std::string plain_number(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    std::string text = protocol::de::float_text(value);
    if (text.find('e') != std::string::npos) text = fmt::format("{:f}", value);
    if (text.size() > 2 && text.ends_with(".0")) text.resize(text.size() - 2);
    return text;
}

std::optional<std::string> node_label(qel_core::NodeId node) {
    auto description = qel_core::tree::element_description(node);
    if (!description) return std::nullopt;
    if (description->accessibility && description->accessibility->label &&
        !description->accessibility->label->empty()) {
        return description->accessibility->label;
    }
    if (description->native && description->native->text && !description->native->text->empty()) {
        return description->native->text;
    }
    return std::nullopt;
}

bool is_tap_like(const Step& step) { return step.op == Op::Tap || step.op == Op::Select || step.op == Op::Toggle; }

const std::string* step_id(const Step& step) {
    if (const auto* s = step.as<protocol::Tap>()) return &s->id;
    if (const auto* s = step.as<protocol::Input>()) return &s->id;
    if (const auto* s = step.as<protocol::SetValue>()) return &s->id;
    if (const auto* s = step.as<protocol::Activate>()) return &s->id;
    if (const auto* s = step.as<protocol::Select>()) return &s->id;
    if (const auto* s = step.as<protocol::Toggle>()) return &s->id;
    return nullptr;
}

// The member whose line carries a step's label comment; set_value steps get none.
std::string_view comment_key(const Step& step) {
    if (step.op == Op::Navigate) return "route:";
    if (step.op == Op::SetValue || step_id(step) == nullptr) return "";
    return "id:";
}

void print_line(const std::string& line) {
    std::string out = line + "\n";
    // One write, so lines of other threads do not cut into it; failures are of no consequence.
    [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, out.data(), out.size());
}

void log_and_record(Step step, std::optional<std::string> label) {
    auto state = recorder().borrow_mut();
    print_line(action_line(step, label, state->recording));
    if (!state->recording) return;
    bool tap_like = is_tap_like(step);
    push_step(state->data, std::move(step), std::move(label));
    state->data.pending = tap_like;
    if (tap_like) state->data.pending_mark = qel_core::tree::settle_count();
    write_recording(state->data);
}

}  // namespace

std::optional<Step> step_for_event(const std::string& id, const qel_core::NativeEvent& event, bool secure) {
    using qel_core::EventKind;
    switch (event.kind) {
        case EventKind::ButtonPressed:
        case EventKind::Tap: {
            protocol::Tap tap;
            tap.id = id;
            tap.repeat = 1;
            return Step::of(std::move(tap));
        }
        case EventKind::TextChanged: {
            const std::string* text = event.as<std::string>();
            protocol::Input input;
            input.id = id;
            input.text = secure ? std::string(kSecureTextMask) : (text ? *text : std::string());
            return Step::of(std::move(input));
        }
        case EventKind::SwitchFlipped: {
            // A switch is replayed by toggling it to the recorded state; a selection would leave it
            // unchanged and still answer ok.
            bool on = false;
            if (const bool* flag = event.as<bool>()) on = *flag;
            if (const std::uint8_t* byte = event.as<std::uint8_t>()) on = *byte != 0;
            return Step::of(protocol::Toggle{id, on});
        }
        case EventKind::ValueReported: {
            const double* value = event.as<double>();
            return Step::of(protocol::SetValue{id, value ? *value : 0.0});
        }
        case EventKind::SelectionChanged: {
            std::int64_t index = 0;
            if (const std::uint64_t* u = event.as<std::uint64_t>()) {
                index = *u > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(*u);
            }
            protocol::Select select;
            select.id = id;
            select.index = index;
            return Step::of(std::move(select));
        }
        case EventKind::IndexChosen: {
            const std::uint64_t* index = event.as<std::uint64_t>();
            return Step::of(protocol::Activate{id, index ? *index : 0});
        }
        default:
            return std::nullopt;
    }
}

std::string action_line(const Step& step, const std::optional<std::string>& label, bool recording) {
    std::string line = recording ? "qel record ▸ " : "qelscript ▸ ";
    if (const auto* s = step.as<protocol::Tap>()) {
        line += "tap " + s->id;
    } else if (const auto* s = step.as<protocol::Input>()) {
        line += "input " + s->id + " = " + s->text.value_or("");
    } else if (const auto* s = step.as<protocol::SetValue>()) {
        line += "set_value " + s->id + " = " + plain_number(s->value);
    } else if (const auto* s = step.as<protocol::Activate>()) {
        line += "activate " + s->id + " = " + std::to_string(s->index);
    } else if (const auto* s = step.as<protocol::Select>()) {
        line += "select " + s->id + " = " + std::to_string(s->index);
    } else if (const auto* s = step.as<protocol::Toggle>()) {
        line += "toggle " + s->id + " = " + (s->value.value_or(false) ? "true" : "false");
    } else if (const auto* s = step.as<protocol::Navigate>()) {
        line += "navigate → " + (s->route.empty() ? std::string("/") : s->route);
    } else {
        line += std::string(protocol::op_name(step.op));
    }
    if (label) line += "  \"" + join_words(*label) + "\"";
    return line;
}

void push_step(Recording& recording, Step step, std::optional<std::string> label) {
    if (recording.steps.size() != recording.labels.size()) throw qel::Panic("labels align with steps");
    bool merge = false;
    if (!recording.steps.empty()) {
        const Step& last = recording.steps.back();
        if (last.op == Op::Navigate && step.op == Op::Navigate) merge = true;
        if ((step.op == Op::Select || step.op == Op::Input) && last.op == step.op) {
            merge = *step_id(last) == *step_id(step);
        }
    }
    if (merge) {
        recording.steps.back() = std::move(step);
        recording.labels.back() = std::move(label);
    } else {
        recording.steps.push_back(std::move(step));
        recording.labels.push_back(std::move(label));
    }
}

std::string render_recording(const std::vector<Step>& steps, const std::vector<std::optional<std::string>>& labels) {
    std::string doc = protocol::format::steps_to_yaml(steps);
    std::string out;
    std::optional<std::size_t> entry;
    bool labelled = false;
    std::size_t at = 0;
    while (at < doc.size()) {
        std::size_t end = doc.find('\n', at);
        std::string_view line(doc.data() + at, (end == std::string::npos ? doc.size() : end) - at);
        at = end == std::string::npos ? doc.size() : end + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.starts_with("- ")) {
            entry = entry ? *entry + 1 : 0;
            labelled = false;
        }
        out += line;
        if (entry && *entry < labels.size() && *entry < steps.size() && !labelled && labels[*entry]) {
            const Step& step = steps[*entry];
            std::string_view key = comment_key(step);
            std::string_view trimmed = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
            if (!key.empty() && trimmed.starts_with(key)) {
                std::string cleaned = join_words(*labels[*entry]);
                std::erase(cleaned, '"');
                out += " # \"" + cleaned + "\"";
                labelled = true;
            }
        }
        out += '\n';
    }
    return out;
}

void write_recording(const Recording& recording) {
    if (!recording.path) return;
    std::string text = render_recording(recording.steps, recording.labels);
    // Owner only: a recording holds what the user typed.
    int fd = ::open(recording.path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

void start_recording(std::filesystem::path path) {
    {
        auto state = recorder().borrow_mut();
        if (!state->recording) {
            state->data = Recording{};
            state->recording = true;
        }
        state->data.path = std::move(path);
        write_recording(state->data);
    }
    install_observers();
}

void set_log_actions(bool on) { recorder().borrow_mut()->log_actions = on; }

void install_observers() {
    qel_core::tree::set_event_observer(&on_event);
    qel_core::nav::set_route_observer(&on_route);
}

void on_event(std::uint64_t target, const qel_core::NativeEvent& event) {
    {
        auto state = recorder().borrow_mut();
        if (!state->recording && !state->log_actions) return;
    }
    qel_core::NodeId node = qel_core::NodeId::from_u64(target);
    // The lookups run tree calls; they happen before the recorder is borrowed.
    std::optional<std::string> id = qel_core::tree::node_element_id(node);
    if (!id) return;
    std::optional<Step> step = step_for_event(*id, event, qel_core::tree::is_secure_text(node));
    if (!step) return;
    std::optional<std::string> label = node_label(node);
    {
        auto state = recorder().borrow_mut();
        if (event.kind == qel_core::EventKind::Tap && state->data.last_press == *id) return;
        if (event.kind == qel_core::EventKind::ButtonPressed) {
            state->data.last_press = *id;
        } else {
            state->data.last_press.reset();
        }
    }
    log_and_record(std::move(*step), std::move(label));
}

void on_route(const std::string& route, const std::optional<std::string>& label) {
    auto state = recorder().borrow_mut();
    if (!state->recording && !state->log_actions) return;
    Step step = Step::of(protocol::Navigate{route});
    print_line(action_line(step, label, state->recording));
    if (!state->recording) return;
    Recording& data = state->data;
    std::uint64_t now = qel_core::tree::settle_count();
    bool replace = data.pending && (now >= data.pending_mark ? now - data.pending_mark : 0) <= 1 &&
                   !data.steps.empty() && is_tap_like(data.steps.back());
    if (replace) {
        // A route change a tap or selection caused stands for it.
        data.steps.back() = std::move(step);
        data.labels.back() = label;
    } else {
        push_step(data, std::move(step), label);
    }
    data.pending = false;
    write_recording(data);
}

Recording current_recording() { return recorder().borrow_mut()->data; }

}  // namespace qel_script::record
