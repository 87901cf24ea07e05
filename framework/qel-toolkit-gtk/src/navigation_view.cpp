// The navigation view on a GtkStack: pushes slide the new page in from the end, going back slides
// it out again; the back button shows while there is a page to go back to, and the title of the
// page shown (the one its page props gave) stands beside it.

#include "qel_toolkit_gtk/navigation.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/widget_map.hpp"
#include "structure_records.hpp"

namespace qel_toolkit_gtk {

namespace {

struct NavigationStack {
    std::uint64_t node = 0;
    WeakRef stack;
    WeakRef back_button;
    WeakRef title;
    // Every page held, in push order; `shown` pages from the start are on the way to the top.
    std::vector<WeakRef> pages;
    std::size_t shown = 0;
    std::uint64_t next_name = 1;
    // Pages the app locked: going back from them is not offered while they are on top.
    std::vector<WeakRef> locked;
};
using SharedNavigationStack = std::shared_ptr<NavigationStack>;

struct NavigationRegistry {
    qel_spec::WidgetMap<SharedNavigationStack> views;
};

SharedNavigationStack navigation_of(GtkWidget* view) {
    if (view == nullptr || !PerThread<NavigationRegistry>::alive()) return nullptr;
    return PerThread<NavigationRegistry>::get().views.get(view).value_or(nullptr);
}

bool navigation_top_locked(const NavigationStack& nav) {
    if (nav.shown == 0) return false;
    ObjectRef top = nav.pages[nav.shown - 1].lock();
    return top && std::any_of(nav.locked.begin(), nav.locked.end(),
                              [&](const WeakRef& page) { return page.lock().get() == top.get(); });
}

bool navigation_allows_back(const NavigationStack& nav) { return nav.shown > 1 && !navigation_top_locked(nav); }

void show_top(NavigationStack& nav, GtkStackTransitionType transition) {
    ObjectRef stack = nav.stack.lock();
    if (!stack) return;
    if (nav.shown > 0) {
        if (ObjectRef page = nav.pages[nav.shown - 1].lock())
            gtk_stack_set_visible_child_full(
                stack.as<GtkStack>(),
                gtk_stack_page_get_name(gtk_stack_get_page(stack.as<GtkStack>(), page.as<GtkWidget>())), transition);
    }
    if (ObjectRef button = nav.back_button.lock())
        gtk_widget_set_visible(button.as<GtkWidget>(), navigation_allows_back(nav));
    if (ObjectRef label = nav.title.lock()) {
        std::string title;
        if (nav.shown > 0 && PerThread<structure::Registry>::alive()) {
            if (ObjectRef page = nav.pages[nav.shown - 1].lock()) {
                if (std::optional<structure::PageInfo> info = structure::registry().pages.get(page.as<GtkWidget>()))
                    title = info->title;
            }
        }
        gtk_label_set_text(label.as<GtkLabel>(), title.c_str());
        gtk_widget_set_visible(label.as<GtkWidget>(), title.empty() ? FALSE : TRUE);
    }
}

bool go_back(const SharedNavigationStack& nav) {
    if (!navigation_allows_back(*nav)) return false;
    --nav->shown;
    show_top(*nav, GTK_STACK_TRANSITION_TYPE_SLIDE_RIGHT);
    emit_event(nav->node, native_event::back(true));
    return true;
}

}  // namespace

GtkWidget* build_navigation_view(std::uint64_t node) {
    auto nav = std::make_shared<NavigationStack>();
    nav->node = node;
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* back = gtk_button_new_from_icon_name("go-previous-symbolic");
    gtk_widget_set_halign(back, GTK_ALIGN_START);
    gtk_widget_add_css_class(back, "flat");
    gtk_widget_set_visible(back, FALSE);
    GtkWidget* title = gtk_label_new(nullptr);
    gtk_widget_add_css_class(title, "heading");
    gtk_label_set_ellipsize(GTK_LABEL(title), PANGO_ELLIPSIZE_END);
    gtk_widget_set_visible(title, FALSE);
    GtkWidget* header = gtk_center_box_new();
    gtk_center_box_set_start_widget(GTK_CENTER_BOX(header), back);
    gtk_center_box_set_center_widget(GTK_CENTER_BOX(header), title);
    GtkWidget* stack = gtk_stack_new();
    gtk_widget_set_vexpand(stack, TRUE);
    gtk_widget_set_hexpand(stack, TRUE);
    gtk_box_append(GTK_BOX(box), header);
    gtk_box_append(GTK_BOX(box), stack);
    nav->stack = WeakRef(stack);
    nav->back_button = WeakRef(back);
    nav->title = WeakRef(title);

    std::weak_ptr<NavigationStack> weak = nav;
    connect_guarded<void(GtkButton*)>(back, "clicked", [weak](GtkButton*) {
        if (SharedNavigationStack live = weak.lock()) go_back(live);
    });
    GtkEventController* keys = gtk_event_controller_key_new();
    connect_guarded<gboolean(GtkEventControllerKey*, guint, guint, GdkModifierType)>(
        keys, "key-pressed",
        [weak](GtkEventControllerKey*, guint keyval, guint, GdkModifierType state) -> gboolean {
            if (keyval != GDK_KEY_Escape || (state & GDK_MODIFIER_MASK & ~GDK_LOCK_MASK) != 0) return FALSE;
            SharedNavigationStack live = weak.lock();
            return live && go_back(live) ? TRUE : FALSE;
        },
        FALSE);
    gtk_widget_add_controller(box, keys);
    PerThread<NavigationRegistry>::get().views.insert(box, nav);
    return box;
}

bool attach_nav_child(GtkWidget* parent, GtkWidget* child, std::size_t /*index*/) {
    SharedNavigationStack nav = navigation_of(parent);
    ObjectRef stack = nav ? nav->stack.lock() : ObjectRef();
    if (!stack) return false;
    // Pages the user already left are gone from the core's point of view once it pushes again.
    nav->pages.resize(std::min(nav->pages.size(), nav->shown), WeakRef());
    const std::string name = "n" + std::to_string(nav->next_name++);
    gtk_stack_add_named(stack.as<GtkStack>(), child, name.c_str());
    nav->pages.emplace_back(child);
    nav->shown = nav->pages.size();
    show_top(*nav, nav->shown > 1 ? GTK_STACK_TRANSITION_TYPE_SLIDE_LEFT : GTK_STACK_TRANSITION_TYPE_NONE);
    return true;
}

bool detach_nav_child(GtkWidget* parent, GtkWidget* child) {
    SharedNavigationStack nav = navigation_of(parent);
    ObjectRef stack = nav ? nav->stack.lock() : ObjectRef();
    if (!stack || gtk_widget_get_parent(child) != stack.get()) return false;
    auto found = std::find_if(nav->pages.begin(), nav->pages.end(),
                              [&](const WeakRef& page) { return page.lock().get() == child; });
    if (found != nav->pages.end()) {
        const auto index = static_cast<std::size_t>(found - nav->pages.begin());
        nav->pages.erase(found);
        if (index < nav->shown) --nav->shown;
    }
    nav->shown = std::min(nav->shown, nav->pages.size());
    show_top(*nav, GTK_STACK_TRANSITION_TYPE_SLIDE_RIGHT);
    gtk_stack_remove(stack.as<GtkStack>(), child);
    return true;
}

bool navigation_go_back(GtkWidget* view) {
    SharedNavigationStack nav = navigation_of(view);
    return nav && go_back(nav);
}

bool navigation_pop(GtkWidget* view) {
    SharedNavigationStack nav = navigation_of(view);
    if (!nav || nav->shown <= 1) return false;
    --nav->shown;
    show_top(*nav, GTK_STACK_TRANSITION_TYPE_SLIDE_RIGHT);
    return true;
}

void set_shown_page_title(GtkWidget* view, const std::string& title) {
    SharedNavigationStack nav = navigation_of(view);
    if (!nav || nav->shown == 0 || !PerThread<structure::Registry>::alive()) return;
    ObjectRef top = nav->pages[nav->shown - 1].lock();
    if (!top) return;
    (void)structure::registry().pages.with(top.get(), [&](structure::PageInfo& page) { page.title = title; });
    show_top(*nav, GTK_STACK_TRANSITION_TYPE_NONE);
}

void set_top_page_locked(GtkWidget* view, bool locked) {
    SharedNavigationStack nav = navigation_of(view);
    if (!nav || nav->shown == 0) return;
    ObjectRef top = nav->pages[nav->shown - 1].lock();
    // Pages that went drop out of the list as it changes.
    std::erase_if(nav->locked, [&](const WeakRef& page) {
        ObjectRef live = page.lock();
        return !live || live.get() == top.get();
    });
    if (locked && top) nav->locked.emplace_back(top.as<GtkWidget>());
    show_top(*nav, GTK_STACK_TRANSITION_TYPE_NONE);
}

bool navigation_can_go_back(GtkWidget* view) {
    SharedNavigationStack nav = navigation_of(view);
    return nav && navigation_allows_back(*nav);
}

std::size_t navigation_depth(GtkWidget* view) {
    SharedNavigationStack nav = navigation_of(view);
    return nav ? nav->shown : 0;
}

std::string navigation_title(GtkWidget* view) {
    SharedNavigationStack nav = navigation_of(view);
    ObjectRef label = nav ? nav->title.lock() : ObjectRef();
    return label ? gtk_label_get_text(label.as<GtkLabel>()) : std::string();
}

GtkWidget* navigation_visible_page(GtkWidget* view) {
    SharedNavigationStack nav = navigation_of(view);
    ObjectRef stack = nav ? nav->stack.lock() : ObjectRef();
    return stack ? gtk_stack_get_visible_child(stack.as<GtkStack>()) : nullptr;
}

}  // namespace qel_toolkit_gtk
