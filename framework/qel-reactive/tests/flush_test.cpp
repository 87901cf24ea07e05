#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fresh_runtime.hpp"
#include "qel/panic.hpp"
#include "qel_reactive/reactive.hpp"
#include "../src/runtime_state.hpp"

namespace qr = qel_reactive;
using qel::log::Level;

namespace {

TEST(Flush, ADiamondRunsItsEffectOnce) {
    in_fresh_runtime([] {
        qr::Signal source{1};
        qr::Memo<int> left([&] { return source.get() + 1; });
        qr::Memo<int> right([&] { return source.get() * 2; });
        std::vector<int> seen;
        qr::Effect effect([&] { seen.push_back(left.get() + right.get()); });
        source.set(5);
        qr::flush();
        EXPECT_EQ(seen, (std::vector<int>{4, 16}));
    });
}

TEST(Flush, EffectsRunRenderFirstThenByDepthThenByAge) {
    in_fresh_runtime([] {
        qr::Signal source{0};
        std::vector<std::string> order;
        auto record = [&](std::string name) {
            return [&, name] {
                (void)source.get();
                order.push_back(name);
            };
        };
        qr::OwnerKey shallow = qr::create_child_owner();
        qr::OwnerKey deep = qr::create_child_owner_of(shallow);
        qr::with_owner(deep, [&] { qr::Effect(record("user deep")); });
        qr::with_owner(shallow, [&] { qr::Effect(record("user shallow old")); });
        qr::with_owner(deep, [&] { qr::create_render_effect(record("render deep")); });
        qr::with_owner(shallow, [&] { qr::Effect(record("user shallow new")); });
        order.clear();

        source.set(1);
        qr::flush();
        EXPECT_EQ(order,
                  (std::vector<std::string>{"render deep", "user shallow old", "user shallow new", "user deep"}));
    });
}

TEST(Flush, AnEffectFeedingItselfStopsAtTheRerunCapUntilRearmed) {
    in_fresh_runtime([] {
        auto& logs = capture_logs();
        logs.clear();
        qr::Signal counter{0};
        int runs = 0;
        qr::Effect effect([&] {
            ++runs;
            counter.set(counter.get() + 1);
        });
        runs = 0;
        counter.set(0);
        qr::flush();
        EXPECT_EQ(runs, 100);
        EXPECT_EQ(logs.count(Level::Warn, "exceeded the re-run cap"), 1u);
        EXPECT_EQ(logs.count(Level::Warn, "flush_test.cpp"), 1u);
        EXPECT_FALSE(qr::inspect_node(effect)->queued);

        runs = 0;
        counter.set(0);  // a new write re-arms it
        qr::flush();
        EXPECT_EQ(runs, 100);
    });
}

// An effect made by another during a drain runs once as it is made, which is not one of its re-runs
// in that pass: it still gets the full count there.
TEST(Flush, AnEffectMadeDuringADrainGetsItsFullRerunCountInThatPass) {
    in_fresh_runtime([] {
        auto& logs = capture_logs();
        logs.clear();
        qr::Signal trigger{0};
        qr::Signal counter{0};
        int runs = 0;
        qr::Effect maker([&] {
            if (trigger.get() == 0) return;
            qr::Effect([&] {
                ++runs;
                counter.set(counter.get() + 1);
            });
        });
        trigger.set(1);
        qr::flush();
        EXPECT_EQ(runs, 1 + 100);
        EXPECT_EQ(logs.count(Level::Warn, "exceeded the re-run cap"), 1u);
    });
}

// Nodes keep the low word of the drain pass they last ran in: when that word wraps, an effect that
// hit the re-run cap in the pass with the same low word long ago must still get its full count.
TEST(Flush, TheRerunCountStartsAfreshWhenThePassWordWraps) {
    in_fresh_runtime([] {
        auto& logs = capture_logs();
        qr::Signal counter{0};
        int runs = 0;
        qr::Effect effect([&] {
            ++runs;
            counter.set(counter.get() + 1);
        });
        std::uint64_t first_pass = 0;
        {
            qr::Held held;
            first_pass = held->pass_serial + 1;
        }
        runs = 0;
        counter.set(0);
        qr::flush();
        ASSERT_EQ(runs, 100);
        {
            // The next pass crosses the wrap and lands on the low word the effect was refused in.
            ASSERT_EQ(first_pass, 1u);
            qr::Held held;
            held->pass_serial = 0xFFFF'FFFFull;
        }
        runs = 0;
        counter.set(0);
        qr::flush();
        EXPECT_EQ(runs, 100);
        logs.clear();
    });
}

TEST(Flush, TurnEndWorkStopsAfterEightPassesAndWaitsForTheNextFlush) {
    in_fresh_runtime([] {
        auto& logs = capture_logs();
        logs.clear();
        qr::Signal pulse{0};
        int runs = 0;
        qr::Effect effect([&] {
            (void)pulse.get();
            ++runs;
        });
        runs = 0;
        qr::add_turn_end_hook(std::make_shared<const std::function<void()>>([&] { pulse.set(0); }));
        qr::flush();
        EXPECT_EQ(runs, 7);  // the first pass had nothing queued; each hook run queues one more
        EXPECT_EQ(logs.count(Level::Warn, "still scheduling work after 8 rounds"), 1u);
        EXPECT_TRUE(qr::inspect_node(effect)->queued);
        EXPECT_EQ(qr::inspect_runtime().pending, 1u);
        EXPECT_FALSE(qr::inspect_runtime().flushing);
    });
}

TEST(Flush, AnEmptyFlushStillRunsTurnEndCallbacks) {
    in_fresh_runtime([] {
        int once = 0;
        int hook = 0;
        qr::add_turn_end_once([&] { ++once; });
        qr::add_turn_end_hook(std::make_shared<const std::function<void()>>([&] { ++hook; }));
        qr::flush();
        qr::flush();
        EXPECT_EQ(once, 1);
        EXPECT_EQ(hook, 2);
    });
}

TEST(Flush, BatchedWritesFlushOnceAtTheOutermostEndWithoutAskingTheScheduler) {
    in_fresh_runtime([] {
        int asked = 0;
        qr::set_scheduler_hook(std::make_shared<const std::function<void()>>([&] { ++asked; }));
        qr::Signal a{0};
        qr::Signal b{0};
        std::vector<int> sums;
        qr::Effect effect([&] { sums.push_back(a.get() + b.get()); });

        qr::batch([&] {
            a.set(1);
            qr::batch([&] { b.set(2); });
            EXPECT_EQ(sums.size(), 1u);  // the inner end does not flush
        });
        EXPECT_EQ(sums, (std::vector<int>{0, 3}));
        EXPECT_EQ(asked, 0);

        a.set(5);
        b.set(5);
        EXPECT_EQ(asked, 1);  // once per turn
        qr::flush();
        a.set(6);
        EXPECT_EQ(asked, 2);
    });
}

TEST(Flush, AnEffectDisposedWhileQueuedIsSkipped) {
    in_fresh_runtime([] {
        qr::Signal source{0};
        qr::OwnerKey scope = qr::create_child_owner();
        int runs = 0;
        qr::NodeKey effect = qr::with_owner(scope, [&] {
            return qr::Effect([&] {
                       (void)source.get();
                       ++runs;
                   })
                .key();
        });
        source.set(1);
        EXPECT_TRUE(qr::inspect_node(effect)->queued);
        qr::dispose_owner(scope);
        qr::flush();
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(qr::inspect_runtime().pending, 0u);
    });
}

TEST(Memo, IsLazyAndAnEqualResultDoesNotReachReaders) {
    in_fresh_runtime([] {
        qr::Signal number{4};
        int computed = 0;
        qr::Memo<bool> even([&] {
            ++computed;
            return number.get() % 2 == 0;
        });
        EXPECT_EQ(computed, 0);
        int runs = 0;
        qr::Effect effect([&] {
            (void)even.get();
            ++runs;
        });
        EXPECT_EQ(computed, 1);

        number.set(6);  // still even
        qr::flush();
        EXPECT_EQ(computed, 2);
        EXPECT_EQ(runs, 1);

        number.set(7);
        qr::flush();
        EXPECT_EQ(runs, 2);
        EXPECT_FALSE(even.get());
    });
}

TEST(Memo, AValueHeldByAReaderStaysAsReadWhileTheMemoRecomputes) {
    in_fresh_runtime([] {
        qr::Signal<std::string> word{std::string("one")};
        qr::Memo<std::string> loud([&] { return word.get() + "!"; });
        qr::Memo<long> length([&] { return static_cast<long>(word.get().size()); });
        EXPECT_EQ(loud.get(), "one!");
        EXPECT_EQ(length.get(), 3);
        loud.with([&](const std::string& held) {
            // Recomputed inside the read: the new value goes to a new cell.
            word.set(std::string("three"));
            EXPECT_EQ(loud.get(), "three!");
            EXPECT_EQ(held, "one!");
            word.set(std::string("seven"));
            EXPECT_EQ(loud.get(), "seven!");
            EXPECT_EQ(held, "one!");
        });
        // Nobody holds the value now: later results replace it where it is.
        for (const char* next : {"a", "bb", "ccc"}) {
            word.set(std::string(next));
            EXPECT_EQ(loud.get(), std::string(next) + "!");
            EXPECT_EQ(length.get(), static_cast<long>(std::string(next).size()));
        }
    });
}

TEST(Memo, AMemoThatDisposesItsOwnScopeWhileComputingIsGoneAndFreesItsState) {
    in_fresh_runtime([] {
        qr::Signal<int> source{1};
        qr::OwnerKey scope = qr::create_child_owner();
        auto alive = std::make_shared<int>(0);
        std::weak_ptr<int> watch = alive;
        qr::Memo<std::string> memo = qr::with_owner(scope, [&] {
            return qr::Memo<std::string>([&, alive = std::move(alive)] {
                const int value = source.get();
                if (value == 2) qr::dispose_owner(scope);
                return std::string(40, 'x') + std::to_string(value);
            });
        });
        EXPECT_EQ(memo.get().size(), 41u);
        source.set(2);
        qr::flush();
        qr::update_node(memo.key());
        EXPECT_FALSE(qr::node_alive(memo.key()));
        EXPECT_TRUE(watch.expired());
        EXPECT_EQ(qr::inspect_node(source.key())->subscriber_count, 0u);
        source.set(3);
        qr::flush();
    });
}

// The same while a reader holds the memo's value: the run makes a new cell, which goes with the
// memo, while the reader keeps the value it holds.
TEST(Memo, AMemoDisposedWhileComputingBesideAReaderFreesItsNewValue) {
    in_fresh_runtime([] {
        qr::Signal<int> source{1};
        qr::OwnerKey scope = qr::create_child_owner();
        qr::Memo<std::string> memo = qr::with_owner(scope, [&] {
            return qr::Memo<std::string>([&] {
                const int value = source.get();
                if (value == 2) qr::dispose_owner(scope);
                return std::string(40, 'y') + std::to_string(value);
            });
        });
        memo.with([&](const std::string& held) {
            source.set(2);
            qr::flush();
            qr::update_node(memo.key());
            EXPECT_EQ(held, std::string(40, 'y') + "1");
        });
        EXPECT_FALSE(qr::node_alive(memo.key()));
        EXPECT_EQ(qr::inspect_node(source.key())->subscriber_count, 0u);
    });
}

// A long chain of one-source memos, with a link that clamps its value: a change stops at the
// first link whose result is unchanged, and every link above it keeps its value without a run.
TEST(Memo, AChangeClimbsAChainOfMemosOnlyAsFarAsValuesChange) {
    in_fresh_runtime([] {
        constexpr int kLinks = 150;
        constexpr int kClamp = 100;
        qr::Signal<long> source{0};
        std::vector<int> runs(kLinks, 0);
        std::vector<qr::Memo<long>> chain;
        chain.reserve(kLinks);
        chain.emplace_back([&] {
            ++runs[0];
            return source.get();
        });
        for (int i = 1; i < kLinks; ++i) {
            qr::Memo<long> below = chain.back();
            chain.emplace_back([&runs, below, i] {
                ++runs[i];
                const long value = below.get();
                return i == kClamp ? std::min(value, 10L) : value + 1;
            });
        }
        long seen = -1;
        int effect_runs = 0;
        qr::Memo<long> top = chain.back();
        qr::Effect effect([&] {
            seen = top.get();
            ++effect_runs;
        });
        const long above_clamp = kLinks - 1 - kClamp;
        EXPECT_EQ(seen, 10 + above_clamp);

        struct Case {
            long write;
            long seen;
            int effect_runs;
            int runs_below;  // of the links up to the clamp
            int runs_above;
        };
        // Each write recomputes the links up to the clamp; the clamp passes the change on or not.
        for (const Case& step :
             {Case{20, 10 + above_clamp, 1, 2, 1}, Case{-200, -200 + kClamp - 1 + above_clamp, 2, 3, 2},
              Case{-201, -201 + kClamp - 1 + above_clamp, 3, 4, 3}, Case{30, 10 + above_clamp, 4, 5, 4},
              Case{40, 10 + above_clamp, 4, 6, 4}}) {
            source.set(step.write);
            qr::flush();
            EXPECT_EQ(seen, step.seen) << step.write;
            EXPECT_EQ(effect_runs, step.effect_runs) << step.write;
            for (int i = 0; i < kLinks; ++i) {
                EXPECT_EQ(runs[i], i <= kClamp ? step.runs_below : step.runs_above) << step.write << " link " << i;
            }
        }
    });
}

// A link whose computation disposes the links above it: the entries found on the way down are not
// used once their nodes are gone, and the links below stay up to date.
TEST(Memo, ALinkThatDisposesTheLinksAboveItLeavesTheRestOfTheChainWorking) {
    in_fresh_runtime([] {
        qr::Signal<long> source{0};
        qr::OwnerKey upper = qr::create_child_owner();
        std::vector<qr::Memo<long>> chain;
        for (int i = 0; i < 5; ++i) {
            if (i == 0) {
                chain.emplace_back([&] { return source.get(); });
                continue;
            }
            qr::Memo<long> below = chain.back();
            chain.emplace_back([&upper, below, i] {
                const long value = below.get();
                if (i == 2 && value == 8) qr::dispose_owner(upper);  // the source is 7
                return value + 1;
            });
        }
        qr::with_owner(upper, [&] {
            for (int i = 5; i < 10; ++i) {
                qr::Memo<long> below = chain.back();
                chain.emplace_back([below] { return below.get() + 1; });
            }
        });
        long seen = -1;
        qr::Memo<long> top = chain.back();
        qr::Effect effect([&] {
            if (qr::node_alive(top.key())) seen = top.get();
        });
        EXPECT_EQ(seen, 9);
        source.set(7);
        qr::flush();
        EXPECT_FALSE(qr::node_alive(chain[5].key()));
        EXPECT_FALSE(qr::node_alive(chain[9].key()));
        EXPECT_EQ(chain[4].get(), 11);
        source.set(8);
        qr::flush();
        EXPECT_EQ(chain[4].get(), 12);
    });
}

// A memo whose sources are being checked, removed by a computation two levels below it: its entry may
// already hold another node (the table reuses the slot), which the check must not run.
TEST(Memo, AMemoRemovedDuringTheCheckOfItsSourcesIsNotMistakenForTheNodeInItsPlace) {
    in_fresh_runtime([] {
        qr::Signal<long> source{0};
        qr::Signal<long> other{0};
        qr::OwnerKey middle = qr::create_child_owner();
        qr::OwnerKey later = qr::create_child_owner();
        int fresh_runs = 0;
        std::vector<qr::Memo<long>> fresh;
        std::vector<qr::Memo<long>> mid;
        qr::Memo<long> low([&] {
            const long value = source.get();
            if (value == 7) {
                qr::dispose_owner(middle);
                qr::with_owner(later, [&] { fresh.emplace_back([&] { return ++fresh_runs; }); });
            }
            return value;
        });
        // Two sources each, so that the check goes through the general walk, not the chain one.
        qr::with_owner(middle, [&] { mid.emplace_back([&, low] { return low.get() + other.get(); }); });
        qr::Memo<long> top([&] { return (qr::node_alive(mid[0].key()) ? mid[0].get() : -1) + other.get(); });
        long seen = -2;
        qr::Effect effect([&] { seen = top.get(); });
        EXPECT_EQ(seen, 0);
        source.set(7);
        qr::flush();
        EXPECT_FALSE(qr::node_alive(mid[0].key()));
        ASSERT_EQ(fresh.size(), 1u);
        EXPECT_EQ(fresh_runs, 0);  // nobody has read it yet
        EXPECT_EQ(fresh[0].get(), 1);
        other.set(1);
        qr::flush();
        EXPECT_EQ(seen, 0);  // the removed memo reads as -1
    });
}

TEST(EndTurn, ResetsTheTurnAndRearmsTheEffectsItDrops) {
    in_fresh_runtime([] {
        qr::Signal source{0};
        bool fail = true;
        std::vector<std::string> order;
        qr::create_render_effect([&] {
            if (source.get() == 1 && fail) qel::panic("render failed");
        });
        qr::Effect bystander([&] { order.push_back("bystander " + std::to_string(source.get())); });
        order.clear();

        source.set(1);
        qr::add_turn_end_once([&] { order.push_back("once"); });
        EXPECT_THROW(qr::flush(), qel::Panic);
        EXPECT_TRUE(order.empty());
        EXPECT_TRUE(qr::inspect_runtime().flushing);

        qr::end_turn();
        qr::RuntimeInfo info = qr::inspect_runtime();
        EXPECT_EQ(info.pending, 0u);
        EXPECT_EQ(info.turn_end_once, 0u);
        EXPECT_FALSE(info.flushing);
        EXPECT_EQ(qr::current_owner(), qr::root_owner());
        EXPECT_FALSE(qr::inspect_node(bystander)->queued);

        fail = false;
        source.set(2);
        qr::flush();
        EXPECT_EQ(order, (std::vector<std::string>{"bystander 2"}));
    });
}

TEST(Effect, CleanupsRunBeforeEachRerunAndOnDisposal) {
    in_fresh_runtime([] {
        qr::Signal source{0};
        std::vector<std::string> order;
        qr::OwnerKey scope = qr::create_child_owner();
        qr::with_owner(scope, [&] {
            qr::Effect effect([&] {
                int value = source.get();
                order.push_back("run " + std::to_string(value));
                qr::OwnerKey inner = qr::create_child_owner();
                qr::on_cleanup(inner, [&order, value] { order.push_back("inner " + std::to_string(value)); });
            });
        });
        source.set(1);
        qr::flush();
        qr::dispose_owner(scope);
        // Owners made inside an effect belong to the effect's owner, so they live until it goes.
        EXPECT_EQ(order, (std::vector<std::string>{"run 0", "run 1", "inner 0", "inner 1"}));
    });
}

}  // namespace

namespace {

// A run's edges are the reads of that run: what the last run read but this one has not read yet
// must not make it re-run, and what it stops reading must stop waking it.
TEST(Effect, OnlyTheReadsOfTheCurrentRunSubscribeIt) {
    in_fresh_runtime([] {
        qr::Signal total{0};
        qr::Signal trigger{0};
        int runs = 0;
        qr::Effect effect([&] {
            (void)trigger.get();
            ++runs;
            total.set(0);  // a reset before the read: read by the last run, not yet by this one
            (void)total.get();
        });
        runs = 0;
        trigger.set(1);
        qr::flush();
        EXPECT_EQ(runs, 1);

        qr::Signal use_a{true};
        qr::Signal a{0};
        qr::Signal b{0};
        std::vector<int> seen;
        qr::Effect branch([&] { seen.push_back(use_a.get() ? a.get() : b.get()); });
        use_a.set(false);
        qr::flush();
        a.set(5);  // no longer read
        qr::flush();
        b.set(7);
        qr::flush();
        EXPECT_EQ(seen, (std::vector<int>{0, 0, 7}));
        EXPECT_EQ(qr::inspect_node(a.key())->subscriber_count, 0u);
        EXPECT_EQ(qr::inspect_node(branch)->source_count, 2u);
    });
}

TEST(Effect, ReadsInAnotherOrderKeepEveryEdge) {
    in_fresh_runtime([] {
        qr::Signal flip{false};
        std::array<qr::Signal<int>, 4> values{qr::Signal{1}, qr::Signal{2}, qr::Signal{3}, qr::Signal{4}};
        int sum = 0;
        qr::Effect effect([&] {
            sum = 0;
            if (flip.get()) {
                for (int i = 3; i >= 0; --i) sum += values[i].get();
            } else {
                for (int i = 0; i < 4; ++i) sum += values[i].get();
            }
        });
        flip.set(true);
        qr::flush();
        for (int i = 0; i < 4; ++i) {
            values[i].set(10);
            qr::flush();
        }
        EXPECT_EQ(sum, 40);
        EXPECT_EQ(qr::inspect_node(effect)->source_count, 5u);
        for (const auto& value : values) EXPECT_EQ(qr::inspect_node(value.key())->subscriber_count, 1u);
    });
}

TEST(Effect, ASourceDisposedWhileTheEffectRunsLeavesTheOtherEdgesIntact) {
    in_fresh_runtime([] {
        qr::OwnerKey doomed_scope = qr::create_child_owner();
        qr::Signal<int> doomed = qr::with_owner(doomed_scope, [] { return qr::Signal<int>(1); });
        qr::Signal kept{1};
        qr::Signal other{1};
        int runs = 0;
        qr::Effect effect([&] {
            ++runs;
            (void)doomed.try_with([](int v) { return v; });
            (void)kept.get();
            if (runs == 2) qr::dispose_owner(doomed_scope);
            (void)other.get();
        });
        kept.set(2);
        qr::flush();
        EXPECT_EQ(qr::inspect_node(effect)->source_count, 2u);
        other.set(2);
        qr::flush();
        kept.set(3);
        qr::flush();
        EXPECT_EQ(runs, 4);
    });
}

TEST(Effect, AnEffectThatDisposesItsOwnScopeWhileRunningIsGoneForGoodAndHurtsNoOther) {
    in_fresh_runtime([] {
        qr::Signal source{0};
        qr::Signal other{0};
        qr::OwnerKey quiet_scope = qr::create_child_owner();
        qr::OwnerKey reading_scope = qr::create_child_owner();
        int quiet_runs = 0;
        int kept_runs = 0;
        qr::with_owner(quiet_scope, [&] {
            qr::Effect([&] {
                ++quiet_runs;
                if (source.get() == 1) qr::dispose_owner(quiet_scope);
            });
        });
        qr::Effect kept([&] {
            (void)source.get();
            ++kept_runs;
        });
        source.set(1);
        qr::flush();
        source.set(2);
        qr::flush();
        EXPECT_EQ(quiet_runs, 2);
        EXPECT_EQ(kept_runs, 3);

        // Reading after its own disposal, in the same run, is a use of a disposed node.
        qr::with_owner(reading_scope, [&] {
            qr::Effect([&] {
                if (source.get() != 3) return;
                qr::dispose_owner(reading_scope);
                (void)other.get();
            });
        });
        source.set(3);
        try {
            qr::flush();
            ADD_FAILURE() << "the read after the disposal did not fail";
        } catch (const qel::Panic& failure) {
            EXPECT_THAT(failure.what(), ::testing::HasSubstr("invalid key"));
        }
        qr::end_turn();
        EXPECT_EQ(qr::inspect_runtime().observers, 0u);
        other.set(1);
        source.set(4);
        qr::flush();
        EXPECT_EQ(kept_runs, 5);
    });
}

// An effect whose scope a memo it reads disposes (the memo computes inside the effect's run, as the
// check before the run stops at the changed signal): once the memo's run ends, the effect is the
// running observer again, known to be gone, so its next read fails rather than touching its entry.
TEST(Effect, AnEffectDisposedByAMemoItReadsFailsItsNextRead) {
    in_fresh_runtime([] {
        qr::Signal source{0};
        qr::Signal other{0};
        qr::OwnerKey scope = qr::create_child_owner();
        qr::Memo<int> disposing([&] {
            const int value = source.get();
            if (value == 1) qr::dispose_owner(scope);
            return value;
        });
        int runs = 0;
        qr::with_owner(scope, [&] {
            qr::Effect([&] {
                ++runs;
                (void)source.get();
                (void)disposing.get();
                (void)other.get();
            });
        });
        source.set(1);
        try {
            qr::flush();
            ADD_FAILURE() << "the read after the disposal did not fail";
        } catch (const qel::Panic& failure) {
            EXPECT_THAT(failure.what(), ::testing::HasSubstr("invalid key"));
        }
        qr::end_turn();
        EXPECT_EQ(runs, 2);
        EXPECT_FALSE(qr::owner_alive(scope));
        EXPECT_EQ(qr::inspect_runtime().observers, 0u);
        other.set(1);
        qr::flush();
        EXPECT_EQ(runs, 2);
    });
}

}  // namespace

namespace {

// A render effect that fails while `source` is 1: it ends the flush before the user effects run, so
// `end_turn` drops those with the memos between them and `source` still marked.
void fail_while_one(qr::Signal<int> source) {
    qr::create_render_effect([source] {
        if (source.get() == 1) qel::panic("render failed");
    });
}

void fail_a_turn(qr::Signal<int> source) {
    source.set(1);
    EXPECT_THROW(qr::flush(), qel::Panic);
    qr::end_turn();
}

TEST(EndTurn, EffectsItDropsBehindMemosRunOnTheNextChange) {
    in_fresh_runtime([] {
        qr::Signal source{0};
        fail_while_one(source);
        qr::Memo<int> twice([&] { return source.get() * 2; });
        qr::Memo<int> plus_one([&] { return twice.get() + 1; });
        std::vector<int> seen;
        qr::Effect direct([&] { seen.push_back(twice.get()); });
        qr::Effect chained([&] { seen.push_back(plus_one.get()); });
        seen.clear();

        fail_a_turn(source);
        EXPECT_TRUE(seen.empty());
        source.set(2);
        qr::flush();
        EXPECT_EQ(seen, (std::vector<int>{4, 5}));

        // The marks left on the memos still mean "not up to date": a read between the failed turn
        // and the next change sees the value of the sources as they are.
        seen.clear();
        fail_a_turn(source);
        EXPECT_EQ(plus_one.get_untracked(), 3);
        EXPECT_EQ(twice.get_untracked(), 2);
        source.set(3);
        qr::flush();
        EXPECT_EQ(seen, (std::vector<int>{6, 7}));
    });
}

TEST(Flush, AnEffectRefusedByTheRerunCapBehindAMemoIsRearmedByTheNextWrite) {
    in_fresh_runtime([] {
        auto& logs = capture_logs();
        logs.clear();
        qr::Signal counter{0};
        qr::Memo<int> seen_count([&] { return counter.get(); });
        int runs = 0;
        qr::Effect effect([&] {
            ++runs;
            counter.set(seen_count.get() + 1);
        });
        for (int round = 0; round < 2; ++round) {
            runs = 0;
            counter.set(-1000);
            qr::flush();
            EXPECT_EQ(runs, 100) << "round " << round;
        }
        EXPECT_EQ(logs.count(Level::Warn, "exceeded the re-run cap"), 2u);
    });
}

// The check before an effect re-runs walks its sources in the order the last run read them and
// stops at the first that changed, so a memo the last run read only behind a guard is not computed
// when the guard itself changed. Disposing an earlier source must not reorder the rest.
TEST(Effect, ASourceDisposedBeforeTheCheckKeepsTheOtherSourcesInReadOrder) {
    in_fresh_runtime([] {
        qr::OwnerKey doomed_scope = qr::create_child_owner();
        qr::Signal<int> doomed = qr::with_owner(doomed_scope, [] { return qr::Signal<int>(1); });
        qr::Signal divisor{4};
        qr::Memo<bool> can_divide([&] { return divisor.get() != 0; });
        int divisions = 0;
        qr::Memo<int> quotient([&] {
            ++divisions;
            const int by = divisor.get();
            if (by == 0) qel::panic("divided by zero");
            return 100 / by;
        });
        std::vector<int> seen;
        qr::Effect effect([&] {
            (void)doomed.try_with([](int value) { return value; });
            seen.push_back(can_divide.get() ? quotient.get() : -1);
        });
        qr::dispose_owner(doomed_scope);
        EXPECT_EQ(qr::inspect_node(effect)->source_count, 2u);

        divisor.set(0);
        qr::flush();
        EXPECT_EQ(seen, (std::vector<int>{25, -1}));
        EXPECT_EQ(divisions, 1);

        divisor.set(5);
        qr::flush();
        EXPECT_EQ(seen, (std::vector<int>{25, -1, 20}));
    });
}

TEST(Effect, AnEffectThatDisposesItsScopeOnItsFirstRunFreesItsBodyAfterTheRun) {
    in_fresh_runtime([] {
        qr::OwnerKey scope = qr::create_child_owner();
        auto state = std::make_shared<int>(7);
        std::weak_ptr<int> watch = state;
        int seen = 0;
        qr::with_owner(scope, [&] {
            qr::Effect([&, state = std::move(state)] {
                qr::dispose_owner(scope);
                seen = *state;  // the body and what it holds live until the run ends
            });
        });
        EXPECT_EQ(seen, 7);
        EXPECT_TRUE(watch.expired());
    });
}

TEST(Flush, AQueuedEffectDisposedByAnEarlierOneIsSkippedEvenWhenItsSlotIsReused) {
    in_fresh_runtime([] {
        qr::Signal source{0};
        qr::OwnerKey doomed_scope = qr::create_child_owner();
        qr::OwnerKey new_scope = qr::create_child_owner();
        std::vector<std::string> runs;
        qr::Effect first([&] {
            if (source.get() != 1) return;
            runs.push_back("first");
            qr::dispose_owner(doomed_scope);
            // Made in the freed slot: the stale queue entry must not run it.
            qr::with_owner(new_scope, [&] { qr::Effect([&] { runs.push_back("new"); }); });
        });
        qr::with_owner(doomed_scope, [&] {
            qr::Effect([&] {
                if (source.get() == 1) runs.push_back("doomed");
            });
        });
        source.set(1);
        qr::flush();
        EXPECT_EQ(runs, (std::vector<std::string>{"first", "new"}));
        EXPECT_EQ(qr::inspect_runtime().pending, 0u);
    });
}

TEST(Flush, AQueueOutOfOrderIsSortedAfterAQueuedEffectIsDisposedAndItsSlotReused) {
    in_fresh_runtime([] {
        qr::Signal source{0};
        qr::Signal other{0};
        std::vector<std::string> order;
        auto record = [&](std::string name, qr::Signal<int>& read) {
            return [&, name] {
                if (read.get() != 0) order.push_back(name);
            };
        };
        qr::OwnerKey shallow = qr::create_child_owner();
        qr::OwnerKey deep = qr::create_child_owner_of(shallow);
        qr::OwnerKey doomed = qr::create_child_owner();
        qr::with_owner(deep, [&] { qr::Effect(record("user deep", source)); });
        qr::with_owner(shallow, [&] { qr::Effect(record("user shallow", source)); });
        qr::with_owner(doomed, [&] { qr::Effect(record("doomed", source)); });
        qr::with_owner(deep, [&] { qr::create_render_effect(record("render deep", source)); });
        source.set(1);
        // Queued out of order; then a queued entry goes, a new effect takes its slot, and a second
        // write queues more behind entries whose nodes can no longer be trusted.
        qr::dispose_owner(doomed);
        qr::with_owner(shallow, [&] { qr::Effect(record("new", other)); });
        other.set(1);
        qr::flush();
        EXPECT_EQ(order, (std::vector<std::string>{"render deep", "user shallow", "new", "user deep"}));
        EXPECT_EQ(qr::inspect_runtime().pending, 0u);
    });
}

}  // namespace
