#pragma once
// The backend's per-thread registries: what it knows about the native widgets it made, keyed by
// the widget's address (never data attached to the GObject).
//
// `ToolkitState` groups the central registries; it is built on a thread's first access
// (`toolkit_state`) and torn down when the thread ends, field by field in declaration order. Every
// per-widget table is a `qel_spec::WidgetMap`, which forgets a widget on the forget broadcast and,
// at the latest, when the widget is finalised. Each registry has its own borrow flag: take the
// borrow, do the map operation, release it before any call that could reach GTK or the core.
//
// Records that belong to the views built elsewhere in the backend (labels, images) are held through
// shared references to their own types.

#include "qel_core/menu/item.hpp"
#include "qel_spec/color.hpp"
#include "qel_spec/platform.hpp"
#include "qel_toolkit_gtk/draw_list.hpp"
#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/widget_map.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace qel_toolkit_gtk {

// Records owned by the views that make them.
struct ImageState;
struct LabelState;
struct ViewDecoration;

template <class K, class V>
using Map = RefCell<std::unordered_map<K, V>>;
template <class K>
using Set = RefCell<std::unordered_set<K>>;
using NoValue = std::monostate;

// The position x, y a view was last placed at inside its container.
struct ChildPosition {
    float x = 0;
    float y = 0;
    friend bool operator==(const ChildPosition&, const ChildPosition&) = default;
};

// A decoded, encoded or rendered image kept for the core under its id.
struct ImageEntry {
    ObjectRef pixbuf;   // may be empty
    ObjectRef texture;  // may be empty while a pixbuf holds the pixels (made from it when asked)
    double width = 0;
    double height = 0;
    double scale = 1;
    qel_spec::ImageFormat format = qel_spec::ImageFormat::Unknown;
    bool has_alpha = false;
};

// The fields of an image entry the core may read back.
struct PendingLoadState {
    double width = 0;
    double height = 0;
    double scale = 1;
    qel_spec::ImageFormat format = qel_spec::ImageFormat::Unknown;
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

struct TrackedLabel {
    std::uint64_t node = 0;
    // The last reported selection as byte offsets; none when none was reported.
    std::shared_ptr<std::optional<std::pair<std::uint64_t, std::uint64_t>>> last_selection;
};

struct CoverEntry {
    ObjectRef view;
    std::uint64_t node = 0;
};

using MenuBuilder = std::shared_ptr<const std::function<std::vector<qel_core::menu::MenuItem>()>>;
// Called with the response code of a presentation (3: cancelled).
using PresentationCallback = std::shared_ptr<const std::function<void(std::uint8_t response)>>;

struct ToolkitState {
    ToolkitState();
    ToolkitState(const ToolkitState&) = delete;
    ToolkitState& operator=(const ToolkitState&) = delete;

    RefCell<SharedEventSink> event_sink;
    qel_spec::WidgetMap<std::shared_ptr<const DrawList>> canvases;
    RefCell<WeakRef> last_active_window;
    qel_spec::WidgetMap<ChildPosition> child_positions;
    qel_spec::WidgetMap<std::shared_ptr<ImageState>> image_tints;
    Map<std::uint64_t, ImageEntry> images;
    // Counts the changes of `images`: a canvas whose list is unchanged still draws again after one,
    // as a picture it names may have come or gone.
    std::uint64_t images_changed = 0;
    qel_spec::WidgetMap<SurfaceStyle> surface_styles;
    qel_spec::WidgetMap<MenuBuilder> button_menus;
    qel_spec::WidgetMap<std::shared_ptr<LabelState>> label_styles;
    Map<std::uint64_t, PresentationCallback> presentation_callbacks;
    Set<std::uint64_t> open_presentations;
    RefCell<std::vector<CoverEntry>> cover_stack;
    qel_spec::WidgetMap<NoValue> half_height_covers;
    qel_spec::WidgetMap<NoValue> escape_covers;
    qel_spec::WidgetMap<TrackedLabel> tracked_labels;
    bool app_active = false;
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
