// The update step of each kind the backend builds itself.

#include "qel_toolkit_gtk/updates.hpp"

#include <adwaita.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "qel_core/tree/functions.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/inputs.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_spec/assets.hpp"
#include "qel_spec/kinds.hpp"
#include "qel_toolkit_gtk/animation.hpp"
#include "qel_toolkit_gtk/builder.hpp"
#include "qel_toolkit_gtk/image_codec.hpp"
#include "qel_toolkit_gtk/label_style.hpp"
#include "qel_toolkit_gtk/list_item.hpp"
#include "qel_toolkit_gtk/picker.hpp"
#include "qel_toolkit_gtk/a11y.hpp"
#include "qel_toolkit_gtk/state.hpp"
#include "qel_toolkit_gtk/structure.hpp"
#include "qel_toolkit_gtk/style.hpp"
#include "qel_toolkit_gtk/widgets.hpp"
#include "builder_private.hpp"

namespace qel_toolkit_gtk {

namespace {

namespace leaves = qel_pieces::leaves;
using qel_core::AnyValue;

void set_label_text(GtkLabel* label, const std::string& text) {
    if (std::strcmp(gtk_label_get_text(label), text.c_str()) == 0) return;
    gtk_label_set_text(label, text.c_str());
    name_plainly(GTK_WIDGET(label));
}

void reapply_label(GtkWidget* label, const std::shared_ptr<LabelState>& state) {
    // A snapshot: applying runs without any borrow of the table.
    const LabelState snapshot = *state;
    apply_label_state(label, snapshot);
}

void update_label(GtkWidget* view, const AnyValue& update) {
    const auto* change = update.get_if<leaves::LabelUpdate>();
    if (change == nullptr || !GTK_IS_LABEL(view)) return;
    GtkLabel* label = GTK_LABEL(view);
    std::visit(
        [&](const auto& variant) {
            using T = std::decay_t<decltype(variant)>;
            if constexpr (std::is_same_v<T, leaves::LabelUpdate::TextOnly>) {
                set_label_text(label, variant.text);
            } else {
                std::shared_ptr<LabelState> state = label_state_for(view);
                if constexpr (std::is_same_v<T, leaves::LabelUpdate::Style>) {
                    state->style = variant.style;
                } else if constexpr (std::is_same_v<T, leaves::LabelUpdate::Colour>) {
                    state->colour = variant.colour;
                } else if constexpr (std::is_same_v<T, leaves::LabelUpdate::LineMetrics>) {
                    state->letter_spacing = variant.letter_spacing;
                    state->line_height = variant.line_height;
                    state->line_limit = static_cast<std::uint32_t>(std::max(variant.max_lines, 0));
                    state->truncation = variant.truncation;
                } else if constexpr (std::is_same_v<T, leaves::LabelUpdate::TextAndRuns>) {
                    if (variant.runs.empty()) {
                        state->runs.reset();
                        set_label_text(label, variant.text);
                    } else {
                        state->runs = StyledText{variant.text, variant.runs};
                    }
                }
                reapply_label(view, state);
                if constexpr (std::is_same_v<T, leaves::LabelUpdate::TextAndRuns>) {
                    const bool linked = std::any_of(variant.runs.begin(), variant.runs.end(),
                                                    [](const qel_spec::TextRun& run) { return run.link.has_value(); });
                    if (linked) gtk_widget_set_can_target(view, TRUE);
                }
            }
        },
        change->change);
}

void update_button(GtkWidget* view, const AnyValue& update) {
    const auto* change = update.get_if<leaves::ButtonUpdate>();
    if (change == nullptr || !GTK_IS_BUTTON(view)) return;
    std::visit(
        [&](const auto& variant) {
            using T = std::decay_t<decltype(variant)>;
            if constexpr (std::is_same_v<T, leaves::ButtonUpdate::Title>) {
                gtk_button_set_label(GTK_BUTTON(view), variant.title.c_str());
                name_plainly(view);
            } else if constexpr (std::is_same_v<T, leaves::ButtonUpdate::TitleAndIcon>) {
                // The icon itself is placed by the icon code; the title is this step's.
                gtk_button_set_label(GTK_BUTTON(view), variant.title.c_str());
                name_plainly(view);
            } else if constexpr (std::is_same_v<T, leaves::ButtonUpdate::Enabled>) {
                gtk_widget_set_sensitive(view, variant.enabled);
            } else if constexpr (std::is_same_v<T, leaves::ButtonUpdate::Selected>) {
                detail::set_button_selected(view, variant.selected);
            } else if constexpr (std::is_same_v<T, leaves::ButtonUpdate::Tint>) {
                (void)apply_button_style(
                    view, variant.tint ? leaves::ButtonStyle::tinted(*variant.tint) : leaves::ButtonStyle{});
            }
        },
        change->change);
}

void update_enabled(GtkWidget* view, const AnyValue& update) {
    if (const auto* enabled = update.get_if<leaves::EnabledUpdate>()) gtk_widget_set_sensitive(view, enabled->enabled);
}

void update_toggle(GtkWidget* view, const AnyValue& update) {
    if (!GTK_IS_SWITCH(view)) return;
    update_enabled(view, update);
    const auto* input = update.get_if<leaves::InputUpdate>();
    if (input == nullptr) return;
    const bool* on = std::get_if<bool>(&input->value);
    if (on == nullptr || (gtk_switch_get_active(GTK_SWITCH(view)) != FALSE) == *on) return;
    // The switch's own handler would report this as the user's flip; an element that writes the
    // reported state back would then loop.
    toggle_update_flag().while_raised([&] { gtk_switch_set_active(GTK_SWITCH(view), *on); });
}

void update_slider(GtkWidget* view, const AnyValue& update) {
    if (!GTK_IS_SCALE(view)) return;
    update_enabled(view, update);
    const auto* input = update.get_if<leaves::InputUpdate>();
    if (input == nullptr) return;
    const double* value = std::get_if<double>(&input->value);
    if (value == nullptr || !(std::fabs(gtk_range_get_value(GTK_RANGE(view)) - *value) > 0.001)) return;
    slider_update_flag().while_raised([&] { gtk_range_set_value(GTK_RANGE(view), *value); });
}

void set_entry_text(GtkWidget* view, const std::string& text) {
    if (std::strcmp(gtk_editable_get_text(GTK_EDITABLE(view)), text.c_str()) == 0) return;
    entry_update_flag().while_raised([&] { gtk_editable_set_text(GTK_EDITABLE(view), text.c_str()); });
}

void update_text_field(GtkWidget* view, const AnyValue& update) {
    if (!GTK_IS_ENTRY(view)) return;
    update_enabled(view, update);
    if (const auto* input = update.get_if<leaves::InputUpdate>()) {
        if (const auto* text = std::get_if<std::string>(&input->value)) set_entry_text(view, *text);
    } else if (const auto* typed = update.get_if<qel_core::tree::TextFieldTextUpdate>()) {
        set_entry_text(view, typed->text);
    } else if (const auto* placeholder = update.get_if<leaves::PlaceholderUpdate>()) {
        gtk_entry_set_placeholder_text(GTK_ENTRY(view), placeholder->placeholder.c_str());
    } else if (const auto* selection = update.get_if<leaves::TextSelectionUpdate>()) {
        // Both are character positions, as the editable counts them.
        const auto position = [](std::uint64_t at) { return static_cast<int>(std::min<std::uint64_t>(at, INT_MAX)); };
        gtk_editable_select_region(GTK_EDITABLE(view), position(selection->start), position(selection->end));
    }
}

void update_progress(GtkWidget* view, const AnyValue& update) {
    const auto* change = update.get_if<leaves::ProgressUpdate>();
    if (change == nullptr) return;
    if (const auto* spinning = std::get_if<leaves::ProgressUpdate::Spinning>(&change->change)) {
        if (!GTK_IS_SPINNER(view)) return;
        if (spinning->spinning) {
            gtk_spinner_start(GTK_SPINNER(view));
        } else {
            gtk_spinner_stop(GTK_SPINNER(view));
        }
    } else if (const auto* value = std::get_if<leaves::ProgressUpdate::Value>(&change->change)) {
        if (!GTK_IS_PROGRESS_BAR(view)) return;
        if (std::fabs(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(view)) - value->value) > 0.0001)
            gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(view), value->value);
    }
}

void update_image(GtkWidget* view, const AnyValue& update) {
    if (!GTK_IS_PICTURE(view)) return;
    std::optional<ImageState> snapshot;
    if (const auto* source = update.get_if<qel_pieces::image::ImageSourceUpdate>()) {
        snapshot = toolkit_state().image_tints.with(view, [&](std::shared_ptr<ImageState>& state) {
            state->source = source->source;
            return *state;
        });
        if (!snapshot) {
            ImageState bare;
            bare.source = source->source;
            snapshot = std::move(bare);
        }
    } else if (const auto* props = update.get_if<qel_pieces::image::ImageProps>()) {
        snapshot = toolkit_state().image_tints.with(view, [&](std::shared_ptr<ImageState>& state) {
            state->source = props->source;
            state->encoded = props->encoded;
            state->tint = props->color;
            return *state;
        });
    }
    if (snapshot) load_picture(view, *snapshot);
}

void update_container(GtkWidget* view, const AnyValue& update, std::optional<qel_spec::Animation> animation) {
    if (!GTK_IS_FIXED(view)) return;
    if (const auto* background = update.get_if<qel_pieces::decorators::BackgroundUpdate>()) {
        animate_background(view, background->background, animation);
    } else if (const auto* props = update.get_if<qel_pieces::decorators::ContainerProps>()) {
        ViewDecoration decoration = derive_decoration(*props);
        std::optional<Paint> fill = decoration.fill;
        if (std::optional<ViewDecoration> current = view_decoration(view)) decoration.fill = current->fill;
        if (!decoration_is_empty(decoration) || view_decoration(view)) apply_decoration(view, decoration);
        animate_background(view, fill, animation);
    }
}

struct ToggleFlag {
    UpdatingFlag flag;
};

}  // namespace

const UpdatingFlag& toggle_update_flag() { return PerThread<ToggleFlag>::get().flag; }

void load_picture(GtkWidget* picture, const ImageState& state) {
    if (picture == nullptr || !GTK_IS_PICTURE(picture)) return;
    std::optional<Rgba> tint;
    if (state.tint && state.tint->resolve().alpha > 0 && state.template_image) tint = state.tint->resolve();
    if (state.encoded) {
        set_image_view(GTK_PICTURE(picture), PictureEncoded{state.encoded}, tint, state.adaptive);
    } else {
        set_image_view(GTK_PICTURE(picture), PictureNamed{state.source.current_untracked().name()}, tint,
                       state.adaptive);
    }
}

bool image_is_theme_dependent(const ImageState& state) {
    // Every image element carries a colour (a transparent literal when it has none), and only a
    // template image is recoloured by it; an adaptive picture whose colour is not used takes the
    // default tint, which changes with the appearance.
    if (state.template_image && state.tint && !state.tint->is_literal()) return true;
    return state.adaptive;
}

void update_view(GtkToolkit& toolkit, GtkWidget* view, std::string_view kind, const AnyValue& update,
                 std::optional<qel_spec::Animation> animation) {
    if (view == nullptr) return;
    if (kind == "qel.label") return update_label(view, update);
    if (kind == "qel.button") return update_button(view, update);
    if (kind == "qel.toggle") return update_toggle(view, update);
    if (kind == "qel.slider") return update_slider(view, update);
    if (kind == "qel.text_field") return update_text_field(view, update);
    if (kind == "qel.progress") return update_progress(view, update);
    if (kind == "qel.image") return update_image(view, update);
    if (kind == "qel.container") return update_container(view, update, animation);
    if (kind == "qel.picker") return apply_picker_update(view, update);
    if (kind == "qel.list_item") return update_list_item(view, update);
    if (update_arranged_view(toolkit, view, kind, update)) return;
    if (const qel_spec::RendererEntry* entry = toolkit.renderer_for(kind); entry != nullptr && entry->update)
        entry->update(toolkit, view, update);
}

}  // namespace qel_toolkit_gtk
