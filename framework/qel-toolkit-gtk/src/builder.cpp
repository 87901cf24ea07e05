// The builder's dispatch: the kind string picks the construction, the props are recognised by
// their type before any field is read, and everything that is not built here goes through the
// renderer registry or ends as the placeholder.

#include "qel_toolkit_gtk/builder.hpp"
#include "qel_toolkit_gtk/picker.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "qel_spec/hooks.hpp"
#include "qel_spec/kinds.hpp"
#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/list_item.hpp"
#include "builder_private.hpp"
#include "structural_private.hpp"

namespace qel_toolkit_gtk {

namespace {

namespace leaves = qel_pieces::leaves;
using qel_core::AnyValue;

// Widgets come back floating from GTK's constructors and usually from renderers; one that is not
// floating was handed over with its reference.
ObjectRef own_widget(GtkWidget* widget) {
    if (g_object_is_floating(widget)) return ObjectRef::retain(widget);
    return ObjectRef::adopt(widget);
}

ObjectRef placeholder_after_warning(std::string_view kind) {
    qel_spec::warn_missing_renderer(kind, kToolkitName);
    return own_widget(placeholder_view(kind));
}

ObjectRef build_custom(GtkToolkit& toolkit, std::string_view kind, const AnyValue& props, qel_core::NodeId node) {
    if (const qel_spec::RendererEntry* entry = toolkit.renderer_for(kind); entry != nullptr && entry->create) {
        // The renderer's widget is the element's as it is: the builder adds nothing to it.
        if (GtkWidget* widget = entry->create(toolkit, props, node.to_u64())) return own_widget(widget);
    }
    return placeholder_after_warning(kind);
}

template <class Props, class Build>
ObjectRef build_recognised(std::string_view kind, const AnyValue& props, Build&& build) {
    if (const Props* recognised = props.get_if<Props>()) return own_widget(build(*recognised));
    return placeholder_after_warning(kind);
}

struct UpdateFlags {
    UpdatingFlag slider;
    UpdatingFlag entry;
};

}  // namespace

ObjectRef build_view(GtkToolkit& toolkit, std::string_view kind, const AnyValue& props, qel_core::NodeId node) {
    const std::uint64_t id = node.to_u64();
    switch (qel_spec::kind_index(kind)) {
        case qel_spec::BuiltinKind::Container:
            return own_widget(detail::build_container(props.get_if<qel_draw::decorators::ContainerProps>()));
        case qel_spec::BuiltinKind::Scroll:
            return own_widget(detail::build_scroll(props.get_if<qel_pieces::containers::ScrollProps>(), id));
        case qel_spec::BuiltinKind::Label:
            return build_recognised<leaves::LabelProps>(
                kind, props, [&](const leaves::LabelProps& p) { return detail::build_label(p, id); });
        case qel_spec::BuiltinKind::Button:
            return build_recognised<leaves::ButtonProps>(
                kind, props, [&](const leaves::ButtonProps& p) { return detail::build_button(p, id); });
        case qel_spec::BuiltinKind::Toggle:
            return build_recognised<leaves::ToggleProps>(
                kind, props, [&](const leaves::ToggleProps& p) { return detail::build_toggle(p, id); });
        case qel_spec::BuiltinKind::Slider:
            return build_recognised<leaves::SliderProps>(
                kind, props, [&](const leaves::SliderProps& p) { return detail::build_slider(p, id); });
        case qel_spec::BuiltinKind::TextField:
            return build_recognised<leaves::TextFieldProps>(
                kind, props, [&](const leaves::TextFieldProps& p) { return detail::build_text_field(p, id); });
        case qel_spec::BuiltinKind::Picker:
            return own_widget(build_picker(props, id));
        case qel_spec::BuiltinKind::Divider: {
            // A divider of unknown props still divides: horizontally, after the warning.
            const auto* divider = props.get_if<leaves::DividerProps>();
            if (divider == nullptr) qel_spec::warn_missing_renderer(kind, kToolkitName);
            return own_widget(detail::build_divider(divider != nullptr && divider->vertical));
        }
        case qel_spec::BuiltinKind::Image:
            return build_recognised<qel_pieces::image::ImageProps>(
                kind, props, [](const qel_pieces::image::ImageProps& p) { return detail::build_image(p); });
        case qel_spec::BuiltinKind::Progress:
            return build_recognised<leaves::ProgressProps>(
                kind, props, [](const leaves::ProgressProps& p) { return detail::build_progress(p); });
        case qel_spec::BuiltinKind::Canvas:
            return own_widget(detail::build_canvas(id));
        case qel_spec::BuiltinKind::ListItem:
            // Props of another type show the placeholder, without the missing-renderer warning.
            if (const auto* item = props.get_if<leaves::ListItemProps>()) return own_widget(build_list_item_row(*item));
            return own_widget(placeholder_view(kind));
        default:
            // "qel.list_cell", every kind that is not built in, and the built-in kinds whose
            // constructions live with their own modules go through the registry.
            if (std::optional<ObjectRef> built = detail::build_structural_kind(kind, props, id)) return *built;
            return build_custom(toolkit, kind, props, node);
    }
}

qel_core::tree::NativeView GtkToolkit::create_view(std::string_view kind, const AnyValue& props,
                                                   qel_core::NodeId node) {
    ObjectRef widget = build_view(*this, kind, props, node);
    // The core hands the reference back when it drops the view.
    return qel_core::tree::NativeView(widget.release(), [](void* object) { (void)ObjectRef::adopt(object); });
}

std::string placeholder_text(std::string_view kind) {
    std::string text = "\u27E8";
    text.append(kind);
    text.append("\u27E9");
    return text;
}

GtkWidget* placeholder_view(std::string_view kind) { return gtk_label_new(placeholder_text(kind).c_str()); }

double slider_step(double minimum, double maximum, std::optional<double> step) {
    const double chosen = step ? *step : (maximum - minimum) / 1000.0;
    return std::fmax(chosen, 1e-9);
}

const UpdatingFlag& slider_update_flag() { return PerThread<UpdateFlags>::get().slider; }
const UpdatingFlag& entry_update_flag() { return PerThread<UpdateFlags>::get().entry; }

}  // namespace qel_toolkit_gtk
