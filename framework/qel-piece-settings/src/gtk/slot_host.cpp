// QelSettingsSlotHost: the widget that gives a slot's content its place in a preference group, a
// row or a subpage. It asks for no width of its own, so a wide slot never widens a preferences page;
// the width it is finally given goes to its fill callback, and the slot's content is laid out by
// the element tree for that width.

#include <adwaita.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "qel/panic.hpp"
#include "qel_piece_settings/gtk.hpp"
#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"

namespace qel_piece_settings::gtk {

namespace {

struct SlotHostPrivate {
    qel_toolkit_gtk::RefCell<SlotFillCallback> fill;
    bool follow_child_height = false;
};

gint g_slot_host_private_offset = 0;
gpointer g_slot_host_parent_class = nullptr;

SlotHostPrivate* slot_host_private(gpointer instance) {
    return static_cast<SlotHostPrivate*>(G_STRUCT_MEMBER_P(instance, g_slot_host_private_offset));
}

void slot_host_measure(GtkWidget* widget, GtkOrientation orientation, int for_size, int* minimum, int* natural,
                       int* minimum_baseline, int* natural_baseline) {
    *minimum = 0;
    *natural = 0;
    *minimum_baseline = -1;
    *natural_baseline = -1;
    qel_toolkit_gtk::ffi_guard([&] {
        // The width is never asked of the child: the host takes whatever width its parent gives.
        if (orientation != GTK_ORIENTATION_VERTICAL || !slot_host_private(widget)->follow_child_height) return;
        GtkWidget* child = gtk_widget_get_first_child(widget);
        if (child == nullptr) return;
        gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, for_size, minimum, natural, nullptr, nullptr);
    });
}

void slot_host_size_allocate(GtkWidget* widget, int width, int height, int baseline) {
    qel_toolkit_gtk::ffi_guard([&] {
        if (GtkWidget* child = gtk_widget_get_first_child(widget)) {
            qel_toolkit_gtk::ObjectRef held = qel_toolkit_gtk::ObjectRef::retain(child);
            int minimum_width = 0;
            int minimum_height = 0;
            gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, &minimum_width, nullptr, nullptr, nullptr);
            gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, -1, &minimum_height, nullptr, nullptr, nullptr);
            // Never squeezed below its minimum: a child wider than the host overflows it.
            gtk_widget_allocate(child, std::max(width, minimum_width), std::max(height, minimum_height), baseline,
                                nullptr);
        }
        // Copied out first, so the callback may replace the host's callback while it runs.
        SlotFillCallback callback = *slot_host_private(widget)->fill.borrow();
        if (callback) (*callback)(width);
    });
}

void slot_host_dispose(GObject* object) {
    qel_toolkit_gtk::ffi_guard([&] {
        GtkWidget* widget = GTK_WIDGET(object);
        // The slot's content is the slot element's widget: it leaves parentless and lives on.
        while (GtkWidget* child = gtk_widget_get_first_child(widget)) gtk_widget_unparent(child);
    });
    G_OBJECT_CLASS(g_slot_host_parent_class)->dispose(object);
}

void slot_host_finalize(GObject* object) {
    qel_toolkit_gtk::ffi_guard([&] { slot_host_private(object)->~SlotHostPrivate(); });
    G_OBJECT_CLASS(g_slot_host_parent_class)->finalize(object);
}

// The type declares no properties, so GObject hands these only a property someone installed on the
// type behind its back or a direct call through the class: a programming error that must not go
// on as a warning. A C++ exception cannot cross GObject's frames, so GLib's own fatal path ends it.
[[noreturn]] void slot_host_property_misuse(const char* action, GParamSpec* pspec) {
    const char* name = pspec != nullptr ? g_param_spec_get_name(pspec) : "(none)";
    g_error("qel-piece-settings: QelSettingsSlotHost has no properties; %s property \"%s\"", action, name);
    std::abort();  // not reached: g_error does not return
}

void slot_host_set_property(GObject*, guint, const GValue*, GParamSpec* pspec) {
    slot_host_property_misuse("cannot set", pspec);
}

void slot_host_get_property(GObject*, guint, GValue*, GParamSpec* pspec) {
    slot_host_property_misuse("cannot get", pspec);
}

void slot_host_class_init(gpointer klass, gpointer) {
    g_slot_host_parent_class = g_type_class_peek_parent(klass);
    g_type_class_adjust_private_offset(klass, &g_slot_host_private_offset);
    G_OBJECT_CLASS(klass)->dispose = slot_host_dispose;
    G_OBJECT_CLASS(klass)->finalize = slot_host_finalize;
    G_OBJECT_CLASS(klass)->set_property = slot_host_set_property;
    G_OBJECT_CLASS(klass)->get_property = slot_host_get_property;
    GTK_WIDGET_CLASS(klass)->measure = slot_host_measure;
    GTK_WIDGET_CLASS(klass)->size_allocate = slot_host_size_allocate;
}

void slot_host_init(GTypeInstance* instance, gpointer) { new (slot_host_private(instance)) SlotHostPrivate(); }

GType register_slot_host_type() {
    constexpr const char* kName = "QelSettingsSlotHost";
    if (g_type_from_name(kName) != 0) {
        qel::panic(std::string("qel-piece-settings: GObject type ") + kName + " is already registered");
    }
    GTypeQuery parent{};
    g_type_query(GTK_TYPE_WIDGET, &parent);
    GType type =
        g_type_register_static_simple(GTK_TYPE_WIDGET, g_intern_static_string(kName), parent.class_size,
                                      slot_host_class_init, parent.instance_size, slot_host_init, GTypeFlags(0));
    g_slot_host_private_offset = g_type_add_instance_private(type, sizeof(SlotHostPrivate));
    return type;
}

}  // namespace

GType slot_host_get_type() {
    static const GType type = register_slot_host_type();
    return type;
}

bool is_slot_host(GtkWidget* widget) {
    return widget != nullptr && G_TYPE_CHECK_INSTANCE_TYPE(widget, slot_host_get_type());
}

GtkWidget* slot_host_new(bool follow_child_height) {
    GtkWidget* host = GTK_WIDGET(g_object_new(slot_host_get_type(), nullptr));
    slot_host_private(host)->follow_child_height = follow_child_height;
    if (follow_child_height) gtk_widget_set_hexpand(host, TRUE);
    return host;
}

void slot_host_set_fill_callback(GtkWidget* host, SlotFillCallback callback) {
    if (!is_slot_host(host)) return;
    SlotFillCallback earlier;
    {
        auto slot = slot_host_private(host)->fill.borrow_mut();
        earlier = std::exchange(*slot, std::move(callback));
    }
}

}  // namespace qel_piece_settings::gtk
