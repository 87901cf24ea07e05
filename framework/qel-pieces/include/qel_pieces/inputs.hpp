#pragma once
// Inputs: the app keeps the value in a signal, the native control mirrors it, and the user's
// changes come back through a handler. Each direction sends only real changes, so a value never
// echoes between the two.

#include "qel_core/tree/records.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qel_pieces {

// The getter and setter of a two-way value.
template <class T>
struct Binding {
    std::function<T()> get;
    std::function<void(T)> set;
};

namespace sources {
Binding<bool> binding_from_signal(qel_reactive::Signal<bool> signal);
}  // namespace sources

namespace leaves {

struct Toggle {
    qel_reactive::Signal<bool> value;
    Source<bool> enabled{true};
};
struct ToggleProps {
    bool on = false;
    bool enabled = true;
};

struct Slider {
    double minimum = 0;
    double maximum = 1;
    qel_reactive::Signal<double> value;
    std::optional<double> step;
    Source<bool> enabled{true};
};
struct SliderProps {
    double minimum = 0;
    double maximum = 1;
    double value = 0;
    std::optional<double> step;
    bool enabled = true;
};

// The value change and the enabled change of the toggle, slider and text field.
struct InputUpdate {
    std::variant<bool, double, std::string> value;
};
struct EnabledUpdate {
    bool enabled = true;
};

// Puts a text field's selection on a range each time `changed` is notified after the field was
// made: `range` answers the start and the end in characters, which are kept within the text and
// put in order before they reach the field.
struct TextSelectionBinding {
    qel_reactive::Trigger changed;
    std::shared_ptr<const std::function<std::pair<std::size_t, std::size_t>()>> range;
};
// The selection a text field is asked to show, in characters.
struct TextSelectionUpdate {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    friend bool operator==(const TextSelectionUpdate&, const TextSelectionUpdate&) = default;
};

struct TextField {
    qel_reactive::Signal<std::string> value;
    std::optional<Text> placeholder{};
    Source<bool> enabled{true};
    std::optional<std::uint32_t> max_length{};
    Source<bool> secure{false};
    Source<bool> read_only{false};
    qel_core::tree::ContentKind content_kind = qel_core::tree::ContentKind::FreeForm;
    std::shared_ptr<const std::function<void()>> on_submit{};
    std::optional<TextSelectionBinding> selection{};
};
struct TextFieldProps {
    std::string text;
    std::string placeholder;
    bool enabled = true;
};
struct PlaceholderUpdate {
    std::string placeholder;
};

// The value a slider writes for a reported position `v`: snapped to the step when there is one.
double slider_value(double minimum, double maximum, std::optional<double> step, double v);

NodeId mount_toggle(Toggle piece, const NodeId& parent);
NodeId mount_slider(Slider piece, const NodeId& parent);
NodeId mount_text_field(TextField piece, const NodeId& parent);

}  // namespace leaves

}  // namespace qel_pieces
