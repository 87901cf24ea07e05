// Toggle, slider and text field: mirror the app's signal into the control and write the user's
// changes back, without echo.
#include "qel_pieces/inputs.hpp"

#include <algorithm>
#include <cmath>

#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_reactive/poster.hpp"
#include "qel_spec/dates.hpp"
#include "qel_spec/text.hpp"

namespace qel_pieces {

namespace sources {
Binding<bool> binding_from_signal(qel_reactive::Signal<bool> signal) {
    return Binding<bool>{[signal] { return signal.get(); }, [signal](bool value) { signal.set(value); }};
}
}  // namespace sources

namespace leaves {

namespace {

void bind_enabled(const Source<bool>& enabled, NodeId node) {
    bind_source(enabled, node, false, [](bool on) { return EnabledUpdate{on}; });
}

// Mirrors `signal` into the control whenever it differs from the last value sent.
// Answers the last value the control is known to show; handlers update it with what the user set,
// so the user's own change is not sent back to the control.
template <class T>
std::shared_ptr<T> mirror(qel_reactive::Signal<T> signal, NodeId node, T sent) {
    auto last = std::make_shared<T>(std::move(sent));
    qel_reactive::create_render_effect([signal, node, last] {
        T value = signal.get();
        if (value == *last) return;
        *last = value;
        qel_reactive::untrack([&] { send_update(node, qel_core::AnyValue(InputUpdate{value}), false); });
    });
    return last;
}

// The text cut after its `limit`-th character, never inside one.
std::string cut_to(const std::string& text, std::uint32_t limit) {
    std::size_t end = 0;
    for (std::uint32_t count = 0; count < limit && end < text.size(); ++count) {
        end += std::max<std::size_t>(1, qel_spec::decode_scalar(text, end).length);
    }
    return text.substr(0, std::min(end, text.size()));
}

}  // namespace

double slider_value(double minimum, double maximum, std::optional<double> step, double v) {
    if (!step || !(*step > 0)) return v;
    double k = std::round((v - minimum) / *step);
    return std::clamp(minimum + k * *step, minimum, maximum);
}

NodeId mount_toggle(Toggle piece, const NodeId& parent) {
    bool on = piece.value.get_untracked();
    ToggleProps props{on, piece.enabled.get_untracked()};
    NodeId node = qel_core::tree::mount_element(parent, "qel.toggle", qel_core::AnyValue(props), {});
    // A reported flip is sent back to the switch: a flip that automation reports never moved the
    // switch on screen, and the tree's record of the element follows only what it is sent. The
    // backend leaves a switch that already shows the state alone, so a user's flip does not echo.
    mirror<bool>(piece.value, node, on);
    bind_enabled(piece.enabled, node);
    attach_handler(node, [signal = piece.value](const qel_core::NativeEvent& event) {
        if (event.kind != qel_core::EventKind::SwitchFlipped) return;
        const bool* state = event.as<bool>();
        if (state == nullptr) return;
        if (signal.get_untracked() != *state) signal.set(*state);
    });
    return node;
}

NodeId mount_slider(Slider piece, const NodeId& parent) {
    // Bounds given the wrong way round are ordered, so clamping stays well-defined.
    if (piece.minimum > piece.maximum) std::swap(piece.minimum, piece.maximum);
    double value = piece.value.get_untracked();
    SliderProps props{piece.minimum, piece.maximum, value, piece.step, piece.enabled.get_untracked()};
    NodeId node = qel_core::tree::mount_element(parent, "qel.slider", qel_core::AnyValue(props), {});
    bind_enabled(piece.enabled, node);
    auto shown = mirror<double>(piece.value, node, value);
    attach_handler(node, [signal = piece.value, shown, minimum = piece.minimum, maximum = piece.maximum,
                          step = piece.step](const qel_core::NativeEvent& event) {
        if (event.kind != qel_core::EventKind::ValueChanged && event.kind != qel_core::EventKind::ValueReported) return;
        const double* v = event.as<double>();
        if (v == nullptr) return;
        double written = slider_value(minimum, maximum, step, *v);
        if (written == *v) *shown = written;  // a snapped value still goes back to the control
        if (signal.get_untracked() != written) signal.set(written);
    });
    return node;
}

namespace {

// Sends the binding's range to the field, at the end of the reactive turn that asked for it, once
// the effects of that turn have settled the text it is kept within.
void bind_text_selection(NodeId node, TextSelectionBinding binding, qel_reactive::Signal<std::string> text) {
    auto made = std::make_shared<bool>(false);
    qel_reactive::create_render_effect(
        [node, binding = std::move(binding), text, made, owner = qel_reactive::current_owner()] {
            binding.changed.track();
            if (!std::exchange(*made, true)) return;
            qel_reactive::untrack([&] {
                qel_reactive::add_turn_end_once([node, range = binding.range, text, owner] {
                    if (!range || !qel_reactive::owner_alive(owner)) return;
                    const auto [start, end] = (*range)();
                    const auto [first, last] = qel_spec::clamp_selection(start, end, text.get_untracked());
                    qel_reactive::post_main([node, first, last] {
                        qel_core::tree::update_props(node, qel_core::AnyValue(TextSelectionUpdate{first, last}), false);
                    });
                });
            });
        });
}

}  // namespace

NodeId mount_text_field(TextField piece, const NodeId& parent) {
    std::string text = piece.value.get_untracked();
    TextFieldProps props{text, piece.placeholder ? text_get_untracked(*piece.placeholder) : std::string(),
                         piece.enabled.get_untracked()};
    NodeId node = qel_core::tree::mount_element(parent, "qel.text_field", qel_core::AnyValue(std::move(props)), {});
    bind_enabled(piece.enabled, node);

    auto options = [max_length = piece.max_length, content_kind = piece.content_kind](bool secure, bool read_only) {
        return qel_core::tree::TextFieldOptions{secure, read_only, max_length, content_kind};
    };
    bool secure = piece.secure.get_untracked();
    bool read_only = piece.read_only.get_untracked();
    if (piece.max_length || secure || read_only || piece.content_kind != qel_core::tree::ContentKind::FreeForm) {
        qel_core::tree::set_secure_text(node, options(secure, read_only));
    }
    if (piece.secure.is_dynamic() || piece.read_only.is_dynamic()) {
        auto last = std::make_shared<std::pair<bool, bool>>(secure, read_only);
        qel_reactive::create_render_effect([node, last, options, s = piece.secure, r = piece.read_only] {
            std::pair<bool, bool> now{s.get(), r.get()};
            if (now == *last) return;
            *last = now;
            qel_reactive::untrack([&] { qel_core::tree::set_secure_text(node, options(now.first, now.second)); });
        });
    }

    if (piece.selection) bind_text_selection(node, std::move(*piece.selection), piece.value);

    struct Echo {
        std::optional<std::string> received;
        std::optional<std::string> pending;
        std::string last;
    };
    auto echo = std::make_shared<Echo>(Echo{std::nullopt, std::nullopt, text});
    qel_reactive::create_render_effect([signal = piece.value, node, echo] {
        std::string value = signal.get();
        if (value == echo->last) return;
        echo->last = value;
        std::optional<std::string> received = std::exchange(echo->received, std::nullopt);
        if (received && *received == value) return;  // the field already shows it
        echo->pending.reset();
        qel_reactive::untrack([&] { send_update(node, qel_core::AnyValue(InputUpdate{value}), false); });
    });

    attach_handler(node, [signal = piece.value, echo, node, max_length = piece.max_length,
                          submit = piece.on_submit](const qel_core::NativeEvent& event) {
        auto commit = [&] {
            if (auto pending = std::exchange(echo->pending, std::nullopt)) signal.set(std::move(*pending));
        };
        if (event.kind == qel_core::EventKind::TextChanged) {
            const std::string* typed = event.as<std::string>();
            if (typed == nullptr) return;
            std::string value = *typed;
            if (max_length && qel_spec::count_scalars(value) > *max_length) {
                value = cut_to(value, *max_length);
                send_update(node, qel_core::AnyValue(InputUpdate{value}), false);
            }
            echo->received = value;
            echo->pending = value;
            signal.set(std::move(value));
        } else if (event.kind == qel_core::EventKind::TextCommitted) {
            commit();
            if (submit) (*submit)();
        } else if (event.focus_gained() == false) {
            commit();
        }
    });

    if (piece.placeholder) {
        sources::bind_text(std::move(*piece.placeholder), node, false,
                           [](std::string text) { return qel_core::AnyValue(PlaceholderUpdate{std::move(text)}); });
    }
    return node;
}

}  // namespace leaves

}  // namespace qel_pieces
