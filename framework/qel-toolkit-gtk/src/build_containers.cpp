// The containers, scroll views and the canvas's input-method context.

#include <memory>

#include "qel_pieces/containers_scroll.hpp"
#include "qel_toolkit_gtk/builder.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/input.hpp"
#include "qel_toolkit_gtk/registries.hpp"
#include "qel_toolkit_gtk/scroll_input.hpp"
#include "qel_toolkit_gtk/state.hpp"
#include "qel_toolkit_gtk/style.hpp"
#include "qel_toolkit_gtk/widgets.hpp"
#include "builder_private.hpp"

namespace qel_toolkit_gtk {

namespace {

struct ContainerTables {
    // Whether a custom-surface container draws a background of its own.
    qel_spec::WidgetMap<bool> has_background;
    bool scroll_css_installed = false;
};

ContainerTables& container_tables() { return PerThread<ContainerTables>::get(); }

// GTK 4.8 allocates a classic vertical bar that belongs on the view's left (where right to left
// puts it) at minus its own width, outside the view: it is never drawn nor reached by the pointer,
// though the content leaves it its room at the left edge. The scroll view's own type puts such a bar
// back at that edge after GTK's allocation; a bar GTK placed inside the view is left alone.
gpointer g_scroll_parent_class = nullptr;

void scroll_size_allocate(GtkWidget* widget, int width, int height, int baseline) {
    GTK_WIDGET_CLASS(g_scroll_parent_class)->size_allocate(widget, width, height, baseline);
    GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(widget));
    if (bar == nullptr || !gtk_widget_get_child_visible(bar)) return;
    GtkAllocation placed;
    gtk_widget_get_allocation(bar, &placed);
    if (placed.x >= 0) return;
    placed.x = 0;
    gtk_widget_size_allocate(bar, &placed, -1);
}

void scroll_class_init(gpointer klass, gpointer) {
    g_scroll_parent_class = g_type_class_peek_parent(klass);
    GTK_WIDGET_CLASS(klass)->size_allocate = scroll_size_allocate;
}

GType scroll_view_type() {
    static const GType type = [] {
        GTypeQuery parent{};
        g_type_query(GTK_TYPE_SCROLLED_WINDOW, &parent);
        return g_type_register_static_simple(GTK_TYPE_SCROLLED_WINDOW, g_intern_static_string("QelScrollView"),
                                             parent.class_size, scroll_class_init, parent.instance_size, nullptr,
                                             GTypeFlags(0));
    }();
    return type;
}

constexpr std::string_view kScrollCss =
    "scrolledwindow.qel-scroll, scrolledwindow.qel-scroll > viewport { background: none; }";

}  // namespace

std::optional<bool> container_has_background(GtkWidget* container) {
    return container_tables().has_background.get(container);
}

GtkIMContext* canvas_im_context(GtkWidget* canvas) { return input::im_context_of(canvas); }

namespace detail {

GtkWidget* build_container(const qel_draw::decorators::ContainerProps* props) {
    GtkWidget* container = new_qel_fixed();
    if (props == nullptr) return container;
    // A card or the panel takes the theme's own surface; the dimming layer and every other
    // container are styled from the props.
    using qel_draw::decorators::ContainerStyle;
    if (props->reserved == ContainerStyle::Card) {
        gtk_widget_add_css_class(container, "card");
        return container;
    }
    if (props->reserved == ContainerStyle::Panel) {
        gtk_widget_add_css_class(container, "background");
        input::mark_targetable(container);
        if (props->corner_radius > 0 || props->clip) {
            apply_fill_only(container, std::nullopt, props->corner_radius, props->corner_radius <= 0 || props->clip);
        }
        return container;
    }
    ViewDecoration decoration = derive_decoration(*props);
    if (decoration.fill) {
        (void)container_tables().has_background.insert(container, true);
    } else if (props->corner_radius <= 0 && !props->clip) {
        (void)container_tables().has_background.insert(container, false);
    }
    if (!decoration_is_empty(decoration)) apply_decoration(container, decoration);
    return container;
}

GtkWidget* build_scroll(const qel_pieces::containers::ScrollProps* props, std::uint64_t node) {
    const qel_pieces::containers::ScrollProps flags = props != nullptr ? *props : qel_pieces::containers::ScrollProps{};
    GtkWidget* scroll = GTK_WIDGET(g_object_new(scroll_view_type(), nullptr));
    const GtkPolicyType axis = flags.hide_indicators ? GTK_POLICY_EXTERNAL : GTK_POLICY_AUTOMATIC;
    if (flags.horizontal) {
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), axis, GTK_POLICY_NEVER);
    } else {
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER, axis);
    }
    // A classic bar stays on screen; the overlaid one shows only while the pointer moves.
    if (flags.indicators_always) gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scroll), FALSE);
    // Only the reports the element asked for; a plain scroll view tells the core nothing.
    if (flags.report_offset) scroll::watch_offset(GTK_SCROLLED_WINDOW(scroll), node);
    if (flags.report_phase) scroll::attach_scroll_controller(GTK_SCROLLED_WINDOW(scroll), node);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroll), gtk_fixed_new());
    ContainerTables& tables = container_tables();
    if (!tables.scroll_css_installed) {
        // Marked even without a display, so no later scroll view retries.
        tables.scroll_css_installed = true;
        (void)add_display_css(kScrollCss);
    }
    gtk_widget_add_css_class(scroll, "qel-scroll");
    return scroll;
}

}  // namespace detail

}  // namespace qel_toolkit_gtk
