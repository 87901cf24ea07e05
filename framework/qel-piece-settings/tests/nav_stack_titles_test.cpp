// The navigation stack's root title follows its text while no page is pushed, and the pages a path
// change brings are laid out at once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel_core/tree/mount.hpp"
#include "qel_piece_settings/nav_stack.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace qel_pieces::nav {
namespace {

using qel_test::RecordingTree;

std::vector<std::string> titles_sent(const RecordingTree& tree, NodeId nav) {
    std::vector<std::string> titles;
    for (const qel_core::AnyValue& update : tree.at(nav).updates) {
        const auto* sent = update.get_if<NavUpdate>();
        if (sent != nullptr && sent->kind == NavUpdate::Kind::Title) titles.push_back(sent->title);
    }
    return titles;
}

TEST(NavStackRootTitle, FollowsItsTextOnlyWhileNoPageIsPushedAndPathChangesAreLaidOutAtOnce) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        qel_reactive::Signal<std::vector<PageKey>> path(std::vector<PageKey>{});
        qel_reactive::Signal<std::string> name(std::string("Settings"));
        NavStackSpec spec(path, std::make_shared<const std::function<BoxedPiece()>>([] {
                              return make_piece([](const NodeId& parent) {
                                  return qel_core::tree::mount_element(parent, "test.root", {}, {});
                              });
                          }));
        spec.title = Text::dynamic([name] { return name.get(); });
        spec.page_title = std::make_shared<const std::function<std::string(const PageKey&)>>(
            [](const PageKey& key) { return key ? *key : std::string("About"); });
        NodeId nav = build_nav_stack(std::move(spec), root);
        qel_reactive::flush_now();
        EXPECT_TRUE(titles_sent(tree, nav).empty()) << "the first run sent the title it was built with";

        name.set("Preferences");
        qel_reactive::flush_now();
        EXPECT_EQ(titles_sent(tree, nav), (std::vector<std::string>{"Preferences"}));

        // With a page pushed the root's title waits; back at the root it is sent again.
        const std::size_t runs = tree.layout_runs;
        path.set({std::string("general")});
        qel_reactive::flush_now();
        EXPECT_GT(tree.layout_runs, runs);
        name.set("Options");
        qel_reactive::flush_now();
        EXPECT_EQ(titles_sent(tree, nav), (std::vector<std::string>{"Preferences", "general"}));
        path.set({});
        qel_reactive::flush_now();
        EXPECT_EQ(titles_sent(tree, nav), (std::vector<std::string>{"Preferences", "general", "Options"}));
    });
}

}  // namespace
}  // namespace qel_pieces::nav
