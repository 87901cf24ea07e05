#include "qel_spec/hooks.hpp"

#include <sys/stat.h>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "env_guard.hpp"
#include "qel/testing/capture_logger.hpp"
#include "temp_dir.hpp"

namespace qel_spec {
namespace {

TEST(HandlerNodes, MarkedPerThreadUntilForgotten) {
    const std::uint64_t node = (std::uint64_t{3} << 32) | 17;
    EXPECT_FALSE(is_handler_node(node));
    mark_handler_node(node);
    EXPECT_TRUE(is_handler_node(node));
    EXPECT_FALSE(is_key_capture_node(node));
    std::thread([&] { EXPECT_FALSE(is_handler_node(node)); }).join();
    forget_node(node);
    EXPECT_FALSE(is_handler_node(node));
    forget_node(node);  // forgetting twice is harmless
}

// A node takes the widest of the keys its handlers take, in whichever order the handlers came: a
// control that activates on Enter and Space keeps only those while no other handler wants more.
TEST(HandlerNodes, KeyUseIsTheWidestOfTheHandlers) {
    struct Row {
        std::vector<KeyUse> marks;
        KeyUse expected;
    };
    const std::vector<Row> rows = {
        {{KeyUse::None}, KeyUse::None},
        {{KeyUse::None, KeyUse::Activation}, KeyUse::Activation},
        {{KeyUse::Activation, KeyUse::None}, KeyUse::Activation},
        {{KeyUse::Activation, KeyUse::Every}, KeyUse::Every},
        {{KeyUse::Every, KeyUse::Activation, KeyUse::None}, KeyUse::Every},
    };
    const std::uint64_t node = (std::uint64_t{5} << 32) | 9;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (KeyUse mark : rows[i].marks) mark_handler_node(node, mark);
        EXPECT_TRUE(is_handler_node(node)) << "row " << i;
        EXPECT_EQ(key_use(node), rows[i].expected) << "row " << i;
        forget_node(node);
        EXPECT_EQ(key_use(node), KeyUse::None) << "row " << i << ": forgotten";
    }
}

TEST(DestroyListeners, CalledInOrderFromACopy) {
    std::vector<std::string> calls;
    int widget = 0;
    DestroyListener second = std::make_shared<std::function<void(void*)>>([&](void*) { calls.push_back("second"); });
    DestroyListener late = std::make_shared<std::function<void(void*)>>([&](void*) { calls.push_back("late"); });
    DestroyListener first = std::make_shared<std::function<void(void*)>>([&](void* w) {
        EXPECT_EQ(w, &widget);
        calls.push_back("first");
        // Changes made while notifying count from the next notification.
        remove_thread_listener(second);
        add_thread_listener(late);
    });
    add_thread_listener(first);
    add_thread_listener(second);
    std::thread([&] { notify_thread_listeners(&widget); }).join();  // another thread has none
    EXPECT_TRUE(calls.empty());
    notify_thread_listeners(&widget);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    remove_thread_listener(first);
    notify_thread_listeners(&widget);
    EXPECT_EQ(calls, (std::vector<std::string>{"late"}));
    remove_thread_listener(late);
}

TEST(CaptureSlot, OneRequestAtATime) {
    using capture::Idle;
    using capture::Pending;
    using capture::Ready;
    capture::CaptureSlot slot;
    EXPECT_EQ(capture::poll(slot), capture::State{Idle{}});
    capture::deliver(slot, 7, {1});  // nobody asked
    EXPECT_EQ(capture::poll(slot), capture::State{Idle{}});

    EXPECT_TRUE(capture::begin(slot, 7));
    EXPECT_FALSE(capture::begin(slot, 7));
    EXPECT_EQ(capture::poll(slot), capture::State{Pending{}});
    EXPECT_TRUE(capture::begin(slot, 8));
    capture::deliver(slot, 7, {1, 2});  // the replaced request
    EXPECT_EQ(capture::poll(slot), capture::State{Pending{}});
    capture::deliver(slot, 8, {3, 4});
    EXPECT_EQ(capture::poll(slot), (capture::State{Ready{3, 4}}));
    EXPECT_EQ(capture::poll(slot), (capture::State{Ready{3, 4}}));
    capture::deliver(slot, 8, {5});  // already answered
    EXPECT_EQ(capture::poll(slot), (capture::State{Ready{3, 4}}));
    EXPECT_FALSE(capture::begin(slot, 8));  // still the active request
    EXPECT_TRUE(capture::begin(slot, 9));
    EXPECT_EQ(capture::poll(slot), capture::State{Pending{}});
}

TEST(Placeholders, WarnOncePerKindAndListSorted) {
    auto* logger = qel::testing::CaptureLogger::install();
    ASSERT_NE(logger, nullptr);
    logger->clear();
    warn_missing_renderer("qel.zeta", "gtk");
    warn_missing_renderer("qel.alpha", "gtk");
    warn_missing_renderer("qel.zeta", "gtk");
    std::vector<qel::testing::CapturedRecord> records = logger->take();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, qel::log::Level::Warn);
    EXPECT_EQ(records[0].target, "qel_spec::placeholder");
    EXPECT_EQ(records[0].message,
              "no renderer for piece kind \"qel.zeta\" on gtk \u2014 is the piece's gtk feature enabled? (rendering a "
              "placeholder)");
    std::vector<std::string> kinds = placeholder_kinds();
    EXPECT_TRUE(std::is_sorted(kinds.begin(), kinds.end()));
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "qel.zeta"), 1);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "qel.alpha"), 1);
}

// Hooks stay installed for the rest of the process, so they share their counters rather than
// refer to a finished test's locals.
TEST(ReadinessHooks, StopAtTheFirstFalse) {
    EXPECT_TRUE(run_registered_hooks());
    auto calls = std::make_shared<int>(0);
    register_readiness_hook([calls] { return ++*calls > 0; });
    register_readiness_hook([calls] {
        ++*calls;
        return false;
    });
    register_readiness_hook([calls] { return ++*calls > 100; });
    EXPECT_FALSE(run_registered_hooks());
    EXPECT_EQ(*calls, 2);
}

TEST(OpenUrl, SlotAndSetOnceHook) {
    auto hook_runs = std::make_shared<int>(0);
    EXPECT_TRUE(set_open_url_hook([hook_runs] { ++*hook_runs; }));
    auto second = set_open_url_hook([] {});
    ASSERT_FALSE(second);
    EXPECT_TRUE(second.error());  // handed back

    deliver_open_url("");
    EXPECT_EQ(*hook_runs, 0);
    EXPECT_FALSE(pending_open_url());

    deliver_open_url("games/2048");
    deliver_open_url("games/puzzle");
    EXPECT_EQ(*hook_runs, 2);
    EXPECT_EQ(pending_open_url(), "games/puzzle");
    EXPECT_EQ(pending_open_url(), "games/puzzle");
    std::thread([] { EXPECT_EQ(take_open_url(), "games/puzzle"); }).join();  // process-wide
    EXPECT_FALSE(take_open_url());
    EXPECT_FALSE(pending_open_url());
}

TEST(CallbackHook, FirstRegistrationWins) {
    run_callback_hook();  // none installed: nothing
    auto calls = std::make_shared<std::vector<int>>();
    EXPECT_TRUE(register_callback_hook([calls] { calls->push_back(1); }));
    EXPECT_FALSE(register_callback_hook([calls] { calls->push_back(2); }));
    run_callback_hook();
    run_callback_hook();
    EXPECT_EQ(*calls, (std::vector<int>{1, 1}));
}

TEST(ScratchDir, PrivateToTheUser) {
    test::ScopedEnv env;
    test::TempDir runtime;
    env.set("XDG_RUNTIME_DIR", runtime.path());
    std::optional<std::filesystem::path> dir = scratch_dir();
    ASSERT_TRUE(dir);
    EXPECT_EQ(*dir, runtime / "qel-scratch");
    struct stat info {};
    ASSERT_EQ(::lstat(dir->c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());

    // A link planted in its place is not followed.
    std::filesystem::remove(*dir);
    test::TempDir elsewhere;
    std::filesystem::create_directory_symlink(elsewhere.path(), *dir);
    env.set("QEL_CACHE_DIR", runtime / "cache");
    EXPECT_FALSE(scratch_dir());
}

}  // namespace
}  // namespace qel_spec
