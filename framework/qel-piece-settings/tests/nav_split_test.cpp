// The detail pages of a sidebar: one page beside the list, a stack of pages in the narrow form, and
// the conversion between the two with the recorded stack replayed.

#include "qel_piece_settings/nav_split.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel_core/tree/mount.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace qel_pieces::nav {
namespace {

using qel_test::RecordingTree;

NavSplitState split_over(const NodeId& root, const std::vector<std::string>& ids, NavMode mode) {
    NavSplitState state;
    state.model = std::make_shared<NavModel>();
    for (const std::string& id : ids) {
        state.model->fixed_pages[id] = std::make_shared<const std::function<BoxedPiece()>>([id] {
            return make_piece([id](const NodeId& parent) {
                return qel_core::tree::mount_element(parent, "test.detail", qel_core::AnyValue(id), {});
            });
        });
        state.model->entries.emplace_back(NavItem::make(id, Text("Title " + id)));
    }
    state.page_owner_parent = qel_reactive::current_owner();
    const NodeId nav = qel_core::tree::mount_element(root, "qel.nav", {}, {});
    state.scope = NavScope{nav, make_page_sizes(), std::make_shared<std::vector<std::function<void(std::uint8_t)>>>(),
                           std::make_shared<bool>(mode == NavMode::SideBySide), std::make_shared<std::uint64_t>(0)};
    state.mode = mode;
    return state;
}

// The destination ids of the mounted detail pages, in tree order.
std::vector<std::string> split_pages(const RecordingTree& tree, const NavSplitState& state) {
    std::vector<std::string> out;
    for (NodeId page : tree.children_of(state.scope.nav)) {
        for (NodeId child : tree.children_of(page)) out.push_back(*tree.props_as<std::string>(child));
    }
    return out;
}

std::vector<NavUpdate> split_updates(const RecordingTree& tree, const NavSplitState& state) {
    std::vector<NavUpdate> out;
    for (const qel_core::AnyValue& update : tree.at(state.scope.nav).updates) {
        if (const auto* nav_update = update.get_if<NavUpdate>()) out.push_back(*nav_update);
    }
    return out;
}

NavUpdate shown_at(std::uint64_t index) {
    NavUpdate update{NavUpdate::Kind::ShowPage, {}, false};
    update.index = index;
    return update;
}

TEST(NavSplit, SelectionsKeepOnePageBesideTheListAndStackPagesInTheNarrowForm) {
    struct Case {
        const char* name;
        NavMode mode;
        std::vector<std::string> selections;
        std::vector<std::string> pages;
        std::optional<std::string> current;
        std::size_t pops;
        std::optional<NavUpdate> last;
    };
    const Case cases[] = {
        {"side by side: a new page replaces the old",
         NavMode::SideBySide,
         {"A", "B"},
         {"B"},
         "B",
         1,
         NavUpdate{NavUpdate::Kind::DetailHeader, "Title B", false}},
        {"side by side: the same destination again changes nothing",
         NavMode::Single,
         {"A", "A"},
         {"A"},
         "A",
         0,
         NavUpdate{NavUpdate::Kind::DetailHeader, "Title A", false}},
        {"side by side: nothing selected",
         NavMode::SideBySide,
         {"A", ""},
         {},
         std::nullopt,
         1,
         NavUpdate{NavUpdate::Kind::PopPage, {}, false}},
        {"side by side: an unknown id takes the page away and shows none",
         NavMode::SideBySide,
         {"A", "Z"},
         {},
         std::nullopt,
         1,
         NavUpdate{NavUpdate::Kind::PopPage, {}, false}},
        {"stacked: each destination gets a page", NavMode::Stacked, {"A", "B"}, {"A", "B"}, "B", 0, shown_at(1)},
        {"stacked: a destination chosen again is shown again",
         NavMode::StackedTall,
         {"A", "B", "A"},
         {"A", "B"},
         "A",
         0,
         shown_at(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qel_test::with_tree([&](RecordingTree& tree, NodeId root) {
            NavSplitState state = split_over(root, {"A", "B", "C"}, c.mode);
            for (const std::string& id : c.selections) select_destination(state, id);
            EXPECT_EQ(split_pages(tree, state), c.pages);
            EXPECT_EQ(state.current, c.current);
            const std::vector<NavUpdate> sent = split_updates(tree, state);
            EXPECT_EQ(static_cast<std::size_t>(std::ranges::count(sent, NavUpdate::Kind::PopPage, &NavUpdate::kind)),
                      c.pops);
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.back(), c.last);
        });
    }
}

TEST(NavSplit, ModeChangesConvertThePagesAndReplayTheRecordedStack) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        NavSplitState state = split_over(root, {"A", "B", "C"}, NavMode::Stacked);
        for (const char* id : {"A", "C", "B"}) {
            state.selection.set(id);
            select_destination(state, id);
        }
        ASSERT_EQ(split_pages(tree, state), (std::vector<std::string>{"A", "C", "B"}));

        // Side by side: the current page stays, the stacked ones are recorded, in order.
        apply_nav_mode(state, NavMode::SideBySide);
        EXPECT_TRUE(*state.scope.flag);
        EXPECT_EQ(split_pages(tree, state), std::vector<std::string>{"B"});
        EXPECT_EQ(state.recorded_path, (std::vector<std::string>{"A", "C"}));
        EXPECT_EQ(state.current, std::optional<std::string>("B"));

        // Stacked again: the recorded pages come back and the current one is shown.
        apply_nav_mode(state, NavMode::StackedTall);
        EXPECT_FALSE(*state.scope.flag);
        EXPECT_EQ(split_pages(tree, state), (std::vector<std::string>{"B", "A", "C"}));
        EXPECT_EQ(state.current, std::optional<std::string>("B"));
        EXPECT_EQ(split_updates(tree, state).back(), shown_at(0));

        // Nothing selected: every mode but the single one chooses the first destination.
        state.selection.set(std::string());
        apply_nav_mode(state, NavMode::Single);
        EXPECT_EQ(state.selection.get_untracked(), "");
        apply_nav_mode(state, NavMode::SideBySide);
        EXPECT_EQ(state.selection.get_untracked(), "A");
    });
}

TEST(NavSplit, PagesOfFlaggedDestinationsCarryTheFlag) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        NavSplitState state = split_over(root, {"plain", "flagged"}, NavMode::SideBySide);
        NavItem flagged = NavItem::make("flagged", Text("Title flagged"));
        flagged.page_flag = true;
        std::get<NavItem>(state.model->entries[1]) = std::move(flagged);
        // A generated row is asked too, without the caller's tracking.
        state.model->entries.emplace_back(std::make_shared<const std::function<std::vector<NavItem>()>>([] {
            NavItem row = NavItem::make("generated", Text("Title generated"));
            row.page_flag = true;
            return std::vector<NavItem>{std::move(row)};
        }));
        const struct {
            const char* id;
            bool flag;
        } cases[] = {{"plain", false}, {"flagged", true}, {"generated", true}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.id);
            EXPECT_EQ(page_flag_of(*state.model, c.id), c.flag);
            select_destination(state, c.id);
            const std::vector<NodeId> pages = tree.children_of(state.scope.nav);
            ASSERT_EQ(pages.size(), 1u);
            const auto* props = tree.props_as<NavPageProps>(pages.front());
            ASSERT_NE(props, nullptr);
            EXPECT_EQ(props->page_flag, c.flag);
            EXPECT_EQ(split_updates(tree, state).back(),
                      (NavUpdate{NavUpdate::Kind::DetailHeader, std::string("Title ") + c.id, c.flag}));
        }
    });
}

}  // namespace
}  // namespace qel_pieces::nav
