#pragma once
// The app's side of a list for the list tests: items (ids, optional section keys) behind a
// `ListSpec`, builders and pairs that log what the list core asked of them, and a list node in a
// recording tree.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qel_core/list/list.hpp"
#include "qel_core/list/binding.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/recording_tree.hpp"

namespace list_test {

namespace list = qel_core::list;
using qel_core::NodeId;

// Item ids the tests name.
inline constexpr std::uint64_t A = 10;
inline constexpr std::uint64_t B = 20;

struct Items {
    std::vector<std::uint64_t> ids;
    // Section keys, one per item; used only by specs made with sections.
    std::vector<std::uint64_t> keys;
    std::vector<std::string> log;
};
using ItemsHandle = std::shared_ptr<Items>;

inline ItemsHandle items_of(std::vector<std::uint64_t> ids, std::vector<std::uint64_t> keys = {}) {
    auto items = std::make_shared<Items>();
    items->ids = std::move(ids);
    items->keys = std::move(keys);
    return items;
}

// Which parts of a spec a test wants.
struct Shape {
    bool sections = false;
    double top_inset = 0;
    double bottom_inset = 0;
    bool header = false;
    bool footer = false;
    bool empty = false;
    bool reports_viewport = false;
    bool refreshable = false;
};

inline list::RebindFn logging_rebind(const ItemsHandle& items, std::string what) {
    return std::make_shared<const std::function<void(std::uint64_t)>>(
        [items, what = std::move(what)](std::uint64_t index) {
            items->log.push_back("rebind " + what + " to " + std::to_string(index));
        });
}

inline list::BuiltCell logged_cell(const ItemsHandle& items, const std::string& what) {
    items->log.push_back("build " + what);
    return {qel_reactive::create_child_owner(), logging_rebind(items, what)};
}

inline list::DecorationBuilder decoration_builder(const ItemsHandle& items, std::string what) {
    return [items, what = std::move(what)](NodeId) { return logged_cell(items, what); };
}

inline list::ListSpec spec_for(const ItemsHandle& items, Shape shape = {}) {
    list::ListSpec spec;
    spec.count = [items] { return static_cast<std::uint64_t>(items->ids.size()); };
    // Rows past the end still get distinct ids.
    spec.item_id = [items](std::uint64_t item) {
        return item < items->ids.size() ? items->ids[item] : ~std::uint64_t{0} - item;
    };
    spec.build_item = [items](std::uint64_t item, NodeId) {
        return logged_cell(items, "item " + std::to_string(item));
    };
    if (shape.sections) {
        spec.sections = list::SectionPair{
            [items](std::uint64_t item) { return item < items->keys.size() ? items->keys[item] : std::uint64_t{0}; },
            [items](std::uint64_t first, NodeId) { return logged_cell(items, "section " + std::to_string(first)); },
        };
    }
    spec.top_inset = shape.top_inset;
    spec.bottom_inset = shape.bottom_inset;
    if (shape.header) spec.build_header = decoration_builder(items, "header");
    if (shape.footer) spec.build_footer = decoration_builder(items, "footer");
    if (shape.empty) spec.build_empty = decoration_builder(items, "empty");
    spec.reports_viewport = shape.reports_viewport;
    spec.refreshable = shape.refreshable;
    return spec;
}

// A "qel.list" node with a native view under a fresh root.
inline NodeId make_list(qel_test::RecordingTree& recording) {
    NodeId root = recording.make_root();
    NodeId list =
        recording.create_element("qel.list", qel_core::AnyValue(), std::make_shared<qel_core::layout::LeafLayout>(), {},
                                 true, false, qel_reactive::current_owner(), {});
    recording.append_child(root, list);
    return list;
}

// The binding the recording tree handed to the list's native view.
inline const list::ListBinding& binding_of(const qel_test::RecordingTree& recording, NodeId list) {
    return *recording.list_record(list)->binding;
}

// "T" top inset, "H" header, "E" empty state, "F" footer, "B" bottom inset, "S<i>" a section header
// whose first item is i, "<i>" item i, "?" past the end.
inline std::string describe(const list::ListRow& row) {
    switch (row.kind) {
        case list::RowKind::Item:
            return std::to_string(row.value);
        case list::RowKind::SectionHeader:
            return "S" + std::to_string(row.value);
        case list::RowKind::Decoration:
            return std::string(1, "THEFB"[static_cast<int>(row.decoration)]);
        case list::RowKind::PastEnd:
            break;
    }
    return "?";
}

inline std::string describe(const std::vector<list::ListRow>& rows) {
    std::string out;
    for (const list::ListRow& row : rows) out += (out.empty() ? "" : " ") + describe(row);
    return out;
}

}  // namespace list_test
