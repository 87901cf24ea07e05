// Tabs, view stacks with a switcher, the sidebar layout, navigation pages and covers.
//
// The sidebar layout has three columns in two nested panes: the sidebar, an optional middle column
// and the content. It folds its sidebar away when the window gets too narrow for all three and
// brings it back (at the width the user gave it) once there is room again; the user's own toggle
// wins over that rule. Dividers are kept within limits so that no column is squeezed out.

#include <adwaita.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "qel/saturating.hpp"
#include "qel_toolkit_gtk/controls.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/navigation.hpp"
#include "qel_toolkit_gtk/state.hpp"
#include "qel_toolkit_gtk/structure.hpp"
#include "qel_toolkit_gtk/style.hpp"
#include "qel_toolkit_gtk/widgets.hpp"
#include "structure_records.hpp"

namespace qel_toolkit_gtk {

namespace structure {

int round_to_int(double value) {
    if (std::isnan(value)) return 0;
    return qel::saturating_cast<int>(std::round(value));
}

namespace {

std::optional<std::uint64_t> attached_node(GtkWidget* child) {
    if (std::optional<PageInfo> page = registry().pages.get(child)) return page->node;
    if (std::optional<PaneInfo> pane = registry().pane_views.get(child)) return pane->node;
    return std::nullopt;
}

}  // namespace

void report_slot_size(const std::vector<std::pair<WeakRef, std::uint8_t>>& children, std::uint8_t slot, int width,
                      int height) {
    std::vector<std::uint64_t> nodes;
    for (const auto& [child, child_slot] : children) {
        if (child_slot != slot) continue;
        ObjectRef live = child.lock();
        if (!live) continue;
        if (std::optional<std::uint64_t> node = attached_node(live.as<GtkWidget>())) nodes.push_back(*node);
    }
    for (std::uint64_t node : nodes) emit_event(node, native_event::resize(width, height));
}

void mirror_menu_labels(GtkWidget* start, std::uint64_t owner, const std::vector<std::string>& labels,
                        const std::vector<std::string>& keys) {
    for (GtkWidget* at = start; at != nullptr; at = gtk_widget_get_parent(at)) {
        if (auto tabs = lookup(registry().tabs, at)) {
            update_tabs(at, owner, keys, labels);
            return;
        }
        if (auto stack = lookup(registry().stacks, at)) {
            stack->owner = owner;
            stack->titles = labels;
            ObjectRef view = stack->stack.lock();
            if (!view) return;
            for (std::size_t i = 0; i < labels.size(); ++i) {
                const std::string name = "p" + std::to_string(i + 1);
                GtkWidget* page = adw_view_stack_get_child_by_name(view.as<AdwViewStack>(), name.c_str());
                if (page == nullptr) continue;
                AdwViewStackPage* entry = adw_view_stack_get_page(view.as<AdwViewStack>(), page);
                adw_view_stack_page_set_title(entry, labels[i].c_str());
            }
            return;
        }
    }
}

}  // namespace structure

namespace {

using namespace structure;

constexpr int kSidebarMinimum = 160;
constexpr int kSidebarStart = 240;
constexpr int kSidebarLimit = 400;
constexpr int kMiddleCap = 220;
constexpr int kMiddleStart = 300;
constexpr int kMiddleLimit = 560;
constexpr int kContentMinimum = 200;
constexpr int kCollapseSlack = 25;

int minimum_width(GtkWidget* widget) {
    int minimum = 0;
    gtk_widget_measure(widget, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, nullptr, nullptr, nullptr);
    return minimum;
}

// The tab whose page child is `child`.
std::optional<std::string> tab_key(const TabView& tabs, GtkWidget* child) {
    for (const auto& [page, key] : tabs.page_keys) {
        if (page.lock().get() == child) return key;
    }
    return std::nullopt;
}

GtkWidget* build_tab_view(const TabsSpec& spec, std::uint64_t node) {
    auto tabs = std::make_shared<TabView>();
    tabs->node = 0;
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* hidden = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_visible(hidden, FALSE);
    AdwTabView* view = adw_tab_view_new();
    AdwTabBar* bar = adw_tab_bar_new();
    adw_tab_bar_set_view(bar, view);
    adw_tab_bar_set_autohide(bar, FALSE);
    gtk_widget_set_vexpand(GTK_WIDGET(view), TRUE);
    gtk_box_append(GTK_BOX(box), hidden);
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(bar));
    gtk_box_append(GTK_BOX(box), GTK_WIDGET(view));
    tabs->bar = WeakRef(bar);
    tabs->view = WeakRef(view);
    tabs->hidden = WeakRef(hidden);

    if (spec.new_tab_label) {
        GtkWidget* add = gtk_button_new_from_icon_name("list-add-symbolic");
        gtk_widget_set_tooltip_text(add, spec.new_tab_label->c_str());
        gtk_accessible_update_property(GTK_ACCESSIBLE(add), GTK_ACCESSIBLE_PROPERTY_LABEL, spec.new_tab_label->c_str(),
                                       -1);
        connect_guarded<void(GtkButton*)>(add, "clicked", [node](GtkButton*) {
            emit_event(node, controls::named_event("qel:tab-new", std::string()));
        });
        adw_tab_bar_set_end_action_widget(bar, add);
    }

    std::weak_ptr<TabView> weak = tabs;
    connect_guarded<void(AdwTabView*, GParamSpec*)>(
        view, "notify::selected-page", [weak](AdwTabView* changed, GParamSpec*) {
            auto live = weak.lock();
            if (!live || live->updating.raised() || live->node == 0) return;
            AdwTabPage* page = adw_tab_view_get_selected_page(changed);
            if (page == nullptr) return;
            emit_event(live->node,
                       native_event::select(static_cast<std::uint64_t>(adw_tab_view_get_page_position(changed, page))));
        });
    connect_guarded<gboolean(AdwTabView*, AdwTabPage*)>(
        view, "close-page",
        [weak, node](AdwTabView* closing, AdwTabPage* page) -> gboolean {
            auto live = weak.lock();
            // The backend's own close (the core removed the child) goes through; the user's waits
            // for the core, which removes the child when it agrees.
            const bool own = live && live->updating.raised();
            adw_tab_view_close_page_finish(closing, page, own ? TRUE : FALSE);
            if (!live || own) return TRUE;
            if (std::optional<std::string> key = tab_key(*live, adw_tab_page_get_child(page)))
                emit_event(live->node != 0 ? live->node : node, controls::named_event("qel:tab-close", *key));
            return TRUE;
        },
        TRUE);
    connect_guarded<void(AdwTabView*, AdwTabPage*, int)>(
        view, "page-reordered", [weak, node](AdwTabView*, AdwTabPage* page, int position) {
            auto live = weak.lock();
            if (!live || live->updating.raised()) return;
            if (std::optional<std::string> key = tab_key(*live, adw_tab_page_get_child(page)))
                emit_event(live->node != 0 ? live->node : node,
                           controls::named_event("qel:tab-move", *key, static_cast<double>(position)));
        });
    registry().tabs.insert(box, tabs);
    return box;
}

// "p" and a decimal N of at least 1 (an optional "+", digits only): N - 1.
std::optional<std::uint64_t> stack_page_index(std::string_view name) {
    if (name.size() < 2 || name.front() != 'p') return std::nullopt;
    name.remove_prefix(1);
    if (name.front() == '+') name.remove_prefix(1);
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    if (error != std::errc() || end != name.data() + name.size() || value < 1) return std::nullopt;
    return value - 1;
}

GtkWidget* build_view_stack() {
    auto record = std::make_shared<ViewStack>();
    GtkWidget* stack = adw_view_stack_new();
    gtk_widget_set_vexpand(stack, TRUE);
    GtkWidget* switcher = adw_view_switcher_new();
    adw_view_switcher_set_policy(ADW_VIEW_SWITCHER(switcher), ADW_VIEW_SWITCHER_POLICY_WIDE);
    adw_view_switcher_set_stack(ADW_VIEW_SWITCHER(switcher), ADW_VIEW_STACK(stack));
    gtk_widget_set_halign(switcher, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_top(switcher, 6);
    gtk_widget_set_margin_bottom(switcher, 6);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_append(GTK_BOX(box), switcher);
    gtk_box_append(GTK_BOX(box), stack);
    record->stack = WeakRef(stack);
    std::weak_ptr<ViewStack> weak = record;
    connect_guarded<void(AdwViewStack*, GParamSpec*)>(
        stack, "notify::visible-child-name", [weak](AdwViewStack* changed, GParamSpec*) {
            auto live = weak.lock();
            if (!live || live->updating.raised() || live->owner == 0) return;
            const char* name = adw_view_stack_get_visible_child_name(changed);
            if (name == nullptr) return;
            if (std::optional<std::uint64_t> index = stack_page_index(name))
                emit_event(live->owner, native_event::select(*index));
        });
    registry().stacks.insert(box, record);
    return box;
}

void apply_sidebar_visibility(Sidebar& sidebar) {
    ObjectRef cell = sidebar.sidebar_cell.lock();
    if (!cell) return;
    const bool visible = !sidebar.hidden && !sidebar.collapsed;
    if ((gtk_widget_get_visible(cell.as<GtkWidget>()) != FALSE) != visible)
        gtk_widget_set_visible(cell.as<GtkWidget>(), visible ? TRUE : FALSE);
    if (visible) {
        if (ObjectRef outer = sidebar.outer.lock()) gtk_paned_set_position(outer.as<GtkPaned>(), sidebar.sidebar_width);
    }
}

void apply_sidebar_visibility_on_idle(const std::shared_ptr<Sidebar>& sidebar) {
    std::weak_ptr<Sidebar> weak = sidebar;
    add_idle(G_PRIORITY_DEFAULT_IDLE, [weak] {
        if (auto live = weak.lock()) apply_sidebar_visibility(*live);
    });
}

void set_position_on_idle(GtkWidget* paned, int position) {
    add_idle(G_PRIORITY_DEFAULT_IDLE, [target = WeakRef(paned), position] {
        if (ObjectRef live = target.lock()) gtk_paned_set_position(live.as<GtkPaned>(), position);
    });
}

GtkWidget* new_pane_cell() { return new_fill_cell(); }

void watch_column(GtkWidget* cell, const std::shared_ptr<Sidebar>& sidebar, std::uint8_t column) {
    std::weak_ptr<Sidebar> weak = sidebar;
    auto last = std::make_shared<std::pair<int, int>>(0, 0);
    set_cell_allocation_callback(
        cell, std::make_shared<const std::function<void(int, int)>>([weak, column, last](int width, int height) {
            auto live = weak.lock();
            if (!live || width <= 0 || height <= 0) return;
            if (*last == std::pair{width, height}) return;
            *last = {width, height};
            const auto children = live->children;
            report_slot_size(children, column, width, height);
        }));
}

void configure_paned(GtkPaned* paned, GtkWidget* start, GtkWidget* end) {
    gtk_paned_set_start_child(paned, start);
    gtk_paned_set_end_child(paned, end);
    gtk_paned_set_resize_start_child(paned, FALSE);
    gtk_paned_set_resize_end_child(paned, TRUE);
    gtk_paned_set_shrink_start_child(paned, FALSE);
    gtk_paned_set_shrink_end_child(paned, FALSE);
}

GtkWidget* build_sidebar(const NavProps& props, std::uint64_t node) {
    auto sidebar = std::make_shared<Sidebar>();
    sidebar->node = node;
    GtkWidget* side = new_pane_cell();
    gtk_widget_add_css_class(side, "sidebar-pane");
    gtk_widget_set_size_request(side, kSidebarMinimum, -1);
    GtkWidget* middle = new_pane_cell();
    const int middle_width =
        props.middle_width ? std::min(qel::saturating_cast<int>(*props.middle_width), kMiddleCap) : kMiddleCap;
    gtk_widget_set_size_request(middle, middle_width, -1);
    sidebar->middle_shown = props.middle_width.has_value() && props.middle_shown;
    gtk_widget_set_visible(middle, sidebar->middle_shown ? TRUE : FALSE);
    GtkWidget* content = new_pane_cell();
    gtk_widget_set_size_request(content, kContentMinimum, -1);

    GtkWidget* inner = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
    configure_paned(GTK_PANED(inner), middle, content);
    sidebar->middle_position = props.middle_width ? qel::saturating_cast<int>(*props.middle_width) : kMiddleStart;
    sidebar->props_width = props.middle_width.value_or(0);
    gtk_paned_set_position(GTK_PANED(inner), sidebar->middle_position);
    GtkWidget* outer = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
    configure_paned(GTK_PANED(outer), side, inner);
    gtk_paned_set_position(GTK_PANED(outer), kSidebarStart);
    sidebar->sidebar_width = kSidebarStart;
    sidebar->outer = WeakRef(outer);
    sidebar->inner = WeakRef(inner);
    sidebar->sidebar_cell = WeakRef(side);
    sidebar->middle_cell = WeakRef(middle);
    sidebar->content_cell = WeakRef(content);

    GtkWidget* wrapper = new_pane_cell();
    gtk_widget_set_parent(outer, wrapper);

    std::weak_ptr<Sidebar> weak = sidebar;
    // Collapse rule: fold the sidebar when the three columns no longer fit, unfold it once the
    // window is comfortably wider again (the slack keeps it from flickering at the edge).
    set_cell_allocation_callback(wrapper, std::make_shared<const std::function<void(int, int)>>([weak](int width, int) {
                                     auto live = weak.lock();
                                     if (!live || width < 1 || live->hidden) return;
                                     ObjectRef inner_paned = live->inner.lock();
                                     ObjectRef side_cell = live->sidebar_cell.lock();
                                     if (!inner_paned || !side_cell) return;
                                     const int rest = minimum_width(inner_paned.as<GtkWidget>());
                                     if (live->collapsed) {
                                         if (width >= rest + live->sidebar_width + kCollapseSlack) {
                                             live->collapsed = false;
                                             apply_sidebar_visibility_on_idle(live);
                                         }
                                     } else if (width < rest + minimum_width(side_cell.as<GtkWidget>()) + 1) {
                                         live->collapsed = true;
                                         apply_sidebar_visibility_on_idle(live);
                                     }
                                 }));
    watch_column(side, sidebar, 0);
    watch_column(middle, sidebar, 1);
    watch_column(content, sidebar, 2);

    connect_guarded<void(GtkPaned*, GParamSpec*)>(outer, "notify::position", [weak](GtkPaned* paned, GParamSpec*) {
        auto live = weak.lock();
        if (!live) return;
        const int position = gtk_paned_get_position(paned);
        if (position > kSidebarLimit) {
            set_position_on_idle(GTK_WIDGET(paned), kSidebarLimit);
            return;
        }
        ObjectRef inner_paned = live->inner.lock();
        if (position < kSidebarMinimum || live->hidden || live->collapsed || !inner_paned) return;
        if (gtk_widget_get_width(GTK_WIDGET(paned)) > position + minimum_width(inner_paned.as<GtkWidget>()) + 1)
            live->sidebar_width = position;
    });
    connect_guarded<void(GtkPaned*, GParamSpec*)>(inner, "notify::position", [weak](GtkPaned* paned, GParamSpec*) {
        auto live = weak.lock();
        if (!live) return;
        const int position = gtk_paned_get_position(paned);
        const int limit = std::max(live->middle_position, kMiddleLimit);
        if (position > limit) {
            set_position_on_idle(GTK_WIDGET(paned), limit);
            return;
        }
        ObjectRef content_cell = live->content_cell.lock();
        if (position < live->props_width || !live->middle_shown || !content_cell) return;
        if (gtk_widget_get_width(GTK_WIDGET(paned)) > position + minimum_width(content_cell.as<GtkWidget>()) + 1)
            live->middle_position = position;
    });
    registry().sidebars.insert(wrapper, sidebar);
    return wrapper;
}

bool attach_to_tabs(TabView& tabs, GtkWidget* child, std::size_t index) {
    ObjectRef view = tabs.view.lock();
    ObjectRef hidden = tabs.hidden.lock();
    if (!view || !hidden) return false;
    // Only pages become tabs; anything else waits out of sight.
    std::optional<PageInfo> page = registry().pages.get(child);
    if (!page) {
        gtk_box_append(hidden.as<GtkBox>(), child);
        return true;
    }
    // The page takes the key the tabs have at its position until the core names it otherwise.
    if (index < tabs.keys.size() && !tab_key(tabs, child))
        tabs.page_keys.emplace_back(WeakRef(child), tabs.keys[index]);
    tabs.updating.while_raised([&] {
        AdwTabPage* added = adw_tab_view_append(view.as<AdwTabView>(), child);
        adw_tab_page_set_title(added, page->title.c_str());
    });
    return true;
}

bool attach_to_stack(ViewStack& record, GtkWidget* child) {
    ObjectRef stack = record.stack.lock();
    if (!stack) return false;
    const std::size_t number = record.next_page++;
    const std::string name = "p" + std::to_string(number);
    std::string title;
    if (std::optional<PageInfo> page = registry().pages.get(child)) title = page->title;
    if (number - 1 < record.titles.size()) title = record.titles[number - 1];
    record.updating.while_raised(
        [&] { adw_view_stack_add_titled(stack.as<AdwViewStack>(), child, name.c_str(), title.c_str()); });
    return true;
}

bool attach_to_sidebar(Sidebar& sidebar, GtkWidget* child) {
    std::uint8_t column = 2;
    if (std::optional<PageInfo> page = registry().pages.get(child)) column = std::min<std::uint8_t>(page->pane, 2);
    WeakRef& cell = column == 0 ? sidebar.sidebar_cell : column == 1 ? sidebar.middle_cell : sidebar.content_cell;
    ObjectRef host = cell.lock();
    if (!host) return false;
    gtk_widget_set_parent(child, host.as<GtkWidget>());
    sidebar.children.emplace_back(WeakRef(child), column);
    return true;
}

}  // namespace

GtkWidget* build_nav(const NavProps& props, std::uint64_t node) {
    if (props.tabs) return build_tab_view(*props.tabs, node);
    if (props.style == NavStyle::ViewStack) return build_view_stack();
    if (props.style == NavStyle::NavigationView) return build_navigation_view(node);
    return build_sidebar(props, node);
}

GtkWidget* build_nav_page(const std::string& title, std::uint8_t pane, std::optional<bool> page_flag,
                          std::uint64_t node) {
    GtkWidget* page = gtk_fixed_new();
    registry().pages.insert(page, PageInfo{node, title, pane, page_flag});
    return page;
}

GtkWidget* build_cover(bool half_sheet, bool escape, std::uint64_t node) {
    GtkWidget* cover = gtk_fixed_new();
    gtk_widget_set_visible(cover, FALSE);
    registry().covers.insert(cover, node);
    ToolkitState& state = toolkit_state();
    // A half sheet leaves the window visible above it; Escape is the window's there.
    if (half_sheet) {
        state.half_height_covers.insert(cover, NoValue{});
    } else if (escape) {
        state.escape_covers.insert(cover, NoValue{});
    }
    return cover;
}

namespace {

void unregister_cover(GtkWidget* view) {
    auto stack = toolkit_state().cover_stack.borrow_mut();
    std::erase_if(*stack, [&](const CoverEntry& entry) { return entry.view.get() == view; });
}

}  // namespace

void show_cover(GtkWidget* view, GtkWidget* root, std::optional<qel_spec::Rgba> background) {
    std::optional<std::uint64_t> node = registry().covers.get(view);
    if (!node) return;
    if (background) {
        gtk_widget_remove_css_class(view, "background");
        set_view_fill(view, qel_spec::Paint(*background));
    } else {
        set_view_fill(view, std::nullopt);
        gtk_widget_add_css_class(view, "background");
    }
    ObjectRef held = ObjectRef::retain(view);
    if (GtkWidget* parent = gtk_widget_get_parent(view); parent != nullptr && GTK_IS_FIXED(parent))
        gtk_fixed_remove(GTK_FIXED(parent), view);
    if (root == nullptr || !GTK_IS_FIXED(root)) return;
    const int width = gtk_widget_get_width(root);
    const int height = gtk_widget_get_height(root);
    const bool half = toolkit_state().half_height_covers.contains(view);
    const int cover_height = half ? height / 2 : height;
    gtk_fixed_put(GTK_FIXED(root), view, 0, height - cover_height);
    gtk_widget_set_size_request(view, width, cover_height);
    gtk_widget_set_visible(view, TRUE);
    unregister_cover(view);
    toolkit_state().cover_stack.borrow_mut()->push_back(CoverEntry{held, *node});
    emit_event(*node, native_event::resize(width, cover_height));
}

void hide_cover(GtkWidget* view) {
    std::optional<std::uint64_t> node = registry().covers.get(view);
    if (!node) return;
    ObjectRef held = ObjectRef::retain(view);
    gtk_widget_set_visible(view, FALSE);
    if (GtkWidget* parent = gtk_widget_get_parent(view); parent != nullptr && GTK_IS_FIXED(parent))
        gtk_fixed_remove(GTK_FIXED(parent), view);
    unregister_cover(view);
    emit_event(*node, native_event::dismissed());
}

bool toggle_sidebar(GtkWidget* view) {
    auto sidebar = lookup(registry().sidebars, view);
    if (!sidebar) return false;
    sidebar->hidden = !sidebar->hidden;
    sidebar->collapsed = false;
    apply_sidebar_visibility(*sidebar);
    if (ObjectRef outer = sidebar->outer.lock()) gtk_widget_queue_resize(outer.as<GtkWidget>());
    return true;
}

std::optional<bool> sidebar_shown(GtkWidget* view) {
    auto sidebar = lookup(registry().sidebars, view);
    ObjectRef cell = sidebar ? sidebar->sidebar_cell.lock() : ObjectRef();
    if (!cell) return std::nullopt;
    return gtk_widget_get_visible(cell.as<GtkWidget>()) != FALSE;
}

void update_tabs(GtkWidget* view, std::uint64_t node, std::vector<std::string> keys, std::vector<std::string> titles) {
    auto tabs = lookup(registry().tabs, view);
    ObjectRef tab_view = tabs ? tabs->view.lock() : ObjectRef();
    if (!tab_view) return;
    tabs->node = node;
    tabs->keys = std::move(keys);
    tabs->titles = std::move(titles);
    auto* pages = tab_view.as<AdwTabView>();
    for (int i = 0; i < adw_tab_view_get_n_pages(pages); ++i) {
        AdwTabPage* page = adw_tab_view_get_nth_page(pages, i);
        std::optional<std::string> key = tab_key(*tabs, adw_tab_page_get_child(page));
        if (!key) continue;
        auto found = std::find(tabs->keys.begin(), tabs->keys.end(), *key);
        const auto at = static_cast<std::size_t>(found - tabs->keys.begin());
        if (found != tabs->keys.end() && at < tabs->titles.size())
            adw_tab_page_set_title(page, tabs->titles[at].c_str());
    }
}

void set_tab_key(GtkWidget* view, GtkWidget* child, std::string key) {
    auto tabs = lookup(registry().tabs, view);
    if (!tabs) return;
    std::erase_if(tabs->page_keys, [&](const auto& entry) {
        ObjectRef page = entry.first.lock();
        return !page || page.get() == child;
    });
    tabs->page_keys.emplace_back(WeakRef(child), std::move(key));
}

namespace structure {

bool attach_navigation_child(GtkWidget* parent, GtkWidget* child, std::size_t index) {
    if (auto tabs = lookup(registry().tabs, parent)) return attach_to_tabs(*tabs, child, index);
    if (auto stack = lookup(registry().stacks, parent)) return attach_to_stack(*stack, child);
    if (auto sidebar = lookup(registry().sidebars, parent)) return attach_to_sidebar(*sidebar, child);
    return false;
}

bool detach_navigation_child(GtkWidget* parent, GtkWidget* child) {
    if (auto tabs = lookup(registry().tabs, parent)) {
        ObjectRef view = tabs->view.lock();
        if (!view) return false;
        if (AdwTabPage* page = adw_tab_view_get_page(view.as<AdwTabView>(), child)) {
            // A core removal is final: no close negotiation for it.
            tabs->updating.while_raised([&] { adw_tab_view_close_page(view.as<AdwTabView>(), page); });
        } else if (ObjectRef hidden = tabs->hidden.lock(); hidden && gtk_widget_get_parent(child) == hidden.get()) {
            gtk_box_remove(hidden.as<GtkBox>(), child);
        }
        return true;
    }
    if (auto stack = lookup(registry().stacks, parent)) {
        ObjectRef view = stack->stack.lock();
        if (view && gtk_widget_get_parent(child) != nullptr)
            stack->updating.while_raised([&] { adw_view_stack_remove(view.as<AdwViewStack>(), child); });
        return true;
    }
    if (auto sidebar = lookup(registry().sidebars, parent)) {
        std::erase_if(sidebar->children, [&](const auto& entry) { return entry.first.lock().get() == child; });
        if (GtkWidget* host = gtk_widget_get_parent(child); host != nullptr && is_qel_cell(host))
            remove_cell_child(host, child);
        return true;
    }
    return false;
}

void select_nav_page(GtkWidget* view, std::uint64_t index) {
    if (auto tabs = lookup(registry().tabs, view)) {
        ObjectRef tab_view = tabs->view.lock();
        if (!tab_view || index >= static_cast<std::uint64_t>(adw_tab_view_get_n_pages(tab_view.as<AdwTabView>())))
            return;
        tabs->updating.while_raised([&] {
            adw_tab_view_set_selected_page(
                tab_view.as<AdwTabView>(),
                adw_tab_view_get_nth_page(tab_view.as<AdwTabView>(), static_cast<int>(index)));
        });
    } else if (auto stack = lookup(registry().stacks, view)) {
        ObjectRef widget = stack->stack.lock();
        if (!widget || index == std::numeric_limits<std::uint64_t>::max()) return;
        const std::string name = "p" + std::to_string(index + 1);
        if (adw_view_stack_get_child_by_name(widget.as<AdwViewStack>(), name.c_str()) == nullptr) return;
        stack->updating.while_raised(
            [&] { adw_view_stack_set_visible_child_name(widget.as<AdwViewStack>(), name.c_str()); });
    }
}

void set_sidebar_shown(GtkWidget* view, bool shown) {
    auto sidebar = lookup(registry().sidebars, view);
    if (!sidebar || sidebar->hidden == !shown) return;
    sidebar->hidden = !shown;
    apply_sidebar_visibility(*sidebar);
}

void reorder_tab_pages(GtkWidget* view, const std::vector<std::size_t>& order) {
    auto tabs = lookup(registry().tabs, view);
    ObjectRef tab_view = tabs ? tabs->view.lock() : ObjectRef();
    if (!tab_view) return;
    auto* pages_view = tab_view.as<AdwTabView>();
    std::vector<ObjectRef> pages;
    for (int i = 0; i < adw_tab_view_get_n_pages(pages_view); ++i)
        pages.push_back(ObjectRef::retain(adw_tab_view_get_nth_page(pages_view, i)));
    std::vector<ObjectRef> wanted;
    for (std::size_t index : order) {
        if (index < pages.size()) wanted.push_back(pages[index]);
    }
    tabs->updating.while_raised([&] {
        for (std::size_t position = 0; position < wanted.size(); ++position)
            adw_tab_view_reorder_page(pages_view, wanted[position].as<AdwTabPage>(), static_cast<int>(position));
    });
}

void place_nav_divider(GtkWidget* view, NavDivider divider, double position) {
    auto sidebar = lookup(registry().sidebars, view);
    if (!sidebar || !std::isfinite(position)) return;
    if (divider == NavDivider::Sidebar) {
        sidebar->sidebar_width = std::clamp(round_to_int(position), kSidebarMinimum, kSidebarLimit);
        apply_sidebar_visibility(*sidebar);
        return;
    }
    sidebar->middle_position = std::clamp(round_to_int(position), 0, std::max(sidebar->middle_position, kMiddleLimit));
    ObjectRef inner = sidebar->inner.lock();
    if (inner && sidebar->middle_shown) gtk_paned_set_position(inner.as<GtkPaned>(), sidebar->middle_position);
}

}  // namespace structure

std::optional<std::uint64_t> view_stack_page_index(std::string_view name) { return stack_page_index(name); }

}  // namespace qel_toolkit_gtk
