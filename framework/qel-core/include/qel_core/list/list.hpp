#pragma once
// The list model: the native list view knows only rows, the app only item indices. For a list
// with sections or decoration rows (insets, header, footer, empty state) a `ListModel` maps one to
// the other; a list without either has no model and its rows are its items.
//
// The tables are rebuilt lazily: every query first runs `refresh_rows`, which rebuilds only when
// the model is marked dirty or the item count changed. Queries never fail on bad indices.

#include "qel/borrow_cell.hpp"
#include "qel_core/list/records.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/node_id.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qel_core::list {

enum class RowKind : std::uint8_t { SectionHeader = 0, Item = 1, Decoration = 2, PastEnd = 255 };
enum class Decoration : std::uint8_t { TopInset = 0, Header = 1, EmptyState = 2, Footer = 3, BottomInset = 4 };

struct ListRow {
    RowKind kind = RowKind::PastEnd;
    // Meaningful for decoration rows only.
    Decoration decoration = Decoration::TopInset;
    // Item row: its item index; section header: the index of the section's first item.
    std::uint64_t value = 0;
    friend bool operator==(const ListRow&, const ListRow&) = default;
};

struct SectionEntry {
    std::uint64_t header_row = 0;
    std::uint64_t section_id = 0;
    friend bool operator==(const SectionEntry&, const SectionEntry&) = default;
};

// The rows an item's reorder may reach, and how far its row is from its item index.
struct SectionSpan {
    std::uint64_t first_row = 0;
    std::uint64_t last_row = 0;
    // row − item index: the number of non-item rows before the item.
    std::uint64_t offset = 0;
    friend bool operator==(const SectionSpan&, const SectionSpan&) = default;
};

// Which decoration rows a list has.
struct DecorationFlags {
    bool top_inset = false;
    bool header = false;
    bool empty_state = false;
    bool footer = false;
    bool bottom_inset = false;
    bool any() const { return top_inset || header || empty_state || footer || bottom_inset; }
};

struct RowTables {
    std::vector<ListRow> rows;
    // The row of each item, in item order.
    std::vector<std::uint64_t> item_rows;
    // In ascending header row order; empty without a section key.
    std::vector<SectionEntry> sections;
};

// Decoration rows are keyed by their code, far from any plausible item id.
inline constexpr std::uint64_t kDecorationKeyBase = 0x5DA75C0FF5E70001ULL;
constexpr std::uint64_t decoration_key(Decoration code) { return kDecorationKeyBase + static_cast<std::uint8_t>(code); }

using SectionKeyFn = std::function<std::uint64_t(std::uint64_t item)>;

DecorationFlags decoration_flags(const ListSpec& spec);
// True when the list needs a model: it has a section key or any decoration row.
bool needs_model(const ListSpec& spec);
// The stable id of a section: its key mixed with how many runs of that key came before it.
std::uint64_t section_id(std::uint64_t key, std::uint64_t run);
// Lays out n items with the decorations around them, grouped by `section_key` when one is given.
RowTables layout_rows(std::uint64_t n, const SectionKeyFn& section_key, DecorationFlags flags);

class ListModel {
public:
    explicit ListModel(std::shared_ptr<const ListSpec> spec);

    // Rebuilds the tables when the model is dirty or the item count changed.
    void refresh_rows();
    void mark_dirty() { dirty_ = true; }
    bool dirty() const { return dirty_; }
    const std::shared_ptr<const ListSpec>& spec() const { return spec_; }

    qel::BorrowCell<std::vector<ListRow>> rows{"qel: list rows read while they are being rebuilt"};
    qel::BorrowCell<std::vector<std::uint64_t>> item_rows{"qel: list item rows read while they are being rebuilt"};
    qel::BorrowCell<std::vector<SectionEntry>> sections{"qel: list sections read while they are being rebuilt"};

private:
    std::shared_ptr<const ListSpec> spec_;
    bool dirty_ = true;
};

using ListModelHandle = std::shared_ptr<ListModel>;

// Creates a model (dirty, empty tables) and registers it for the node.
ListModelHandle new_model(NodeId list, std::shared_ptr<const ListSpec> spec);
// Drops the entries of models that are gone, then registers a weak reference under the node.
void register_model(NodeId list, const ListModelHandle& model);
// The node's live model; none when there is none (the list's rows are then its items).
ListModelHandle registered_model(NodeId list);

std::uint64_t row_count(ListModel& model);
// A row of kind PastEnd when `row` is past the end.
ListRow row_at(ListModel& model, std::uint64_t row);
std::optional<std::uint64_t> row_of_item(ListModel& model, std::uint64_t item);
std::optional<std::uint64_t> decoration_row(ListModel& model, Decoration code);
// Some only when `row` is exactly a section header row.
std::optional<std::uint64_t> section_id_at(ListModel& model, std::uint64_t row);
// Where item 0 is or would be inserted.
std::uint64_t first_item_row(ListModel& model);
// None unless `row` is an item row.
std::optional<SectionSpan> section_span(ListModel& model, std::uint64_t row);
// The items of the given rows, in order; negative rows, rows past the end and non-item rows are
// skipped.
std::vector<std::uint64_t> items_of_rows(const std::vector<std::int64_t>& rows, ListModel& model);

// The node's installed spec (a tree call; fatal without a tree); none when the node has no list.
std::optional<std::shared_ptr<const ListSpec>> model_of(NodeId list);

// Rewrites the selection events of a list with a model from rows to items: a selection or an
// activation of a row that is not an item yields no event. Other events pass unchanged.
std::optional<NativeEvent> translate_event(NodeId list, NativeEvent event);
// The toolkit's entry for list events: translates, then dispatches the result to the list node.
void dispatch_list_event(NodeId list, NativeEvent event);

}  // namespace qel_core::list
