// The bound tree on a real display: the answers every tree must give alike, no leak of nodes,
// views or handlers across many rebuilds, views released at the next layout pass, views at the
// layout engine's frames (mirrored right to left), screen order equal to element order, and the
// cells of a replaced list model taken down.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "qel_bound_tree/bound_tree.hpp"
#include "qel_core/environment/ambient.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/layout/decorators.hpp"
#include "qel_core/layout/stack.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/inputs.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_pieces/list_item.hpp"
#include "qel_pieces/search.hpp"
#include "qel_pieces/picker.hpp"
#include "qel_pieces/nav.hpp"
#include "qel_test/main_loop.hpp"
#include "qel_test/tree_conformance.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_reactive/signal.hpp"
#include "qel_core/tree/driver.hpp"
#include "qel_toolkit_gtk/children.hpp"
#include "qel_toolkit_gtk/navigation.hpp"
#include "qel_toolkit_gtk/pdf.hpp"
#include "qel_toolkit_gtk/shell_tray.hpp"
#include "qel_toolkit_gtk/structure.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_pieces/containers_scroll.hpp"
#include "qel_spec/app.hpp"
#include "qel_spec/transfer.hpp"
#include "qel_toolkit_gtk/list_view.hpp"
#include "qel_toolkit_gtk/scroll_input.hpp"
#include "qel_toolkit_gtk/scroll_views.hpp"
#include "qel_toolkit_gtk/tree_view.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"
#include "qel_toolkit_gtk/widgets.hpp"

namespace qel_core::tree {
namespace {

using layout::LayoutHost;
using qel::ObjectRef;
using qel::WeakRef;
using qel_test::wait_until;

// Places child i at rects[i] (mirrored by the host in a right-to-left layout).
class PlacedAt final : public layout::Layout {
public:
    explicit PlacedAt(std::vector<Rect> rects) : rects_(std::move(rects)) {}
    Size measure(LayoutHost&, const std::vector<NodeId>&, layout::SizeProposal proposal) override {
        return Size{proposal.width.value_or(0), proposal.height.value_or(0)};
    }
    void place(LayoutHost& host, const std::vector<NodeId>& children, Rect) override {
        for (std::size_t i = 0; i < children.size() && i < rects_.size(); ++i) host.place_child(children[i], rects_[i]);
    }

private:
    std::vector<Rect> rects_;
};

class BoundTreeOnDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check()); }
    void SetUp() override {
        set_layout_rtl(false);
        root_view_ = ObjectRef::retain(qel_toolkit_gtk::new_qel_fixed());
        tree_ = &BoundTree::install(qel_toolkit_gtk::GtkToolkit{}, root_view_, 400, 300);
        root_ = *root_node();
    }
    void TearDown() override {
        set_layout_rtl(false);
        qel_toolkit_gtk::set_event_sink(nullptr);
        install(nullptr);
        EXPECT_TRUE(qel_test::wait_for_idle());
    }

    NodeId element(NodeId parent, const char* kind, bool native, layout::LayoutHandle layout = nullptr,
                   AnyValue props = AnyValue()) {
        if (!layout) layout = std::make_shared<layout::LeafLayout>();
        NodeId made = create_element(kind, std::move(props), std::move(layout), {}, native, false,
                                     qel_reactive::current_owner(), {});
        if (!parent.is_none()) append_child(parent, made);
        return made;
    }
    GtkWidget* widget(NodeId node) const { return static_cast<GtkWidget*>(tree_->view_of(node)); }
    // A cover under `parent`, owned by `owner`, that shows a native container page with the element
    // id "cover:page" while `item` holds a value.
    NodeId page_cover(qel_reactive::OwnerKey owner, const qel_reactive::Signal<std::optional<std::string>>& item,
                      NodeId parent) {
        return qel_reactive::with_owner(owner, [&] {
            qel_pieces::nav::Cover<std::string> cover;
            cover.item = item;
            cover.content = std::make_shared<const std::function<qel_pieces::ChildBuilder(const std::string&)>>(
                [this](const std::string&) {
                    return qel_pieces::ChildBuilder([this](const NodeId& parent) {
                        NodeId page = element(parent, "qel.container", true);
                        set_element_id(page, "cover:page");
                        return page;
                    });
                });
            return qel_pieces::nav::cover(std::move(cover), parent);
        });
    }

    ObjectRef root_view_;
    BoundTree* tree_ = nullptr;
    NodeId root_;
};

// Measures as tall as the shared table says for its id (30 when absent), at the width proposed.
class TallAs final : public layout::Layout {
public:
    TallAs(std::shared_ptr<std::map<std::uint64_t, double>> heights, std::uint64_t id)
        : heights_(std::move(heights)), id_(id) {}
    Size measure(LayoutHost&, const std::vector<NodeId>&, layout::SizeProposal proposal) override {
        auto found = heights_->find(id_);
        return Size{proposal.width.value_or(0), found == heights_->end() ? 30.0 : found->second};
    }
    void place(LayoutHost&, const std::vector<NodeId>&, Rect) override {}

private:
    std::shared_ptr<std::map<std::uint64_t, double>> heights_;
    std::uint64_t id_;
};

// A shown window around the tree's root view, destroyed with the test.
struct ShownWindow {
    explicit ShownWindow(GtkWidget* root) : window(gtk_window_new()) {
        gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
        gtk_window_set_child(GTK_WINDOW(window), root);
        gtk_window_present(GTK_WINDOW(window));
    }
    ~ShownWindow() { gtk_window_destroy(GTK_WINDOW(window)); }
    ShownWindow(const ShownWindow&) = delete;
    ShownWindow& operator=(const ShownWindow&) = delete;
    GtkWidget* window;
};

// Widgets under `widget`, itself included.
std::size_t widgets_under(GtkWidget* widget) {
    std::size_t count = 1;
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
        count += widgets_under(child);
    return count;
}

graphene_point_t origin_in_fixed(GtkWidget* view) {
    graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0);
    graphene_point_t placed = origin;
    GtkWidget* parent = gtk_widget_get_parent(view);
    if (GskTransform* transform = gtk_fixed_get_child_transform(GTK_FIXED(parent), view))
        gsk_transform_transform_point(transform, &origin, &placed);
    return placed;
}

TEST_F(BoundTreeOnDisplay, AnswersAsEveryTreeMust) {
    for (const qel_test::conformance::Case& each : qel_test::conformance::cases()) {
        ObjectRef view = ObjectRef::retain(qel_toolkit_gtk::new_qel_fixed());
        BoundTree& fresh = BoundTree::install(qel_toolkit_gtk::GtkToolkit{}, view, 400, 300);
        const NodeId root = *fresh.root_node();
        EXPECT_EQ(each.run(fresh, root), each.expected) << each.name;
        fresh.run_layout();
    }
}

// What automation reads of an element follows the changes made after it was built, and the
// control's own state is read from its widget.
TEST_F(BoundTreeOnDisplay, TheSummaryFollowsLaterChangesAndTheControlIsReadFromItsWidget) {
    namespace leaves = qel_pieces::leaves;
    namespace inputs = qel_pieces::inputs;
    leaves::LabelProps label_props;
    label_props.text = "first";
    NodeId label = element(root_, "qel.label", true, nullptr, AnyValue(label_props));
    update_props(label, AnyValue(leaves::LabelUpdate{leaves::LabelUpdate::TextOnly{"second"}}), false);
    EXPECT_EQ(native_snapshot(label)->text, "second");
    EXPECT_EQ(control_snapshot(label)->text, "second");

    NodeId toggle = element(root_, "qel.toggle", true, nullptr, AnyValue(leaves::ToggleProps{1, 1}));
    EXPECT_EQ(control_snapshot(toggle)->on, true);
    update_props(toggle, AnyValue(leaves::InputUpdate{false}), false);
    EXPECT_EQ(native_snapshot(toggle)->on, false);
    EXPECT_EQ(control_snapshot(toggle)->on, false);
    update_props(toggle, AnyValue(leaves::EnabledUpdate{0}), false);
    EXPECT_FALSE(native_snapshot(toggle)->enabled);
    EXPECT_FALSE(control_snapshot(toggle)->enabled);

    leaves::ButtonProps button_props;
    button_props.title = "Play";
    NodeId button = element(root_, "qel.button", true, nullptr, AnyValue(button_props));
    update_props(button, AnyValue(leaves::ButtonUpdate{leaves::ButtonUpdate::Title{"Stop"}}), false);
    update_props(button, AnyValue(leaves::ButtonUpdate{leaves::ButtonUpdate::Enabled{0}}), false);
    EXPECT_EQ(native_snapshot(button)->text, "Stop");
    EXPECT_FALSE(native_snapshot(button)->enabled);
    EXPECT_FALSE(control_snapshot(button)->enabled);

    NodeId slider = element(root_, "qel.slider", true, nullptr, AnyValue(leaves::SliderProps{0, 10, 2, {}, 1}));
    update_props(slider, AnyValue(leaves::InputUpdate{7.0}), false);
    EXPECT_EQ(native_snapshot(slider)->number, 7.0);
    EXPECT_EQ(control_snapshot(slider)->number, 7.0);

    inputs::PickerProps picker_props;
    picker_props.labels = {"English", "Français"};
    NodeId picker = element(root_, "qel.picker", true, nullptr, AnyValue(picker_props));
    update_props(picker, AnyValue(inputs::PickerUpdate{inputs::PickerUpdate::Selected{1}}), false);
    EXPECT_EQ(native_snapshot(picker)->text, "Français");
    EXPECT_EQ(native_snapshot(picker)->number, 1.0);
    EXPECT_EQ(control_snapshot(picker)->text, "Français");
    // New labels in another language keep the chosen position.
    update_props(picker, AnyValue(inputs::PickerUpdate{inputs::PickerUpdate::Labels{{"Anglais", "Français (fr)"}}}),
                 false);
    EXPECT_EQ(native_snapshot(picker)->text, "Français (fr)");
    EXPECT_EQ(control_snapshot(picker)->text, "Français (fr)");

    // A progress without a fraction reads as running at 0; one with a fraction as not running.
    NodeId spinner = element(root_, "qel.progress", true, nullptr, AnyValue(leaves::ProgressProps{0, 0.5, 1, 0}));
    EXPECT_EQ(native_snapshot(spinner)->on, true);
    EXPECT_EQ(native_snapshot(spinner)->number, 0.0);
    update_props(spinner, AnyValue(leaves::ProgressUpdate{leaves::ProgressUpdate::Spinning{false}}), false);
    EXPECT_EQ(native_snapshot(spinner)->on, true);
    NodeId bar = element(root_, "qel.progress", true, nullptr, AnyValue(leaves::ProgressProps{1, 0.25, 0, 0}));
    EXPECT_EQ(native_snapshot(bar)->on, false);
    EXPECT_EQ(native_snapshot(bar)->number, 0.25);
    update_props(bar, AnyValue(leaves::ProgressUpdate{leaves::ProgressUpdate::Value{0.75}}), false);
    EXPECT_EQ(native_snapshot(bar)->on, false);
    EXPECT_EQ(native_snapshot(bar)->number, 0.75);

    // A change of a type the kind does not take leaves the summary as it was.
    update_props(label, AnyValue(leaves::InputUpdate{true}), false);
    EXPECT_EQ(native_snapshot(label)->text, "second");
    EXPECT_EQ(native_snapshot(label)->on, std::nullopt);
}

TEST_F(BoundTreeOnDisplay, ARegionRebuiltAThousandTimesLeaksNoNodesViewsOrHandlers) {
    NodeId region =
        element(root_, "qel.container", true, std::make_shared<PlacedAt>(std::vector<Rect>{{0, 0, 200, 100}}));
    auto token = std::make_shared<int>(0);
    std::vector<WeakRef> views;
    qel_reactive::OwnerKey owner{};
    NodeId content{};
    auto build = [&](int round) {
        if (!content.is_none()) {
            qel_reactive::dispose_owner(owner);
            remove_from_parent(content);
        }
        owner = qel_reactive::create_child_owner();
        content = element(region, "qel.container", true, std::make_shared<PlacedAt>(std::vector<Rect>{{0, 0, 80, 20}}));
        NodeId wrapper =
            element(content, "qel.layout", false, std::make_shared<PlacedAt>(std::vector<Rect>{{0, 0, 80, 20}}));
        qel_pieces::leaves::LabelProps label;
        label.text = "round " + std::to_string(round);
        NodeId text = element(wrapper, "qel.label", true, nullptr, AnyValue(label));
        set_element_id(text, "region:label");
        add_event_handler(text, make_handler([token](const NativeEvent&) {}));
        views.emplace_back(widget(content));
        views.emplace_back(widget(text));
        run_layout();
    };
    build(0);
    const std::size_t nodes = tree_->live_count();
    const std::size_t widgets = widgets_under(root_view_.as<GtkWidget>());
    for (int round = 1; round < 1000; ++round) build(round);
    run_layout();

    EXPECT_EQ(tree_->live_count(), nodes);
    EXPECT_EQ(tree_->pending_release_count(), 0u);
    EXPECT_EQ(widgets_under(root_view_.as<GtkWidget>()), widgets);
    EXPECT_EQ(token.use_count(), 2);  // the test's and the one mounted handler's
    std::size_t alive = 0;
    for (const WeakRef& view : views) alive += view.alive() ? 1 : 0;
    EXPECT_EQ(alive, 2u);  // the mounted content's container and label
    EXPECT_EQ(find_by_id("region:label"), std::optional<NodeId>(first_child(*first_child(content))));
}

TEST_F(BoundTreeOnDisplay, ARemovedSubtreesViewsGoAtTheNextLayoutPass) {
    NodeId box = element(root_, "qel.container", true, std::make_shared<PlacedAt>(std::vector<Rect>{{0, 0, 50, 50}}));
    NodeId inner = element(box, "qel.container", true);
    run_layout();
    WeakRef box_view(widget(box));
    WeakRef inner_view(widget(inner));

    remove_from_parent(box);
    // Detached at once, destroyed only by the layout pass.
    EXPECT_EQ(gtk_widget_get_parent(box_view.lock().as<GtkWidget>()), nullptr);
    EXPECT_TRUE(inner_view.alive());
    EXPECT_EQ(tree_->pending_release_count(), 2u);
    run_layout();
    EXPECT_FALSE(box_view.alive());
    EXPECT_FALSE(inner_view.alive());
    EXPECT_EQ(tree_->pending_release_count(), 0u);
}

TEST_F(BoundTreeOnDisplay, ViewsSitAtTheLayoutFramesMirroredRightToLeft) {
    // root 400 wide → box at the whole root → a view-less node at (5, 5, 100, 100) → a view at
    // (10, 0, 50, 20) inside it: the view sits in the box's view at the sum of both origins.
    NodeId box = element(root_, "qel.container", true, std::make_shared<PlacedAt>(std::vector<Rect>{{5, 5, 100, 100}}));
    NodeId group = element(box, "qel.layout", false, std::make_shared<PlacedAt>(std::vector<Rect>{{10, 0, 50, 20}}));
    NodeId leaf = element(group, "qel.container", true);
    run_layout();
    EXPECT_EQ(element_frame(box), std::optional<Rect>(Rect{0, 0, 400, 300}));
    EXPECT_EQ(element_frame(leaf), std::optional<Rect>(Rect{15, 5, 50, 20}));
    EXPECT_EQ(gtk_widget_get_parent(widget(leaf)), widget(box));
    EXPECT_FLOAT_EQ(origin_in_fixed(widget(leaf)).x, 15);
    EXPECT_FLOAT_EQ(origin_in_fixed(widget(leaf)).y, 5);

    set_layout_rtl(true);
    mark_all_needs_layout();
    run_layout();
    // The group mirrors to 400 - 5 - 100 = 295, the leaf inside it to 100 - 10 - 50 = 40.
    EXPECT_EQ(element_frame(leaf), std::optional<Rect>(Rect{335, 5, 50, 20}));
    EXPECT_FLOAT_EQ(origin_in_fixed(widget(leaf)).x, 335);
    EXPECT_EQ(gtk_widget_get_direction(widget(leaf)), GTK_TEXT_DIR_RTL);
    EXPECT_EQ(offset_in_ancestor(leaf, box), (Point{335, 5}));
}

TEST_F(BoundTreeOnDisplay, AChildOfFixedSizeMountedLaterGetsRoomFromItsAncestors) {
    // root → column → padded slot, empty at the first layout; then a child of fixed size (a layout
    // boundary) arrives in the slot and the column makes room for it.
    NodeId column = element(root_, "qel.container", true,
                            std::make_shared<layout::StackLayout>(0, layout::CrossAlignment::Start, false));
    NodeId slot =
        element(column, "qel.layout", false, std::make_shared<layout::PaddingLayout>(layout::EdgeInsets{8, 8, 8, 8}));
    run_layout();
    EXPECT_EQ(element_frame(slot), std::optional<Rect>(Rect{0, 0, 16, 16}));

    NodeId fixed = create_element("qel.container", AnyValue(), std::make_shared<layout::FrameLayout>(92, 44), {}, true,
                                  true, qel_reactive::current_owner(), {});
    append_child(slot, fixed);
    run_layout();
    EXPECT_EQ(element_frame(slot), std::optional<Rect>(Rect{0, 0, 108, 60}));
    EXPECT_EQ(element_frame(fixed), std::optional<Rect>(Rect{8, 8, 92, 44}));
}

TEST_F(BoundTreeOnDisplay, ScreenOrderFollowsElementOrder) {
    NodeId box =
        element(root_, "qel.container", true,
                std::make_shared<PlacedAt>(std::vector<Rect>{{0, 0, 10, 10}, {10, 0, 10, 10}, {20, 0, 10, 10}}));
    NodeId a = element(box, "qel.container", true);
    NodeId wrapper = element(box, "qel.layout", false);
    NodeId b = element(wrapper, "qel.container", true);
    NodeId c = element(box, "qel.container", true);
    NodeId d = element(NodeId{}, "qel.container", true);
    insert_child(box, d, 1);  // a, d, wrapper(b), c

    auto order = [&] {
        std::vector<GtkWidget*> shown;
        for (GtkWidget* child = gtk_widget_get_first_child(widget(box)); child;
             child = gtk_widget_get_next_sibling(child))
            shown.push_back(child);
        return shown;
    };
    EXPECT_EQ(order(), (std::vector<GtkWidget*>{widget(a), widget(d), widget(b), widget(c)}));
    set_children(box, {c, wrapper, a});
    EXPECT_EQ(order(), (std::vector<GtkWidget*>{widget(c), widget(b), widget(a)}));
    EXPECT_EQ(gtk_widget_get_parent(widget(d)), nullptr);
    // Re-attached views are placed again by the next pass.
    run_layout();
    EXPECT_TRUE(element_frame(c).has_value());
}

TEST_F(BoundTreeOnDisplay, ReinstallingAListModelTakesTheOldCellsDown) {
    NodeId list_node = element(root_, "qel.list", true);
    auto spec = [] {
        list::ListSpec made;
        made.count = [] { return std::uint64_t{3}; };
        made.item_id = [](std::uint64_t item) { return item; };
        return made;
    };
    install_list_model(list_node, spec());
    std::optional<list::CellMount> mount = mount_list_cell(list_node, 1, list::CellKind::Item, 7);
    ASSERT_TRUE(mount.has_value());
    const NodeId cell = std::get<list::FreshCell>(*mount).node;
    const qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
    NodeId content = element(cell, "qel.container", true);
    register_row_cell(list_node, 1, cell, owner, nullptr, list::CellKind::Item, 7);
    EXPECT_EQ(row_cell_ids(list_node).size(), 1u);

    install_list_model(list_node, spec());
    EXPECT_FALSE(qel_reactive::owner_alive(owner));
    EXPECT_FALSE(contains(cell));
    EXPECT_FALSE(contains(content));
    EXPECT_TRUE(row_cell_ids(list_node).empty());
}

// A list of 10,000 rows in a shown window: only the rows on screen get cells, each row widget
// shows the cell of its own row, and row changes, scrolling and a row that grows keep that so
// without leaving cells behind.
TEST_F(BoundTreeOnDisplay, ALongListMountsOnlyItsVisibleRowsAndFollowsItsChanges) {
    ShownWindow window(root_view_.as<GtkWidget>());

    NodeId list_node = element(root_, "qel.list", true, nullptr, AnyValue(qel_toolkit_gtk::ListProps{}));
    run_layout();
    GtkWidget* view = widget(list_node);
    const std::size_t nodes_without_rows = tree_->live_count();

    auto ids = std::make_shared<std::vector<std::uint64_t>>(10000);
    std::iota(ids->begin(), ids->end(), 1000);
    auto heights = std::make_shared<std::map<std::uint64_t, double>>();
    list::ListSpec spec;
    spec.count = [ids] { return std::uint64_t(ids->size()); };
    spec.item_id = [ids](std::uint64_t item) { return ids->at(item); };
    spec.build_item = [ids, heights](std::uint64_t item, NodeId cell) {
        const qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
        qel_reactive::with_owner(owner, [&] {
            const std::uint64_t id = ids->at(item);
            NodeId content = create_element("qel.container", AnyValue(), std::make_shared<TallAs>(heights, id), {},
                                            true, false, owner, {});
            append_child(cell, content);
            set_element_id(content, "row:" + std::to_string(id));
        });
        return list::BuiltCell{owner, nullptr};
    };
    install_list_model(list_node, std::move(spec));

    // Every bound row widget holds exactly the view of its row's content (through the cell's
    // own view), and the tree holds one cell, of two nodes, per bound row.
    auto rows_show_their_items = [&] {
        if (qel_toolkit_gtk::list_refresh_pending(view)) return false;
        std::vector<qel_toolkit_gtk::BoundRow> rows = qel_toolkit_gtk::list_bound_rows(view);
        if (rows.empty() || row_cell_ids(list_node).size() != rows.size()) return false;
        for (const qel_toolkit_gtk::BoundRow& row : rows) {
            GtkWidget* shown = gtk_widget_get_first_child(row.cell);
            if (shown == nullptr || gtk_widget_get_next_sibling(shown) != nullptr) return false;
            std::optional<NodeId> content = find_by_id("row:" + std::to_string(ids->at(row.row)));
            if (!content || widget(*parent_of(*content)) != shown) return false;
            if (gtk_widget_get_first_child(shown) != widget(*content)) return false;
        }
        return tree_->live_count() == nodes_without_rows + 2 * rows.size();
    };
    ASSERT_TRUE(wait_until("every bound row to show its item", rows_show_their_items));
    EXPECT_EQ(qel_toolkit_gtk::list_row_count(view), std::optional<std::uint32_t>(10000));
    const std::size_t bound = qel_toolkit_gtk::list_bound_rows(view).size();
    EXPECT_LT(bound, 300u);
    EXPECT_EQ(qel_toolkit_gtk::list_bound_rows(view).front().row, 0u);
    // Content 30 high between the row padding of 8 above and below: 46.
    auto first_row_height = [&] { return gtk_widget_get_height(qel_toolkit_gtk::list_bound_rows(view).front().cell); };
    EXPECT_TRUE(wait_until("the first row 46 high", [&] { return first_row_height() == 46; })) << first_row_height();

    // An item comes in at 2, the item then at 5 goes, and the first moves to 3.
    ids->insert(ids->begin() + 2, 7);
    ids->erase(ids->begin() + 5);
    std::rotate(ids->begin(), ids->begin() + 1, ids->begin() + 4);
    list_replace_rows(list_node, {list::RowEdit::insert(2), list::RowEdit::remove(5), list::RowEdit::move(0, 3)});
    ASSERT_TRUE(wait_until("every bound row to show its item after the edits", rows_show_their_items));
    EXPECT_EQ(qel_toolkit_gtk::list_row_count(view), std::optional<std::uint32_t>(10000));
    EXPECT_FALSE(find_by_id("row:1004").has_value());

    // A row whose content grows is measured again by the list view.
    const std::uint64_t grown = ids->at(1);
    (*heights)[grown] = 80;
    invalidate_row_cell(list_node, grown);
    run_layout();
    auto grown_row_height = [&] {
        for (const qel_toolkit_gtk::BoundRow& row : qel_toolkit_gtk::list_bound_rows(view))
            if (row.row == 1) return gtk_widget_get_height(row.cell);
        return 0;
    };
    EXPECT_TRUE(wait_until("the grown row 96 high", [&] { return grown_row_height() == 96; })) << grown_row_height();

    // Far down the list, the rows that left the screen took their cells with them.
    list_invoke(list_node, list::ListScroll{5000, list::ScrollAlignment::IfNeeded, false});
    auto shows_item = [&](std::uint64_t item) {
        for (const qel_toolkit_gtk::BoundRow& row : qel_toolkit_gtk::list_bound_rows(view))
            if (row.row == item) return true;
        return false;
    };
    ASSERT_TRUE(wait_until("row 5000 shown, row 10 gone and every bound row showing its item",
                           [&] { return shows_item(5000) && !shows_item(10) && rows_show_their_items(); }));
    EXPECT_LT(row_cell_ids(list_node).size(), 300u);
    EXPECT_FALSE(find_by_id("row:" + std::to_string(ids->at(10))).has_value());

    // The list goes with its cells.
    remove_from_parent(list_node);
    run_layout();
    EXPECT_EQ(tree_->live_count(), nodes_without_rows - 1);
}

// The key each row of a tree view shows, with the widget its cell view sits in.
std::map<std::uint64_t, GtkWidget*> tree_row_cells(GtkWidget* view) {
    std::map<std::uint64_t, GtkWidget*> rows;
    GtkWidget* list_view = qel_toolkit_gtk::content_container(view);
    for (GtkWidget* row = gtk_widget_get_first_child(list_view); row; row = gtk_widget_get_next_sibling(row)) {
        GtkWidget* expander = gtk_widget_get_first_child(row);
        if (expander == nullptr || !GTK_IS_TREE_EXPANDER(expander)) continue;
        GtkTreeListRow* list_row = gtk_tree_expander_get_list_row(GTK_TREE_EXPANDER(expander));
        if (list_row == nullptr) continue;
        ObjectRef item = ObjectRef::adopt(gtk_tree_list_row_get_item(list_row));
        if (!item || !GTK_IS_STRING_OBJECT(item.get())) continue;
        if (auto key = qel_toolkit_gtk::parse_tree_key(gtk_string_object_get_string(item.as<GtkStringObject>())))
            rows[*key] = gtk_tree_expander_get_child(GTK_TREE_EXPANDER(expander));
    }
    return rows;
}

// A tree view shows each row's cell in its row widget; rows hidden by a collapse keep their cells
// but leave the lookup by id until they are shown again.
TEST_F(BoundTreeOnDisplay, ATreeShowsEachRowsCellAndParksTheIdsOfHiddenRows) {
    ShownWindow window(root_view_.as<GtkWidget>());
    NodeId tree_node = element(root_, "qel.tree", true, nullptr, AnyValue(qel_toolkit_gtk::TreeProps{}));
    run_layout();
    GtkWidget* view = widget(tree_node);

    auto heights = std::make_shared<std::map<std::uint64_t, double>>();
    auto driver = std::make_shared<tree_driver::TreeDriver>();
    driver->child_count = [](std::optional<tree_driver::RowId> parent) -> std::uint64_t {
        if (!parent) return 3;
        return *parent == 1 ? 2 : 0;
    };
    driver->child_id = [](std::optional<tree_driver::RowId> parent, std::uint64_t index) {
        return parent ? *parent * 10 + index + 1 : index + 1;
    };
    driver->is_expandable = [](tree_driver::RowId row) { return row == 1; };
    driver->build_cell = [heights](NodeId cell, tree_driver::RowId row) {
        NodeId content = create_element("qel.container", AnyValue(), std::make_shared<TallAs>(heights, row), {}, true,
                                        false, qel_reactive::current_owner(), {});
        append_child(cell, content);
        set_element_id(content, "node:" + std::to_string(row));
        return tree_driver::BuiltCell{content, nullptr};
    };
    tree_driver::install_model(tree_node, driver);

    auto rows_show = [&](std::vector<std::uint64_t> keys) {
        if (qel_toolkit_gtk::tree_rebuild_pending(view) || qel_toolkit_gtk::tree_row_keys(view) != keys) return false;
        std::map<std::uint64_t, GtkWidget*> cells = tree_row_cells(view);
        for (std::uint64_t key : keys) {
            std::optional<NodeId> content = find_by_id("node:" + std::to_string(key));
            if (!content || !cells.contains(key)) return false;
            GtkWidget* shown = gtk_widget_get_first_child(cells[key]);
            if (shown == nullptr || shown != widget(*parent_of(*content))) return false;
            if (gtk_widget_get_height(cells[key]) != 30) return false;
        }
        return true;
    };
    ASSERT_TRUE(wait_until("the roots shown", [&] { return rows_show({1, 2, 3}); }));
    const std::size_t nodes = tree_->live_count();

    tree_view_update_row(tree_node, 1, AnyValue(), true);
    ASSERT_TRUE(wait_until("the first root's children shown", [&] { return rows_show({1, 11, 12, 2, 3}); }));
    const std::optional<NodeId> child = find_by_id("node:11");
    EXPECT_EQ(tree_->live_count(), nodes + 4);

    tree_view_update_row(tree_node, 1, AnyValue(), false);
    ASSERT_TRUE(wait_until("the first root's children gone", [&] {
        return rows_show({1, 2, 3}) && !find_by_id("node:11").has_value();
    }));
    EXPECT_EQ(tree_->live_count(), nodes + 4);

    // Shown again, the row has the cell it had.
    tree_view_update_row(tree_node, 1, AnyValue(), true);
    ASSERT_TRUE(wait_until("the first root's children shown again", [&] { return rows_show({1, 11, 12, 2, 3}); }));
    EXPECT_EQ(find_by_id("node:11"), child);
    EXPECT_EQ(tree_->live_count(), nodes + 4);
}

// The controllers on a view, by type.
std::size_t controllers_of_type(GtkWidget* view, GType type) {
    ObjectRef controllers = ObjectRef::adopt(gtk_widget_observe_controllers(view));
    std::size_t count = 0;
    for (guint i = 0; i < g_list_model_get_n_items(controllers.as<GListModel>()); ++i) {
        ObjectRef controller = ObjectRef::adopt(g_list_model_get_item(controllers.as<GListModel>(), i));
        if (G_TYPE_CHECK_INSTANCE_TYPE(controller.get(), type)) ++count;
    }
    return count;
}

// Cursor, focus with its input method, and drop target, asked of a wrapper or of the element,
// end up on the view that stands for it.
TEST_F(BoundTreeOnDisplay, InputBindingsReachTheViewThatStandsForTheElement) {
    NodeId wrapper = element(root_, "qel.layout", false);
    NodeId box = element(wrapper, "qel.container", true);
    GtkWidget* view = widget(box);

    set_cursor(wrapper, "pointer");
    ASSERT_NE(gtk_widget_get_cursor(view), nullptr);
    EXPECT_STREQ(gdk_cursor_get_name(gtk_widget_get_cursor(view)), "pointer");

    EXPECT_EQ(controllers_of_type(view, GTK_TYPE_EVENT_CONTROLLER_KEY), 0u);
    set_focusable(wrapper, true);
    set_focusable(wrapper, true);
    EXPECT_TRUE(gtk_widget_get_focusable(view));
    EXPECT_EQ(controllers_of_type(view, GTK_TYPE_EVENT_CONTROLLER_KEY), 1u);

    qel_spec::DropTarget target;
    target.accepted_types = {"text/plain"};
    enable_drop_target(wrapper, AnyValue(target));
    EXPECT_EQ(controllers_of_type(view, GTK_TYPE_DROP_TARGET_ASYNC) + controllers_of_type(view, GTK_TYPE_DROP_TARGET),
              0u);
    enable_drop_target(box, AnyValue(target));
    EXPECT_EQ(controllers_of_type(view, GTK_TYPE_DROP_TARGET_ASYNC) + controllers_of_type(view, GTK_TYPE_DROP_TARGET),
              1u);
    // Automation reads back the target of the element that took it, and nothing for the other.
    EXPECT_FALSE(drop_target_of(wrapper).has_value());
    ASSERT_TRUE(drop_target_of(box).has_value());
    EXPECT_EQ(drop_target_of(box)->get_if<qel_spec::DropTarget>()->accepted_types, target.accepted_types);
}

// An element whose id sits on a wrapper without a view is seen where the view it stands for is
// drawn, not where the views around it are: outside the window when that view lies outside it,
// unshown when that view is hidden.
TEST_F(BoundTreeOnDisplay, AWrapperIsSeenWhereTheViewItStandsForIsDrawn) {
    ShownWindow window(root_view_.as<GtkWidget>());
    NodeId holder = element(root_, "qel.container", true,
                            std::make_shared<PlacedAt>(std::vector<Rect>{{20, 20, 60, 40}, {-200, 20, 60, 40}}));
    NodeId seen = element(holder, "qel.layout", false, std::make_shared<PlacedAt>(std::vector<Rect>{{0, 0, 60, 40}}));
    NodeId away = element(holder, "qel.layout", false, std::make_shared<PlacedAt>(std::vector<Rect>{{0, 0, 60, 40}}));
    NodeId seen_box = element(seen, "qel.container", true);
    NodeId away_box = element(away, "qel.container", true);
    run_layout();
    ASSERT_TRUE(wait_until("both boxes laid out", [&] {
        return gtk_widget_get_width(widget(seen_box)) > 0 && gtk_widget_get_width(widget(away_box)) > 0;
    }));
    auto presence_of = [&](NodeId node) {
        std::optional<ScreenPresence> presence = screen_presence(node);
        EXPECT_TRUE(presence.has_value());
        return presence.value_or(ScreenPresence{});
    };
    EXPECT_TRUE(presence_of(holder).shown && presence_of(holder).inside);
    EXPECT_TRUE(presence_of(seen).shown && presence_of(seen).inside);
    EXPECT_TRUE(presence_of(away).shown);
    EXPECT_FALSE(presence_of(away).inside) << "its view lies beyond the window's left edge";

    set_visible(seen_box, false);
    ASSERT_TRUE(wait_until("the box unmapped", [&] { return !gtk_widget_get_mapped(widget(seen_box)); }));
    EXPECT_FALSE(presence_of(seen).shown) << "the view it stands for is hidden";
    EXPECT_TRUE(presence_of(holder).shown);
}

// A scroll view scrolls to its edges and to an offset, within what its content allows.
TEST_F(BoundTreeOnDisplay, AScrollViewScrollsToItsEdgesAndToAnOffset) {
    ShownWindow window(root_view_.as<GtkWidget>());
    NodeId scroll = element(root_, "qel.scroll", true, std::make_shared<PlacedAt>(std::vector<Rect>{{0, 0, 400, 2000}}),
                            AnyValue(qel_pieces::containers::ScrollProps{}));
    NodeId content =
        element(scroll, "qel.container", true, std::make_shared<PlacedAt>(std::vector<Rect>{{0, 1500, 100, 40}}));
    NodeId deep = element(content, "qel.container", true);
    set_element_id(deep, "scroll:deep");
    NodeId unplaced = element(content, "qel.container", true);
    run_layout();
    GtkAdjustment* vertical = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(widget(scroll)));
    ASSERT_TRUE(wait_until("the adjustment to span the content", [&] {
        return gtk_adjustment_get_upper(vertical) >= 2000 && gtk_adjustment_get_page_size(vertical) > 0;
    }));
    const double end = gtk_adjustment_get_upper(vertical) - gtk_adjustment_get_page_size(vertical);

    // Each scroll runs as a request over frames; a later one takes the view over.
    GtkWidget* scrolled = widget(scroll);
    auto settles_at = [&](double value) {
        // The request runs on the frame clock until it lets the view go.
        ::testing::AssertionResult arrived = wait_until("the scroll request to let the view go", [&] {
            return !qel_toolkit_gtk::scroll::scroll_request_of(scrolled).has_value();
        });
        if (!arrived) return arrived;
        // An animated scroll stops within half a pixel of its target.
        return wait_until("the view at its target",
                          [&] { return std::abs(gtk_adjustment_get_value(vertical) - value) <= 0.5; });
    };
    scroll_to(scroll, ScrollTarget::to_edge(ScrollEdge::Bottom));
    EXPECT_TRUE(settles_at(end)) << gtk_adjustment_get_value(vertical);
    scroll_to(scroll, ScrollTarget::to_offset(0, 120));
    EXPECT_TRUE(settles_at(120)) << gtk_adjustment_get_value(vertical);
    scroll_to(scroll, ScrollTarget::to_offset(0, 1e9));
    EXPECT_TRUE(settles_at(end)) << gtk_adjustment_get_value(vertical);
    scroll_to(scroll, ScrollTarget::to_edge(ScrollEdge::Top));
    EXPECT_TRUE(settles_at(0)) << gtk_adjustment_get_value(vertical);
    // A list row or a view-less node is nothing a scroll view can go to.
    EXPECT_FALSE(scroll_to_reveal(scroll, 0));

    // An element is brought into view by its id: the least movement that shows its frame, whose
    // bottom edge then meets the view's.
    const double page = gtk_adjustment_get_page_size(vertical);
    scroll_to(scroll, ScrollTarget::to_element("scroll:deep"));
    EXPECT_TRUE(settles_at(1540 - page)) << gtk_adjustment_get_value(vertical);
    scroll_to(scroll, ScrollTarget::to_edge(ScrollEdge::Top));
    EXPECT_TRUE(settles_at(0)) << gtk_adjustment_get_value(vertical);
    EXPECT_TRUE(scroll_reveal(deep, false));
    EXPECT_TRUE(settles_at(1540 - page)) << gtk_adjustment_get_value(vertical);
    // A node that was never placed has nothing to reveal; neither has one outside any scroll view.
    EXPECT_FALSE(scroll_reveal(unplaced, false));
    EXPECT_FALSE(scroll_reveal(scroll, false));
}

// A scroll bar that stays on screen takes its width from the view: the content is laid out as wide as
// what is left of the view (less the trailing inset asked for) and sits inside it, left to right and
// right to left, so nothing of it lies under the bar or beyond the view's edge.
TEST_F(BoundTreeOnDisplay, ContentBesideAScrollBarThatStaysIsLaidOutInsideTheView) {
    ShownWindow window(root_view_.as<GtkWidget>());
    for (bool rtl : {false, true}) {
        set_layout_rtl(rtl);
        NodeId box =
            element(root_, "qel.container", true, std::make_shared<PlacedAt>(std::vector<Rect>{{20, 10, 300, 200}}));
        // Taller than the view: the bar shows.
        auto heights = std::make_shared<std::map<std::uint64_t, double>>();
        (*heights)[0] = 600;
        NodeId content;
        qel_pieces::containers::ScrollOptions options;
        options.indicators_always = true;
        options.insets.trailing = 6;
        options.content = qel_pieces::ChildBuilder([&](const NodeId& parent) {
            content = element(parent, "qel.container", true, std::make_shared<TallAs>(heights, 0));
            return content;
        });
        NodeId scroll = qel_pieces::containers::scroll(std::move(options), box);
        run_layout();
        GtkWidget* scrolled = widget(scroll);
        GtkWidget* viewport = gtk_scrolled_window_get_child(GTK_SCROLLED_WINDOW(scrolled));
        ASSERT_TRUE(wait_until("the viewport given a width", [&] { return gtk_widget_get_width(viewport) > 0; }))
            << rtl;
        // Laid out again now that the view has its style: the bar's width is known.
        mark_all_needs_layout();
        run_layout();
        ASSERT_TRUE(wait_until("the viewport narrowed by the bar", [&] {
            return gtk_widget_get_width(viewport) < 300;
        })) << rtl;
        const double shown = gtk_widget_get_width(viewport);
        std::optional<Rect> frame = element_frame(content);
        ASSERT_TRUE(frame) << rtl;
        EXPECT_DOUBLE_EQ(frame->width, shown - 6) << rtl;
        const double x = origin_in_fixed(widget(content)).x;
        EXPECT_DOUBLE_EQ(x, rtl ? 6 : 0) << rtl;
        EXPECT_LE(x + frame->width, shown) << rtl;
        // The bar itself is shown, inside the view and beside the content: at the right edge left to
        // right, at the left edge right to left.
        GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(scrolled));
        ASSERT_NE(bar, nullptr);
        graphene_rect_t bar_box{};
        graphene_rect_t view_box{};
        auto settled = [&] {
            if (!gtk_widget_compute_bounds(bar, scrolled, &bar_box) ||
                !gtk_widget_compute_bounds(viewport, scrolled, &view_box)) {
                return false;
            }
            return rtl ? bar_box.origin.x < view_box.origin.x : bar_box.origin.x > view_box.origin.x;
        };
        EXPECT_TRUE(wait_until("the bar beside the content", settled)) << rtl;
        EXPECT_TRUE(gtk_widget_get_mapped(bar)) << rtl;
        EXPECT_TRUE(gtk_widget_get_child_visible(bar)) << rtl;
        EXPECT_GT(bar_box.size.width, 0) << rtl;
        EXPECT_FLOAT_EQ(bar_box.origin.x, rtl ? 0 : view_box.size.width) << rtl;
        EXPECT_LE(bar_box.origin.x + bar_box.size.width, 300) << rtl;
        remove_from_parent(box);
        run_layout();
    }
}

// A direction set on a container reaches its subtree's views and its layout, a child can set its
// own, and taking the container's away leaves the subtree on the app's direction again.
TEST_F(BoundTreeOnDisplay, ALayoutDirectionAppliesToTheSubtreeUntilItIsRemoved) {
    NodeId outer =
        element(root_, "qel.container", true, std::make_shared<PlacedAt>(std::vector<Rect>{{0, 0, 200, 100}}));
    NodeId inner = element(outer, "qel.container", true, std::make_shared<PlacedAt>(std::vector<Rect>{{0, 0, 50, 20}}));
    NodeId leaf = element(inner, "qel.container", true);
    run_layout();
    EXPECT_FALSE(is_right_to_left(leaf));

    set_layout_direction(outer, LayoutDirection::RightToLeft);
    EXPECT_TRUE(is_right_to_left(outer));
    EXPECT_TRUE(is_right_to_left(leaf));
    EXPECT_EQ(gtk_widget_get_direction(widget(leaf)), GTK_TEXT_DIR_RTL);
    run_layout();
    EXPECT_EQ(gtk_widget_get_direction(widget(leaf)), GTK_TEXT_DIR_RTL);

    set_layout_direction(inner, LayoutDirection::LeftToRight);
    EXPECT_TRUE(is_right_to_left(outer));
    EXPECT_FALSE(is_right_to_left(leaf));
    EXPECT_EQ(gtk_widget_get_direction(widget(leaf)), GTK_TEXT_DIR_LTR);

    set_layout_direction(inner, LayoutDirection::Inherit);
    set_layout_direction(inner, LayoutDirection::Inherit);  // nothing of its own left to remove
    EXPECT_TRUE(is_right_to_left(leaf));
    set_layout_direction(outer, LayoutDirection::Inherit);
    EXPECT_FALSE(is_right_to_left(leaf));
    EXPECT_EQ(gtk_widget_get_direction(widget(leaf)), GTK_TEXT_DIR_LTR);
    // The app's direction still rules where nothing is set.
    set_layout_rtl(true);
    EXPECT_TRUE(is_right_to_left(leaf));
}

// A transition set on a container animates the fades of the views below it on the frame clock;
// without one (or once it is cleared, twice over) they change at once.
TEST_F(BoundTreeOnDisplay, ATransitionAnimatesTheFadesBelowIt) {
    ShownWindow window(root_view_.as<GtkWidget>());
    NodeId outer = element(root_, "qel.container", true, std::make_shared<PlacedAt>(std::vector<Rect>{{0, 0, 80, 40}}));
    NodeId inner = element(outer, "qel.container", true);
    run_layout();
    ASSERT_TRUE(wait_until("the inner view mapped", [&] { return gtk_widget_get_mapped(widget(inner)); }));

    qel_spec::Animation fade;
    fade.duration_ms = 150;
    set_transition(outer, fade);
    animate_opacity(inner, 0.25);
    EXPECT_GT(gtk_widget_get_opacity(widget(inner)), 0.9);  // not at once
    // The fade runs on the window's frame clock.
    EXPECT_TRUE(wait_until("the fade to reach its target", [&] {
        return std::abs(gtk_widget_get_opacity(widget(inner)) - 0.25) < 0.01;
    })) << gtk_widget_get_opacity(widget(inner));

    set_transition(outer, std::nullopt);
    set_transition(outer, std::nullopt);
    animate_opacity(inner, 1.0);
    EXPECT_DOUBLE_EQ(gtk_widget_get_opacity(widget(inner)), 1.0);
}

// What the tree applied reads back as displayed: the translations of the element and its
// ancestors add up, the nearest background shows, and an ancestor that clips what it holds bounds
// the part of the element on screen.
TEST_F(BoundTreeOnDisplay, TheDisplayedStateReadsTranslationBackgroundAndClip) {
    ShownWindow window(root_view_.as<GtkWidget>());
    NodeId outer =
        element(root_, "qel.container", true, std::make_shared<PlacedAt>(std::vector<Rect>{{10, 10, 100, 50}}));
    NodeId inner = element(outer, "qel.container", true, std::make_shared<PlacedAt>(std::vector<Rect>{}));
    update_props(
        outer,
        AnyValue(qel_pieces::decorators::BackgroundUpdate{qel_draw::canvas::Paint(qel_draw::canvas::Rgba{0, 0, 1, 1})}),
        false);
    run_layout();
    ASSERT_TRUE(wait_until("the inner view mapped", [&] { return gtk_widget_get_mapped(widget(inner)); }));
    gtk_widget_set_overflow(widget(outer), GTK_OVERFLOW_VISIBLE);

    ViewTransform moved;
    moved.tx = 5;
    moved.ty = -3;
    animate_position(outer, moved);
    ViewTransform nudged;
    nudged.tx = 2;
    animate_position(inner, nudged);
    std::optional<ViewBounds> shown = view_bounds(inner);
    ASSERT_TRUE(shown.has_value());
    ASSERT_TRUE(shown->translation.has_value());
    EXPECT_DOUBLE_EQ(shown->translation->x, 7);
    EXPECT_DOUBLE_EQ(shown->translation->y, -3);
    ASSERT_TRUE(shown->background.has_value());
    EXPECT_DOUBLE_EQ(shown->background->blue, 1);
    EXPECT_DOUBLE_EQ(shown->background->red, 0);
    EXPECT_FALSE(shown->clip.has_value());

    gtk_widget_set_overflow(widget(outer), GTK_OVERFLOW_HIDDEN);
    shown = view_bounds(inner);
    ASSERT_TRUE(shown.has_value() && shown->clip.has_value());
    const std::optional<ViewBounds> around = view_bounds(outer);
    ASSERT_TRUE(around.has_value());
    EXPECT_DOUBLE_EQ(shown->clip->width, around->rect.width);
    EXPECT_DOUBLE_EQ(shown->clip->height, around->rect.height);
    // Its own clip limits what it holds, not the element itself.
    EXPECT_FALSE(around->clip.has_value());
}

// A box painted red and mounted in a shown window is captured red once its window has painted;
// a node that is gone has no window to capture.
TEST_F(BoundTreeOnDisplay, ACaptureOfAMountedRedBoxReadsRed) {
    ShownWindow window(root_view_.as<GtkWidget>());
    NodeId box = element(root_, "qel.container", true, std::make_shared<PlacedAt>(std::vector<Rect>{}));
    update_props(
        box,
        AnyValue(qel_pieces::decorators::BackgroundUpdate{qel_draw::canvas::Paint(qel_draw::canvas::Rgba{1, 0, 0, 1})}),
        false);
    run_layout();
    ASSERT_TRUE(wait_until("the box at the window's width", [&] { return gtk_widget_get_width(widget(box)) == 400; }));

    CaptureResult captured = std::unexpected(std::string());
    ASSERT_TRUE(wait_until("the capture after the paint", [&] {
        captured = capture_after_paint(box);
        return captured.has_value() || captured.error() != "waiting for a paint";
    }));
    ASSERT_TRUE(captured.has_value()) << captured.error();
    ASSERT_EQ(captured->pixels.size(), std::size_t{captured->width} * captured->height * 4);
    const std::size_t middle = (std::size_t{captured->height / 2} * captured->width + captured->width / 2) * 4;
    EXPECT_EQ(captured->pixels[middle], 255);
    EXPECT_EQ(captured->pixels[middle + 1], 0);
    EXPECT_EQ(captured->pixels[middle + 2], 0);

    remove_from_parent(box);
    EXPECT_EQ(capture_after_paint(box).error(), "window is gone");
    EXPECT_EQ(capture_dialog(box).error(), "window is gone");
}

// A cover shown over the window lays its page out at the size the window gives the cover, so the
// page is seen and can be reached; dismissing the cover takes the page down.
TEST_F(BoundTreeOnDisplay, ACoversPageFillsTheCoverWhileItIsShown) {
    tree_->toolkit().main_root_view = root_view_;
    qel_toolkit_gtk::set_event_sink(
        [](std::uint64_t target, NativeEvent event) { dispatch_event(target, std::move(event)); });
    ShownWindow window(root_view_.as<GtkWidget>());
    ASSERT_TRUE(wait_until("the root at the window's height",
                           [&] { return gtk_widget_get_height(root_view_.as<GtkWidget>()) == 300; }));

    qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
    qel_reactive::Signal<std::optional<std::string>> item(std::nullopt);
    NodeId cover_node = page_cover(owner, item, root_);
    run_layout();
    EXPECT_EQ(find_by_id("cover:page"), std::nullopt);

    item.set("first");
    qel_reactive::flush_now();
    run_layout();
    std::optional<NodeId> page = find_by_id("cover:page");
    ASSERT_TRUE(page);
    EXPECT_EQ(element_frame(*page), std::optional<Rect>(Rect{0, 0, 400, 300}));
    EXPECT_EQ(gtk_widget_get_parent(widget(*page)), widget(cover_node));
    EXPECT_TRUE(wait_until("the cover's page mapped at the cover's size", [&] {
        return gtk_widget_get_mapped(widget(*page)) && gtk_widget_get_width(widget(*page)) == 400 &&
               gtk_widget_get_height(widget(*page)) == 300;
    }));

    item.set(std::nullopt);
    qel_reactive::flush_now();
    run_layout();
    EXPECT_EQ(find_by_id("cover:page"), std::nullopt);
    EXPECT_FALSE(gtk_widget_get_visible(widget(cover_node)));
    qel_reactive::dispose_owner(owner);
}

// A shown cover lives where the backend presented it (over the whole main root), not where its
// parent placed it: the cover's frame says so relative to its ancestors with views, so the page's
// offset summed up the ancestors is where the page is seen in the window.
TEST_F(BoundTreeOnDisplay, AShownCoversFrameIsWhereTheBackendPresentedIt) {
    tree_->toolkit().main_root_view = root_view_;
    qel_toolkit_gtk::set_event_sink(
        [](std::uint64_t target, NativeEvent event) { dispatch_event(target, std::move(event)); });
    ShownWindow window(root_view_.as<GtkWidget>());
    ASSERT_TRUE(wait_until("the root at the window's height",
                           [&] { return gtk_widget_get_height(root_view_.as<GtkWidget>()) == 300; }));

    // A view at (50, 40, 200, 100) holding the cover at its centre, as an overlay would.
    NodeId box =
        element(root_, "qel.container", true, std::make_shared<PlacedAt>(std::vector<Rect>{{50, 40, 200, 100}}));
    NodeId holder = element(box, "qel.container", true, std::make_shared<PlacedAt>(std::vector<Rect>{{100, 50, 0, 0}}));
    qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
    qel_reactive::Signal<std::optional<std::string>> item(std::nullopt);
    NodeId cover_node = page_cover(owner, item, holder);
    run_layout();
    // Not shown: the cover keeps the frame its parent gave it.
    EXPECT_EQ(element_frame(cover_node), std::optional<Rect>(Rect{100, 50, 0, 0}));

    item.set("first");
    qel_reactive::flush_now();
    run_layout();
    std::optional<NodeId> page = find_by_id("cover:page");
    ASSERT_TRUE(page);
    EXPECT_EQ(element_frame(cover_node), std::optional<Rect>(Rect{-50, -40, 400, 300}));
    EXPECT_EQ(offset_in_ancestor(*page, root_), (Point{0, 0}));
    EXPECT_EQ(offset_in_ancestor(*page, box), (Point{0, 0}));
    EXPECT_EQ(offset_in_ancestor(*page, holder), (Point{-50, -40}));
    ASSERT_TRUE(wait_until("the page mapped", [&] { return gtk_widget_get_mapped(widget(*page)); }));
    const graphene_point_t corner = GRAPHENE_POINT_INIT(0, 0);
    graphene_point_t seen;
    ASSERT_TRUE(gtk_widget_compute_point(widget(*page), root_view_.as<GtkWidget>(), &corner, &seen));
    EXPECT_FLOAT_EQ(seen.x, 0);
    EXPECT_FLOAT_EQ(seen.y, 0);

    // Dismissed: back where its parent placed it.
    item.set(std::nullopt);
    qel_reactive::flush_now();
    mark_all_needs_layout();
    run_layout();
    EXPECT_EQ(element_frame(cover_node), std::optional<Rect>(Rect{100, 50, 0, 0}));
    qel_reactive::dispose_owner(owner);
}

// A popover's content is a root of its own while it is shown: one per anchor, laid out at the
// popover size, and gone with its dismissal or with its anchor.
TEST_F(BoundTreeOnDisplay, APopoverIsShownOncePerAnchorAndGoesWithItsDismissalOrItsAnchor) {
    ShownWindow window(root_view_.as<GtkWidget>());
    NodeId anchor = element(root_, "qel.container", true, std::make_shared<PlacedAt>(std::vector<Rect>{}));
    run_layout();
    auto popover_content = [&] {
        return element(NodeId{}, "qel.container", true, std::make_shared<PlacedAt>(std::vector<Rect>{}));
    };
    auto in_popover = [&](NodeId node) { return gtk_widget_get_ancestor(widget(node), GTK_TYPE_POPOVER) != nullptr; };

    NodeId content = popover_content();
    ASSERT_TRUE(show_popover(anchor, content));
    EXPECT_TRUE(in_popover(content));
    // 24 inside the 400-wide window, at most 320 wide; the content asks for no height.
    EXPECT_EQ(element_frame(content), std::optional<Rect>(Rect{0, 0, 320, 1}));
    NodeId second = popover_content();
    EXPECT_FALSE(show_popover(anchor, second));
    EXPECT_FALSE(in_popover(second));
    EXPECT_TRUE(in_popover(content));
    // Content without a view of its own is no popover.
    EXPECT_FALSE(show_popover(second, element(NodeId{}, "qel.layout", false)));

    WeakRef content_view(widget(content));
    dismiss_popover(anchor, content);
    EXPECT_FALSE(contains(content));
    run_layout();
    EXPECT_FALSE(content_view.alive());

    NodeId again = popover_content();
    ASSERT_TRUE(show_popover(anchor, again));
    remove_from_parent(anchor);
    EXPECT_FALSE(contains(again));
    run_layout();
    EXPECT_EQ(tree_->pending_release_count(), 0u);
    EXPECT_EQ(tree_->live_count(), 3u);  // the root, `second` and the view-less node
}

// Toasts go to the overlay around the element's view; accessibility reaches the widget itself.
TEST_F(BoundTreeOnDisplay, AToastAndAnAccessibleLabelReachTheWidgets) {
    adw_init();
    GtkWidget* overlay = adw_toast_overlay_new();
    adw_toast_overlay_set_child(ADW_TOAST_OVERLAY(overlay), root_view_.as<GtkWidget>());
    ShownWindow window(overlay);
    NodeId wrapper = element(root_, "qel.layout", false);
    NodeId box = element(wrapper, "qel.container", true);

    auto toasts = [&](auto& self, GtkWidget* at) -> int {
        int count = g_strcmp0(gtk_widget_get_css_name(at), "toast") == 0 ? 1 : 0;
        for (GtkWidget* child = gtk_widget_get_first_child(at); child; child = gtk_widget_get_next_sibling(child))
            count += self(self, child);
        return count;
    };
    show_toast(wrapper, "Saved");
    EXPECT_EQ(toasts(toasts, overlay), 1);

    Accessibility record;
    record.label = "Score";
    record.hint = "Points so far";
    set_accessibility(box, record);
    char* label_error =
        gtk_test_accessible_check_property(GTK_ACCESSIBLE(widget(box)), GTK_ACCESSIBLE_PROPERTY_LABEL, "Score");
    EXPECT_EQ(label_error, nullptr) << label_error;
    g_free(label_error);
    char* description_error = gtk_test_accessible_check_property(GTK_ACCESSIBLE(widget(box)),
                                                                 GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "Points so far");
    EXPECT_EQ(description_error, nullptr) << description_error;
    g_free(description_error);
}

// An id given to an element whose view already exists reaches the view (its name is the id, for
// assistive technology and automation), and a tooltip given before stays.
TEST_F(BoundTreeOnDisplay, AnIdGivenToAShownElementNamesItsViewAndKeepsItsTooltip) {
    ShownWindow window(root_view_.as<GtkWidget>());
    qel_pieces::leaves::LabelProps props;
    props.text = "12";
    NodeId label = element(root_, "qel.label", true, nullptr, AnyValue(props));
    run_layout();
    ASSERT_TRUE(wait_until("the label mapped", [&] { return gtk_widget_get_mapped(widget(label)); }));
    EXPECT_STREQ(gtk_widget_get_name(widget(label)), "GtkLabel");
    set_tooltip(label, "Points so far");
    set_element_id(label, "score");
    EXPECT_STREQ(gtk_widget_get_name(widget(label)), "score");
    EXPECT_STREQ(gtk_widget_get_tooltip_text(widget(label)), "Points so far");
    EXPECT_EQ(find_by_id("score"), std::optional<NodeId>(label));

    // The probe reads the id back from the view, beside what the tree declared.
    std::vector<AccessibilityProbe> probes = accessibility_probes();
    auto probe = std::ranges::find(probes, std::string("score"), &AccessibilityProbe::element_id);
    ASSERT_NE(probe, probes.end());
    EXPECT_TRUE(probe->available);
    EXPECT_EQ(probe->native.identifier, std::optional<std::string>("score"));
    EXPECT_EQ(probe->declared.identifier, std::optional<std::string>("score"));
    EXPECT_EQ(probe->visibility, Visibility::Drawn);
}

// Elements led by a text read back as that text after they are built and after the text changes:
// a list row its title, a search field what it holds, a navigation page and view their titles. A
// label keeps the style it was given.
TEST_F(BoundTreeOnDisplay, ElementsLedByATextReadBackAsThatText) {
    namespace leaves = qel_pieces::leaves;
    leaves::ListItemProps item;
    item.title = "Sound";
    item.subtitle = "On";
    NodeId row = element(root_, "qel.list_item", true, nullptr, AnyValue(item));
    EXPECT_EQ(native_snapshot(row)->text, "Sound");
    update_props(row, AnyValue(leaves::ListItemUpdate{leaves::ListItemUpdate::Title{"Music"}}), false);
    EXPECT_EQ(native_snapshot(row)->text, "Music");
    update_props(row, AnyValue(leaves::ListItemUpdate{leaves::ListItemUpdate::Subtitle{"Off"}}), false);
    EXPECT_EQ(native_snapshot(row)->text, "Music");

    qel_pieces::nav::SearchProps search;
    search.text = "chess";
    NodeId field = element(root_, qel_pieces::nav::kSearchFieldKind, true, nullptr, AnyValue(search));
    EXPECT_EQ(native_snapshot(field)->text, "chess");
    update_props(field, AnyValue(qel_pieces::nav::SearchUpdate{qel_pieces::nav::SearchUpdate::SetText{"golf"}}), false);
    EXPECT_EQ(native_snapshot(field)->text, "golf");

    NodeId nav = element(root_, "qel.nav", true, nullptr, AnyValue(qel_toolkit_gtk::NavProps{}));
    NodeId page =
        element(nav, "qel.nav_page", true, nullptr,
                AnyValue(qel_pieces::nav::NavPageProps{"Settings", false, qel_pieces::nav::NavColumn::Content}));
    EXPECT_EQ(native_snapshot(page)->text, "Settings");
    update_props(nav, AnyValue(qel_toolkit_gtk::NavTitleUpdate{"About"}), false);
    EXPECT_EQ(native_snapshot(nav)->text, "About");
}

// A container's background change runs with the transition its ancestors ask for: it does not
// land at once, and it lands.
TEST_F(BoundTreeOnDisplay, ABackgroundChangeAnimatesUnderATransition) {
    ShownWindow window(root_view_.as<GtkWidget>());
    NodeId outer = element(root_, "qel.container", true, std::make_shared<PlacedAt>(std::vector<Rect>{{0, 0, 80, 40}}));
    NodeId inner = element(outer, "qel.container", true, std::make_shared<PlacedAt>(std::vector<Rect>{}));
    run_layout();
    ASSERT_TRUE(wait_until("the inner view mapped", [&] { return gtk_widget_get_mapped(widget(inner)); }));
    auto paint = [](double red) {
        return AnyValue(
            qel_pieces::decorators::BackgroundUpdate{qel_draw::canvas::Paint(qel_draw::canvas::Rgba{red, 0, 0, 1})});
    };
    update_props(inner, paint(0), false);
    ASSERT_TRUE(view_bounds(inner).has_value() && view_bounds(inner)->background.has_value());
    EXPECT_DOUBLE_EQ(view_bounds(inner)->background->red, 0);

    qel_spec::Animation fade;
    fade.duration_ms = 200;
    set_transition(outer, fade);
    update_props(inner, paint(1), false);
    EXPECT_LT(view_bounds(inner)->background->red, 0.9);  // not at once
    EXPECT_TRUE(
        wait_until("the background's fade to reach red", [&] { return view_bounds(inner)->background->red >= 0.99; }));
    EXPECT_NEAR(view_bounds(inner)->background->red, 1, 0.01);
    set_transition(outer, std::nullopt);
}

// What the native layer exposes is read back from GTK itself: a label, a value and a role the
// element declared (the value read in the name after the label: a button shows no value of its
// own), and a change made to the widget behind the tree's back shows as a difference.
TEST_F(BoundTreeOnDisplay, TheAccessibilityProbeReadsTheNativeLayerBack) {
    ShownWindow window(root_view_.as<GtkWidget>());
    qel_pieces::leaves::ButtonProps props;
    props.title = "Play";
    NodeId button = element(root_, "qel.button", true, nullptr, AnyValue(props));
    Accessibility record;
    record.label = "Start the game";
    record.value = "Level 3";
    record.role_kind = qel_spec::AccessibleRole::Button;
    set_accessibility(button, record);
    set_element_id(button, "play");
    run_layout();
    ASSERT_TRUE(wait_until("the button mapped", [&] { return gtk_widget_get_mapped(widget(button)); }));
    auto probe_of = [&](const std::string& id) {
        std::vector<AccessibilityProbe> probes = accessibility_probes();
        auto found = std::ranges::find(probes, id, &AccessibilityProbe::element_id);
        return found == probes.end() ? std::optional<AccessibilityProbe>() : std::optional(*found);
    };
    std::optional<AccessibilityProbe> probe = probe_of("play");
    ASSERT_TRUE(probe.has_value());
    EXPECT_EQ(probe->native.identifier, probe->declared.identifier);
    EXPECT_EQ(probe->native.role, qel_spec::AccessibleRole::Button);
    EXPECT_EQ(probe->native.label, std::optional<std::string>("Start the game Level 3"));
    EXPECT_FALSE(probe->native.own_value);
    EXPECT_EQ(probe->native.value, std::nullopt);

    // Planted behind the tree's back: another label and name on the widget.
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget(button)), GTK_ACCESSIBLE_PROPERTY_LABEL, "Stop", -1);
    gtk_widget_set_name(widget(button), "elsewhere");
    probe = probe_of("play");
    ASSERT_TRUE(probe.has_value());
    EXPECT_EQ(probe->native.label, std::optional<std::string>("Stop"));
    EXPECT_EQ(probe->native.identifier, std::optional<std::string>("elsewhere"));
    EXPECT_EQ(probe->declared.label, std::optional<std::string>("Start the game"));
    EXPECT_EQ(probe->declared.value, std::optional<std::string>("Level 3"));
}

// GTK makes a tooltip the accessible description: given before or after the record, the tooltip
// shows and the hint stays what a screen reader is told.
TEST_F(BoundTreeOnDisplay, AHintStaysTheDescriptionBesideATooltip) {
    ShownWindow window(root_view_.as<GtkWidget>());
    auto description_is = [&](NodeId node, const char* text) {
        char* differs =
            gtk_test_accessible_check_property(GTK_ACCESSIBLE(widget(node)), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, text);
        const bool same = differs == nullptr;
        g_free(differs);
        return same;
    };
    Accessibility record;
    record.label = "Card";
    record.hint = "The word for Player 1";

    NodeId before = element(root_, "qel.container", true);
    set_tooltip(before, "Hold to see");
    set_accessibility(before, record);
    NodeId after = element(root_, "qel.container", true);
    set_accessibility(after, record);
    set_tooltip(after, "Hold to see");
    for (NodeId node : {before, after}) {
        EXPECT_STREQ(gtk_widget_get_tooltip_text(widget(node)), "Hold to see");
        EXPECT_TRUE(description_is(node, "The word for Player 1"));
    }
    // Without a hint the tooltip is the description, as GTK makes it.
    NodeId plain = element(root_, "qel.container", true);
    set_tooltip(plain, "Hold to see");
    EXPECT_TRUE(description_is(plain, "Hold to see"));
}

// Without the application there is no window to open: the root made for it goes again.
TEST_F(BoundTreeOnDisplay, OpeningAWindowBeforeTheApplicationLeavesNoNodeBehind) {
    const std::size_t nodes = tree_->live_count();
    qel_spec::AppDescription description;
    description.name = "test";
    EXPECT_TRUE(open_window(AnyValue(description), windows::WindowKind::Plain).is_none());
    EXPECT_EQ(tree_->live_count(), nodes);
    EXPECT_TRUE(open_window(AnyValue(std::string("not a window")), windows::WindowKind::Plain).is_none());
    EXPECT_EQ(tree_->live_count(), nodes);
}

// The click gestures on a view, in the order they were added.
std::vector<GtkGesture*> bound_click_gestures(GtkWidget* view) {
    std::vector<GtkGesture*> found;
    ObjectRef list = ObjectRef::adopt(gtk_widget_observe_controllers(view));
    for (guint i = 0; i < g_list_model_get_n_items(list.as<GListModel>()); ++i) {
        ObjectRef controller = ObjectRef::adopt(g_list_model_get_item(list.as<GListModel>(), i));
        if (GTK_IS_GESTURE_CLICK(controller.get())) found.push_back(controller.as<GtkGesture>());
    }
    return found;
}

// A menu function with one item titled `title`, counting the times it is asked.
ContextMenuProvider bound_menu_of(int& built, std::string title) {
    return std::make_shared<const std::function<std::vector<menu::MenuItem>(double, double)>>(
        [&built, title](double, double) {
            ++built;
            menu::MenuAction item;
            item.label = title;
            item.command = 1;
            return std::vector<menu::MenuItem>{menu::MenuItem(item)};
        });
}

// The popover menus parented to a view.
std::size_t bound_popover_menus(GtkWidget* view) {
    std::size_t count = 0;
    for (GtkWidget* child = gtk_widget_get_first_child(view); child != nullptr;
         child = gtk_widget_get_next_sibling(child))
        count += GTK_IS_POPOVER_MENU(child) ? 1 : 0;
    return count;
}

TEST_F(BoundTreeOnDisplay, TapsAndButtonMenusAnswerTheCore) {
    std::vector<std::uint64_t> clicks;
    qel_toolkit_gtk::set_event_sink([&](std::uint64_t target, NativeEvent event) {
        if (event.kind == EventKind::ButtonPressed) clicks.push_back(target);
    });
    auto counter = [](int& count) { return std::make_shared<const std::function<void()>>([&count] { ++count; }); };

    // A tap on a view runs the handler on release; a node without a view drops it.
    int taps = 0;
    NodeId wrapper = element(root_, "qel.layout", false);
    NodeId box = element(wrapper, "qel.container", true);
    enable_tap(wrapper, counter(taps));
    EXPECT_TRUE(bound_click_gestures(widget(box)).empty());
    enable_tap(box, counter(taps));
    EXPECT_TRUE(gtk_widget_get_can_target(widget(box)));
    ASSERT_EQ(bound_click_gestures(widget(box)).size(), 1u);
    g_signal_emit_by_name(bound_click_gestures(widget(box)).front(), "released", 1, 4.0, 4.0);
    EXPECT_EQ(taps, 1);

    // A native button with a menu opens it instead of reporting the click; a later menu replaces
    // the first. The menu pops up from a shown window.
    ShownWindow window(root_view_.as<GtkWidget>());
    NodeId button =
        element(root_, "qel.button", true, nullptr, AnyValue(qel_pieces::leaves::ButtonProps{"Go", {}, {}, 0, 1, 0}));
    ASSERT_TRUE(wait_until("the button mapped", [&] { return gtk_widget_get_mapped(widget(button)); }));
    g_signal_emit_by_name(widget(button), "clicked");
    EXPECT_EQ(clicks, (std::vector<std::uint64_t>{button.to_u64()}));
    int first = 0;
    int second = 0;
    set_button_action(button, bound_menu_of(first, "First"));
    set_button_action(button, bound_menu_of(second, "Second"));
    g_signal_emit_by_name(widget(button), "clicked");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_EQ(bound_popover_menus(widget(button)), 1u);
    // On a view that is no button the menu opens nothing, and clicks stay the tap's.
    int stray = 0;
    set_button_action(box, bound_menu_of(stray, "Stray"));
    EXPECT_EQ(bound_click_gestures(widget(box)).size(), 1u);
    EXPECT_EQ(stray, 0);
}

// The menu an element answers for: its own or its nearest ancestor's, a menu button's before a
// context menu; gone with the node.
TEST_F(BoundTreeOnDisplay, AnElementsMenuIsItsButtonsMenuOrTheNearestContextMenu) {
    auto titles = [](NodeId at) {
        std::optional<ContextMenuProvider> menu = context_menu_handler_of(at);
        std::vector<std::string> out;
        if (!menu || !*menu) return out;
        for (const menu::MenuItem& item : (**menu)(0, 0)) {
            if (const menu::MenuAction* action = item.action()) out.push_back(action->label);
        }
        return out;
    };
    NodeId card = element(root_, "qel.container", true);
    NodeId wrapper = element(card, "qel.layout", false);
    NodeId label = element(wrapper, "qel.container", true);
    EXPECT_FALSE(context_menu_handler_of(label).has_value());

    menu::MenuAction copy;
    copy.label = "Copy";
    copy.command = 7;
    set_context_menu(card, {menu::MenuItem(copy)});
    EXPECT_EQ(titles(label), (std::vector<std::string>{"Copy"}));

    int built = 0;
    set_button_action(wrapper, bound_menu_of(built, "Open"));
    EXPECT_EQ(titles(label), (std::vector<std::string>{"Open"}));
    EXPECT_EQ(titles(wrapper), (std::vector<std::string>{"Open"}));
    EXPECT_EQ(titles(card), (std::vector<std::string>{"Copy"}));
    EXPECT_EQ(built, 2);

    remove_from_parent(wrapper);
    EXPECT_FALSE(context_menu_handler_of(wrapper).has_value());
    EXPECT_FALSE(context_menu_handler_of(label).has_value());
    EXPECT_EQ(titles(card), (std::vector<std::string>{"Copy"}));
}

TEST_F(BoundTreeOnDisplay, FrameOverridesOpacityAndPositionMoveTheView) {
    ShownWindow window(root_view_.as<GtkWidget>());
    NodeId box = element(root_, "qel.container", true, std::make_shared<PlacedAt>(std::vector<Rect>{{10, 10, 40, 30}}));
    NodeId leaf = element(box, "qel.container", true);
    run_layout();
    ASSERT_EQ(element_frame(leaf), std::optional<Rect>(Rect{10, 10, 40, 30}));

    set_frame_override(leaf, Rect{100, 50, 20, 20});
    run_layout();
    EXPECT_EQ(element_frame(leaf), std::optional<Rect>(Rect{100, 50, 20, 20}));
    EXPECT_FLOAT_EQ(origin_in_fixed(widget(leaf)).x, 100);
    EXPECT_FLOAT_EQ(origin_in_fixed(widget(leaf)).y, 50);
    set_frame_override(leaf, std::nullopt);
    run_layout();
    EXPECT_EQ(element_frame(leaf), std::optional<Rect>(Rect{10, 10, 40, 30}));
    EXPECT_FLOAT_EQ(origin_in_fixed(widget(leaf)).x, 10);

    animate_opacity(leaf, 0.25);
    EXPECT_NEAR(gtk_widget_get_opacity(widget(leaf)), 0.25, 1.0 / 255);
    // Half size about the centre (30, 25) of the 40 x 30 frame, then 5 to the right: the top-left
    // corner lands at (25, 17.5), and the view's far corner at (45, 32.5).
    ViewTransform shrunk;
    shrunk.tx = 5;
    shrunk.sx = 0.5;
    shrunk.sy = 0.5;
    animate_position(leaf, shrunk);
    EXPECT_FLOAT_EQ(origin_in_fixed(widget(leaf)).x, 25);
    EXPECT_FLOAT_EQ(origin_in_fixed(widget(leaf)).y, 17.5);
    GskTransform* child = gtk_fixed_get_child_transform(GTK_FIXED(gtk_widget_get_parent(widget(leaf))), widget(leaf));
    ASSERT_NE(child, nullptr);
    graphene_point_t far = GRAPHENE_POINT_INIT(40, 30);
    graphene_point_t far_placed;
    gsk_transform_transform_point(child, &far, &far_placed);
    EXPECT_FLOAT_EQ(far_placed.x, 45);
    EXPECT_FLOAT_EQ(far_placed.y, 32.5);
    // Placed again (a new frame), the view keeps its transform about the new frame's centre.
    set_frame_override(leaf, Rect{0, 0, 20, 20});
    run_layout();
    EXPECT_FLOAT_EQ(origin_in_fixed(widget(leaf)).x, 10);
    EXPECT_FLOAT_EQ(origin_in_fixed(widget(leaf)).y, 5);
    animate_position(leaf, ViewTransform{});
    EXPECT_FLOAT_EQ(origin_in_fixed(widget(leaf)).x, 0);
    // A stale node changes nothing.
    remove_from_parent(leaf);
    animate_opacity(leaf, 1);
    set_frame_override(leaf, Rect{0, 0, 1, 1});
    run_layout();
}

TEST_F(BoundTreeOnDisplay, ImagesDrawListsAndDocumentsGoThroughTheBackend) {
    std::vector<EventKind> answers;
    qel_toolkit_gtk::set_event_sink([&](std::uint64_t, NativeEvent event) { answers.push_back(event.kind); });

    GdkPixbuf* pixel = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 2, 2);
    gdk_pixbuf_fill(pixel, 0xff0000ff);
    gchar* buffer = nullptr;
    gsize size = 0;
    ASSERT_TRUE(gdk_pixbuf_save_to_buffer(pixel, &buffer, &size, "png", nullptr, nullptr));
    std::vector<std::uint8_t> png(reinterpret_cast<std::uint8_t*>(buffer),
                                  reinterpret_cast<std::uint8_t*>(buffer) + size);
    g_free(buffer);
    g_object_unref(pixel);

    EXPECT_EQ(pending_load_state(71), LoadState::None);
    decode_image(png, 71);
    EXPECT_EQ(pending_load_state(71), LoadState::Pending);
    cancel_image_load(71);
    EXPECT_EQ(pending_load_state(71), LoadState::None);

    render_draw_list(AnyValue(qel_pieces::canvas::DrawCommands{}), Size{8, 4}, 2, 72);
    EXPECT_EQ(pending_load_state(72), LoadState::Pending);
    qel_toolkit_gtk::PdfDocument document;
    document.pages.push_back({qel_pieces::canvas::DrawCommands{}, 100, 100});
    export_pdf(AnyValue(document), 73);
    EXPECT_EQ(answers,
              (std::vector<EventKind>{EventKind::ImageDecoded, EventKind::DrawListRendered, EventKind::PdfExported}));
    cancel_image_load(72);
}

TEST_F(BoundTreeOnDisplay, TheSidebarTogglesAndTheLauncherTakesBadgeAndProgress) {
    adw_init();
    NodeId nav = element(root_, "qel.nav", true, nullptr, AnyValue(qel_toolkit_gtk::NavProps{}));
    NodeId box = element(root_, "qel.container", true);
    const std::optional<bool> shown = qel_toolkit_gtk::sidebar_shown(widget(nav));
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(toggle_sidebar(nav));
    EXPECT_EQ(qel_toolkit_gtk::sidebar_shown(widget(nav)), std::optional<bool>(!*shown));
    EXPECT_FALSE(toggle_sidebar(box));

    set_launcher_badge(3);
    set_launcher_progress(0.5);
    EXPECT_EQ(qel_toolkit_gtk::shell::launcher_state().count, std::optional<std::uint64_t>(3));
    EXPECT_EQ(qel_toolkit_gtk::shell::launcher_state().progress, std::optional<double>(0.5));
    set_launcher_badge(std::nullopt);
    set_launcher_progress(std::nullopt);
    EXPECT_EQ(qel_toolkit_gtk::shell::launcher_state().progress, std::nullopt);
}

TEST_F(BoundTreeOnDisplay, AnOpenPopoverFollowsTheSizeOfItsWindow) {
    ShownWindow window(root_view_.as<GtkWidget>());
    NodeId anchor = element(root_, "qel.container", true, std::make_shared<PlacedAt>(std::vector<Rect>{}));
    run_layout();
    NodeId content = element(NodeId{}, "qel.container", true, std::make_shared<PlacedAt>(std::vector<Rect>{}));
    ASSERT_TRUE(show_popover(anchor, content));
    ASSERT_EQ(element_frame(content), std::optional<Rect>(Rect{0, 0, 320, 1}));

    // The window narrows to 200: the popover takes 24 less, its view's size request with it.
    set_main_root_size(200, 300);
    run_layout();
    EXPECT_EQ(element_frame(content), std::optional<Rect>(Rect{0, 0, 176, 1}));
    int width = 0;
    gtk_widget_get_size_request(widget(content), &width, nullptr);
    EXPECT_EQ(width, 176);
    dismiss_popover(anchor, content);
    run_layout();
}

}  // namespace
}  // namespace qel_core::tree
