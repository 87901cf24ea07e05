// The store through an outage: a time when its file cannot be read or written (a folder or FIFO in
// its place, no permission, a full disk), and what the store then tells its callers of each change.

#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <algorithm>
#include <atomic>
#include <cstdlib>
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

// What the writer tells of each write.
class Reports {
public:
    Reports() {
        before_ = file::set_write_report([this](std::vector<std::string> keys, bool written) {
            std::lock_guard guard(lock_);
            told_.emplace_back(std::move(keys), written);
        });
    }
    Reports(const Reports&) = delete;
    Reports& operator=(const Reports&) = delete;
    ~Reports() { file::set_write_report(std::move(before_)); }

    // Whether `key` was last told as written, as not written, or never.
    std::optional<bool> last(const std::string& key) {
        std::lock_guard guard(lock_);
        for (auto told = told_.rbegin(); told != told_.rend(); ++told) {
            if (std::ranges::find(told->first, key) != told->first.end()) return told->second;
        }
        return std::nullopt;
    }
    void clear() {
        std::lock_guard guard(lock_);
        told_.clear();
    }

private:
    std::mutex lock_;
    std::vector<std::pair<std::vector<std::string>, bool>> told_;
    file::WriteReport before_;
};

std::optional<std::string> value_in_file(const file::Store& store, const std::string& key) {
    auto found = store.find(key);
    if (found == store.end()) return std::nullopt;
    return found->second;
}

class StoreOutage : public ::testing::Test, protected test::StoreFiles {
protected:
    void SetUp() override {
        use_folder();
        use_store("outage");
    }
    void TearDown() override {
        file::set_save_step_hook({});
        file::set_read_fault(0);
        file::set_save_fault(SaveStep::HalfWritten, 0);
        file::set_save_fault(SaveStep::TemporaryCreated, 0);
    }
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

// A key read while the file could not be read is marked, so that a value made from that answer
// never replaces another the file holds. The mark ends once the file reads again and this process
// has read the key there or written a change of it: the key is then like any other, and the last
// writer wins, also over another process. Until then, a change made on the outage's answer gives way.
TEST_F(StoreOutage, AMarkEndsOnceTheFileReadsAgainAndTheKeyIsReadOrWritten) {
    struct Case {
        const char* name;
        // After the outage, before the other process writes.
        std::function<void()> after;
        // What the file holds in the end, and what this process is told of its last change.
        std::string file;
        bool written;
    };
    const std::vector<Case> cases = {
        {"written after the outage", [] { ASSERT_TRUE(test::set_now("k", "b")); }, "d", true},
        {"read after the outage", [] { ASSERT_EQ(get("k"), "a"); }, "d", true},
        {"neither read nor written since", [] {}, "c", false},
    };
    int run = 0;
    for (const Case& c : cases) {
        use_store("mark" + std::to_string(run++));
        test::write_bytes(store_, "k=a\n");
        ASSERT_EQ(get("k"), "a") << c.name;
        file::set_read_fault(EACCES);
        EXPECT_EQ(get("k"), "a") << c.name << ": as last read";
        file::set_read_fault(0);
        c.after();

        // Another process (a second instance of the program) sets k=c.
        test::Ending other = test::run_child([] { return set("k", "c") && test::flush_past_other_writers() ? 0 : 1; });
        ASSERT_FALSE(other.signalled) << c.name;
        ASSERT_EQ(other.code, 0) << c.name;
        ASSERT_EQ(on_disk().at("k"), "c") << c.name;

        Reports reports;
        ASSERT_TRUE(set("k", "d")) << c.name;
        EXPECT_EQ(flush(), c.written) << c.name;
        EXPECT_EQ(on_disk().at("k"), c.file) << c.name;
        EXPECT_EQ(reports.last("k"), c.written) << c.name;
        EXPECT_EQ(get("k"), c.file) << c.name;
        EXPECT_FALSE(is_unsaved("k")) << c.name;
    }
}

// A write whose every change gave way writes nothing, but the writer read the file for it: that is
// the file as last read, which reads answer should it then not read, every other key included.
TEST_F(StoreOutage, ReadsAnswerTheFileAsLastReadAfterAWriteThatGaveWayWhole) {
    test::write_bytes(store_, "k=a\nother=b\n");
    ASSERT_EQ(get("other"), "b");
    file::set_read_fault(EACCES);
    ASSERT_EQ(get("k"), "a");
    test::write_bytes(store_, "k=c\nother=b\n");
    ASSERT_TRUE(set("k", "d"));
    file::set_read_fault(0);
    ASSERT_FALSE(flush()) << "the change made on the outage's answer gives way";
    ASSERT_EQ(on_disk().at("k"), "c");

    file::set_read_fault(EACCES);
    EXPECT_EQ(get("other"), "b");
    EXPECT_EQ(get("k"), "c");
    EXPECT_TRUE(remove("other"));
    file::set_read_fault(0);
    EXPECT_TRUE(flush());
    EXPECT_EQ(on_disk(), (file::Store{{"k", "c"}}));
}

// The writer's own write of a marked key, in place on disk but not yet noted in memory, is never
// taken for another process's: a newer change of the key made just then, and read, is written.
TEST_F(StoreOutage, TheWritersOwnWriteIsNeverTakenForAnothers) {
    test::write_bytes(store_, "k=a\n");
    ASSERT_EQ(get("k"), "a");
    file::set_read_fault(EACCES);
    ASSERT_EQ(get("k"), "a");
    file::set_read_fault(0);
    test::HeldWriter held;
    held.at = SaveStep::Renamed;
    held.install();
    Reports reports;
    test::take_warnings();
    ASSERT_TRUE(set("k", "v2"));
    held.wait_inside();
    EXPECT_EQ(on_disk().at("k"), "v2");
    ASSERT_TRUE(set("k", "v3"));
    EXPECT_EQ(get("k"), "v3");
    held.release = true;
    EXPECT_TRUE(flush());
    file::set_save_step_hook({});
    EXPECT_EQ(on_disk().at("k"), "v3");
    EXPECT_EQ(get("k"), "v3");
    EXPECT_EQ(reports.last("k"), true);
    EXPECT_EQ(test::count_containing(test::take_warnings(), "stand"), 0u);
}

// A move answered true stands: it is made only on what the file holds, so nothing later gives it
// way. Where a key of it was read while the file could not be read, the move is made once the file
// reads again, where it holds what was answered (a write of this process counts as its own); else
// it answers false and nothing moves.
TEST_F(StoreOutage, AMoveAnsweredTrueIsNeverUndone) {
    struct Case {
        const char* name;
        // Between the outage and the move.
        std::function<void(const std::filesystem::path& store)> meanwhile;
        // The value moved, or none when nothing moves.
        std::optional<std::string> moved;
        // The move comes while this process's own write of the source is in place on disk, before
        // the writer has noted it.
        bool own_write_in_flight = false;
    };
    const std::vector<Case> cases = {
        {"the file back as it was", [](const std::filesystem::path&) {}, "v"},
        // Read there again, the source is the file's own: that is what moves.
        {"the file back, its source changed by another process",
         [](const std::filesystem::path& store) { test::replace_bytes(store, "from=theirs\nto=old\n"); }, "theirs"},
        {"the file back, its target changed by another process",
         [](const std::filesystem::path& store) { test::replace_bytes(store, "from=v\nto=theirs\n"); }, std::nullopt},
        {"the file still unreadable", [](const std::filesystem::path&) { file::set_read_fault(EACCES); }, std::nullopt},
        {"this process's own write of the target in place",
         [](const std::filesystem::path&) { ASSERT_TRUE(set("to", "mine")); }, "v", true},
    };
    int run = 0;
    for (const Case& c : cases) {
        use_store("move" + std::to_string(run++));
        test::write_bytes(store_, "from=v\nto=old\n");
        ASSERT_EQ(get("from"), "v") << c.name;
        ASSERT_EQ(get("to"), "old") << c.name;
        file::set_read_fault(EACCES);
        ASSERT_EQ(get("from"), "v") << c.name;
        ASSERT_EQ(get("to"), "old") << c.name;
        file::set_read_fault(0);
        test::HeldWriter held;
        if (c.own_write_in_flight) {
            held.at = SaveStep::Renamed;
            held.install();
        }
        c.meanwhile(store_);
        if (c.own_write_in_flight) {
            held.wait_inside();
            ASSERT_EQ(on_disk().at("to"), "mine") << c.name;
        }
        const file::Store before = on_disk();
        const bool answer = rename_key("from", "to");
        file::set_read_fault(0);
        held.release = true;
        EXPECT_EQ(answer, c.moved.has_value()) << c.name;
        if (answer) {
            EXPECT_EQ(get("to"), c.moved) << c.name;
            EXPECT_FALSE(contains("from")) << c.name;
            EXPECT_TRUE(flush()) << c.name;
            EXPECT_EQ(on_disk(), (file::Store{{"to", c.moved.value_or("")}})) << c.name;
        } else {
            EXPECT_TRUE(flush()) << c.name;
            EXPECT_EQ(on_disk(), before) << c.name;
        }
        file::set_save_step_hook({});
        // What reads answer is the file's: the value in one place, never in neither or both.
        EXPECT_EQ(get("to"), on_disk().at("to")) << c.name;
        EXPECT_EQ(contains("from"), on_disk().contains("from")) << c.name;
    }
}

// The same with another process writing the store all along (a second instance of the program),
// which, when asked, changes a key of the next move between this process's outage and the move.
// Every move answered true is in the file whole; one answered false left both keys as they were.
TEST_F(StoreOutage, MovesStandWhileAnotherProcessWritesTheStore) {
    constexpr int kMoves = 45;
    test::write_bytes(store_, "");
    // This process asks through `ask` (a key to set to "theirs", or an empty line to stop), and the
    // other answers through `done` once the file holds it.
    int ask[2];
    int done[2];
    ASSERT_EQ(::pipe(ask), 0);
    ASSERT_EQ(::pipe(done), 0);
    qel_part_preferences::flush();
    pid_t other = ::fork();
    if (other == 0) {
        ::alarm(120);
        ::fcntl(ask[0], F_SETFL, O_NONBLOCK);
        std::string line;
        for (int i = 0;; ++i) {
            char byte = 0;
            if (::read(ask[0], &byte, 1) == 1) {
                if (byte != '\n') {
                    line.push_back(byte);
                    continue;
                }
                if (line.empty()) ::_exit(0);
                if (!set(line, "theirs") || !test::flush_past_other_writers()) ::_exit(1);
                line.clear();
                (void)!::write(done[1], "x", 1);
                continue;
            }
            if (!set("other", std::to_string(i)) || !test::flush_past_other_writers()) ::_exit(2);
        }
    }
    auto ask_other = [&](const std::string& key) {
        const std::string line = key + "\n";
        ASSERT_EQ(::write(ask[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
        char byte = 0;
        ASSERT_EQ(::read(done[0], &byte, 1), 1);
    };
    // Per move: the value moved, or none where nothing moves.
    std::vector<std::optional<std::string>> moved(kMoves);
    for (int i = 0; i < kMoves; ++i) {
        const std::string value = "v" + std::to_string(i);
        const std::string from = "from" + std::to_string(i);
        const std::string to = "to" + std::to_string(i);
        ASSERT_TRUE(set(from, value));
        if (i % 2 == 0) {
            ASSERT_TRUE(test::flush_past_other_writers());
        }
        file::set_read_fault(EACCES);
        ASSERT_EQ(get(from), value) << i;
        ASSERT_FALSE(get(to).has_value()) << i;
        file::set_read_fault(0);
        std::optional<std::string> expected = value;
        if (i % 3 == 1) {
            ask_other(to);  // the target changes under the move: it may not be made
            expected.reset();
        } else if (i % 3 == 2 && i % 2 == 0) {
            ask_other(from);  // the source, read there again, is the file's
            expected = "theirs";
        }
        const bool answer = rename_key(from, to);
        EXPECT_EQ(answer, expected.has_value()) << i;
        if (answer) moved[i] = get(to);
        EXPECT_EQ(moved[i], expected) << i;
        EXPECT_EQ(contains(from), !answer) << i;
    }
    EXPECT_TRUE(test::flush_past_other_writers());
    ASSERT_EQ(::write(ask[1], "\n", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (int fd : {ask[0], ask[1], done[0], done[1]}) ::close(fd);
    const file::Store now = on_disk();
    for (int i = 0; i < kMoves; ++i) {
        const std::string from = "from" + std::to_string(i);
        const std::string to = "to" + std::to_string(i);
        if (moved[i]) {
            EXPECT_FALSE(now.contains(from)) << i;
            EXPECT_EQ(value_in_file(now, to), moved[i]) << i;
        } else {
            EXPECT_EQ(value_in_file(now, from), "v" + std::to_string(i)) << i;
            EXPECT_EQ(value_in_file(now, to), i % 3 == 1 ? std::optional<std::string>("theirs") : std::nullopt) << i;
        }
        EXPECT_EQ(get(to), value_in_file(now, to)) << i;
        EXPECT_EQ(get(from), value_in_file(now, from)) << i;
    }
}

// A run started while the file could not be read: a screen opens from its defaults, plays and
// saves; the file comes back holding the player's real match. The save made from defaults gives
// way to it, and is not dropped in silence: it is kept aside beside the store (one copy a run,
// holding the latest of each key), named in the log, told as not written, and `flush` answers
// false. Reads then answer the file's match, and a change made once it was read is written.
TEST_F(StoreOutage, AChangeThatGivesWayIsKeptAsideAndToldAsNotWritten) {
    int run = 0;
    for (const Fault& fault : unreadable_faults()) {
        use_store("aside" + std::to_string(run++));
        test::write_bytes(store_, "other=kept\nsave.game.v1=real\n");
        fault.start(store_, away_);
        Reports reports;
        test::take_warnings();

        EXPECT_FALSE(get("save.game.v1").has_value()) << fault.name;
        ASSERT_TRUE(set("save.game.v1", "fresh")) << fault.name;
        EXPECT_FALSE(flush()) << fault.name;
        EXPECT_EQ(reports.last("save.game.v1"), false) << fault.name;
        reports.clear();
        fault.clear(store_, away_);

        EXPECT_FALSE(flush()) << fault.name;
        EXPECT_EQ(reports.last("save.game.v1"), false) << fault.name;
        EXPECT_EQ(test::read_bytes(aside(".unmerged")), "save.game.v1=fresh\n") << fault.name;
        EXPECT_EQ(on_disk(), (file::Store{{"other", "kept"}, {"save.game.v1", "real"}})) << fault.name;
        EXPECT_FALSE(is_unsaved("save.game.v1")) << fault.name;
        const std::vector<std::string> warnings = test::take_warnings();
        EXPECT_EQ(
            test::count_containing(warnings, "the changes of save.game.v1 are kept as " + aside(".unmerged").string()),
            1u)
            << fault.name;
        EXPECT_EQ(test::count_containing(warnings, "the file's values stand"), 1u) << fault.name;

        // The screen still open saves again, from what it knew: the same copy takes it.
        ASSERT_TRUE(set("save.game.v1", "fresher")) << fault.name;
        EXPECT_FALSE(flush()) << fault.name;
        EXPECT_EQ(test::read_bytes(aside(".unmerged")), "save.game.v1=fresher\n") << fault.name;
        EXPECT_FALSE(std::filesystem::exists(aside(".unmerged.1"))) << fault.name;
        EXPECT_EQ(reports.last("save.game.v1"), false) << fault.name;

        // A screen opened now reads the file's match, and what it saves from that is written.
        EXPECT_EQ(get("save.game.v1"), "real") << fault.name;
        ASSERT_TRUE(set("save.game.v1", "real+1")) << fault.name;
        EXPECT_TRUE(flush()) << fault.name;
        EXPECT_EQ(on_disk().at("save.game.v1"), "real+1") << fault.name;
        EXPECT_EQ(reports.last("save.game.v1"), true) << fault.name;
        EXPECT_TRUE(flush()) << fault.name << ": a drop is answered once";
    }
}

// A copy kept aside by an earlier run is never replaced: this run's goes to the first free name.
// And where nothing can be kept aside, nothing gives way: the change stays in memory, unwritten,
// and the file keeps its value.
TEST_F(StoreOutage, WhatGivesWayNeverReplacesAnEarlierCopy) {
    test::write_bytes(store_, "k=real\n");
    test::write_bytes(aside(".unmerged"), "k=earlier run\n");
    file::set_read_fault(EACCES);
    EXPECT_FALSE(get("k").has_value());
    ASSERT_TRUE(set("k", "fresh"));
    file::set_read_fault(0);
    // The flush may come before the writer's next try, which reads the file again and keeps the
    // change aside: the copy is waited for.
    EXPECT_FALSE(flush());
    EXPECT_TRUE(test::wait_for([&] { return test::read_bytes(aside(".unmerged.1")) == "k=fresh\n"; }, 10s));
    EXPECT_EQ(test::read_bytes(aside(".unmerged")), "k=earlier run\n");
    EXPECT_EQ(test::read_bytes(aside(".unmerged.1")), "k=fresh\n");

    use_store("full");
    test::write_bytes(store_, "k=real\n");
    file::set_read_fault(EACCES);
    EXPECT_FALSE(get("k").has_value());
    ASSERT_TRUE(set("k", "fresh"));
    file::set_save_fault(SaveStep::TemporaryCreated, ENOSPC);
    file::set_read_fault(0);
    test::take_warnings();
    EXPECT_FALSE(flush());
    // Likewise the try that finds the copy cannot be made.
    std::vector<std::string> warnings;
    EXPECT_TRUE(test::wait_for(
        [&] {
            std::vector<std::string> more = test::take_warnings();
            warnings.insert(warnings.end(), more.begin(), more.end());
            return test::count_containing(warnings, "could not be kept aside") > 0;
        },
        10s));
    EXPECT_TRUE(is_unsaved("k"));
    EXPECT_EQ(get("k"), "fresh");
    EXPECT_EQ(test::count_containing(warnings, "could not be kept aside"), 1u);
    EXPECT_FALSE(std::filesystem::exists(aside(".unmerged")));
    EXPECT_EQ(on_disk(), (file::Store{{"k", "real"}}));
    file::set_save_fault(SaveStep::TemporaryCreated, 0);
    EXPECT_TRUE(test::wait_for([&] { return std::filesystem::exists(aside(".unmerged")); }, 10s));
    EXPECT_FALSE(flush());
    EXPECT_EQ(test::read_bytes(aside(".unmerged")), "k=fresh\n");
    EXPECT_EQ(get("k"), "real");
}

// The state of thread `tid` of this process, as the kernel tells it ('S' while it waits).
char thread_state(pid_t tid) {
    const std::string stat = test::read_bytes("/proc/self/task/" + std::to_string(tid) + "/stat");
    const std::size_t end = stat.rfind(')');
    return end == std::string::npos || end + 2 >= stat.size() ? '?' : stat[end + 2];
}

// The copies kept aside beside the store under "<store>.unmerged" and "<store>.unmerged.N".
std::vector<std::filesystem::path> unmerged_copies(const std::filesystem::path& store) {
    std::vector<std::filesystem::path> copies;
    const std::string prefix = store.filename().string() + ".unmerged";
    for (const auto& entry : std::filesystem::directory_iterator(store.parent_path())) {
        const std::string name = entry.path().filename();
        if (name == prefix || name.starts_with(prefix + ".")) copies.push_back(entry.path());
    }
    std::ranges::sort(copies);
    return copies;
}

// The outage ends as the folder in the store's place is removed and the file renamed back: the
// path names nothing for a moment. A writer that takes that moment for a missing store must not
// replace the file that comes back, and what it learns of its own write must not hide that file
// from the reads that follow.
TEST_F(StoreOutage, AFileThatComesBackWhileTheWriterWritesIsReadAndKeptWhole) {
    struct Case {
        const char* name;
        // The writer's step at which the file comes back.
        SaveStep at;
    };
    const std::vector<Case> cases = {
        {"between the writer's read and its rename", SaveStep::TemporaryCreated},
        {"just after the writer's rename", SaveStep::Renamed},
    };
    int run = 0;
    for (const Case& c : cases) {
        use_store("back" + std::to_string(run++));
        test::write_bytes(store_, "a=1\nb=2\nk=old\n");
        ASSERT_EQ(get("a"), "1") << c.name;
        std::filesystem::rename(store_, away_);
        std::filesystem::create_directory(store_);
        EXPECT_EQ(get("a"), "1") << c.name;
        ASSERT_TRUE(set("k", "new")) << c.name;
        EXPECT_FALSE(flush()) << c.name;

        std::atomic<bool> put_back{false};
        file::set_save_step_hook([&](SaveStep step) {
            if (step != c.at || put_back.exchange(true)) return;
            std::filesystem::rename(away_, store_);
        });
        std::filesystem::remove(store_);
        EXPECT_TRUE(test::wait_for([&] {
            (void)flush();
            return put_back.load();
        })) << c.name;
        file::set_save_step_hook({});
        // Every read answers the file, with this process's change over it.
        EXPECT_EQ(get("a"), "1") << c.name;
        EXPECT_EQ(get("b"), "2") << c.name;
        EXPECT_EQ(get("k"), "new") << c.name;
        EXPECT_TRUE(test::flush_past_other_writers()) << c.name;
        EXPECT_EQ(on_disk(), (file::Store{{"a", "1"}, {"b", "2"}, {"k", "new"}})) << c.name;
        EXPECT_EQ(get("b"), "2") << c.name;
    }
}

// The same at the moments the outage really ends: the folder removed and the file renamed back at
// once, 100 us or 2 ms later, with changes made before and while the path names nothing. Every
// read after answers the file, and in the end the file holds every key and every change.
TEST_F(StoreOutage, EveryReadAfterAPutBackAnswersTheFile) {
    const char* asked = std::getenv("QEL_STORE_PUT_BACK_RUNS");
    const int runs = asked != nullptr ? std::atoi(asked) : 5;
    int failures = 0;
    for (const auto gap :
         {std::chrono::microseconds(0), std::chrono::microseconds(100), std::chrono::microseconds(2000)}) {
        for (int i = 0; i < runs; ++i) {
            const std::string name = "gap" + std::to_string(gap.count()) + "_" + std::to_string(i);
            use_store(name);
            test::write_bytes(store_, "a=1\nb=2\nk=old\n");
            ASSERT_EQ(get("a"), "1") << name;
            std::filesystem::rename(store_, away_);
            std::filesystem::create_directory(store_);
            EXPECT_EQ(get("a"), "1") << name;
            ASSERT_TRUE(set("k", "new")) << name;
            std::filesystem::remove(store_);
            ASSERT_TRUE(set("z", "gap")) << name;
            const auto until = std::chrono::steady_clock::now() + gap;
            while (std::chrono::steady_clock::now() < until) {
            }
            std::filesystem::rename(away_, store_);
            const file::Store expected{{"a", "1"}, {"b", "2"}, {"k", "new"}, {"z", "gap"}};
            bool right = true;
            for (const auto& [key, value] : expected) right = right && get(key) == value;
            right = test::flush_past_other_writers() && right;
            right = right && on_disk() == expected;
            for (const auto& [key, value] : expected) right = right && get(key) == value;
            EXPECT_TRUE(right) << name << ": " << test::read_bytes(store_);
            failures += right ? 0 : 1;
        }
    }
    RecordProperty("put_back_failures", failures);
}

// Each run started while the file could not be read keeps what gave way in a copy of its own; the
// copies are few, the oldest going first, and never the current run's.
TEST_F(StoreOutage, CopiesOfWhatGaveWayAreFewAndTheNewestStay) {
    test::write_bytes(store_, "k=real\n");
    constexpr int kRuns = 8;
    for (int i = 0; i < kRuns; ++i) {
        test::Ending run = test::run_child([i] {
            file::set_read_fault(EACCES);
            if (get("k").has_value()) return 1;
            // The writer's try while the file cannot be read is over before it reads again.
            if (!set("k", "run" + std::to_string(i)) || flush()) return 2;
            file::set_read_fault(0);
            if (flush()) return 3;
            // Two changes that give way in one run go to one copy.
            file::set_read_fault(EACCES);
            if (get("j").has_value() || !set("j", "run" + std::to_string(i)) || flush()) return 4;
            test::write_bytes(*file::store_path(), "j=real\nk=real\n");
            file::set_read_fault(0);
            return flush() ? 5 : 0;
        });
        ASSERT_FALSE(run.signalled) << i;
        ASSERT_EQ(run.code, 0) << i;
        test::write_bytes(store_, "k=real\n");
    }
    const std::vector<std::filesystem::path> copies = unmerged_copies(store_);
    EXPECT_EQ(copies.size(), file::kUnmergedCopies);
    std::vector<std::string> held;
    for (const auto& copy : copies) held.push_back(test::read_bytes(copy));
    std::ranges::sort(held);
    std::vector<std::string> newest;
    for (int i = kRuns - static_cast<int>(file::kUnmergedCopies); i < kRuns; ++i) {
        newest.push_back("j=run" + std::to_string(i) + "\nk=run" + std::to_string(i) + "\n");
    }
    EXPECT_EQ(held, newest);
}

// Every name for a copy taken: by copies of earlier runs, which the oldest of go, or by what is no
// copy (folders), which stays. Either way a change that gives way holds no other back: every other
// change is written, and the change that gave way is kept aside, or waits in memory alone.
TEST_F(StoreOutage, ACopyOfWhatGaveWayHoldsNoOtherChangeBack) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> take;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"1,000 copies of earlier runs",
         [](const std::filesystem::path& at) { test::write_bytes(at, "old=" + at.extension().string() + "\n"); }, true},
        {"1,000 folders", [](const std::filesystem::path& at) { std::filesystem::create_directory(at); }, false},
    };
    int run = 0;
    for (const Case& c : cases) {
        use_store("names" + std::to_string(run++));
        test::write_bytes(store_, "k=real\n");
        for (int n = 0; n < 1000; ++n) c.take(aside(n == 0 ? ".unmerged" : ".unmerged." + std::to_string(n)));
        file::set_read_fault(EACCES);
        EXPECT_FALSE(get("k").has_value()) << c.name;
        ASSERT_TRUE(set("k", "fresh")) << c.name;
        ASSERT_TRUE(set("other", "v")) << c.name;
        EXPECT_FALSE(flush()) << c.name;
        file::set_read_fault(0);
        test::take_warnings();
        EXPECT_FALSE(flush()) << c.name;
        EXPECT_EQ(on_disk(), (file::Store{{"k", "real"}, {"other", "v"}})) << c.name;
        ASSERT_TRUE(set("another", "w")) << c.name;
        EXPECT_EQ(flush(), c.kept) << c.name;
        EXPECT_EQ(on_disk(), (file::Store{{"another", "w"}, {"k", "real"}, {"other", "v"}})) << c.name;
        const std::vector<std::filesystem::path> copies = unmerged_copies(store_);
        const auto holding_k = std::ranges::count_if(copies, [](const auto& copy) {
            return std::filesystem::is_regular_file(copy) && test::read_bytes(copy) == "k=fresh\n";
        });
        EXPECT_EQ(holding_k, c.kept ? 1 : 0) << c.name;
        EXPECT_EQ(is_unsaved("k"), !c.kept) << c.name;
        EXPECT_EQ(get("k"), c.kept ? "real" : "fresh") << c.name;
        if (c.kept) {
            EXPECT_EQ(copies.size(), file::kUnmergedCopies) << c.name;
        } else {
            EXPECT_EQ(copies.size(), 1000u) << c.name;
            EXPECT_EQ(test::count_containing(test::take_warnings(), "the changes of k wait in memory"), 1u) << c.name;
        }
    }
}

// A change that gives way as the program ends, when no copy can be made just then (every name for
// one is taken, here by folders), waits in memory; should a name come free within the ending's
// time, the ending keeps the change aside there rather than end with it in no copy at all. The
// process has no writer until the ending starts one, so the ending begins before the write that
// finds no name for the copy; a name is freed as that write goes on to write the other change.
TEST_F(StoreOutage, TheEndingKeepsAsideWhatGaveWayOnceACopyCanBeMade) {
    use_store("ending");
    // Through this process's writer, which is then running: a child forked while it starts could
    // inherit its allocator locked.
    ASSERT_TRUE(file::save({{"k", "real"}}));
    for (int n = 0; n < 1000; ++n)
        std::filesystem::create_directory(aside(n == 0 ? ".unmerged" : ".unmerged." + std::to_string(n)));
    const test::Ending ending = test::run_child([&] {
        ::alarm(30);
        file::set_writer_start_fault(EAGAIN);
        if (get("k") != "real") return 10;
        test::replace_bytes(store_, "k=another\n");  // another process's change of it
        file::set_read_fault(EACCES);
        if (!set("k", "fresh")) return 11;  // made on the value read before
        file::set_read_fault(0);
        if (!set("other", "v")) return 12;
        file::set_save_step_hook([&](SaveStep step) {
            if (step == SaveStep::TemporaryCreated) std::filesystem::remove(aside(".unmerged"));
        });
        file::set_writer_start_fault(0);
        // The change of k gave way: not written.
        if (flush_for_exit()) return 13;
        ::_exit(0);  // at once, as an ending on a signal does, with no further flush at exit()
    });
    EXPECT_FALSE(ending.signalled) << "ended by signal " << ending.code;
    EXPECT_EQ(ending.code, 0);
    EXPECT_EQ(on_disk(), (file::Store{{"k", "another"}, {"other", "v"}}));
    ASSERT_TRUE(std::filesystem::is_regular_file(aside(".unmerged")));
    EXPECT_EQ(test::read_bytes(aside(".unmerged")), "k=fresh\n");
}

// Two flushes waiting at once for a change that gives way: neither answers that it was written.
TEST_F(StoreOutage, EveryFlushThatWaitedForADroppedChangeAnswersFalse) {
    for (int run = 0; run < 5; ++run) {
        use_store("flushes" + std::to_string(run));
        test::write_bytes(store_, "k=real\n");
        file::set_read_fault(EACCES);
        EXPECT_FALSE(get("k").has_value());
        ASSERT_TRUE(set("k", "fresh"));
        ASSERT_TRUE(set("other", "v"));
        EXPECT_FALSE(flush());
        test::HeldWriter held;
        held.install();
        file::set_read_fault(0);
        std::atomic<pid_t> tids[2] = {0, 0};
        std::atomic<int> answers[2] = {-1, -1};
        std::thread first([&] {
            tids[0] = ::gettid();
            answers[0] = flush() ? 1 : 0;
        });
        held.wait_inside();
        std::thread second([&] {
            tids[1] = ::gettid();
            answers[1] = flush() ? 1 : 0;
        });
        // Both wait for the writer, which is held inside its write.
        EXPECT_TRUE(test::wait_for([&] {
            return tids[0] != 0 && tids[1] != 0 && thread_state(tids[0]) == 'S' && thread_state(tids[1]) == 'S';
        }));
        held.release = true;
        first.join();
        second.join();
        file::set_save_step_hook({});
        EXPECT_EQ(answers[0].load(), 0) << run;
        EXPECT_EQ(answers[1].load(), 0) << run;
        EXPECT_EQ(on_disk(), (file::Store{{"k", "real"}, {"other", "v"}})) << run;
        EXPECT_TRUE(flush()) << run << ": a drop is answered by the flushes that waited for it alone";
    }
}

}  // namespace
}  // namespace qel_part_preferences::outage
