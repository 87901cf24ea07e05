// Selection events of a list arrive in rows; the app thinks in items. Lists with a model get them
// rewritten before they are dispatched.

#include <utility>
#include <vector>

#include "qel_core/input/events.hpp"
#include "qel_core/list/list.hpp"

namespace qel_core::list {

namespace {

// The item of a row index carried in the event's own payload type, keeping that type; none when
// the row is not an item row (a past-the-end or negative row is not one either).
std::optional<EventPayload> item_payload(const EventPayload& payload, ListModel& model) {
    std::optional<std::uint64_t> row;
    if (const auto* wide = std::get_if<std::uint64_t>(&payload)) row = *wide;
    if (const auto* narrow = std::get_if<std::uint32_t>(&payload)) row = *narrow;
    if (!row) return payload;
    const ListRow entry = row_at(model, *row);
    if (entry.kind != RowKind::Item) return std::nullopt;
    if (std::holds_alternative<std::uint32_t>(payload)) return EventPayload{static_cast<std::uint32_t>(entry.value)};
    return EventPayload{entry.value};
}

}  // namespace

std::optional<NativeEvent> translate_event(NodeId list, NativeEvent event) {
    switch (event.kind) {
        case EventKind::SelectionChanged:
        case EventKind::IndexChosen:
        case EventKind::MultiSelection:
            break;
        default:
            return event;
    }
    ListModelHandle model = registered_model(list);
    if (!model) return event;

    if (event.kind == EventKind::MultiSelection) {
        const AnyValue* boxed = event.as<AnyValue>();
        const auto* rows = boxed ? boxed->get_if<std::vector<std::int64_t>>() : nullptr;
        if (rows == nullptr) return event;
        std::vector<std::int64_t> items;
        for (std::uint64_t item : items_of_rows(*rows, *model)) items.push_back(static_cast<std::int64_t>(item));
        return NativeEvent{EventKind::MultiSelection, AnyValue(std::move(items))};
    }
    // Clearing the selection (a negative row) says nothing about rows, so it passes as it is.
    if (event.kind == EventKind::SelectionChanged) {
        if (const auto* row = event.as<std::uint64_t>(); row && static_cast<std::int64_t>(*row) < 0) return event;
    }
    std::optional<EventPayload> payload = item_payload(event.payload, *model);
    if (!payload) return std::nullopt;
    return NativeEvent{event.kind, std::move(*payload)};
}

void dispatch_list_event(NodeId list, NativeEvent event) {
    if (std::optional<NativeEvent> translated = translate_event(list, std::move(event))) {
        tree::dispatch_event(list, std::move(*translated));
    }
}

}  // namespace qel_core::list
