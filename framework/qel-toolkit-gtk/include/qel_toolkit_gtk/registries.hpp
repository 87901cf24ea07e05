#pragma once
// The per-thread registries that live beside `ToolkitState`, each its own value with the same life:
// built on the thread's first access, torn down at thread exit, fatal to reach afterwards.

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "qel_core/toolbar_items.hpp"
#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/widget_map.hpp"

#include "qel_spec/hooks.hpp"

namespace qel_toolkit_gtk {

// Records owned by the views that make them.
struct ViewAnimation;
struct PickerRecord;
struct TextAreaRecord;
struct ListItemState;
struct ControlRecord;
namespace input {
struct ViewInputState;
}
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
};
// The on-remove callback of the header item table.
void remove_header_boxes(HeaderItems items);

// The launcher entry as last sent; all absent until the first update.
struct LauncherProps {
    std::optional<std::int64_t> count;
    std::optional<double> progress;
    std::optional<bool> urgent;
    friend bool operator==(const LauncherProps&, const LauncherProps&) = default;
};

struct CaptureEntry {
    WeakRef window;
    std::shared_ptr<qel_spec::capture::CaptureSlot> slot;
};

struct TreeRowHandler {
    ObjectRef row;
    unsigned long handler_id = 0;
};

qel_spec::WidgetMap<std::shared_ptr<ViewAnimation>>& view_animations();
qel_spec::WidgetMap<WeakRef>& animated_scroll_views();
qel_spec::WidgetMap<std::uint64_t>& scroll_animations();
// The id of the next programmatic scroll animation of this thread.
std::uint64_t next_scroll_animation_id();
qel_spec::WidgetMap<std::monostate>& legacy_event_views();
qel_spec::WidgetMap<double>& spinner_sizes();
qel_spec::WidgetMap<std::shared_ptr<input::ViewInputState>>& input_states();
qel_spec::WidgetMap<std::shared_ptr<PickerRecord>>& pickers();
qel_spec::WidgetMap<std::uint64_t>& picker_nodes();
qel_spec::WidgetMap<HeaderItems>& header_items();
qel_spec::WidgetMap<ObjectRef>& window_toolbars();
qel_spec::WidgetMap<std::shared_ptr<TextAreaRecord>>& text_areas();
RefCell<std::unordered_map<std::uint64_t, std::shared_ptr<ListItemState>>>& list_items();
RefCell<std::unordered_map<std::uint64_t, WeakRef>>& list_items_weak();
RefCell<std::unordered_map<std::uint64_t, CaptureEntry>>& captures();
RefCell<std::unordered_map<std::uint64_t, TreeRowHandler>>& tree_row_handlers();
// The four control tables (search field, combo box, stepper, date and time pickers).
RefCell<std::unordered_map<std::uint64_t, std::shared_ptr<ControlRecord>>>& control_table(std::uint8_t which);
// Needs no teardown: a plain value per thread.
LauncherProps& launcher_state();
RefCell<std::vector<std::shared_ptr<shell::ShellWindow>>>& shell_windows();

}  // namespace qel_toolkit_gtk
