// A sidebar whose backend shows the gate as a page of its own: the gate page and what it shows, the
// gate's answer reported as the selection changes, destinations waiting for the binding in mode 1,
// back closing the gate first, and a gate shown with each page making the sidebar busy.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel_core/nav/nav.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_piece_settings/nav_gate.hpp"
#include "qel_piece_settings/nav_stack.hpp"
#include "qel_piece_settings/sidebar.hpp"
#include "qel_pieces/nav_support.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace qel_pieces::nav {
namespace {

using qel_test::RecordingTree;

std::size_t gate_page_kind_count(const RecordingTree& tree, NodeId at, const std::string& kind) {
    std::size_t count = tree.at(at).kind == kind ? 1 : 0;
    for (NodeId child : tree.children_of(at)) count += gate_page_kind_count(tree, child, kind);
    return count;
}

std::vector<NavUpdate> gate_page_updates(const RecordingTree& tree, NodeId nav) {
    std::vector<NavUpdate> out;
    for (const qel_core::AnyValue& update : tree.at(nav).updates) {
        if (const auto* nav_update = update.get_if<NavUpdate>()) out.push_back(*nav_update);
    }
    return out;
}

std::vector<NavUpdate> gate_page_updates_of(const RecordingTree& tree, NodeId nav, NavUpdate::Kind kind) {
    std::vector<NavUpdate> out;
    for (const NavUpdate& update : gate_page_updates(tree, nav)) {
        if (update.kind == kind) out.push_back(update);
    }
    return out;
}

BoxedPiece gate_page_leaf(const std::string& kind) {
    return make_piece([kind](const NodeId& parent) { return qel_core::tree::mount_element(parent, kind, {}, {}); });
}

// Capabilities 34 to 38: side by side, no stacking, and the given answer for the gate page.
void gate_page_layout(RecordingTree& tree, qel_core::tree::Support c38) {
    using enum qel_core::tree::Support;
    const qel_core::tree::Support answers[] = {Native, Native, NotOffered, NotOffered, c38};
    for (std::uint8_t i = 0; i < 5; ++i) tree.support_table[static_cast<std::uint8_t>(34 + i)] = answers[i];
}

// Destinations "locked" (gated) and "open", each with a "test.page" page.
NavSidebar gated_sidebar(const std::string& selected, qel_reactive::Signal<bool> gate) {
    NavSidebar sidebar{qel_reactive::Signal<std::string>(selected)};
    for (const char* id : {"locked", "open"}) {
        sidebar = std::move(sidebar).row(NavItem::make(id, Text(std::string("Title ") + id))
                                             .with_page(std::make_shared<const std::function<BoxedPiece()>>(
                                                 [] { return gate_page_leaf("test.page"); })));
    }
    sidebar.gate_page = std::make_shared<const std::function<BoxedPiece()>>([] { return gate_page_leaf("test.gate"); });
    sidebar.gate_predicate = std::make_shared<const std::function<bool(const std::string&)>>(
        [](const std::string& id) { return id == "locked"; });
    sidebar.gate = gate;
    return sidebar;
}

TEST(GatePage, ShowsTheGateWhileTheSelectionIsGatedAndTheGateClosed) {
    struct Case {
        bool passes;
        NavMode mode;
        std::optional<bool> gate;
        bool visible;
    };
    using enum NavMode;
    const Case cases[] = {
        {false, SideBySide, std::nullopt, false}, {false, Single, false, false}, {true, SideBySide, true, true},
        {true, Single, std::nullopt, true},       {true, Single, false, true},   {true, Single, true, false},
        {true, StackedTall, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.passes << " " << int(c.mode) << " " << c.gate.value_or(2));
        EXPECT_EQ(gate_page_visible(c.passes, c.mode, c.gate), c.visible);
    }
}

TEST(GatePage, ABackendWithGatePagesGetsOneAndHearsTheSelectionsGateAnswer) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        gate_page_layout(tree, qel_core::tree::Support::Native);
        qel_reactive::Signal<bool> gate(false);
        NavSidebar sidebar = gated_sidebar("open", gate);
        sidebar.navigation = true;
        auto selection = sidebar.selection;
        const NodeId nav = build_nav_sidebar(std::move(sidebar), root);
        qel_reactive::flush_now();

        // The sidebar column, the gate page and the destination's page.
        const std::vector<NodeId> pages = tree.children_of(nav);
        ASSERT_EQ(pages.size(), 3u);
        ASSERT_NE(tree.props_as<NavPageProps>(pages[1]), nullptr);
        EXPECT_EQ(tree.props_as<NavPageProps>(pages[1])->column, NavColumn::Middle);
        // The open destination does not pass: no gate content, and its page is its own.
        EXPECT_EQ(gate_page_kind_count(tree, nav, "test.gate"), 0u);
        EXPECT_EQ(gate_page_kind_count(tree, nav, "test.page"), 1u);

        selection.set("locked");
        qel_reactive::flush_now();
        EXPECT_EQ(gate_page_kind_count(tree, pages[1], "test.gate"), 1u);
        selection.set("open");
        qel_reactive::flush_now();
        EXPECT_EQ(gate_page_kind_count(tree, nav, "test.gate"), 0u);
        const std::vector<NavUpdate> shown = gate_page_updates_of(tree, nav, NavUpdate::Kind::SidebarShown);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_TRUE(shown[0].flag);
        EXPECT_FALSE(shown[1].flag);

        // Back with the gated destination open through the binding closes the gate and keeps it.
        selection.set("locked");
        gate.set(true);
        qel_reactive::flush_now();
        EXPECT_EQ(gate_page_kind_count(tree, pages[1], "test.gate"), 1u) << "mode 0 shows the gate beside the page";
        EXPECT_TRUE(qel_core::nav::go_back());
        EXPECT_FALSE(gate.get_untracked());
        EXPECT_EQ(selection.get_untracked(), "locked");
        // With the gate closed, back clears the selection.
        EXPECT_TRUE(qel_core::nav::go_back());
        EXPECT_EQ(selection.get_untracked(), "");
    });
}

TEST(GatePage, InModeOneAGatedDestinationWaitsForTheBinding) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        gate_page_layout(tree, qel_core::tree::Support::Partly);
        qel_reactive::Signal<bool> gate(false);
        NavSidebar sidebar = gated_sidebar("locked", gate);
        sidebar.layout_override = NavMode::Single;
        qel_reactive::Signal<std::string> fixed(std::string("Fixed"));
        sidebar.fixed_title = Text::dynamic([fixed] { return fixed.get(); });
        auto selection = sidebar.selection;
        const NodeId nav = build_nav_sidebar(std::move(sidebar), root);
        qel_reactive::flush_now();
        auto back = [&](bool done) {
            tree.dispatch(nav, {qel_core::EventKind::BackRequested, done});
            qel_reactive::flush_now();
        };

        // Held back: the row is shown as the detail, no page is built.
        EXPECT_EQ(gate_page_kind_count(tree, nav, "test.page"), 0u);
        ASSERT_FALSE(gate_page_updates_of(tree, nav, NavUpdate::Kind::DetailShown).empty());
        EXPECT_TRUE(gate_page_updates_of(tree, nav, NavUpdate::Kind::DetailShown).back().flag);

        // The gate opens: the page is built; it closes: the page goes; it opens again: built again.
        gate.set(true);
        qel_reactive::flush_now();
        EXPECT_EQ(gate_page_kind_count(tree, nav, "test.page"), 1u);
        gate.set(false);
        qel_reactive::flush_now();
        EXPECT_EQ(gate_page_kind_count(tree, nav, "test.page"), 0u);
        EXPECT_EQ(gate_page_updates(tree, nav).back(), (NavUpdate{NavUpdate::Kind::PopPage, {}, false}));
        gate.set(true);
        qel_reactive::flush_now();
        EXPECT_EQ(gate_page_kind_count(tree, nav, "test.page"), 1u);
        // A destination that passes the gate is titled with the fixed title, and follows it.
        EXPECT_EQ(gate_page_updates_of(tree, nav, NavUpdate::Kind::DetailHeader).back().title, "Fixed");
        fixed.set("Fixed again");
        qel_reactive::flush_now();
        EXPECT_EQ(gate_page_updates(tree, nav).back(), (NavUpdate{NavUpdate::Kind::Title, "Fixed again", false}));

        // Back first closes the gate, then clears the selection, which ends the detail.
        back(false);
        EXPECT_FALSE(gate.get_untracked());
        EXPECT_EQ(gate_page_kind_count(tree, nav, "test.page"), 0u);
        EXPECT_EQ(selection.get_untracked(), "locked");
        back(false);
        EXPECT_EQ(selection.get_untracked(), "");
        EXPECT_FALSE(gate_page_updates_of(tree, nav, NavUpdate::Kind::DetailShown).back().flag);

        // A destination that does not pass is built at once.
        selection.set("open");
        qel_reactive::flush_now();
        EXPECT_EQ(gate_page_kind_count(tree, nav, "test.page"), 1u);
    });
}

std::vector<std::uint8_t> gate_page_busy(const RecordingTree& tree, NodeId nav) {
    std::vector<std::uint8_t> out;
    for (const qel_core::AnyValue& update : tree.at(nav).updates) {
        if (const auto* busy = update.get_if<BusyUpdate>()) out.push_back(busy->busy);
    }
    return out;
}

TEST(GatePage, AGateShownWithEachPageMakesTheSidebarBusyWhileOpenBesideTheList) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        gate_page_layout(tree, qel_core::tree::Support::NotOffered);
        qel_reactive::Signal<bool> gate(false);
        NavSidebar sidebar = gated_sidebar("open", gate);
        auto selection = sidebar.selection;
        const NodeId nav = build_nav_sidebar(std::move(sidebar), root);
        qel_reactive::flush_now();
        // No gate page of its own: the column and the destination's page.
        EXPECT_EQ(tree.children_of(nav).size(), 2u);

        gate.set(true);
        qel_reactive::flush_now();
        EXPECT_TRUE(gate_page_busy(tree, nav).empty()) << "the open destination is not gated";
        selection.set("locked");
        qel_reactive::flush_now();
        EXPECT_EQ(gate_page_busy(tree, nav), std::vector<std::uint8_t>{1});

        // A back gesture the backend has not handled closes the gate, which ends the busy work.
        tree.dispatch(nav, {qel_core::EventKind::BackRequested, false});
        qel_reactive::flush_now();
        EXPECT_FALSE(gate.get_untracked());
        EXPECT_EQ(selection.get_untracked(), "locked");
        EXPECT_EQ(gate_page_busy(tree, nav), (std::vector<std::uint8_t>{1, 0}));
    });
}

}  // namespace
}  // namespace qel_pieces::nav
