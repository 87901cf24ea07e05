// Pickers. Each keeps a record under its root widget: the option widgets it made and the flag that
// is raised while the backend itself moves the selection, so that only the user's choices are
// reported.

#include "qel_toolkit_gtk/picker.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "qel_pieces/picker.hpp"
#include "qel_spec/hooks.hpp"
#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/builder.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/widget_map.hpp"

namespace qel_toolkit_gtk {

namespace {

using qel_core::AnyValue;
using qel_pieces::inputs::PickerProps;
using qel_pieces::inputs::PickerStyle;
using qel_pieces::inputs::PickerUpdate;

struct PickerRecord {
    std::uint64_t node = 0;
    PickerStyle style = PickerStyle::DropDown;
    // The toggle or check buttons of the button styles, in option order; empty for a drop-down.
    std::vector<ObjectRef> buttons;
    UpdatingFlag updating;
};

qel_spec::WidgetMap<PickerRecord>& picker_records() { return PerThread<qel_spec::WidgetMap<PickerRecord>>::get(); }

bool is_button_style(PickerStyle style) { return style != PickerStyle::DropDown; }

// Gives a button-style picker one button per label, grouped with the first so that choosing one
// releases the others. New labels rename the buttons there are: the options are renamed from inside
// a button's own "toggled" when the choice changes the language, and that button must outlive its
// signal. The buttons no longer needed go, their last reference at idle for the same reason.
void fill_buttons(GtkWidget* box, PickerRecord& record, const std::vector<std::string>& labels) {
    const std::size_t kept = std::min(record.buttons.size(), labels.size());
    for (std::size_t index = 0; index < kept; ++index) {
        GtkWidget* button = record.buttons[index].as<GtkWidget>();
        if (GTK_IS_TOGGLE_BUTTON(button)) {
            gtk_button_set_label(GTK_BUTTON(button), labels[index].c_str());
        } else {
            gtk_check_button_set_label(GTK_CHECK_BUTTON(button), labels[index].c_str());
        }
    }
    if (record.buttons.size() > kept) {
        std::vector<ObjectRef> surplus(
            std::make_move_iterator(record.buttons.begin() + static_cast<std::ptrdiff_t>(kept)),
            std::make_move_iterator(record.buttons.end()));
        record.buttons.resize(kept);
        for (const ObjectRef& button : surplus) gtk_box_remove(GTK_BOX(box), button.as<GtkWidget>());
        add_idle(G_PRIORITY_DEFAULT_IDLE, [held = std::move(surplus)] {});
    }
    GtkWidget* first = record.buttons.empty() ? nullptr : record.buttons.front().as<GtkWidget>();
    for (std::size_t index = kept; index < labels.size(); ++index) {
        const char* label = labels[index].c_str();
        GtkWidget* button = nullptr;
        if (record.style == PickerStyle::Linked) {
            button = gtk_toggle_button_new_with_label(label);
            if (first != nullptr) gtk_toggle_button_set_group(GTK_TOGGLE_BUTTON(button), GTK_TOGGLE_BUTTON(first));
        } else {
            button = gtk_check_button_new_with_label(label);
            if (first != nullptr) gtk_check_button_set_group(GTK_CHECK_BUTTON(button), GTK_CHECK_BUTTON(first));
        }
        if (first == nullptr) first = button;
        connect_guarded<void(GtkWidget*)>(
            button, "toggled", [node = record.node, updating = record.updating, index](GtkWidget* toggled) {
                const bool active = GTK_IS_TOGGLE_BUTTON(toggled)
                                        ? gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggled)) != FALSE
                                        : gtk_check_button_get_active(GTK_CHECK_BUTTON(toggled)) != FALSE;
                if (!active || updating.raised()) return;
                emit_event(node, native_event::select(index));
            });
        gtk_box_append(GTK_BOX(box), button);
        record.buttons.push_back(ObjectRef::retain(button));
    }
}

void set_button(GtkWidget* button, bool active) {
    if (GTK_IS_TOGGLE_BUTTON(button)) {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), active);
    } else {
        gtk_check_button_set_active(GTK_CHECK_BUTTON(button), active);
    }
}

// Moves the selection without reporting it. A negative index, or one past the options, selects
// nothing.
void select_quietly(GtkWidget* view, const PickerRecord& record, std::int64_t index) {
    record.updating.while_raised([&] {
        if (!is_button_style(record.style)) {
            const auto position = index < 0 ? GTK_INVALID_LIST_POSITION : static_cast<guint>(index);
            gtk_drop_down_set_selected(GTK_DROP_DOWN(view), position);
            return;
        }
        const bool in_range = index >= 0 && static_cast<std::uint64_t>(index) < record.buttons.size();
        for (std::size_t i = 0; i < record.buttons.size(); ++i) {
            const bool chosen = in_range && i == static_cast<std::size_t>(index);
            set_button(record.buttons[i].as<GtkWidget>(), chosen);
        }
    });
}

GtkStringList* string_list(const std::vector<std::string>& labels) {
    std::vector<const char*> texts;
    texts.reserve(labels.size() + 1);
    for (const std::string& label : labels) texts.push_back(label.c_str());
    texts.push_back(nullptr);
    return gtk_string_list_new(texts.data());
}

}  // namespace

GtkWidget* build_picker(const AnyValue& props, std::uint64_t node) {
    const auto* picker = props.get_if<PickerProps>();
    if (picker == nullptr) {
        qel_spec::warn_missing_renderer("qel.picker", kToolkitName);
        return placeholder_view("qel.picker");
    }
    PickerRecord record;
    record.node = node;
    record.style = picker->style;
    GtkWidget* view = nullptr;
    if (!is_button_style(picker->style)) {
        // The drop-down takes the list's only reference.
        view = gtk_drop_down_new(G_LIST_MODEL(string_list(picker->labels)), nullptr);
        // The choice is handed on once GTK has returned from making it: what it leads to (a new
        // language renames the options, a new model for the drop-down) would otherwise release the
        // selection GTK is still notifying from.
        connect_guarded<void(GtkDropDown*, GParamSpec*)>(
            view, "notify::selected", [node, updating = record.updating](GtkDropDown* drop_down, GParamSpec*) {
                const guint position = gtk_drop_down_get_selected(drop_down);
                if (updating.raised() || position == GTK_INVALID_LIST_POSITION) return;
                (void)add_idle(G_PRIORITY_DEFAULT, [node, position, weak = WeakRef(GTK_WIDGET(drop_down))] {
                    if (weak.lock()) emit_event(node, native_event::select(position));
                });
            });
    } else if (picker->style == PickerStyle::Linked) {
        view = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        gtk_widget_add_css_class(view, "linked");
    } else {
        view = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    }
    gtk_widget_set_halign(view, GTK_ALIGN_START);
    if (is_button_style(picker->style)) fill_buttons(view, record, picker->labels);
    select_quietly(view, record, picker->selected);
    gtk_widget_set_sensitive(view, picker->enabled);
    picker_records().insert(view, std::move(record));
    return view;
}

namespace {

bool button_active(GtkWidget* button) {
    return GTK_IS_TOGGLE_BUTTON(button) ? gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)) != FALSE
                                        : gtk_check_button_get_active(GTK_CHECK_BUTTON(button)) != FALSE;
}

// The position chosen now, -1 for none.
std::int64_t chosen_position(GtkWidget* view, const PickerRecord& record) {
    if (!is_button_style(record.style)) {
        const guint position = gtk_drop_down_get_selected(GTK_DROP_DOWN(view));
        return position != GTK_INVALID_LIST_POSITION ? static_cast<std::int64_t>(position) : -1;
    }
    std::int64_t chosen = -1;
    for (std::size_t i = 0; i < record.buttons.size(); ++i) {
        if (button_active(record.buttons[i].as<GtkWidget>())) chosen = static_cast<std::int64_t>(i);
    }
    return chosen;
}

// New options keep the chosen position where it still exists.
void replace_labels(GtkWidget* view, PickerRecord& record, const std::vector<std::string>& labels) {
    const std::int64_t chosen = chosen_position(view, record);
    if (!is_button_style(record.style)) {
        record.updating.while_raised([&] {
            ObjectRef list = ObjectRef::adopt(string_list(labels));
            gtk_drop_down_set_model(GTK_DROP_DOWN(view), list.as<GListModel>());
        });
    } else {
        record.updating.while_raised([&] { fill_buttons(view, record, labels); });
    }
    select_quietly(view, record, chosen);
}

}  // namespace

void apply_picker_update(GtkWidget* view, const AnyValue& update) {
    const auto* change = update.get_if<PickerUpdate>();
    if (view == nullptr || change == nullptr) return;
    std::optional<PickerRecord> found = picker_records().get(view);
    if (!found) return;
    PickerRecord& record = *found;
    if (const auto* enabled = std::get_if<PickerUpdate::Enabled>(&change->change)) {
        gtk_widget_set_sensitive(view, enabled->enabled);
    } else if (const auto* selected = std::get_if<PickerUpdate::Selected>(&change->change)) {
        select_quietly(view, record, selected->index);
    } else if (const auto* labels = std::get_if<PickerUpdate::Labels>(&change->change)) {
        replace_labels(view, record, labels->labels);
        picker_records().insert(view, std::move(record));
    }
}

std::optional<std::optional<std::string>> picker_selection_text(GtkWidget* view) {
    if (view == nullptr) return std::nullopt;
    std::optional<PickerRecord> found = picker_records().get(view);
    if (!found) return std::nullopt;
    std::optional<std::string> text;
    if (!is_button_style(found->style)) {
        GObject* item = static_cast<GObject*>(gtk_drop_down_get_selected_item(GTK_DROP_DOWN(view)));
        if (item != nullptr && GTK_IS_STRING_OBJECT(item)) text = gtk_string_object_get_string(GTK_STRING_OBJECT(item));
        return text;
    }
    // The first active option decides, labelled or not.
    for (const ObjectRef& held : found->buttons) {
        GtkWidget* button = held.as<GtkWidget>();
        const char* label = nullptr;
        if (GTK_IS_TOGGLE_BUTTON(button)) {
            if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button))) continue;
            label = gtk_button_get_label(GTK_BUTTON(button));
        } else {
            if (!gtk_check_button_get_active(GTK_CHECK_BUTTON(button))) continue;
            label = gtk_check_button_get_label(GTK_CHECK_BUTTON(button));
        }
        if (label != nullptr) text = label;
        break;
    }
    return text;
}

}  // namespace qel_toolkit_gtk
