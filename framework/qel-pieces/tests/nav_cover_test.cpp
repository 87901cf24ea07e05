#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qel_core/tree/mount.hpp"
#include "qel_core/nav/nav.hpp"
#include "qel_core/tree/shield.hpp"
#include "qel_core/toolbar/toolbar.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/nav.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace {

using qel_core::NativeEvent;
using qel_core::NodeId;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
using qel_test::with_tree;
namespace nav = qel_pieces::nav;
namespace tree = qel_core::tree;
using Variant = nav::CoverUpdate::Variant;

struct Pages {
    int builds = 0;
    int cleanups = 0;
    std::vector<std::string> built;
};

nav::Cover<std::string> text_cover(Pages& pages) {
    nav::Cover<std::string> cover;
    cover.content = std::make_shared<const std::function<qel_pieces::ChildBuilder(const std::string&)>>(
        [&pages](const std::string& item) -> qel_pieces::ChildBuilder {
            return [&pages, item](const NodeId& parent) {
                ++pages.builds;
                pages.built.push_back(item);
                qel_reactive::on_cleanup(qel_reactive::current_owner(), [&pages] { ++pages.cleanups; });
                NodeId page = tree::mount_element(parent, "qel.label", std::string(item), {});
                tree::mount_element(page, "qel.label", std::string("inner"), {});
                return page;
            };
        });
    return cover;
}

std::vector<nav::CoverUpdate> updates_of(const RecordingTree& recording, NodeId node) {
    std::vector<nav::CoverUpdate> out;
    for (const auto& update : recording.at(node).updates) {
        if (const auto* typed = update.get_if<nav::CoverUpdate>()) out.push_back(*typed);
    }
    return out;
}

void end_dismissal(RecordingTree& recording, NodeId node) {
    recording.dispatch(node, NativeEvent::simple(qel_core::EventKind::CoverDismissed));
}

TEST(Cover, PresentsDismissesAndTearsDownOnlyAfterTheDismissalEnds) {
    with_tree([](RecordingTree& recording, NodeId root) {
        Pages pages;
        auto cover = text_cover(pages);
        cover.background = std::make_shared<const std::function<void(nav::BackgroundFill&, const std::string&)>>(
            [](nav::BackgroundFill& fill, const std::string&) {
                fill = {nav::BackgroundFill::Tag::Solid, 0.5, 0.25, 1, 1};
            });
        cover.item.set(std::string("chess"));
        auto item = cover.item;
        const std::size_t before = recording.live_count();
        NodeId node = nav::cover(std::move(cover), root);

        // An item already set is presented while the cover is built.
        ASSERT_EQ(pages.built, std::vector<std::string>{"chess"});
        EXPECT_EQ(recording.at(node).kind, "qel.cover");
        EXPECT_EQ(*recording.props_as<nav::CoverProps>(node), (nav::CoverProps{false, false, false}));
        EXPECT_EQ(recording.children_of(node).size(), 1U);
        auto updates = updates_of(recording, node);
        ASSERT_EQ(updates.size(), 1U);
        EXPECT_EQ(updates[0].variant, Variant::Present);
        EXPECT_FALSE(updates[0].shield);
        EXPECT_EQ(updates[0].background, (nav::BackgroundFill{nav::BackgroundFill::Tag::Solid, 0.5, 0.25, 1, 1}));

        // The same value again presents nothing new.
        item.set(std::string("chess"));
        qel_reactive::flush_now();
        EXPECT_EQ(pages.builds, 1);

        // Clearing sends Dismiss but keeps the page until the native side is done.
        item.set(std::nullopt);
        qel_reactive::flush_now();
        updates = updates_of(recording, node);
        ASSERT_EQ(updates.size(), 2U);
        EXPECT_EQ(updates[1].variant, Variant::Dismiss);
        EXPECT_EQ(recording.children_of(node).size(), 1U);
        EXPECT_EQ(pages.cleanups, 0);

        end_dismissal(recording, node);
        EXPECT_TRUE(recording.children_of(node).empty());
        EXPECT_EQ(pages.cleanups, 1);
        EXPECT_EQ(recording.live_count(), before + 1);  // only the cover is left

        // A second end of dismissal changes nothing.
        end_dismissal(recording, node);
        EXPECT_EQ(updates_of(recording, node).size(), 2U);
    });
}

TEST(Cover, ToolbarsDeclaredByThePageBelongToTheCover) {
    with_tree([](RecordingTree&, NodeId root) {
        std::vector<NodeId> scopes;
        nav::Cover<std::string> cover;
        cover.content = std::make_shared<const std::function<qel_pieces::ChildBuilder(const std::string&)>>(
            [&scopes](const std::string&) -> qel_pieces::ChildBuilder {
                scopes.push_back(qel_core::toolbar::current_scope());
                return [&scopes](const NodeId& parent) {
                    scopes.push_back(qel_core::toolbar::current_scope());
                    return tree::mount_element(parent, "qel.label", std::string("page"), {});
                };
            });
        cover.item.set(std::string("chess"));
        NodeId node = nav::cover(std::move(cover), root);
        EXPECT_EQ(scopes, (std::vector<NodeId>{node, node}));
        EXPECT_EQ(qel_core::toolbar::current_scope(), root);
    });
}

TEST(Cover, SwitchingItemsRebuildsWithoutDismissAndReSettingWhileClosingPresentsAnew) {
    with_tree([](RecordingTree& recording, NodeId root) {
        Pages pages;
        auto cover = text_cover(pages);
        auto item = cover.item;
        NodeId node = nav::cover(std::move(cover), root);
        EXPECT_TRUE(updates_of(recording, node).empty());

        item.set(std::string("a"));
        qel_reactive::flush_now();
        item.set(std::string("b"));
        qel_reactive::flush_now();
        EXPECT_EQ(pages.built, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(pages.cleanups, 1);
        EXPECT_EQ(recording.children_of(node).size(), 1U);
        auto updates = updates_of(recording, node);
        ASSERT_EQ(updates.size(), 2U);
        EXPECT_EQ(updates[1].variant, Variant::Present);
        EXPECT_EQ(updates[1].background.tag, nav::BackgroundFill::Tag::None);

        // Cleared and set to the same value before the dismissal ends: the old page goes at once.
        item.set(std::nullopt);
        qel_reactive::flush_now();
        item.set(std::string("b"));
        qel_reactive::flush_now();
        EXPECT_EQ(pages.builds, 3);
        EXPECT_EQ(pages.cleanups, 2);
        EXPECT_EQ(recording.children_of(node).size(), 1U);
        updates = updates_of(recording, node);
        ASSERT_EQ(updates.size(), 4U);
        EXPECT_EQ(updates[2].variant, Variant::Dismiss);
        EXPECT_EQ(updates[3].variant, Variant::Present);

        // The late end of the old dismissal no longer applies to the new page.
        end_dismissal(recording, node);
        EXPECT_EQ(recording.children_of(node).size(), 1U);
    });
}

TEST(Cover, ShieldIsReportedOnlyWhilePresentingAndBlocksBackRequests) {
    with_tree([](RecordingTree& recording, NodeId root) {
        Pages pages;
        auto cover = text_cover(pages);
        auto item = cover.item;
        NodeId node = nav::cover(std::move(cover), root);

        // Nothing presented: raising the shield sends nothing.
        std::uint64_t token = qel_core::shield::raise();
        qel_reactive::flush_now();
        EXPECT_TRUE(updates_of(recording, node).empty());

        item.set(std::string("x"));
        qel_reactive::flush_now();
        auto updates = updates_of(recording, node);
        ASSERT_EQ(updates.size(), 1U);
        EXPECT_TRUE(updates[0].shield);

        // A back request under the shield is ignored.
        recording.dispatch(node, NativeEvent::simple(qel_core::EventKind::BackRequested));
        EXPECT_EQ(item.get_untracked(), std::optional<std::string>("x"));

        qel_core::shield::lower(token);
        qel_reactive::flush_now();
        updates = updates_of(recording, node);
        ASSERT_EQ(updates.size(), 2U);
        EXPECT_EQ(updates[1].variant, Variant::SetShield);
        EXPECT_FALSE(updates[1].shield);

        recording.dispatch(node, NativeEvent::simple(qel_core::EventKind::BackRequested));
        qel_reactive::flush_now();
        EXPECT_EQ(item.get_untracked(), std::nullopt);
        EXPECT_EQ(updates_of(recording, node).back().variant, Variant::Dismiss);
    });
}

TEST(Cover, CardModeSendsATransparentBackgroundAndCentresTheCard) {
    on_fresh_thread([] {
        RecordingTree& recording = RecordingTree::install();
        recording.support_table[47] = qel_core::tree::Support::NotOffered;
        NodeId root = recording.make_root();
        Pages pages;
        auto cover = text_cover(pages);
        cover.sheet = true;
        cover.background = std::make_shared<const std::function<void(nav::BackgroundFill&, const std::string&)>>(
            [](nav::BackgroundFill& fill, const std::string&) {
                fill = {nav::BackgroundFill::Tag::Solid, 1, 1, 1, 1};
            });
        cover.item.set(std::string("card"));
        NodeId node = nav::cover(std::move(cover), root);
        auto updates = updates_of(recording, node);
        ASSERT_EQ(updates.size(), 1U);
        EXPECT_EQ(updates[0].background, (nav::BackgroundFill{nav::BackgroundFill::Tag::Solid, 0, 0, 0, 0}));
        // Backdrop and card inside one container; the page sits in the card.
        ASSERT_EQ(recording.children_of(node).size(), 1U);
        NodeId container = recording.children_of(node)[0];
        ASSERT_EQ(recording.children_of(container).size(), 2U);
        EXPECT_EQ(recording.children_of(recording.children_of(container)[1]).size(), 1U);
    });
}

TEST(Cover, RegisteredCoverFollowsTheRouteAndGoesBackByRank) {
    with_tree([](RecordingTree& recording, NodeId root) {
        Pages pages;
        EXPECT_FALSE(nav::go_back());
        auto cover = text_cover(pages);
        cover.register_stack = true;
        auto item = cover.item;
        qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
        NodeId node = qel_reactive::with_owner(owner, [&] { return nav::cover(std::move(cover), root); });

        EXPECT_TRUE(qel_core::nav::navigate("/game"));
        qel_reactive::flush_now();
        EXPECT_EQ(item.get_untracked(), std::optional<std::string>("game"));
        EXPECT_EQ(pages.built.back(), "game");

        EXPECT_TRUE(nav::go_back());
        qel_reactive::flush_now();
        EXPECT_EQ(item.get_untracked(), std::nullopt);
        EXPECT_EQ(updates_of(recording, node).back().variant, Variant::Dismiss);
        EXPECT_FALSE(nav::go_back());

        // Disposing the cover's owner removes the registration.
        qel_reactive::dispose_owner(owner);
        EXPECT_FALSE(qel_core::nav::navigate("/again"));
    });
}

TEST(Cover, BackDismissesTheMostRecentlyPresentedCoverFirst) {
    with_tree([](RecordingTree&, NodeId root) {
        Pages first_pages;
        Pages second_pages;
        auto first = text_cover(first_pages);
        auto second = text_cover(second_pages);
        first.register_stack = true;
        second.register_stack = true;
        auto first_item = first.item;
        auto second_item = second.item;
        nav::cover(std::move(first), root);
        nav::cover(std::move(second), root);

        // Presented in the order second, then first: first holds the higher rank.
        second_item.set(std::string("b"));
        qel_reactive::flush_now();
        first_item.set(std::string("a"));
        qel_reactive::flush_now();

        EXPECT_TRUE(nav::go_back());
        qel_reactive::flush_now();
        EXPECT_EQ(first_item.get_untracked(), std::nullopt);
        EXPECT_EQ(second_item.get_untracked(), std::optional<std::string>("b"));

        EXPECT_TRUE(nav::go_back());
        qel_reactive::flush_now();
        EXPECT_EQ(second_item.get_untracked(), std::nullopt);
        EXPECT_FALSE(nav::go_back());
    });
}

TEST(Cover, CardFrameIsClampedAndCentred) {
    struct Case {
        qel_core::layout::Rect bounds;
        bool large;
        qel_core::layout::Rect expected;
    };
    const Case cases[] = {
        {{0, 0, 1000, 1000}, false, {180, 190, 640, 620}},
        {{0, 0, 1000, 1000}, true, {20, 60, 960, 880}},
        {{0, 0, 200, 200}, false, {-60, -50, 320, 300}},
        {{10, 20, 401, 500}, false, {30, 60, 361, 420}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nav::card_frame(c.bounds, c.large), c.expected);
    }
}

TEST(NavPage, ReportsChangedSizesOnly) {
    with_tree([](RecordingTree& recording, NodeId root) {
        nav::PageSizes sizes = nav::make_page_sizes();
        NodeId page = nav::mount_nav_page(root, nav::NavPageProps{"Settings", false, nav::NavColumn::Content}, sizes);
        EXPECT_EQ(recording.at(page).kind, "qel.nav_page");
        EXPECT_EQ(*recording.props_as<nav::NavPageProps>(page),
                  (nav::NavPageProps{"Settings", false, nav::NavColumn::Content}));
        EXPECT_TRUE(recording.at(page).layout_boundary);

        const std::size_t runs = recording.layout_runs;
        recording.dispatch(page, {qel_core::EventKind::SizeChanged, qel_core::event::Pair{300, 200}});
        EXPECT_EQ((*sizes->borrow_mut())[page], (std::pair<double, double>{300, 200}));
        const std::size_t after_first = recording.layout_runs;
        EXPECT_GT(after_first, runs);
        recording.dispatch(page, {qel_core::EventKind::SizeChanged, qel_core::event::Pair{300, 200}});
        EXPECT_EQ(recording.layout_runs, after_first);
    });
}

TEST(NavPieces, DepthUsesCountAndNeverGoNegative) {
    on_fresh_thread([] {
        qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
        qel_reactive::with_owner(owner, [] {
            nav::note_depth_use();
            nav::note_depth_use();
        });
        EXPECT_EQ((*nav::nav_pieces_state().depth_uses.borrow_mut())[0], 2U);
        qel_reactive::dispose_owner(owner);
        EXPECT_EQ((*nav::nav_pieces_state().depth_uses.borrow_mut())[0], 0U);
        EXPECT_EQ(nav::current_context().tag, 0U);
        EXPECT_TRUE(nav::visibility_snapshot().empty());
    });
}

}  // namespace
