// The per-thread widget maps: forgetting on the broadcast, the on-remove callback, re-entrant use
// and the borrow discipline.

#include "qel_toolkit_gtk/widget_map.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel/panic.hpp"
#include "qel_test/fresh_thread.hpp"

namespace qel_toolkit_gtk {
namespace {

int g_widget_a = 0;
int g_widget_b = 0;

TEST(WidgetMap, HandsOutCopiesAndForgetsAWidgetOnTheBroadcast) {
    qel_test::on_fresh_thread([] {
        auto map = qel_spec::WidgetMap<std::string>::create();
        EXPECT_EQ(map.insert(&g_widget_a, "first"), std::nullopt);
        EXPECT_EQ(map.insert(&g_widget_a, "second"), std::optional<std::string>("first"));
        map.insert(&g_widget_b, "other");
        EXPECT_EQ(map.get(&g_widget_a), std::optional<std::string>("second"));

        qel_spec::notify_thread_listeners(&g_widget_a);
        EXPECT_FALSE(map.contains(&g_widget_a));
        EXPECT_TRUE(map.contains(&g_widget_b));
        // A second broadcast for the same widget finds nothing and changes nothing.
        qel_spec::notify_thread_listeners(&g_widget_a);
        EXPECT_EQ(map.size(), 1u);
        EXPECT_EQ(map.get(&g_widget_a), std::nullopt);
    });
}

TEST(WidgetMap, TheOnRemoveCallbackGetsTheValueAndMayUseTheMapAgain) {
    qel_test::on_fresh_thread([] {
        std::vector<int> removed;
        auto map_holder = std::make_shared<std::optional<qel_spec::WidgetMap<int>>>();
        auto on_remove = std::make_shared<const std::function<void(int)>>([&removed, map_holder](int value) {
            removed.push_back(value);
            // The borrow has ended: reading and inserting work.
            EXPECT_FALSE((*map_holder)->contains(&g_widget_a));
            (*map_holder)->insert(&g_widget_b, value + 100);
        });
        map_holder->emplace(qel_spec::WidgetMap<int>::create(on_remove));
        auto& map = **map_holder;
        map.insert(&g_widget_a, 7);
        EXPECT_EQ(map.remove(&g_widget_a), std::nullopt);  // given to the callback instead
        EXPECT_EQ(removed, std::vector<int>{7});
        EXPECT_EQ(map.get(&g_widget_b), std::optional<int>(107));

        map.insert(&g_widget_a, 8);
        qel_spec::notify_thread_listeners(&g_widget_a);
        EXPECT_EQ(removed, (std::vector<int>{7, 8}));
        // Removing what is not there calls nothing.
        map.remove(&g_widget_a);
        EXPECT_EQ(removed.size(), 2u);
        map_holder->reset();
    });
}

TEST(WidgetMap, AMapMadeDuringABroadcastIsCalledFromTheNextOne) {
    qel_test::on_fresh_thread([] {
        std::optional<qel_spec::WidgetMap<int>> late;
        qel_spec::add_thread_listener(std::make_shared<const std::function<void(void*)>>([&late](void*) {
            if (!late) {
                late.emplace(qel_spec::WidgetMap<int>::create());
                late->insert(&g_widget_a, 1);
            }
        }));
        qel_spec::notify_thread_listeners(&g_widget_a);
        ASSERT_TRUE(late);
        EXPECT_TRUE(late->contains(&g_widget_a));
        qel_spec::notify_thread_listeners(&g_widget_a);
        EXPECT_FALSE(late->contains(&g_widget_a));
    });
}

TEST(WidgetMap, UpdateFreesTheMapWhileItsFunctionRuns) {
    qel_test::on_fresh_thread([] {
        auto map = qel_spec::WidgetMap<int>::create();
        map.insert(&g_widget_a, 2);
        int seen = map.update(&g_widget_a, [&](int& value) {
            EXPECT_FALSE(map.contains(&g_widget_a));
            map.insert(&g_widget_b, 5);
            value *= 10;
            return value;
        });
        EXPECT_EQ(seen, 20);
        EXPECT_EQ(map.get(&g_widget_a), std::optional<int>(20));
        // Without an entry it starts from the default value.
        map.update(&g_widget_b, [](int& value) { value += 1; });
        EXPECT_EQ(map.get(&g_widget_b), std::optional<int>(6));
        int missing = 0;
        map.update(&missing, [](int& value) { EXPECT_EQ(value, 0); });
    });
}

TEST(WidgetMap, TouchingAMapInsideItsOwnWithOrForEachIsFatal) {
    qel_test::on_fresh_thread([] {
        auto map = qel_spec::WidgetMap<int>::create();
        map.insert(&g_widget_a, 1);
        EXPECT_THROW(map.with(&g_widget_a, [&](int&) { (void)map.get(&g_widget_a); }), qel::Panic);
        EXPECT_THROW(map.for_each([&](std::uint64_t, const int&) { map.insert(&g_widget_b, 2); }), qel::Panic);
        // A broadcast needs every map: destroying a view while a map is borrowed is fatal too.
        EXPECT_THROW(map.with(&g_widget_a, [&](int&) { qel_spec::notify_thread_listeners(&g_widget_a); }), qel::Panic);
        // Reads inside a read are fine, and nothing stays borrowed after a failure.
        int reads = 0;
        map.for_each([&](std::uint64_t, const int&) { reads += map.contains(&g_widget_a) ? 1 : 0; });
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(map.with(&g_widget_b, [](int& value) { return value; }), std::nullopt);
        EXPECT_FALSE(map.with(&g_widget_b, [](int&) {}));
    });
}

}  // namespace
}  // namespace qel_toolkit_gtk
