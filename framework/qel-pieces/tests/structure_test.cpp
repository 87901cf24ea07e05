#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/structure.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace {

using qel_core::NodeId;
using qel_pieces::ChildBuilder;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
using qel_test::with_tree;
namespace structure = qel_pieces::structure;
namespace tree = qel_core::tree;

// A branch of a label and an effect that counts its runs and its cleanups.
struct Probe {
    int builds = 0;
    int cleanups = 0;
    int effect_runs = 0;
};

ChildBuilder probe_branch(Probe& probe, std::string kind, qel_reactive::Signal<int> tick) {
    return [&probe, kind = std::move(kind), tick](const NodeId& parent) {
        ++probe.builds;
        NodeId holder = tree::mount_element(parent, kind, {}, {});
        tree::mount_element(holder, "qel.label", {}, {});
        qel_reactive::Effect([&probe, tick] {
            tick.get();
            ++probe.effect_runs;
        });
        qel_reactive::on_cleanup(qel_reactive::current_owner(), [&probe] { ++probe.cleanups; });
        return holder;
    };
}

TEST(ConditionalRegion, RebuildsOnlyOnChangeWithFreshOwners) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::Signal<int> count{1};
        qel_reactive::Signal<int> tick{0};
        Probe probe;
        NodeId anchor = structure::mount_dynamic(
            {structure::shared_fn([count] { return count.get() > 0; }),
             structure::shared_fn([&, tick] { return probe_branch(probe, "qel.then", tick); }), nullptr},
            root);
        auto kinds = [&] {
            std::vector<std::string> out;
            for (NodeId child : recording.children_of(anchor)) out.push_back(recording.at(child).kind);
            return out;
        };
        EXPECT_EQ(recording.at(anchor).kind, "qel.layout");
        EXPECT_EQ(kinds(), std::vector<std::string>{"qel.then"});

        count.set(2);  // still true
        qel_reactive::flush_now();
        EXPECT_EQ(probe.builds, 1);

        count.set(0);  // no else branch: empty
        qel_reactive::flush_now();
        EXPECT_TRUE(kinds().empty());
        EXPECT_EQ(probe.cleanups, 1);
        int runs_before = probe.effect_runs;
        tick.set(1);
        qel_reactive::flush_now();
        EXPECT_EQ(probe.effect_runs, runs_before);  // the old branch's effect is gone

        count.set(3);
        qel_reactive::flush_now();
        EXPECT_EQ(probe.builds, 2);
        EXPECT_EQ(kinds(), std::vector<std::string>{"qel.then"});
        tick.set(2);
        qel_reactive::flush_now();
        EXPECT_EQ(probe.effect_runs, runs_before + 2);  // the fresh effect's first run and this change
    });
}

TEST(ConditionalRegion, ThousandRebuildsKeepLiveElementsFlat) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::Signal<bool> shown{true};
        qel_reactive::Signal<int> tick{0};
        Probe then_probe;
        Probe else_probe;
        structure::mount_dynamic({structure::shared_fn([shown] { return shown.get(); }),
                                  structure::shared_fn([&, tick] { return probe_branch(then_probe, "qel.a", tick); }),
                                  structure::shared_fn([&, tick] { return probe_branch(else_probe, "qel.b", tick); })},
                                 root);
        std::size_t live = recording.live_count();
        for (int i = 0; i < 1000; ++i) {
            shown.set(i % 2 != 0);
            qel_reactive::flush_now();
            EXPECT_EQ(recording.live_count(), live);
        }
        EXPECT_EQ(then_probe.builds + else_probe.builds, 1001);
        EXPECT_EQ(then_probe.cleanups + else_probe.cleanups, 1000);
        // Only the live branch's effect still runs.
        int runs = then_probe.effect_runs + else_probe.effect_runs;
        tick.set(1);
        qel_reactive::flush_now();
        EXPECT_EQ(then_probe.effect_runs + else_probe.effect_runs, runs + 1);
    });
}

TEST(KeyedRegion, FollowsTheKeyAfterTheConditionalAnchor) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::Signal<std::optional<std::uint8_t>> key{std::uint8_t{3}};
        qel_reactive::Signal<int> tick{0};
        Probe cond;
        std::vector<std::uint8_t> built;
        auto builder = std::make_shared<const std::function<ChildBuilder(std::uint8_t)>>([&](std::uint8_t k) {
            return ChildBuilder([&built, k](const NodeId& parent) {
                built.push_back(k);
                return tree::mount_element(parent, "qel.key" + std::to_string(k), {}, {});
            });
        });
        structure::mount_keyed(
            {{structure::shared_fn([] { return true; }),
              structure::shared_fn([&, tick] { return probe_branch(cond, "qel.cond", tick); }), nullptr},
             structure::shared_fn([key] { return key.get(); }),
             builder},
            root);
        std::vector<NodeId> anchors = recording.children_of(root);
        ASSERT_EQ(anchors.size(), 2u);
        EXPECT_EQ(recording.at(recording.children_of(anchors[0]).at(0)).kind, "qel.cond");
        auto keyed_kinds = [&] {
            std::vector<std::string> out;
            for (NodeId child : recording.children_of(anchors[1])) out.push_back(recording.at(child).kind);
            return out;
        };
        EXPECT_EQ(keyed_kinds(), std::vector<std::string>{"qel.key3"});
        key.set(std::nullopt);
        qel_reactive::flush_now();
        EXPECT_TRUE(keyed_kinds().empty());
        key.set(3);
        qel_reactive::flush_now();
        EXPECT_EQ(keyed_kinds(), std::vector<std::string>{"qel.key3"});
        // Every key is a key: the highest ones too, and the change after them.
        for (std::uint8_t next : {std::uint8_t{254}, std::uint8_t{255}, std::uint8_t{3}}) {
            key.set(next);
            qel_reactive::flush_now();
            EXPECT_EQ(keyed_kinds(), std::vector<std::string>{"qel.key" + std::to_string(next)});
        }
        EXPECT_EQ(built, (std::vector<std::uint8_t>{3, 3, 254, 255, 3}));

        NodeId other = recording.make_root();
        qel_reactive::Signal<std::optional<std::uint8_t>> none{std::nullopt};
        structure::mount_keyed(
            {{structure::shared_fn([] { return false; }), structure::shared_fn([] { return ChildBuilder(); }), nullptr},
             structure::shared_fn([none] { return none.get(); }),
             builder},
            other);
        for (NodeId anchor : recording.children_of(other)) EXPECT_TRUE(recording.children_of(anchor).empty());
        EXPECT_EQ(built.size(), 5u);
    });
}

TEST(ConditionalRegion, StopsWithItsOwner) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::Signal<bool> shown{true};
        qel_reactive::Signal<int> tick{0};
        Probe probe;
        qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
        NodeId anchor = qel_reactive::with_owner(owner, [&] {
            return structure::mount_dynamic(
                {structure::shared_fn([shown] { return shown.get(); }),
                 structure::shared_fn([&, tick] { return probe_branch(probe, "qel.then", tick); }), nullptr},
                root);
        });
        qel_reactive::dispose_owner(owner);
        EXPECT_EQ(probe.cleanups, 1);  // the branch owner goes with the region owner
        shown.set(false);
        qel_reactive::flush_now();
        shown.set(true);
        qel_reactive::flush_now();
        EXPECT_EQ(probe.builds, 1);
        EXPECT_EQ(recording.children_of(anchor).size(), 1u);  // disposal alone removes no element

        NodeId group = structure::mount_group(root);
        EXPECT_EQ(recording.at(group).kind, "qel.layout");
        EXPECT_TRUE(recording.children_of(group).empty());
    });
}

// The parent lays out a region's content in the anchor's place, so an empty region takes no room
// (no gap in a wrapping grid) and the content's expand hints reach the parent; a group stays a node
// of its own, its children overlapping inside it.
TEST(ConditionalRegion, ItsAnchorsStandAsideInTheParentsLayoutButAGroupDoesNot) {
    with_tree([](RecordingTree& recording, NodeId root) {
        NodeId empty = structure::mount_dynamic(
            {structure::shared_fn([] { return false; }), structure::shared_fn([] { return ChildBuilder(); }), nullptr},
            root);
        EXPECT_TRUE(recording.at(empty).hints.transparent);
        NodeId keyed_parent = recording.make_root();
        structure::mount_keyed(
            {{structure::shared_fn([] { return false; }), structure::shared_fn([] { return ChildBuilder(); }), nullptr},
             structure::shared_fn([] { return std::optional<std::uint8_t>(); }),
             std::make_shared<const std::function<ChildBuilder(std::uint8_t)>>(
                 [](std::uint8_t) { return ChildBuilder(); })},
            keyed_parent);
        for (NodeId anchor : recording.children_of(keyed_parent)) EXPECT_TRUE(recording.at(anchor).hints.transparent);
        EXPECT_FALSE(recording.at(structure::mount_group(root)).hints.transparent);
    });
}

}  // namespace
