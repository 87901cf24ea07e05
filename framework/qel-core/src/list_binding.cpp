// The toolkit binding of a list node: rows to items, cell mounting, viewport reports, the refresh
// gesture and the per-row services the tree keeps. The toolkit may call in while a tree call is in
// progress, so every tree-facing step checks that the tree is free and skips or defers otherwise.

#include "qel_core/list/binding.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "list_guards.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_reactive/reactive.hpp"

namespace qel_core::list {

namespace {

// What every callback of one binding shares.
struct Bound {
    NodeId list;
    std::shared_ptr<const ListSpec> spec;
    ListModelHandle model;
};

template <class Signature, class F>
ListCallback<Signature> callback(F&& function) {
    return std::make_shared<const std::function<Signature>>(std::forward<F>(function));
}

std::uint64_t id_of(const ListSpec& spec, std::uint64_t item) { return spec.item_id ? spec.item_id(item) : item; }

BuiltCell empty_cell() {
    return BuiltCell{qel_reactive::create_child_owner(),
                     std::make_shared<const std::function<void(std::uint64_t)>>([](std::uint64_t) {})};
}

BuiltCell build_cell(const ListSpec& spec, CellKind kind, std::uint64_t index, NodeId cell) {
    auto decoration = [&](const std::optional<DecorationBuilder>& builder) {
        return builder && *builder ? (*builder)(cell) : empty_cell();
    };
    switch (kind) {
        case CellKind::Header:
            return decoration(spec.build_header);
        case CellKind::Footer:
            return decoration(spec.build_footer);
        case CellKind::EmptyState:
            return decoration(spec.build_empty);
        case CellKind::TopInset:
        case CellKind::BottomInset:
            return empty_cell();
        case CellKind::SectionHeader:
            if (spec.sections) {
                return spec.sections->build_section_header ? spec.sections->build_section_header(index, cell)
                                                           : empty_cell();
            }
            [[fallthrough]];
        case CellKind::Item:
            return spec.build_item ? spec.build_item(index, cell) : empty_cell();
    }
    return empty_cell();
}

void rebind(const RebindFn& function, std::uint64_t index) {
    if (function && *function) (*function)(index);
}

void mount(const Bound& bound, std::uint64_t row, CellHandle handle, bool measured) {
    CellKind kind = CellKind::Item;
    std::uint64_t index = row;
    if (bound.model) {
        const ListRow entry = row_at(*bound.model, row);
        switch (entry.kind) {
            case RowKind::Item:
                index = entry.value;
                break;
            case RowKind::SectionHeader:
                kind = CellKind::SectionHeader;
                index = entry.value;
                break;
            case RowKind::Decoration:
                kind = static_cast<CellKind>(entry.decoration);
                index = 0;
                break;
            case RowKind::PastEnd:
                break;
        }
    }
    const std::uint64_t key = row_key(*bound.spec, bound.model.get(), row);

    std::optional<std::optional<CellMount>> answer = tree::try_call(
        [&](tree::NativeTree& installed) { return installed.mount_list_cell(bound.list, handle, kind, key); });
    if (!answer || !*answer) return;
    if (const auto* reuse = std::get_if<ReuseCell>(&**answer)) {
        if (kind == CellKind::Item || kind == CellKind::SectionHeader) rebind(reuse->rebind, index);
    } else {
        const NodeId cell = std::get<FreshCell>(**answer).node;
        BuiltCell built = build_cell(*bound.spec, kind, index, cell);
        (void)tree::try_call([&](tree::NativeTree& installed) {
            installed.register_row_cell(bound.list, handle, cell, built.owner, std::move(built.rebind), kind, key);
            return true;
        });
    }
    qel_reactive::flush();
    (void)tree::try_call([&](tree::NativeTree& installed) {
        installed.measure_row_cell(bound.list, handle);
        if (measured) installed.set_row_cell_size(bound.list, handle);
        return true;
    });
}

// The number of item rows before `row`, and up to and including it.
std::uint64_t items_before(ListModel& model, std::uint64_t row) {
    model.refresh_rows();
    auto item_rows = model.item_rows.borrow_mut();
    return static_cast<std::uint64_t>(std::lower_bound(item_rows->begin(), item_rows->end(), row) - item_rows->begin());
}
std::uint64_t items_through(ListModel& model, std::uint64_t row) {
    model.refresh_rows();
    auto item_rows = model.item_rows.borrow_mut();
    return static_cast<std::uint64_t>(std::upper_bound(item_rows->begin(), item_rows->end(), row) - item_rows->begin());
}

void report_viewport(const Bound& bound, ViewportState& viewport, ViewportState next) {
    const ViewportState previous = std::exchange(viewport, next);
    const bool unchanged = previous.state != ViewportSource::Unreported && previous.first == next.first &&
                           previous.end == next.end && previous.count == next.count && previous.state == next.state &&
                           (next.state != ViewportSource::VisibleRows ||
                            std::bit_cast<std::uint64_t>(previous.offset) == std::bit_cast<std::uint64_t>(next.offset));
    if (unchanged) return;
    ViewportReport report{next.state == ViewportSource::VisibleRows ? 1u : 0u, next.offset, next.first, next.end};
    tree::dispatch_event(bound.list, NativeEvent{EventKind::ListViewport, AnyValue(report)});
}

void visible_rows(const Bound& bound, ViewportState& viewport, VisibleRows rows) {
    const std::uint64_t n = bound.spec->item_count();
    const double offset = rows.offset > 0 ? rows.offset : 0.0;  // also turns NaN into 0
    const std::uint64_t last = std::max(rows.last_row, rows.first_row);
    std::uint64_t first;
    std::uint64_t end;
    if (bound.model) {
        first = items_before(*bound.model, rows.first_row);
        end = std::max(first, items_through(*bound.model, last));
    } else {
        first = std::min(rows.first_row, n);
        end = last >= n ? n : last + 1;
    }
    report_viewport(bound, viewport, ViewportState{ViewportSource::VisibleRows, offset, first, end, n});
}

void first_visible_row(const Bound& bound, ViewportState& viewport, std::uint64_t row) {
    const std::uint64_t n = bound.spec->item_count();
    const std::uint64_t first = bound.model ? items_before(*bound.model, row) : std::min(row, n);
    const std::uint64_t end = first >= n ? n : first + 1;
    report_viewport(bound, viewport, ViewportState{ViewportSource::FirstVisibleRow, 0.0, first, end, n});
}

// A row service of the tree, skipped while the tree is busy or absent.
template <class F>
auto row_service(F&& operation) {
    return tree::try_call(std::forward<F>(operation));
}

}  // namespace

std::uint64_t row_key(const ListSpec& spec, ListModel* model, std::uint64_t row) {
    if (model == nullptr) return id_of(spec, row);
    const ListRow entry = row_at(*model, row);
    switch (entry.kind) {
        case RowKind::Item:
            return id_of(spec, entry.value);
        case RowKind::SectionHeader:
            if (std::optional<std::uint64_t> section = section_id_at(*model, row)) return *section;
            return id_of(spec, entry.value);
        case RowKind::Decoration:
            return decoration_key(entry.decoration);
        case RowKind::PastEnd:
            break;
    }
    return id_of(spec, row);
}

ListBinding build_list(NodeId list, std::shared_ptr<const ListSpec> spec, ListModelHandle model) {
    const auto bound = std::make_shared<const Bound>(Bound{list, std::move(spec), std::move(model)});
    const ListSpec& s = *bound->spec;
    const bool has_model = bound->model != nullptr;
    ListBinding binding;

    binding.row_count = callback<std::uint64_t()>(
        [bound] { return bound->model ? row_count(*bound->model) : bound->spec->item_count(); });
    binding.row_key = callback<std::uint64_t(std::uint64_t)>(
        [bound](std::uint64_t row) { return row_key(*bound->spec, bound->model.get(), row); });
    binding.mount_cell = callback<void(std::uint64_t, CellHandle)>(
        [bound](std::uint64_t row, CellHandle cell) { mount(*bound, row, cell, false); });
    binding.mount_measured_cell = callback<void(std::uint64_t, CellHandle)>(
        [bound](std::uint64_t row, CellHandle cell) { mount(*bound, row, cell, true); });

    binding.forward_touch_row = callback<void(std::uint64_t)>([bound](std::uint64_t key) {
        (void)row_service([&](tree::NativeTree& installed) {
            installed.invalidate_row_cell(bound->list, key);
            return true;
        });
    });
    binding.forward_forget_row = callback<void(std::uint64_t)>([bound](std::uint64_t key) {
        // Forgetting a row may happen while the toolkit tears a row down inside a tree call.
        tree::defer([list = bound->list, key] {
            (void)row_service([&](tree::NativeTree& installed) {
                installed.remove_row_cell(list, key);
                return true;
            });
        });
    });
    binding.forward_store_row_value = callback<void(std::uint64_t, double)>([bound](std::uint64_t key, double value) {
        (void)row_service([&](tree::NativeTree& installed) {
            installed.set_row_cell_width(bound->list, key, value);
            return true;
        });
    });
    binding.forward_row_value = callback<double(std::uint64_t)>([bound](std::uint64_t key) {
        return row_service([&](tree::NativeTree& installed) { return installed.row_cell_height(bound->list, key); })
            .value_or(std::nullopt)
            .value_or(0.0);
    });

    auto viewport = std::make_shared<ViewportState>();
    if (s.reports_viewport) {
        binding.first_visible_row = callback<void(std::uint64_t)>(
            [bound, viewport](std::uint64_t row) { first_visible_row(*bound, *viewport, row); });
        binding.visible_rows =
            callback<void(VisibleRows)>([bound, viewport](VisibleRows rows) { visible_rows(*bound, *viewport, rows); });
    }
    if (s.refreshable) {
        binding.refresh = callback<void()>([bound, viewport] {
            // The next viewport report goes out whatever it says.
            viewport->state = ViewportSource::Unreported;
            tree::dispatch_event(bound->list, NativeEvent::simple(EventKind::ListRefresh));
        });
    }

    if (has_model && decoration_flags(s).any()) {
        binding.is_decoration_row = callback<bool(std::uint64_t)>(
            [bound](std::uint64_t row) { return row_at(*bound->model, row).kind == RowKind::Decoration; });
    }
    if (has_model && s.sections) {
        binding.is_section_header_row = callback<bool(std::uint64_t)>(
            [bound](std::uint64_t row) { return row_at(*bound->model, row).kind == RowKind::SectionHeader; });
    }
    if (has_reorder(s)) {
        binding.reorder_target =
            callback<std::int64_t(std::uint64_t, std::uint64_t)>([bound](std::uint64_t from, std::uint64_t proposed) {
                return row_reorder_target(*bound->spec, bound->model.get(), from, proposed);
            });
        binding.reorder_commit =
            callback<void(std::uint64_t, std::uint64_t)>([bound](std::uint64_t from, std::uint64_t to) {
                row_reorder_commit(*bound->spec, bound->model.get(), from, to);
            });
    }
    // A sectioned list is not deleted from through the native view.
    if (has_delete(s) && !s.sections) {
        binding.can_delete = callback<bool(std::uint64_t)>(
            [bound](std::uint64_t row) { return row_can_delete(*bound->spec, bound->model.get(), row); });
        binding.delete_item = callback<void(std::uint64_t)>(
            [bound](std::uint64_t row) { row_delete_item(*bound->spec, bound->model.get(), row); });
    }
    if (has_swipe(s)) {
        binding.swipe_offer =
            callback<std::vector<SwipeAction>(std::uint64_t, SwipeEdge)>([bound](std::uint64_t row, SwipeEdge edge) {
                return row_swipe_offer(*bound->spec, bound->model.get(), row, edge);
            });
        binding.swipe_perform = callback<void(std::uint64_t, SwipeEdge, std::uint64_t)>(
            [bound](std::uint64_t row, SwipeEdge edge, std::uint64_t action) {
                row_swipe_perform(*bound->spec, bound->model.get(), row, edge, action);
            });
    }
    return binding;
}

// --- list operations ------------------------------------------------------------------------------

void install_model(NodeId list, ListSpec spec) { tree::install_list_model(list, std::move(spec)); }

void refresh(NodeId list) { tree::list_refresh(list); }

void scroll_to_top(NodeId list, bool animated) {
    tree::list_invoke(list, ListScroll{std::nullopt, ScrollAlignment::IfNeeded, animated});
}

void scroll_to_item(NodeId list, std::uint64_t item, ScrollAlignment alignment, bool animated) {
    tree::list_invoke(list, ListScroll{item, alignment, animated});
}

void select_items(NodeId list, std::vector<std::uint64_t> items) { tree::list_update_ids(list, std::move(items)); }

void set_option(NodeId list, bool on) { tree::list_update_flag(list, on); }

}  // namespace qel_core::list
