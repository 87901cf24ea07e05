#include "qel_core/environment/size_classes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qel/testing/scoped_env.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/windows/window_root.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace {

using namespace qel_core::ambient;
using qel_core::NodeId;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
using qel_test::with_tree;

constexpr SizeClasses kCompact{HeightClass::Compact, WidthClass::Compact};
constexpr SizeClasses kMedium{HeightClass::Medium, WidthClass::Medium};
constexpr SizeClasses kWide{HeightClass::Expanded, WidthClass::Large};

TEST(SizeClassesTest, ClassifiesByInclusiveLowerBounds) {
    struct Row {
        double width;
        double height;
        SizeClasses expected;
    };
    const std::vector<Row> rows = {
        {599, 479, kCompact},
        {600, 480, kMedium},
        {839, 899, {HeightClass::Medium, WidthClass::Medium}},
        {840, 900, {HeightClass::Expanded, WidthClass::Expanded}},
        {1199, 0, {HeightClass::Compact, WidthClass::Expanded}},
        {1200, 0, {HeightClass::Compact, WidthClass::Large}},
        {1599, 0, {HeightClass::Compact, WidthClass::Large}},
        {1600, 900, {HeightClass::Expanded, WidthClass::ExtraLarge}},
        {NAN, NAN, kCompact},
        {-5, 0, kCompact},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(classify_window_size(NodeId{}, row.width, row.height), row.expected)
            << row.width << "x" << row.height;
    }
}

TEST(SizeClassesTest, SettingTheSameClassesTwiceChangesNothing) {
    with_tree([](RecordingTree& tree, NodeId root) {
        EXPECT_FALSE(size_classes_untracked(root).known());
        std::vector<SizeClasses> seen;
        qel_reactive::Effect effect([&] { seen.push_back(size_classes(root)); });

        std::size_t runs = tree.layout_runs;
        EXPECT_TRUE(set_size_classes(root, kMedium));
        EXPECT_EQ(tree.layout_runs, runs + 1);
        EXPECT_FALSE(set_size_classes(root, kMedium));
        EXPECT_EQ(tree.layout_runs, runs + 1);
        qel_reactive::flush_now();
        EXPECT_EQ(seen, (std::vector<SizeClasses>{SizeClasses{}, kMedium}));
    });
}

TEST(SizeClassesTest, TheOverrideHoldsUntilClearedThenTheLatestSizeApplies) {
    with_tree([](RecordingTree& tree, NodeId root) {
        set_size_classes(root, kMedium);

        force_size_classes(kCompact);
        EXPECT_EQ(size_classes_untracked(root), kCompact);
        std::size_t runs = tree.layout_runs;
        EXPECT_TRUE(set_size_classes(root, kWide));
        EXPECT_EQ(size_classes_untracked(root), kCompact);
        EXPECT_EQ(tree.layout_runs, runs);

        clear_size_class_override();
        EXPECT_EQ(size_classes_untracked(root), kWide);
        EXPECT_EQ(tree.layout_runs, runs + 1);
        // Cleared: sizes apply again.
        EXPECT_TRUE(set_size_classes(root, kMedium));
        EXPECT_EQ(size_classes_untracked(root), kMedium);
    });
}

TEST(SizeClassesTest, ClearingBeforeAnySizeLeavesTheClassesAsTheyWere) {
    with_tree([](RecordingTree& tree, NodeId root) {
        std::size_t runs = tree.layout_runs;
        clear_size_class_override();
        EXPECT_FALSE(size_classes_untracked(root).known());
        EXPECT_EQ(tree.layout_runs, runs);

        // Forced before any size: clearing keeps the forced classes, since none were asked for.
        force_size_classes(kWide);
        clear_size_class_override();
        EXPECT_EQ(size_classes_untracked(root), kWide);
    });
}

TEST(SizeClassesTest, CurrentClassesFollowTheWindowBeingBuilt) {
    on_fresh_thread([] { EXPECT_FALSE(current_size_classes().known()); });
    with_tree([](RecordingTree& tree, NodeId main) {
        NodeId second = tree.make_root(300, 300);
        set_size_classes(main, kWide);
        set_size_classes(second, kCompact);
        EXPECT_EQ(current_size_classes(), kWide);
        EXPECT_EQ(qel_core::tree::with_window_root(second, [] { return current_size_classes(); }), kCompact);
        EXPECT_EQ(current_size_classes(), kWide);
    });
}

TEST(SizeClassesTest, SizeReportedDuringATreeCallLaysOutAfterIt) {
    with_tree([](RecordingTree& tree, NodeId root) {
        std::size_t runs = tree.layout_runs;
        bool answered = false;
        qel_core::tree::call([&](qel_core::tree::NativeTree&) { answered = set_size_classes(root, kMedium); });
        EXPECT_TRUE(answered);
        EXPECT_EQ(tree.layout_runs, runs + 1);
    });
}

TEST(SafeAreaTest, TheBackendsValueGoesToTheFirstRecordOnly) {
    on_fresh_thread([] {
        qel::testing::ScopedEnv env;
        env.set("QEL_SAFE_AREA_TOP", "24");
        set_safe_area({32, 0, 0, 0});
        EXPECT_EQ(window_ambient(NodeId{1, 1}).safe_area.get_untracked(), (SafeAreaInsets{32, 0, 0, 0}));
        EXPECT_EQ(window_ambient(NodeId{1, 2}).safe_area.get_untracked(), (SafeAreaInsets{24, 0, 0, 0}));
        // The first record keeps its value: it is created once.
        EXPECT_EQ(window_ambient(NodeId{1, 1}).safe_area.get_untracked(), (SafeAreaInsets{32, 0, 0, 0}));

        set_window_safe_area(NodeId{1, 2}, {40, 0, 0, 0});
        EXPECT_EQ(window_ambient(NodeId{1, 2}).safe_area.get_untracked(), (SafeAreaInsets{40, 0, 0, 0}));
    });
}

TEST(SafeAreaTest, TheEnvironmentGivesTheTopInsetWhenItIsANumber) {
    struct Row {
        const char* value;
        double top;
    };
    const std::vector<Row> rows = {{"24", 24},  {"12.5", 12.5}, {"word", 0}, {"", 0},
                                   {"24px", 0}, {"nan", 0},     {"inf", 0}};
    for (const Row& row : rows) {
        on_fresh_thread([&] {
            qel::testing::ScopedEnv env;
            env.set("QEL_SAFE_AREA_TOP", row.value);
            EXPECT_EQ(safe_area(), (SafeAreaInsets{row.top, 0, 0, 0})) << '"' << row.value << '"';
        });
    }
    on_fresh_thread([] {
        qel::testing::ScopedEnv env;
        env.unset("QEL_SAFE_AREA_TOP");
        EXPECT_EQ(safe_area(), SafeAreaInsets{});
    });
}

TEST(SafeAreaTest, AForgottenWindowStartsAfresh) {
    on_fresh_thread([] {
        qel::testing::ScopedEnv env;
        env.unset("QEL_SAFE_AREA_TOP");
        NodeId window{1, 7};
        set_window_safe_area(window, {30, 0, 0, 0});
        forget_window_ambient(window);
        EXPECT_EQ(window_ambient(window).safe_area.get_untracked(), SafeAreaInsets{});
    });
}

}  // namespace
