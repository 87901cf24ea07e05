#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fresh_runtime.hpp"
#include "qel_reactive/reactive.hpp"

namespace qr = qel_reactive;

namespace {

TEST(Runtime, SerialsStartAtZeroAndDepthsFollowTheOwnerTree) {
    in_fresh_runtime([] {
        qr::Signal first{0};
        qr::Signal second{0};
        EXPECT_EQ(qr::inspect_node(first.key())->serial, 0u);
        EXPECT_EQ(qr::inspect_node(second.key())->serial, 1u);

        EXPECT_EQ(qr::inspect_owner(qr::root_owner())->depth, 0u);
        qr::OwnerKey child = qr::create_child_owner();
        qr::OwnerKey grandchild = qr::create_child_owner_of(child);
        EXPECT_EQ(qr::inspect_owner(child)->depth, 1u);
        EXPECT_EQ(qr::inspect_owner(grandchild)->depth, 2u);
        EXPECT_EQ(qr::inspect_owner(qr::create_root_owner())->depth, 0u);

        qr::NodeKey in_grandchild = qr::with_owner(grandchild, [] { return qr::Signal{1}.key(); });
        EXPECT_EQ(qr::inspect_node(in_grandchild)->depth, 2u);
    });
}

TEST(Runtime, DisposalRunsChildrenFirstThenNodeCleanupsThenOwnerCleanups) {
    in_fresh_runtime([] {
        std::vector<std::string> order;
        qr::OwnerKey parent = qr::create_child_owner();
        qr::OwnerKey child = qr::create_child_owner_of(parent);
        qr::with_owner(parent, [&] {
            qr::Effect first([] {});
            qr::Effect second([] {});
            qr::add_node_cleanup(first, [&] { order.push_back("parent node 1 a"); });
            qr::add_node_cleanup(first, [&] { order.push_back("parent node 1 b"); });
            qr::add_node_cleanup(second, [&] { order.push_back("parent node 2"); });
            qr::on_cleanup(parent, [&] { order.push_back("parent owner"); });
        });
        qr::with_owner(child, [&] {
            qr::Effect effect([] {});
            qr::add_node_cleanup(effect, [&] { order.push_back("child node"); });
            qr::on_cleanup(child, [&] { order.push_back("child owner"); });
        });

        qr::dispose_owner(parent);
        EXPECT_EQ(order, (std::vector<std::string>{"child node", "child owner", "parent node 1 a", "parent node 1 b",
                                                   "parent node 2", "parent owner"}));
        EXPECT_FALSE(qr::owner_alive(parent));
        EXPECT_FALSE(qr::owner_alive(child));
        EXPECT_EQ(qr::inspect_owner(qr::root_owner())->child_count, 0u);

        qr::dispose_owner(parent);  // a second disposal does nothing
        EXPECT_EQ(order.size(), 6u);
    });
}

TEST(Runtime, ADisposedOwnersKeyNeverMatchesItsReusedSlot) {
    in_fresh_runtime([] {
        qr::OwnerKey old_owner = qr::create_child_owner();
        qr::dispose_owner(old_owner);
        qr::OwnerKey new_owner = qr::create_child_owner();
        EXPECT_EQ(new_owner.index, old_owner.index);
        EXPECT_FALSE(qr::owner_alive(old_owner));
        EXPECT_TRUE(qr::owner_alive(new_owner));
        qr::dispose_owner(old_owner);  // must not touch the new occupant
        EXPECT_TRUE(qr::owner_alive(new_owner));
    });
}

TEST(Runtime, AChildCreatedUnderADisposedOwnerHasDepthOneAndSurvives) {
    in_fresh_runtime([] {
        qr::OwnerKey scope = qr::create_child_owner();
        qr::OwnerKey orphan = qr::with_owner(scope, [&] {
            qr::dispose_owner(scope);
            return qr::create_child_owner();
        });
        EXPECT_EQ(qr::inspect_owner(orphan)->depth, 1u);
        qr::dispose_owner(qr::root_owner());
        EXPECT_TRUE(qr::owner_alive(orphan));
    });
}

TEST(Runtime, DependenciesAreRecordedOnceAndUnlinkedOnDisposal) {
    in_fresh_runtime([] {
        qr::Signal source{1};
        qr::Signal hidden{2};
        qr::OwnerKey scope = qr::create_child_owner();
        qr::NodeKey effect = qr::with_owner(scope, [&] {
            return qr::Effect([&] {
                       (void)source.get();
                       (void)source.get();
                       qr::untrack([&] { (void)hidden.get(); });
                   })
                .key();
        });
        EXPECT_EQ(qr::inspect_node(effect)->source_count, 1u);
        EXPECT_EQ(qr::inspect_node(source.key())->subscriber_count, 1u);
        EXPECT_EQ(qr::inspect_node(hidden.key())->subscriber_count, 0u);

        qr::dispose_owner(scope);
        EXPECT_FALSE(qr::node_alive(effect));
        EXPECT_EQ(qr::inspect_node(source.key())->subscriber_count, 0u);
    });
}

// Unlinking moves list entries around; every remaining edge must still be found from both sides.
TEST(Runtime, EdgesStayConsistentWhileReadersComeAndGo) {
    in_fresh_runtime([] {
        qr::Signal a{0};
        qr::Signal b{0};
        std::vector<qr::OwnerKey> scopes;
        std::vector<int> runs(6, 0);
        for (int i = 0; i < 6; ++i) {
            scopes.push_back(qr::create_child_owner());
            qr::with_owner(scopes.back(), [&, i] {
                qr::Effect([&, i] {
                    ++runs[i];
                    if (i % 2 == 0) (void)a.get();
                    (void)b.get();
                    if (i % 2 == 1) (void)a.get();
                });
            });
        }
        qr::dispose_owner(scopes[1]);
        qr::dispose_owner(scopes[4]);
        a.set(1);
        qr::flush();
        b.set(1);
        qr::flush();
        EXPECT_EQ(runs, (std::vector<int>{3, 1, 3, 3, 1, 3}));
        EXPECT_EQ(qr::inspect_node(a.key())->subscriber_count, 4u);
        EXPECT_EQ(qr::inspect_node(b.key())->subscriber_count, 4u);
    });
}

TEST(Runtime, ContextsAreFoundUpTheOwnerTree) {
    in_fresh_runtime([] {
        struct Theme {
            std::string name;
        };
        qr::OwnerKey parent = qr::create_child_owner();
        qr::OwnerKey child = qr::create_child_owner_of(parent);
        EXPECT_FALSE(qr::use_context<Theme>(child).has_value());

        qr::provide_context(parent, Theme{"dark"});
        EXPECT_EQ(qr::use_context<Theme>(child)->name, "dark");
        qr::provide_context(parent, Theme{"light"});  // replaces the value of the same type
        EXPECT_EQ(qr::use_context<Theme>(child)->name, "light");
        EXPECT_FALSE(qr::use_context<int>(child).has_value());

        qr::dispose_owner(parent);
        qr::provide_context(parent, Theme{"ignored"});  // dead owner: dropped
        EXPECT_FALSE(qr::use_context<Theme>(child).has_value());
    });
}

TEST(Runtime, CleanupsOfDeadOwnersAreDroppedUnrun) {
    in_fresh_runtime([] {
        qr::OwnerKey scope = qr::create_child_owner();
        qr::dispose_owner(scope);
        bool ran = false;
        qr::on_cleanup(scope, [&] { ran = true; });
        qr::dispose_owner(scope);
        EXPECT_FALSE(ran);
    });
}

}  // namespace
