// The parts of the list piece that do not depend on its row type.

#include "qel_piece_settings/list_piece.hpp"

#include "qel_core/tree/any_value.hpp"

namespace qel_pieces::structure {

bool MaybeDynamic::value_untracked() const {
    if (function) return qel_reactive::untrack([&] { return (*function)(); });
    return fixed;
}

namespace detail {

ListProps list_props(const std::optional<DeleteConfig>& deletion, bool activatable, bool selectable, bool reorderable,
                     bool swipeable, bool sectioned, const MaybeDynamic& dynamic_flag, RowSizing sizing,
                     double sizing_value, RowSeparators separators) {
    ListProps props;
    props.sizing = sizing;
    props.sizing_value = sizing_value;
    if (deletion && deletion->label) props.delete_label = text_get_untracked(*deletion->label);
    props.activatable = activatable;
    props.selectable = selectable;
    props.reorderable = reorderable;
    // A sectioned list deletes through its sections' own rules, so the backend offers no delete.
    props.deletable = deletion.has_value() && !sectioned;
    props.swipeable = swipeable;
    props.dynamic_flag = dynamic_flag.value_untracked();
    props.sectioned = sectioned;
    props.separators = separators;
    return props;
}

std::int64_t reorder_target(const std::optional<ReorderConfig>& reorder, std::uint64_t from, std::uint64_t to) {
    if (!reorder || !reorder->enabled.value_untracked()) return -1;
    if (!reorder->guard) return static_cast<std::int64_t>(to);
    const ReorderVerdict verdict = (*reorder->guard)(from, to);
    if (std::holds_alternative<Deny>(verdict)) return -1;
    if (const auto* retarget = std::get_if<Retarget>(&verdict)) return static_cast<std::int64_t>(retarget->index);
    return static_cast<std::int64_t>(to);
}

bool delete_allowed(const std::optional<DeleteConfig>& deletion, std::uint64_t row) {
    if (!deletion || !deletion->enabled.value_untracked()) return false;
    return !deletion->guard || (*deletion->guard)(row);
}

std::vector<qel_core::list::SwipeAction> convert_swipe_actions(const std::vector<SwipeAction>& actions) {
    std::vector<qel_core::list::SwipeAction> converted;
    converted.reserve(actions.size());
    for (const SwipeAction& action : actions) {
        converted.push_back({text_get(action.title), action.style, action.flags});
    }
    return converted;
}

qel_core::list::DecorationBuilder view_callback(const Shared<BoxedPiece()>& view) {
    return [view](NodeId cell) {
        const qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
        qel_reactive::with_owner(owner, [&] { qel_pieces::build((*view)(), cell); });
        return qel_core::list::BuiltCell{owner, nullptr};
    };
}

qel_core::list::ChangeResult send_row_changes(NodeId node, const std::vector<std::uint64_t>& old_ids,
                                              const std::vector<std::uint64_t>& old_sections,
                                              const std::vector<std::uint64_t>& new_ids,
                                              const std::vector<std::uint64_t>& new_sections, bool sectioned) {
    qel_core::list::ListSnapshot before{old_ids, std::nullopt};
    qel_core::list::ListSnapshot after{new_ids, std::nullopt};
    if (sectioned) {
        before.section_keys = std::span<const std::uint64_t>(old_sections);
        after.section_keys = std::span<const std::uint64_t>(new_sections);
    }
    return qel_core::list::apply_changes(node, before, after);
}

std::vector<std::int64_t> event_indices(const qel_core::NativeEvent& event) {
    if (event.kind == qel_core::EventKind::MultiSelection) {
        const qel_core::AnyValue* boxed = event.as<qel_core::AnyValue>();
        const auto* rows = boxed ? boxed->get_if<std::vector<std::int64_t>>() : nullptr;
        return rows ? *rows : std::vector<std::int64_t>{};
    }
    if (const auto* index = event.as<std::uint64_t>()) return {static_cast<std::int64_t>(*index)};
    return {};
}

}  // namespace detail

}  // namespace qel_pieces::structure
