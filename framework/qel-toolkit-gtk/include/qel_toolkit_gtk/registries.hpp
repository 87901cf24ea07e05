#pragma once
// The per-thread registries that live beside `ToolkitState`, each its own value with the same life:
// built on the thread's first access, torn down at thread exit, fatal to reach afterwards.

#include "qel_toolkit_gtk/widget_map.hpp"
#include "qel_core/toolbar/items.hpp"
#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"

#include "qel_spec/hooks.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qel_toolkit_gtk {

namespace shell {
struct ShellWindow;
}

// A window's header item boxes; removing the record takes both boxes off the header bar.
struct HeaderItems {
    ObjectRef header_bar;
    ObjectRef start_box;
    ObjectRef end_box;
    std::vector<qel_spec::toolbar::ToolbarItem> items;
    std::shared_ptr<bool> updating = std::make_shared<bool>(false);
    // Each item's widget by item id.
    std::unordered_map<std::string, ObjectRef> widgets;
};
// The on-remove callback of the header item table.
void remove_header_boxes(HeaderItems items);

qel_spec::WidgetMap<double>& spinner_sizes();
qel_spec::WidgetMap<HeaderItems>& header_items();
qel_spec::WidgetMap<ObjectRef>& window_toolbars();
RefCell<std::vector<std::shared_ptr<shell::ShellWindow>>>& shell_windows();

}  // namespace qel_toolkit_gtk
