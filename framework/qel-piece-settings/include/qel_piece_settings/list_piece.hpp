#pragma once
// The list piece: a reactive sequence of rows shown in a native list ("qel.list"), one cell per
// row built by the app's cell builder. The piece keeps its own copy of the rows and their ids and
// answers the core's list driver from it (count, ids, cells, sections, guarded delete, reorder and
// swipe). A local edit (a delete or a drag) changes that copy at once and is remembered, so that
// when the app answers with the same rows nothing is sent to the native list a second time.
//
// The piece is generic over the row type; the key type is a String or a 64-bit value, and a row's
// id is `row_id_of_key` of its key.

#include "qel_piece_settings/tree_model.hpp"
#include "qel/borrow_cell.hpp"
#include "qel/panic.hpp"
#include "qel_core/list/binding.hpp"
#include "qel_core/list/changes.hpp"
#include "qel_core/list/records.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_piece_settings/view_events.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_pieces/text.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qel_pieces::structure {

template <class F>
using Shared = std::shared_ptr<const std::function<F>>;

template <class F, class Body>
Shared<F> share(Body&& body) {
    return std::make_shared<const std::function<F>>(std::forward<Body>(body));
}

// A boolean option fixed at build or answered by a function; guards read it untracked.
struct MaybeDynamic {
    Shared<bool()> function;
    bool fixed = false;
    bool value_untracked() const;
};

// How tall a list's rows are: all the sizing value, or as the backend lays each one out.
enum class RowSizing : std::uint8_t { Fixed = 0, Automatic = 1 };
// Whether the native list draws separators between its rows.
enum class RowSeparators : std::uint8_t { Shown = 1, Hidden = 2 };

struct DeleteConfig {
    std::optional<Text> label;
    Shared<void(std::uint64_t row)> on_delete;
    Shared<bool(std::uint64_t row)> guard;
    MaybeDynamic enabled{nullptr, true};
};

struct Allow {};
struct Deny {};
struct Retarget {
    std::uint64_t index = 0;
};
using ReorderVerdict = std::variant<Allow, Deny, Retarget>;

struct ReorderConfig {
    Shared<void(std::uint64_t from, std::uint64_t to)> on_reorder;
    Shared<ReorderVerdict(std::uint64_t from, std::uint64_t to)> guard;
    MaybeDynamic enabled{nullptr, true};
};

// A programmatic scroll to a row; the list acknowledges it once performed.
struct ScrollRequest {
    std::uint64_t row = 0;
    qel_core::list::ScrollAlignment alignment = qel_core::list::ScrollAlignment::IfNeeded;
    bool animated = false;
    friend bool operator==(const ScrollRequest&, const ScrollRequest&) = default;
};

// Where the view stands: the first visible row and the row after the last visible one.
struct ScrollPosition {
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    friend bool operator==(const ScrollPosition&, const ScrollPosition&) = default;
};

struct SwipeAction {
    Text title;
    std::array<double, 4> style{};
    std::array<std::uint8_t, 2> flags{};
    Shared<void()> handler;
};

// A single selection bound both ways: the list shows the row whose id `get` answers, and a user
// selection is written back through `set` with the id `id_of` gives the row's key.
template <class K>
struct SelectionBinding {
    Shared<std::optional<std::uint64_t>()> get;
    Shared<void(std::optional<std::uint64_t>)> set;
    Shared<std::uint64_t(const K&)> id_of;
};

// What the "qel.list" node carries for the backend.
struct ListProps {
    RowSizing sizing = RowSizing::Automatic;
    double sizing_value = 0;
    std::string delete_label;
    bool activatable = false;
    bool selectable = false;
    bool reorderable = false;
    bool deletable = false;
    bool swipeable = false;
    bool dynamic_flag = false;
    bool sectioned = false;
    RowSeparators separators = RowSeparators::Hidden;
    friend bool operator==(const ListProps&, const ListProps&) = default;
};

template <class Row, class K>
struct List {
    using CellBuilder = Shared<BoxedPiece(qel_reactive::Signal<Row>, qel_reactive::Signal<K>)>;
    using ViewBuilder = Shared<BoxedPiece()>;

    List(Shared<std::vector<Row>()> rows, Shared<K(const Row&)> key, CellBuilder cell)
        : cell_builder(std::move(cell)), rows_source(std::move(rows)), row_key(std::move(key)) {}

    RowSizing sizing = RowSizing::Automatic;
    double sizing_value = 0;
    std::optional<DeleteConfig> deletion;
    CellBuilder cell_builder;
    Shared<std::vector<Row>()> rows_source;
    Shared<K(const Row&)> row_key;
    Shared<void(const K&)> on_select;
    Shared<void(const K&)> on_activate;
    Shared<void(const std::vector<K>&)> on_selection_changed;
    Shared<std::vector<std::uint64_t>()> selected_rows;
    std::optional<SelectionBinding<K>> selection;
    ViewBuilder header_view;
    ViewBuilder footer_view;
    ViewBuilder empty_view;
    std::optional<ReorderConfig> reorder;
    Shared<std::vector<SwipeAction>(std::uint64_t row)> leading_swipe;
    Shared<std::vector<SwipeAction>(std::uint64_t row)> trailing_swipe;
    MaybeDynamic dynamic_flag;
    // Each notification scrolls to the end.
    std::optional<qel_reactive::Trigger> scroll_to_end_trigger;
    // A request present when the list is built is not performed; later ones are, then acknowledged.
    Shared<std::optional<ScrollRequest>()> scroll_request;
    Shared<void()> scroll_acknowledge;
    // Called with the first visible row and the row after the last visible one.
    Shared<void(std::uint64_t first, std::uint64_t end)> on_visible_range;
    // Receives the visible rows from each report of the view (written only when they differ).
    std::optional<qel_reactive::Signal<ScrollPosition>> scroll_position;
    // When rows change while the view is within this many pixels of the end (or has just scrolled
    // itself there), the list scrolls to the end again.
    std::optional<double> follow_end;
    // Called once each time the pixels below the view come down to `end_threshold` (the first time
    // included), never while the list is empty; a change in the row count arms it again.
    Shared<void(double distance)> on_end_reached;
    double end_threshold = 0;
    Shared<std::uint64_t(std::uint64_t row)> section_of;
    CellBuilder section_cell_builder;
    RowSeparators separators = RowSeparators::Hidden;
};

namespace detail {

inline RowId id_of_key(const std::string& key) { return row_id_of_key(std::string_view(key)); }
inline RowId id_of_key(std::uint64_t key) { return row_id_of_key(key); }

// The piece's own copy of what the list shows.
template <class Row>
struct ListState {
    qel::BorrowCell<std::vector<Row>> rows{"qel-pieces: list rows already borrowed"};
    qel::BorrowCell<std::vector<std::uint64_t>> ids{"qel-pieces: list ids already borrowed"};
    qel::BorrowCell<std::vector<std::uint64_t>> section_ids{"qel-pieces: list section ids already borrowed"};
    // The ids the native list shows after a local edit, until the next rows run takes them.
    qel::BorrowCell<std::optional<std::vector<std::uint64_t>>> edited{"qel-pieces: list edit already borrowed"};
    // Selection cells: the id last written back from a user selection (outer none: nothing yet),
    // and whether the next apply scrolls to the selected row.
    std::optional<std::optional<std::uint64_t>> last_written;
    bool reveal = false;
};

template <class Row, class K>
struct Mounted {
    List<Row, K> list;
    std::shared_ptr<ListState<Row>> state = std::make_shared<ListState<Row>>();
    NodeId node;
    // How far the view is from the end: held while the list has just scrolled itself there.
    qel_piece_settings::NearEndWatch near_end{list.end_threshold, list.follow_end};

    bool reports_scroll() const {
        return list.on_visible_range || list.on_end_reached || list.follow_end || list.scroll_position;
    }
    void scroll_to_end(bool animated) {
        const std::uint64_t count = this->count();
        if (list.follow_end) near_end.hold();
        if (count > 0) qel_core::list::scroll_to_item(node, count - 1, qel_core::list::ScrollAlignment::End, animated);
    }
    // A viewport report of the native list: the visible rows and the pixels below them.
    void viewport_reported(const qel_core::list::ViewportReport& report) {
        if (list.on_visible_range) (*list.on_visible_range)(report.first, report.end);
        if (list.scroll_position) {
            const ScrollPosition now{report.first, report.end};
            if (list.scroll_position->get_untracked() != now) list.scroll_position->set(now);
        }
        // Only a range report measures the distance; a first-row report leaves it unknown.
        std::optional<double> distance;
        if (report.has_range == 1) distance = report.offset;
        const std::optional<double> due = near_end.report(distance, static_cast<std::size_t>(count()));
        if (due && list.on_end_reached) (*list.on_end_reached)(*due);
    }

    std::uint64_t count() const { return state->rows.borrow()->size(); }
    std::optional<K> key_at(std::uint64_t index) const {
        auto rows = state->rows.borrow();
        if (index >= rows->size()) return std::nullopt;
        return (*list.row_key)((*rows)[index]);
    }
    std::optional<Row> row_at(std::uint64_t index) const {
        auto rows = state->rows.borrow();
        if (index >= rows->size()) return std::nullopt;
        return (*rows)[index];
    }

    // Reads the rows (under whatever observer runs) and replaces the piece's copy.
    std::pair<std::vector<std::uint64_t>, std::vector<std::uint64_t>> refresh_rows() {
        std::vector<Row> rows = (*list.rows_source)();
        std::vector<std::uint64_t> ids;
        ids.reserve(rows.size());
        for (const Row& row : rows) ids.push_back(id_of_key((*list.row_key)(row)));
        std::vector<std::uint64_t> sections;
        if (list.section_of) {
            for (std::uint64_t i = 0; i < rows.size(); ++i) sections.push_back((*list.section_of)(i));
        }
        *state->rows.borrow_mut() = std::move(rows);
        *state->ids.borrow_mut() = ids;
        *state->section_ids.borrow_mut() = sections;
        return {std::move(ids), std::move(sections)};
    }

    qel_core::list::BuiltCell mount_cell(std::uint64_t index, NodeId cell,
                                         const typename List<Row, K>::CellBuilder& builder) {
        const qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
        std::optional<Row> row = row_at(index);
        if (!row || !builder) return {owner, share<void(std::uint64_t)>([](std::uint64_t) {})};
        K key = (*list.row_key)(*row);
        return qel_reactive::with_owner(owner, [&] {
            qel_reactive::Signal<Row> row_signal(std::move(*row));
            qel_reactive::Signal<K> key_signal(std::move(key));
            qel_pieces::build((*builder)(row_signal, key_signal), cell);
            std::weak_ptr<ListState<Row>> weak = state;
            auto row_key = list.row_key;
            auto rebind = share<void(std::uint64_t)>([weak, row_key, row_signal, key_signal](std::uint64_t to) {
                std::shared_ptr<ListState<Row>> live = weak.lock();
                if (!live) return;
                std::optional<Row> next;
                {
                    auto rows = live->rows.borrow();
                    if (to >= rows->size()) return;
                    next = (*rows)[to];
                }
                key_signal.set((*row_key)(*next));
                row_signal.set(std::move(*next));
            });
            return qel_core::list::BuiltCell{owner, rebind};
        });
    }

    void apply_selection() {
        if (!list.selection) return;
        const std::optional<std::uint64_t> wanted = qel_reactive::untrack([&] { return (*list.selection->get)(); });
        std::optional<std::uint64_t> index;
        if (wanted) {
            auto ids = state->ids.borrow();
            for (std::uint64_t i = 0; i < ids->size(); ++i) {
                if ((*ids)[i] == *wanted) {
                    index = i;
                    break;
                }
            }
        }
        bool reveal = false;
        if (index) reveal = std::exchange(state->reveal, false);
        qel_core::list::select_items(node, index ? std::vector<std::uint64_t>{*index} : std::vector<std::uint64_t>{});
        if (reveal) qel_core::list::scroll_to_item(node, *index, qel_core::list::ScrollAlignment::IfNeeded, true);
    }
};

// The parts of the build that do not depend on the row type.
ListProps list_props(const std::optional<DeleteConfig>& deletion, bool activatable, bool selectable, bool reorderable,
                     bool swipeable, bool sectioned, const MaybeDynamic& dynamic_flag, RowSizing sizing,
                     double sizing_value, RowSeparators separators);
std::int64_t reorder_target(const std::optional<ReorderConfig>& reorder, std::uint64_t from, std::uint64_t to);
bool delete_allowed(const std::optional<DeleteConfig>& deletion, std::uint64_t row);
std::vector<qel_core::list::SwipeAction> convert_swipe_actions(const std::vector<SwipeAction>& actions);
qel_core::list::DecorationBuilder view_callback(const Shared<BoxedPiece()>& view);
// Sends the change from `before` to `after` to the native list; a refresh when `edited` says the
// native list shows neither.
qel_core::list::ChangeResult send_row_changes(NodeId node, const std::vector<std::uint64_t>& old_ids,
                                              const std::vector<std::uint64_t>& old_sections,
                                              const std::vector<std::uint64_t>& new_ids,
                                              const std::vector<std::uint64_t>& new_sections, bool sectioned);
std::vector<std::int64_t> event_indices(const qel_core::NativeEvent& event);

template <class T>
void move_entry(std::vector<T>& values, std::uint64_t from, std::uint64_t to) {
    T moved = std::move(values[from]);
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(from));
    values.insert(values.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
}

}  // namespace detail

// Mounts the list under `parent` and answers its "qel.list" node.
template <class Row, class K>
NodeId mount_list(List<Row, K> value, const NodeId& parent) {
    using qel_core::EventKind;
    namespace list = qel_core::list;
    if (!value.rows_source) qel::panic("List built once");
    auto mounted = std::make_shared<detail::Mounted<Row, K>>(
        detail::Mounted<Row, K>{std::move(value), std::make_shared<detail::ListState<Row>>(), NodeId{}});
    const List<Row, K>& l = mounted->list;
    ListProps props = detail::list_props(
        l.deletion, l.on_activate != nullptr, l.on_select || l.on_activate || l.on_selection_changed || l.selection,
        l.reorder.has_value(), l.leading_swipe || l.trailing_swipe, l.section_of != nullptr, l.dynamic_flag, l.sizing,
        l.sizing_value, l.separators);
    const NodeId node = qel_core::tree::mount_element(parent, "qel.list", qel_core::AnyValue(props), {});
    mounted->node = node;
    std::weak_ptr<detail::Mounted<Row, K>> weak = mounted;

    // Row events from the native list: activation, single and multiple selection.
    if (l.on_activate || l.on_select || l.on_selection_changed || l.selection) {
        qel_pieces::attach_handler(node, [mounted](const qel_core::NativeEvent& event) {
            const List<Row, K>& list_value = mounted->list;
            if (event.kind == EventKind::IndexChosen) {
                if (!list_value.on_activate) return;
                if (const auto* index = event.as<std::uint64_t>()) {
                    if (std::optional<K> key = mounted->key_at(*index)) (*list_value.on_activate)(*key);
                }
                return;
            }
            if (event.kind != EventKind::SelectionChanged && event.kind != EventKind::MultiSelection) return;
            const std::vector<std::int64_t> indices = detail::event_indices(event);
            std::vector<K> keys;
            for (std::int64_t index : indices) {
                if (index < 0) continue;
                if (std::optional<K> key = mounted->key_at(static_cast<std::uint64_t>(index))) keys.push_back(*key);
            }
            if (event.kind == EventKind::SelectionChanged && list_value.on_select && !keys.empty()) {
                (*list_value.on_select)(keys.front());
            }
            if (list_value.on_selection_changed) (*list_value.on_selection_changed)(keys);
            if (list_value.selection) {
                std::optional<std::uint64_t> written;
                if (!indices.empty() && indices.front() >= 0) {
                    if (std::optional<K> key = mounted->key_at(static_cast<std::uint64_t>(indices.front()))) {
                        written = (*list_value.selection->id_of)(*key);
                    }
                }
                mounted->state->last_written = written;
                (*list_value.selection->set)(written);
            }
        });
    }

    // What the native list shows: the visible range, and how close it has come to the end. A
    // refresh gives the list new content, so the view is neither held at the end nor known to be
    // near it until it reports again.
    if (mounted->reports_scroll()) {
        qel_pieces::attach_handler(node, [weak](const qel_core::NativeEvent& event) {
            if (event.kind == EventKind::ListRefresh) {
                if (auto live = weak.lock()) live->near_end.reset();
                return;
            }
            if (event.kind != EventKind::ListViewport) return;
            const qel_core::AnyValue* boxed = event.as<qel_core::AnyValue>();
            const auto* report = boxed ? boxed->get_if<list::ViewportReport>() : nullptr;
            if (auto live = weak.lock(); report && live) live->viewport_reported(*report);
        });
    }

    // The spec the core's list driver asks in items.
    list::ListSpec spec;
    if (l.sizing == RowSizing::Fixed) spec.item_height = l.sizing_value;
    spec.count = [weak] {
        auto live = weak.lock();
        return live ? live->count() : std::uint64_t{0};
    };
    spec.item_id = [weak](std::uint64_t index) -> std::uint64_t {
        auto live = weak.lock();
        if (!live) return 0;
        auto ids = live->state->ids.borrow();
        return index < ids->size() ? (*ids)[index] : 0;
    };
    spec.build_item = [weak](std::uint64_t index, NodeId cell) -> list::BuiltCell {
        auto live = weak.lock();
        if (!live) return {qel_reactive::create_child_owner(), nullptr};
        return live->mount_cell(index, cell, live->list.cell_builder);
    };
    if (l.reorder) {
        spec.reorder = list::ReorderPair{[weak](std::uint64_t from, std::uint64_t to) -> std::int64_t {
                                             auto live = weak.lock();
                                             return live ? detail::reorder_target(live->list.reorder, from, to) : -1;
                                         },
                                         [weak](std::uint64_t from, std::uint64_t to) {
                                             auto live = weak.lock();
                                             if (!live) return;
                                             {
                                                 const std::uint64_t count = live->count();
                                                 if (from >= count || to >= count) return;
                                                 detail::move_entry(*live->state->rows.borrow_mut(), from, to);
                                                 auto ids = live->state->ids.borrow_mut();
                                                 detail::move_entry(*ids, from, to);
                                                 auto sections = live->state->section_ids.borrow_mut();
                                                 if (from < sections->size() && to < sections->size())
                                                     detail::move_entry(*sections, from, to);
                                                 *live->state->edited.borrow_mut() = *ids;
                                             }
                                             if (live->list.reorder->on_reorder)
                                                 (*live->list.reorder->on_reorder)(from, to);
                                         }};
    }
    if (l.deletion) {
        spec.deletion =
            list::DeletePair{[weak](std::uint64_t row) {
                                 auto live = weak.lock();
                                 return live && row < live->count() && detail::delete_allowed(live->list.deletion, row);
                             },
                             [weak](std::uint64_t row) {
                                 auto live = weak.lock();
                                 if (!live) return;
                                 {
                                     if (row >= live->count()) return;
                                     auto rows = live->state->rows.borrow_mut();
                                     rows->erase(rows->begin() + static_cast<std::ptrdiff_t>(row));
                                     auto ids = live->state->ids.borrow_mut();
                                     ids->erase(ids->begin() + static_cast<std::ptrdiff_t>(row));
                                     auto sections = live->state->section_ids.borrow_mut();
                                     if (row < sections->size())
                                         sections->erase(sections->begin() + static_cast<std::ptrdiff_t>(row));
                                     *live->state->edited.borrow_mut() = *ids;
                                 }
                                 if (live->list.deletion->on_delete) (*live->list.deletion->on_delete)(row);
                             }};
    }
    if (l.leading_swipe || l.trailing_swipe) {
        auto provider = [weak](list::SwipeEdge edge) -> Shared<std::vector<SwipeAction>(std::uint64_t)> {
            auto live = weak.lock();
            if (!live) return nullptr;
            return edge == list::SwipeEdge::Trailing ? live->list.trailing_swipe : live->list.leading_swipe;
        };
        spec.swipe =
            list::SwipePair{[provider](std::uint64_t row, list::SwipeEdge edge) -> std::vector<list::SwipeAction> {
                                auto offer = provider(edge);
                                if (!offer) return {};
                                return detail::convert_swipe_actions((*offer)(row));
                            },
                            [weak, provider](std::uint64_t row, list::SwipeEdge edge, std::uint64_t action) {
                                auto live = weak.lock();
                                if (!live || row >= live->count()) return;
                                auto offer = provider(edge);
                                if (!offer) return;
                                // Asked again: the offer may have changed since it was shown.
                                std::vector<SwipeAction> actions = (*offer)(row);
                                if (action < actions.size() && actions[action].handler) (*actions[action].handler)();
                            }};
    }
    if (l.section_of) {
        spec.sections =
            list::SectionPair{[weak](std::uint64_t index) -> std::uint64_t {
                                  auto live = weak.lock();
                                  if (!live) return 0;
                                  auto sections = live->state->section_ids.borrow();
                                  return index < sections->size() ? (*sections)[index] : 0;
                              },
                              [weak](std::uint64_t first_item, NodeId cell) -> list::BuiltCell {
                                  auto live = weak.lock();
                                  if (!live) return {qel_reactive::create_child_owner(), nullptr};
                                  return live->mount_cell(first_item, cell, live->list.section_cell_builder);
                              }};
    }
    spec.reports_viewport = mounted->reports_scroll();
    if (l.header_view) spec.build_header = detail::view_callback(l.header_view);
    if (l.footer_view) spec.build_footer = detail::view_callback(l.footer_view);
    if (l.empty_view) spec.build_empty = detail::view_callback(l.empty_view);

    // The rows the list starts with, read without subscribing; the rows effect follows them.
    auto first = qel_reactive::untrack([&] { return mounted->refresh_rows(); });
    list::install_model(node, std::move(spec));

    auto previous = std::make_shared<std::pair<std::vector<std::uint64_t>, std::vector<std::uint64_t>>>(first);
    auto seen = std::make_shared<bool>(false);
    const bool has_empty_view = l.empty_view != nullptr;
    const bool sectioned = l.section_of != nullptr;
    qel_reactive::Effect([mounted, previous, seen, has_empty_view, sectioned] {
        auto next = mounted->refresh_rows();
        if (!std::exchange(*seen, true)) return;  // the native list was built from these rows
        qel_reactive::untrack([&] {
            std::optional<std::vector<std::uint64_t>> edited = std::exchange(*mounted->state->edited.borrow_mut(), {});
            const bool unchanged = edited && *edited == next.first && (!next.first.empty() || !has_empty_view);
            auto old = std::exchange(*previous, next);
            if (old.first.size() != next.first.size()) mounted->near_end.rearm();
            if (unchanged) return;
            if (!edited) {
                const bool follow = mounted->list.follow_end && mounted->near_end.follows(*mounted->list.follow_end);
                const list::ChangeResult sent =
                    detail::send_row_changes(mounted->node, old.first, old.second, next.first, next.second, sectioned);
                if (follow) mounted->scroll_to_end(sent != list::ChangeResult::Nothing);
            } else {
                // A local edit left the native list showing neither the old rows nor these.
                list::refresh(mounted->node);
            }
            mounted->apply_selection();
        });
    });

    if (l.scroll_to_end_trigger) {
        auto first_run = std::make_shared<bool>(true);
        qel_reactive::Effect([mounted, first_run, trigger = *l.scroll_to_end_trigger] {
            trigger.track();
            if (std::exchange(*first_run, false)) return;
            qel_reactive::untrack([&] { mounted->scroll_to_end(true); });
        });
    }
    if (l.scroll_request) {
        auto first_run = std::make_shared<bool>(true);
        qel_reactive::Effect([mounted, first_run] {
            std::optional<ScrollRequest> request = (*mounted->list.scroll_request)();
            if (std::exchange(*first_run, false) || !request) return;
            qel_reactive::untrack([&] {
                list::scroll_to_item(mounted->node, request->row, request->alignment, request->animated);
                if (mounted->list.scroll_acknowledge) (*mounted->list.scroll_acknowledge)();
            });
        });
    }
    if (l.dynamic_flag.function) {
        auto first_run = std::make_shared<bool>(true);
        qel_reactive::Effect([mounted, first_run] {
            const bool value = (*mounted->list.dynamic_flag.function)();
            // The value at build is already in the list's props.
            if (std::exchange(*first_run, false)) return;
            qel_reactive::untrack([&] { list::set_option(mounted->node, value); });
        });
    }
    if (l.selection) {
        auto last_seen = std::make_shared<std::optional<std::optional<std::uint64_t>>>();
        auto first_run = std::make_shared<bool>(true);
        qel_reactive::Effect([mounted, last_seen, first_run] {
            const std::optional<std::uint64_t> now = (*mounted->list.selection->get)();
            if (*last_seen && **last_seen == now) return;
            qel_reactive::untrack([&] {
                const bool was_first = std::exchange(*first_run, false);
                const auto written = std::exchange(mounted->state->last_written, std::nullopt);
                mounted->state->reveal = now && !was_first && !(written && *written == now);
                mounted->apply_selection();
                *last_seen = now;
            });
        });
    }
    if (l.selected_rows) {
        auto sent = std::make_shared<std::optional<std::vector<std::uint64_t>>>();
        qel_reactive::Effect([mounted, sent] {
            std::vector<std::uint64_t> rows = (*mounted->list.selected_rows)();
            if (*sent && **sent == rows) return;
            *sent = rows;
            qel_reactive::untrack([&] { list::select_items(mounted->node, std::move(rows)); });
        });
    }
    return node;
}

}  // namespace qel_pieces::structure
