#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "qel_reactive/runtime.hpp"
#include "../src/slot_map.hpp"

namespace qr = qel_reactive;

namespace {

// The table constructs an entry in its slot only while the slot is live: each entry must be
// destroyed exactly once, when it is removed or with the table, also across slot reuse and
// across the blocks of 256 slots.
TEST(SlotMap, EachEntryIsDestroyedOnceWhetherRemovedOrLeftInTheTable) {
    auto token = std::make_shared<int>(0);
    std::vector<qr::NodeKey> keys;
    {
        qr::SlotMap<qr::NodeKey, std::shared_ptr<int>> table;
        for (int i = 0; i < 600; ++i) keys.push_back(table.insert(token));
        EXPECT_EQ(token.use_count(), 601);

        // Every other entry removed: the removed value comes back to the caller, then goes.
        for (std::size_t i = 0; i < keys.size(); i += 2) {
            std::optional<std::shared_ptr<int>> removed = table.remove(keys[i]);
            ASSERT_TRUE(removed.has_value());
            EXPECT_EQ(*removed, token);
        }
        EXPECT_EQ(token.use_count(), 301);
        EXPECT_EQ(table.get(keys[0]), nullptr);
        EXPECT_FALSE(table.remove(keys[0]).has_value());

        // Freed slots are reused under new versions; the old keys still find nothing.
        const qr::NodeKey reused = table.insert(std::make_shared<int>(7));
        EXPECT_EQ(**table.get(reused), 7);
        EXPECT_EQ(table.get(keys[0]), nullptr);
        EXPECT_EQ(table.get(keys[598]), nullptr);
        ASSERT_NE(table.get(keys[1]), nullptr);
        EXPECT_EQ(*table.get(keys[1]), token);
        EXPECT_EQ(table.live(), 301u);
    }
    // The table's end destroyed the 300 entries still live.
    EXPECT_EQ(token.use_count(), 1);
}

}  // namespace
