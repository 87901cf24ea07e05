// The registered controls. Every control keeps a record under its root widget so that updates can
// reach its inner widgets; the record's suppress flag is raised while the backend itself changes
// the control, and the control's handlers report nothing then.

#include "qel_toolkit_gtk/controls.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "qel/panic.hpp"
#include "qel_pieces/search.hpp"
#include "qel_spec/color.hpp"
#include "qel_spec/dates.hpp"
#include "qel_spec/text.hpp"
#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/widget_map.hpp"

namespace qel_toolkit_gtk::controls {

namespace {

using qel_core::AnyValue;

struct SearchRecord {
    ObjectRef entry;
    UpdatingFlag suppress;
};
struct ComboRecord {
    ObjectRef combo;
    ObjectRef entry;
    UpdatingFlag suppress;
};
struct DateRecord {
    ObjectRef calendar;
    ObjectRef button;
    UpdatingFlag suppress;
};
struct TimeRecord {
    ObjectRef hour;
    ObjectRef minute;
    ObjectRef second;
    UpdatingFlag suppress;
};

struct ControlRegistries {
    qel_spec::WidgetMap<SearchRecord> search_fields;
    qel_spec::WidgetMap<ComboRecord> combo_boxes;
    qel_spec::WidgetMap<UpdatingFlag> steppers;
    qel_spec::WidgetMap<DateRecord> date_pickers;
    qel_spec::WidgetMap<TimeRecord> time_pickers;
    qel_spec::WidgetMap<UpdatingFlag> color_pickers;
};

ControlRegistries& control_registries() { return PerThread<ControlRegistries>::get(); }

template <class Props>
const Props& expect_props(const AnyValue& props, const char* name) {
    const Props* recognised = props.get_if<Props>();
    if (recognised == nullptr) qel::panic(std::string("qel renderer: props are not ") + name);
    return *recognised;
}

std::pair<double, double> natural_size(GtkWidget* widget) {
    int width = 0;
    int height = 0;
    gtk_widget_measure(widget, GTK_ORIENTATION_HORIZONTAL, -1, nullptr, &width, nullptr, nullptr);
    gtk_widget_measure(widget, GTK_ORIENTATION_VERTICAL, -1, nullptr, &height, nullptr, nullptr);
    return {static_cast<double>(width), static_cast<double>(height)};
}

std::optional<std::pair<double, double>> measure_text_control(GtkToolkit&, GtkWidget* widget,
                                                              qel_spec::SizeProposal proposal) {
    auto [width, height] = natural_size(widget);
    return std::pair{std::fmax(proposal.width.value_or(width), 120.0), std::fmax(height, 24.0)};
}

// Sets the editable's text under the flag, unless it shows exactly that already.
void set_text_quietly(GtkEditable* editable, const UpdatingFlag& suppress, const std::string& text) {
    if (text == gtk_editable_get_text(editable)) return;
    suppress.while_raised([&] { gtk_editable_set_text(editable, text.c_str()); });
}

// Search field ------------------------------------------------------------------------------------

GtkWidget* create_search(GtkToolkit&, const AnyValue& props, std::uint64_t node) {
    const auto& search = expect_props<qel_pieces::nav::SearchProps>(props, "SearchProps");
    GtkWidget* entry = gtk_search_entry_new();
    if (!search.placeholder.empty()) g_object_set(entry, "placeholder-text", search.placeholder.c_str(), nullptr);
    if (!search.text.empty()) gtk_editable_set_text(GTK_EDITABLE(entry), search.text.c_str());
    SearchRecord record{ObjectRef::retain(entry), UpdatingFlag()};
    connect_guarded<void(GtkSearchEntry*)>(
        entry, "search-changed", [suppress = record.suppress, node](GtkSearchEntry* changed) {
            if (suppress.raised()) return;
            emit_event(node, native_event::text_changed(gtk_editable_get_text(GTK_EDITABLE(changed))));
        });
    control_registries().search_fields.insert(entry, std::move(record));
    return entry;
}

void update_search(GtkToolkit&, GtkWidget* widget, const AnyValue& value) {
    const auto* text = value.get_if<std::string>();
    if (text == nullptr) return;
    std::optional<SearchRecord> record = control_registries().search_fields.get(widget);
    if (record) set_text_quietly(record->entry.as<GtkEditable>(), record->suppress, *text);
}

void unmount_search(GtkToolkit&, GtkWidget* widget) { (void)control_registries().search_fields.remove(widget); }

// Combo box ---------------------------------------------------------------------------------------

GtkWidget* create_combo(GtkToolkit&, const AnyValue& props, std::uint64_t node) {
    const auto& combo_props = expect_props<ComboProps>(props, "ComboProps");
    GtkWidget* combo = gtk_combo_box_text_new_with_entry();
    for (const std::string& option : combo_props.options)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), option.c_str());
    GtkWidget* entry = gtk_combo_box_get_child(GTK_COMBO_BOX(combo));
    if (entry == nullptr || !GTK_IS_ENTRY(entry)) return combo;
    if (!combo_props.placeholder.empty())
        gtk_entry_set_placeholder_text(GTK_ENTRY(entry), combo_props.placeholder.c_str());
    if (!combo_props.text.empty()) gtk_editable_set_text(GTK_EDITABLE(entry), combo_props.text.c_str());
    ComboRecord record{ObjectRef::retain(combo), ObjectRef::retain(entry), UpdatingFlag()};
    connect_guarded<void(GtkEditable*)>(entry, "changed", [suppress = record.suppress, node](GtkEditable* changed) {
        if (suppress.raised()) return;
        emit_event(node, native_event::text_changed(gtk_editable_get_text(changed)));
    });
    control_registries().combo_boxes.insert(combo, std::move(record));
    return combo;
}

void update_combo(GtkToolkit&, GtkWidget* widget, const AnyValue& value) {
    std::optional<ComboRecord> record = control_registries().combo_boxes.get(widget);
    if (!record) return;
    auto* entry = record->entry.as<GtkEditable>();
    if (const auto* text = value.get_if<std::string>()) {
        set_text_quietly(entry, record->suppress, *text);
    } else if (const auto* options = value.get_if<ComboOptions>()) {
        // The user's text survives a change of options, and nobody hears about it.
        const std::string kept = gtk_editable_get_text(entry);
        record->suppress.while_raised([&] {
            auto* combo = record->combo.as<GtkComboBoxText>();
            gtk_combo_box_text_remove_all(combo);
            for (const std::string& option : options->options) gtk_combo_box_text_append_text(combo, option.c_str());
            if (kept != gtk_editable_get_text(entry)) gtk_editable_set_text(entry, kept.c_str());
        });
    }
}

void unmount_combo(GtkToolkit&, GtkWidget* widget) { (void)control_registries().combo_boxes.remove(widget); }

// Stepper -----------------------------------------------------------------------------------------

GtkWidget* create_stepper(GtkToolkit&, const AnyValue& props, std::uint64_t node) {
    const auto& stepper = expect_props<StepperProps>(props, "StepperProps");
    GtkWidget* spin =
        gtk_spin_button_new_with_range(stepper.minimum, stepper.maximum, stepper.step > 0 ? stepper.step : 1.0);
    gtk_spin_button_set_digits(GTK_SPIN_BUTTON(spin), stepper.digits);
    UpdatingFlag suppress;
    suppress.while_raised([&] { gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), stepper.value); });
    connect_guarded<void(GtkSpinButton*)>(spin, "value-changed", [suppress, node](GtkSpinButton* changed) {
        if (suppress.raised()) return;
        emit_event(node, named_event("stepper:value", qel_spec::shortest_decimal(gtk_spin_button_get_value(changed))));
    });
    control_registries().steppers.insert(spin, suppress);
    return spin;
}

void update_stepper(GtkToolkit&, GtkWidget* widget, const AnyValue& value) {
    const auto* number = value.get_if<double>();
    if (number == nullptr || !GTK_IS_SPIN_BUTTON(widget)) return;
    std::optional<UpdatingFlag> suppress = control_registries().steppers.get(widget);
    if (suppress) suppress->while_raised([&] { gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget), *number); });
}

std::optional<std::pair<double, double>> measure_stepper(GtkToolkit&, GtkWidget* widget, qel_spec::SizeProposal) {
    auto [width, height] = natural_size(widget);
    return std::pair{std::fmax(width, 96.0), std::fmax(height, 24.0)};
}

void unmount_stepper(GtkToolkit&, GtkWidget* widget) { (void)control_registries().steppers.remove(widget); }

// Date picker -------------------------------------------------------------------------------------

qel::GDateTimeHandle local_midnight(std::int32_t year, std::uint8_t month, std::uint8_t day) {
    return qel::GDateTimeHandle(g_date_time_new_local(year, month, day, 0, 0, 0));
}

std::string date_label(std::int32_t year, std::uint8_t month, std::uint8_t day) {
    if (qel::GDateTimeHandle when = local_midnight(year, month, day)) {
        if (qel::GMemory<gchar> text{g_date_time_format(when.get(), "%x")}) return text.get();
    }
    if (auto date = qel_spec::Date::new_date(year, month, day)) return date->fmt();
    return {};
}

std::optional<qel_spec::Date> calendar_date(GtkCalendar* calendar) {
    qel::GDateTimeHandle owned(gtk_calendar_get_date(calendar));
    GDateTime* when = owned.get();
    if (when == nullptr) return std::nullopt;
    return qel_spec::Date::new_date(g_date_time_get_year(when), static_cast<std::uint8_t>(g_date_time_get_month(when)),
                                    static_cast<std::uint8_t>(g_date_time_get_day_of_month(when)));
}

void select_date(GtkCalendar* calendar, const UpdatingFlag& suppress, std::int32_t year, std::uint8_t month,
                 std::uint8_t day) {
    qel::GDateTimeHandle when = local_midnight(year, month, day);
    if (!when) return;
    suppress.while_raised([&] { gtk_calendar_select_day(calendar, when.get()); });
}

GtkWidget* create_date(GtkToolkit&, const AnyValue& props, std::uint64_t node) {
    const auto& date = expect_props<DateProps>(props, "DateProps");
    DateRecord record;
    GtkWidget* calendar = gtk_calendar_new();
    record.calendar = ObjectRef::retain(calendar);
    select_date(GTK_CALENDAR(calendar), record.suppress, date.year, date.month, date.day);
    connect_guarded<void(GtkCalendar*)>(calendar, "day-selected",
                                        [suppress = record.suppress, node](GtkCalendar* changed) {
                                            if (suppress.raised()) return;
                                            if (auto picked = calendar_date(changed))
                                                emit_event(node, named_event("datepicker:value", picked->fmt()));
                                        });
    GtkWidget* control = calendar;
    if (date.style != DateStyle::Calendar) {
        GtkWidget* button = gtk_menu_button_new();
        gtk_menu_button_set_label(GTK_MENU_BUTTON(button), date_label(date.year, date.month, date.day).c_str());
        GtkWidget* popover = gtk_popover_new();
        gtk_popover_set_child(GTK_POPOVER(popover), calendar);
        gtk_menu_button_set_popover(GTK_MENU_BUTTON(button), popover);
        record.button = ObjectRef::retain(button);
        // Relabels for the backend's own selections too.
        connect_guarded<void(GtkCalendar*)>(calendar, "day-selected", [weak = WeakRef(button)](GtkCalendar* changed) {
            ObjectRef live = weak.lock();
            auto picked = calendar_date(changed);
            if (live && picked)
                gtk_menu_button_set_label(live.as<GtkMenuButton>(),
                                          date_label(picked->year(), picked->month(), picked->date()).c_str());
        });
        control = button;
    }
    control_registries().date_pickers.insert(control, std::move(record));
    return control;
}

void update_date(GtkToolkit&, GtkWidget* widget, const AnyValue& value) {
    const auto* date = value.get_if<qel_spec::Date>();
    if (date == nullptr) return;
    std::optional<DateRecord> record = control_registries().date_pickers.get(widget);
    if (!record) return;
    auto* calendar = record->calendar.as<GtkCalendar>();
    if (calendar_date(calendar) != *date)
        select_date(calendar, record->suppress, date->year(), date->month(), date->date());
    if (record->button)
        gtk_menu_button_set_label(record->button.as<GtkMenuButton>(),
                                  date_label(date->year(), date->month(), date->date()).c_str());
}

std::optional<std::pair<double, double>> measure_date_time(GtkToolkit&, GtkWidget* widget, qel_spec::SizeProposal) {
    auto [width, height] = natural_size(widget);
    return std::pair{std::fmax(width, 60.0), std::fmax(height, 22.0)};
}

void unmount_date(GtkToolkit&, GtkWidget* widget) { (void)control_registries().date_pickers.remove(widget); }

// Time picker -------------------------------------------------------------------------------------

GtkWidget* time_spin(double maximum, double value) {
    GtkWidget* spin = gtk_spin_button_new_with_range(0, maximum, 1);
    gtk_spin_button_set_wrap(GTK_SPIN_BUTTON(spin), TRUE);
    gtk_orientable_set_orientation(GTK_ORIENTABLE(spin), GTK_ORIENTATION_VERTICAL);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), value);
    return spin;
}

int spin_int(const ObjectRef& spin) {
    return spin ? static_cast<int>(gtk_spin_button_get_value(spin.as<GtkSpinButton>())) : 0;
}

GtkWidget* create_time(GtkToolkit&, const AnyValue& props, std::uint64_t node) {
    const auto& time = expect_props<TimeProps>(props, "TimeProps");
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_add_css_class(box, "linked");
    gtk_widget_set_halign(box, GTK_ALIGN_START);
    TimeRecord record;
    GtkWidget* hour = time_spin(23, time.hour);
    GtkWidget* minute = time_spin(59, time.minute);
    gtk_box_append(GTK_BOX(box), hour);
    gtk_box_append(GTK_BOX(box), gtk_label_new(":"));
    gtk_box_append(GTK_BOX(box), minute);
    record.hour = ObjectRef::retain(hour);
    record.minute = ObjectRef::retain(minute);
    if (time.seconds_shown) {
        GtkWidget* second = time_spin(59, time.second);
        gtk_box_append(GTK_BOX(box), gtk_label_new(":"));
        gtk_box_append(GTK_BOX(box), second);
        record.second = ObjectRef::retain(second);
    }
    for (const ObjectRef& spin : {record.hour, record.minute, record.second}) {
        if (!spin) continue;
        connect_guarded<void(GtkSpinButton*)>(
            spin.get(), "value-changed", [suppress = record.suppress, weak = WeakRef(box), node](GtkSpinButton*) {
                if (suppress.raised()) return;
                ObjectRef live = weak.lock();
                if (!live) return;
                std::optional<TimeRecord> current = control_registries().time_pickers.get(live.get());
                if (!current) return;
                const int total =
                    spin_int(current->hour) * 3600 + spin_int(current->minute) * 60 + spin_int(current->second);
                emit_event(node, named_event("timepicker:value", qel_spec::clock_time(total).fmt()));
            });
    }
    control_registries().time_pickers.insert(box, std::move(record));
    return box;
}

void update_time(GtkToolkit&, GtkWidget* widget, const AnyValue& value) {
    const auto* time = value.get_if<qel_spec::Time>();
    if (time == nullptr) return;
    std::optional<TimeRecord> record = control_registries().time_pickers.get(widget);
    if (!record) return;
    record->suppress.while_raised([&] {
        gtk_spin_button_set_value(record->hour.as<GtkSpinButton>(), time->hour);
        gtk_spin_button_set_value(record->minute.as<GtkSpinButton>(), time->minute);
        if (record->second) gtk_spin_button_set_value(record->second.as<GtkSpinButton>(), time->second);
    });
}

void unmount_time(GtkToolkit&, GtkWidget* widget) { (void)control_registries().time_pickers.remove(widget); }

// Colour picker -----------------------------------------------------------------------------------

void set_button_color(GtkWidget* button, const UpdatingFlag& suppress, double red, double green, double blue,
                      double alpha) {
    const GdkRGBA rgba{static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                       static_cast<float>(alpha)};
    suppress.while_raised([&] { gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(button), &rgba); });
}

GtkWidget* create_color(GtkToolkit&, const AnyValue& props, std::uint64_t node) {
    const auto& color = expect_props<ColorProps>(props, "ColorProps");
    GtkWidget* button = gtk_color_button_new();
    gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(button), color.with_alpha);
    if (!color.title.empty()) gtk_color_button_set_title(GTK_COLOR_BUTTON(button), color.title.c_str());
    UpdatingFlag suppress;
    set_button_color(button, suppress, color.red, color.green, color.blue, color.alpha);
    connect_guarded<void(GObject*, GParamSpec*)>(
        button, "notify::rgba", [suppress, node](GObject* changed, GParamSpec*) {
            if (suppress.raised()) return;
            GdkRGBA rgba;
            gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(changed), &rgba);
            const std::string text =
                qel_spec::shortest_decimal(rgba.red) + ' ' + qel_spec::shortest_decimal(rgba.green) + ' ' +
                qel_spec::shortest_decimal(rgba.blue) + ' ' + qel_spec::shortest_decimal(rgba.alpha);
            emit_event(node, named_event("colorpicker:value", text));
        });
    control_registries().color_pickers.insert(button, suppress);
    return button;
}

void update_color(GtkToolkit&, GtkWidget* widget, const AnyValue& value) {
    std::optional<UpdatingFlag> suppress = control_registries().color_pickers.get(widget);
    if (!suppress || !GTK_IS_COLOR_BUTTON(widget)) return;
    if (const auto* color = value.get_if<ColorProps>()) {
        set_button_color(widget, *suppress, color->red, color->green, color->blue, color->alpha);
    } else if (const auto* rgba = value.get_if<ColorValue>()) {
        set_button_color(widget, *suppress, rgba->red, rgba->green, rgba->blue, rgba->alpha);
    }
}

std::optional<std::pair<double, double>> measure_color(GtkToolkit&, GtkWidget* widget, qel_spec::SizeProposal) {
    auto [width, height] = natural_size(widget);
    return std::pair{std::fmax(width, 44.0), std::fmax(height, 24.0)};
}

void unmount_color(GtkToolkit&, GtkWidget* widget) { (void)control_registries().color_pickers.remove(widget); }

}  // namespace

qel_core::NativeEvent named_event(std::string_view name, std::string value, double number) {
    const double clamped = std::isnan(number) ? 0.0 : std::clamp(number, 0.0, 255.0);
    return qel_core::NativeEvent::text_input(std::move(value), std::string(name), static_cast<std::uint8_t>(clamped));
}

qel_spec::RendererEntry searchfield_renderer() {
    return {"qel.piece.searchfield", &create_search, &update_search, &measure_text_control, &unmount_search};
}
qel_spec::RendererEntry combobox_renderer() {
    return {"qel.piece.combobox", &create_combo, &update_combo, &measure_text_control, &unmount_combo};
}
qel_spec::RendererEntry stepper_renderer() {
    return {"qel.piece.stepper", &create_stepper, &update_stepper, &measure_stepper, &unmount_stepper};
}
qel_spec::RendererEntry date_renderer() {
    return {"qel.piece.datepicker", &create_date, &update_date, &measure_date_time, &unmount_date};
}
qel_spec::RendererEntry time_renderer() {
    return {"qel.piece.timepicker", &create_time, &update_time, &measure_date_time, &unmount_time};
}
qel_spec::RendererEntry colorpicker_renderer() {
    return {"qel.piece.colorpicker", &create_color, &update_color, &measure_color, &unmount_color};
}

}  // namespace qel_toolkit_gtk::controls
