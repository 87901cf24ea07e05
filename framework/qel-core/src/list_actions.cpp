// Swipe actions and the guarded delete and reorder, from the native view (rows) and from
// automation (items). The guard of a pair always answers before its committing function runs.

#include "qel_core/list/actions.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "list_guards.hpp"
#include "list_part.hpp"
#include "qel_core/tree/ops.hpp"

namespace qel_core::list {

namespace {

std::unexpected<std::string> refused(std::string message) { return std::unexpected(std::move(message)); }

}  // namespace

// --- row callbacks --------------------------------------------------------------------------------

std::optional<std::uint64_t> row_item(ListModel* model, std::uint64_t row) {
    if (model == nullptr) return row;
    const ListRow entry = row_at(*model, row);
    if (entry.kind != RowKind::Item) return std::nullopt;
    return entry.value;
}

bool has_reorder(const ListSpec& spec) {
    return spec.reorder && spec.reorder->reorder_target && spec.reorder->reorder_commit;
}
bool has_delete(const ListSpec& spec) {
    return spec.deletion && spec.deletion->can_delete && spec.deletion->delete_item;
}
bool has_swipe(const ListSpec& spec) { return spec.swipe && spec.swipe->swipe_offer && spec.swipe->swipe_perform; }

std::int64_t row_reorder_target(const ListSpec& spec, ListModel* model, std::uint64_t from, std::uint64_t proposed) {
    if (!has_reorder(spec)) return -1;
    if (model == nullptr) {
        const std::int64_t target = spec.reorder->reorder_target(from, proposed);
        if (target < 0) return -1;
        // A guard may answer past the end; the native view must never be sent to a row that
        // does not exist.
        const std::uint64_t count = spec.item_count();
        if (count == 0) return -1;
        return static_cast<std::int64_t>(std::min(static_cast<std::uint64_t>(target), count - 1));
    }
    const std::optional<SectionSpan> span = section_span(*model, from);
    if (!span) return -1;
    const std::uint64_t clamped = std::clamp(proposed, span->first_row, span->last_row);
    const std::int64_t target = spec.reorder->reorder_target(from - span->offset, clamped - span->offset);
    if (target < 0) return -1;
    const auto item = static_cast<std::uint64_t>(target);
    if (item < span->first_row - span->offset || item > span->last_row - span->offset) return -1;
    return static_cast<std::int64_t>(span->offset + item);
}

void row_reorder_commit(const ListSpec& spec, ListModel* model, std::uint64_t from, std::uint64_t to) {
    if (!has_reorder(spec)) return;
    if (model == nullptr) {
        spec.reorder->reorder_commit(from, to);
        return;
    }
    const std::optional<SectionSpan> span = section_span(*model, from);
    if (!span) return;
    spec.reorder->reorder_commit(from - span->offset, std::clamp(to, span->first_row, span->last_row) - span->offset);
    model->mark_dirty();
}

bool row_can_delete(const ListSpec& spec, ListModel* model, std::uint64_t row) {
    if (!has_delete(spec)) return false;
    const std::optional<std::uint64_t> item = row_item(model, row);
    return item && spec.deletion->can_delete(*item);
}

void row_delete_item(const ListSpec& spec, ListModel* model, std::uint64_t row) {
    if (!has_delete(spec)) return;
    if (const std::optional<std::uint64_t> item = row_item(model, row)) spec.deletion->delete_item(*item);
}

std::vector<SwipeAction> row_swipe_offer(const ListSpec& spec, ListModel* model, std::uint64_t row, SwipeEdge edge) {
    if (!has_swipe(spec)) return {};
    const std::optional<std::uint64_t> item = row_item(model, row);
    if (!item) return {};
    return spec.swipe->swipe_offer(*item, edge);
}

void row_swipe_perform(const ListSpec& spec, ListModel* model, std::uint64_t row, SwipeEdge edge,
                       std::uint64_t action) {
    if (!has_swipe(spec)) return;
    if (const std::optional<std::uint64_t> item = row_item(model, row)) spec.swipe->swipe_perform(*item, edge, action);
}

// --- reorder handlers -----------------------------------------------------------------------------

void set_reorder_handler(NodeId list, reorder_handler handler) {
    auto handlers = list_part().reorder_handlers.borrow_mut();
    (*handlers)[list] = std::move(handler);
}

void remove_reorder_handler(NodeId list) { list_part().reorder_handlers.borrow_mut()->erase(list); }

// --- automation -----------------------------------------------------------------------------------

std::expected<std::string, std::string> swipe_row(NodeId list, std::uint64_t item, SwipeEdge edge, std::uint64_t action,
                                                  const std::optional<std::string>& expected_label) {
    const std::optional<std::shared_ptr<const ListSpec>> spec = model_of(list);
    if (!spec) return refused("no list at this node");
    if (!has_swipe(**spec)) return refused("list has no swipe actions");
    if (item >= (*spec)->item_count()) return refused("row index out of bounds");
    const std::vector<SwipeAction> offer = (*spec)->swipe->swipe_offer(item, edge);
    if (action >= offer.size()) return refused("no such action in this row's offer");
    std::string label = offer[action].label;
    if (expected_label && *expected_label != label) {
        return refused(fmt::format("the offer holds {}, expected {} — not pressed", label, *expected_label));
    }
    (*spec)->swipe->swipe_perform(item, edge, action);
    return label;
}

std::expected<void, std::string> delete_row(NodeId list, std::uint64_t item) {
    const std::optional<std::shared_ptr<const ListSpec>> spec = model_of(list);
    if (!spec) return refused("no list at this node");
    if (!has_delete(**spec)) return refused("list is not deletable");
    if (item >= (*spec)->item_count()) return refused("row index out of bounds");
    if (!(*spec)->deletion->can_delete(item)) return refused("delete denied by the guard");
    (*spec)->deletion->delete_item(item);
    tree::list_refresh(list);
    return {};
}

std::expected<std::uint64_t, std::string> reorder_row(NodeId list, std::uint64_t from, std::uint64_t to) {
    reorder_handler handler;
    {
        auto handlers = list_part().reorder_handlers.borrow_mut();
        if (auto found = handlers->find(list); found != handlers->end()) handler = found->second;
    }
    if (handler && *handler) return (*handler)(from, to);

    const std::optional<std::shared_ptr<const ListSpec>> spec = model_of(list);
    if (!spec) return refused("no list at this node");
    if (!has_reorder(**spec)) return refused("list is not reorderable");
    const std::uint64_t count = (*spec)->item_count();
    if (from >= count || to >= count) return refused("row index out of bounds");

    // The proposal never leaves the moved item's section.
    std::uint64_t proposed = to;
    std::optional<SectionSpan> span;
    if (ListModelHandle model = registered_model(list)) {
        if (std::optional<std::uint64_t> from_row = row_of_item(*model, from)) span = section_span(*model, *from_row);
        if (span) {
            const std::uint64_t to_row = row_of_item(*model, to).value_or(span->last_row);
            proposed = std::clamp(to_row, span->first_row, span->last_row) - span->offset;
        }
    }
    const std::int64_t accepted = (*spec)->reorder->reorder_target(from, proposed);
    if (accepted < 0) return refused("reorder denied by the guard");
    const std::uint64_t target = std::min(static_cast<std::uint64_t>(accepted), count - 1);
    if (span && (target + span->offset < span->first_row || target + span->offset > span->last_row)) {
        return refused("reorder would leave the row's section");
    }
    if (target != from) (*spec)->reorder->reorder_commit(from, target);
    tree::list_refresh(list);
    return target;
}

}  // namespace qel_core::list
