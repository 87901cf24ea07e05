#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "fixtures.hpp"
#include "solitaire/cards.hpp"

namespace solitaire {
namespace {

using testing::card;

TEST(Deal, SeedZeroLaysOutItsShuffle) {
    const std::array<Card, 52> expected_deck = {46, 36, 8,  40, 14, 24, 44, 9,  15, 0,  10, 6,  34, 7,  50, 38, 30, 1,
                                                28, 4,  26, 5,  42, 22, 17, 33, 20, 13, 37, 48, 11, 23, 41, 16, 27, 21,
                                                2,  25, 39, 45, 47, 19, 49, 31, 51, 3,  32, 43, 18, 29, 12, 35};
    EXPECT_EQ(shuffled_deck(0), expected_deck);

    Table table = deal(0);
    const std::array<Card, 7> tops = {46, 9, 7, 28, 42, 33, 13};
    for (std::size_t c = 0; c < 7; ++c) EXPECT_EQ(table.columns[c].back(), tops[c]) << "column " << c;
    EXPECT_EQ(table.columns[6], (std::vector<Card>{44, 34, 1, 5, 17, 20, 13}));
    EXPECT_EQ(table.stock.back(), 37);
    EXPECT_EQ(table.stock.front(), 35);
}

TEST(Deal, EveryDealHasTwentyFourInStockAndTwentyOneFaceDown) {
    for (std::uint64_t seed : {0ull, 1ull, 42ull, 0xFFFFFFFFFFFFFFFFull, 0x123456789ABCDEFull}) {
        Table table = deal(seed);
        EXPECT_EQ(table.stock.size(), 24u) << seed;
        EXPECT_TRUE(table.waste.empty());
        std::size_t on_table = 0;
        std::size_t face_down = 0;
        for (std::size_t c = 0; c < 7; ++c) {
            EXPECT_EQ(table.columns[c].size(), c + 1);
            EXPECT_EQ(table.face_down[c], c);
            on_table += table.columns[c].size();
            face_down += table.face_down[c];
        }
        EXPECT_EQ(on_table, 28u);
        EXPECT_EQ(face_down, 21u);
        std::vector<Card> all;
        for (const auto& column : table.columns) all.insert(all.end(), column.begin(), column.end());
        all.insert(all.end(), table.stock.begin(), table.stock.end());
        std::sort(all.begin(), all.end());
        std::vector<Card> every(52);
        std::iota(every.begin(), every.end(), Card{0});
        EXPECT_EQ(all, every);
        for (const auto& foundation : table.foundations) EXPECT_TRUE(foundation.empty());
        EXPECT_EQ(deal(seed), table) << "a seed always deals the same table";
    }
}

TEST(Deal, PileOutOfRangeIsEmpty) {
    Table table = deal(3);
    EXPECT_TRUE(table.pile(PileKind::Foundation, 4).empty());
    EXPECT_TRUE(table.pile(PileKind::Column, 7).empty());
    EXPECT_EQ(table.pile(PileKind::Column, 6).size(), 7u);
    EXPECT_EQ(table.pile(PileKind::Stock, 99).size(), 24u);
}

TEST(Deal, FoundationForFollowsTheSuitOrTheLowestEmptyFoundation) {
    Table table;
    EXPECT_EQ(foundation_for(table, card(2, 0)), 0u) << "the first ace goes to foundation 0 whatever its suit";
    table.foundations[0] = {card(0, 0)};
    table.foundations[1] = {card(1, 0)};
    table.foundations[2] = {card(2, 0)};
    EXPECT_EQ(foundation_for(table, card(3, 0)), 3u);
    table.foundations[3] = {card(3, 0)};
    EXPECT_EQ(foundation_for(table, card(3, 0)), std::nullopt) << "its suit already started";
    EXPECT_EQ(foundation_for(table, card(2, 1)), 2u);
    EXPECT_EQ(foundation_for(table, card(2, 2)), std::nullopt) << "a rank gap";

    Table fresh;
    fresh.foundations[0] = {card(0, 0)};
    fresh.foundations[2] = {card(1, 0)};
    EXPECT_EQ(foundation_for(fresh, card(1, 1)), 2u);
    EXPECT_EQ(foundation_for(fresh, card(3, 1)), std::nullopt) << "a two whose ace is not home";
    EXPECT_EQ(foundation_for(fresh, card(3, 0)), 1u);
}

}  // namespace
}  // namespace solitaire
