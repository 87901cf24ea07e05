// The store through an outage: a time when its file cannot be read or written (a folder or FIFO in
// its place, no permission, a full disk), and what the store then tells its callers of each change.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qel_part_preferences/file.hpp"
#include "qel_part_preferences/save_steps.hpp"
#include "test_support.hpp"

namespace qel_part_preferences::outage {
namespace {

using file::SaveStep;
using namespace std::chrono_literals;

// One way for the store's file to be out of reach for a while, and its end.
struct Fault {
    const char* name;
    std::function<void(const std::filesystem::path& at, const std::filesystem::path& away)> start;
    std::function<void(const std::filesystem::path& at, const std::filesystem::path& away)> clear;
};

const std::vector<Fault>& unreadable_faults() {
    static const std::vector<Fault> faults = {
        {"a folder in the store's place",
         [](const std::filesystem::path& at, const std::filesystem::path& away) {
             std::filesystem::rename(at, away);
             std::filesystem::create_directory(at);
         },
         [](const std::filesystem::path& at, const std::filesystem::path& away) { test::put_in_place(away, at); }},
        {"a FIFO in the store's place",
         [](const std::filesystem::path& at, const std::filesystem::path& away) {
             std::filesystem::rename(at, away);
             ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
         },
         [](const std::filesystem::path& at, const std::filesystem::path& away) { test::put_in_place(away, at); }},
        // The tests run as root, whom a file's mode does not stop.
        {"no permission to read it",
         [](const std::filesystem::path&, const std::filesystem::path&) { file::set_read_fault(EACCES); },
         [](const std::filesystem::path&, const std::filesystem::path&) { file::set_read_fault(0); }},
    };
    return faults;
}

class StoreOutage : public ::testing::Test {
protected:
    void SetUp() override {
        env_.set("QEL_PREFS_DIR", dir_.path().string());
        use_store("outage");
    }
    void TearDown() override {
        file::set_save_step_hook({});
        file::set_read_fault(0);
        file::set_save_fault(SaveStep::HalfWritten, 0);
        file::set_save_fault(SaveStep::TemporaryCreated, 0);
    }
    // A store of its own for each case, so that nothing this process knows of one carries over.
    void use_store(const std::string& name) {
        env_.set("QEL_APP_ID", name);
        store_ = dir_.path() / (name + ".store");
        away_ = dir_.path() / (name + ".away");
    }
    file::Store on_disk() const { return file::parse(test::read_bytes(store_)); }
    std::filesystem::path aside(const std::string& suffix) const {
        std::filesystem::path path = store_;
        path += suffix;
        return path;
    }

    test::ScopedEnv env_;
    test::TempDir dir_;
    std::filesystem::path store_;
    std::filesystem::path away_;
};

// A match played while the file cannot be read or written, after the screen read it: the screen
// closes, the outage ends, and nothing else happens. The writer tries the changes again on its own,
// so that the file holds them within seconds of the outage's end, and a SIGKILL after that costs
// nothing.
TEST_F(StoreOutage, AnOutagesChangesReachTheFileOnTheirOwnOnceItEnds) {
    std::vector<Fault> faults = unreadable_faults();
    faults.push_back({"a full disk",
                      [](const std::filesystem::path&, const std::filesystem::path&) {
                          file::set_save_fault(SaveStep::HalfWritten, ENOSPC);
                      },
                      [](const std::filesystem::path&, const std::filesystem::path&) {
                          file::set_save_fault(SaveStep::HalfWritten, 0);
                      }});
    faults.push_back({"a read-only file system",
                      [](const std::filesystem::path&, const std::filesystem::path&) {
                          file::set_save_fault(SaveStep::TemporaryCreated, EROFS);
                      },
                      [](const std::filesystem::path&, const std::filesystem::path&) {
                          file::set_save_fault(SaveStep::TemporaryCreated, 0);
                      }});
    int run = 0;
    for (const Fault& fault : faults) {
        use_store("ends" + std::to_string(run++));
        test::write_bytes(store_, "other=kept\nsave.game.best=52\nsave.game.v1=old\n");
        int told[2];
        ASSERT_EQ(::pipe(told), 0);
        qel_part_preferences::flush();
        pid_t child = ::fork();
        if (child == 0) {
            ::alarm(60);
            // The screen opens and reads its match and best; then the file goes.
            if (get("save.game.best") != "52" || get("save.game.v1") != "old") ::_exit(10);
            fault.start(store_, away_);
            if (!set("save.game.best", "208") || !set("save.game.v1", "new")) ::_exit(11);
            // The screen closes: the file has not taken its save.
            if (flush() || !is_unsaved("save.game.v1")) ::_exit(12);
            fault.clear(store_, away_);
            (void)!::write(told[1], "x", 1);
            // Idle from here on: no change, no flush.
            for (;;) ::pause();
        }
        char byte = 0;
        ASSERT_EQ(::read(told[0], &byte, 1), 1) << fault.name << ": the child did not get through its outage";
        const auto cleared = std::chrono::steady_clock::now();
        const bool arrived = test::wait_for(
            [&] {
                const file::Store now = on_disk();
                return now.contains("save.game.v1") && now.at("save.game.v1") == "new";
            },
            10s);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - cleared);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(told[0]);
        ::close(told[1]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << fault.name << ": " << status;
        EXPECT_TRUE(arrived) << fault.name << ": the change was not in the file 10 s after the outage ended";
        RecordProperty("arrived_ms_" + std::to_string(run - 1), static_cast<int>(took.count()));
        EXPECT_EQ(on_disk(), (file::Store{{"other", "kept"}, {"save.game.best", "208"}, {"save.game.v1", "new"}}))
            << fault.name;
        EXPECT_EQ(test::file_names(dir_.path()),
                  (std::vector<std::string>{store_.filename().string(), store_.filename().string() + ".lock"}))
            << fault.name;
        // Later runs start from here.
        std::filesystem::remove(store_);
        std::filesystem::remove(aside(".lock"));
    }
}

}  // namespace
}  // namespace qel_part_preferences::outage
