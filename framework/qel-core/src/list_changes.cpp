// Keyed edit scripts for list data changes, and the rebinding of mounted cells that follows them.

#include "qel_core/list/changes.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "qel_core/list/list.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_reactive/reactive.hpp"

namespace qel_core::list {

namespace {

RowDiff reload() { return RowDiff{true, {}}; }

bool has_duplicates(std::span<const std::uint64_t> keys) {
    std::unordered_set<std::uint64_t> seen;
    seen.reserve(keys.size());
    return std::any_of(keys.begin(), keys.end(), [&](std::uint64_t key) { return !seen.insert(key).second; });
}

// The row keys of a snapshot laid out with the installed decorations.
std::vector<std::uint64_t> snapshot_keys(const ListSnapshot& snapshot, DecorationFlags flags) {
    SectionKeyFn section_key;
    if (snapshot.section_keys) {
        section_key = [keys = *snapshot.section_keys](std::uint64_t item) {
            return item < keys.size() ? keys[item] : std::uint64_t{0};
        };
    }
    const RowTables tables = layout_rows(snapshot.item_ids.size(), section_key, flags);
    std::vector<std::uint64_t> keys;
    keys.reserve(tables.rows.size());
    std::size_t next_section = 0;
    for (const ListRow& row : tables.rows) {
        switch (row.kind) {
            case RowKind::Item:
                keys.push_back(snapshot.item_ids[row.value]);
                break;
            case RowKind::SectionHeader:
                keys.push_back(tables.sections[next_section++].section_id);
                break;
            case RowKind::Decoration:
                keys.push_back(decoration_key(row.decoration));
                break;
            case RowKind::PastEnd:
                break;
        }
    }
    return keys;
}

// Positions (into `values`) of one longest strictly increasing subsequence, in order.
std::vector<std::size_t> longest_increasing(const std::vector<std::uint64_t>& values) {
    std::vector<std::size_t> tails;  // index of the smallest tail of each length
    std::vector<std::size_t> previous(values.size(), SIZE_MAX);
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto at = std::lower_bound(tails.begin(), tails.end(), values[i],
                                   [&](std::size_t tail, std::uint64_t value) { return values[tail] < value; });
        if (at != tails.begin()) previous[i] = *std::prev(at);
        if (at == tails.end()) {
            tails.push_back(i);
        } else {
            *at = i;
        }
    }
    std::vector<std::size_t> run;
    for (std::size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = previous[i]) run.push_back(i);
    std::reverse(run.begin(), run.end());
    return run;
}

std::optional<std::size_t> position_in(const std::vector<std::uint64_t>& order, std::uint64_t value) {
    auto found = std::find(order.begin(), order.end(), value);
    if (found == order.end()) return std::nullopt;
    return static_cast<std::size_t>(found - order.begin());
}

}  // namespace

RowDiff diff_rows(std::span<const std::uint64_t> old_keys, std::span<const std::uint64_t> new_keys) {
    const std::size_t m = old_keys.size();
    const std::size_t k = new_keys.size();
    if (m == k && std::equal(old_keys.begin(), old_keys.end(), new_keys.begin())) return {};
    if (m == 0 || k == 0) return reload();

    // Appending is the commonest change; it needs no maps of the old keys.
    if (k > m && std::equal(old_keys.begin(), old_keys.end(), new_keys.begin())) {
        if (k - m > kMaxEditSteps || has_duplicates(new_keys)) return reload();
        return RowDiff{false, std::vector<RowEdit>(k - m, RowEdit::insert(m))};
    }

    std::unordered_map<std::uint64_t, std::uint64_t> new_position;
    new_position.reserve(k);
    for (std::size_t p = 0; p < k; ++p) {
        if (!new_position.emplace(new_keys[p], p).second) return reload();
    }

    // Walking the old rows from the back makes the deletes descend, so each stays valid when the
    // script is applied in order.
    std::vector<RowEdit> edits;
    std::vector<std::uint64_t> survivors;
    std::unordered_set<std::uint64_t> seen_old;
    seen_old.reserve(m);
    for (std::size_t i = m; i-- > 0;) {
        if (!seen_old.insert(old_keys[i]).second) return reload();
        auto found = new_position.find(old_keys[i]);
        if (found != new_position.end()) {
            survivors.push_back(found->second);
        } else {
            edits.push_back(RowEdit::remove(i));
        }
    }
    std::reverse(survivors.begin(), survivors.end());

    // The longest increasing run of survivors stays where it is; everything else moves or is new.
    const std::vector<std::size_t> stable_run = longest_increasing(survivors);
    const std::size_t deletes = edits.size();
    if (k - stable_run.size() + deletes > kMaxEditSteps) return reload();

    std::vector<bool> stable(k, false);
    std::vector<bool> survivor(k, false);
    for (std::size_t i : stable_run) stable[survivors[i]] = true;
    for (std::uint64_t p : survivors) survivor[p] = true;

    // The rows in their current order, by new position; each row is placed just before its
    // successor in the new order, which is already in place when it is handled.
    std::vector<std::uint64_t> order = survivors;
    for (std::size_t p = k; p-- > 0;) {
        if (stable[p]) continue;
        if (survivor[p]) {
            const std::optional<std::size_t> from = position_in(order, p);
            if (!from) return reload();
            order.erase(order.begin() + static_cast<std::ptrdiff_t>(*from));
            const std::size_t anchor = position_in(order, p + 1).value_or(order.size());
            order.insert(order.begin() + static_cast<std::ptrdiff_t>(anchor), p);
            if (*from != anchor) edits.push_back(RowEdit::move(*from, anchor));
        } else {
            const std::size_t anchor = position_in(order, p + 1).value_or(order.size());
            order.insert(order.begin() + static_cast<std::ptrdiff_t>(anchor), p);
            edits.push_back(RowEdit::insert(anchor));
        }
    }
    return RowDiff{false, std::move(edits)};
}

ChangeResult apply_changes(NodeId list, const ListSnapshot& before, const ListSnapshot& after) {
    const std::optional<std::shared_ptr<const ListSpec>> spec = model_of(list);
    if (!spec) return ChangeResult::Nothing;
    const DecorationFlags flags = decoration_flags(**spec);
    RowDiff diff = diff_rows(snapshot_keys(before, flags), snapshot_keys(after, flags));
    if (diff.reload) {
        tree::list_refresh(list);
        return ChangeResult::Refreshed;
    }
    ChangeResult result = ChangeResult::Nothing;
    if (!diff.edits.empty()) {
        tree::list_update_rows(list, std::move(diff.edits));
        result = ChangeResult::Edited;
    }
    rebind_cells(list);
    return result;
}

void rebind_cells(NodeId list) {
    const std::optional<std::shared_ptr<const ListSpec>> spec = model_of(list);
    if (!spec) return;
    const std::vector<MountedCell> cells = tree::row_cell_ids(list);
    if (cells.empty()) return;

    std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells_by_key;
    for (std::size_t i = 0; i < cells.size(); ++i) cells_by_key[cells[i].row_key].push_back(i);
    std::vector<std::optional<std::uint64_t>> index(cells.size());
    std::size_t unassigned = cells.size();
    // The first row that carries a key gives its cells their index.
    auto assign = [&](std::uint64_t key, std::uint64_t value) {
        auto found = cells_by_key.find(key);
        if (found == cells_by_key.end()) return;
        for (std::size_t i : found->second) {
            if (index[i]) continue;
            index[i] = value;
            --unassigned;
        }
    };
    const ListSpec& s = **spec;
    auto id_of = [&](std::uint64_t item) { return s.item_id ? s.item_id(item) : item; };

    if (ListModelHandle model = registered_model(list)) {
        model->refresh_rows();
        // Copies, so that no table is borrowed while the app's ids are asked for.
        const std::vector<ListRow> rows = *model->rows.borrow_mut();
        const std::vector<SectionEntry> sections = *model->sections.borrow_mut();
        std::size_t next_section = 0;
        for (std::uint64_t row = 0; row < rows.size() && unassigned > 0; ++row) {
            const ListRow& entry = rows[row];
            switch (entry.kind) {
                case RowKind::Item:
                    assign(id_of(entry.value), entry.value);
                    break;
                case RowKind::SectionHeader:
                    while (next_section < sections.size() && sections[next_section].header_row < row) ++next_section;
                    if (next_section < sections.size() && sections[next_section].header_row == row) {
                        assign(sections[next_section].section_id, entry.value);
                    }
                    break;
                case RowKind::Decoration:
                    assign(decoration_key(entry.decoration), 0);
                    break;
                case RowKind::PastEnd:
                    break;
            }
        }
    } else {
        const std::uint64_t count = s.count ? s.count() : 0;
        for (std::uint64_t item = 0; item < count && unassigned > 0; ++item) assign(id_of(item), item);
    }

    std::vector<CellHandle> laid_out;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!index[i]) continue;
        const MountedCell& cell = cells[i];
        if ((cell.kind == CellKind::Item || cell.kind == CellKind::SectionHeader) && cell.rebind && *cell.rebind) {
            (*cell.rebind)(*index[i]);
        }
        laid_out.push_back(cell.handle);
    }
    qel_reactive::flush();
    if (laid_out.empty()) return;
    tree::call([&](tree::NativeTree& installed) {
        for (CellHandle handle : laid_out) installed.measure_row_cell(list, handle);
    });
}

}  // namespace qel_core::list
