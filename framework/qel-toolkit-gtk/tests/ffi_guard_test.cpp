// Failures inside callbacks from C are contained and logged; posted closures run once, on the
// main context, and are dropped with their source whether they ran or not.

#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "qel/log.hpp"
#include "qel/panic.hpp"
#include "qel/testing/capture_logger.hpp"
#include "qel_toolkit_gtk/app.hpp"
#include "qel_test/main_loop.hpp"

namespace qel_toolkit_gtk {
namespace {

using qel::log::Level;
using qel_test::wait_until;

TEST(FfiGuard, AFailureIsLoggedWithItsMessageAndTheFallbackIsAnswered) {
    auto* logger = qel::testing::CaptureLogger::install();
    ASSERT_NE(logger, nullptr);
    struct Case {
        const char* name;
        std::function<int()> body;
        const char* message;
    };
    const Case cases[] = {
        {"panic",
         [] {
             qel::panic("qel-core: reading a disposed signal");
             return 1;
         },
         "panic contained at an FFI boundary: qel-core: reading a disposed signal"},
        {"string", []() -> int { throw std::string("owned text"); }, "panic contained at an FFI boundary: owned text"},
        {"no text", []() -> int { throw 42; }, "panic contained at an FFI boundary: <non-string panic>"},
    };
    for (const Case& c : cases) {
        logger->clear();
        EXPECT_EQ(ffi_guard(-1, c.body), -1) << c.name;
        // Only the guard's own records: a thread an earlier test of this process left (a store's
        // writer) may still report meanwhile.
        auto records = logger->take();
        std::erase_if(records, [](const auto& record) { return record.target != "qel_process::ffi_guard"; });
        ASSERT_EQ(records.size(), 1u) << c.name;
        EXPECT_EQ(records[0].level, Level::Error);
        EXPECT_EQ(records[0].target, "qel_process::ffi_guard");
        EXPECT_EQ(records[0].message, c.message) << c.name;
    }
    EXPECT_EQ(ffi_guard(-1, [] { return 5; }), 5);
}

TEST(FfiGuard, AFailingSignalHandlerEmitsNothingAndTheNextSignalIsHandled) {
    auto* logger = qel::testing::CaptureLogger::install();
    ASSERT_NE(logger, nullptr);
    logger->clear();
    ObjectRef owned_action = ObjectRef::adopt(g_simple_action_new("probe", nullptr));
    auto* action = owned_action.as<GSimpleAction>();
    int handled = 0;
    bool fail = true;
    connect_guarded<void(GSimpleAction*, GVariant*)>(action, "activate", [&](GSimpleAction*, GVariant*) {
        if (std::exchange(fail, false)) qel::panic("handler failed");
        ++handled;
    });
    g_action_activate(G_ACTION(action), nullptr);
    g_action_activate(G_ACTION(action), nullptr);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(logger->count(Level::Error, "panic contained at an FFI boundary: handler failed"), 1u);
}

TEST(Posters, APostedClosureRunsOnceOnTheMainContextFromAnyThread) {
    int runs = 0;
    std::thread([&] { schedule_idle([&] { ++runs; }); }).join();
    EXPECT_TRUE(wait_until("the posted closure run", [&] { return runs == 1; }));
    // A second run would have come by the idle after it.
    ASSERT_TRUE(qel_test::wait_for_idle());
    EXPECT_EQ(runs, 1);

    bool delayed = false;
    schedule_timeout(1, [&] { delayed = true; });
    EXPECT_TRUE(wait_until("the delayed closure run", [&] { return delayed; }));
}

TEST(Posters, AClosureWhoseSourceIsRemovedIsDroppedWithoutRunning) {
    auto owned = std::make_shared<int>(1);
    bool ran = false;
    guint id = add_idle(G_PRIORITY_DEFAULT, [owned, &ran] { ran = true; });
    EXPECT_EQ(owned.use_count(), 2);
    g_source_remove(id);
    EXPECT_EQ(owned.use_count(), 1);
    EXPECT_FALSE(ran);
}

TEST(Posters, AFailingClosureIsContainedAndTheLoopGoesOn) {
    auto* logger = qel::testing::CaptureLogger::install();
    ASSERT_NE(logger, nullptr);
    logger->clear();
    bool second = false;
    schedule_idle([] { qel::panic("posted task failed"); });
    schedule_idle([&] { second = true; });
    EXPECT_TRUE(wait_until("the closure after the failing one run", [&] { return second; }));
    EXPECT_EQ(logger->count(Level::Error, "panic contained at an FFI boundary: posted task failed"), 1u);
}

}  // namespace
}  // namespace qel_toolkit_gtk
