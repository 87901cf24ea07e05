#pragma once
// The records a "qel.list" element passes between the app, the list core and the native tree: the
// app's description of its items (`ListSpec`), the swipe actions it offers, the edit scripts sent
// to the native list and the cells the tree mounts for rows. Kept apart from the list core so that
// the tree interface can name them without pulling the core in.

#include "qel_reactive/runtime.hpp"
#include "qel_core/tree/node_id.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qel_core::list {

// Called with a new item index, so that a mounted cell follows its item when indices shift.
using RebindFn = std::shared_ptr<const std::function<void(std::uint64_t index)>>;

// What a cell builder made: the reactive scope of the cell's content and how to rebind it.
struct BuiltCell {
    qel_reactive::OwnerKey owner;
    RebindFn rebind;
};

enum class SwipeEdge : std::uint8_t { Leading = 0, Trailing = 1 };

struct SwipeAction {
    // The action's visible name; the only field the list core reads.
    std::string label;
    // Presentation for the native view, passed on unchanged.
    std::array<double, 4> style{};
    std::array<std::uint8_t, 2> flags{};
    friend bool operator==(const SwipeAction&, const SwipeAction&) = default;
};

struct ReorderPair {
    // (from item, proposed item) → the accepted target item, negative to refuse.
    std::function<std::int64_t(std::uint64_t from, std::uint64_t proposed)> reorder_target;
    std::function<void(std::uint64_t from, std::uint64_t to)> reorder_commit;
};

struct DeletePair {
    std::function<bool(std::uint64_t item)> can_delete;
    std::function<void(std::uint64_t item)> delete_item;
};

struct SwipePair {
    std::function<std::vector<SwipeAction>(std::uint64_t item, SwipeEdge edge)> swipe_offer;
    std::function<void(std::uint64_t item, SwipeEdge edge, std::uint64_t action)> swipe_perform;
};

struct SectionPair {
    // Consecutive items with equal keys form one section.
    std::function<std::uint64_t(std::uint64_t item)> section_key;
    // Built with the index of the section's first item.
    std::function<BuiltCell(std::uint64_t first_item, NodeId cell)> build_section_header;
};

using DecorationBuilder = std::function<BuiltCell(NodeId cell)>;

// The app's description of a list. Immutable once installed and shared by everything that answers
// for the list.
struct ListSpec {
    // Used by the tree when it lays out item cells.
    std::optional<double> item_height;
    std::function<std::uint64_t()> count;
    // Ids should be unique: data changes are keyed by them.
    std::function<std::uint64_t(std::uint64_t item)> item_id;
    std::function<BuiltCell(std::uint64_t item, NodeId cell)> build_item;
    std::optional<ReorderPair> reorder;
    // The delete pair (`delete` is a keyword).
    std::optional<DeletePair> deletion;
    std::optional<SwipePair> swipe;
    std::optional<SectionPair> sections;
    // Insets above 0 give a top and a bottom inset row; the horizontal ones are applied by the tree.
    double top_inset = 0;
    double leading_inset = 0;
    double bottom_inset = 0;
    double trailing_inset = 0;
    std::optional<DecorationBuilder> build_header;
    std::optional<DecorationBuilder> build_footer;
    // Shown only while `count` answers 0.
    std::optional<DecorationBuilder> build_empty;
    bool reports_viewport = false;
    bool refreshable = false;

    // The number of items, 0 for a list without a count.
    std::uint64_t item_count() const { return count ? count() : 0; }
};

// One step of an edit script. Each index refers to the row list after the preceding steps.
struct RowEdit {
    enum class Tag : std::uint8_t { Insert = 0, Delete = 1, Move = 2 };
    Tag tag = Tag::Insert;
    // Insert and Delete: the position; Move: the row taken out.
    std::uint64_t at = 0;
    // Move only: where the row is put back, counted after the removal.
    std::uint64_t to = 0;

    static RowEdit insert(std::uint64_t at) { return {Tag::Insert, at, 0}; }
    static RowEdit remove(std::uint64_t at) { return {Tag::Delete, at, 0}; }
    static RowEdit move(std::uint64_t from, std::uint64_t to) { return {Tag::Move, from, to}; }
    friend bool operator==(const RowEdit&, const RowEdit&) = default;
};

// The kind of a cell: 0 to 4 the decoration codes, then item cells and section header cells (the
// two whose content depends on an index and can be rebound).
enum class CellKind : std::uint8_t {
    TopInset = 0,
    Header = 1,
    EmptyState = 2,
    Footer = 3,
    BottomInset = 4,
    Item = 5,
    SectionHeader = 6,
};

// The toolkit's identity of one row widget; the tree and the toolkit agree on its meaning.
using CellHandle = std::uint64_t;

// The tree's answer when the core asks for a row's cell: either the cell it already holds for the
// row key (only rebound), or a fresh cell node to build the content into.
struct ReuseCell {
    RebindFn rebind;
};
struct FreshCell {
    NodeId node;
};
using CellMount = std::variant<ReuseCell, FreshCell>;

struct MountedCell {
    RebindFn rebind;
    CellHandle handle = 0;
    std::uint64_t row_key = 0;
    CellKind kind = CellKind::Item;
};

// Where a scroll puts its row in the viewport: only as far as needed to show it, or at the
// start, centre or end.
enum class ScrollAlignment : std::uint8_t { IfNeeded = 0, Start = 1, Center = 2, End = 3 };

// A scroll request for the native list: to the row of an item, or to the start without one.
struct ListScroll {
    std::optional<std::uint64_t> item;
    ScrollAlignment alignment = ScrollAlignment::IfNeeded;
    bool animated = false;
    friend bool operator==(const ListScroll&, const ListScroll&) = default;
};

}  // namespace qel_core::list
