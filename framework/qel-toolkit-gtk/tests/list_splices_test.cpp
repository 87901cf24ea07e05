// The row changes the core queues become as few GTK splices as possible, and a change that does
// not fit the rows shown is refused whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel_toolkit_gtk/list_view.hpp"

namespace qel_toolkit_gtk {
namespace {

ListDelta insert_at(std::uint64_t index) { return {ListDelta::Kind::Insert, index, 0}; }
ListDelta remove_at(std::uint64_t index) { return {ListDelta::Kind::Remove, index, 0}; }
ListDelta move_from(std::uint64_t from, std::uint64_t to) { return {ListDelta::Kind::Move, from, to}; }

struct SpliceCase {
    std::string name;
    std::uint64_t shown;
    std::vector<ListDelta> deltas;
    std::uint64_t source_count;
    std::optional<std::vector<ListSplice>> expected;
};

TEST(ListSplices, DeltasBecomeMergedSplicesOrAreRefusedWhole) {
    const std::vector<SpliceCase> cases = {
        {"five inserts at one index",
         10,
         {insert_at(4), insert_at(4), insert_at(4), insert_at(4), insert_at(4)},
         15,
         std::vector<ListSplice>{{4, 0, 5}}},
        {"appending inserts", 2, {insert_at(2), insert_at(3), insert_at(4)}, 5, std::vector<ListSplice>{{2, 0, 3}}},
        {"removing one index three times",
         10,
         {remove_at(3), remove_at(3), remove_at(3)},
         7,
         std::vector<ListSplice>{{3, 3, 0}}},
        {"removing backwards", 10, {remove_at(5), remove_at(4)}, 8, std::vector<ListSplice>{{4, 2, 0}}},
        {"separate changes", 10, {insert_at(0), remove_at(8)}, 10, std::vector<ListSplice>{{0, 0, 1}, {8, 1, 0}}},
        {"a move is a remove then an insert", 5, {move_from(1, 3)}, 5, std::vector<ListSplice>{{1, 1, 0}, {3, 0, 1}}},
        {"a move to the same index is nothing", 5, {move_from(2, 2)}, 5, std::vector<ListSplice>{}},
        {"insert past the running count", 3, {insert_at(4)}, 4, std::nullopt},
        {"remove at the running count", 3, {remove_at(3)}, 2, std::nullopt},
        {"move out of range", 3, {move_from(0, 3)}, 3, std::nullopt},
        {"net count differs from the source", 3, {insert_at(0)}, 5, std::nullopt},
        {"insert beyond 32 bits", 0, {insert_at(std::uint64_t{1} << 33)}, 1, std::nullopt},
    };
    for (const SpliceCase& c : cases) {
        EXPECT_EQ(deltas_to_splices(c.shown, c.deltas, c.source_count), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace qel_toolkit_gtk
