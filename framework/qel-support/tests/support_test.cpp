#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "qel/ascii.hpp"
#include "qel/borrow_cell.hpp"
#include "qel/log.hpp"
#include "qel/panic.hpp"
#include "qel/saturating.hpp"

namespace {

TEST(Quoted, EscapesWhatWouldHideTheTextInALogLine) {
    EXPECT_EQ(qel::quoted("plain"), "\"plain\"");
    EXPECT_EQ(qel::quoted("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(qel::quoted(std::string_view("\n\t\x01\x7f", 4)), "\"\\n\\t\\u{1}\\u{7f}\"");
    EXPECT_EQ(qel::quoted("\xc3\xa9"), "\"\xc3\xa9\"");  // UTF-8 passes through
}

// Only A to Z fold: the bytes of other letters (here UTF-8 É and é) and punctuation stay apart.
TEST(AsciiFolding, FoldsOnlyAsciiLetters) {
    EXPECT_EQ(qel::ascii_lower("Content-TYPE 9 \xc3\x89"), "content-type 9 \xc3\x89");
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    for (const Case& c : {Case{"Basic", "bASIC", true}, Case{"en-GB", "EN-gb", true}, Case{"abc", "abcd", false},
                          Case{"\xc3\x89", "\xc3\xa9", false}, Case{"[", "{", false}, Case{"", "", true}}) {
        EXPECT_EQ(qel::ascii_iequals(c.a, c.b), c.equal) << c.a << " ~ " << c.b;
    }
}

TEST(SaturatingCast, ClampsAndMapsNanToZero) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double in;
        std::int32_t out;
    } cases[] = {
        {std::nan(""), 0}, {1.9, 1},         {-1.9, -1},        {3e9, INT32_MAX},
        {-3e9, INT32_MIN}, {inf, INT32_MAX}, {-inf, INT32_MIN}, {2147483647.0, INT32_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(qel::saturating_cast<std::int32_t>(c.in), c.out) << c.in;
    EXPECT_EQ(qel::saturating_cast<std::int64_t>(1e300), INT64_MAX);
    EXPECT_EQ(qel::saturating_cast<std::uint8_t>(-5.0), 0);
    EXPECT_EQ(qel::saturating_cast<std::uint8_t>(300.0), 255);
    // At and around each type's bounds, where a double holds them exactly and where it does not.
    EXPECT_EQ(qel::saturating_cast<std::int32_t>(-2147483648.0), INT32_MIN);
    EXPECT_EQ(qel::saturating_cast<std::int32_t>(-2147483647.5), -2147483647);
    EXPECT_EQ(qel::saturating_cast<std::int32_t>(2147483646.5), 2147483646);
    EXPECT_EQ(qel::saturating_cast<std::int32_t>(-0.0), 0);
    EXPECT_EQ(qel::saturating_cast<std::int64_t>(0x1p63), INT64_MAX);
    EXPECT_EQ(qel::saturating_cast<std::int64_t>(0x1p63 - 1024), INT64_MAX - 1023);
    EXPECT_EQ(qel::saturating_cast<std::int64_t>(-0x1p63), INT64_MIN);
    EXPECT_EQ(qel::saturating_cast<std::int64_t>(-inf), INT64_MIN);
    EXPECT_EQ(qel::saturating_cast<std::int64_t>(std::nan("")), 0);
    EXPECT_EQ(qel::saturating_cast<std::uint64_t>(0x1p64), UINT64_MAX);
    EXPECT_EQ(qel::saturating_cast<std::uint64_t>(0x1p64 - 2048), UINT64_MAX - 2047);
    EXPECT_EQ(qel::saturating_cast<std::uint64_t>(-0.5), 0u);
    EXPECT_EQ(qel::saturating_cast<std::uint64_t>(-0.0), 0u);
    EXPECT_EQ(qel::saturating_cast<std::uint64_t>(std::nan("")), 0u);
    EXPECT_EQ(qel::saturating_cast<std::uint8_t>(255.0), 255);
    EXPECT_EQ(qel::saturating_cast<std::uint8_t>(254.99), 254);
    static_assert(qel::saturating_cast<std::int32_t>(-7.9) == -7);
}

TEST(SaturatingAdd, StopsAtTheBoundsInsteadOfWrapping) {
    EXPECT_EQ(qel::saturating_add<std::int64_t>(INT64_MAX - 3, 50), INT64_MAX);
    EXPECT_EQ(qel::saturating_add<std::int64_t>(INT64_MAX, INT64_MAX), INT64_MAX);
    EXPECT_EQ(qel::saturating_add<std::int64_t>(INT64_MIN + 1, -5), INT64_MIN);
    EXPECT_EQ(qel::saturating_add<std::int64_t>(INT64_MAX, -1), INT64_MAX - 1);
    EXPECT_EQ(qel::saturating_add<std::int64_t>(-10, 7), -3);
    EXPECT_EQ(qel::saturating_add<std::uint32_t>(UINT32_MAX - 1, 5), UINT32_MAX);
    static_assert(qel::saturating_add<std::int32_t>(INT32_MAX, 1) == INT32_MAX);
}

TEST(BorrowCell, ReentrantBorrowPanicsWithTheOwnersMessage) {
    qel::BorrowCell<int> cell("demo: re-entrant use", 1);
    {
        auto value = cell.borrow_mut();
        *value = 2;
        try {
            auto again = cell.borrow_mut();
            FAIL() << "second borrow succeeded";
        } catch (const qel::Panic& failure) {
            EXPECT_STREQ(failure.what(), "demo: re-entrant use");
        }
    }
    EXPECT_FALSE(cell.is_borrowed());
    EXPECT_EQ(*cell.borrow_mut(), 2);
}

TEST(BorrowCell, ReadersShareWritersAreAlone) {
    struct Sizes {
        double width = 0;
    };
    qel::BorrowCell<Sizes> cell("demo: already borrowed");
    {
        auto first = cell.borrow();
        auto second = cell.borrow();
        EXPECT_THROW(static_cast<void>(cell.borrow_mut()), qel::Panic);
    }
    {
        auto writing = cell.borrow_mut();
        EXPECT_THROW(static_cast<void>(cell.borrow()), qel::Panic);
        EXPECT_THROW(static_cast<void>(cell.borrow_mut()), qel::Panic);
    }
    auto again = cell.borrow_mut();
    again->width = 3;
}

TEST(BorrowCell, ReadsShareTheValueAndEachConflictHasItsOwnMessage) {
    static constexpr qel::BorrowMessages kMessages{"demo: written twice", "demo: read while written"};
    qel::BorrowCell<int> cell(kMessages, 7);
    {
        auto first = cell.borrow();
        auto second = cell.borrow();
        EXPECT_EQ(*first + *second, 14);
        EXPECT_TRUE(cell.is_borrowed());
        try {
            auto writer = cell.borrow_mut();
            FAIL() << "a write during reads succeeded";
        } catch (const qel::Panic& failure) {
            EXPECT_STREQ(failure.what(), "demo: written twice");
        }
    }
    {
        auto writer = cell.borrow_mut();
        try {
            auto reader = cell.borrow();
            FAIL() << "a read during a write succeeded";
        } catch (const qel::Panic& failure) {
            EXPECT_STREQ(failure.what(), "demo: read while written");
        }
    }
    EXPECT_FALSE(cell.is_borrowed());
}

TEST(CatchAll, DescribesEveryKindOfFailure) {
    EXPECT_EQ(qel::catch_all([] {}), std::nullopt);
    EXPECT_EQ(qel::catch_all([] { qel::panic("boom"); }), "boom");
    EXPECT_EQ(qel::catch_all([] { throw std::out_of_range("range"); }), "range");
    EXPECT_EQ(qel::catch_all([] { throw 42; }), "unknown panic");
}

}  // namespace
