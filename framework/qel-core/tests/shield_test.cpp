#include "qel_core/tree/shield.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "qel_core/tree/tree.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"

namespace {

namespace shield = qel_core::shield;

struct MaskTree : qel_test::RecordingTree {
    std::vector<std::uint8_t> masks;
    void set_input_shield(std::uint8_t mask) override { masks.push_back(mask); }
};

TEST(InputShield, RaisedWhilePlainTokensAreHeld) {
    qel_test::on_fresh_thread([] {
        int runs = 0;
        bool last = false;
        qel_reactive::Effect reader([&] {
            last = shield::is_raised();
            ++runs;
        });
        std::uint64_t first = shield::raise();
        std::uint64_t second = shield::raise();
        qel_reactive::flush();
        EXPECT_TRUE(last);
        shield::lower(first);
        qel_reactive::flush();
        EXPECT_TRUE(last);
        shield::lower(second);
        qel_reactive::flush();
        EXPECT_FALSE(last);

        // Lowering a token nobody holds changes nothing but still wakes the readers.
        int before = runs;
        shield::lower(999);
        qel_reactive::flush();
        EXPECT_FALSE(last);
        EXPECT_EQ(runs, before + 1);
    });
}

TEST(InputShield, KindTokensSendTheOrOfTheirBitsAndDoNotRaise) {
    qel_test::on_fresh_thread([] {
        MaskTree& tree = qel_test::RecordingTree::install_as<MaskTree>();
        std::uint64_t one = shield::raise_kind(1);
        std::uint64_t four = shield::raise_kind(4);
        std::uint64_t plain = shield::raise();
        EXPECT_NE(plain, one);
        EXPECT_NE(plain, four);
        EXPECT_EQ(tree.masks, (std::vector<std::uint8_t>{1, 5}));
        shield::lower(plain);
        EXPECT_FALSE(shield::is_raised());
        shield::lower_kind(one);
        shield::lower_kind(four);
        EXPECT_EQ(tree.masks, (std::vector<std::uint8_t>{1, 5, 4, 0}));
    });
}

TEST(InputShield, WithoutTreeKindTokensOnlyCount) {
    qel_test::on_fresh_thread([] {
        std::uint64_t token = shield::raise_kind(15);
        EXPECT_FALSE(shield::is_raised());
        shield::lower_kind(token);
    });
}

}  // namespace
