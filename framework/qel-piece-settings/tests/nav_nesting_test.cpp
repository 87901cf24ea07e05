// Navigation stacks inside other navigation pieces: joining the enclosing piece or standing alone,
// the busy count, the depth and the root page's toolbar, the root title, and guards around a build.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel_core/nav/nav.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_piece_settings/nav_stack.hpp"
#include "qel_piece_settings/sidebar.hpp"
#include "qel_pieces/nav_support.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace qel_pieces::nav {
namespace {

using qel_test::RecordingTree;
using Path = qel_reactive::Signal<std::vector<PageKey>>;

void collect_kind(const RecordingTree& tree, NodeId at, const std::string& kind, std::vector<NodeId>& out) {
    if (tree.at(at).kind == kind) out.push_back(at);
    for (NodeId child : tree.children_of(at)) collect_kind(tree, child, kind, out);
}

std::vector<NodeId> nodes_of_kind(const RecordingTree& tree, NodeId root, const std::string& kind) {
    std::vector<NodeId> out;
    collect_kind(tree, root, kind, out);
    return out;
}

BoxedPiece nesting_leaf(std::string kind, std::string label = {}) {
    return make_piece([kind = std::move(kind), label = std::move(label)](const NodeId& parent) {
        return qel_core::tree::mount_element(parent, kind, qel_core::AnyValue(label), {});
    });
}

// A stack whose pages show "test.inner" leaves labelled with their keys.
NavStackSpec inner_stack(Path path) {
    NavStackSpec spec(std::move(path), std::make_shared<const std::function<BoxedPiece()>>(
                                           [] { return nesting_leaf("test.inner_root"); }));
    spec.page_content = std::make_shared<const std::function<BoxedPiece(const PageKey&)>>(
        [](const PageKey& key) { return nesting_leaf("test.inner", page_segment(key)); });
    spec.page_title = std::make_shared<const std::function<std::string(const PageKey&)>>(
        [](const PageKey& key) { return "Inner " + page_segment(key); });
    return spec;
}

std::vector<NavUpdate> nav_updates(const RecordingTree& tree, NodeId nav) {
    std::vector<NavUpdate> out;
    for (const qel_core::AnyValue& update : tree.at(nav).updates) {
        if (const auto* nav_update = update.get_if<NavUpdate>()) out.push_back(*nav_update);
    }
    return out;
}

std::size_t count_kind(const std::vector<NavUpdate>& updates, NavUpdate::Kind kind) {
    return static_cast<std::size_t>(
        std::ranges::count_if(updates, [kind](const NavUpdate& update) { return update.kind == kind; }));
}

std::vector<std::uint8_t> busy_updates(const RecordingTree& tree, NodeId nav) {
    std::vector<std::uint8_t> out;
    for (const qel_core::AnyValue& update : tree.at(nav).updates) {
        if (const auto* busy = update.get_if<BusyUpdate>()) out.push_back(busy->busy);
    }
    return out;
}

// A stack built in the page of a sidebar joins the sidebar only while the sidebar stacks its pages.
TEST(NavStackNesting, AStackInASidebarPageJoinsItOnlyWhenTheSidebarStacksItsPages) {
    struct Case {
        const char* name;
        std::optional<NavMode> layout_override;
        std::size_t nav_nodes;
    };
    const Case cases[] = {
        {"side by side", std::nullopt, 2}, {"stacked", NavMode::Stacked, 1}, {"one column", NavMode::Single, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qel_test::with_tree([&](RecordingTree& tree, NodeId root) {
            // The layout answers of the GTK backend.
            tree.support_table = {{34, qel_core::tree::Support::Native},
                                  {35, qel_core::tree::Support::Native},
                                  {36, qel_core::tree::Support::NotOffered},
                                  {37, qel_core::tree::Support::NotOffered},
                                  {38, qel_core::tree::Support::Native}};
            Path inner_path(std::vector<PageKey>{});
            qel_reactive::Signal<std::string> selection(std::string("general"));
            NavSidebar sidebar(selection);
            sidebar.layout_override = c.layout_override;
            sidebar =
                std::move(sidebar).row(NavItem::make("general", Text("General"))
                                           .with_page(std::make_shared<const std::function<BoxedPiece()>>([inner_path] {
                                               return make_piece([inner_path](const NodeId& parent) {
                                                   return build_nav_stack(inner_stack(inner_path), parent);
                                               });
                                           })));
            const NodeId outer = build_nav_sidebar(std::move(sidebar), root);
            qel_reactive::flush_now();
            EXPECT_EQ(nodes_of_kind(tree, root, "qel.nav").size(), c.nav_nodes);
            ASSERT_EQ(nodes_of_kind(tree, root, "test.inner_root").size(), 1u);

            inner_path.set({std::string("sound")});
            qel_reactive::flush_now();
            const std::vector<NodeId> inner = nodes_of_kind(tree, root, "test.inner");
            ASSERT_EQ(inner.size(), 1u);
            // The pushed page hangs under the sidebar's node exactly when the stack joined it.
            const NodeId page = *tree.at(inner[0]).parent;
            EXPECT_EQ(*tree.at(page).parent == outer, c.nav_nodes == 1);

            // A back gesture on the sidebar takes a joined stack's page first.
            if (c.nav_nodes == 1) {
                tree.dispatch(outer, {qel_core::EventKind::BackRequested, std::uint8_t{0}});
                qel_reactive::flush_now();
                EXPECT_TRUE(inner_path.get_untracked().empty());
                EXPECT_TRUE(nodes_of_kind(tree, root, "test.inner").empty());
                EXPECT_EQ(selection.get_untracked(), "general");
            }
        });
    }
}

// A stack built in a page of a standing stack joins it: its pages, titles, back and busy count go
// through the outer stack's node, and they leave it again when the inner stack's owner ends.
TEST(NavStackNesting, AJoinedStackUsesTheOuterNodeAndLeavesItCleanly) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        Path outer_path(std::vector<PageKey>{});
        Path inner_path(std::vector<PageKey>{});
        NavStackSpec outer_spec(outer_path, std::make_shared<const std::function<BoxedPiece()>>(
                                                [] { return nesting_leaf("test.outer_root"); }));
        outer_spec.page_content =
            std::make_shared<const std::function<BoxedPiece(const PageKey&)>>([inner_path](const PageKey&) {
                return make_piece([inner_path](const NodeId& parent) {
                    NavStackSpec inner = inner_stack(inner_path);
                    inner.back_guard = std::make_shared<const std::function<bool(const std::function<void()>&)>>(
                        [](const std::function<void()>&) { return false; });
                    return build_nav_stack(std::move(inner), parent);
                });
            });
        const NodeId outer = build_nav_stack(std::move(outer_spec), root);
        outer_path.set({std::string("account")});
        qel_reactive::flush_now();
        EXPECT_EQ(nodes_of_kind(tree, root, "qel.nav"), std::vector<NodeId>{outer});

        inner_path.set({std::string("a"), std::string("b")});
        qel_reactive::flush_now();
        // Root page, the outer page and the two inner pages, all on the outer node.
        EXPECT_EQ(tree.children_of(outer).size(), 4u);
        const std::vector<NavUpdate> sent = nav_updates(tree, outer);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), (NavUpdate{NavUpdate::Kind::Title, "Inner b", false}));
        // The guarded inner stack counts as busy on the outer node while it has pages.
        EXPECT_EQ(busy_updates(tree, outer), std::vector<std::uint8_t>{1});

        // The outer node's back request reaches the inner stack's top page; the backend took it
        // away itself, so it is not told again.
        const std::size_t pops = count_kind(nav_updates(tree, outer), NavUpdate::Kind::PopPage);
        tree.dispatch(outer, {qel_core::EventKind::BackRequested, std::uint8_t{1}});
        qel_reactive::flush_now();
        EXPECT_EQ(inner_path.get_untracked(), std::vector<PageKey>{std::string("a")});
        EXPECT_EQ(outer_path.get_untracked().size(), 1u);
        EXPECT_EQ(count_kind(nav_updates(tree, outer), NavUpdate::Kind::PopPage), pops);

        // Popping the outer page ends the inner stack: its page leaves the outer node first, then
        // the outer page itself.
        outer_path.set({});
        qel_reactive::flush_now();
        EXPECT_EQ(tree.children_of(outer).size(), 1u);
        EXPECT_TRUE(nodes_of_kind(tree, root, "test.inner").empty());
        EXPECT_EQ(count_kind(nav_updates(tree, outer), NavUpdate::Kind::PopPage), pops + 2);
        EXPECT_EQ(busy_updates(tree, outer), (std::vector<std::uint8_t>{1, 0}));
        // Nothing of the inner stack answers back any more.
        tree.dispatch(outer, {qel_core::EventKind::BackRequested, std::uint8_t{0}});
        qel_reactive::flush_now();
        EXPECT_EQ(inner_path.get_untracked(), std::vector<PageKey>{std::string("a")});
    });
}

TEST(NavStackNesting, AStackWithABackGuardCountsAsBusyWhilePagesArePushed) {
    for (const bool guarded : {true, false}) {
        SCOPED_TRACE(guarded ? "guarded" : "unguarded");
        qel_test::with_tree([&](RecordingTree& tree, NodeId root) {
            Path path(std::vector<PageKey>{});
            NavStackSpec spec = inner_stack(path);
            if (guarded) {
                spec.back_guard = std::make_shared<const std::function<bool(const std::function<void()>&)>>(
                    [](const std::function<void()>&) { return false; });
            }
            const NodeId nav = build_nav_stack(std::move(spec), root);
            for (const auto& step :
                 {std::vector<PageKey>{std::string("a")}, std::vector<PageKey>{std::string("a"), std::string("b")},
                  std::vector<PageKey>{}, std::vector<PageKey>{std::string("c")}}) {
                path.set(step);
                qel_reactive::flush_now();
            }
            EXPECT_EQ(busy_updates(tree, nav),
                      guarded ? (std::vector<std::uint8_t>{1, 0, 1}) : std::vector<std::uint8_t>{});
        });
    }
}

TEST(NavStackNesting, TheRootPagesToolbarAndTitleShowOnlyWhileItIsOnTop) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        Path path(std::vector<PageKey>{});
        qel_reactive::Signal<std::string> name(std::string("Settings"));
        qel_reactive::Signal<std::uint64_t> depth(std::uint64_t{7});
        NavStackSpec spec = inner_stack(path);
        spec.title = Text::dynamic([name] { return name.get(); });
        spec.depth = depth;
        spec.toolbar.push_back(toolbar::button("search", Text("Search")));
        const NodeId nav = build_nav_stack(std::move(spec), root);
        qel_reactive::flush_now();
        auto bar = [&] {
            std::vector<std::string> ids;
            auto found = tree.header_bars.find(root);
            if (found != tree.header_bars.end()) {
                for (const auto& item : found->second) ids.push_back(item.id);
            }
            return ids;
        };
        auto titles = [&] {
            std::vector<std::string> out;
            for (const NavUpdate& update : nav_updates(tree, nav)) {
                if (update.kind == NavUpdate::Kind::Title) out.push_back(update.title);
            }
            return out;
        };
        EXPECT_EQ(depth.get_untracked(), 0u);
        EXPECT_EQ(bar(), std::vector<std::string>{"search"});
        // The root page was mounted with its title: nothing more is sent for it at first.
        EXPECT_TRUE(titles().empty());

        path.set({std::string("a")});
        qel_reactive::flush_now();
        EXPECT_EQ(depth.get_untracked(), 1u);
        EXPECT_TRUE(bar().empty());
        // A new root title waits until the root page is on top again.
        name.set("Preferences");
        qel_reactive::flush_now();
        EXPECT_EQ(titles(), (std::vector<std::string>{"Inner a"}));

        path.set({});
        qel_reactive::flush_now();
        EXPECT_EQ(depth.get_untracked(), 0u);
        EXPECT_EQ(bar(), std::vector<std::string>{"search"});
        EXPECT_EQ(titles(), (std::vector<std::string>{"Inner a", "Preferences"}));
    });
}

// A guard in force where a stack is built decides whether the core's back may use that stack;
// the guard list is left as found, also when the build throws.
TEST(NavStackNesting, AGuardAroundTheBuildHoldsTheStacksBuiltInside) {
    qel_test::with_tree([](RecordingTree&, NodeId root) {
        Path path(std::vector<PageKey>{std::string("a")});
        bool allow = false;
        NavScope scope{root, make_page_sizes(), std::make_shared<std::vector<std::function<void(std::uint8_t)>>>(),
                       std::make_shared<bool>(true), std::make_shared<std::uint64_t>(0)};
        build_with_nav_guard(std::make_shared<const std::function<bool()>>([&allow] { return allow; }), scope,
                             make_piece([path](const NodeId& parent) {
                                 EXPECT_EQ(nav_guard_depth(), 1u);
                                 return build_nav_stack(inner_stack(path), parent);
                             }),
                             root);
        EXPECT_EQ(nav_guard_depth(), 0u);
        EXPECT_EQ(nav_scope_depth(), 0u);
        qel_reactive::flush_now();

        EXPECT_FALSE(qel_core::nav::go_back());
        EXPECT_EQ(path.get_untracked().size(), 1u);
        allow = true;
        EXPECT_TRUE(qel_core::nav::go_back());
        qel_reactive::flush_now();
        EXPECT_TRUE(path.get_untracked().empty());

        EXPECT_THROW(build_with_nav_guard(
                         nullptr, scope,
                         make_piece([](const NodeId&) -> NodeId { throw std::runtime_error("build failed"); }), root),
                     std::runtime_error);
        EXPECT_EQ(nav_guard_depth(), 0u);
        EXPECT_EQ(nav_scope_depth(), 0u);
    });
}

}  // namespace
}  // namespace qel_pieces::nav
