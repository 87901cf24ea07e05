// Split panes and the inspector: two host cells on a GtkPaned inside a fill cell that sees every
// allocation. A split places its divider at its fraction once it first has a size, and from then
// on reports the user's moves as a new fraction; an inspector keeps the panel width the user
// dragged it to. Both tell the elements in their panes the panes' sizes.

#include <adwaita.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "qel/saturating.hpp"
#include "qel_core/windows/windows.hpp"
#include "qel_pieces/nav.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/navigation.hpp"
#include "qel_toolkit_gtk/structure.hpp"
#include "qel_toolkit_gtk/widgets.hpp"
#include "structure_records.hpp"

namespace qel_toolkit_gtk {

namespace {

using namespace structure;

constexpr int kInspectorMinimum = 160;
constexpr double kFractionEpsilon = 1e-4;

void watch_pane(GtkWidget* cell, const std::shared_ptr<Panes>& panes, std::uint8_t slot) {
    std::weak_ptr<Panes> weak = panes;
    auto last = std::make_shared<std::pair<int, int>>(0, 0);
    set_cell_allocation_callback(
        cell, std::make_shared<const std::function<void(int, int)>>([weak, slot, last](int width, int height) {
            auto live = weak.lock();
            if (!live || width <= 0 || height <= 0) return;
            if (*last == std::pair{width, height}) return;
            *last = {width, height};
            const auto children = live->children;
            report_slot_size(children, slot, width, height);
        }));
}

// The length the split divides: its extent along the orientation, less the handle's pixel.
int split_extent(GtkWidget* paned) {
    const bool vertical = gtk_orientable_get_orientation(GTK_ORIENTABLE(paned)) == GTK_ORIENTATION_VERTICAL;
    return std::max((vertical ? gtk_widget_get_height(paned) : gtk_widget_get_width(paned)) - 1, 0);
}

void place_split_divider(Panes& split, GtkWidget* paned, int extent) {
    split.programmatic = true;
    gtk_paned_set_position(GTK_PANED(paned), round_to_int(extent * split.fraction));
    split.positioned = true;
    split.programmatic = false;
}

void apply_pane_minimum(const Panes& split, GtkWidget* paned) {
    const int minimum = round_to_int(split.min_pane);
    const bool vertical = gtk_orientable_get_orientation(GTK_ORIENTABLE(paned)) == GTK_ORIENTATION_VERTICAL;
    for (const WeakRef* cell : {&split.first_cell, &split.second_cell}) {
        if (ObjectRef live = cell->lock())
            gtk_widget_set_size_request(live.as<GtkWidget>(), vertical ? -1 : minimum, vertical ? minimum : -1);
    }
}

GtkWidget* make_wrapper(GtkWidget* paned) {
    GtkWidget* wrapper = new_fill_cell();
    gtk_widget_set_parent(paned, wrapper);
    return wrapper;
}

std::uint8_t resolve_slot(GtkWidget* child, std::size_t index) {
    std::optional<PaneInfo> pane = registry().pane_views.get(child);
    const PaneSlot declared = pane ? pane->slot : PaneSlot::First;
    if (declared == PaneSlot::Automatic) return index == 1 ? 1 : 0;
    return declared == PaneSlot::Second ? 1 : 0;
}

void report_inspector_size(GtkWidget* view, std::uint64_t node) {
    add_idle(G_PRIORITY_DEFAULT_IDLE, [target = WeakRef(view), node] {
        ObjectRef live = target.lock();
        if (!live) return;
        const int width = gtk_widget_get_width(live.as<GtkWidget>());
        const int height = gtk_widget_get_height(live.as<GtkWidget>());
        if (width > 0 && height > 0) emit_event(node, native_event::resize(width, height));
    });
}

void restore_inspector_divider(Panes& inspector, GtkWidget* view) {
    ObjectRef paned = inspector.paned.lock();
    if (!paned) return;
    const int width = round_to_int(inspector.width);
    if (!inspector.trailing) {
        gtk_paned_set_position(paned.as<GtkPaned>(), width);
        return;
    }
    const int total = gtk_widget_get_width(view);
    if (total > 0) gtk_paned_set_position(paned.as<GtkPaned>(), std::max(total - width - 1, 0));
}

}  // namespace

GtkWidget* build_split(const SplitProps& props, std::uint64_t node) {
    auto split = std::make_shared<Panes>();
    split->node = node;
    split->fraction = std::isnan(props.fraction) ? 0.5 : std::clamp(props.fraction, 0.0, 1.0);
    split->min_pane = props.min_pane;
    GtkWidget* start = new_fill_cell();
    GtkWidget* end = new_fill_cell();
    GtkWidget* paned = gtk_paned_new(props.orientation == SplitOrientation::Vertical ? GTK_ORIENTATION_VERTICAL
                                                                                     : GTK_ORIENTATION_HORIZONTAL);
    gtk_paned_set_start_child(GTK_PANED(paned), start);
    gtk_paned_set_end_child(GTK_PANED(paned), end);
    gtk_paned_set_resize_start_child(GTK_PANED(paned), TRUE);
    gtk_paned_set_resize_end_child(GTK_PANED(paned), TRUE);
    gtk_paned_set_shrink_start_child(GTK_PANED(paned), FALSE);
    gtk_paned_set_shrink_end_child(GTK_PANED(paned), FALSE);
    split->paned = WeakRef(paned);
    split->first_cell = WeakRef(start);
    split->second_cell = WeakRef(end);
    apply_pane_minimum(*split, paned);
    GtkWidget* wrapper = make_wrapper(paned);

    std::weak_ptr<Panes> weak = split;
    // The first allocation with room places the divider; until then the split waits.
    set_cell_allocation_callback(
        wrapper, std::make_shared<const std::function<void(int, int)>>([weak](int width, int height) {
            auto live = weak.lock();
            ObjectRef divider = live ? live->paned.lock() : ObjectRef();
            if (!divider || live->positioned) return;
            const bool vertical =
                gtk_orientable_get_orientation(GTK_ORIENTABLE(divider.get())) == GTK_ORIENTATION_VERTICAL;
            const int extent = std::max((vertical ? height : width) - 1, 0);
            if (extent > 0) place_split_divider(*live, divider.as<GtkWidget>(), extent);
        }));
    watch_pane(start, split, 0);
    watch_pane(end, split, 1);
    connect_guarded<void(GtkPaned*, GParamSpec*)>(paned, "notify::position", [weak](GtkPaned* moved, GParamSpec*) {
        auto live = weak.lock();
        if (!live || !live->positioned || live->programmatic) return;
        const int extent = split_extent(GTK_WIDGET(moved));
        if (extent <= 0) return;
        const double fraction = std::clamp(static_cast<double>(gtk_paned_get_position(moved)) / extent, 0.0, 1.0);
        if (std::abs(fraction - live->fraction) <= kFractionEpsilon) return;
        live->fraction = fraction;
        emit_event(live->node, native_event::value_changed(fraction));
    });
    registry().panes.insert(wrapper, split);
    return wrapper;
}

GtkWidget* build_inspector(const InspectorProps& props, std::uint64_t node) {
    auto inspector = std::make_shared<Panes>();
    inspector->inspector = true;
    inspector->node = node;
    inspector->width = props.width;
    inspector->trailing = !props.leading;
    inspector->shown = props.shown;
    GtkWidget* panel = new_fill_cell();
    gtk_widget_set_size_request(panel, std::min(qel::saturating_cast<int>(props.width), kInspectorMinimum), -1);
    gtk_widget_set_visible(panel, props.shown ? TRUE : FALSE);
    GtkWidget* content = new_fill_cell();
    GtkWidget* paned = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_paned_set_start_child(GTK_PANED(paned), props.leading ? panel : content);
    gtk_paned_set_end_child(GTK_PANED(paned), props.leading ? content : panel);
    gtk_paned_set_resize_start_child(GTK_PANED(paned), props.leading ? TRUE : FALSE);
    gtk_paned_set_resize_end_child(GTK_PANED(paned), props.leading ? FALSE : TRUE);
    gtk_paned_set_shrink_start_child(GTK_PANED(paned), FALSE);
    gtk_paned_set_shrink_end_child(GTK_PANED(paned), FALSE);
    inspector->paned = WeakRef(paned);
    inspector->first_cell = WeakRef(content);
    inspector->second_cell = WeakRef(panel);
    if (props.leading) gtk_paned_set_position(GTK_PANED(paned), round_to_int(props.width));
    GtkWidget* wrapper = make_wrapper(paned);

    std::weak_ptr<Panes> weak = inspector;
    set_cell_allocation_callback(wrapper, std::make_shared<const std::function<void(int, int)>>([weak](int width, int) {
                                     auto live = weak.lock();
                                     ObjectRef divider = live ? live->paned.lock() : ObjectRef();
                                     if (!divider || !live->first_allocation) return;
                                     live->first_allocation = false;
                                     const int panel_width = round_to_int(live->width);
                                     if (!live->trailing) {
                                         gtk_paned_set_position(divider.as<GtkPaned>(), panel_width);
                                     } else if (width > 0) {
                                         gtk_paned_set_position(divider.as<GtkPaned>(),
                                                                std::max(width - panel_width - 1, 0));
                                     }
                                 }));
    watch_pane(content, inspector, 0);
    watch_pane(panel, inspector, 1);
    connect_guarded<void(GtkPaned*, GParamSpec*)>(paned, "notify::position", [weak](GtkPaned*, GParamSpec*) {
        auto live = weak.lock();
        ObjectRef panel_cell = live ? live->second_cell.lock() : ObjectRef();
        if (!panel_cell || !live->shown) return;
        const int width = gtk_widget_get_width(panel_cell.as<GtkWidget>());
        if (width > 0) live->width = width;
    });
    registry().panes.insert(wrapper, inspector);
    return wrapper;
}

GtkWidget* build_pane(const PaneProps& props, bool /*inspector*/, std::uint64_t node) {
    GtkWidget* pane = gtk_fixed_new();
    registry().pane_views.insert(pane, PaneInfo{node, props.slot});
    return pane;
}

namespace structure {

bool attach_pane_child(GtkWidget* parent, GtkWidget* child, std::size_t index) {
    auto panes = lookup(registry().panes, parent);
    if (!panes) return false;
    const std::uint8_t slot = resolve_slot(child, index);
    ObjectRef host = (slot == 0 ? panes->first_cell : panes->second_cell).lock();
    if (!host) return false;
    gtk_widget_set_parent(child, host.as<GtkWidget>());
    panes->children.emplace_back(WeakRef(child), slot);
    if (panes->inspector) report_inspector_size(parent, panes->node);
    return true;
}

bool detach_pane_child(GtkWidget* parent, GtkWidget* child) {
    auto panes = lookup(registry().panes, parent);
    if (!panes) return false;
    std::erase_if(panes->children, [&](const auto& entry) { return entry.first.lock().get() == child; });
    if (GtkWidget* host = gtk_widget_get_parent(child); host != nullptr && is_qel_cell(host))
        remove_cell_child(host, child);
    return true;
}

}  // namespace structure

bool attach_structure_child(GtkWidget* parent, GtkWidget* child, std::size_t index) {
    if (parent == nullptr || child == nullptr) return false;
    (void)mirror_nav_menu(child, parent);
    if (!PerThread<Registry>::alive()) return false;
    return attach_navigation_child(parent, child, index) || attach_pane_child(parent, child, index);
}

bool detach_structure_child(GtkWidget* parent, GtkWidget* child) {
    if (parent == nullptr || child == nullptr || !PerThread<Registry>::alive()) return false;
    return detach_navigation_child(parent, child) || detach_pane_child(parent, child);
}

namespace {

void update_split(GtkWidget* view, const SplitUpdate& update) {
    auto split = lookup(registry().panes, view);
    ObjectRef paned = split && !split->inspector ? split->paned.lock() : ObjectRef();
    if (!paned) return;
    if (update.field == SplitUpdate::Field::Orientation) {
        gtk_orientable_set_orientation(GTK_ORIENTABLE(paned.get()), update.orientation == SplitOrientation::Vertical
                                                                        ? GTK_ORIENTATION_VERTICAL
                                                                        : GTK_ORIENTATION_HORIZONTAL);
        apply_pane_minimum(*split, paned.as<GtkWidget>());
    } else {
        split->fraction = std::isnan(update.fraction) ? split->fraction : std::clamp(update.fraction, 0.0, 1.0);
    }
    // Before its first placement the split only remembers; the first allocation places it.
    if (!split->positioned) return;
    const int extent = split_extent(paned.as<GtkWidget>());
    if (extent > 0) place_split_divider(*split, paned.as<GtkWidget>(), extent);
}

void update_inspector(GtkWidget* view, const InspectorUpdate& update) {
    auto inspector = lookup(registry().panes, view);
    if (inspector && inspector->inspector) {
        inspector->shown = update.shown;
        if (ObjectRef panel = inspector->second_cell.lock())
            gtk_widget_set_visible(panel.as<GtkWidget>(), update.shown ? TRUE : FALSE);
        if (update.shown) restore_inspector_divider(*inspector, view);
        report_inspector_size(view, inspector->node);
    }
}

void update_cover(GtkToolkit& toolkit, GtkWidget* view, const qel_core::AnyValue& update) {
    auto* root = toolkit.main_root_view.as<GtkWidget>();
    if (const auto* window_cover = update.get_if<qel_core::windows::CoverViewProps>()) {
        if (window_cover->action == qel_core::windows::CoverAction::Show) show_cover(view, root, std::nullopt);
        if (window_cover->action == qel_core::windows::CoverAction::Hide) hide_cover(view);
    } else if (const auto* cover = update.get_if<qel_pieces::nav::CoverUpdate>()) {
        using Variant = qel_pieces::nav::CoverUpdate::Variant;
        if (cover->variant == Variant::Present) {
            std::optional<qel_spec::Rgba> background;
            if (cover->background.tag == qel_pieces::nav::BackgroundFill::Tag::Solid)
                background = qel_spec::Rgba{cover->background.red, cover->background.green, cover->background.blue,
                                            cover->background.alpha};
            show_cover(view, root, background);
        } else if (cover->variant == Variant::Dismiss) {
            hide_cover(view);
        }
    }
}

}  // namespace

bool update_arranged_view(GtkToolkit& toolkit, GtkWidget* view, std::string_view kind,
                          const qel_core::AnyValue& update) {
    if (kind == "qel.split") {
        if (const auto* split = update.get_if<SplitUpdate>(); split != nullptr && PerThread<Registry>::alive())
            update_split(view, *split);
    } else if (kind == "qel.inspector") {
        if (const auto* inspector = update.get_if<InspectorUpdate>();
            inspector != nullptr && PerThread<Registry>::alive())
            update_inspector(view, *inspector);
    } else if (kind == "qel.cover") {
        if (GTK_IS_FIXED(view) && PerThread<Registry>::alive()) update_cover(toolkit, view, update);
    } else if (kind == "qel.nav_menu") {
        if (const auto* menu = update.get_if<NavMenuUpdate>()) (void)update_nav_menu(view, *menu);
    } else if (kind == "qel.nav") {
        // The navigation view keeps its pages apart from the other navigation styles' registry.
        if (update.get_if<NavPopUpdate>() != nullptr) {
            (void)navigation_pop(view);
        } else if (const auto* lock = update.get_if<NavLockTopUpdate>()) {
            set_top_page_locked(view, lock->locked);
        } else if (const auto* title = update.get_if<NavTitleUpdate>()) {
            set_shown_page_title(view, title->title);
        }
        if (!PerThread<Registry>::alive()) return true;
        if (const auto* sidebar = update.get_if<NavSidebarUpdate>()) {
            set_sidebar_shown(view, sidebar->shown);
        } else if (const auto* select = update.get_if<NavSelectUpdate>()) {
            select_nav_page(view, select->index);
        } else if (const auto* reorder = update.get_if<NavReorderUpdate>()) {
            reorder_tab_pages(view, reorder->order);
        } else if (const auto* divider = update.get_if<NavDividerUpdate>()) {
            place_nav_divider(view, divider->divider, divider->position);
        }
    } else {
        return update_listing_view(view, kind, update);
    }
    return true;
}

}  // namespace qel_toolkit_gtk
