#pragma once
// The backend's per-thread registries: what it knows about the native widgets it made, keyed by
// the widget's address (never data attached to the GObject).
//
// `ToolkitState` groups the central registries; it is built on a thread's first access
// (`toolkit_state`) and torn down when the thread ends, field by field in declaration order. Half of
// its per-widget tables are `qel_spec::WidgetMap`s, which forget a widget on the forget broadcast;
// the others are plain maps from which `destroy_view` removes a view's entries explicitly. Each
// registry has its own borrow flag: take the borrow, do the map operation, release it before any
// call that could reach GTK or the core.
//
// Records that belong to the views built elsewhere in the backend (navigation containers, lists,
// labels, images, inspectors, splits) are held through shared references to their own types.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "qel_core/menu_item.hpp"
#include "qel_spec/color.hpp"
#include "qel_toolkit_gtk/draw_list.hpp"
#include "qel_spec/symbols.hpp"
#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/widget_map.hpp"

namespace qel_toolkit_gtk {

// Records owned by the views that make them.
struct ButtonStyle;
struct NavContainer;
struct NavMenuState;
struct ImageState;
struct InspectorRecord;
struct SplitRecord;
struct ListViewState;
struct TreeViewState;
struct LabelState;
struct ViewDecoration;

template <class K, class V>
using Map = RefCell<std::unordered_map<K, V>>;
template <class K>
using Set = RefCell<std::unordered_set<K>>;
using WidgetKey = std::uint64_t;
using NoValue = std::monostate;

// A button's content: its label, its icon (none, a built-in symbol or an image name), icon-only.
struct ButtonContent {
    std::string label;
    std::variant<std::monostate, qel_spec::Symbol, std::string> icon;
    std::uint8_t icon_only = 0;
};

struct ButtonStyleEntry {
    WeakRef button;
    std::shared_ptr<const ButtonStyle> style;
};

// The position x, y a view was last placed at inside its container.
struct ChildPosition {
    float x = 0;
    float y = 0;
    friend bool operator==(const ChildPosition&, const ChildPosition&) = default;
};

// A decoded, encoded or rendered image kept for the core under its id.
struct ImageEntry {
    ObjectRef pixbuf;  // may be empty
    ObjectRef texture;
    double width = 0;
    double height = 0;
    double scale = 1;
    std::uint8_t format = 255;
    bool has_alpha = false;
};

// The fields of an image entry the core may read back.
struct PendingLoadState {
    double width = 0;
    double height = 0;
    double scale = 1;
    std::uint8_t format = 255;
    bool has_alpha = false;
    friend bool operator==(const PendingLoadState&, const PendingLoadState&) = default;
};

// A view's last applied container style with its own CSS provider; the provider leaves the
// display when the entry goes.
struct SurfaceStyle {
    ObjectRef provider;
    std::optional<std::string> css;
    double width = 0;
    double height = 0;
    WeakRef view;
    bool custom_container = false;
    std::shared_ptr<const ViewDecoration> decoration;
};

// The item ids and the labels of a navigation menu, as its attach and update steps read them.
using NavMenuKeys = std::vector<std::string>;
struct NavMenuLabels {
    std::uint64_t node = 0;
    std::vector<std::string> texts;
    std::vector<std::optional<std::string>> icons;
};

struct TrackedLabel {
    std::uint64_t node = 0;
    // The last reported selection as byte offsets; none when none was reported.
    std::shared_ptr<std::optional<std::pair<std::uint64_t, std::uint64_t>>> last_selection;
};

struct CoverEntry {
    ObjectRef view;
    std::uint64_t node = 0;
};

struct ListDragSource {
    WidgetKey list = 0;
    std::uint64_t row = 0;
};

using MenuBuilder = std::shared_ptr<const std::function<std::vector<qel_core::menu::MenuItem>()>>;
// Called with the response code of a presentation (3: cancelled).
using PresentationCallback = std::shared_ptr<const std::function<void(std::uint8_t response)>>;

struct ToolkitState {
    ToolkitState();
    ToolkitState(const ToolkitState&) = delete;
    ToolkitState& operator=(const ToolkitState&) = delete;

    /*  1 */ qel_spec::WidgetMap<ButtonContent> button_contents;
    /*  2 */ qel_spec::WidgetMap<qel_spec::Rgba> button_text_colors;
    /*  3 */ qel_spec::WidgetMap<ButtonStyleEntry> button_styles;
    /*  4 */ RefCell<SharedEventSink> event_sink;
    /*  5 */ qel_spec::WidgetMap<bool> focusable_views;
    /*  6 */ qel_spec::WidgetMap<std::shared_ptr<const DrawList>> canvases;
    /*  7 */ Set<std::string> tint_classes;
    /*  8 */ Map<WidgetKey, ObjectRef> context_menus;
    /*  9 */ Map<WidgetKey, std::shared_ptr<NavContainer>> nav_containers;
    /* 10 */ Map<WidgetKey, std::uint64_t> nav_page_nodes;
    /* 11 */ Map<WidgetKey, std::string> nav_page_titles;
    /* 12 */ RefCell<WeakRef> last_active_window;
    /* 13 */ Map<WidgetKey, std::uint8_t> panes;
    /* 14 */ Map<WidgetKey, ObjectRef> nav_page_wrappers;
    /* 15 */ Map<WidgetKey, std::shared_ptr<NavMenuState>> nav_menus;
    /* 16 */ Map<WidgetKey, ChildPosition> child_positions;
    /* 17 */ qel_spec::WidgetMap<std::shared_ptr<ImageState>> image_tints;
    /* 18 */ Map<std::uint64_t, ImageEntry> images;
    /* 19 */ Map<WidgetKey, std::vector<ObjectRef>> nav_menu_rows;
    /* 20 */ Map<WidgetKey, std::vector<std::optional<std::string>>> nav_menu_headings;
    /* 21 */ qel_spec::WidgetMap<bool> container_surfaces;
    /* 22 */ qel_spec::WidgetMap<SurfaceStyle> surface_styles;
    /* 23 */ qel_spec::WidgetMap<std::shared_ptr<InspectorRecord>> inspectors;
    /* 24 */ qel_spec::WidgetMap<std::uint8_t> inspector_panes;
    /* 25 */ qel_spec::WidgetMap<std::shared_ptr<SplitRecord>> splits;
    /* 26 */ qel_spec::WidgetMap<std::uint8_t> split_panes;
    /* 27 */ Map<WidgetKey, std::shared_ptr<ListViewState>> list_views;
    /* 28 */ Map<WidgetKey, std::shared_ptr<TreeViewState>> tree_views;
    /* 29 */ Map<WidgetKey, MenuBuilder> context_menu_builders;
    /* 30 */ qel_spec::WidgetMap<MenuBuilder> button_menus;
    /* 31 */ Set<WidgetKey> context_menu_gestures;
    /* 32 */ Map<WidgetKey, std::uint64_t> list_row_positions;
    /* 33 */ qel_spec::WidgetMap<std::uint64_t> list_cells;
    /* 34 */ Map<WidgetKey, NavMenuKeys> nav_menu_item_ids;
    /* 35 */ Map<WidgetKey, NavMenuLabels> nav_menu_items;
    /* 36 */ Map<WidgetKey, std::shared_ptr<LabelState>> label_styles;
    /* 37 */ Map<std::uint64_t, PresentationCallback> presentation_callbacks;
    /* 38 */ Set<std::uint64_t> open_presentations;
    /* 39 */ RefCell<std::vector<CoverEntry>> cover_stack;
    /* 40 */ qel_spec::WidgetMap<std::uint64_t> cover_nodes;
    /* 41 */ qel_spec::WidgetMap<NoValue> half_height_covers;
    /* 42 */ qel_spec::WidgetMap<NoValue> escape_covers;
    /* 43 */ qel_spec::WidgetMap<TrackedLabel> tracked_labels;
    /* 44 */ RefCell<std::optional<ListDragSource>> list_drag_source;
    /* 45 */ bool scroll_style_installed = false;
    /* 46 */ bool app_active = false;
};

// The calling thread's block, built on first access (`toolkit_state_init`); fatal once the
// thread's teardown began.
ToolkitState& toolkit_state();
bool toolkit_state_alive();

// The on-remove callback of the surface style table: takes the provider off the default display
// (when there is one) and releases the entry.
void remove_surface_provider(SurfaceStyle entry);

// Removes the id's presentation callback and, when there was one, calls it with response 3; then
// takes the id out of the open presentation set.
void cancel_timer(std::uint64_t presentation_id);

// The image table as the core sees it. A store hands back the entry it replaced; dropping that
// releases its objects.
std::optional<ImageEntry> store_image(std::uint64_t id, ImageEntry entry);
void cancel_pending_load(std::uint64_t id);
std::optional<PendingLoadState> pending_load_state(std::uint64_t id);

// The position a view was last placed at, none before its first placement.
std::optional<ChildPosition> child_position(const void* view);

// Covers -----------------------------------------------------------------------------------------

// Places every cover over a main window of `width` by `height`: at x 0 with the full width; a
// half-height cover takes the lower floor(height / 2), any other the whole height. Each cover's
// node is told its new size.
void layout_covers(double width, double height);
// The Escape rule of the main window: true (the key is consumed) when the topmost cover is one
// that Escape dismisses, after telling that cover's node to go back.
bool dismiss_top_cover_on_escape();

}  // namespace qel_toolkit_gtk
