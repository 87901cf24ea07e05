// Pickers. Each keeps a record under its root widget: the option widgets it made and the flag that
// is raised while the backend itself moves the selection, so that only the user's choices are
// reported. New labels rename the options a picker has rather than making new ones: a new language
// renames every picker's options, often from inside the user's own choice.

#include "qel_toolkit_gtk/picker.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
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

// One option of a drop-down: a label that can change in place. The drop-down's list keeps its rows,
// and the row the keyboard is on, only while its items stay the same objects: with a list made anew
// the next opening has no keyboard row, Home is lost and the first arrow key only enters the list,
// so the pick lands a row short of where the user moved, or the keys miss the list altogether.
struct QelPickerOption {
    GObject parent;
    char* label;
};
struct QelPickerOptionClass {
    GObjectClass parent_class;
};

enum : guint { kOptionLabelProperty = 1 };
GObjectClass* option_parent_class = nullptr;
GParamSpec* option_label_spec = nullptr;

void option_finalize(GObject* object) {
    g_free(reinterpret_cast<QelPickerOption*>(object)->label);
    option_parent_class->finalize(object);
}

void option_get_property(GObject* object, guint id, GValue* value, GParamSpec* spec) {
    if (id != kOptionLabelProperty) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
        return;
    }
    g_value_set_string(value, reinterpret_cast<QelPickerOption*>(object)->label);
}

GType option_type();

// Renames the option; the rows showing it follow through the label's notification.
void set_option_label(gpointer object, const char* label) {
    auto* option = static_cast<QelPickerOption*>(G_TYPE_CHECK_INSTANCE_CAST(object, option_type(), QelPickerOption));
    if (option->label != nullptr && std::strcmp(option->label, label) == 0) return;
    g_free(option->label);
    option->label = g_strdup(label);
    g_object_notify_by_pspec(G_OBJECT(option), option_label_spec);
}

void option_set_property(GObject* object, guint id, const GValue* value, GParamSpec* spec) {
    if (id != kOptionLabelProperty) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
        return;
    }
    const char* label = g_value_get_string(value);
    set_option_label(object, label != nullptr ? label : "");
}

GType option_type() {
    static const GType type = g_type_register_static_simple(
        G_TYPE_OBJECT, g_intern_static_string("QelPickerOption"), sizeof(QelPickerOptionClass),
        [](gpointer klass, gpointer) {
            option_parent_class = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
            auto* object_class = G_OBJECT_CLASS(klass);
            object_class->finalize = option_finalize;
            object_class->get_property = option_get_property;
            object_class->set_property = option_set_property;
            option_label_spec = g_param_spec_string(
                "label", nullptr, nullptr, "",
                static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_EXPLICIT_NOTIFY | G_PARAM_STATIC_STRINGS));
            g_object_class_install_property(object_class, kOptionLabelProperty, option_label_spec);
        },
        sizeof(QelPickerOption), nullptr, GTypeFlags(0));
    return type;
}

const char* option_label(gpointer item) {
    if (item == nullptr || !G_TYPE_CHECK_INSTANCE_TYPE(item, option_type())) return nullptr;
    return static_cast<QelPickerOption*>(item)->label;
}

// Gives the list one option per label: the options there are renamed, surplus ones leave from the
// end and new ones join there.
void fill_options(GListStore* options, const std::vector<std::string>& labels) {
    const guint count = g_list_model_get_n_items(G_LIST_MODEL(options));
    const guint wanted = static_cast<guint>(labels.size());
    for (guint index = 0; index < std::min(count, wanted); ++index) {
        ObjectRef option = ObjectRef::adopt(g_list_model_get_item(G_LIST_MODEL(options), index));
        set_option_label(option.get(), labels[index].c_str());
    }
    if (count > wanted) g_list_store_splice(options, wanted, count - wanted, nullptr, 0);
    for (guint index = count; index < wanted; ++index) {
        ObjectRef option = ObjectRef::adopt(g_object_new(option_type(), "label", labels[index].c_str(), nullptr));
        g_list_store_append(options, option.get());
    }
}

// A row's label follows its option's: the binding lives while the row shows that option.
constexpr const char* kRowBinding = "qel-picker-row-binding";
// The list's rows mark the chosen option, as the toolkit's own drop-down rows do.
constexpr const char* kRowMark = "qel-picker-row-mark";

GtkWidget* row_label(GtkListItem* row) {
    GtkWidget* child = gtk_list_item_get_child(row);
    if (child == nullptr) return nullptr;
    return GTK_IS_LABEL(child) ? child : gtk_widget_get_first_child(child);
}

void bind_row_label(GtkListItem* row) {
    GtkWidget* label = row_label(row);
    gpointer option = gtk_list_item_get_item(row);
    if (label == nullptr || option == nullptr) return;
    GBinding* binding = g_object_bind_property(option, "label", label, "label", G_BINDING_SYNC_CREATE);
    g_object_set_data_full(G_OBJECT(row), kRowBinding, g_object_ref(binding), g_object_unref);
}

void unbind_row_label(GtkListItem* row) {
    auto* binding = static_cast<GBinding*>(g_object_steal_data(G_OBJECT(row), kRowBinding));
    if (binding == nullptr) return;
    g_binding_unbind(binding);
    g_object_unref(binding);
}

GtkWidget* new_row_label() {
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
    return label;
}

void show_mark(GtkDropDown* drop_down, GtkListItem* row) {
    GtkWidget* box = gtk_list_item_get_child(row);
    GtkWidget* mark = box != nullptr ? gtk_widget_get_last_child(box) : nullptr;
    if (mark == nullptr) return;
    const bool chosen = gtk_list_item_get_item(row) != nullptr &&
                        gtk_drop_down_get_selected_item(drop_down) == gtk_list_item_get_item(row);
    gtk_widget_set_opacity(mark, chosen ? 1.0 : 0.0);
}

// The factory of the chosen option shown in the drop-down's button: its label only.
GtkListItemFactory* shown_option_factory() {
    GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
    connect_guarded<void(GtkListItemFactory*, GObject*)>(factory, "setup", [](GtkListItemFactory*, GObject* row) {
        gtk_list_item_set_child(GTK_LIST_ITEM(row), new_row_label());
    });
    connect_guarded<void(GtkListItemFactory*, GObject*)>(
        factory, "bind", [](GtkListItemFactory*, GObject* row) { bind_row_label(GTK_LIST_ITEM(row)); });
    connect_guarded<void(GtkListItemFactory*, GObject*)>(
        factory, "unbind", [](GtkListItemFactory*, GObject* row) { unbind_row_label(GTK_LIST_ITEM(row)); });
    return factory;
}

// The factory of the open list's rows: the label and a check mark on the chosen option.
GtkListItemFactory* listed_option_factory(GtkDropDown* drop_down) {
    GtkListItemFactory* factory = gtk_signal_list_item_factory_new();
    connect_guarded<void(GtkListItemFactory*, GObject*)>(factory, "setup", [](GtkListItemFactory*, GObject* row) {
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        gtk_box_append(GTK_BOX(box), new_row_label());
        GtkWidget* mark = GTK_WIDGET(g_object_new(GTK_TYPE_IMAGE, "icon-name", "object-select-symbolic",
                                                  "accessible-role", GTK_ACCESSIBLE_ROLE_NONE, nullptr));
        gtk_box_append(GTK_BOX(box), mark);
        gtk_list_item_set_child(GTK_LIST_ITEM(row), box);
    });
    // The factory goes with its drop-down; a row unbound while the drop-down itself goes finds the
    // handler gone with it.
    connect_guarded<void(GtkListItemFactory*, GObject*)>(
        factory, "bind", [weak = WeakRef(drop_down)](GtkListItemFactory*, GObject* object) {
            ObjectRef chooser = weak.lock();
            if (!chooser) return;
            GtkListItem* row = GTK_LIST_ITEM(object);
            bind_row_label(row);
            const gulong mark = connect_guarded<void(GtkDropDown*, GParamSpec*)>(
                chooser.get(), "notify::selected-item", [weak_row = WeakRef(row)](GtkDropDown* drop_down, GParamSpec*) {
                    if (ObjectRef shown = weak_row.lock()) show_mark(drop_down, shown.as<GtkListItem>());
                });
            g_object_set_data(object, kRowMark, reinterpret_cast<gpointer>(static_cast<std::uintptr_t>(mark)));
            show_mark(chooser.as<GtkDropDown>(), row);
        });
    connect_guarded<void(GtkListItemFactory*, GObject*)>(
        factory, "unbind", [weak = WeakRef(drop_down)](GtkListItemFactory*, GObject* object) {
            unbind_row_label(GTK_LIST_ITEM(object));
            const auto mark =
                static_cast<gulong>(reinterpret_cast<std::uintptr_t>(g_object_steal_data(object, kRowMark)));
            if (ObjectRef chooser = weak.lock(); chooser && mark != 0) g_signal_handler_disconnect(chooser.get(), mark);
        });
    return factory;
}

GtkWidget* new_drop_down(const std::vector<std::string>& labels) {
    // The factories come first: the toolkit's own would meet options it cannot read.
    GtkWidget* view = gtk_drop_down_new(nullptr, nullptr);
    auto* drop_down = GTK_DROP_DOWN(view);
    ObjectRef shown = ObjectRef::adopt(shown_option_factory());
    ObjectRef listed = ObjectRef::adopt(listed_option_factory(drop_down));
    gtk_drop_down_set_factory(drop_down, shown.as<GtkListItemFactory>());
    gtk_drop_down_set_list_factory(drop_down, listed.as<GtkListItemFactory>());
    ObjectRef options = ObjectRef::adopt(g_list_store_new(option_type()));
    fill_options(options.as<GListStore>(), labels);
    gtk_drop_down_set_model(drop_down, options.as<GListModel>());
    return view;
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
        view = new_drop_down(picker->labels);
        // The choice is handed on once GTK has returned from making it: what it leads to (a new
        // language, a page built anew) would otherwise change the drop-down GTK is still notifying
        // from.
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
        record.updating.while_raised(
            [&] { fill_options(G_LIST_STORE(gtk_drop_down_get_model(GTK_DROP_DOWN(view))), labels); });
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
        if (const char* label = option_label(gtk_drop_down_get_selected_item(GTK_DROP_DOWN(view)))) text = label;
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
