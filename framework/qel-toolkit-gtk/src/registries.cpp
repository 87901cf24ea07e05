#include "qel_toolkit_gtk/registries.hpp"

#include <adwaita.h>

namespace qel_toolkit_gtk {

namespace {

template <class V>
struct Table {
    qel_spec::WidgetMap<V> map;
};

struct SpinnerTag;
struct WindowToolbarTag;

struct HeaderItemTable {
    qel_spec::WidgetMap<HeaderItems> map = qel_spec::WidgetMap<HeaderItems>::create(
        std::make_shared<const std::function<void(HeaderItems)>>(&remove_header_boxes));
};

struct ShellWindowList {
    RefCell<std::vector<std::shared_ptr<shell::ShellWindow>>> windows;
};

template <class V, class Tag>
qel_spec::WidgetMap<V>& widget_table() {
    return PerThread<Table<V>, Tag>::get().map;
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

qel_spec::WidgetMap<double>& spinner_sizes() { return widget_table<double, SpinnerTag>(); }
qel_spec::WidgetMap<HeaderItems>& header_items() { return PerThread<HeaderItemTable>::get().map; }
qel_spec::WidgetMap<ObjectRef>& window_toolbars() { return widget_table<ObjectRef, WindowToolbarTag>(); }

RefCell<std::vector<std::shared_ptr<shell::ShellWindow>>>& shell_windows() {
    return PerThread<ShellWindowList>::get().windows;
}

}  // namespace qel_toolkit_gtk
