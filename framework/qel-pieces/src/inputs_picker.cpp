// The picker: the options may change while it is shown; the handler reads the current values.
#include <algorithm>
#include <memory>

#include "qel_core/tree/mount.hpp"
#include "qel_pieces/picker.hpp"
#include "qel_reactive/reactive.hpp"

namespace qel_pieces::inputs {

namespace {

std::int64_t index_of(const std::vector<std::uint64_t>& values, const std::optional<std::uint64_t>& selection) {
    if (!selection) return 0;
    auto found = std::find(values.begin(), values.end(), *selection);
    return found == values.end() ? 0 : static_cast<std::int64_t>(found - values.begin());
}

void split(const PickerOptions& options, std::vector<std::uint64_t>& values, std::vector<std::string>& labels) {
    values.clear();
    labels.clear();
    for (const auto& [value, label] : options) {
        values.push_back(value);
        labels.push_back(text_get(label));
    }
}

}  // namespace

NodeId mount_picker(Picker piece, const NodeId& parent) {
    auto values = std::make_shared<std::vector<std::uint64_t>>();
    PickerProps props;
    props.title = piece.title;
    qel_reactive::untrack([&] { split(piece.options.get(), *values, props.labels); });
    props.selected = index_of(*values, piece.selection.get_untracked());
    props.style = piece.style;
    bool enabled = piece.enabled.get_untracked() && !values->empty();
    props.enabled = enabled;
    auto last_labels = std::make_shared<std::vector<std::string>>(props.labels);
    auto last_index = std::make_shared<std::int64_t>(props.selected);
    NodeId node = qel_core::tree::mount_element(parent, "qel.picker", qel_core::AnyValue(std::move(props)), {});

    auto last_enabled = std::make_shared<bool>(enabled);
    // The option count as a signal, so the enabled state follows options that change later.
    auto count = std::make_shared<qel_reactive::Signal<std::size_t>>(values->size());
    qel_reactive::create_render_effect([count, last_enabled, node, on = piece.enabled] {
        bool now = on.get() && count->get() > 0;
        if (now == *last_enabled) return;
        *last_enabled = now;
        qel_reactive::untrack(
            [&] { send_update(node, qel_core::AnyValue(PickerUpdate{PickerUpdate::Enabled{now}}), false); });
    });
    qel_reactive::create_render_effect([node, values, last_labels, count, options = piece.options] {
        std::vector<std::string> labels;
        split(options.get(), *values, labels);
        qel_reactive::untrack([&] { count->set(values->size()); });
        if (labels == *last_labels) return;
        *last_labels = labels;
        qel_reactive::untrack([&] {
            send_update(node, qel_core::AnyValue(PickerUpdate{PickerUpdate::Labels{std::move(labels)}}), true);
        });
    });
    qel_reactive::create_render_effect([node, values, last_index, selection = piece.selection] {
        std::optional<std::uint64_t> chosen = selection.get();
        std::int64_t index = index_of(*values, chosen);
        if (index == *last_index) return;
        *last_index = index;
        qel_reactive::untrack(
            [&] { send_update(node, qel_core::AnyValue(PickerUpdate{PickerUpdate::Selected{index}}), false); });
    });
    attach_handler(node, [values, selection = piece.selection](const qel_core::NativeEvent& event) {
        if (event.kind != qel_core::EventKind::SelectionChanged) return;
        // The signed index travels in the unsigned payload; a negative one means "none".
        const auto* raw = event.as<std::uint64_t>();
        if (raw == nullptr) return;
        auto index = static_cast<std::int64_t>(*raw);
        if (index < 0 || static_cast<std::size_t>(index) >= values->size()) return;
        selection.set((*values)[static_cast<std::size_t>(index)]);
    });
    return node;
}

}  // namespace qel_pieces::inputs
