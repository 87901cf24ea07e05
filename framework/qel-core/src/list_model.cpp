// The list model: row layout, the lazily rebuilt tables, the per-thread model registry and the
// row/item queries.

#include <algorithm>
#include <bit>
#include <unordered_map>
#include <utility>

#include "list_part.hpp"
#include "qel_core/list/list.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"

namespace qel_core::list {

ListPart& list_part() { return tree::TreeState::get().part<ListPart>(); }

namespace {

ListRow item_row(std::uint64_t item) { return {RowKind::Item, Decoration::TopInset, item}; }
ListRow decoration(Decoration code) { return {RowKind::Decoration, code, 0}; }

}  // namespace

// --- layout ---------------------------------------------------------------------------------------

DecorationFlags decoration_flags(const ListSpec& spec) {
    return DecorationFlags{
        .top_inset = spec.top_inset > 0,
        .header = spec.build_header.has_value(),
        .empty_state = spec.build_empty.has_value(),
        .footer = spec.build_footer.has_value(),
        .bottom_inset = spec.bottom_inset > 0,
    };
}

bool needs_model(const ListSpec& spec) { return spec.sections.has_value() || decoration_flags(spec).any(); }

std::uint64_t section_id(std::uint64_t key, std::uint64_t run) {
    return std::rotl(key ^ (run * 0x9E3779B97F4A7C15ULL), 29) ^ 0xD1B54A32D192ED03ULL;
}

RowTables layout_rows(std::uint64_t n, const SectionKeyFn& section_key, DecorationFlags flags) {
    RowTables tables;
    tables.rows.reserve(n + n / 4 + 5);
    tables.item_rows.reserve(n);
    if (flags.top_inset) tables.rows.push_back(decoration(Decoration::TopInset));
    if (flags.header) tables.rows.push_back(decoration(Decoration::Header));
    if (n == 0 && flags.empty_state) tables.rows.push_back(decoration(Decoration::EmptyState));

    if (!section_key || n == 0) {
        for (std::uint64_t i = 0; i < n; ++i) {
            tables.item_rows.push_back(tables.rows.size());
            tables.rows.push_back(item_row(i));
        }
    } else {
        // A key that comes back after another key starts a new section; counting its runs keeps
        // every section's id distinct and stable while the keys and their order stay.
        std::unordered_map<std::uint64_t, std::uint64_t> runs;
        std::uint64_t previous = 0;
        for (std::uint64_t i = 0; i < n; ++i) {
            const std::uint64_t key = section_key(i);
            if (i == 0 || key != previous) {
                const std::uint64_t run = runs[key]++;
                tables.sections.push_back({tables.rows.size(), section_id(key, run)});
                tables.rows.push_back({RowKind::SectionHeader, Decoration::TopInset, i});
            }
            previous = key;
            tables.item_rows.push_back(tables.rows.size());
            tables.rows.push_back(item_row(i));
        }
    }

    if (flags.footer) tables.rows.push_back(decoration(Decoration::Footer));
    if (flags.bottom_inset) tables.rows.push_back(decoration(Decoration::BottomInset));
    return tables;
}

// --- model ----------------------------------------------------------------------------------------

ListModel::ListModel(std::shared_ptr<const ListSpec> spec) : spec_(std::move(spec)) {}

void ListModel::refresh_rows() {
    const std::uint64_t n = spec_->item_count();
    if (!dirty_ && n == item_rows.borrow_mut()->size()) return;
    SectionKeyFn key;
    if (spec_->sections && spec_->sections->section_key) key = spec_->sections->section_key;
    // App code (the count and the keys) runs before any table is borrowed.
    RowTables tables = layout_rows(n, key, decoration_flags(*spec_));
    *rows.borrow_mut() = std::move(tables.rows);
    *item_rows.borrow_mut() = std::move(tables.item_rows);
    *sections.borrow_mut() = std::move(tables.sections);
    dirty_ = false;
}

// --- registry -------------------------------------------------------------------------------------

ListModelHandle new_model(NodeId list, std::shared_ptr<const ListSpec> spec) {
    auto model = std::make_shared<ListModel>(std::move(spec));
    register_model(list, model);
    return model;
}

void register_model(NodeId list, const ListModelHandle& model) {
    auto models = list_part().models.borrow_mut();
    std::erase_if(*models, [](const auto& entry) { return entry.second.expired(); });
    (*models)[list] = model;
}

ListModelHandle registered_model(NodeId list) {
    auto models = list_part().models.borrow_mut();
    auto found = models->find(list);
    return found == models->end() ? nullptr : found->second.lock();
}

// --- queries --------------------------------------------------------------------------------------

std::uint64_t row_count(ListModel& model) {
    model.refresh_rows();
    return model.rows.borrow_mut()->size();
}

ListRow row_at(ListModel& model, std::uint64_t row) {
    model.refresh_rows();
    auto rows = model.rows.borrow_mut();
    return row < rows->size() ? (*rows)[row] : ListRow{};
}

std::optional<std::uint64_t> row_of_item(ListModel& model, std::uint64_t item) {
    model.refresh_rows();
    auto item_rows = model.item_rows.borrow_mut();
    if (item >= item_rows->size()) return std::nullopt;
    return (*item_rows)[item];
}

std::optional<std::uint64_t> decoration_row(ListModel& model, Decoration code) {
    model.refresh_rows();
    auto rows = model.rows.borrow_mut();
    for (std::uint64_t row = 0; row < rows->size(); ++row) {
        const ListRow& entry = (*rows)[row];
        if (entry.kind == RowKind::Decoration && entry.decoration == code) return row;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> section_id_at(ListModel& model, std::uint64_t row) {
    model.refresh_rows();
    auto sections = model.sections.borrow_mut();
    auto found = std::lower_bound(sections->begin(), sections->end(), row,
                                  [](const SectionEntry& entry, std::uint64_t r) { return entry.header_row < r; });
    if (found == sections->end() || found->header_row != row) return std::nullopt;
    return found->section_id;
}

std::uint64_t first_item_row(ListModel& model) {
    model.refresh_rows();
    {
        auto item_rows = model.item_rows.borrow_mut();
        if (!item_rows->empty()) return item_rows->front();
    }
    auto rows = model.rows.borrow_mut();
    for (std::uint64_t row = 0; row < rows->size(); ++row) {
        const ListRow& entry = (*rows)[row];
        if (entry.kind == RowKind::Decoration && entry.decoration >= Decoration::Footer) return row;
    }
    return rows->size();
}

std::optional<SectionSpan> section_span(ListModel& model, std::uint64_t row) {
    const ListRow entry = row_at(model, row);
    if (entry.kind != RowKind::Item) return std::nullopt;
    const std::uint64_t offset = row - entry.value;
    std::uint64_t last_item_row;
    {
        auto item_rows = model.item_rows.borrow_mut();
        if (item_rows->empty()) return std::nullopt;
        last_item_row = item_rows->back();
    }
    auto sections = model.sections.borrow_mut();
    if (sections->empty()) {
        auto item_rows = model.item_rows.borrow_mut();
        return SectionSpan{item_rows->front(), last_item_row, offset};
    }
    auto after = std::upper_bound(sections->begin(), sections->end(), row,
                                  [](std::uint64_t r, const SectionEntry& entry) { return r < entry.header_row; });
    if (after == sections->begin()) return std::nullopt;
    const std::uint64_t first_row = std::prev(after)->header_row + 1;
    const std::uint64_t last_row = after != sections->end() ? after->header_row - 1 : last_item_row;
    return SectionSpan{first_row, last_row, offset};
}

std::vector<std::uint64_t> items_of_rows(const std::vector<std::int64_t>& rows, ListModel& model) {
    model.refresh_rows();
    auto table = model.rows.borrow_mut();
    std::vector<std::uint64_t> items;
    items.reserve(rows.size());
    for (std::int64_t row : rows) {
        if (row < 0 || static_cast<std::uint64_t>(row) >= table->size()) continue;
        const ListRow& entry = (*table)[static_cast<std::uint64_t>(row)];
        if (entry.kind == RowKind::Item) items.push_back(entry.value);
    }
    return items;
}

std::optional<std::shared_ptr<const ListSpec>> model_of(NodeId list) {
    std::optional<std::shared_ptr<const ListSpec>> spec = tree::list_model_of(list);
    if (spec && *spec == nullptr) return std::nullopt;
    return spec;
}

}  // namespace qel_core::list
