// Values are stored two ways: small plain values in the node itself, others in a shared cell. Both
// must read, write, compare and survive disposal the same way.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fresh_runtime.hpp"
#include "qel/panic.hpp"
#include "qel_reactive/reactive.hpp"

namespace qr = qel_reactive;

namespace {

enum class Shade : std::uint8_t { Light, Dark };

struct Pair32 {
    std::int32_t x;
    std::int32_t y;
    friend bool operator==(const Pair32&, const Pair32&) = default;
};

// Plain, but too big for a node's word: kept in a cell.
struct Triple32 {
    std::int32_t x;
    std::int32_t y;
    std::int32_t z;
    friend bool operator==(const Triple32&, const Triple32&) = default;
};

// Plain and small, with no comparison: every recomputation reaches the memo's readers.
struct Opaque {
    std::uint16_t bits;
};

static_assert(qr::detail::kInlineValue<Pair32> && qr::detail::kInlineValue<double> &&
              !qr::detail::kInlineValue<Triple32> && !qr::detail::kInlineValue<std::string>);

// Writes `first` then `second` to a signal and checks every way of reading it, directly and
// through a memo that doubles as an identity, from inside an effect.
template <class T>
void check_round_trip(T first, T second) {
    in_fresh_runtime([&] {
        qr::Signal<T> signal{first};
        qr::Memo<T> memo([signal] { return signal.get(); });
        std::vector<T> seen;
        qr::Effect effect([&] {
            seen.push_back(memo.get());
            EXPECT_TRUE(signal.with([&](const T& value) { return value == seen.back(); }));
            EXPECT_TRUE(signal.try_with([](const T& value) { return value; }) == seen.back());
            EXPECT_TRUE(memo.with([&](const T& value) { return value == seen.back(); }));
        });
        signal.set(second);
        qr::flush();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_TRUE(seen[0] == first);
        EXPECT_TRUE(seen[1] == second);
        EXPECT_TRUE(signal.get_untracked() == second);
        EXPECT_TRUE(memo.get_untracked() == second);
    });
}

TEST(ValueStorage, EveryKindOfValueReadsBackWhatWasWritten) {
    check_round_trip<bool>(false, true);
    check_round_trip<char>('a', 'z');
    check_round_trip<std::int64_t>(-1, INT64_MIN);
    check_round_trip<std::uint64_t>(0, ~std::uint64_t{0});
    check_round_trip<double>(0.5, -1e300);
    check_round_trip<float>(1.5f, -2.25f);
    check_round_trip<Shade>(Shade::Light, Shade::Dark);
    check_round_trip<Pair32>({1, -1}, {-7, 1 << 30});
    check_round_trip<const char*>("one", "two");
    check_round_trip<Triple32>({1, 2, 3}, {4, 5, 6});
    check_round_trip<std::string>("short", std::string(100, 'x'));
}

TEST(ValueStorage, AMemoHeldEqualStopsThereAndOneWithoutComparisonPassesEveryValueOn) {
    in_fresh_runtime([] {
        qr::Signal<double> source{1.0};
        qr::Memo<bool> positive([source] { return source.get() > 0; });
        qr::Memo<Opaque> opaque([source] { return Opaque{static_cast<std::uint16_t>(source.get() > 0)}; });
        int positive_runs = 0;
        int opaque_runs = 0;
        qr::Effect on_positive([&] {
            (void)positive.get();
            ++positive_runs;
        });
        qr::Effect on_opaque([&] {
            (void)opaque.get();
            ++opaque_runs;
        });
        source.set(2.0);  // still positive
        qr::flush();
        EXPECT_EQ(positive_runs, 1);
        EXPECT_EQ(opaque_runs, 2);
        source.set(-1.0);
        qr::flush();
        EXPECT_EQ(positive_runs, 2);
        EXPECT_FALSE(positive.get_untracked());
        EXPECT_EQ(opaque.get_untracked().bits, 0);
    });
}

TEST(ValueStorage, AReaderKeepsTheValueItReadsWhileTheMemoRecomputes) {
    in_fresh_runtime([] {
        qr::Signal<int> small_source{1};
        qr::Memo<int> small_memo([small_source] { return small_source.get() * 10; });
        qr::Signal<std::string> big_source{"a"};
        qr::Memo<std::string> big_memo([big_source] { return big_source.get() + "!"; });
        small_memo.with([&](const int& value) {
            small_source.set(2);
            EXPECT_EQ(small_memo.get(), 20);
            EXPECT_EQ(value, 10);
        });
        big_memo.with([&](const std::string& value) {
            big_source.set("b");
            EXPECT_EQ(big_memo.get(), "b!");
            EXPECT_EQ(value, "a!");
        });
    });
}

// A memo disposed during its own computation gives up its entry, which a node made in the same
// computation may take over: what the computation returns must not land in that node.
TEST(ValueStorage, AMemoDisposedInItsOwnRunLeavesTheNodeThatTakesItsPlaceAlone) {
    in_fresh_runtime([] {
        qr::OwnerKey doomed = qr::create_child_owner();
        qr::OwnerKey other = qr::create_child_owner();
        qr::Signal<long> trigger{0};
        std::vector<qr::Signal<long>> made;
        qr::Memo<long> memo = qr::with_owner(doomed, [&] {
            return qr::Memo<long>([&, trigger] {
                const long seen = trigger.get();
                if (seen != 0) {
                    qr::dispose_owner(doomed);
                    qr::with_owner(other, [&] {
                        for (int i = 0; i < 4; ++i) made.emplace_back(-1);
                    });
                }
                return seen + 1000;
            });
        });
        EXPECT_EQ(memo.get_untracked(), 1000);
        trigger.set(1);
        EXPECT_NE(qel::catch_all([&] { (void)memo.get_untracked(); }), std::nullopt);
        ASSERT_EQ(made.size(), 4u);
        for (const qr::Signal<long>& signal : made) EXPECT_EQ(signal.get_untracked(), -1);
        qr::dispose_owner(other);
    });
}

TEST(ValueStorage, WritingAPlainSignalDuringItsTryWithReadIsFatalAndEndsWithTheRead) {
    in_fresh_runtime([] {
        qr::Signal<Pair32> signal{Pair32{1, 2}};
        std::optional<std::string> failure;
        EXPECT_TRUE(signal.try_with([&](const Pair32&) { failure = qel::catch_all([&] { signal.set({3, 4}); }); }));
        EXPECT_TRUE(failure.has_value());
        EXPECT_EQ(signal.get(), (Pair32{1, 2}));
        // A reader that fails ends its read too.
        EXPECT_THROW(signal.with([](const Pair32&) { qel::panic("inside"); }), qel::Panic);
        signal.set({5, 6});
        EXPECT_EQ(signal.get(), (Pair32{5, 6}));
    });
}

}  // namespace
