// List nodes of the recording tree: the installed spec, model and binding per list node, the rows
// the native list shows, the cells mounted per row key, and a log of what the list was asked.

#include <algorithm>
#include <memory>
#include <utility>

#include "qel_core/layout/layout.hpp"
#include "qel_test/recording_tree.hpp"

namespace qel_test {

namespace list = qel_core::list;

RecordingTree::RecordedList* RecordingTree::list_entry(NodeId list) {
    if (live(list) == nullptr) return nullptr;
    auto found = lists.find(list);
    return found == lists.end() ? nullptr : &found->second;
}

const RecordingTree::RecordedList* RecordingTree::list_record(NodeId list) const {
    return const_cast<RecordingTree*>(this)->list_entry(list);
}

RecordingTree::RecordedListCell* RecordingTree::cell_by_handle(RecordedList& list, list::CellHandle handle) {
    for (auto& [key, cell] : list.cells) {
        if (cell.handle == handle) return &cell;
    }
    return nullptr;
}

// The native view asks its binding for the rows, as a real list view does after a reload.
void RecordingTree::read_rows(RecordedList& list) {
    list.rows.clear();
    if (!list.binding) return;
    const std::uint64_t count = (*list.binding->row_count)();
    for (std::uint64_t row = 0; row < count; ++row) list.rows.push_back((*list.binding->row_key)(row));
}

void RecordingTree::install_list_model(NodeId list, list::ListSpec spec) {
    const RecordedElement* element = live(list);
    if (element == nullptr) return;
    auto shared = std::make_shared<const list::ListSpec>(std::move(spec));
    list::ListModelHandle model = list::needs_model(*shared) ? list::new_model(list, shared) : nullptr;
    RecordedList& entry = lists[list];
    entry.spec = shared;
    entry.model = model;
    entry.binding.reset();
    if (element->native) entry.binding = list::build_list(list, shared, model);
    ++entry.installs;
    read_rows(entry);
}

std::optional<list::CellMount> RecordingTree::mount_list_cell(NodeId list, list::CellHandle cell, list::CellKind kind,
                                                              std::uint64_t row_key) {
    RecordedList* entry = list_entry(list);
    if (entry == nullptr) return std::nullopt;
    if (auto found = entry->cells.find(row_key); found != entry->cells.end()) {
        if (found->second.kind == kind && found->second.registered) {
            found->second.handle = cell;
            return list::ReuseCell{found->second.rebind};
        }
        // A row whose cell changed kind gets a new cell.
        NodeId stale = found->second.node;
        entry->cells.erase(found);
        free_subtree(stale);
    }
    NodeId node = create_element("qel.list_cell", AnyValue(), std::make_shared<qel_core::layout::LeafLayout>(), {},
                                 true, true, qel_reactive::current_owner(), {});
    RecordedListCell& made = entry->cells[row_key];
    made = RecordedListCell{};
    made.handle = cell;
    made.node = node;
    made.kind = kind;
    return list::FreshCell{node};
}

void RecordingTree::register_row_cell(NodeId list, list::CellHandle cell, NodeId cell_node,
                                      qel_reactive::OwnerKey owner, list::RebindFn rebind, list::CellKind kind,
                                      std::uint64_t row_key) {
    RecordedList* entry = list_entry(list);
    if (entry == nullptr) return;
    RecordedListCell& record = entry->cells[row_key];
    record.handle = cell;
    record.node = cell_node;
    record.owner = owner;
    record.rebind = std::move(rebind);
    record.kind = kind;
    record.registered = true;
}

qel_core::layout::Size RecordingTree::measure_row_cell(NodeId list, list::CellHandle cell) {
    RecordedList* entry = list_entry(list);
    if (entry == nullptr) return {};
    if (RecordedListCell* record = cell_by_handle(*entry, cell)) ++record->layouts;
    return {};
}

void RecordingTree::set_row_cell_width(NodeId list, std::uint64_t row_key, double value) {
    if (RecordedList* entry = list_entry(list)) entry->row_values[row_key] = value;
}

std::optional<double> RecordingTree::row_cell_height(NodeId list, std::uint64_t row_key) {
    RecordedList* entry = list_entry(list);
    if (entry == nullptr) return std::nullopt;
    auto found = entry->row_values.find(row_key);
    if (found == entry->row_values.end()) return std::nullopt;
    return found->second;
}

std::vector<list::MountedCell> RecordingTree::row_cell_ids(NodeId list) {
    std::vector<list::MountedCell> cells;
    RecordedList* entry = list_entry(list);
    if (entry == nullptr) return cells;
    for (const auto& [key, cell] : entry->cells) {
        if (cell.registered) cells.push_back({cell.rebind, cell.handle, key, cell.kind});
    }
    return cells;
}

void RecordingTree::invalidate_row_cell(NodeId list, std::uint64_t row_key) {
    if (RecordedList* entry = list_entry(list)) entry->touched_rows.push_back(row_key);
}

void RecordingTree::remove_row_cell(NodeId list, std::uint64_t row_key) {
    RecordedList* entry = list_entry(list);
    if (entry == nullptr) return;
    entry->forgotten_rows.push_back(row_key);
    entry->cells.erase(row_key);
}

void RecordingTree::set_row_cell_size(NodeId list, list::CellHandle cell) {
    RecordedList* entry = list_entry(list);
    if (entry == nullptr) return;
    if (RecordedListCell* record = cell_by_handle(*entry, cell)) record->measured = true;
}

void RecordingTree::list_refresh(NodeId list) {
    RecordedList* entry = list_entry(list);
    if (entry == nullptr) return;
    if (entry->model) entry->model->mark_dirty();
    ++entry->refreshes;
    read_rows(*entry);
}

void RecordingTree::list_replace_rows(NodeId list, std::vector<list::RowEdit> edits) {
    if (RecordedList* entry = list_entry(list)) entry->replacements.push_back(std::move(edits));
}

void RecordingTree::list_update_rows(NodeId list, std::vector<list::RowEdit> edits) {
    RecordedList* entry = list_entry(list);
    if (entry == nullptr) return;
    if (entry->model) entry->model->mark_dirty();
    entry->updates.push_back(edits);
    // Inserted rows are read from the list once the whole script is applied.
    std::vector<std::optional<std::uint64_t>> rows(entry->rows.begin(), entry->rows.end());
    for (const list::RowEdit& edit : edits) {
        switch (edit.tag) {
            case list::RowEdit::Tag::Insert:
                if (edit.at > rows.size()) {
                    entry->bad_edit = true;
                    break;
                }
                rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(edit.at), std::nullopt);
                break;
            case list::RowEdit::Tag::Delete:
                if (edit.at >= rows.size()) {
                    entry->bad_edit = true;
                    break;
                }
                rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(edit.at));
                break;
            case list::RowEdit::Tag::Move: {
                if (edit.at >= rows.size() || edit.to >= rows.size()) {
                    entry->bad_edit = true;
                    break;
                }
                std::optional<std::uint64_t> moved = rows[edit.at];
                rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(edit.at));
                rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(edit.to), moved);
                break;
            }
        }
    }
    entry->rows.clear();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (rows[row]) {
            entry->rows.push_back(*rows[row]);
        } else {
            entry->rows.push_back(entry->binding ? (*entry->binding->row_key)(row) : 0);
        }
    }
}

std::vector<std::uint64_t> RecordingTree::list_row_ids(NodeId list) {
    const RecordedList* entry = list_entry(list);
    return entry ? entry->rows : std::vector<std::uint64_t>{};
}

void RecordingTree::list_invoke(NodeId list, list::ListScroll request) {
    if (RecordedList* entry = list_entry(list)) entry->scrolls.push_back(request);
}

void RecordingTree::list_update_ids(NodeId list, std::vector<std::uint64_t> items) {
    if (RecordedList* entry = list_entry(list)) entry->selections.push_back(std::move(items));
}

void RecordingTree::list_update_flag(NodeId list, bool flag) {
    if (RecordedList* entry = list_entry(list)) entry->options.push_back(flag);
}

std::optional<std::shared_ptr<const list::ListSpec>> RecordingTree::list_model_of(NodeId list) {
    const RecordedList* entry = list_entry(list);
    if (entry == nullptr || !entry->spec) return std::nullopt;
    return entry->spec;
}

std::optional<AnyValue> RecordingTree::tree_model_of(NodeId tree) {
    auto found = tree_views.find(tree);
    if (found == tree_views.end()) return std::nullopt;
    return found->second.model;
}

void RecordingTree::tree_view_update(NodeId tree, AnyValue data) {
    if (const auto* row = data.get_if<std::uint64_t>()) tree_views[tree].reveals.push_back(*row);
}

void RecordingTree::tree_view_set_items(NodeId tree, AnyValue items) {
    if (const auto* rows = items.get_if<std::vector<std::uint64_t>>()) tree_views[tree].selections.push_back(*rows);
}

}  // namespace qel_test
