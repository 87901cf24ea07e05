// The settings surface's own layouts: the scroll content of its pages and its navigation stacks,
// driven directly and found on the elements the surface mounts.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "qel_core/tree/mount.hpp"
#include "qel_piece_settings/content.hpp"
#include "qel_piece_settings/layouts.hpp"
#include "qel_piece_settings/state.hpp"
#include "qel_test/layout_host.hpp"
#include "qel_test/with_tree.hpp"

namespace qel_piece_settings {
namespace {

using qel_core::NodeId;
using qel_core::layout::Rect;
using qel_core::layout::Size;
using qel_core::layout::SizeProposal;
using qel_test::RecordingTree;
using qel_test::fake_layout::FakeLayoutHost;

TEST(SettingsScrollContentLayout, MeasuresTheBodyCappedAtTheProposedHeight) {
    struct Case {
        const char* name;
        SizeProposal proposal;
        Size expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The body wraps to the offered width: 300 wide by 200 tall, 600 tall at 100 wide.
    const std::vector<Case> cases = {
        {"nothing proposed", {std::nullopt, std::nullopt}, {300, 200}},
        {"width only", {500, std::nullopt}, {500, 200}},
        {"room to spare", {500, 900}, {500, 200}},
        {"capped", {500, 150}, {500, 150}},
        {"narrow and capped", {100, 400}, {100, 400}},
        {"NaN height limits nothing", {500, nan}, {500, 200}},
    };
    for (const Case& each : cases) {
        FakeLayoutHost host;
        NodeId body = host.add([](SizeProposal p) {
            return Size{p.width.value_or(300), p.width && *p.width < 300 ? 600.0 : 200.0};
        });
        SettingsScrollContentLayout layout;
        EXPECT_EQ(layout.measure(host, {body}, each.proposal), each.expected) << each.name;
        // The body is asked with the proposed width and never a height.
        EXPECT_EQ(host.last_proposal[body], (SizeProposal{each.proposal.width, std::nullopt})) << each.name;
    }

    FakeLayoutHost empty;
    SettingsScrollContentLayout layout;
    EXPECT_EQ(layout.measure(empty, {}, {std::nullopt, std::nullopt}), (Size{0, 0}));
    EXPECT_EQ(layout.measure(empty, {}, {400, 300}), (Size{400, 0}));
}

TEST(SettingsScrollContentLayout, PlacesTheBodyFullWidthAndMakesRoomForTheScrollBarOnlyWhenItOverflows) {
    struct Case {
        const char* name;
        double body_height;
        double reserve;
        Rect placed;
        bool asked_reserve;
    };
    const std::vector<Case> cases = {
        {"short body fills the area", 100, 12, {0, 0, 400, 300}, false},
        {"tall body leaves the bar's room", 900, 12, {0, 0, 388, 900}, true},
        {"overlay bars take no room", 900, 0, {0, 0, 400, 900}, true},
        {"a bar wider than the area leaves nothing", 900, 500, {0, 0, 0, 900}, true},
    };
    for (const Case& each : cases) {
        FakeLayoutHost host;
        host.reserve = each.reserve;
        NodeId body = host.add([&](SizeProposal p) { return Size{p.width.value_or(0), each.body_height}; });
        SettingsScrollContentLayout layout;
        layout.place(host, {body}, Rect{0, 0, 400, 300});
        EXPECT_EQ(host.placed[body], each.placed) << each.name;
        EXPECT_EQ(host.content_size, (Size{each.placed.width, each.placed.height})) << each.name;
        EXPECT_EQ(!host.reserve_asked.empty(), each.asked_reserve) << each.name;
        // Measured again at the narrower width once the bar takes room.
        EXPECT_EQ(host.last_proposal[body].width, std::optional<double>(each.placed.width)) << each.name;
    }
    FakeLayoutHost host;
    SettingsScrollContentLayout layout;
    layout.place(host, {}, Rect{0, 0, 400, 300});
    EXPECT_TRUE(host.placements.empty());
    EXPECT_FALSE(host.content_size);
}

TEST(SettingsNavStackLayout, Answers480By640UnlessProposedAndPlacesPagesAtTheirReportedSizeElseFull) {
    FakeLayoutHost host;
    SettingsNavStackLayout unsized;
    EXPECT_EQ(unsized.measure(host, {}, {std::nullopt, std::nullopt}), (Size{480, 640}));
    EXPECT_EQ(unsized.measure(host, {}, {900, std::nullopt}), (Size{900, 640}));
    EXPECT_EQ(unsized.measure(host, {}, {std::nullopt, 300}), (Size{480, 300}));
    EXPECT_TRUE(host.proposal_log.empty());  // the pages are not asked

    qel_pieces::nav::PageSizes sizes = qel_pieces::nav::make_page_sizes();
    NodeId root = host.add(qel_test::fake_layout::fixed(10, 10));
    NodeId reported = host.add(qel_test::fake_layout::fixed(10, 10));
    (*sizes->borrow_mut())[reported] = {320, 500};
    SettingsNavStackLayout layout(sizes);
    layout.place(host, {root, reported}, Rect{0, 0, 700, 800});
    EXPECT_EQ(host.placed[root], (Rect{0, 0, 700, 800}));
    EXPECT_EQ(host.placed[reported], (Rect{0, 0, 320, 500}));
}

TEST(SettingsNavSplitLayout, GivesTheSidebarItsColumnOnlyWhileThePagesStandBesideIt) {
    FakeLayoutHost host;
    qel_pieces::nav::PageSizes sizes = qel_pieces::nav::make_page_sizes();
    NodeId column = host.add(qel_test::fake_layout::fixed(10, 10));
    NodeId page = host.add(qel_test::fake_layout::fixed(10, 10));
    NodeId reported = host.add(qel_test::fake_layout::fixed(10, 10));
    (*sizes->borrow_mut())[reported] = {320, 500};
    auto side_by_side = std::make_shared<bool>(true);
    auto sidebar = std::make_shared<std::optional<NodeId>>(column);
    SettingsNavSplitLayout layout(sizes, side_by_side, sidebar);
    EXPECT_EQ(layout.measure(host, {}, {std::nullopt, std::nullopt}), (Size{480, 640}));
    EXPECT_EQ(layout.measure(host, {}, {900, 300}), (Size{900, 300}));

    struct Case {
        bool side_by_side;
        double width;
        Rect column, page;
    };
    const Case cases[] = {
        {true, 700, {0, 0, 240, 800}, {0, 0, 459, 800}},
        // Narrower than the column: the page gets no width, never a negative one.
        {true, 200, {0, 0, 240, 800}, {0, 0, 0, 800}},
        {false, 700, {0, 0, 700, 800}, {0, 0, 700, 800}},
    };
    for (const Case& c : cases) {
        *side_by_side = c.side_by_side;
        layout.place(host, {column, page, reported}, Rect{0, 0, c.width, 800});
        EXPECT_EQ(host.placed[column], c.column) << c.side_by_side << " " << c.width;
        EXPECT_EQ(host.placed[page], c.page) << c.side_by_side << " " << c.width;
        EXPECT_EQ(host.placed[reported], (Rect{0, 0, 320, 500}));
    }
}

// The settings surface mounts its stack and its pages' scroll areas with these layouts.
TEST(SettingsScrollContentLayout, TheSurfaceMountsItsStackAndItsInlinePagesWithTheSettingsLayouts) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        auto state = std::make_shared<SettingsState>();
        state->about = About::make();
        state->path =
            qel_reactive::Signal<std::vector<std::optional<std::string>>>(std::vector<std::optional<std::string>>());
        qel_pieces::build(settings_root(state, false), root);
        std::optional<NodeId> stack = tree.first_of_kind("qel.nav");
        ASSERT_TRUE(stack);
        EXPECT_TRUE(std::dynamic_pointer_cast<SettingsNavStackLayout>(tree.at(*stack).layout));

        // The About page: a settings scroll area when shown inline, the framework's scroll piece in
        // the own window.
        for (bool own_window : {false, true}) {
            NodeId holder = qel_core::tree::mount_element(root, "qel.container", {}, {});
            state->own_window = own_window;
            qel_pieces::build(about_page(state), holder);
            std::vector<NodeId> children = tree.children_of(holder);
            ASSERT_EQ(children.size(), 1u);
            EXPECT_EQ(tree.at(children[0]).kind, "qel.scroll");
            EXPECT_EQ(
                static_cast<bool>(std::dynamic_pointer_cast<SettingsScrollContentLayout>(tree.at(children[0]).layout)),
                !own_window);
        }

        // A group page: a settings scroll area beside a list, the framework's scroll piece on a stack.
        SettingsGroup group("general", Text(std::string("General")));
        for (bool inline_page : {true, false}) {
            NodeId holder = qel_core::tree::mount_element(root, "qel.container", {}, {});
            qel_pieces::build(group_page(state, group, inline_page), holder);
            std::vector<NodeId> children = tree.children_of(holder);
            ASSERT_EQ(children.size(), 1u);
            EXPECT_EQ(tree.at(children[0]).kind, "qel.scroll");
            EXPECT_EQ(
                static_cast<bool>(std::dynamic_pointer_cast<SettingsScrollContentLayout>(tree.at(children[0]).layout)),
                inline_page);
            EXPECT_TRUE(tree.find_by_id("prefs_group:general"));
        }
    });
}

}  // namespace
}  // namespace qel_piece_settings
