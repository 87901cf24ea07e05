// Window frames, header-bar toolbars and tinted vector icons on a real display.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "qel/cairo_handles.hpp"
#include "qel_core/toolbar/toolbar.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/gtk_handles.hpp"
#include "qel_toolkit_gtk/header_toolbar.hpp"
#include "qel_toolkit_gtk/images.hpp"
#include "qel_toolkit_gtk/registries.hpp"
#include "qel_toolkit_gtk/window_chrome.hpp"
#include "qel_test/main_loop.hpp"

namespace qel_toolkit_gtk {
namespace {

using qel_core::NativeEvent;
using qel_core::toolbar::ToolbarEvent;
using qel_core::toolbar::ToolbarItem;
using qel_core::toolbar::ToolbarItemUpdate;
using qel_core::toolbar::ToolbarOp;
using qel_core::toolbar::ToolbarPlacement;
using qel_test::wait_until;

int count_controllers(GtkWidget* widget, GType type) {
    ObjectRef list = ObjectRef::adopt(gtk_widget_observe_controllers(widget));
    int count = 0;
    for (guint i = 0; i < g_list_model_get_n_items(list.as<GListModel>()); ++i) {
        ObjectRef item = ObjectRef::adopt(g_list_model_get_item(list.as<GListModel>(), i));
        if (G_TYPE_CHECK_INSTANCE_TYPE(item.get(), type)) ++count;
    }
    return count;
}

std::vector<GtkWidget*> children_of(GtkWidget* box) {
    std::vector<GtkWidget*> out;
    for (GtkWidget* child = gtk_widget_get_first_child(box); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        out.push_back(child);
    }
    return out;
}

ToolbarItem item(std::string id, qel_core::toolbar::ToolbarItemKind kind, ToolbarPlacement placement,
                 std::uint64_t action = 0) {
    ToolbarItem out;
    out.id = id;
    out.label = id;
    out.kind = std::move(kind);
    out.placement = placement;
    out.action = action;
    return out;
}

ToolbarOp insert(ToolbarItem item, std::uint64_t index) { return ToolbarOp{ToolbarOp::Insert{std::move(item), index}}; }
ToolbarOp remove(std::string id) {
    ToolbarItem named;
    named.id = std::move(id);
    return ToolbarOp{ToolbarOp::Remove{std::move(named)}};
}

class ChromeOnDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gtk_init_check());
        adw_init();
    }
    void SetUp() override {
        set_event_sink([this](std::uint64_t target, NativeEvent e) { events_.emplace_back(target, std::move(e)); });
        window_ = gtk_window_new();
        header_ = adw_header_bar_new();
        gtk_window_set_titlebar(GTK_WINDOW(window_), header_);
        content_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_window_set_child(GTK_WINDOW(window_), content_);
        window_toolbars().insert(window_, ObjectRef::retain(header_));
    }
    void TearDown() override {
        header_items().remove(window_);
        gtk_window_destroy(GTK_WINDOW(window_));
        replace_event_sink(nullptr);
    }
    HeaderItems record() const { return *header_items().get(window_); }
    std::vector<ToolbarEvent> toolbar_events() const {
        std::vector<ToolbarEvent> out;
        for (const auto& [target, e] : events_) {
            if (e.kind != qel_core::EventKind::ToolbarItem) continue;
            EXPECT_EQ(target, qel_core::kAppTarget);
            out.push_back(*e.as<qel_core::event::Keyed>()->result.get_if<ToolbarEvent>());
        }
        return out;
    }

    std::vector<std::pair<std::uint64_t, NativeEvent>> events_;
    GtkWidget* window_ = nullptr;
    GtkWidget* header_ = nullptr;
    GtkWidget* content_ = nullptr;
};

TEST_F(ChromeOnDisplay, ADragRegionKeepsOnePairOfControllers) {
    GtkWidget* title = gtk_label_new("title");
    gtk_box_append(GTK_BOX(content_), title);
    const int clicks_before = count_controllers(title, GTK_TYPE_GESTURE_CLICK);
    shell::set_window_drag_region(title, true);
    shell::set_window_drag_region(title, true);
    EXPECT_EQ(count_controllers(title, GTK_TYPE_GESTURE_DRAG), 1);
    EXPECT_EQ(count_controllers(title, GTK_TYPE_GESTURE_CLICK), clicks_before + 1);
    shell::set_window_drag_region(title, false);
    EXPECT_EQ(count_controllers(title, GTK_TYPE_GESTURE_DRAG), 0);
    EXPECT_EQ(count_controllers(title, GTK_TYPE_GESTURE_CLICK), clicks_before);
}

TEST_F(ChromeOnDisplay, WindowControlFlagsShapeTheHeaderLayout) {
    g_object_set(gtk_settings_get_default(), "gtk-decoration-layout", "close:minimize,maximize", nullptr);
    // Unregistered windows are left alone.
    shell::set_minimize_button(GTK_WINDOW(window_), false);
    EXPECT_EQ(adw_header_bar_get_decoration_layout(ADW_HEADER_BAR(header_)), nullptr);

    shell::register_window_chrome(GTK_WINDOW(window_), header_, {});
    shell::set_minimize_button(GTK_WINDOW(window_), false);
    EXPECT_STREQ(adw_header_bar_get_decoration_layout(ADW_HEADER_BAR(header_)), "close:maximize");
    gtk_window_set_deletable(GTK_WINDOW(window_), FALSE);
    shell::refresh_decoration_layout(GTK_WINDOW(window_));
    EXPECT_STREQ(adw_header_bar_get_decoration_layout(ADW_HEADER_BAR(header_)), ":maximize");
    g_object_set(gtk_settings_get_default(), "gtk-decoration-layout", "menu:minimize,maximize,close", nullptr);
}

TEST_F(ChromeOnDisplay, HeaderEditsPlaceItemsOnTheirSides) {
    using namespace qel_core::toolbar;
    GtkWidget* view = gtk_label_new("root");
    gtk_box_append(GTK_BOX(content_), view);
    EXPECT_FALSE(
        set_header_items(gtk_label_new("loose"), {insert(item("x", {ButtonKind{}}, ToolbarPlacement::Default), 0)}));

    ASSERT_TRUE(set_header_items(view, {insert(item("a", {ButtonKind{}}, ToolbarPlacement::Default), 0),
                                        insert(item("t", {ToggleKind{}}, ToolbarPlacement::Leading), 1),
                                        insert(item("b", {ButtonKind{}}, ToolbarPlacement::Default), 99),
                                        insert(item("c", {TextKind{}}, ToolbarPlacement::AfterDefault), 0)}));
    HeaderItems bar = record();
    auto widget = [&](const char* id) { return bar.widgets.at(id).as<GtkWidget>(); };
    // "b" past the end follows "a", the nearest earlier item of its side; "c" at 0 leads its box.
    EXPECT_EQ(children_of(bar.end_box.as<GtkWidget>()), (std::vector{widget("c"), widget("a"), widget("b")}));
    EXPECT_EQ(children_of(bar.start_box.as<GtkWidget>()), std::vector{widget("t")});
    std::vector<std::string> ids;
    for (const ToolbarItem& stored : bar.items) ids.push_back(stored.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"c", "a", "t", "b"}));

    // The last item gone takes both boxes off the bar; a later edit builds new ones.
    ASSERT_TRUE(set_header_items(view, {remove("a"), remove("t"), remove("b"), remove("c"), remove("unknown")}));
    EXPECT_FALSE(header_items().contains(window_));
    EXPECT_EQ(gtk_widget_get_parent(bar.start_box.as<GtkWidget>()), nullptr);
    ASSERT_TRUE(set_header_items(view, {insert(item("a", {ButtonKind{}}, ToolbarPlacement::Default), 0)}));
    EXPECT_NE(record().end_box.get(), bar.end_box.get());
}

TEST_F(ChromeOnDisplay, UpdatesNeverEchoAndUserInputReportsTheItem) {
    using namespace qel_core::toolbar;
    GtkWidget* view = gtk_label_new("root");
    gtk_box_append(GTK_BOX(content_), view);
    SegmentedKind segments;
    segments.segments = {{"One", {}}, {"Two", {}}, {"Three", {}}};
    SearchKind search;
    search.text = "cat";
    ASSERT_TRUE(set_header_items(view, {insert(item("seg", {segments}, ToolbarPlacement::Default, 7), 0),
                                        insert(item("find", {search}, ToolbarPlacement::Default, 8), 1),
                                        insert(item("quiet", {SearchKind{}}, ToolbarPlacement::Default, 0), 2),
                                        insert(item("sound", {ToggleKind{}}, ToolbarPlacement::Leading, 9), 3)}));
    HeaderItems bar = record();
    GtkWidget* seg = bar.widgets.at("seg").as<GtkWidget>();
    GtkWidget* find = bar.widgets.at("find").as<GtkWidget>();

    update_toolbar(view, ToolbarItemUpdate{"seg", ToolbarItemUpdate::SetSelected{2}});
    update_toolbar(view, ToolbarItemUpdate{"find", ToolbarItemUpdate::SetText{"dog"}});
    update_toolbar(view, ToolbarItemUpdate{"sound", ToolbarItemUpdate::SetOn{true}});
    update_toolbar(view, ToolbarItemUpdate{"missing", ToolbarItemUpdate::SetOn{true}});
    std::vector<GtkWidget*> buttons = children_of(seg);
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(buttons[2])));
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(buttons[0])));
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(find)), "dog");
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(bar.widgets.at("sound").as<GtkWidget>())));
    EXPECT_TRUE(toolbar_events().empty());
    EXPECT_EQ(std::get<ToggleKind>(record().items[3].kind.value).on, true);

    // By hand: segment 1, a typed text (the item with no id stays silent), Enter.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(buttons[1]), TRUE);
    gtk_editable_set_text(GTK_EDITABLE(bar.widgets.at("quiet").as<GtkWidget>()), "hush");
    int end = -1;
    gtk_editable_insert_text(GTK_EDITABLE(find), "s", 1, &end);
    g_signal_emit_by_name(find, "activate");
    ASSERT_TRUE(wait_until("the three toolbar events", [&] { return toolbar_events().size() >= 3; }));
    EXPECT_EQ(toolbar_events(), (std::vector<ToolbarEvent>{ToolbarEvent{ToolbarEvent::Selected{1}},
                                                           ToolbarEvent{ToolbarEvent::TextChanged{"dogs"}},
                                                           ToolbarEvent{ToolbarEvent::Submitted{"dogs"}}}));
}

TEST_F(ChromeOnDisplay, ATintedVectorIconDrawsInTheTintColour) {
    const std::filesystem::path svg = std::filesystem::temp_directory_path() / "qel-chrome-test-square.svg";
    {
        std::ofstream out(svg);
        out << R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16" fill="#000"/></svg>)";
    }
    std::optional<ObjectRef> paintable = vector::load_svg(svg.string(), qel_spec::Rgba{1, 0, 0, 1}, true, 20);
    ASSERT_TRUE(paintable.has_value());
    auto* drawable = paintable->as<GdkPaintable>();
    EXPECT_EQ(gdk_paintable_get_intrinsic_width(drawable), 20);
    EXPECT_TRUE(vector::same_svg_source(drawable, svg.string()));

    auto pixel_at_centre = [&] {
        GtkSnapshot* snapshot = gtk_snapshot_new();
        gdk_paintable_snapshot(drawable, snapshot, 20, 20);
        RenderNodeHandle node(gtk_snapshot_free_to_node(snapshot));
        qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20));
        {
            qel::CairoContext cr(cairo_create(surface.get()));
            gsk_render_node_draw(node.get(), cr.get());
        }
        cairo_surface_flush(surface.get());
        const auto* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        return *reinterpret_cast<const std::uint32_t*>(data + 10 * stride + 10 * 4);
    };
    EXPECT_EQ(pixel_at_centre(), 0xFFFF0000u);
    vector::set_svg_tint(drawable, std::nullopt);
    EXPECT_EQ(pixel_at_centre(), 0xFF000000u);

    ObjectRef image = ObjectRef::retain(image_widget_for(svg.string(), qel_spec::Rgba{0, 0, 1, 1}));
    ASSERT_TRUE(image);
    EXPECT_TRUE(vector::is_svg_paintable(gtk_image_get_paintable(image.as<GtkImage>())));
    EXPECT_EQ(image_widget_for("no-such-icon-anywhere", std::nullopt), nullptr);
    EXPECT_FALSE(vector::load_svg((svg.string() + ".missing"), std::nullopt, false, 0).has_value());
    std::filesystem::remove(svg);
}

}  // namespace
}  // namespace qel_toolkit_gtk
