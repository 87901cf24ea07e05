// Destination pages of a sidebar with a gate page: the gate beside the page, the gated page inline
// or in a navigation element of its own, and the destination's page presented over the gate.

#include "qel_piece_settings/nav_gate.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel_core/tree/mount.hpp"
#include "qel_piece_settings/nav_split.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace qel_pieces::nav {
namespace {

using qel_test::RecordingTree;

TEST(GatedDestinations, WhereTheGateGoesFollowsTheModeAndTheSizeClasses) {
    struct Case {
        NavMode mode;
        SizeClass horizontal, vertical;
        bool beside, compact;
    };
    using enum NavMode;
    using enum SizeClass;
    const Case cases[] = {
        {SideBySide, None, None, true, false},    {SideBySide, Compact, Compact, true, false},
        {Single, Regular, Regular, false, false}, {Single, None, Compact, false, false},
        {Stacked, Regular, Regular, true, false}, {StackedTall, Compact, Regular, true, false},
        {Stacked, None, Regular, false, true},    {StackedTall, Regular, Compact, false, true},
        {Stacked, None, None, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << int(c.horizontal) << " " << int(c.vertical));
        EXPECT_EQ(gate_beside_page(c.mode, {c.horizontal, c.vertical}), c.beside);
        EXPECT_EQ(gated_page_compact(c.mode, {c.horizontal, c.vertical}), c.compact);
    }
}

void gate_nodes(const RecordingTree& tree, NodeId at, const std::string& kind, std::vector<NodeId>& out) {
    if (tree.at(at).kind == kind) out.push_back(at);
    for (NodeId child : tree.children_of(at)) gate_nodes(tree, child, kind, out);
}

std::size_t gate_count(const RecordingTree& tree, NodeId at, const std::string& kind) {
    std::vector<NodeId> out;
    gate_nodes(tree, at, kind, out);
    return out.size();
}

BoxedPiece gate_leaf(const char* kind) {
    return make_piece([kind](const NodeId& parent) { return qel_core::tree::mount_element(parent, kind, {}, {}); });
}

struct GateFixture {
    qel_reactive::Signal<NavMode> mode{NavMode::SideBySide};
    qel_reactive::Signal<LayoutSizeClasses> classes{LayoutSizeClasses{}};
    qel_reactive::Signal<bool> gate{false};
    std::shared_ptr<DestinationFrame> frame = std::make_shared<DestinationFrame>();

    GateFixture(const NodeId& nav, bool with_gate) {
        frame->model = std::make_shared<NavModel>();
        for (const char* id : {"locked", "open"}) {
            frame->model->fixed_pages[id] =
                std::make_shared<const std::function<BoxedPiece()>>([] { return gate_leaf("test.destination"); });
            frame->model->entries.emplace_back(NavItem::make(id, Text(std::string("Title ") + id)));
            frame->ids.emplace_back(id);
            frame->titles.push_back(std::string("Title ") + id);
        }
        frame->gate_page = std::make_shared<const std::function<BoxedPiece()>>([] { return gate_leaf("test.gate"); });
        frame->gate_predicate = std::make_shared<const std::function<bool(const std::string&)>>(
            [](const std::string& id) { return id == "locked"; });
        frame->scope =
            NavScope{nav, make_page_sizes(), std::make_shared<std::vector<std::function<void(std::uint8_t)>>>(),
                     std::make_shared<bool>(true), std::make_shared<std::uint64_t>(0)};
        frame->mode = mode;
        auto read = classes;
        frame->size_classes = std::make_shared<const std::function<LayoutSizeClasses()>>([read] { return read.get(); });
        if (with_gate) frame->gate = gate;
    }
};

TEST(GatedDestinations, AGatedPageShowsTheGateAndPresentsTheDestinationWhileTheGateIsOpen) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        const NodeId nav = qel_core::tree::mount_element(root, "qel.nav", {}, {});
        const NodeId page = qel_core::tree::mount_element(nav, "qel.nav_page", {}, {});
        GateFixture fixture(nav, true);
        const auto frame = std::shared_ptr<const DestinationFrame>(fixture.frame);
        qel_pieces::build(destination_frame(frame, "open"), page);
        qel_pieces::build(destination_frame(frame, "locked"), page);
        auto presented = [&] { return tree.children_of(nav).size() - 1; };
        auto step = [&](NavMode mode, LayoutSizeClasses classes, bool open) {
            fixture.mode.set(mode);
            fixture.classes.set(classes);
            fixture.gate.set(open);
            qel_reactive::flush_now();
        };

        // Side by side: the gate beside the locked page; the open destination is its own page alone.
        EXPECT_EQ(gate_count(tree, page, "test.gate"), 1u);
        EXPECT_EQ(gate_count(tree, page, "test.destination"), 2u);

        // One column: the locked page shows the gate inline; opening it presents the destination
        // in the sidebar's navigation, closing it takes the page away.
        step(NavMode::Single, {}, false);
        EXPECT_EQ(gate_count(tree, page, "test.gate"), 1u);
        EXPECT_EQ(gate_count(tree, page, "test.destination"), 1u);
        EXPECT_EQ(presented(), 0u);
        step(NavMode::Single, {}, true);
        EXPECT_EQ(presented(), 1u);
        EXPECT_EQ(gate_count(tree, nav, "test.destination"), 2u);
        step(NavMode::Single, {}, false);
        EXPECT_EQ(presented(), 0u);

        // Stacked without room: the gated page gets a navigation element of its own, and the
        // destination is presented there, not over the sidebar.
        step(NavMode::Stacked, {}, true);
        EXPECT_EQ(gate_count(tree, page, "qel.nav"), 1u);
        EXPECT_EQ(presented(), 0u);
        EXPECT_EQ(gate_count(tree, page, "test.destination"), 2u);

        // Stacked with room: the gate stands beside the page again, and nothing is presented.
        step(NavMode::StackedTall, {SizeClass::Regular, SizeClass::Regular}, true);
        EXPECT_EQ(gate_count(tree, page, "qel.nav"), 0u);
        EXPECT_EQ(gate_count(tree, page, "test.gate"), 1u);
        EXPECT_EQ(gate_count(tree, page, "test.destination"), 2u);
        EXPECT_EQ(nav_scope_depth(), 0u);
    });
}

TEST(GatedDestinations, WithoutAGateBindingTheGatedPageIsTheDestinationsOwn) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        const NodeId nav = qel_core::tree::mount_element(root, "qel.nav", {}, {});
        GateFixture fixture(nav, false);
        qel_pieces::build(destination_frame(fixture.frame, "locked"), nav);
        EXPECT_EQ(gate_count(tree, nav, "test.gate"), 1u);
        fixture.mode.set(NavMode::Single);
        qel_reactive::flush_now();
        EXPECT_EQ(gate_count(tree, nav, "test.gate"), 0u);
        EXPECT_EQ(gate_count(tree, nav, "test.destination"), 1u);
    });
}

// A sidebar whose backend cannot show the gate as a page of its own puts it beside each gated
// destination's page.
TEST(GatedDestinations, ASidebarWithAGatePageFramesItsGatedDestinations) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        tree.support_table = {{34, qel_core::tree::Support::Native},
                              {35, qel_core::tree::Support::Native},
                              {36, qel_core::tree::Support::NotOffered},
                              {37, qel_core::tree::Support::NotOffered},
                              {38, qel_core::tree::Support::NotOffered}};
        qel_reactive::Signal<std::string> selection(std::string("locked"));
        NavSidebar sidebar(selection);
        for (const char* id : {"locked", "open"}) {
            sidebar = std::move(sidebar).row(
                NavItem::make(id, Text(id)).with_page(std::make_shared<const std::function<BoxedPiece()>>([] {
                    return gate_leaf("test.destination");
                })));
        }
        sidebar.gate_page = std::make_shared<const std::function<BoxedPiece()>>([] { return gate_leaf("test.gate"); });
        sidebar.gate_predicate = std::make_shared<const std::function<bool(const std::string&)>>(
            [](const std::string& id) { return id == "locked"; });
        const NodeId nav = build_nav_sidebar(std::move(sidebar), root);
        qel_reactive::flush_now();
        EXPECT_EQ(gate_count(tree, nav, "test.gate"), 1u);
        EXPECT_EQ(gate_count(tree, nav, "test.destination"), 1u);
        selection.set("open");
        qel_reactive::flush_now();
        EXPECT_EQ(gate_count(tree, nav, "test.gate"), 0u);
        EXPECT_EQ(gate_count(tree, nav, "test.destination"), 1u);
    });
}

}  // namespace
}  // namespace qel_pieces::nav
