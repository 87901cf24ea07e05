// The navigation stack: the page path as route segments, pages that follow the path, the back
// request from the backend, and the path saved and restored under its key.

#include "qel_piece_settings/nav_stack.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "qel_core/nav/nav.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"
#include "memory_preferences.hpp"

namespace qel_pieces::nav {
namespace {

using qel_test::RecordingTree;

TEST(SettingsPaths, SegmentsAndPagesConvertBothWays) {
    EXPECT_EQ(page_from_segment("about"), std::nullopt);
    for (const char* text : {"About", "ABOUT", "about ", ""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(page_from_segment(text), std::optional<std::string>(text));
    }
    const std::vector<std::string> segments{"general", "about", "page:licences"};
    EXPECT_EQ(segments_from_pages(pages_from_segments(segments)), segments);
    EXPECT_TRUE(pages_from_segments({}).empty());
    // A group whose id is "about" cannot be told from the About page once written as a segment.
    EXPECT_EQ(pages_from_segments(segments_from_pages({std::string("about")})), std::vector<PageKey>{std::nullopt});
}

NavStackSpec page_stack(qel_reactive::Signal<std::vector<PageKey>> path) {
    NavStackSpec spec(std::move(path), std::make_shared<const std::function<BoxedPiece()>>([] {
                          return make_piece([](const NodeId& parent) {
                              return qel_core::tree::mount_element(parent, "test.root", {}, {});
                          });
                      }));
    spec.page_content = std::make_shared<const std::function<BoxedPiece(const PageKey&)>>([](const PageKey& key) {
        return make_piece([key](const NodeId& parent) {
            return qel_core::tree::mount_element(parent, "test.page", qel_core::AnyValue(page_segment(key)), {});
        });
    });
    spec.page_title = std::make_shared<const std::function<std::string(const PageKey&)>>(
        [](const PageKey& key) { return key ? "Group " + *key : std::string("About"); });
    return spec;
}

std::vector<std::string> stacked_pages(const RecordingTree& tree, NodeId nav) {
    std::vector<std::string> pages;
    for (NodeId page : tree.children_of(nav)) {
        for (NodeId child : tree.children_of(page)) {
            if (tree.at(child).kind == "test.page") pages.push_back(*tree.props_as<std::string>(child));
        }
    }
    return pages;
}

std::vector<NavUpdate::Kind> update_kinds(const RecordingTree& tree, NodeId nav) {
    std::vector<NavUpdate::Kind> kinds;
    for (const qel_core::AnyValue& update : tree.at(nav).updates) {
        if (const auto* nav_update = update.get_if<NavUpdate>()) kinds.push_back(nav_update->kind);
    }
    return kinds;
}

TEST(NavStack, PagesFollowThePathAndTheBackendsBackRequest) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        qel_reactive::Signal<std::vector<PageKey>> path(std::vector<PageKey>{});
        NodeId nav = build_nav_stack(page_stack(path), root);
        EXPECT_TRUE(stacked_pages(tree, nav).empty());

        path.set({std::string("general"), std::nullopt});
        qel_reactive::flush_now();
        EXPECT_EQ(stacked_pages(tree, nav), (std::vector<std::string>{"general", "about"}));
        // Replacing the top page keeps the common bottom page mounted.
        const NodeId general_page = tree.children_of(nav)[1];
        path.set({std::string("general"), std::string("sound")});
        qel_reactive::flush_now();
        EXPECT_EQ(stacked_pages(tree, nav), (std::vector<std::string>{"general", "sound"}));
        EXPECT_EQ(tree.children_of(nav)[1], general_page);
        ASSERT_NE(tree.at(nav).updates.back().get_if<NavUpdate>(), nullptr);
        EXPECT_EQ(*tree.at(nav).updates.back().get_if<NavUpdate>(),
                  (NavUpdate{NavUpdate::Kind::Title, "Group sound", false}));

        // Back from the backend's own button: the page goes and the backend is told to pop it.
        std::size_t pops = std::ranges::count(update_kinds(tree, nav), NavUpdate::Kind::PopPage);
        tree.dispatch(nav, {qel_core::EventKind::BackRequested, std::uint8_t{0}});
        qel_reactive::flush_now();
        EXPECT_EQ(path.get_untracked(), std::vector<PageKey>{std::string("general")});
        EXPECT_EQ(std::ranges::count(update_kinds(tree, nav), NavUpdate::Kind::PopPage), pops + 1);
        // The backend already took the page away (a swipe back): it is not told again.
        tree.dispatch(nav, {qel_core::EventKind::BackRequested, std::uint8_t{1}});
        qel_reactive::flush_now();
        EXPECT_TRUE(path.get_untracked().empty());
        EXPECT_TRUE(stacked_pages(tree, nav).empty());
        EXPECT_EQ(std::ranges::count(update_kinds(tree, nav), NavUpdate::Kind::PopPage), pops + 1);
        // Nothing is left to go back from.
        tree.dispatch(nav, {qel_core::EventKind::BackRequested, std::uint8_t{0}});
        qel_reactive::flush_now();
        EXPECT_TRUE(path.get_untracked().empty());
    });
}

std::vector<NodeId> presented_pages(const RecordingTree& tree, NodeId nav) {
    std::vector<NodeId> pages;
    for (NodeId page : tree.children_of(nav)) {
        for (NodeId child : tree.children_of(page)) {
            if (tree.at(child).kind == "test.presented") pages.push_back(page);
        }
    }
    return pages;
}

TEST(NavStack, APresentedPageFollowsItsBindingAndBackClosesIt) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        qel_reactive::Signal<std::vector<PageKey>> path(std::vector<PageKey>{});
        qel_reactive::Signal<bool> shown(false);
        std::optional<std::size_t> depth_inside;
        NavStackSpec spec(path, std::make_shared<const std::function<BoxedPiece()>>([&] {
                              return make_piece([&](const NodeId& parent) {
                                  depth_inside = nav_scope_depth();
                                  std::optional<NavScope> scope = current_nav_scope();
                                  if (scope) {
                                      register_presented_page(
                                          PresentedPage{"Account", std::nullopt, shown,
                                                        std::make_shared<const std::function<BoxedPiece()>>([] {
                                                            return make_piece([](const NodeId& page) {
                                                                return qel_core::tree::mount_element(
                                                                    page, "test.presented", {}, {});
                                                            });
                                                        })},
                                          *scope);
                                  }
                                  return qel_core::tree::mount_element(parent, "test.root", {}, {});
                              });
                          }));
        NodeId nav = build_nav_stack(std::move(spec), root);
        // The root content saw the stack's scope, and the scope is gone once it is built.
        EXPECT_EQ(depth_inside, 1u);
        EXPECT_EQ(nav_scope_depth(), 0u);
        EXPECT_TRUE(presented_pages(tree, nav).empty());
        EXPECT_FALSE(qel_core::nav::go_back());

        auto pops = [&] { return std::ranges::count(update_kinds(tree, nav), NavUpdate::Kind::PopPage); };
        shown.set(true);
        qel_reactive::flush_now();
        ASSERT_EQ(presented_pages(tree, nav).size(), 1u);
        const NodeId first = presented_pages(tree, nav)[0];
        EXPECT_EQ(*tree.at(nav).updates.back().get_if<NavUpdate>(),
                  (NavUpdate{NavUpdate::Kind::Title, "Account", false}));
        // A second true changes nothing; a non-empty route segment is not the page's.
        shown.set(true);
        EXPECT_FALSE(qel_core::nav::navigate("elsewhere"));
        qel_reactive::flush_now();
        EXPECT_EQ(presented_pages(tree, nav), std::vector<NodeId>{first});
        EXPECT_TRUE(shown.get_untracked());

        // The core's back closes it, and the backend is told to pop it.
        const auto before = pops();
        EXPECT_TRUE(qel_core::nav::go_back());
        qel_reactive::flush_now();
        EXPECT_FALSE(shown.get_untracked());
        EXPECT_TRUE(presented_pages(tree, nav).empty());
        EXPECT_EQ(pops(), before + 1);
        EXPECT_FALSE(qel_core::nav::go_back());

        // Shown again: a new page. The backend took it away itself: the binding follows and the
        // backend is not told again.
        shown.set(true);
        qel_reactive::flush_now();
        ASSERT_EQ(presented_pages(tree, nav).size(), 1u);
        EXPECT_NE(presented_pages(tree, nav)[0], first);
        tree.dispatch(nav, {qel_core::EventKind::BackRequested, std::uint8_t{1}});
        qel_reactive::flush_now();
        EXPECT_FALSE(shown.get_untracked());
        EXPECT_TRUE(presented_pages(tree, nav).empty());
        EXPECT_EQ(pops(), before + 1);
        // And again, with the backend's own back button: it is told to pop.
        shown.set(true);
        qel_reactive::flush_now();
        tree.dispatch(nav, {qel_core::EventKind::BackRequested, std::uint8_t{0}});
        qel_reactive::flush_now();
        EXPECT_FALSE(shown.get_untracked());
        EXPECT_EQ(pops(), before + 2);
    });
}

TEST(NavStack, ThePathIsSavedAsARouteAndRestoredFromIt) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        auto store = std::make_shared<qel_piece_settings::test_support::MemoryNavStore>();
        store->values["prefs"] = "general/about";
        qel_core::nav::set_nav_store(store);
        qel_reactive::Signal<std::vector<PageKey>> path(std::vector<PageKey>{});
        NavStackSpec spec = page_stack(path);
        spec.state_key = "prefs";
        NodeId nav = build_nav_stack(std::move(spec), root);
        qel_reactive::flush_now();
        EXPECT_EQ(path.get_untracked(), (std::vector<PageKey>{std::string("general"), std::nullopt}));
        EXPECT_EQ(stacked_pages(tree, nav), (std::vector<std::string>{"general", "about"}));

        path.set({std::string("sound")});
        qel_reactive::flush_now();
        EXPECT_EQ(store->values["prefs"], "sound");
    });
}

TEST(NavStack, ALocalizedTitleRetitlesTheRootWhenTheLanguageChanges) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        qel_localization::set_locale("en");
        qel_reactive::Signal<std::vector<PageKey>> path(std::vector<PageKey>{});
        NodeId nav = build_nav_stack(page_stack(path)
                                         .with_title(Text(std::string("Replaced")))
                                         .with_localized_title(qel_localization_ui::core_text("qel_about")),
                                     root);
        qel_reactive::flush_now();
        const std::string english = qel_localization::tr("qel_about");
        EXPECT_NE(english, "Replaced");

        qel_localization::set_locale("de");
        qel_reactive::flush_now();
        const std::string german = qel_localization::tr("qel_about");
        ASSERT_NE(german, english);
        ASSERT_NE(tree.at(nav).updates.back().get_if<NavUpdate>(), nullptr);
        EXPECT_EQ(*tree.at(nav).updates.back().get_if<NavUpdate>(), (NavUpdate{NavUpdate::Kind::Title, german, false}));
        qel_localization::set_locale("en");
    });
}

}  // namespace
}  // namespace qel_pieces::nav
