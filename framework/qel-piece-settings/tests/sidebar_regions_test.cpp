// The parts of a sidebar row cell on the recording tree (icon and badge forms, the state region
// for each kind of request), the progress ring's geometry, and the sidebar's followers: row states
// sent to the menu, the layout mode following the window's size classes, header and footer.

#include "qel_piece_settings/sidebar_regions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "qel_core/environment/size_classes.hpp"
#include "qel_core/toolbar/toolbar.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_piece_settings/sidebar.hpp"
#include "qel_pieces/image.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace qel_pieces::nav {
namespace {

using qel_piece_settings::RowState;
using qel_piece_settings::RowStateRequest;
using qel_test::RecordingTree;

// The kinds of every element below `node`, depth first, the node itself left out.
void regions_kinds_below(const RecordingTree& tree, NodeId node, std::vector<std::string>& out) {
    for (NodeId child : tree.children_of(node)) {
        out.push_back(tree.at(child).kind);
        regions_kinds_below(tree, child, out);
    }
}

std::vector<std::string> regions_kinds(const RecordingTree& tree, NodeId node) {
    std::vector<std::string> out;
    regions_kinds_below(tree, node, out);
    return out;
}

bool regions_has_kind(const RecordingTree& tree, NodeId node, const std::string& kind) {
    std::vector<std::string> kinds = regions_kinds(tree, node);
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The label elements below `node`, in order: their text and font.
std::vector<std::pair<std::string, qel_spec::TextStyleKind>> regions_labels(const RecordingTree& tree, NodeId node) {
    std::vector<std::pair<std::string, qel_spec::TextStyleKind>> labels;
    for (NodeId child : tree.children_of(node)) {
        if (const auto* props = tree.props_as<leaves::LabelProps>(child)) {
            labels.emplace_back(props->text, props->style.font);
        }
        auto below = regions_labels(tree, child);
        labels.insert(labels.end(), below.begin(), below.end());
    }
    return labels;
}

// The image elements below `node`, with their form flag (1: symbolic).
std::vector<std::uint8_t> regions_image_forms(const RecordingTree& tree, NodeId node) {
    std::vector<std::uint8_t> forms;
    for (NodeId child : tree.children_of(node)) {
        if (const auto* props = tree.props_as<image::ImageProps>(child)) forms.push_back(props->flags[2]);
        std::vector<std::uint8_t> below = regions_image_forms(tree, child);
        forms.insert(forms.end(), below.begin(), below.end());
    }
    return forms;
}

NodeId regions_first_image(const RecordingTree& tree, NodeId node) {
    for (NodeId child : tree.children_of(node)) {
        if (tree.at(child).kind == "qel.image") return child;
        if (NodeId found = regions_first_image(tree, child); found != NodeId{}) return found;
    }
    return NodeId{};
}

ListRowView regions_row(std::optional<std::string> id) {
    ListRowView row;
    row.row_id = id;
    row.key = id ? "item:" + *id : "header:k";
    row.title = id.value_or("Section");
    return row;
}

RowStateRequest regions_request(const std::string& name, std::optional<double> fraction) {
    RowStateRequest request;
    request.name = Text(name);
    request.present = fraction.has_value();
    request.fraction = fraction.value_or(0);
    return request;
}

TEST(SidebarRegions, TheStateRegionShowsARingASpinnerOrNothing) {
    struct Case {
        const char* what;
        std::optional<std::string> row;
        std::vector<RowStateRequest> requests;
        bool ring;
        bool spinner;
    };
    const std::vector<Case> cases = {
        {"a fraction", "A", {regions_request("A", 0.4)}, true, false},
        {"no fraction", "A", {regions_request("A", std::nullopt)}, false, true},
        {"another row named", "A", {regions_request("B", 0.4)}, false, false},
        {"no request", "A", {}, false, false},
        {"a header row", std::nullopt, {regions_request("Section", 0.4), regions_request("k", 0.4)}, false, false},
        {"the first request decides",
         "A",
         {regions_request("A", std::nullopt), regions_request("A", 0.5)},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qel_test::with_tree([&](RecordingTree& tree, NodeId root) {
            qel_reactive::Signal<ListRowView> row(regions_row(c.row));
            qel_reactive::Signal<std::vector<RowStateRequest>> requests(c.requests);
            auto states = std::make_shared<const std::function<std::vector<RowStateRequest>()>>(
                [requests] { return requests.get(); });
            NodeId anchor = build(row_state_region(row, states), root);
            qel_reactive::flush_now();
            EXPECT_EQ(regions_has_kind(tree, root, "qel.canvas"), c.ring);
            EXPECT_EQ(regions_has_kind(tree, root, "qel.progress"), c.spinner);
            (void)anchor;
        });
    }
}

TEST(SidebarRegions, TheStateRegionFollowsTheRequestsAndTheRow) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        qel_reactive::Signal<ListRowView> row(regions_row("A"));
        qel_reactive::Signal<std::vector<RowStateRequest>> requests(std::vector<RowStateRequest>{});
        auto states = std::make_shared<const std::function<std::vector<RowStateRequest>()>>(
            [requests] { return requests.get(); });
        build(row_state_region(row, states), root);
        qel_reactive::flush_now();
        EXPECT_FALSE(regions_has_kind(tree, root, "qel.progress"));

        requests.set({regions_request("A", std::nullopt)});
        qel_reactive::flush_now();
        EXPECT_TRUE(regions_has_kind(tree, root, "qel.progress"));
        EXPECT_FALSE(regions_has_kind(tree, root, "qel.canvas"));

        requests.set({regions_request("A", 0.3)});
        qel_reactive::flush_now();
        EXPECT_TRUE(regions_has_kind(tree, root, "qel.canvas"));
        EXPECT_FALSE(regions_has_kind(tree, root, "qel.progress"));

        // The row becomes another destination that no request names.
        row.set(regions_row("B"));
        qel_reactive::flush_now();
        EXPECT_FALSE(regions_has_kind(tree, root, "qel.canvas"));
        EXPECT_FALSE(regions_has_kind(tree, root, "qel.progress"));
    });
}

TEST(SidebarRegions, TheRingSweepsTheClampedFractionFromTheTop) {
    const std::vector<std::pair<double, double>> cases = {
        {0.25, 90.0}, {1.7, 360.0}, {-0.2, 0.0}, {std::numeric_limits<double>::quiet_NaN(), 0.0}, {1.0, 360.0}};
    for (const auto& [fraction, sweep] : cases) {
        SCOPED_TRACE(fraction);
        canvas::Painter painter;
        draw_row_progress_ring(painter, fraction, canvas::Color::literal(canvas::Rgba{1, 0, 0, 1}), 20, 20);
        ASSERT_EQ(painter.commands.size(), 1u);
        const auto* stroke = painter.commands[0].get_if<canvas::Stroke>();
        ASSERT_NE(stroke, nullptr);
        const auto* arc = std::get_if<canvas::Shape::Arc>(&stroke->shape.payload);
        ASSERT_NE(arc, nullptr);
        EXPECT_DOUBLE_EQ(arc->start_angle, -90.0);
        EXPECT_DOUBLE_EQ(arc->sweep, sweep);
        EXPECT_DOUBLE_EQ(stroke->style.width, 2.0);
        // The whole ring, stroke included, stays inside the 20 x 20 canvas.
        EXPECT_DOUBLE_EQ(arc->rect.x, 1.0);
        EXPECT_DOUBLE_EQ(arc->rect.width, 18.0);
    }
}

TEST(SidebarRegions, IconsArePathsOrSymbolicNamesAndSwitchWithTheText) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        ListRowView start = regions_row("A");
        start.icon = "/usr/share/icons/a.png";
        start.badge = "emblem-ok-symbolic";
        qel_reactive::Signal<ListRowView> row(start);
        NodeId icon = build(row_image_region(row, RowImage::Icon), root);
        NodeId badge = build(row_image_region(row, RowImage::Badge), root);
        qel_reactive::flush_now();
        EXPECT_EQ(regions_image_forms(tree, icon), std::vector<std::uint8_t>{0});
        EXPECT_EQ(regions_image_forms(tree, badge), std::vector<std::uint8_t>{1});

        ListRowView next = start;
        next.icon = "preferences-symbolic";
        next.badge = "/tmp/badge.png";
        row.set(next);
        qel_reactive::flush_now();
        EXPECT_EQ(regions_image_forms(tree, icon), std::vector<std::uint8_t>{1});
        EXPECT_EQ(regions_image_forms(tree, badge), std::vector<std::uint8_t>{0});

        // A new tint reaches the shown image; the same tint again sends nothing.
        const NodeId shown = regions_first_image(tree, icon);
        const std::size_t before = tree.at(shown).updates.size();
        next.icon_tint = qel_spec::Rgba{0.2, 0.4, 0.6, 1};
        row.set(next);
        qel_reactive::flush_now();
        row.set(next);
        qel_reactive::flush_now();
        std::vector<image::ImageProps> sent;
        for (std::size_t i = before; i < tree.at(shown).updates.size(); ++i) {
            if (const auto* props = tree.at(shown).updates[i].get_if<image::ImageProps>()) sent.push_back(*props);
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].color, canvas::Color::literal(qel_spec::Rgba{0.2, 0.4, 0.6, 1}));
        EXPECT_EQ(sent[0].source.name(), "preferences-symbolic");
    });
}

TEST(SidebarRegions, ATreeRowShowsItsIconWithItsStateAndItsBadgeOnlyWhileItHasThem) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        ListRowView start = regions_row("A");
        qel_reactive::Signal<ListRowView> row(start);
        auto states = std::make_shared<const std::function<std::vector<RowStateRequest>()>>(
            [] { return std::vector<RowStateRequest>{regions_request("A", 0.5)}; });
        start.subtitle = "Below";
        row.set(start);
        const NodeId cell = build(two_line_row(row, states), root);
        qel_reactive::flush_now();
        using Kind = qel_spec::TextStyleKind;
        EXPECT_EQ(regions_labels(tree, cell),
                  (std::vector<std::pair<std::string, Kind>>{{start.title, Kind::Body}, {"Below", Kind::Label}}));
        // No icon: no image and no state, although a request names the row.
        EXPECT_TRUE(regions_image_forms(tree, cell).empty());
        EXPECT_FALSE(regions_has_kind(tree, cell, "qel.canvas"));

        ListRowView next = start;
        next.icon = "folder-symbolic";
        row.set(next);
        qel_reactive::flush_now();
        EXPECT_EQ(regions_image_forms(tree, cell), std::vector<std::uint8_t>{1});
        EXPECT_TRUE(regions_has_kind(tree, cell, "qel.canvas"));

        next.badge = "/var/badge.png";
        row.set(next);
        qel_reactive::flush_now();
        EXPECT_EQ(regions_image_forms(tree, cell), (std::vector<std::uint8_t>{1, 0}));
    });
}

TEST(SidebarRegions, SizeClassesBecomeTheLayoutsCompactOrRegular) {
    using qel_core::ambient::HeightClass;
    using qel_core::ambient::SizeClasses;
    using qel_core::ambient::WidthClass;
    using enum SizeClass;
    EXPECT_EQ(layout_size_classes(SizeClasses{}), (LayoutSizeClasses{None, None}));
    EXPECT_EQ(layout_size_classes(SizeClasses{HeightClass::Compact, WidthClass::Compact}),
              (LayoutSizeClasses{Compact, Compact}));
    EXPECT_EQ(layout_size_classes(SizeClasses{HeightClass::Expanded, WidthClass::Large}),
              (LayoutSizeClasses{Regular, Regular}));
    EXPECT_EQ(layout_size_classes(SizeClasses{HeightClass::Medium, WidthClass::Compact}),
              (LayoutSizeClasses{Compact, Regular}));
}

// --- the sidebar's followers -------------------------------------------------------------------

NavGenerator regions_rows(qel_reactive::Signal<std::vector<std::string>> ids) {
    return std::make_shared<const std::function<std::vector<NavItem>()>>([ids] {
        std::vector<NavItem> rows;
        for (const std::string& id : ids.get()) rows.push_back(NavItem::make(id, Text("Title " + id)));
        return rows;
    });
}

void regions_layout_answers(RecordingTree& tree, qel_core::tree::Support c37) {
    using enum qel_core::tree::Support;
    const qel_core::tree::Support answers[] = {Native, Native, NotOffered, c37, Native};
    for (std::uint8_t i = 0; i < 5; ++i) tree.support_table[static_cast<std::uint8_t>(34 + i)] = answers[i];
}

template <class T>
std::vector<T> regions_updates_of(const RecordingTree& tree, NodeId node) {
    std::vector<T> found;
    for (const auto& update : tree.at(node).updates) {
        if (const T* value = update.get_if<T>()) found.push_back(*value);
    }
    return found;
}

TEST(SidebarFollowers, RowStatesReachTheMenuAfterEachRowChangeAndWhenTheyChange) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        regions_layout_answers(tree, qel_core::tree::Support::NotOffered);
        qel_reactive::Signal<std::vector<std::string>> ids(std::vector<std::string>{"A", "B"});
        qel_reactive::Signal<std::vector<RowStateRequest>> requests(
            std::vector<RowStateRequest>{regions_request("B", 1.5)});
        NavSidebar sidebar{qel_reactive::Signal<std::string>(std::string("A"))};
        sidebar.entries.emplace_back(regions_rows(ids));
        sidebar.row_states = std::make_shared<const std::function<std::vector<RowStateRequest>()>>(
            [requests] { return requests.get(); });
        build_nav_sidebar(std::move(sidebar), root);
        qel_reactive::flush_now();
        NodeId menu = *tree.find_by_id("nav_menu");
        using Sent = std::vector<NavMenuRowStates>;
        EXPECT_EQ(regions_updates_of<NavMenuRowStates>(tree, menu), (Sent{{{RowState{1, true, 1.0}}}}));

        // The same states again: nothing is sent.
        requests.set({regions_request("B", 1.5)});
        qel_reactive::flush_now();
        EXPECT_EQ(regions_updates_of<NavMenuRowStates>(tree, menu).size(), 1u);

        // New rows go out as a whole menu, so the states follow even when they did not change.
        ids.set({"A", "B", "C"});
        qel_reactive::flush_now();
        EXPECT_EQ(regions_updates_of<NavMenuRowStates>(tree, menu).size(), 2u);

        // A row moved: the request now maps to another index.
        ids.set({"B", "A", "C"});
        requests.set({regions_request("B", std::nullopt), regions_request("X", 0.5)});
        qel_reactive::flush_now();
        EXPECT_EQ(regions_updates_of<NavMenuRowStates>(tree, menu).back(), (NavMenuRowStates{{RowState{0, false, 0}}}));
    });
}

TEST(SidebarFollowers, TheModeFollowsTheSizeClassesOnlyWhereThePieceDecidesIt) {
    using qel_core::ambient::HeightClass;
    using qel_core::ambient::SizeClasses;
    using qel_core::ambient::WidthClass;
    struct Case {
        const char* what;
        qel_core::tree::Support c37;
        std::optional<NavMode> layout_override;
        std::vector<NavModeUpdate> sent;
    };
    const std::vector<Case> cases = {
        {"the piece decides",
         qel_core::tree::Support::Native,
         std::nullopt,
         {NavModeUpdate{NavMode::Single}, NavModeUpdate{NavMode::SideBySide}}},
        {"the backend decides", qel_core::tree::Support::NotOffered, std::nullopt, {}},
        {"the app fixed the mode", qel_core::tree::Support::Native, NavMode::SideBySide, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qel_test::with_tree([&](RecordingTree& tree, NodeId root) {
            regions_layout_answers(tree, c.c37);
            qel_reactive::Signal<std::vector<std::string>> ids(std::vector<std::string>{"A"});
            NavSidebar sidebar{qel_reactive::Signal<std::string>(std::string("A"))};
            sidebar.entries.emplace_back(regions_rows(ids));
            sidebar.layout_override = c.layout_override;
            const NodeId nav = build_nav_sidebar(std::move(sidebar), root);
            qel_reactive::flush_now();
            // No size yet: the first run finds the mode it started with and sends nothing.
            EXPECT_TRUE(regions_updates_of<NavModeUpdate>(tree, nav).empty());

            const NodeId window = qel_core::toolbar::owner_node();
            qel_core::ambient::set_size_classes(window, SizeClasses{HeightClass::Compact, WidthClass::Medium});
            qel_reactive::flush_now();
            // Another compact size gives the same mode: nothing more is sent.
            qel_core::ambient::set_size_classes(window, SizeClasses{HeightClass::Compact, WidthClass::Large});
            qel_reactive::flush_now();
            qel_core::ambient::set_size_classes(window, SizeClasses{HeightClass::Expanded, WidthClass::Large});
            qel_reactive::flush_now();
            EXPECT_EQ(regions_updates_of<NavModeUpdate>(tree, nav), c.sent);
        });
    }
}

TEST(SidebarFollowers, HeaderAboveAndFooterBelowTheList) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        regions_layout_answers(tree, qel_core::tree::Support::NotOffered);
        auto marker = [](const char* kind) {
            return std::make_shared<const std::function<BoxedPiece()>>([kind] {
                return make_piece([kind](const NodeId& parent) {
                    return qel_core::tree::mount_element(parent, kind, qel_core::AnyValue(0), {});
                });
            });
        };
        qel_reactive::Signal<std::vector<std::string>> ids(std::vector<std::string>{"A"});
        NavSidebar sidebar{qel_reactive::Signal<std::string>(std::string("A"))};
        sidebar.entries.emplace_back(regions_rows(ids));
        sidebar.sidebar_header = marker("test.header");
        sidebar.sidebar_footer = marker("test.footer");
        const NodeId nav = build_nav_sidebar(std::move(sidebar), root);
        qel_reactive::flush_now();
        const NodeId column_page = tree.children_of(nav).front();
        std::vector<std::string> kinds;
        for (const std::string& kind : regions_kinds(tree, column_page)) {
            if (kind != "qel.container") kinds.push_back(kind);
        }
        EXPECT_EQ(kinds, (std::vector<std::string>{"test.header", "qel.nav_menu", "test.footer"}));
        // The footer sits outside the column that holds the header and the list.
        const NodeId footer = *tree.first_of_kind("test.footer");
        const NodeId menu = *tree.find_by_id("nav_menu");
        EXPECT_NE(tree.at(footer).parent, tree.at(menu).parent);
        EXPECT_EQ(tree.at(*tree.first_of_kind("test.header")).parent, tree.at(menu).parent);
    });
}

}  // namespace
}  // namespace qel_pieces::nav
