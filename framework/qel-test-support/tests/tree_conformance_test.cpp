// The recording tree against the answers every tree must give alike (the same table runs against
// the tree over the real toolkit in that package's display tests).

#include <gtest/gtest.h>

#include "qel_test/tree_conformance.hpp"
#include "qel_test/with_tree.hpp"

namespace {

TEST(RecordingTreeConformance, AnswersAsEveryTreeMust) {
    for (const qel_test::conformance::Case& each : qel_test::conformance::cases()) {
        qel_test::with_tree([&](qel_test::RecordingTree& tree, qel_core::NodeId root) {
            EXPECT_EQ(each.run(tree, root), each.expected) << each.name;
        });
    }
}

}  // namespace
