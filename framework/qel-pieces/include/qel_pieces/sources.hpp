#pragma once
// Piece properties that may change: a fixed value or a shared function. At build the value is read
// once, untracked; when it is a function, one render-phase effect keeps the native view current by
// sending an update only when the value differs from the last one sent.

#include "qel_core/tree/any_value.hpp"
#include "qel_core/tree/node_id.hpp"
#include "qel_pieces/text.hpp"
#include "qel_reactive/signal.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace qel_pieces {

template <class T>
class Source {
public:
    using Function = std::shared_ptr<const std::function<T()>>;

    Source() = default;
    Source(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
    explicit Source(Function function) : value_(std::move(function)) {}

    template <class F>
    requires std::is_invocable_r_v<T, F&>
    static Source from_fn(F&& function) {
        return Source(Function(std::make_shared<const std::function<T()>>(std::forward<F>(function))));
    }

    bool is_dynamic() const { return std::holds_alternative<Function>(value_); }
    const Function* function() const { return std::get_if<Function>(&value_); }

    // Tracked when it is a function.
    T get() const {
        if (const Function* function = std::get_if<Function>(&value_)) return (**function)();
        return std::get<T>(value_);
    }
    T get_untracked() const {
        return qel_reactive::untrack([this] { return get(); });
    }

private:
    std::variant<T, Function> value_;
};

// Sends `update` with `update_props` (one tree call with its epilogue).
void send_update(qel_core::NodeId node, qel_core::AnyValue update, bool needs_layout);

// The apply-on-change effect: each run calls `function` tracked, compares the result with the
// last value sent (`==`, so a NaN is sent again on every run) and, when it differs, sends
// `make_update(value)` untracked and remembers the value. The first run only subscribes, because
// `last_sent` starts as the value already put into the native props.
template <class T, class MakeUpdate>
qel_reactive::NodeKey apply_on_change(qel_core::NodeId node, std::shared_ptr<const std::function<T()>> function,
                                      T last_sent, bool needs_layout, MakeUpdate make_update) {
    struct State {
        std::shared_ptr<const std::function<T()>> function;
        T last;
        MakeUpdate make_update;
    };
    auto state = std::make_shared<State>(State{std::move(function), std::move(last_sent), std::move(make_update)});
    return qel_reactive::create_render_effect([state, node, needs_layout] {
        T value = (*state->function)();
        if (value == state->last) return;
        qel_reactive::untrack([&] { send_update(node, qel_core::AnyValue(state->make_update(value)), needs_layout); });
        state->last = std::move(value);
    });
}

// Keeps `source`'s value current on the node when it is a function; none for a fixed value.
template <class T, class MakeUpdate>
std::optional<qel_reactive::NodeKey> bind_source(const Source<T>& source, qel_core::NodeId node, bool needs_layout,
                                                 MakeUpdate make_update) {
    const typename Source<T>::Function* function = source.function();
    if (function == nullptr) return std::nullopt;
    T built = source.get_untracked();
    return apply_on_change<T>(node, *function, std::move(built), needs_layout, std::move(make_update));
}

namespace sources {

// Makes the piece's text update record from a new string.
using TextUpdateMaker = std::function<qel_core::AnyValue(std::string)>;

// Nothing for an owned text (its string is already in the props); for a dynamic text, an
// apply-on-change effect whose last value is the string evaluated now.
std::optional<qel_reactive::NodeKey> bind_text(Text text, qel_core::NodeId node, bool needs_layout,
                                               TextUpdateMaker make_update);

}  // namespace sources

}  // namespace qel_pieces
