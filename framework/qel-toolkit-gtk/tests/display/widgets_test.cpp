// The backend's widget classes on a real display: placement at frames, pointer fall-through,
// canvas painting and the two cell modes.

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "canvas_fixture.hpp"
#include "qel_core/tasks/after_first_frame.hpp"
#include "qel/cairo_handles.hpp"
#include "qel/panic.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_toolkit_gtk/canvas.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/state.hpp"
#include "qel_toolkit_gtk/style.hpp"
#include "qel_toolkit_gtk/widgets.hpp"
#include "qel_test/main_loop.hpp"

namespace qel_toolkit_gtk {
namespace {

namespace canvas = qel_pieces::canvas;
using qel_test::wait_for_frame;
using qel_test::wait_for_idle;
using qel_test::wait_until;

// A window showing `content`, destroyed with the fixture.
class ShownWindow {
public:
    explicit ShownWindow(GtkWidget* content, int width = 300, int height = 200) {
        window_ = gtk_window_new();
        gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
        gtk_window_set_child(GTK_WINDOW(window_), content);
        gtk_window_present(GTK_WINDOW(window_));
        EXPECT_TRUE(wait_until("the content mapped and given a width",
                               [&] { return gtk_widget_get_mapped(content) && gtk_widget_get_width(content) > 0; }));
    }
    ~ShownWindow() { gtk_window_destroy(GTK_WINDOW(window_)); }
    // Waits for a frame to end and for the idles queued until then to run: the layout the first
    // allocation asked for is done.
    void settle() {
        EXPECT_TRUE(wait_for_frame(window_));
        EXPECT_TRUE(wait_for_idle());
    }

private:
    GtkWidget* window_;
};

graphene_rect_t bounds_in(GtkWidget* widget, GtkWidget* ancestor) {
    graphene_rect_t bounds;
    EXPECT_TRUE(gtk_widget_compute_bounds(widget, ancestor, &bounds));
    return bounds;
}

class WidgetsOnDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check()); }
};

TEST_F(WidgetsOnDisplay, AFixedContainerPlacesChildrenAtTheirFrames) {
    GtkWidget* root = new_qel_fixed();
    GtkWidget* first = new_qel_fixed();
    GtkWidget* second = new_qel_fixed();
    gtk_fixed_put(GTK_FIXED(root), first, 0, 0);
    gtk_fixed_put(GTK_FIXED(root), second, 0, 0);
    set_view_frame(first, {10, 20, 50.5, 30});
    set_view_frame(second, {100, 5, 40, 40});
    ShownWindow shown(root);
    shown.settle();
    graphene_rect_t a = bounds_in(first, root);
    EXPECT_FLOAT_EQ(a.origin.x, 10);
    EXPECT_FLOAT_EQ(a.origin.y, 20);
    EXPECT_FLOAT_EQ(a.size.width, 51);
    EXPECT_FLOAT_EQ(a.size.height, 30);
    graphene_rect_t b = bounds_in(second, root);
    EXPECT_FLOAT_EQ(b.origin.x, 100);
    EXPECT_FLOAT_EQ(b.size.width, 40);
    EXPECT_EQ(child_position(second), (ChildPosition{100, 5}));
}

TEST_F(WidgetsOnDisplay, AnEmptyContainerLetsPointsThroughUntilItIsMadeTargetable) {
    GtkWidget* root = new_qel_fixed();
    GtkWidget* button = gtk_button_new_with_label("beneath");
    GtkWidget* cover = new_qel_fixed();
    GtkWidget* child = gtk_button_new_with_label("on the cover");
    gtk_fixed_put(GTK_FIXED(root), button, 0, 0);
    gtk_fixed_put(GTK_FIXED(root), cover, 0, 0);
    gtk_fixed_put(GTK_FIXED(cover), child, 0, 0);
    set_view_frame(button, {0, 0, 200, 100});
    set_view_frame(cover, {0, 0, 200, 100});
    set_view_frame(child, {150, 0, 50, 30});
    ShownWindow shown(root);
    shown.settle();

    GtkWidget* picked = gtk_widget_pick(root, 50, 50, GTK_PICK_DEFAULT);
    EXPECT_TRUE(picked == button || gtk_widget_is_ancestor(picked, button));
    // The cover's own children still take their points.
    GtkWidget* on_child = gtk_widget_pick(root, 160, 10, GTK_PICK_DEFAULT);
    EXPECT_TRUE(on_child == child || gtk_widget_is_ancestor(on_child, child));

    input::mark_targetable(cover);
    EXPECT_EQ(gtk_widget_pick(root, 50, 50, GTK_PICK_DEFAULT), cover);
    // Past the edge only with a hit slop.
    const double past_edge = gtk_widget_get_width(cover) + 5;
    EXPECT_NE(gtk_widget_pick(root, past_edge, 50, GTK_PICK_DEFAULT), cover);
    EXPECT_FALSE(gtk_widget_contains(cover, past_edge, 50));
    set_hit_slop(cover, {0, 0, 0, 10});
    EXPECT_TRUE(gtk_widget_contains(cover, past_edge, 50));
}

TEST_F(WidgetsOnDisplay, ACanvasPaintsTheListStoredForIt) {
    ObjectRef canvas = ObjectRef::retain(new_qel_canvas(0x0000000500000001));
    EXPECT_EQ(canvas_draw_list(canvas.as<GtkWidget>()), nullptr);
    qel_raster::testing::Canvas before;
    draw_canvas(canvas.as<GtkWidget>(), before.cr());
    EXPECT_EQ(before.inked(), 0);

    store_canvas_draw_list(canvas.as<GtkWidget>(), qel_raster::testing::ListBuilder().op(
                                                       0, {10, 10, 20, 20, 0, 0, 0, qel_raster::testing::kRed}));
    qel_raster::testing::Canvas after;
    draw_canvas(canvas.as<GtkWidget>(), after.cr());
    cairo_surface_flush(after.surface());
    EXPECT_EQ(after.at(15, 15), qel_raster::testing::kOpaqueRed);
    EXPECT_EQ(after.at(5, 5).a, 0);
    // The list goes with the widget.
    GtkWidget* key = canvas.as<GtkWidget>();
    canvas.reset();
    qel_spec::notify_thread_listeners(key);
    EXPECT_FALSE(toolkit_state().canvases.contains(key));
}

TEST_F(WidgetsOnDisplay, AFrameCellReportsItsHeightAndCallsItsWidthCallbackOncePerWidth) {
    ObjectRef cell = ObjectRef::retain(new_qel_cell());
    auto* widget = cell.as<GtkWidget>();
    int minimum = -1, natural = -1;
    gtk_widget_measure(widget, GTK_ORIENTATION_VERTICAL, -1, &minimum, &natural, nullptr, nullptr);
    EXPECT_EQ(natural, 0);

    GtkWidget* wide = gtk_label_new("a label wider than ten pixels");
    GtkWidget* loose = gtk_label_new("no frame");
    ObjectRef exact_ref = ObjectRef::retain(new_qel_fixed());
    GtkWidget* exact = exact_ref.as<GtkWidget>();
    for (GtkWidget* child : {wide, loose, exact}) gtk_widget_set_parent(child, widget);
    set_view_frame(wide, {0, 10, 10.5, 20.2});
    set_view_frame(exact, {30, 40, 10.5, 5});

    std::vector<double> widths;
    double measured = 0;
    set_cell_callbacks(widget,
                       std::make_shared<const std::function<void(GtkWidget*, double)>>(
                           [&](GtkWidget*, double width) { widths.push_back(width); }),
                       std::make_shared<const std::function<double(GtkWidget*)>>([&](GtkWidget*) { return measured; }));
    EXPECT_TRUE(widths.empty());  // not yet allocated
    gtk_widget_measure(widget, GTK_ORIENTATION_VERTICAL, -1, &minimum, &natural, nullptr, nullptr);
    EXPECT_EQ(natural, 45);
    measured = 12.1;
    gtk_widget_queue_resize(widget);
    gtk_widget_measure(widget, GTK_ORIENTATION_VERTICAL, -1, &minimum, &natural, nullptr, nullptr);
    EXPECT_EQ(natural, 13);
    gtk_widget_measure(widget, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, &natural, nullptr, nullptr);
    EXPECT_EQ(natural, 0);

    gtk_widget_allocate(widget, 320, 100, -1, nullptr);
    gtk_widget_allocate(widget, 320, 100, -1, nullptr);
    gtk_widget_allocate(widget, 0, 100, -1, nullptr);
    gtk_widget_allocate(widget, 400, 100, -1, nullptr);
    EXPECT_EQ(widths, (std::vector<double>{320, 400}));

    int label_minimum = 0;
    gtk_widget_measure(wide, GTK_ORIENTATION_HORIZONTAL, -1, &label_minimum, nullptr, nullptr, nullptr);
    EXPECT_EQ(gtk_widget_get_width(wide), std::max(11, label_minimum));
    EXPECT_EQ(bounds_in(wide, widget).origin.y, 10);
    EXPECT_EQ(gtk_widget_get_width(exact), 11);
    EXPECT_EQ(bounds_in(exact, widget).origin.x, 30);
    int loose_width = 0;
    gtk_widget_measure(loose, GTK_ORIENTATION_HORIZONTAL, -1, &loose_width, nullptr, nullptr, nullptr);
    EXPECT_EQ(bounds_in(loose, widget).origin.x, 0);
    EXPECT_EQ(gtk_widget_get_width(loose), loose_width);

    // Installing callbacks on a cell that already has a width calls the new one at once.
    std::vector<double> again;
    set_cell_callbacks(widget,
                       std::make_shared<const std::function<void(GtkWidget*, double)>>(
                           [&](GtkWidget*, double width) { again.push_back(width); }),
                       nullptr);
    EXPECT_EQ(again, std::vector<double>{400});

    remove_cell_child(widget, exact);
    EXPECT_EQ(gtk_widget_get_parent(exact), nullptr);
    EXPECT_EQ(cell_child_frame(widget, exact), std::nullopt);
    g_object_run_dispose(G_OBJECT(widget));
    EXPECT_EQ(gtk_widget_get_first_child(widget), nullptr);
}

TEST_F(WidgetsOnDisplay, AFillCellGivesChildrenItsWholeSizeAndReportsEachAllocation) {
    ObjectRef cell = ObjectRef::retain(new_fill_cell());
    auto* widget = cell.as<GtkWidget>();
    EXPECT_EQ(gtk_widget_get_overflow(widget), GTK_OVERFLOW_HIDDEN);
    ObjectRef small_ref = ObjectRef::retain(new_qel_fixed());
    GtkWidget* small = small_ref.as<GtkWidget>();
    GtkWidget* large = new_qel_fixed();
    gtk_widget_set_size_request(large, 500, 20);
    gtk_widget_set_parent(small, widget);
    gtk_widget_set_parent(large, widget);
    std::vector<std::pair<int, int>> sizes;
    set_cell_allocation_callback(
        widget, std::make_shared<const std::function<void(int, int)>>([&](int w, int h) { sizes.emplace_back(w, h); }));
    for (GtkOrientation orientation : {GTK_ORIENTATION_HORIZONTAL, GTK_ORIENTATION_VERTICAL}) {
        int minimum = -1, natural = -1;
        gtk_widget_measure(widget, orientation, -1, &minimum, &natural, nullptr, nullptr);
        EXPECT_EQ(natural, 0);
    }
    gtk_widget_allocate(widget, 300, 200, -1, nullptr);
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{300, 200}}));
    EXPECT_EQ(gtk_widget_get_width(small), 300);
    EXPECT_EQ(gtk_widget_get_height(small), 200);
    EXPECT_EQ(gtk_widget_get_width(large), 500);
    EXPECT_EQ(gtk_widget_get_height(large), 200);
    g_object_run_dispose(G_OBJECT(widget));
    EXPECT_EQ(gtk_widget_get_parent(small), nullptr);
}

// The widget as its window's renderer paints it, one premultiplied ARGB word a pixel.
std::vector<std::uint32_t> rendered(GtkWidget* widget, int& width) {
    width = gtk_widget_get_width(widget);
    const int height = gtk_widget_get_height(widget);
    ObjectRef paintable = ObjectRef::adopt(gtk_widget_paintable_new(widget));
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable.as<GdkPaintable>(), snapshot, width, height);
    qel::CHandle<GskRenderNode, &gsk_render_node_unref> node(gtk_snapshot_free_to_node(snapshot));
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    if (!node) return pixels;
    GskRenderer* renderer = gtk_native_get_renderer(gtk_widget_get_native(widget));
    const graphene_rect_t area = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    ObjectRef texture = ObjectRef::adopt(gsk_renderer_render_texture(renderer, node.get(), &area));
    gdk_texture_download(texture.as<GdkTexture>(), reinterpret_cast<guchar*>(pixels.data()),
                         static_cast<gsize>(width) * 4);
    return pixels;
}

TEST_F(WidgetsOnDisplay, ARoundedContainerClipsItsChildrenAsAHiddenOverflowWould) {
    GtkWidget* root = new_qel_fixed();
    // Three 100 x 100 containers of corner radius 20: one whose canvas stands 12 in from its
    // edges, one whose canvas covers it, and one covered by a widget of another kind.
    GtkWidget* inset = new_qel_fixed();
    GtkWidget* covered = new_qel_fixed();
    GtkWidget* foreign = new_qel_fixed();
    GtkWidget* inset_canvas = new_qel_canvas(0x0000000500000002);
    GtkWidget* covering_canvas = new_qel_canvas(0x0000000500000003);
    GtkWidget* button = gtk_button_new_with_label("covering");
    store_canvas_draw_list(
        inset_canvas, qel_raster::testing::ListBuilder().op(0, {0, 0, 100, 100, 0, 0, 0, qel_raster::testing::kRed}));
    store_canvas_draw_list(covering_canvas, qel_raster::testing::ListBuilder().op(
                                                0, {0, 0, 100, 100, 0, 0, 0, qel_raster::testing::kRed}));
    const struct {
        GtkWidget* parent;
        GtkWidget* child;
        Frame frame;
    } placed[] = {{root, inset, {0, 0, 100, 100}},
                  {root, covered, {110, 0, 100, 100}},
                  {root, foreign, {0, 110, 100, 100}},
                  {inset, inset_canvas, {12, 12, 76, 76}},
                  {covered, covering_canvas, {0, 0, 100, 100}},
                  {foreign, button, {0, 0, 100, 100}}};
    for (const auto& [parent, child, frame] : placed) {
        gtk_fixed_put(GTK_FIXED(parent), child, 0, 0);
        set_view_frame(child, frame);
    }
    ViewDecoration rounded;
    rounded.radii = {20, 20, 20, 20};
    rounded.clip = true;
    for (GtkWidget* view : {inset, covered, foreign}) {
        apply_decoration(view, rounded);
        input::mark_targetable(view);
    }
    input::mark_targetable(inset_canvas);
    input::mark_targetable(covering_canvas);
    ShownWindow shown(root, 300, 260);
    shown.settle();

    int width = 0;
    const std::vector<std::uint32_t> pixels = rendered(root, width);
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; };
    constexpr std::uint32_t kRedWord = 0xFFFF0000u;
    // Inside the shape nothing is cut: the inset canvas keeps its square corners.
    EXPECT_EQ(at(12, 12), kRedWord);
    EXPECT_EQ(at(87, 87), kRedWord);
    // The covering canvas is cut to the rounded corners, and whole elsewhere.
    EXPECT_EQ(at(110 + 1, 1) >> 24, 0u);
    EXPECT_EQ(at(110 + 98, 98) >> 24, 0u);
    EXPECT_EQ(at(110 + 50, 50), kRedWord);
    EXPECT_EQ(at(110 + 20, 1), kRedWord);

    // No input outside the shape, as with a hidden overflow; inside it as before.
    EXPECT_EQ(gtk_widget_pick(root, 110 + 2, 2, GTK_PICK_DEFAULT), nullptr);
    EXPECT_EQ(gtk_widget_pick(root, 110 + 50, 50, GTK_PICK_DEFAULT), covering_canvas);
    EXPECT_EQ(gtk_widget_pick(root, 2, 2, GTK_PICK_DEFAULT), nullptr);
    EXPECT_EQ(gtk_widget_pick(root, 6, 50, GTK_PICK_DEFAULT), inset);
    EXPECT_EQ(gtk_widget_pick(root, 50, 50, GTK_PICK_DEFAULT), inset_canvas);

    // Only a hidden overflow keeps another kind of widget inside, so that container goes back to one.
    EXPECT_EQ(gtk_widget_get_overflow(inset), GTK_OVERFLOW_VISIBLE);
    EXPECT_EQ(gtk_widget_get_overflow(foreign), GTK_OVERFLOW_HIDDEN);
    GtkWidget* corner = gtk_widget_pick(root, 2, 110 + 2, GTK_PICK_DEFAULT);
    EXPECT_FALSE(corner == button || gtk_widget_is_ancestor(corner, button));
    EXPECT_TRUE(clips_children(inset));
    EXPECT_TRUE(clips_children(foreign));

    // Without the shape the container clips nothing.
    EXPECT_TRUE(set_fixed_rounded_clip(covered, std::nullopt));
    EXPECT_FALSE(clips_children(covered));
    ObjectRef label = ObjectRef::retain(gtk_label_new("x"));
    EXPECT_FALSE(set_fixed_rounded_clip(label.as<GtkWidget>(), CornerRadii{4, 4, 4, 4}));
}

// A render node as text.
std::string node_text(GskRenderNode* node) {
    if (node == nullptr) return {};
    GBytes* bytes = gsk_render_node_serialize(node);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string text(data, size);
    g_bytes_unref(bytes);
    return text;
}

TEST_F(WidgetsOnDisplay, AChildCoveredWholeByAnOpaqueLaterOneIsLeftOutOfTheFrame) {
    ObjectRef css = ObjectRef::adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_data(css.as<GtkCssProvider>(),
                                    ".qel-test-opaque { background-color: #0000ff; }"
                                    ".qel-test-translucent { background-color: rgba(0, 0, 255, 0.5); }",
                                    -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), css.as<GtkStyleProvider>(),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // A page of drawings (a red canvas) with another page laid over it, the root as large as both,
    // and on that page a canvas of its own (green where it paints).
    GtkWidget* root = new_qel_fixed();
    GtkWidget* under = new_qel_canvas(0x0000000500000009);
    GtkWidget* page = new_qel_fixed();
    GtkWidget* top = new_qel_canvas(0x000000050000000a);
    gtk_fixed_put(GTK_FIXED(page), top, 0, 0);
    store_canvas_draw_list(
        under, qel_raster::testing::ListBuilder().op(0, {0, 0, 120, 90, 0, 0, 0, qel_raster::testing::kRed}));
    gtk_fixed_put(GTK_FIXED(root), under, 0, 0);
    gtk_fixed_put(GTK_FIXED(root), page, 0, 0);
    set_view_frame(under, {0, 0, 120, 90});
    ShownWindow shown(root, 120, 90);
    enum Top { kNone, kOpaque, kTranslucent };
    struct Case {
        const char* look;
        Frame frame;
        bool under_shown;
        Top top = kNone;
        Frame top_frame = {};    // none: the page's own size
        bool page_shown = true;  // its opaque blue background
    };
    const Case cases[] = {
        {"qel-test-opaque", {0, 0, 120, 90}, false},
        {"qel-test-translucent", {0, 0, 120, 90}, true},
        {"qel-test-opaque", {0, 0, 120, 89}, true},
        {"qel-test-opaque", {1, 0, 119, 90}, true},
        {nullptr, {0, 0, 120, 90}, true},
        // The page's own background hidden under its opaque canvas, and kept under one that lets it
        // through, or that stands between pixels (its edges would).
        {"qel-test-opaque", {0, 0, 120, 90}, false, kOpaque, {0, 0, 120, 90}, false},
        {"qel-test-opaque", {0, 0, 120, 90}, false, kTranslucent, {0, 0, 120, 90}, true},
        {"qel-test-opaque", {0, 0, 120, 90}, false, kOpaque, {0.5, 0, 119.5, 90}, true},
    };
    const canvas::Rgba green{0, 1, 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.look ? c.look : "clear") << " " << c.frame.x << "," << c.frame.y << " "
                                          << c.frame.width << "x" << c.frame.height);
        for (const char* look : {"qel-test-opaque", "qel-test-translucent"}) gtk_widget_remove_css_class(page, look);
        if (c.look != nullptr) gtk_widget_add_css_class(page, c.look);
        set_view_frame(page, c.frame);
        const Frame top_frame = c.top_frame.width > 0 ? c.top_frame : Frame{0, 0, c.frame.width, c.frame.height};
        set_view_frame(top, top_frame);
        canvas::DrawCommands drawn;
        if (c.top != kNone) {
            drawn.push_back(canvas::Fill{canvas::Shape::rect(0, 0, 120, 90),
                                         c.top == kOpaque ? green : canvas::Rgba{0, 1, 0, 0.5}});
        }
        set_canvas_commands(top, drawn);
        // Laid out and painted before its frame is read.
        gtk_widget_queue_draw(root);
        EXPECT_TRUE(wait_for_frame(root));
        ASSERT_EQ(gtk_widget_get_width(root), 120);
        // The frame GTK painted last, as the window's renderer drew it.
        GtkSnapshot* snapshot = gtk_snapshot_new();
        gtk_widget_snapshot_child(gtk_widget_get_parent(root), root, snapshot);
        qel::CHandle<GskRenderNode, &gsk_render_node_unref> node(gtk_snapshot_free_to_node(snapshot));
        ASSERT_TRUE(node);
        const std::string text = node_text(node.get());
        // The red canvas's field is a colour of its own; the page's canvas adds its own, a colour
        // where it paints its field opaque, else a texture.
        auto count = [&](std::string_view what) {
            std::size_t found = 0;
            for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++found;
            return found;
        };
        EXPECT_EQ(count("color: rgb(255,0,0)"), c.under_shown ? 1u : 0u);
        EXPECT_EQ(count("color: rgb(0,255,0)"), c.top == kOpaque ? 1u : 0u);
        EXPECT_EQ(count("texture {"), c.top == kTranslucent ? 1u : 0u);
        if (c.look != nullptr && std::string_view(c.look) == "qel-test-opaque") {
            EXPECT_EQ(text.find("color: rgb(0,0,255)") != std::string::npos, c.page_shown);
        }
        // What shows is the same either way: the page where it lies, the canvas elsewhere.
        GskRenderer* renderer = gtk_native_get_renderer(gtk_widget_get_native(root));
        const graphene_rect_t area = GRAPHENE_RECT_INIT(0, 0, 120, 90);
        ObjectRef texture = ObjectRef::adopt(gsk_renderer_render_texture(renderer, node.get(), &area));
        const int width = 120;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * 90);
        gdk_texture_download(texture.as<GdkTexture>(), reinterpret_cast<guchar*>(pixels.data()),
                             static_cast<gsize>(width) * 4);
        const bool opaque = c.look != nullptr && std::string_view(c.look) == "qel-test-opaque";
        for (auto [x, y] : {std::pair{60, 45}, std::pair{0, 89}, std::pair{0, 0}}) {
            const bool on_page = c.look != nullptr && x >= c.frame.x && x < c.frame.x + c.frame.width &&
                                 y >= c.frame.y && y < c.frame.y + c.frame.height;
            const std::uint32_t pixel = pixels[static_cast<std::size_t>(y) * width + x];
            if (on_page && c.top != kNone) {
                // The page's canvas over its background: green in the middle where it is opaque.
                if (c.top == kOpaque && x == 60) {
                    EXPECT_EQ(pixel, 0xFF00FF00u);
                }
            } else if (!on_page) {
                EXPECT_EQ(pixel, 0xFFFF0000u) << x << "," << y;
            } else if (opaque) {
                EXPECT_EQ(pixel, 0xFF0000FFu) << x << "," << y;
            }
        }
    }
    gtk_style_context_remove_provider_for_display(gdk_display_get_default(), css.as<GtkStyleProvider>());
}

// A vertical scroll view over content 200 x 700 that keeps its extent, so that only a scroll or a
// move can bring what it holds into view.
std::pair<GtkWidget*, GtkWidget*> scroll_view_over_fixed_content() {
    GtkWidget* scroll = gtk_scrolled_window_new();
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER, GTK_POLICY_EXTERNAL);
    GtkWidget* content = gtk_fixed_new();
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroll), content);
    gtk_widget_set_size_request(content, 200, 700);
    return {scroll, content};
}

TEST_F(WidgetsOnDisplay, ACanvasOutsideItsScrollViewPaintsOnceItCanShow) {
    auto [scroll, content] = scroll_view_over_fixed_content();
    // Red canvases in a view 100 high: one inside it, one reaching 10 into it, one below it, and
    // one further down that is later moved up.
    GtkWidget* inside = new_qel_canvas(0x0000000500000004);
    GtkWidget* edge = new_qel_canvas(0x0000000500000005);
    GtkWidget* below = new_qel_canvas(0x0000000500000006);
    GtkWidget* moved = new_qel_canvas(0x0000000500000007);
    const struct {
        GtkWidget* canvas;
        Frame frame;
    } placed[] = {
        {inside, {0, 0, 50, 50}}, {edge, {60, 90, 50, 50}}, {below, {0, 300, 50, 50}}, {moved, {0, 600, 50, 50}}};
    for (const auto& [canvas, frame] : placed) {
        store_canvas_draw_list(
            canvas, qel_raster::testing::ListBuilder().op(0, {0, 0, 50, 50, 0, 0, 0, qel_raster::testing::kRed}));
        gtk_fixed_put(GTK_FIXED(content), canvas, 0, 0);
        set_view_frame(canvas, frame);
    }
    ShownWindow shown(scroll, 200, 100);
    shown.settle();
    constexpr std::uint32_t kRedWord = 0xFFFF0000u;
    auto centre_of = [](GtkWidget* canvas) {
        int width = 0;
        const std::vector<std::uint32_t> pixels = rendered(canvas, width);
        return pixels.empty() ? 0u : pixels[static_cast<std::size_t>(25) * width + 25];
    };
    auto pixel_of = [](GtkWidget* canvas, int x, int y) {
        int width = 0;
        const std::vector<std::uint32_t> pixels = rendered(canvas, width);
        return pixels.empty() ? 0u : pixels[static_cast<std::size_t>(y) * width + x];
    };
    // What shows is painted, what does not is left out: at first even the unseen part of a canvas
    // at the edge of the view.
    EXPECT_EQ(centre_of(inside), kRedWord);
    EXPECT_EQ(pixel_of(edge, 25, 5), kRedWord);
    EXPECT_EQ(centre_of(edge) >> 24, 0u);
    EXPECT_EQ(centre_of(below) >> 24, 0u);
    EXPECT_EQ(centre_of(moved) >> 24, 0u);

    // Once the view scrolls, the canvas at the edge is painted whole.
    GtkAdjustment* vertical = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroll));
    gtk_adjustment_set_value(vertical, 20);
    ASSERT_TRUE(wait_until("the scrolled canvas moved up", [&] { return bounds_in(edge, scroll).origin.y == 70; }));
    EXPECT_EQ(centre_of(edge), kRedWord);

    // Scrolled into view, it is painted, though its size never changed.
    gtk_adjustment_set_value(vertical, 280);
    ASSERT_TRUE(
        wait_until("the canvas below scrolled into view", [&] { return bounds_in(below, scroll).origin.y == 20; }));
    int width = 0;
    std::vector<std::uint32_t> pixels = rendered(scroll, width);
    EXPECT_EQ(pixels[static_cast<std::size_t>(45) * width + 25], kRedWord);
    EXPECT_EQ(centre_of(moved) >> 24, 0u);

    // So is a canvas moved into view.
    set_view_frame(moved, {100, 300, 50, 50});
    ASSERT_TRUE(wait_until("the moved canvas placed", [&] { return bounds_in(moved, scroll).origin.x == 100; }));
    pixels = rendered(scroll, width);
    EXPECT_EQ(pixels[static_cast<std::size_t>(45) * width + 125], kRedWord);
}

// The main window's first frame shows the canvases wholly in view; one cut by the edge of the view
// is painted once that frame has shown, where it shows.
TEST_F(WidgetsOnDisplay, ACanvasAtTheEdgeOfItsScrollViewWaitsForTheFirstFrame) {
    qel_core::present::expect_first_frame();
    struct Shown {
        ~Shown() { qel_core::present::first_frame_shown(); }
    } shown_at_the_end;
    auto [scroll, content] = scroll_view_over_fixed_content();
    GtkWidget* inside = new_qel_canvas(0x0000000500000008);
    GtkWidget* edge = new_qel_canvas(0x0000000500000009);
    for (GtkWidget* canvas : {inside, edge}) {
        store_canvas_draw_list(
            canvas, qel_raster::testing::ListBuilder().op(0, {0, 0, 50, 50, 0, 0, 0, qel_raster::testing::kRed}));
        gtk_fixed_put(GTK_FIXED(content), canvas, 0, 0);
    }
    set_view_frame(inside, {0, 0, 50, 50});
    set_view_frame(edge, {60, 90, 50, 50});
    ShownWindow window(scroll, 200, 100);
    window.settle();
    constexpr std::uint32_t kRedWord = 0xFFFF0000u;
    auto pixel_of = [](GtkWidget* canvas, int x, int y) {
        int width = 0;
        const std::vector<std::uint32_t> pixels = rendered(canvas, width);
        return pixels.empty() ? 0u : pixels[static_cast<std::size_t>(y) * width + x];
    };
    EXPECT_EQ(pixel_of(inside, 25, 25), kRedWord);
    EXPECT_EQ(pixel_of(edge, 25, 5) >> 24, 0u);

    // Painted by the next frame, where it shows.
    qel_core::present::first_frame_shown();
    EXPECT_TRUE(wait_until("the canvas at the edge painted", [&] { return pixel_of(edge, 25, 5) == kRedWord; }));
    EXPECT_EQ(pixel_of(edge, 25, 25) >> 24, 0u);
}

TEST_F(WidgetsOnDisplay, TypesRegisterOnceAndDecorationsOnlyTakeOnContainers) {
    EXPECT_STREQ(g_type_name(qel_fixed_get_type()), "QelFixed");
    EXPECT_STREQ(g_type_name(qel_canvas_get_type()), "QelCanvas");
    EXPECT_STREQ(g_type_name(qel_cell_get_type()), "QelCell");
    EXPECT_THROW(register_qel_fixed(), qel::Panic);

    ObjectRef label = ObjectRef::retain(gtk_label_new("x"));
    EXPECT_FALSE(set_fixed_background(label.as<GtkWidget>(), FixedBackground{}));
    EXPECT_FALSE(set_fixed_border(label.as<GtkWidget>(), FixedBorder{}));
    ObjectRef fixed = ObjectRef::retain(new_qel_fixed());
    EXPECT_TRUE(set_fixed_background(fixed.as<GtkWidget>(), std::nullopt));
    EXPECT_TRUE(set_fixed_border(fixed.as<GtkWidget>(), FixedBorder{qel_pieces::canvas::Color{}, 30, {}}));
    // Any other widget is simply made targetable.
    gtk_widget_set_can_target(label.as<GtkWidget>(), FALSE);
    input::mark_targetable(label.as<GtkWidget>());
    EXPECT_TRUE(gtk_widget_get_can_target(label.as<GtkWidget>()));
    EXPECT_EQ(hit_record_of(label.as<GtkWidget>()), std::nullopt);
}

}  // namespace
}  // namespace qel_toolkit_gtk
