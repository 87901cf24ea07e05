// The navigation sidebar: its rows, its layout and list form, and on the recording tree the
// selection with the page beside it, drags checked by the move rules and the saved selection.

#include "qel_piece_settings/sidebar.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "qel_core/list/actions.hpp"
#include "qel_core/nav/nav.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_piece_settings/content.hpp"
#include "qel_piece_settings/layouts.hpp"
#include "qel_piece_settings/state.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"
#include "qel_toolkit_gtk/navigation.hpp"
#include "qel_toolkit_gtk/structure.hpp"
#include "memory_preferences.hpp"

namespace qel_pieces::nav {
namespace {

using qel_test::RecordingTree;
namespace list = qel_core::list;

// The app's rows: ids in order, some starting a section (key, title; an empty key: none).
struct AppRows {
    qel_reactive::Signal<std::vector<std::string>> ids;
    std::map<std::string, std::pair<std::string, std::string>> sections;

    explicit AppRows(std::vector<std::string> start, std::map<std::string, std::pair<std::string, std::string>> s = {})
        : ids(std::move(start)), sections(std::move(s)) {}

    NavGenerator generator() const {
        auto source = ids;
        auto starts = sections;
        return std::make_shared<const std::function<std::vector<NavItem>()>>([source, starts] {
            std::vector<NavItem> rows;
            for (const std::string& id : source.get()) {
                NavItem row = NavItem::make(id, Text("Title " + id));
                row.page = std::make_shared<const std::function<BoxedPiece()>>([id] {
                    return make_piece([id](const NodeId& parent) {
                        return qel_core::tree::mount_element(parent, "test.page", qel_core::AnyValue(id), {});
                    });
                });
                if (auto found = starts.find(id); found != starts.end()) {
                    const auto& [key, title] = found->second;
                    row = std::move(row).with_section(
                        NavSection{key.empty() ? std::nullopt : std::optional<std::string>(key), Text(title)});
                }
                rows.push_back(std::move(row));
            }
            return rows;
        });
    }
    void set(std::vector<std::string> next) const {
        ids.set(std::move(next));
        qel_reactive::flush_now();
    }
};

// The ids of the test pages mounted now.
std::vector<std::string> shown_pages(const RecordingTree& tree, NodeId nav) {
    std::vector<std::string> pages;
    for (NodeId page : tree.children_of(nav)) {
        for (NodeId child : tree.children_of(page)) {
            if (tree.at(child).kind == "test.page") pages.push_back(*tree.props_as<std::string>(child));
        }
    }
    return pages;
}

// The layout capabilities as the GTK backend answers them: side by side, no stacking.
void gtk_layout(RecordingTree& tree) {
    using enum qel_core::tree::Support;
    const qel_core::tree::Support answers[] = {Native, Native, NotOffered, NotOffered, Native};
    for (std::uint8_t i = 0; i < 5; ++i) tree.support_table[static_cast<std::uint8_t>(34 + i)] = answers[i];
}

CanMove movable_except(std::string fixed) {
    return std::make_shared<const std::function<NavMobility(const std::string&)>>(
        [fixed](const std::string& id) { return id == fixed ? NavMobility::Fixed : NavMobility::Movable; });
}

TEST(SidebarRows, SectionsBecomeHeaderRowsKeyedByTheirKeyOrFirstDestination) {
    qel_test::with_tree([](RecordingTree&, NodeId) {
        NavModel model;
        AppRows app({"A", "B", "C", "D"}, {{"B", {"k1", "S1"}}, {"D", {"", "S2"}}});
        model.entries.emplace_back(app.generator());
        std::vector<ListRowView> rows = nav_rows_from_model(nav_group_rows(model));
        std::vector<std::string> keys;
        std::vector<std::optional<std::string>> headers;
        for (const ListRowView& row : rows) {
            keys.push_back(row.key);
            headers.push_back(row.section_header_key);
        }
        EXPECT_EQ(keys, (std::vector<std::string>{"item:A", "header:k1", "item:B", "item:C", "header:D", "item:D"}));
        EXPECT_EQ(headers[0], std::nullopt);
        EXPECT_EQ(headers[2], "header:k1");
        EXPECT_EQ(headers[3], "header:k1");
        EXPECT_EQ(headers[5], "header:D");
        EXPECT_EQ(rows[4].title, "S2");
        EXPECT_FALSE(rows[4].row_id.has_value());
        // Every generated row's page is registered for the selection to find.
        EXPECT_NE(page_for(model, "C"), nullptr);
        EXPECT_EQ(page_for(model, "Z"), nullptr);

        EXPECT_TRUE(nav_rows_from_model(NavColumns{}).empty());
        std::vector<ListRowView> tinted = rows;
        tinted[0].badge_tint = qel_spec::Rgba{1, 0, 0, 1};
        EXPECT_FALSE(nav_rows_equal(rows, tinted, rows.size()));
        tinted = rows;
        tinted[0].menu.push_back(qel_core::menu::MenuItem::separator());
        EXPECT_FALSE(nav_rows_equal(rows, tinted, rows.size()));
        EXPECT_TRUE(nav_rows_equal({}, {}, 0));
    });
}

TEST(SidebarLayout, TheModeFollowsTheOverrideThePreferenceAndTheBackend) {
    struct Case {
        const char* name;
        LayoutInput input;
        LayoutChoice expected;
    };
    using enum NavMode;
    auto input = [](auto&& change) {
        LayoutInput in;
        change(in);
        return in;
    };
    const Case cases[] = {
        {"defaults on a backend without stacking", LayoutInput{}, {SideBySide, SideBySide}},
        {"a stacked preference", input([](LayoutInput& in) { in.layout = NavLayout::Stacked; }), {Stacked, Stacked}},
        {"override 3 without capability 35, with 34",
         input([](LayoutInput& in) {
             in.layout_override = StackedTall;
             in.side_by_side = qel_core::tree::Support::Partly;
             in.adaptive_modes = qel_core::tree::Support::NotOffered;
         }),
         {Single, Single}},
        {"override 3 without capability 35 or 34",
         input([](LayoutInput& in) {
             in.layout_override = StackedTall;
             in.adaptive_modes = qel_core::tree::Support::NotOffered;
         }),
         {SideBySide, SideBySide}},
        {"compact width on a stacking backend",
         input([](LayoutInput& in) {
             in.layout = NavLayout::Adaptive;
             in.collapsing_sidebar = qel_core::tree::Support::Native;
             in.mode_events = qel_core::tree::Support::Native;
             in.size_classes = {SizeClass::Compact, SizeClass::Regular};
         }),
         {StackedTall, StackedTall}},
        {"a stacking backend asked for side by side",
         input([](LayoutInput& in) {
             in.layout = NavLayout::Adaptive;
             in.collapsing_sidebar = qel_core::tree::Support::Native;
             in.mode_events = qel_core::tree::Support::Partly;
         }),
         {Stacked, Stacked}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(choose_layout(c.input), c.expected);
    }

    const NavReorder reorder = NavReorderMoves{movable_except(""), nullptr};
    EXPECT_EQ(choose_list_form(false, NavReorderDisabled{}, qel_core::tree::Support::Partly),
              (NavListChoice{NavListForm::Menu, false, "nav_menu"}));
    EXPECT_EQ(choose_list_form(false, reorder, qel_core::tree::Support::Partly),
              (NavListChoice{NavListForm::List, false, "nav_reorder_list"}));
    EXPECT_EQ(choose_list_form(false, reorder, qel_core::tree::Support::Native),
              (NavListChoice{NavListForm::Menu, true, "nav_reorder_list"}));
    EXPECT_EQ(choose_list_form(false, reorder, qel_core::tree::Support::NotOffered),
              (NavListChoice{NavListForm::Menu, false, "nav_menu"}));
    EXPECT_EQ(choose_list_form(true, reorder, qel_core::tree::Support::Partly),
              (NavListChoice{NavListForm::Tree, false, "nav_sections"}));
}

TEST(Sidebar, TheSelectedDestinationsPageFollowsTheListAndTheRows) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        gtk_layout(tree);
        tree.support_table[20] = qel_core::tree::Support::Partly;
        AppRows app({"A", "B", "C"}, {{"B", {"k1", "S1"}}});
        std::vector<std::pair<std::string, std::string>> reordered;
        NavSidebar sidebar{qel_reactive::Signal<std::string>(std::string())};
        sidebar.entries.emplace_back(app.generator());
        sidebar.reorder = NavReorderMoves{
            movable_except(""), std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
                                    [&](const std::string& a, const std::string& b) { reordered.emplace_back(a, b); })};
        auto selection = sidebar.selection;
        NodeId nav = build_nav_sidebar(std::move(sidebar), root);
        qel_reactive::flush_now();

        std::optional<NodeId> list_node = tree.find_by_id("nav_reorder_list");
        ASSERT_TRUE(list_node.has_value());
        // With nothing selected the first destination is chosen.
        EXPECT_EQ(selection.get_untracked(), "A");
        EXPECT_EQ(shown_pages(tree, nav), std::vector<std::string>{"A"});

        // Rows: A, [S1], B, C. A header row chosen changes nothing; a destination row is shown.
        tree.dispatch(*list_node, {qel_core::EventKind::SelectionChanged, std::uint64_t{1}});
        qel_reactive::flush_now();
        EXPECT_EQ(selection.get_untracked(), "A");
        tree.dispatch(*list_node, {qel_core::EventKind::SelectionChanged, std::uint64_t{3}});
        qel_reactive::flush_now();
        EXPECT_EQ(selection.get_untracked(), "C");
        EXPECT_EQ(shown_pages(tree, nav), std::vector<std::string>{"C"});
        EXPECT_EQ(tree.list_record(*list_node)->selections.back(), std::vector<std::uint64_t>{3});

        // A drag across the header is refused; one along the run of movable rows reaches the app.
        EXPECT_FALSE(list::reorder_row(*list_node, 0, 2).has_value());
        EXPECT_TRUE(reordered.empty());
        EXPECT_EQ(list::reorder_row(*list_node, 3, 2), std::uint64_t{2});
        EXPECT_EQ(reordered, (std::vector<std::pair<std::string, std::string>>{{"C", "B"}}));
        app.set({"A", "C", "B"});
        EXPECT_EQ(tree.list_record(*list_node)->rows.size(), 4u);

        // The selected destination goes away: its page goes and the first destination is chosen.
        app.set({"B", "A"});
        EXPECT_EQ(selection.get_untracked(), "B");
        EXPECT_EQ(shown_pages(tree, nav), std::vector<std::string>{"B"});
    });
}

TEST(Sidebar, RegroupDragsReportTheMoveTheRulesAccept) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        gtk_layout(tree);
        tree.support_table[20] = qel_core::tree::Support::Partly;
        AppRows app({"A", "B", "C", "D"}, {{"B", {"s1", "S1"}}, {"D", {"s2", "S2"}}});
        std::vector<RegroupMove> moves;
        NavSidebar sidebar(qel_reactive::Signal<std::string>(std::string("A")));
        sidebar.entries.emplace_back(app.generator());
        sidebar.reorder =
            NavRegroupMoves{movable_except("C"), std::make_shared<const std::function<void(const RegroupMove&)>>(
                                                     [&](const RegroupMove& move) { moves.push_back(move); })};
        build_nav_sidebar(std::move(sidebar), root);
        qel_reactive::flush_now();
        NodeId list_node = *tree.find_by_id("nav_reorder_list");

        // Flat rows: A, [S1], B, C, [S2], D. D into S2's place before nothing stays; A to the end
        // of S2; nothing may join S1, which holds the fixed row C.
        EXPECT_EQ(list::reorder_row(list_node, 0, 5), std::uint64_t{5});
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0], (RegroupMove{"A", "s2", std::nullopt}));
        EXPECT_FALSE(list::reorder_row(list_node, 5, 2).has_value());
        EXPECT_EQ(moves.size(), 1u);
    });
}

TEST(Sidebar, TheMenuFormAnswersDragsWithTheRulesSentence) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        gtk_layout(tree);
        tree.support_table[20] = qel_core::tree::Support::Native;
        AppRows app({"A", "B", "C"}, {{"B", {"k1", "S1"}}});
        std::vector<std::pair<std::string, std::string>> reordered;
        NavSidebar sidebar(qel_reactive::Signal<std::string>(std::string("A")));
        sidebar.entries.emplace_back(app.generator());
        sidebar.reorder = NavReorderMoves{
            movable_except(""), std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
                                    [&](const std::string& a, const std::string& b) { reordered.emplace_back(a, b); })};
        build_nav_sidebar(std::move(sidebar), root);
        qel_reactive::flush_now();
        NodeId menu = *tree.find_by_id("nav_reorder_list");
        EXPECT_EQ(tree.at(menu).kind, "qel.nav_menu");

        EXPECT_EQ(list::reorder_row(menu, 0, 2).error(),
                  "reorder denied: a fixed row or a section header is in the way");
        EXPECT_EQ(list::reorder_row(menu, 2, 3), std::uint64_t{3});
        EXPECT_EQ(reordered, (std::vector<std::pair<std::string, std::string>>{{"B", "C"}}));

        // A new row reaches the menu as a whole new menu, not as changed rows.
        app.set({"A", "B", "C", "E"});
        const auto* update = tree.at(menu).updates.empty()
                                 ? nullptr
                                 : tree.at(menu).updates.back().get_if<qel_toolkit_gtk::NavMenuUpdate>();
        ASSERT_NE(update, nullptr);
        EXPECT_EQ(update->rows.size(), 4u);
        EXPECT_FALSE(update->changed.has_value());
    });
}

// The menu and the navigation element are built and updated with the backend's own records, so the
// native views show the rows, the selected row and the page column.
TEST(Sidebar, TheMenuFormSendsTheBackendsRecordsAndFollowsTheSelectionAndTheRows) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        gtk_layout(tree);
        qel_reactive::Signal<std::string> badge(std::string("3"));
        NavSidebar sidebar(qel_reactive::Signal<std::string>(std::string("b")));
        NavItem first = NavItem::make("a", Text(std::string("Alpha"))).with_icon("go-home-symbolic");
        first.icon_tint = qel_spec::Rgba{1, 0, 0, 1};
        NavItem second = NavItem::make("b", Text::dynamic([badge] { return "Beta " + badge.get(); }));
        second.badge = "7";
        NavItem third = NavItem::make("c", Text(std::string("Gamma"))).with_section(NavSection{"k", Text("Later")});
        auto selection = sidebar.selection;
        const NodeId nav = build_nav_sidebar(
            std::move(sidebar).row(std::move(first)).row(std::move(second)).row(std::move(third)), root);
        qel_reactive::flush_now();

        EXPECT_NE(tree.props_as<qel_toolkit_gtk::NavProps>(nav), nullptr);
        EXPECT_TRUE(std::dynamic_pointer_cast<qel_piece_settings::SettingsNavSplitLayout>(tree.at(nav).layout));
        const NodeId menu = *tree.find_by_id("nav_menu");
        const auto* props = tree.props_as<qel_toolkit_gtk::NavMenuProps>(menu);
        ASSERT_NE(props, nullptr);
        ASSERT_EQ(props->rows.size(), 3u);
        EXPECT_EQ(props->selected, std::optional<std::uint32_t>(1));
        EXPECT_EQ(props->rows[0].title, "Alpha");
        EXPECT_EQ(props->rows[0].leading_icon, std::optional<std::string>("go-home-symbolic"));
        EXPECT_EQ(props->rows[0].leading_tint, qel_spec::Color::literal(qel_spec::Rgba{1, 0, 0, 1}));
        EXPECT_EQ(props->rows[1].trailing_text, std::optional<std::string>("7"));
        EXPECT_EQ(props->rows[2].heading, std::optional<std::string>("Later"));
        EXPECT_EQ(props->rows[2].key, "c");

        auto last_update = [&]() -> const qel_toolkit_gtk::NavMenuUpdate* {
            const auto& updates = tree.at(menu).updates;
            return updates.empty() ? nullptr : updates.back().get_if<qel_toolkit_gtk::NavMenuUpdate>();
        };
        selection.set("c");
        qel_reactive::flush_now();
        const auto* select = last_update();
        ASSERT_NE(select, nullptr);
        EXPECT_EQ(select->variant, qel_toolkit_gtk::NavMenuUpdate::Variant::Select);
        EXPECT_EQ(select->selected, std::optional<std::uint32_t>(2));

        // A row that shows another title is rewritten in place; the selected row stays selected.
        badge.set("4");
        qel_reactive::flush_now();
        const auto* rows = last_update();
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(rows->variant, qel_toolkit_gtk::NavMenuUpdate::Variant::Rows);
        EXPECT_EQ(rows->changed, (std::optional<std::vector<std::uint32_t>>(std::vector<std::uint32_t>{1})));
        EXPECT_EQ(rows->rows.at(1).title, "Beta 4");
        EXPECT_EQ(rows->selected, std::optional<std::uint32_t>(2));
    });
}

TEST(Sidebar, EveryNavEventReachesTheEventCallbackAndTheMenuFollowsItsByte) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        gtk_layout(tree);
        qel_reactive::Signal<std::uint8_t> byte(std::uint8_t{4});
        std::vector<qel_core::EventKind> seen;
        NavSidebar sidebar(qel_reactive::Signal<std::string>(std::string("a")));
        sidebar.on_event = std::make_shared<const std::function<void(const qel_core::NativeEvent&)>>(
            [&](const qel_core::NativeEvent& event) { seen.push_back(event.kind); });
        sidebar.menu_byte_fn = std::make_shared<const std::function<std::uint8_t()>>([byte] { return byte.get(); });
        const NodeId nav =
            build_nav_sidebar(std::move(sidebar).row(NavItem::make("a", Text(std::string("Alpha")))), root);
        qel_reactive::flush_now();
        tree.dispatch(nav, qel_core::NativeEvent::tap(1, 1));
        tree.dispatch(nav, qel_core::NativeEvent::focus(true));
        EXPECT_EQ(seen, (std::vector<qel_core::EventKind>{qel_core::EventKind::Tap, qel_core::EventKind::Focus}));

        // The menu's events reach the callback as well.
        const NodeId menu = *tree.find_by_id("nav_menu");
        seen.clear();
        tree.dispatch(menu, qel_core::NativeEvent{kMenuRequestEvent, std::monostate{}});
        EXPECT_EQ(seen, std::vector<qel_core::EventKind>{kMenuRequestEvent});

        auto bytes = [&] {
            std::vector<std::uint8_t> sent;
            for (const qel_core::AnyValue& update : tree.at(menu).updates) {
                if (const auto* value = update.get_if<std::uint8_t>()) sent.push_back(*value);
            }
            return sent;
        };
        EXPECT_EQ(bytes(), std::vector<std::uint8_t>{4});
        byte.set(4);
        byte.set(9);
        qel_reactive::flush_now();
        EXPECT_EQ(bytes(), (std::vector<std::uint8_t>{4, 9}));
    });
}

TEST(Sidebar, TheTreeFormStartsWithCollapsedSectionsClosedAndRecordsToggles) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        gtk_layout(tree);
        AppRows app({"A", "B", "C", "D"}, {{"B", {"k1", "S1"}}, {"D", {"k2", "S2"}}});
        std::vector<std::pair<std::string, bool>> toggled;
        NavSidebar sidebar{qel_reactive::Signal<std::string>(std::string("A"))};
        sidebar.entries.emplace_back(app.generator());
        sidebar.section_state = qel_reactive::Signal<std::set<std::string>>(std::set<std::string>{"k2"});
        sidebar.on_section_toggled = std::make_shared<const std::function<void(const std::string&, bool)>>(
            [&](const std::string& key, bool open) { toggled.emplace_back(key, open); });
        // A reorder configuration is dropped: sections and drags do not mix.
        sidebar.reorder = NavReorderMoves{movable_except(""), nullptr};
        auto sections = *sidebar.section_state;
        auto selection = sidebar.selection;
        build_nav_sidebar(std::move(sidebar), root);
        qel_reactive::flush_now();
        NodeId list = *tree.find_by_id("nav_sections");
        auto shown = [&] {
            std::vector<std::uint64_t> rows;
            for (const char* key : {"item:A", "header:k1", "item:B", "item:C", "header:k2", "item:D"}) {
                rows.push_back(structure::row_id_of_key(structure::row_id_of_key(std::string_view(key))));
            }
            return rows;
        }();
        // A, [S1] expanded with B and C, [S2] collapsed.
        EXPECT_EQ(tree.list_record(list)->rows,
                  (std::vector<std::uint64_t>{shown[0], shown[1], shown[2], shown[3], shown[4]}));
        sections.set({});
        qel_reactive::flush_now();
        EXPECT_EQ(tree.list_record(list)->rows, shown);

        // Rows now: A, [S1], B, C, [S2], D. Choosing D selects it; choosing a header does not.
        tree.dispatch(list, {qel_core::EventKind::SelectionChanged, std::uint64_t{5}});
        qel_reactive::flush_now();
        EXPECT_EQ(selection.get_untracked(), "D");
        tree.dispatch(list, {qel_core::EventKind::SelectionChanged, std::uint64_t{1}});
        qel_reactive::flush_now();
        EXPECT_EQ(selection.get_untracked(), "D");

        // Collapsing S1 by its glyph records its key and tells the app.
        const RecordingTree::RecordedList* record = tree.list_record(list);
        (*record->binding->mount_cell)(1, 7);
        NodeId run = tree.children_of(record->cells.at(shown[1]).node).at(0);
        tree.dispatch(tree.children_of(run).at(1), qel_core::NativeEvent::tap(1, 1));
        qel_reactive::flush_now();
        EXPECT_EQ(toggled, (std::vector<std::pair<std::string, bool>>{{"k1", false}}));
        EXPECT_EQ(sections.get_untracked(), std::set<std::string>{"k1"});
        EXPECT_EQ(tree.list_record(list)->rows, (std::vector<std::uint64_t>{shown[0], shown[1], shown[4], shown[5]}));
    });
}

TEST(Sidebar, TheSavedSelectionIsRestoredOnlyWhenItNamesADestination) {
    struct Case {
        std::optional<std::string> saved;
        std::string expected;
    };
    const Case cases[] = {{"B", "B"}, {"Z", "A"}, {std::nullopt, "A"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved.value_or("(nothing saved)"));
        qel_test::with_tree([&](RecordingTree& tree, NodeId root) {
            gtk_layout(tree);
            auto store = std::make_shared<qel_piece_settings::test_support::MemoryNavStore>();
            if (c.saved) store->values["side"] = *c.saved;
            qel_core::nav::set_nav_store(store);
            AppRows app({"A", "B"});
            NavSidebar sidebar{qel_reactive::Signal<std::string>(std::string())};
            sidebar.entries.emplace_back(app.generator());
            sidebar.state_key = "side";
            auto selection = sidebar.selection;
            build_nav_sidebar(std::move(sidebar), root);
            qel_reactive::flush_now();
            EXPECT_EQ(selection.get_untracked(), c.expected);
            EXPECT_EQ(store->values["side"], c.expected);
            selection.set("B");
            qel_reactive::flush_now();
            EXPECT_EQ(store->values["side"], "B");
        });
    }
}

TEST(Sidebar, TheSettingsBuildASidebarOnlyWhenGroupsAppearAfterThePanelFoundNone) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        gtk_layout(tree);
        // Each group is hidden the first time it is asked and shown afterwards.
        auto asked = std::make_shared<std::map<std::string, int>>();
        auto appearing = [asked](const char* id) {
            qel_piece_settings::SettingsGroup group(id, Text(std::string("Group ") + id));
            group.visible = std::make_shared<const std::function<bool()>>(
                [asked, key = std::string(id)] { return (*asked)[key]++ >= 1; });
            return group;
        };
        qel_piece_settings::Preferences preferences;
        preferences.skip_table = true;
        auto state = std::move(preferences).group(appearing("g1")).group(appearing("g2")).install();
        asked->clear();
        BoxedPiece nav = qel_piece_settings::settings_nav(state);
        qel_pieces::build(std::move(nav), root);
        qel_reactive::flush_now();
        std::optional<NodeId> sidebar = tree.find_by_id("prefs_nav");
        ASSERT_TRUE(sidebar.has_value());
        EXPECT_EQ(tree.at(*sidebar).kind, "qel.nav");
        EXPECT_TRUE(tree.find_by_id("nav_menu").has_value());
        EXPECT_EQ(state->selected_group.get_untracked(), "g1");
        EXPECT_EQ(tree.children_of(*sidebar).size(), 2u);  // the column and the page of g1
    });
}

TEST(Sidebar, BackGesturesRoutesSearchAndFoldingReachTheirCallbacks) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        gtk_layout(tree);
        AppRows app({"A", "B"});
        std::vector<std::string> calls;
        auto handlers = std::make_shared<qel_piece_settings::BackHandlers>();
        auto record_back = [&](std::string name) {
            return std::make_shared<const std::function<void(bool)>>(
                [&calls, name](bool done) { calls.push_back(name + (done ? " done" : " asked")); });
        };
        NavSidebar sidebar(qel_reactive::Signal<std::string>(std::string("A")));
        sidebar.entries.emplace_back(app.generator());
        sidebar.navigation = true;
        sidebar.back_handlers = handlers;
        sidebar.on_collapse = std::make_shared<const std::function<void(bool)>>(
            [&](bool folded) { calls.push_back(folded ? "fold" : "unfold"); });
        NavToolbar toolbar(
            qel_reactive::Signal<SearchTextCallback>(std::make_shared<const std::function<void(const std::string&)>>(
                [&](const std::string& text) { calls.push_back("search " + text); })));
        sidebar.toolbar = std::move(toolbar);
        auto selection = sidebar.selection;
        auto collapsed = sidebar.collapsed;
        NodeId nav = build_nav_sidebar(std::move(sidebar), root);
        qel_reactive::flush_now();
        auto send = [&](qel_core::NativeEvent event) {
            tree.dispatch(nav, std::move(event));
            qel_reactive::flush_now();
        };
        using qel_core::EventKind;

        // No handler yet: nothing happens. Then only the innermost handler hears the gesture.
        send({EventKind::BackRequested, false});
        EXPECT_TRUE(calls.empty());
        handlers->push(record_back("outer"));
        handlers->push(record_back("inner"));
        send({EventKind::BackRequested, true});
        EXPECT_EQ(calls, std::vector<std::string>{"inner done"});

        // Folded to one column with at most one handler: a gesture not yet done shows the list
        // again instead; a done one still reaches the handler.
        calls.clear();
        handlers->pop();
        send({kSidebarFlagEvent, true});
        EXPECT_TRUE(collapsed.get_untracked());
        send({EventKind::BackRequested, false});
        send({EventKind::BackRequested, true});
        EXPECT_EQ(calls, (std::vector<std::string>{"unfold", "outer done"}));

        // The search field's text, with no submit or number callback given; a route opens its
        // destination.
        calls.clear();
        send({kSearchTextEvent, std::string("ab")});
        send({kSearchSubmitEvent, std::string("ab")});
        send({kSearchNumberEvent, std::uint64_t{2}});
        EXPECT_EQ(calls, std::vector<std::string>{"search ab"});
        send({EventKind::OpenRoute, std::string("B")});
        EXPECT_EQ(selection.get_untracked(), "B");
    });
}

// The toolbar's search: the text and a chosen number reach the callbacks its signals hold when
// the event comes (the app may swap them), a submitted text its submit callback; the navigation
// element is told of the toolbar, the header and the four bytes.
TEST(Sidebar, TheToolbarsSearchReportsReachTheCallbacksItsSignalsHoldNow) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        gtk_layout(tree);
        std::vector<std::string> calls;
        auto text_to = [&](std::string name) {
            return std::make_shared<const std::function<void(const std::string&)>>(
                [&calls, name](const std::string& text) { calls.push_back(name + " " + text); });
        };
        qel_reactive::Signal<SearchTextCallback> text(text_to("first"));
        qel_reactive::Signal<SearchNumberCallback> number(std::make_shared<const std::function<void(std::uint64_t)>>(
            [&](std::uint64_t n) { calls.push_back("number " + std::to_string(n)); }));
        NavToolbar toolbar(text);
        toolbar.on_number = number;
        toolbar.on_submit = text_to("submit");
        toolbar.items.push_back(qel_pieces::toolbar::button("refresh", Text(std::string("Refresh"))));
        NavSidebar sidebar(qel_reactive::Signal<std::string>(std::string("a")));
        sidebar.toolbar = std::move(toolbar);
        sidebar.header = qel_toolkit_gtk::NavHeader{"Games", "All of them", 2};
        sidebar.title = Text(std::string("Settings"));
        sidebar.sidebar_width = 260;
        const NodeId nav = build_nav_sidebar(std::move(sidebar).row(NavItem::make("a", Text(std::string("A")))), root);
        qel_reactive::flush_now();

        const auto* props = tree.props_as<qel_toolkit_gtk::NavProps>(nav);
        ASSERT_NE(props, nullptr);
        qel_toolkit_gtk::NavSidebarRecord expected;
        expected.sidebar_width = 260;
        expected.title = "Settings";
        expected.header = qel_toolkit_gtk::NavHeader{"Games", "All of them", 2};
        expected.toolbar = qel_toolkit_gtk::NavToolbarProps{{"refresh"}, true, true};
        expected.automatic = true;
        expected.props_flag = true;
        expected.passes = true;
        expected.secondary = 0;
        EXPECT_EQ(props->sidebar, expected);

        auto send = [&](qel_core::NativeEvent event) {
            tree.dispatch(nav, std::move(event));
            qel_reactive::flush_now();
        };
        send({kSearchTextEvent, std::string("go")});
        text.set(text_to("second"));
        send({kSearchTextEvent, std::string("golf")});
        send({kSearchNumberEvent, std::uint64_t{3}});
        send({kSearchSubmitEvent, std::string("golf")});
        // Payloads of another shape are no report.
        send({kSearchNumberEvent, std::string("3")});
        send({kSearchTextEvent, std::uint64_t{1}});
        EXPECT_EQ(calls, (std::vector<std::string>{"first go", "second golf", "number 3", "submit golf"}));
    });
}

// Where the backend switches the layout mode itself (capability 37 answers 1), the sidebar takes
// the mode it reports: a stacked mode replays the selection as a pushed page.
TEST(Sidebar, ABackendThatSwitchesTheModeItselfHasItsReportedModeApplied) {
    struct Case {
        qel_core::tree::Support mode_events;
        bool applied;
    };
    for (const Case& c : {Case{qel_core::tree::Support::Partly, true}, Case{qel_core::tree::Support::NotOffered, false},
                          Case{qel_core::tree::Support::Native, false}}) {
        qel_test::with_tree([&](RecordingTree& tree, NodeId root) {
            gtk_layout(tree);
            tree.support_table[37] = c.mode_events;
            AppRows app({"A", "B"});
            NavSidebar sidebar(qel_reactive::Signal<std::string>(std::string("A")));
            sidebar.entries.emplace_back(app.generator());
            sidebar.layout_override = NavMode::SideBySide;
            auto selection = sidebar.selection;
            const NodeId nav = build_nav_sidebar(std::move(sidebar), root);
            qel_reactive::flush_now();
            ASSERT_EQ(shown_pages(tree, nav), std::vector<std::string>{"A"});
            tree.dispatch(nav, {kNavModeEvent, std::uint8_t{2}});
            // A byte that names no mode changes nothing.
            tree.dispatch(nav, {kNavModeEvent, std::uint8_t{9}});
            qel_reactive::flush_now();
            // Stacked, the next destination is pushed over the first; beside the list it replaces it.
            selection.set("B");
            qel_reactive::flush_now();
            const std::vector<std::string> stacked{"A", "B"};
            const std::vector<std::string> beside{"B"};
            EXPECT_EQ(shown_pages(tree, nav), c.applied ? stacked : beside) << static_cast<int>(c.mode_events);
        });
    }
}

// The menu's request runs only while the menu's state reads false, and the menu is then sent the
// state; a regroup dropped in the menu is checked by the rules and an accepted one reported.
TEST(Sidebar, TheMenusRequestAndDroppedRegroupsGoThroughTheirRules) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        gtk_layout(tree);
        tree.support_table[20] = qel_core::tree::Support::Native;
        AppRows app({"A", "B", "C", "D"}, {{"C", {"k2", "S2"}}});
        bool open = false;
        int requests = 0;
        std::vector<RegroupMove> moves;
        NavSidebar sidebar(qel_reactive::Signal<std::string>(std::string("A")));
        sidebar.entries.emplace_back(app.generator());
        sidebar.menu_state = std::make_shared<const std::function<bool()>>([&open] { return open; });
        sidebar.on_menu_request = std::make_shared<const std::function<void()>>([&] {
            ++requests;
            open = true;
        });
        sidebar.reorder =
            NavRegroupMoves{movable_except("B"), std::make_shared<const std::function<void(const RegroupMove&)>>(
                                                     [&](const RegroupMove& m) { moves.push_back(m); })};
        build_nav_sidebar(std::move(sidebar), root);
        qel_reactive::flush_now();
        const NodeId menu = *tree.find_by_id("nav_reorder_list");
        auto last_byte = [&]() -> std::optional<std::uint8_t> {
            const auto& updates = tree.at(menu).updates;
            for (auto it = updates.rbegin(); it != updates.rend(); ++it) {
                if (const auto* byte = it->get_if<std::uint8_t>()) return *byte;
            }
            return std::nullopt;
        };
        tree.dispatch(menu, {kMenuRequestEvent, std::monostate{}});
        EXPECT_EQ(requests, 1);
        EXPECT_EQ(last_byte(), std::optional<std::uint8_t>(1));
        // Already open: the state is only sent again.
        tree.dispatch(menu, {kMenuRequestEvent, std::monostate{}});
        EXPECT_EQ(requests, 1);
        EXPECT_EQ(last_byte(), std::optional<std::uint8_t>(1));

        // A moves into section S2 (starting at row 2), landing before D; B is fixed and stays.
        tree.dispatch(menu, {kMenuRegroupEvent, qel_core::AnyValue(MenuRegroupWords{1, 3, 0, 2})});
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0].row, "A");
        EXPECT_EQ(moves[0].section, std::optional<std::string>("k2"));
        EXPECT_EQ(moves[0].before, std::optional<std::string>("D"));
        tree.dispatch(menu, {kMenuRegroupEvent, qel_core::AnyValue(MenuRegroupWords{0, 0, 1, 2})});
        tree.dispatch(menu, {kMenuRegroupEvent, std::uint64_t{4}});
        EXPECT_EQ(moves.size(), 1u);
    });
}

}  // namespace
}  // namespace qel_pieces::nav
