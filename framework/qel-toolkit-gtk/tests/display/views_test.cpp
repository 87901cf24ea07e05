// Views after they are built: each kind takes an update and shows it without reporting it back as
// the user's input; containers place children at their frames; labels carry their attributes and
// markup; text measures as Pango lays it out; animations end at their target on the frame clock.

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qel_pieces/decorators.hpp"
#include "qel_pieces/inputs.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_toolkit_gtk/animation.hpp"
#include "qel_toolkit_gtk/builder.hpp"
#include "qel_toolkit_gtk/children.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/label_style.hpp"
#include "qel_toolkit_gtk/measure.hpp"
#include "qel_toolkit_gtk/state.hpp"
#include "qel_toolkit_gtk/structure.hpp"
#include "qel_toolkit_gtk/style.hpp"
#include "qel_toolkit_gtk/textarea.hpp"
#include "qel_toolkit_gtk/updates.hpp"
#include "qel_toolkit_gtk/widgets.hpp"
#include "qel_test/main_loop.hpp"

namespace qel_toolkit_gtk {
namespace {

namespace leaves = qel_pieces::leaves;
using qel_core::AnyValue;
using qel_core::NativeEvent;
using qel_test::wait_for_frame;
using qel_test::wait_until;

constexpr qel_core::NodeId kViewNode{5, 1};

class ViewsOnDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check()); }
    void SetUp() override {
        set_event_sink([this](std::uint64_t, NativeEvent event) { reported_.push_back(std::move(event)); });
    }
    void TearDown() override {
        EXPECT_TRUE(qel_test::wait_for_idle());
        replace_event_sink(nullptr);
    }
    ObjectRef build(std::string_view kind, AnyValue props) { return build_view(toolkit_, kind, props, kViewNode); }

    GtkToolkit toolkit_;
    std::vector<NativeEvent> reported_;
};

// Where the child's origin lands in its GtkFixed (GTK 4.8's own position getter answers 0 for
// every moved child).
graphene_point_t placed_origin(GtkWidget* parent, GtkWidget* view) {
    graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0);
    graphene_point_t placed = origin;
    if (GskTransform* transform = gtk_fixed_get_child_transform(GTK_FIXED(parent), view))
        gsk_transform_transform_point(transform, &origin, &placed);
    return placed;
}

struct UpdateCase {
    const char* kind;
    AnyValue props;
    AnyValue update;
    std::function<bool(GtkWidget*)> shows;
};

TEST_F(ViewsOnDisplay, EveryKindShowsItsUpdateAndReportsNothingBack) {
    leaves::LabelProps label;
    label.text = "old";
    leaves::ToggleProps toggle;
    leaves::SliderProps slider;
    slider.maximum = 10;
    leaves::TextFieldProps field;
    field.text = "old";
    leaves::ProgressProps bar;
    bar.has_value = 1;
    bar.value = 0.25;
    leaves::ProgressProps spinner;
    spinner.spinning = 0;
    leaves::ButtonProps button;
    button.title = "old";
    const UpdateCase cases[] = {
        {"qel.label", label, leaves::LabelUpdate{leaves::LabelUpdate::TextOnly{"new"}},
         [](GtkWidget* w) { return std::string(gtk_label_get_text(GTK_LABEL(w))) == "new"; }},
        {"qel.toggle", toggle, leaves::InputUpdate{true},
         [](GtkWidget* w) { return gtk_switch_get_active(GTK_SWITCH(w)) != FALSE; }},
        {"qel.toggle", toggle, leaves::EnabledUpdate{0}, [](GtkWidget* w) { return !gtk_widget_get_sensitive(w); }},
        {"qel.slider", slider, leaves::InputUpdate{4.0},
         [](GtkWidget* w) { return gtk_range_get_value(GTK_RANGE(w)) == 4.0; }},
        {"qel.text_field", field, leaves::InputUpdate{std::string("new")},
         [](GtkWidget* w) { return std::string(gtk_editable_get_text(GTK_EDITABLE(w))) == "new"; }},
        {"qel.text_field", field, leaves::PlaceholderUpdate{"hint"},
         [](GtkWidget* w) { return std::string(gtk_entry_get_placeholder_text(GTK_ENTRY(w))) == "hint"; }},
        {"qel.progress", bar, leaves::ProgressUpdate{leaves::ProgressUpdate::Value{0.75}},
         [](GtkWidget* w) { return gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(w)) == 0.75; }},
        {"qel.progress", spinner, leaves::ProgressUpdate{leaves::ProgressUpdate::Spinning{1}},
         [](GtkWidget* w) { return gtk_spinner_get_spinning(GTK_SPINNER(w)) != FALSE; }},
        {"qel.button", button, leaves::ButtonUpdate{leaves::ButtonUpdate::Title{"new"}},
         [](GtkWidget* w) { return std::string(gtk_button_get_label(GTK_BUTTON(w))) == "new"; }},
        {"qel.button", button, leaves::ButtonUpdate{leaves::ButtonUpdate::Selected{1}},
         [](GtkWidget* w) { return (gtk_widget_get_state_flags(w) & GTK_STATE_FLAG_CHECKED) != 0; }},
        {"qel.button", button, leaves::ButtonUpdate{leaves::ButtonUpdate::Tint{Color::literal({1, 0.5, 0, 1})}},
         [](GtkWidget* w) { return gtk_widget_has_css_class(w, "qel-tint-ff7f00"); }},
    };
    for (const UpdateCase& c : cases) {
        ObjectRef view = build(c.kind, c.props);
        reported_.clear();
        update_view(toolkit_, view.as<GtkWidget>(), c.kind, c.update);
        EXPECT_TRUE(c.shows(view.as<GtkWidget>())) << c.kind;
        EXPECT_TRUE(reported_.empty()) << c.kind << " reported its own update";
    }
}

TEST_F(ViewsOnDisplay, EqualitySkipsAndWrongUpdatesChangeNothing) {
    leaves::SliderProps slider;
    slider.maximum = 1;
    slider.value = 0.5;
    ObjectRef scale = build("qel.slider", slider);
    update_view(toolkit_, scale.as<GtkWidget>(), "qel.slider", leaves::InputUpdate{0.5005});
    EXPECT_DOUBLE_EQ(gtk_range_get_value(scale.as<GtkRange>()), 0.5);
    update_view(toolkit_, scale.as<GtkWidget>(), "qel.slider", leaves::InputUpdate{0.502});
    EXPECT_DOUBLE_EQ(gtk_range_get_value(scale.as<GtkRange>()), 0.502);

    leaves::ProgressProps bar;
    bar.has_value = 1;
    bar.value = 0.5;
    ObjectRef progress = build("qel.progress", bar);
    update_view(toolkit_, progress.as<GtkWidget>(), "qel.progress",
                leaves::ProgressUpdate{leaves::ProgressUpdate::Value{0.50005}});
    EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(progress.as<GtkProgressBar>()), 0.5);

    // A label update sent to a switch, and a kind nobody knows, are ignored.
    ObjectRef toggle = build("qel.toggle", leaves::ToggleProps{});
    update_view(toolkit_, toggle.as<GtkWidget>(), "qel.toggle", leaves::LabelUpdate{});
    update_view(toolkit_, toggle.as<GtkWidget>(), "qel.gauge", leaves::InputUpdate{true});
    EXPECT_FALSE(gtk_switch_get_active(toggle.as<GtkSwitch>()));
    EXPECT_TRUE(reported_.empty());

    // The user's own flip is still reported.
    gtk_switch_set_active(toggle.as<GtkSwitch>(), TRUE);
    ASSERT_EQ(reported_.size(), 1U);
    EXPECT_EQ(reported_[0].kind, qel_core::EventKind::SwitchFlipped);
}

TEST_F(ViewsOnDisplay, ContainersPlaceChildrenAtFramesAndKeepTransforms) {
    ObjectRef container = build("qel.container", qel_pieces::decorators::ContainerProps{});
    ObjectRef child = build("qel.container", qel_pieces::decorators::ContainerProps{});
    auto* parent = container.as<GtkWidget>();
    auto* view = child.as<GtkWidget>();
    attach_child(parent, view, 0);
    ASSERT_EQ(gtk_widget_get_parent(view), parent);

    struct FrameCase {
        double width;
        int requested;
    };
    for (const FrameCase& c : {FrameCase{-3, 0}, FrameCase{10.5, 11}, FrameCase{10.2, 10}}) {
        set_view_frame(view, Frame{4, 6, c.width, 20}, std::nullopt);
        int width = 0;
        gtk_widget_get_size_request(view, &width, nullptr);
        EXPECT_EQ(width, c.requested) << c.width;
    }
    EXPECT_EQ(placed_origin(parent, view).x, 4);
    EXPECT_EQ(placed_origin(parent, view).y, 6);

    // A rotated view keeps its rotation when it moves: the transform is rebuilt at the new origin.
    ViewTransform rotated;
    rotated.rotation = 90;
    animate_position(view, rotated, std::nullopt, 10, 20);
    set_view_frame(view, Frame{30, 40, 10, 20}, std::nullopt);
    const graphene_point_t placed = placed_origin(parent, view);
    // The top-left corner turns about the centre (35, 50): it lands at (45, 45).
    EXPECT_NEAR(placed.x, 45, 1e-3);
    EXPECT_NEAR(placed.y, 45, 1e-3);

    // Right to left reaches a button's inner label but never the children of a container.
    leaves::ButtonProps props;
    props.title = "Go";
    ObjectRef button = build("qel.button", props);
    apply_direction(button.as<GtkWidget>(), "qel.button", 1);
    GtkWidget* inner = gtk_widget_get_first_child(button.as<GtkWidget>());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(gtk_widget_get_direction(inner), GTK_TEXT_DIR_RTL);
    apply_direction(parent, "qel.container", 1);
    EXPECT_EQ(gtk_widget_get_direction(parent), GTK_TEXT_DIR_RTL);
    EXPECT_NE(gtk_widget_get_direction(view), GTK_TEXT_DIR_RTL);
    detach_child(parent, view);
    EXPECT_EQ(gtk_widget_get_parent(view), nullptr);
}

TEST_F(ViewsOnDisplay, SurfacesGetOneClassAndProviderAndCustomSurfacesRecordTheirBackground) {
    qel_pieces::decorators::ContainerProps props;
    props.background = Paint(Color::literal({0, 0, 1, 1}));
    props.corner_radius = 8;
    ObjectRef container = build("qel.container", props);
    auto* view = container.as<GtkWidget>();
    EXPECT_EQ(container_has_background(view), std::optional<bool>(true));
    ASSERT_TRUE(view_decoration(view).has_value());
    apply_fill_only(view, Paint(Color::literal({1, 0, 0, 1})), 2, false);
    int surface_classes = 0;
    qel::GStrvHandle classes(gtk_widget_get_css_classes(view));
    for (char** name = classes.get(); *name != nullptr; ++name)
        surface_classes += std::string_view(*name).starts_with("qel-surface-");
    EXPECT_EQ(surface_classes, 1);
    std::optional<SurfaceStyle> entry = toolkit_state().surface_styles.get(view);
    ASSERT_TRUE(entry && entry->css);
    EXPECT_NE(entry->css->find("rgba(255,0,0,1)"), std::string::npos);

    // A card and a plain container get no surface of their own.
    qel_pieces::decorators::ContainerProps card;
    card.reserved = qel_draw::decorators::ContainerStyle::Card;
    ObjectRef carded = build("qel.container", card);
    EXPECT_TRUE(gtk_widget_has_css_class(carded.as<GtkWidget>(), "card"));
    EXPECT_FALSE(view_decoration(carded.as<GtkWidget>()).has_value());
}

TEST_F(ViewsOnDisplay, StyledLabelsCarryMarkupAndPlainOnesAttributes) {
    leaves::LabelProps props;
    props.text = "bold move";
    props.style.font = qel_spec::TextStyleKind::Emphasis;
    ObjectRef plain = build("qel.label", props);
    PangoAttrList* attributes = gtk_label_get_attributes(plain.as<GtkLabel>());
    ASSERT_NE(attributes, nullptr);
    PangoAttrIterator* iter = pango_attr_list_get_iterator(attributes);
    auto* weight = reinterpret_cast<PangoAttrInt*>(pango_attr_iterator_get(iter, PANGO_ATTR_WEIGHT));
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(weight->value, PANGO_WEIGHT_SEMIBOLD);
    pango_attr_iterator_destroy(iter);

    qel_spec::TextRun run;
    run.start = 0;
    run.end = 4;
    run.link = "https://example.org/";
    props.runs = {run};
    ObjectRef linked = build("qel.label", props);
    EXPECT_EQ(std::string(gtk_label_get_text(linked.as<GtkLabel>())), "bold move");
    EXPECT_NE(std::string(gtk_label_get_label(linked.as<GtkLabel>())).find("weight=\"600\""), std::string::npos);
    EXPECT_TRUE(gtk_widget_get_can_target(linked.as<GtkWidget>()));
}

// A body-text label that wraps onto at most two lines.
leaves::LabelProps two_line_label(std::string text) {
    leaves::LabelProps props;
    props.text = std::move(text);
    props.style.font = qel_spec::TextStyleKind::Body;
    props.wrap = 1;
    props.max_lines = 2;
    return props;
}

TEST_F(ViewsOnDisplay, TextMeasuresAsPangoLaysItOut) {
    const qel_raster::CanvasTextStyle style{"", 400, false};
    const qel_spec::TextMetrics metrics = measure_text("Hg", style, 20);
    ObjectRef context = ObjectRef::adopt(pango_font_map_create_context(pango_cairo_font_map_get_default()));
    ObjectRef owned_layout = ObjectRef::adopt(pango_layout_new(context.as<PangoContext>()));
    auto* layout = owned_layout.as<PangoLayout>();
    // Canvas text is laid out at one size and scaled, as it is drawn: near what Pango lays out at
    // the size itself.
    qel_raster::FontDescription font = qel_raster::font_description(style, qel_raster::kCanvasLayoutSize);
    pango_layout_set_font_description(layout, font.get());
    pango_layout_set_text(layout, "Hg", -1);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    EXPECT_DOUBLE_EQ(metrics.width, logical.width / 1024.0 * 20 / qel_raster::kCanvasLayoutSize);
    qel_raster::FontDescription at_size = qel_raster::font_description(style, 20);
    pango_layout_set_font_description(layout, at_size.get());
    pango_layout_get_extents(layout, nullptr, &logical);
    EXPECT_NEAR(metrics.width, logical.width / 1024.0, 0.05 * metrics.width);
    EXPECT_GT(metrics.height, 20);
    EXPECT_GT(metrics.baseline, metrics.cap_height);
    EXPECT_EQ(measure_text("", style, 20).width, 0);
    EXPECT_GT(measure_text("", style, 20).height, 0);

    ObjectRef label =
        build("qel.label", two_line_label("one two three four five six seven eight nine ten eleven twelve"));
    const auto [wide_width, one_line] = measure_view(toolkit_, label.as<GtkWidget>(), "qel.label", {4000.0, {}});
    const auto [narrow_width, two_lines] = measure_view(toolkit_, label.as<GtkWidget>(), "qel.label", {60.0, {}});
    EXPECT_LE(narrow_width, 60);
    EXPECT_GT(two_lines, one_line);
    EXPECT_LT(two_lines, 3 * one_line);
    EXPECT_EQ(measure_view(toolkit_, label.as<GtkWidget>(), "qel.divider", {}), std::make_pair(0.0, 1.0));
}

// The label's own natural height for a width, as GTK lays it out with its line limit and wrap.
int gtk_label_height_for(GtkWidget* label, int width) {
    int natural = 0;
    gtk_widget_measure(label, GTK_ORIENTATION_VERTICAL, width, nullptr, &natural, nullptr, nullptr);
    return natural;
}

TEST_F(ViewsOnDisplay, LabelsMeasureTheLinesTheyShow) {
    const std::string long_text = "one two three four five six seven eight nine ten eleven twelve thirteen";
    leaves::LabelProps props;
    props.text = long_text;
    props.style.font = qel_spec::TextStyleKind::Body;
    const auto one_line = measure_view(toolkit_, build("qel.label", props).as<GtkWidget>(), "qel.label", {}).second;

    // Wrapping with a limit of two lines, for text that needs five or more at 80 px: the height of
    // the two lines the label shows, as the label widget itself lays them out.
    props.wrap = 1;
    props.max_lines = 2;
    ObjectRef limited = build("qel.label", props);
    const auto [limited_width, limited_height] =
        measure_view(toolkit_, limited.as<GtkWidget>(), "qel.label", {80.0, {}});
    EXPECT_LE(limited_width, 80);
    EXPECT_NEAR(limited_height, gtk_label_height_for(limited.as<GtkWidget>(), 80), 1.0);
    EXPECT_NEAR(limited_height, 2 * one_line, 2.0);

    // Without a limit it takes every line.
    props.max_lines = 0;
    const auto unlimited = measure_view(toolkit_, build("qel.label", props).as<GtkWidget>(), "qel.label", {80.0, {}});
    EXPECT_GE(unlimited.second, 4 * one_line);

    // Not wrapping: one line, cut at the proposed width.
    props.wrap = 0;
    props.max_lines = 2;
    ObjectRef single = build("qel.label", props);
    const auto [single_width, single_height] = measure_view(toolkit_, single.as<GtkWidget>(), "qel.label", {80.0, {}});
    EXPECT_EQ(single_width, 80);
    EXPECT_EQ(single_height, one_line);
}

// A label measured again after its text, its style or the font it is drawn in changed measures as
// a label built with them, at every width: what it measured before is not handed back.
TEST_F(ViewsOnDisplay, ALabelMeasuredAgainAfterAChangeMeasuresAsOneBuiltWithIt) {
    leaves::LabelProps props = two_line_label("Tic-Tac-Toe");
    ObjectRef label = build("qel.label", props);
    GtkWidget* view = label.as<GtkWidget>();
    const std::vector<std::optional<double>> widths = {std::nullopt, 400.0, 40.0, 400.0, 40.0, std::nullopt};
    auto sizes = [&](GtkWidget* measured) {
        std::vector<std::pair<double, double>> out;
        for (const std::optional<double>& width : widths)
            out.push_back(measure_view(toolkit_, measured, "qel.label", {width, {}}));
        return out;
    };
    auto built_with = [&](const leaves::LabelProps& changed) {
        return sizes(build("qel.label", changed).as<GtkWidget>());
    };
    EXPECT_EQ(sizes(view), built_with(props));
    EXPECT_LT(sizes(view)[2].first, sizes(view)[1].first);

    props.text = "Dots and Boxes, a much longer caption";
    update_view(toolkit_, view, "qel.label", leaves::LabelUpdate{leaves::LabelUpdate::TextOnly{props.text}});
    EXPECT_EQ(sizes(view), built_with(props));

    props.style.font = qel_spec::TextStyleKind::Display;
    update_view(toolkit_, view, "qel.label", leaves::LabelUpdate{leaves::LabelUpdate::Style{props.style}});
    EXPECT_EQ(sizes(view), built_with(props));

    leaves::LabelUpdate::LineMetrics metrics;
    metrics.letter_spacing = 6;
    metrics.max_lines = 1;
    props.letter_spacing = 6;
    props.max_lines = 1;
    update_view(toolkit_, view, "qel.label", leaves::LabelUpdate{metrics});
    EXPECT_EQ(sizes(view), built_with(props));

    // A font the label takes from its style sheet, which changes the context it is laid out in.
    GtkWidget* window = gtk_window_new();
    GtkWidget* plain = gtk_label_new("Tic-Tac-Toe");
    gtk_window_set_child(GTK_WINDOW(window), plain);
    gtk_window_present(GTK_WINDOW(window));
    const std::vector<std::pair<double, double>> before = sizes(plain);
    ObjectRef css = ObjectRef::adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_data(css.as<GtkCssProvider>(), "label.measure-bigger { font-size: 40px; }", -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), css.as<GtkStyleProvider>(),
                                               GTK_STYLE_PROVIDER_PRIORITY_USER);
    gtk_widget_add_css_class(plain, "measure-bigger");
    EXPECT_TRUE(wait_until("the label to grow with its style sheet's font",
                           [&] { return sizes(plain)[0].first > before[0].first; }));
    gtk_widget_remove_css_class(plain, "measure-bigger");
    EXPECT_TRUE(wait_until("the label back at its first size", [&] { return sizes(plain) == before; }));
    gtk_style_context_remove_provider_for_display(gdk_display_get_default(), css.as<GtkStyleProvider>());
    gtk_window_destroy(GTK_WINDOW(window));
}

TEST_F(ViewsOnDisplay, NavigationMenusAndTextAreasMeasureByTheirOwnRules) {
    NavMenuProps menu;
    for (const char* title : {"One", "Two", "Three", "Four"}) menu.rows.push_back({title, {}, {}, {}, {}, title});
    ObjectRef nav_menu = build("qel.nav_menu", menu);
    EXPECT_EQ(measure_view(toolkit_, nav_menu.as<GtkWidget>(), "qel.nav_menu", {}), std::make_pair(220.0, 152.0));
    EXPECT_EQ(measure_view(toolkit_, nav_menu.as<GtkWidget>(), "qel.nav_menu", {300.0, 500.0}),
              std::make_pair(300.0, 500.0));

    // At least three rows high and without an upper bound: many lines make it taller than the floor.
    textarea::TextAreaProps area_props;
    area_props.minimum_rows = 3;
    ObjectRef empty_area = ObjectRef::retain(textarea::build_text_area(area_props, 9));
    const auto [floor_width, floor_height] = measure_view(toolkit_, empty_area.as<GtkWidget>(), "qel.text_area", {});
    EXPECT_EQ(floor_width, 120);
    const auto one_row = textarea::measure_text_area(empty_area.as<GtkWidget>(), std::nullopt);
    EXPECT_EQ(floor_height, one_row.second);
    area_props.minimum_rows = 1;
    ObjectRef single_row = ObjectRef::retain(textarea::build_text_area(area_props, 9));
    EXPECT_GT(floor_height, measure_view(toolkit_, single_row.as<GtkWidget>(), "qel.text_area", {}).second);

    area_props.minimum_rows = 3;
    area_props.text = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12";
    ObjectRef full_area = ObjectRef::retain(textarea::build_text_area(area_props, 9));
    // The text view lays its lines out once it is on screen.
    GtkWidget* window = gtk_window_new();
    gtk_window_set_child(GTK_WINDOW(window), full_area.as<GtkWidget>());
    gtk_window_present(GTK_WINDOW(window));
    EXPECT_TRUE(wait_until("the text view to lay its lines out", [&] {
        return measure_view(toolkit_, full_area.as<GtkWidget>(), "qel.text_area", {200.0, {}}).second >
               2 * floor_height;
    }));
    // More rows at least than at most still measures, at the lower bound.
    area_props.maximum_rows = 2;
    ObjectRef contradictory = ObjectRef::retain(textarea::build_text_area(area_props, 9));
    EXPECT_EQ(measure_view(toolkit_, contradictory.as<GtkWidget>(), "qel.text_area", {200.0, {}}).second, floor_height);
    gtk_window_destroy(GTK_WINDOW(window));
}

TEST_F(ViewsOnDisplay, AnimationsEndAtTheirTargetOnTheFrameClock) {
    GtkWidget* window = gtk_window_new();
    ObjectRef root = ObjectRef::retain(new_qel_fixed());
    gtk_window_set_child(GTK_WINDOW(window), root.as<GtkWidget>());
    ObjectRef child = build("qel.container", qel_pieces::decorators::ContainerProps{});
    attach_child(root.as<GtkWidget>(), child.as<GtkWidget>(), 0);
    set_view_frame(child.as<GtkWidget>(), Frame{0, 0, 10, 10}, std::nullopt);
    gtk_window_present(GTK_WINDOW(window));
    ASSERT_TRUE(wait_until("the child mapped", [&] { return gtk_widget_get_mapped(child.as<GtkWidget>()); }));

    qel_spec::Animation animation;
    animation.duration_ms = 50;
    animate_opacity(child.as<GtkWidget>(), animation, 0.2);
    set_view_frame(child.as<GtkWidget>(), Frame{30, 10, 10, 10}, animation);
    // Still where it was: the change runs on the frame clock.
    EXPECT_EQ(placed_origin(root.as<GtkWidget>(), child.as<GtkWidget>()).x, 0);
    EXPECT_TRUE(wait_until("the animations at their targets", [&] {
        return placed_origin(root.as<GtkWidget>(), child.as<GtkWidget>()).x == 30 &&
               gtk_widget_get_opacity(child.as<GtkWidget>()) == 0.2;
    }));

    // One frame callback, once.
    int calls = 0;
    qel_core::tree::Subscription handle = add_frame_callback(child.as<GtkWidget>(), [&](double) { ++calls; });
    EXPECT_TRUE(wait_until("the frame callback called", [&] { return calls == 1; }));
    ASSERT_TRUE(wait_for_frame(child.as<GtkWidget>()));
    EXPECT_EQ(calls, 1);
    handle.reset();
    gtk_window_destroy(GTK_WINDOW(window));
}

}  // namespace
}  // namespace qel_toolkit_gtk
