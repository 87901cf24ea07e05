#include "qel_toolkit_gtk/registries.hpp"

#include <adwaita.h>

namespace qel_toolkit_gtk {

namespace {

template <class V>
struct Table {
    qel_spec::WidgetMap<V> map;
};
template <class K, class V>
struct PlainTable {
    RefCell<std::unordered_map<K, V>> map;
};

struct AnimationTag;
struct ScrollViewTag;
struct ScrollIdTag;
struct LegacyTag;
struct SpinnerTag;
struct InputTag;
struct PickerTag;
struct PickerNodeTag;
struct WindowToolbarTag;
struct TextAreaTag;
struct ListItemTag;
struct ListItemWeakTag;
struct CaptureTag;
struct TreeRowTag;
template <std::uint8_t N>
struct ControlTag;

struct HeaderItemTable {
    qel_spec::WidgetMap<HeaderItems> map = qel_spec::WidgetMap<HeaderItems>::create(
        std::make_shared<const std::function<void(HeaderItems)>>(&remove_header_boxes));
};

struct ScrollCounter {
    std::uint64_t next = 1;
};

struct ShellWindowList {
    RefCell<std::vector<std::shared_ptr<shell::ShellWindow>>> windows;
};

template <class V, class Tag>
qel_spec::WidgetMap<V>& widget_table() {
    return PerThread<Table<V>, Tag>::get().map;
}
template <class K, class V, class Tag>
RefCell<std::unordered_map<K, V>>& plain_table() {
    return PerThread<PlainTable<K, V>, Tag>::get().map;
}

}  // namespace

void remove_header_boxes(HeaderItems items) {
    if (!items.header_bar) return;
    auto* bar = items.header_bar.as<AdwHeaderBar>();
    for (const ObjectRef& box : {items.start_box, items.end_box}) {
        if (box && gtk_widget_get_parent(box.as<GtkWidget>()) != nullptr) {
            adw_header_bar_remove(bar, box.as<GtkWidget>());
        }
    }
}

qel_spec::WidgetMap<std::shared_ptr<ViewAnimation>>& view_animations() {
    return widget_table<std::shared_ptr<ViewAnimation>, AnimationTag>();
}
qel_spec::WidgetMap<WeakRef>& animated_scroll_views() { return widget_table<WeakRef, ScrollViewTag>(); }
qel_spec::WidgetMap<std::uint64_t>& scroll_animations() { return widget_table<std::uint64_t, ScrollIdTag>(); }
std::uint64_t next_scroll_animation_id() { return PerThread<ScrollCounter>::get().next++; }
qel_spec::WidgetMap<std::monostate>& legacy_event_views() { return widget_table<std::monostate, LegacyTag>(); }
qel_spec::WidgetMap<double>& spinner_sizes() { return widget_table<double, SpinnerTag>(); }
qel_spec::WidgetMap<std::shared_ptr<input::ViewInputState>>& input_states() {
    return widget_table<std::shared_ptr<input::ViewInputState>, InputTag>();
}
qel_spec::WidgetMap<std::shared_ptr<PickerRecord>>& pickers() {
    return widget_table<std::shared_ptr<PickerRecord>, PickerTag>();
}
qel_spec::WidgetMap<std::uint64_t>& picker_nodes() { return widget_table<std::uint64_t, PickerNodeTag>(); }
qel_spec::WidgetMap<HeaderItems>& header_items() { return PerThread<HeaderItemTable>::get().map; }
qel_spec::WidgetMap<ObjectRef>& window_toolbars() { return widget_table<ObjectRef, WindowToolbarTag>(); }
qel_spec::WidgetMap<std::shared_ptr<TextAreaRecord>>& text_areas() {
    return widget_table<std::shared_ptr<TextAreaRecord>, TextAreaTag>();
}
RefCell<std::unordered_map<std::uint64_t, std::shared_ptr<ListItemState>>>& list_items() {
    return plain_table<std::uint64_t, std::shared_ptr<ListItemState>, ListItemTag>();
}
RefCell<std::unordered_map<std::uint64_t, WeakRef>>& list_items_weak() {
    return plain_table<std::uint64_t, WeakRef, ListItemWeakTag>();
}
RefCell<std::unordered_map<std::uint64_t, CaptureEntry>>& captures() {
    return plain_table<std::uint64_t, CaptureEntry, CaptureTag>();
}
RefCell<std::unordered_map<std::uint64_t, TreeRowHandler>>& tree_row_handlers() {
    return plain_table<std::uint64_t, TreeRowHandler, TreeRowTag>();
}
RefCell<std::unordered_map<std::uint64_t, std::shared_ptr<ControlRecord>>>& control_table(std::uint8_t which) {
    using Value = std::shared_ptr<ControlRecord>;
    switch (which) {
        case 0:
            return plain_table<std::uint64_t, Value, ControlTag<0>>();
        case 1:
            return plain_table<std::uint64_t, Value, ControlTag<1>>();
        case 2:
            return plain_table<std::uint64_t, Value, ControlTag<2>>();
        default:
            return plain_table<std::uint64_t, Value, ControlTag<3>>();
    }
}

LauncherProps& launcher_state() {
    static thread_local LauncherProps props;
    return props;
}

RefCell<std::vector<std::shared_ptr<shell::ShellWindow>>>& shell_windows() {
    return PerThread<ShellWindowList>::get().windows;
}

}  // namespace qel_toolkit_gtk
