// The counter scope: pieces built inside share one fresh counter; outside there is none.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "qel_core/tree/mount.hpp"
#include "qel_piece_settings/counter_scope.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_reactive/signal.hpp"
#include "qel_test/with_tree.hpp"

namespace qel_piece_settings {
namespace {

using qel_core::NodeId;
using qel_test::RecordingTree;

// A piece that records the counter its owner finds, and bumps it.
qel_pieces::BoxedPiece counting_piece(std::vector<std::optional<std::uint64_t>>& seen,
                                      std::vector<std::shared_ptr<std::uint64_t>>& cells) {
    return qel_pieces::make_piece([&seen, &cells](const NodeId& parent) {
        std::optional<NavCounterScope> scope =
            qel_reactive::use_context<NavCounterScope>(qel_reactive::current_owner());
        seen.push_back(scope ? std::optional<std::uint64_t>(*scope->counter) : std::nullopt);
        if (scope) {
            cells.push_back(scope->counter);
            ++*scope->counter;
        }
        return qel_core::tree::mount_element(parent, "qel.container", {}, {});
    });
}

TEST(CounterScope, PiecesInsideShareAFreshCounterFromZeroAndNothingLeaksOutside) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        std::vector<std::optional<std::uint64_t>> seen;
        std::vector<std::shared_ptr<std::uint64_t>> cells;
        std::vector<qel_pieces::BoxedPiece> pieces;
        pieces.push_back(counting_piece(seen, cells));
        pieces.push_back(counting_piece(seen, cells));
        NodeId last = mount_in_counter_scope(std::move(pieces), root);
        ASSERT_EQ(tree.children_of(root).size(), 2u);
        EXPECT_EQ(last, tree.children_of(root).back());
        EXPECT_EQ(seen, (std::vector<std::optional<std::uint64_t>>{0, 1}));
        ASSERT_EQ(cells.size(), 2u);
        EXPECT_EQ(cells[0], cells[1]);

        // A second scope starts again at 0; a scope nested inside gets its own counter.
        seen.clear();
        std::vector<qel_pieces::BoxedPiece> outer;
        outer.push_back(counting_piece(seen, cells));
        outer.push_back(qel_pieces::make_piece([&](const NodeId& parent) {
            std::vector<qel_pieces::BoxedPiece> inner;
            inner.push_back(counting_piece(seen, cells));
            return mount_in_counter_scope(std::move(inner), parent);
        }));
        mount_in_counter_scope(std::move(outer), root);
        EXPECT_EQ(seen, (std::vector<std::optional<std::uint64_t>>{0, 0}));
        EXPECT_NE(cells[2], cells[3]);

        // Outside any scope nothing is found, and an empty scope answers the parent.
        seen.clear();
        qel_pieces::build(counting_piece(seen, cells), root);
        EXPECT_EQ(seen, (std::vector<std::optional<std::uint64_t>>{std::nullopt}));
        EXPECT_EQ(mount_in_counter_scope({}, root), root);
    });
}

}  // namespace
}  // namespace qel_piece_settings
