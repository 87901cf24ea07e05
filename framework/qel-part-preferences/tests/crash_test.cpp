// A process killed at any step of a store rewrite leaves the complete old or the complete new store.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "qel_part_preferences/file.hpp"
#include "qel_part_preferences/save_steps.hpp"
#include "test_support.hpp"

namespace qel_part_preferences {
namespace {

using test::remove_now;
using test::set_now;

using file::SaveStep;

// Runs a set of key "k" in a child process that is killed with SIGKILL right after `kill_at`.
void set_in_child_killed_at(SaveStep kill_at, const std::string& value) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        file::set_save_step_hook([kill_at](SaveStep now) {
            if (now == kill_at) ::kill(::getpid(), SIGKILL);
        });
        set("k", value);
        flush();
        ::_exit(0);  // not reached when the step happened
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

TEST(StoreCrash, AKillAtEveryStepLeavesTheOldOrTheNewStore) {
    struct Case {
        SaveStep step;
        bool new_in_place;
    };
    const std::vector<Case> cases = {
        {SaveStep::TemporaryCreated, false}, {SaveStep::HalfWritten, false}, {SaveStep::Written, false},
        {SaveStep::Synced, false},           {SaveStep::Renamed, true},      {SaveStep::DirectorySynced, true},
    };
    // Large enough that the halves of a write are different bytes on disk.
    const std::string old_value(20000, 'o');
    const std::string new_value(30000, 'n');
    for (const Case& c : cases) {
        test::ScopedEnv env;
        test::TempDir dir;
        env.set("QEL_PREFS_DIR", dir.path().string());
        env.set("QEL_APP_ID", "crash");
        ASSERT_TRUE(set_now("k", old_value));
        ASSERT_TRUE(set_now("other", "kept"));

        set_in_child_killed_at(c.step, new_value);

        file::Store expected{{"k", c.new_in_place ? new_value : old_value}, {"other", "kept"}};
        EXPECT_EQ(test::read_bytes(dir.path() / "crash.store"), file::serialize(expected))
            << "killed after step " << static_cast<int>(c.step);
        // The store stays usable: the next write succeeds and keeps every entry.
        ASSERT_TRUE(set_now("after", "1"));
        EXPECT_EQ(get("other"), "kept");
        EXPECT_EQ(file::load().size(), 3u);
        // The killed writer's temporary file is gone too.
        EXPECT_EQ(test::file_names(dir.path()), (std::vector<std::string>{"crash.store", "crash.store.lock"}))
            << "killed after step " << static_cast<int>(c.step);
    }
}

}  // namespace
}  // namespace qel_part_preferences
