// The per-thread widget maps: forgetting on the broadcast and on finalisation, the on-remove
// callback, re-entrant use and the borrow discipline.

#include "qel_toolkit_gtk/widget_map.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel/panic.hpp"
#include "qel_test/fresh_thread.hpp"

namespace qel_toolkit_gtk {
namespace {

ObjectRef new_map_key() { return ObjectRef::adopt(g_object_new(G_TYPE_OBJECT, nullptr)); }

// Keys are GObjects: a map watches each key's finalisation. Plain objects serve, no display needed.
struct MapKeys {
    ObjectRef a = new_map_key();
    ObjectRef b = new_map_key();
};

TEST(WidgetMap, HandsOutCopiesAndForgetsAWidgetOnTheBroadcast) {
    MapKeys keys;  // outlive the thread's maps, so finalising them tells no map
    qel_test::on_fresh_thread([&keys] {
        auto map = qel_spec::WidgetMap<std::string>::create();
        EXPECT_EQ(map.insert(keys.a.get(), "first"), std::nullopt);
        EXPECT_EQ(map.insert(keys.a.get(), "second"), std::optional<std::string>("first"));
        map.insert(keys.b.get(), "other");
        EXPECT_EQ(map.get(keys.a.get()), std::optional<std::string>("second"));

        qel_spec::notify_thread_listeners(keys.a.get());
        EXPECT_FALSE(map.contains(keys.a.get()));
        EXPECT_TRUE(map.contains(keys.b.get()));
        // A second broadcast for the same widget finds nothing and changes nothing.
        qel_spec::notify_thread_listeners(keys.a.get());
        EXPECT_EQ(map.size(), 1u);
        EXPECT_EQ(map.get(keys.a.get()), std::nullopt);
    });
}

TEST(WidgetMap, TheOnRemoveCallbackGetsTheValueAndMayUseTheMapAgain) {
    MapKeys keys;  // outlive the thread's maps, so finalising them tells no map
    qel_test::on_fresh_thread([&keys] {
        std::vector<int> removed;
        auto map_holder = std::make_shared<std::optional<qel_spec::WidgetMap<int>>>();
        auto on_remove = std::make_shared<const std::function<void(int)>>([&removed, &keys, map_holder](int value) {
            removed.push_back(value);
            // The borrow has ended: reading and inserting work.
            EXPECT_FALSE((*map_holder)->contains(keys.a.get()));
            (*map_holder)->insert(keys.b.get(), value + 100);
        });
        map_holder->emplace(qel_spec::WidgetMap<int>::create(on_remove));
        auto& map = **map_holder;
        map.insert(keys.a.get(), 7);
        EXPECT_EQ(map.remove(keys.a.get()), std::nullopt);  // given to the callback instead
        EXPECT_EQ(removed, std::vector<int>{7});
        EXPECT_EQ(map.get(keys.b.get()), std::optional<int>(107));

        map.insert(keys.a.get(), 8);
        qel_spec::notify_thread_listeners(keys.a.get());
        EXPECT_EQ(removed, (std::vector<int>{7, 8}));
        // Removing what is not there calls nothing.
        map.remove(keys.a.get());
        EXPECT_EQ(removed.size(), 2u);
        map_holder->reset();
    });
}

TEST(WidgetMap, AMapMadeDuringABroadcastIsCalledFromTheNextOne) {
    MapKeys keys;  // outlive the thread's maps, so finalising them tells no map
    qel_test::on_fresh_thread([&keys] {
        std::optional<qel_spec::WidgetMap<int>> late;
        qel_spec::add_thread_listener(std::make_shared<const std::function<void(void*)>>([&late, &keys](void*) {
            if (!late) {
                late.emplace(qel_spec::WidgetMap<int>::create());
                late->insert(keys.a.get(), 1);
            }
        }));
        qel_spec::notify_thread_listeners(keys.a.get());
        ASSERT_TRUE(late);
        EXPECT_TRUE(late->contains(keys.a.get()));
        qel_spec::notify_thread_listeners(keys.a.get());
        EXPECT_FALSE(late->contains(keys.a.get()));
    });
}

TEST(WidgetMap, UpdateFreesTheMapWhileItsFunctionRuns) {
    MapKeys keys;  // outlive the thread's maps, so finalising them tells no map
    qel_test::on_fresh_thread([&keys] {
        auto map = qel_spec::WidgetMap<int>::create();
        map.insert(keys.a.get(), 2);
        int seen = map.update(keys.a.get(), [&](int& value) {
            EXPECT_FALSE(map.contains(keys.a.get()));
            map.insert(keys.b.get(), 5);
            value *= 10;
            return value;
        });
        EXPECT_EQ(seen, 20);
        EXPECT_EQ(map.get(keys.a.get()), std::optional<int>(20));
        // Without an entry it starts from the default value.
        map.update(keys.b.get(), [](int& value) { value += 1; });
        EXPECT_EQ(map.get(keys.b.get()), std::optional<int>(6));
        ObjectRef missing = new_map_key();
        map.update(missing.get(), [](int& value) { EXPECT_EQ(value, 0); });
    });
}

TEST(WidgetMap, TouchingAMapInsideItsOwnWithOrForEachIsFatal) {
    MapKeys keys;  // outlive the thread's maps, so finalising them tells no map
    qel_test::on_fresh_thread([&keys] {
        auto map = qel_spec::WidgetMap<int>::create();
        map.insert(keys.a.get(), 1);
        EXPECT_THROW(map.with(keys.a.get(), [&](int&) { (void)map.get(keys.a.get()); }), qel::Panic);
        EXPECT_THROW(map.for_each([&](std::uint64_t, const int&) { map.insert(keys.b.get(), 2); }), qel::Panic);
        // A broadcast needs every map: destroying a view while a map is borrowed is fatal too.
        EXPECT_THROW(map.with(keys.a.get(), [&](int&) { qel_spec::notify_thread_listeners(keys.a.get()); }),
                     qel::Panic);
        // Reads inside a read are fine, and nothing stays borrowed after a failure.
        int reads = 0;
        map.for_each([&](std::uint64_t, const int&) { reads += map.contains(keys.a.get()) ? 1 : 0; });
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(map.with(keys.b.get(), [](int& value) { return value; }), std::nullopt);
        EXPECT_FALSE(map.with(keys.b.get(), [](int&) {}));
    });
}

TEST(WidgetMap, AFinalisedWidgetsEntryIsGoneSoANewWidgetAtItsAddressStartsEmpty) {
    // However the entry was made, finalising the key removes it from every map that held it; the
    // on-remove callback gets the value. A new object of the same size usually gets the freed
    // address, so later rounds also show that a reused address inherits nothing.
    struct Case {
        const char* name;
        std::function<void(qel_spec::WidgetMap<int>&, const void*)> make_entry;
    };
    const std::vector<Case> cases = {
        {"insert", [](qel_spec::WidgetMap<int>& map, const void* key) { map.insert(key, 1); }},
        {"replace",
         [](qel_spec::WidgetMap<int>& map, const void* key) {
             map.insert(key, 1);
             map.insert(key, 2);
         }},
        {"update of a new key",
         [](qel_spec::WidgetMap<int>& map, const void* key) { map.update(key, [](int& value) { value = 3; }); }},
        {"removed and made again",
         [](qel_spec::WidgetMap<int>& map, const void* key) {
             map.insert(key, 1);
             map.remove(key);
             map.insert(key, 4);
         }},
    };
    qel_test::on_fresh_thread([&cases] {
        std::vector<int> removed;
        auto watched = qel_spec::WidgetMap<int>::create(
            std::make_shared<const std::function<void(int)>>([&removed](int value) { removed.push_back(value); }));
        auto other = qel_spec::WidgetMap<int>::create();
        for (const Case& c : cases) {
            for (int round = 0; round < 8; ++round) {
                ObjectRef key = new_map_key();
                EXPECT_FALSE(watched.contains(key.get())) << c.name << " round " << round;
                EXPECT_FALSE(other.contains(key.get())) << c.name << " round " << round;
                c.make_entry(watched, key.get());
                const int watched_value = watched.get(key.get()).value_or(-1);
                other.insert(key.get(), 9);
                removed.clear();
                const void* address = key.get();
                key.reset();
                EXPECT_FALSE(watched.contains(address)) << c.name;
                EXPECT_FALSE(other.contains(address)) << c.name;
                EXPECT_EQ(removed, std::vector<int>{watched_value}) << c.name;
            }
        }
        EXPECT_EQ(watched.size(), 0u);
        EXPECT_EQ(other.size(), 0u);
    });
}

TEST(WidgetMap, AKeyThatOutlivesItsMapsIsFinalisedQuietly) {
    ObjectRef key = new_map_key();
    qel_test::on_fresh_thread([&key] {
        auto map = qel_spec::WidgetMap<int>::create();
        map.insert(key.get(), 1);
    });
    key.reset();  // the thread's maps are gone: nothing to tell, nothing to crash on
    SUCCEED();
}

}  // namespace
}  // namespace qel_toolkit_gtk
