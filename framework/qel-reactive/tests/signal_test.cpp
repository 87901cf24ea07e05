#include <source_location>
#include <string>
#include <utility>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fresh_runtime.hpp"
#include "qel/panic.hpp"
#include "qel_reactive/reactive.hpp"

namespace qr = qel_reactive;
using ::testing::HasSubstr;

namespace {

template <class Body>
std::string panic_message(Body&& body) {
    return qel::catch_all(std::forward<Body>(body)).value_or("<no panic>");
}

TEST(Signal, SettingTheSameValueStillRerunsReaders) {
    in_fresh_runtime([] {
        qr::Signal value{7};
        int runs = 0;
        qr::Effect effect([&] {
            (void)value.get();
            ++runs;
        });
        value.set(7);
        qr::flush();
        EXPECT_EQ(runs, 2);
    });
}

TEST(Signal, ReadingADisposedSignalNamesWhereItWasCreated) {
    in_fresh_runtime([] {
        qr::OwnerKey scope = qr::create_child_owner();
        std::source_location here;
        qr::Signal<int> value = qr::with_owner(scope, [&] {
            here = std::source_location::current();
            return qr::Signal<int>(5, here);
        });
        qr::dispose_owner(scope);

        std::string expected = fmt::format(
            "qel-reactive: read of disposed Signal created at {}:{}:{} (use try_with in "
            "closures that can outlive their scope)",
            here.file_name(), here.line(), here.column());
        EXPECT_EQ(panic_message([&] { (void)value.get(); }), expected);
        EXPECT_EQ(panic_message([&] { value.with([](int) {}); }), expected);
        EXPECT_EQ(panic_message([&] { (void)value.get_untracked(); }), expected);
        EXPECT_FALSE(value.try_with([](int v) { return v; }).has_value());
        value.set(9);  // ignored, no failure
    });
}

// Handles remember where their node was; that must never lead them to a node that took the slot
// of theirs, nor to a node of another thread's runtime.
TEST(Signal, AHandleNeverReadsANodeThatIsNotItsOwn) {
    in_fresh_runtime([] {
        qr::OwnerKey scope = qr::create_child_owner();
        auto [signal, memo] = qr::with_owner(scope, [] {
            qr::Signal<int> made{1};
            return std::pair{made, qr::Memo<int>([made] { return made.get() + 1; })};
        });
        EXPECT_EQ(signal.get(), 1);
        EXPECT_EQ(memo.get(), 2);
        qr::dispose_owner(scope);
        // The new nodes take the freed slots; the old handles still name the disposed ones.
        qr::Signal<int> taker{7};
        qr::Memo<int> memo_taker([taker] { return taker.get() * 2; });
        EXPECT_EQ(memo_taker.get(), 14);
        EXPECT_THAT(panic_message([&] { (void)signal.get(); }), HasSubstr("read of disposed Signal"));
        EXPECT_THAT(panic_message([&] { (void)memo.get(); }), HasSubstr("read of disposed Signal"));
        EXPECT_EQ(taker.get(), 7);
    });

    qr::Signal<int> foreign;
    in_fresh_runtime([&] {
        foreign = qr::Signal<int>(5);
        EXPECT_EQ(foreign.get(), 5);
    });
    in_fresh_runtime(
        [&] { EXPECT_THAT(panic_message([&] { (void)foreign.get(); }), HasSubstr("read of disposed Signal")); });
}

TEST(Signal, InsideAnEffectADisposedSignalSubscribesNothing) {
    in_fresh_runtime([] {
        qr::OwnerKey scope = qr::create_child_owner();
        qr::Signal<int> gone = qr::with_owner(scope, [] { return qr::Signal<int>(1); });
        qr::dispose_owner(scope);

        std::optional<int> seen = 123;
        std::string failure;
        qr::Effect effect([&] {
            seen = gone.try_with([](int v) { return v; });
            failure = panic_message([&] { (void)gone.get(); });
        });
        EXPECT_FALSE(seen.has_value());
        EXPECT_THAT(failure, HasSubstr("read of disposed Signal"));
        EXPECT_EQ(qr::inspect_node(effect)->source_count, 0u);
    });
}

TEST(Signal, WritingASignalWhileReadingItIsFatalButOtherSignalsAreFine) {
    in_fresh_runtime([] {
        qr::Signal a{1};
        qr::Signal b{1};
        std::string failure;
        a.with([&](int) {
            a.with([&](int) {});  // nested reads are allowed
            b.set(2);
            failure = panic_message([&] { a.set(3); });
        });
        EXPECT_EQ(failure,
                  "qel-reactive: wrote to a Signal while a with()/try_with() read of it is still in "
                  "flight — the write would be lost. Finish the read closure first (copy the value out "
                  "with get()) and write after it returns.");
        EXPECT_EQ(a.get(), 1);
        EXPECT_EQ(b.get(), 2);
        a.set(4);  // the borrow ended with the read
        EXPECT_EQ(a.get(), 4);
    });
}

TEST(Signal, AnUntrackedReadDoesNotRerunTheEffect) {
    in_fresh_runtime([] {
        qr::Signal tracked{0};
        qr::Signal hidden{0};
        int runs = 0;
        qr::Effect effect([&] {
            (void)tracked.get();
            (void)hidden.get_untracked();
            ++runs;
        });
        hidden.set(1);
        qr::flush();
        EXPECT_EQ(runs, 1);
        tracked.set(1);
        qr::flush();
        EXPECT_EQ(runs, 2);
    });
}

TEST(Trigger, NotifyAdvancesTheRevisionAndRerunsTrackers) {
    in_fresh_runtime([] {
        qr::Trigger trigger = qr::create_trigger();
        int runs = 0;
        qr::Effect effect([&] {
            qr::track(trigger);
            ++runs;
        });
        qr::notify(trigger);
        qr::notify(trigger);
        qr::flush();
        EXPECT_EQ(trigger.revision(), 2u);
        EXPECT_EQ(runs, 2);  // two notifications before the flush queue the effect once
        qr::track(trigger);  // without an observer: nothing
    });
}

TEST(OwnedCallback, RunsWithItsOwnerAndNotAfterIt) {
    in_fresh_runtime([] {
        qr::OwnerKey scope = qr::create_child_owner();
        auto callback = qr::with_owner(scope, [] {
            return qr::owned_callback<int(int)>([](int x) {
                qr::Signal{x};  // joins the captured owner
                return x * 2;
            });
        });
        EXPECT_EQ(callback(21), 42);
        EXPECT_EQ(qr::inspect_owner(scope)->node_count, 1u);
        EXPECT_EQ(qr::current_owner(), qr::root_owner());

        qr::dispose_owner(scope);
        EXPECT_EQ(callback(21), std::nullopt);

        int calls = 0;
        auto plain = qr::with_owner(scope, [&] { return qr::owned_callback<void()>([&] { ++calls; }); });
        EXPECT_FALSE(plain());
        EXPECT_EQ(calls, 0);
    });
}

TEST(Scopes, GuardsRestoreStateWhenTheBodyFails) {
    in_fresh_runtime([] {
        qr::OwnerKey scope = qr::create_child_owner();
        EXPECT_THROW(qr::with_owner(scope, [] { qel::panic("inside"); }), qel::Panic);
        EXPECT_EQ(qr::current_owner(), qr::root_owner());
        EXPECT_THROW(qr::untrack([] { qel::panic("inside"); }), qel::Panic);
        EXPECT_EQ(qr::inspect_runtime().observers, 0u);
        EXPECT_THROW(qr::batch([] { qr::batch([] { qel::panic("inside"); }); }), qel::Panic);
        EXPECT_EQ(qr::inspect_runtime().batch_depth, 0u);
    });
}

}  // namespace
