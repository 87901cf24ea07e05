// The store's writer thread: whatever happens to the program between a change and its write (it
// quits, it is killed, the disk refuses), the file on disk is a whole earlier or later state, and
// quitting writes the last one. Each sequence runs in a child process, which may die as it would.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <chrono>
#include <functional>
#include <set>
#include <stdexcept>
#include <thread>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "qel_part_preferences/file.hpp"
#include "qel_part_preferences/save_steps.hpp"
#include "test_support.hpp"

namespace qel_part_preferences {
namespace {

using file::SaveStep;
using namespace std::chrono_literals;

using test::Ending;
using test::HeldWriter;
using test::run_child;

class StoreWriter : public ::testing::Test {
protected:
    void SetUp() override {
        env_.set("QEL_PREFS_DIR", dir_.path().string());
        env_.set("QEL_APP_ID", "writer");
    }
    void TearDown() override { file::set_save_step_hook({}); }
    std::filesystem::path store() const { return dir_.path() / "writer.store"; }
    std::string on_disk() const { return test::read_bytes(store()); }

    test::ScopedEnv env_;
    test::TempDir dir_;
};

// The whole states a sequence may leave: before its first change, after each change in turn.
std::vector<std::string> states(file::Store start, const std::vector<std::pair<std::string, std::string>>& changes) {
    std::vector<std::string> out{file::serialize(start)};
    for (const auto& [key, value] : changes) {
        start.insert_or_assign(key, value);
        out.push_back(file::serialize(start));
    }
    return out;
}

TEST_F(StoreWriter, EveryEndingLeavesAWholeStateAndQuittingTheLast) {
    // Large values, so that a write takes long enough to be cut and a torn file would show.
    const std::string big(200000, 'b');
    const file::Store start{{"game", "old" + big}, {"other", "kept"}};
    ASSERT_TRUE(file::save(start));

    using Changes = std::vector<std::pair<std::string, std::string>>;
    const Changes changes = {{"game", "one" + big}, {"game", "two" + big}, {"game", "three" + big}};
    struct Case {
        const char* name;
        // Runs in the child after the changes' setup; answers the child's exit code.
        std::function<int(const Changes&)> body;
        // The file must end as the state after the last change (else any whole state).
        bool last;
    };
    auto make_all = [](const Changes& all) {
        for (const auto& [key, value] : all) set(key, value);
    };
    const std::vector<Case> cases = {
        {"quit right after changes whose values the writer makes",
         [&](const Changes& all) {
             for (const auto& [key, value] : all) set_later(key, [value] { return std::optional(value); });
             std::exit(0);
             return 0;
         },
         true},
        {"killed right after changes whose values the writer makes",
         [&](const Changes& all) {
             for (const auto& [key, value] : all) set_later(key, [value] { return std::optional(value); });
             ::kill(::getpid(), SIGKILL);
             return 0;
         },
         false},
        {"quit with a write in flight",
         [](const Changes& all) {
             auto* held = new HeldWriter;  // the writer thread still uses it as the process ends
             held->install();
             set(all[0].first, all[0].second);
             held->wait_inside();
             for (std::size_t i = 1; i < all.size(); ++i) set(all[i].first, all[i].second);
             held->release = true;
             std::exit(0);  // quitting: exit() writes what waits
             return 0;
         },
         true},
        {"quit right after the changes",
         [&](const Changes& all) {
             make_all(all);
             std::exit(0);
             return 0;
         },
         true},
        {"killed right after the changes",
         [&](const Changes& all) {
             make_all(all);
             ::kill(::getpid(), SIGKILL);
             return 0;
         },
         false},
        {"killed a moment after the changes",
         [&](const Changes& all) {
             make_all(all);
             std::this_thread::sleep_for(2ms);
             ::kill(::getpid(), SIGKILL);
             return 0;
         },
         false},
        {"killed with a write in flight",
         [](const Changes& all) {
             auto* held = new HeldWriter;
             held->install();
             set(all[0].first, all[0].second);
             held->wait_inside();
             ::kill(::getpid(), SIGKILL);
             return 0;
         },
         false},
    };
    const std::vector<std::string> whole = states(start, changes);
    for (const Case& c : cases) {
        ASSERT_TRUE(file::save(start)) << c.name;
        Ending ending = run_child([&] { return c.body(changes); });
        std::string bytes = on_disk();
        if (c.last) {
            EXPECT_FALSE(ending.signalled) << c.name;
            EXPECT_EQ(ending.code, 0) << c.name;
            EXPECT_EQ(bytes, whole.back()) << c.name;
        } else {
            EXPECT_TRUE(ending.signalled) << c.name;
            EXPECT_NE(std::find(whole.begin(), whole.end(), bytes), whole.end())
                << c.name << ": the file is no whole state (" << bytes.size() << " bytes)";
        }
        // Nothing the killed writer left behind stays, and this process writes on.
        ASSERT_TRUE(test::set_now("after", "1")) << c.name;
        EXPECT_EQ(get("other"), "kept") << c.name;
        EXPECT_EQ(test::file_names(dir_.path()), (std::vector<std::string>{"writer.store", "writer.store.lock"}))
            << c.name;
    }
}

// Changes made while a write is in flight are gathered into the next write, the latest value of a
// key winning, and reads answer each change at once.
TEST_F(StoreWriter, ChangesMadeDuringAWriteGoTogetherLatestWinning) {
    HeldWriter held;
    held.install();
    ASSERT_TRUE(set("first", "1"));
    held.wait_inside();
    ASSERT_TRUE(set("k", "a"));
    ASSERT_TRUE(set("k", "b"));
    ASSERT_TRUE(remove("first"));
    EXPECT_EQ(get("k"), "b");
    EXPECT_FALSE(contains("first"));
    EXPECT_FALSE(is_unsaved("k")) << "not refused, only waiting";
    held.release = true;
    ASSERT_TRUE(flush());
    EXPECT_EQ(on_disk(), "k=b\n");
    EXPECT_EQ(held.renames.load(), 2);
    EXPECT_FALSE(is_unsaved("k"));
}

// A value handed over to be made is made once, by the writer off the caller's thread, or by a read
// that comes first; a change that a newer one replaced before the writer came to it is never made.
TEST_F(StoreWriter, AValueToBeMadeIsMadeOnceOffTheCallersThreadUnlessAReadNeedsItFirst) {
    struct Made {
        std::mutex lock;
        std::vector<std::pair<std::string, std::thread::id>> calls;
    };
    auto made = std::make_shared<Made>();
    auto maker = [made](std::string text) {
        return [made, text] {
            std::lock_guard guard(made->lock);
            made->calls.emplace_back(text, std::this_thread::get_id());
            return std::optional(text);
        };
    };
    auto calls = [made] {
        std::lock_guard guard(made->lock);
        return made->calls;
    };
    const std::string big(100000, 'm');

    ASSERT_TRUE(set_later("game", maker("one" + big)));
    ASSERT_TRUE(flush());
    EXPECT_EQ(on_disk(), "game=one" + big + "\n");
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_NE(calls()[0].second, std::this_thread::get_id());

    HeldWriter held;
    held.install();
    ASSERT_TRUE(set("other", "1"));
    held.wait_inside();
    ASSERT_TRUE(set_later("game", maker("replaced")));
    ASSERT_TRUE(set_later("game", maker("two")));
    ASSERT_TRUE(set_later("read", maker("three")));
    EXPECT_EQ(get("read"), "three");
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[1], (std::pair<std::string, std::thread::id>{"three", std::this_thread::get_id()}));
    EXPECT_EQ(file::load(), (file::Store{{"game", "two"}, {"other", "1"}, {"read", "three"}}));
    held.release = true;
    ASSERT_TRUE(flush());
    EXPECT_EQ(on_disk(), "game=two\nother=1\nread=three\n");
    std::vector<std::string> texts;
    for (const auto& [text, thread] : calls()) texts.push_back(text);
    EXPECT_EQ(texts, (std::vector<std::string>{"one" + big, "three", "two"}));
}

// A value that cannot be made (its maker gives none) or that the file could not hold is dropped, by
// the writer or by a read: the key keeps what it held, in memory and on disk, and nothing waits. One
// the file could not hold is a change lost, and the flush says so.
TEST_F(StoreWriter, AValueThatCannotBeMadeOrStoredLeavesTheKeyAsItWas) {
    struct Case {
        const char* name;
        std::optional<std::string> made;
        bool read_first;
        const char* warning;
    };
    const std::vector<Case> cases = {
        {"no value, made by the writer", std::nullopt, false, nullptr},
        {"no value, made by a read", std::nullopt, true, nullptr},
        {"not UTF-8, made by the writer", std::string("bad\xff"), false, "not valid UTF-8"},
        {"not UTF-8, made by a read", std::string("bad\xff"), true, "not valid UTF-8"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(test::set_now("game", "old")) << c.name;
        test::take_warnings();
        const std::string before = on_disk();
        HeldWriter held;
        held.install();
        ASSERT_TRUE(set("other", c.name));
        held.wait_inside();
        ASSERT_TRUE(set_later("game", [made = c.made] { return made; })) << c.name;
        if (c.read_first) {
            EXPECT_EQ(get("game"), "old") << c.name;
        }
        held.release = true;
        EXPECT_EQ(flush(), c.warning == nullptr) << c.name;
        file::set_save_step_hook({});
        EXPECT_EQ(get("game"), "old") << c.name;
        EXPECT_FALSE(is_unsaved("game")) << c.name;
        EXPECT_EQ(on_disk(), "game=old\nother=" + std::string(c.name) + "\n") << c.name;
        std::vector<std::string> warnings = test::take_warnings();
        if (c.warning != nullptr) {
            EXPECT_EQ(test::count_containing(warnings, c.warning), 1u) << c.name;
        }
    }
}

// A maker that throws, wherever its value is made (on the writer thread, by a read that comes
// first, by the flush of a process whose writer thread could not start), is caught there: logged
// with its key, its change dropped and told as not written, the key keeping what it held, while
// every other change is written. Nothing is left waiting for it: the calls after it (a read, a
// flush, the program's end) return, and the store goes on.
TEST_F(StoreWriter, AMakerThatThrowsCostsOnlyItsOwnChange) {
    struct Case {
        const char* name;
        bool writer_starts;
        bool read_first;
    };
    const std::vector<Case> cases = {
        {"made by the writer", true, false},
        {"made by a read that comes first", true, true},
        {"made by a flush, with no writer thread", false, false},
        {"made by a read, with no writer thread", false, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(file::save({{"game", "old"}, {"other", "0"}})) << c.name;
        Ending ending = run_child([&] {
            ::alarm(30);  // a call that never returns ends the child, not the test run
            if (!c.writer_starts) file::set_writer_start_fault(EAGAIN);
            struct Told {
                std::mutex lock;
                std::vector<std::pair<std::vector<std::string>, bool>> writes;
            };
            auto* told = new Told;  // the writer thread may still tell it as the child ends
            file::set_write_report([told](std::vector<std::string> keys, bool written) {
                std::lock_guard guard(told->lock);
                told->writes.emplace_back(std::move(keys), written);
            });
            test::take_warnings();
            // So that the read comes before the writer makes the value.
            auto* held = new HeldWriter;
            if (c.read_first && c.writer_starts) {
                held->install();
                if (!set("busy", "1")) return 9;
                held->wait_inside();
            }
            if (!set_later("game", []() -> std::optional<std::string> { throw std::runtime_error("no document"); }))
                return 10;
            if (!set("other", "1")) return 11;
            if (c.read_first) {
                try {
                    if (get("game") != "old") return 12;
                } catch (...) {
                    return 13;
                }
            }
            held->release = true;
            if (flush()) return 14;  // the change of game is not in the file
            file::set_save_step_hook({});
            if (get("game") != "old" || !contains("other")) return 15;
            if (!flush()) return 16;  // said once
            const std::string busy = c.read_first && c.writer_starts ? "busy=1\n" : "";
            if (on_disk() != busy + "game=old\nother=1\n") return 17;
            if (test::count_containing(test::take_warnings(), "the value of game could not be made (no document)") != 1)
                return 18;
            {
                std::lock_guard guard(told->lock);
                if (std::ranges::count(told->writes, std::pair<std::vector<std::string>, bool>{{"game"}, false}) != 1)
                    return 19;
            }
            if (!set("game", "new") || !flush() || get("game") != "new") return 20;
            if (!set_later("game", [] { return std::optional<std::string>("made"); }) || !flush_for_exit()) return 21;
            return 0;
        });
        EXPECT_FALSE(ending.signalled) << c.name << ": ended by signal " << ending.code;
        EXPECT_EQ(ending.code, 0) << c.name;
        EXPECT_EQ(file::parse(on_disk()).at("game"), "made") << c.name;
    }
}

// A read waits for its own key's value only: while the writer makes another key's value, slowly, a
// read of a key whose value is still to be made makes it itself and returns.
TEST_F(StoreWriter, AReadNeverWaitsForAnotherKeysValue) {
    struct Slow {
        std::atomic<bool> inside{false};
        std::atomic<bool> release{false};
        std::atomic<bool> finished{false};
    };
    auto slow = std::make_shared<Slow>();
    // Both values wait for the same turn of the writer.
    HeldWriter held;
    held.install();
    ASSERT_TRUE(set("busy", "1"));
    held.wait_inside();
    ASSERT_TRUE(set_later("a.slow", [slow] {
        slow->inside = true;
        test::wait_for([&] { return slow->release.load(); });
        slow->finished = true;
        return std::optional<std::string>("slow");
    }));
    ASSERT_TRUE(set_later("b.fast", [] { return std::optional<std::string>("fast"); }));
    held.release = true;
    ASSERT_TRUE(test::wait_for([&] { return slow->inside.load(); }));
    EXPECT_EQ(get("b.fast"), "fast");
    EXPECT_FALSE(slow->finished.load()) << "the read waited for the value of a.slow";
    slow->release = true;
    EXPECT_TRUE(flush());
    file::set_save_step_hook({});
    EXPECT_EQ(on_disk(), "a.slow=slow\nb.fast=fast\nbusy=1\n");
}

// A made value the file refused stays in memory as made: reads answer it, and the next write that
// succeeds carries it without making it again.
TEST_F(StoreWriter, AMadeValueTheFileRefusedIsKeptForTheNextWrite) {
    const std::filesystem::path folder = dir_.path() / "sub";
    env_.set("QEL_PREFS_DIR", folder.string());
    ASSERT_TRUE(test::set_now("a", "1"));
    std::filesystem::rename(folder, dir_.path() / "away");
    test::write_bytes(folder, "a file where the folder was");
    auto count = std::make_shared<std::atomic<int>>(0);
    ASSERT_TRUE(set_later("game", [count] {
        ++*count;
        return std::optional<std::string>("made");
    }));
    EXPECT_FALSE(flush());
    EXPECT_EQ(get("game"), "made");
    EXPECT_TRUE(is_unsaved("game"));
    test::put_in_place(dir_.path() / "away", folder);
    ASSERT_TRUE(test::set_now("c", "4"));
    EXPECT_EQ(test::read_bytes(folder / "writer.store"), "a=1\nc=4\ngame=made\n");
    EXPECT_FALSE(is_unsaved("game"));
    EXPECT_EQ(count->load(), 1);
}

// A full disk, and a write past the process's file-size limit, whose SIGXFSZ would otherwise end
// the program: the write fails and is reported, its changes stay readable, the file keeps its last
// whole state, and the next change writes them all once the disk takes them again.
TEST_F(StoreWriter, AWritePastTheFileSizeLimitIsReportedNotFatal) {
    ASSERT_TRUE(test::set_now("a", "1"));
    const std::string progress(8192, 'p');
    Ending ending = run_child([&] {
        test::take_warnings();
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limit = saved;
        limit.rlim_cur = 1024;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        if (!set("save.game.v1", progress)) return 11;
        if (flush()) return 12;  // the file cannot have taken it
        if (get("save.game.v1") != progress || !is_unsaved("save.game.v1")) return 13;
        if (test::read_bytes(store()) != "a=1\n") return 14;
        if (test::count_containing(test::take_warnings(), std::strerror(EFBIG)) != 1) return 15;
        ::setrlimit(RLIMIT_FSIZE, &saved);
        if (!set("b", "2") || !flush()) return 16;
        if (test::read_bytes(store()) != "a=1\nb=2\nsave.game.v1=" + progress + "\n") return 17;
        return 0;
    });
    EXPECT_FALSE(ending.signalled) << "ended by signal " << ending.code;
    EXPECT_EQ(ending.code, 0);
    EXPECT_EQ(on_disk(), "a=1\nb=2\nsave.game.v1=" + progress + "\n");
}

// A change the file refused is tried again as the program quits: once the fault has cleared, the
// quit writes it, though no change came after it. A full disk and a read-only file system fail the
// store's calls as the kernel would; the folder and the file-size limit are the real thing.
TEST_F(StoreWriter, ARefusedChangeIsWrittenAtQuitOnceTheFaultHasCleared) {
    const std::string match(4096, 'm');
    const std::filesystem::path away = dir_.path() / "away";
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct Case {
        const char* name;
        std::function<void()> fault;
        std::function<void()> clear;
    };
    const std::vector<Case> cases = {
        {"a full disk", [] { file::set_save_fault(SaveStep::HalfWritten, ENOSPC); },
         [] { file::set_save_fault(SaveStep::HalfWritten, 0); }},
        {"a read-only file system", [] { file::set_save_fault(SaveStep::TemporaryCreated, EROFS); },
         [] { file::set_save_fault(SaveStep::TemporaryCreated, 0); }},
        {"a folder in the store's place",
         [&] {
             std::filesystem::rename(store(), away);
             std::filesystem::create_directory(store());
         },
         [&] { test::put_in_place(away, store()); }},
        {"the file-size limit",
         [saved] {
             rlimit limit = saved;
             limit.rlim_cur = 1024;
             ::setrlimit(RLIMIT_FSIZE, &limit);
         },
         [saved] { ::setrlimit(RLIMIT_FSIZE, &saved); }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(file::save({{"other", "kept"}})) << c.name;
        Ending ending = run_child([&] {
            c.fault();
            if (!set("save.game", match)) return 10;
            if (flush() || !is_unsaved("save.game")) return 11;  // the file cannot have taken it
            if (get("save.game") != match) return 12;
            c.clear();
            std::exit(0);  // quitting, with no change after the refused one
            return 0;
        });
        EXPECT_FALSE(ending.signalled) << c.name << ": ended by signal " << ending.code;
        EXPECT_EQ(ending.code, 0) << c.name;
        const std::string bytes = on_disk();
        EXPECT_TRUE(bytes == "other=kept\nsave.game=" + match + "\n") << c.name << ": " << bytes.size() << " bytes";

        // With the fault still there as the program ends, the ending names the key it leaves.
        ASSERT_TRUE(file::save({{"other", "kept"}})) << c.name;
        Ending lasting = run_child([&] {
            c.fault();
            test::take_warnings();
            if (!set("save.game", match)) return 20;
            if (flush_for_exit()) return 21;
            const std::vector<std::string> warnings = test::take_warnings();
            if (test::count_containing(warnings, "left unwritten (its last write failed: ") != 1) return 22;
            if (test::count_containing(warnings, "): save.game") != 1) return 23;
            return 0;
        });
        c.clear();
        EXPECT_FALSE(lasting.signalled) << c.name << ": ended by signal " << lasting.code;
        EXPECT_EQ(lasting.code, 0) << c.name;
        EXPECT_EQ(on_disk(), "other=kept\n") << c.name;
    }
}

// A disk that has room again just after the ending's first try failed (the ending retries what the
// file refused, and that write fails too): the ending tries once more, with or without a writer
// thread, and the change is written.
TEST_F(StoreWriter, TheEndingTriesOnceMoreWhatItsFirstTryRefused) {
    for (const bool writer_starts : {true, false}) {
        const std::string name = writer_starts ? "by the writer thread" : "by the flush, with no writer thread";
        ASSERT_TRUE(file::save({{"other", "kept"}})) << name;
        Ending ending = run_child([&] {
            ::alarm(30);
            if (!writer_starts) file::set_writer_start_fault(EAGAIN);
            file::set_save_fault(SaveStep::Synced, ENOSPC);
            auto* ending_tries = new std::atomic<int>(-1);  // the writer thread may use it as the child ends
            file::set_save_step_hook([ending_tries](SaveStep step) {
                if (step == SaveStep::HalfWritten && *ending_tries >= 0 && ++*ending_tries == 2)
                    file::set_save_fault(SaveStep::Synced, 0);
            });
            if (!set("save.game", "1") || flush()) return 10;
            *ending_tries = 0;
            if (!flush_for_exit()) return 11;
            return *ending_tries == 2 ? 0 : 12;
        });
        EXPECT_FALSE(ending.signalled) << name << ": ended by signal " << ending.code;
        EXPECT_EQ(ending.code, 0) << name;
        EXPECT_EQ(on_disk(), "other=kept\nsave.game=1\n") << name;
    }
}

// A folder that stops taking writes (here a file takes its place, which stops root as well): the
// changes wait in memory, the latest of a key winning, until the folder takes writes again.
TEST_F(StoreWriter, AFolderThatStopsTakingWritesKeepsTheChangesUntilItTakesThem) {
    const std::filesystem::path folder = dir_.path() / "sub";
    env_.set("QEL_PREFS_DIR", folder.string());
    ASSERT_TRUE(test::set_now("a", "1"));
    std::filesystem::rename(folder, dir_.path() / "away");
    test::write_bytes(folder, "a file where the folder was");
    ASSERT_TRUE(set("b", "2"));
    ASSERT_TRUE(set("b", "3"));
    EXPECT_FALSE(flush());
    EXPECT_EQ(get("b"), "3");
    EXPECT_TRUE(is_unsaved("b"));
    test::put_in_place(dir_.path() / "away", folder);
    ASSERT_TRUE(test::set_now("c", "4"));
    EXPECT_EQ(test::read_bytes(folder / "writer.store"), "a=1\nb=3\nc=4\n");
    EXPECT_FALSE(is_unsaved("b"));
}

// A batch with a change that would grow the store past its cap: that change alone is refused, and
// the rest (a switch, other games' saves, removals) is written. A change that shrinks the store
// makes room for one made before it.
TEST_F(StoreWriter, TheCapRefusesOnlyTheChangeThatGrowsTheStorePastIt) {
    const std::string drop(5000, 'd');
    // With "first=1" written, 4000 bytes are left below the cap.
    const std::string filler(file::kMaxStoreBytes - 4000 - 8 - 5006 - 8, 'f');
    test::write_bytes(store(), "drop=" + drop + "\nfiller=" + filler + "\n");
    HeldWriter held;
    held.install();
    ASSERT_TRUE(set("first", "1"));
    held.wait_inside();
    ASSERT_TRUE(set("save.moved", std::string(7000, 'm')));  // fits once "drop" is gone
    ASSERT_TRUE(remove("drop"));
    ASSERT_TRUE(set("games.sounds", "false"));
    ASSERT_TRUE(set("save.big", std::string(8192, 'b')));  // past the cap, whatever else goes
    ASSERT_TRUE(set("save.other", std::string(1000, 'o')));
    test::take_warnings();
    held.release = true;
    EXPECT_FALSE(flush()) << "save.big is not in the file";
    file::set_save_step_hook({});
    const file::Store expected{{"filler", filler},
                               {"first", "1"},
                               {"games.sounds", "false"},
                               {"save.moved", std::string(7000, 'm')},
                               {"save.other", std::string(1000, 'o')}};
    EXPECT_TRUE(file::parse(on_disk()) == expected);
    EXPECT_EQ(file::load().size(), expected.size());
    EXPECT_FALSE(get("save.big").has_value());
    EXPECT_FALSE(is_unsaved("save.big"));
    // The refusal is told once, naming that change alone, whatever else the writer logged meanwhile
    // and however it gathered the changes into writes.
    const std::vector<std::string> warnings = test::take_warnings();
    std::string logged;
    for (const std::string& line : warnings) logged += line + "\n";
    EXPECT_EQ(test::count_containing(warnings, "they are refused"), 1u) << logged;
    EXPECT_EQ(test::count_containing(warnings, "with the change(s) of save.big: they are refused"), 1u) << logged;
}

// A process that may start no more threads: the store's writer cannot start, yet no change throws
// or is lost and no flush waits for good. The flush writes what waits itself, and the writer starts
// once it can.
TEST_F(StoreWriter, AWriterThatCannotStartLeavesTheWritingToTheFlush) {
    Ending ending = run_child([&] {
        ::alarm(30);  // a hang ends the child, not the test run
        test::take_warnings();
        file::set_writer_start_fault(EAGAIN);
        if (!set("a", "1") || !set("b", "2")) return 10;
        if (get("a") != "1") return 11;
        if (!flush()) return 12;
        if (on_disk() != "a=1\nb=2\n") return 13;
        if (!file::save({{"a", "1"}, {"b", "2"}, {"s", "0"}})) return 14;
        if (test::count_containing(test::take_warnings(), "writer thread could not start") != 1) return 15;
        if (!set("c", "3")) return 16;
        file::set_writer_start_fault(0);
        if (!set("d", "4") || !flush()) return 17;
        if (on_disk() != "a=1\nb=2\nc=3\nd=4\ns=0\n") return 18;
        file::set_writer_start_fault(EAGAIN);
        if (!set("e", "5")) return 19;
        std::exit(0);  // the running writer and the exit handler write it
        return 0;
    });
    EXPECT_FALSE(ending.signalled) << "ended by signal " << ending.code;
    EXPECT_EQ(ending.code, 0);
    EXPECT_EQ(on_disk(), "a=1\nb=2\nc=3\nd=4\ne=5\ns=0\n");
}

// Another process holds the store's lock as the program ends: a screen's close does not wait for
// it, the ending waits a few seconds at most, names the keys it leaves unwritten and why, and later waits (a screen closing, the exit
// handler) add nothing to it. So too when the flush writes itself, its writer thread not started.
// The file keeps everything it held.
TEST_F(StoreWriter, TheEndingWaitsAFewSecondsAtMostForALockHeldElsewhere) {
    struct Case {
        const char* name;
        bool writer_starts;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"the writer waits for the lock", true, "another process holds its lock"},
        {"the flush waits for it", false, "its last write failed: another process holds writer.store.lock"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(file::save({{"other", "kept"}})) << c.name;
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t holder = ::fork();
        if (holder == 0) {
            auto* held = new HeldWriter;  // holds its writer inside a write, the lock taken, until killed
            held->install();
            set("holder", "1");
            held->wait_inside();
            (void)!::write(ready[1], "x", 1);
            for (;;) ::pause();
        }
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        Ending ending = run_child([&] {
            ::alarm(30);
            if (!c.writer_starts) file::set_writer_start_fault(EAGAIN);
            test::take_warnings();
            if (!set("save.game", "match") || !set("games.sounds", "false")) return 10;
            if (flush()) return 16;  // a screen's close hands its save over and goes on
            if (flush_for_exit()) return 11;
            // The writer gives up on the lock at the moment the ending stops waiting for it, so
            // the report may find it still waiting or already failed: either way it blames the lock.
            const std::vector<std::string> warnings = test::take_warnings();
            if (test::count_containing(warnings, "): games.sounds, save.game") != 1) return 13;
            if (test::count_containing(warnings, c.why) + test::count_containing(warnings, "holds writer.store.lock") ==
                0)
                return 15;
            if (flush()) return 14;  // bounded by the ending as well
            std::exit(0);            // and so is the exit handler
            return 0;
        });
        const Clock::duration took = Clock::now() - start;
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        ::close(ready[0]);
        ::close(ready[1]);
        EXPECT_FALSE(ending.signalled) << c.name << ": ended by signal " << ending.code;
        EXPECT_EQ(ending.code, 0) << c.name;
        EXPECT_GE(took, file::kExitWait) << c.name;
        EXPECT_LT(took, file::kExitWait + 3s) << c.name << ": the ending waited more than once";
        EXPECT_EQ(on_disk(), "other=kept\n") << c.name;
        ASSERT_TRUE(test::set_now("after", "1")) << c.name;
        EXPECT_EQ(on_disk(), "after=1\nother=kept\n") << c.name;
    }
}

// Another process (a second instance, a backup tool) holds the store's lock with flock() until told
// to let go.
class LockHolder {
public:
    explicit LockHolder(const std::filesystem::path& lock) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release_) != 0) std::abort();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::alarm(60);
            int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0666);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
            (void)!::write(ready[1], "x", 1);
            char byte = 0;
            (void)!::read(release_[0], &byte, 1);
            ::_exit(0);
        }
        char byte = 0;
        held_ = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~LockHolder() {
        let_go();
        ::close(release_[0]);
        ::close(release_[1]);
    }
    bool held() const { return held_; }
    void let_go() {
        if (pid_ <= 0) return;
        (void)!::write(release_[1], "x", 1);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_[2]{-1, -1};
    bool held_ = false;
};

// While another process holds the lock, a flush (a screen closing, a reset) does not wait for it:
// the changes wait in memory, reads answer them, that is logged once, and the writer writes them
// once the lock is free, with no change or flush needed after.
TEST_F(StoreWriter, AFlushNeverWaitsForAnotherProcessHoldingTheLock) {
    ASSERT_TRUE(file::save({{"other", "kept"}}));
    std::filesystem::path lock = store();
    lock += ".lock";
    LockHolder holder(lock);
    ASSERT_TRUE(holder.held());
    test::take_warnings();
    ASSERT_TRUE(set("save.game", "1"));
    EXPECT_FALSE(flush());  // a flush that waited for the holder would never come back
    ASSERT_TRUE(set("save.game", "2"));
    EXPECT_FALSE(flush());
    EXPECT_EQ(get("save.game"), "2");
    EXPECT_FALSE(is_unsaved("save.game")) << "waiting, not refused";
    EXPECT_EQ(on_disk(), "other=kept\n");
    EXPECT_EQ(test::count_containing(test::take_warnings(), "another process holds writer.store.lock"), 1u);
    holder.let_go();
    (void)test::wait_for([&] { return on_disk() == "other=kept\nsave.game=2\n"; }, 10s);
    EXPECT_EQ(on_disk(), "other=kept\nsave.game=2\n");
    EXPECT_TRUE(flush());
}

// A write that holds the lock and is under way as the program ends (a large store on slow storage)
// is let finish past the ending's wait for the lock, within the time a desktop gives a program to
// end; one that does not finish even then is left, and named.
TEST_F(StoreWriter, TheEndingLetsAWriteUnderWayFinish) {
    struct Case {
        const char* name;
        std::chrono::seconds slow;
        bool written;
    };
    const std::vector<Case> cases = {
        {"slower than the wait for the lock", file::kExitWait + 2s, true},
        {"slower than the ending allows", file::kExitWriteWait + 5s, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(file::save({{"other", "kept"}})) << c.name;
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        Ending ending = run_child([&] {
            ::alarm(60);
            auto* slowed = new std::atomic<bool>(false);  // the writer thread still uses it as the process ends
            file::set_save_step_hook([slowed, slow = c.slow](SaveStep step) {
                if (step != SaveStep::HalfWritten || slowed->exchange(true)) return;
                std::this_thread::sleep_for(slow);
            });
            test::take_warnings();
            if (!set("save.game", "match")) return 10;
            while (!slowed->load()) std::this_thread::sleep_for(1ms);
            const bool written = flush_for_exit();
            if (written != c.written) return 11;
            const std::vector<std::string> warnings = test::take_warnings();
            const std::string left =
                fmt::format("its write was still under way after {} s", file::kExitWriteWait.count());
            if (test::count_containing(warnings, left) != (c.written ? 0u : 1u)) return 12;
            if (!c.written) ::_exit(0);  // the write is still under way
            std::exit(0);
            return 0;
        });
        const Clock::duration took = Clock::now() - start;
        EXPECT_FALSE(ending.signalled) << c.name << ": ended by signal " << ending.code;
        EXPECT_EQ(ending.code, 0) << c.name;
        EXPECT_LT(took, file::kExitWriteWait + 4s) << c.name;
        EXPECT_EQ(on_disk(), c.written ? "other=kept\nsave.game=match\n" : "other=kept\n") << c.name;
    }
}

// A value handed over to be made is made once whoever reads it: a read while the writer makes it
// waits for that value, and a read that comes first makes it outside the store's lock, so other
// changes go on meanwhile; the writer then writes that value without making it again.
TEST_F(StoreWriter, AValueBeingMadeIsAwaitedNotMadeAgain) {
    struct Maker {
        std::atomic<int> calls{0};
        std::atomic<bool> inside{false};
        std::atomic<bool> release{false};
    };
    auto make_slowly = [](const std::shared_ptr<Maker>& maker) {
        return [maker] {
            ++maker->calls;
            maker->inside = true;
            while (!maker->release.load()) std::this_thread::sleep_for(1ms);
            return std::optional<std::string>("made");
        };
    };
    auto wait_inside = [](const Maker& maker) {
        while (!maker.inside.load()) std::this_thread::sleep_for(1ms);
    };
    struct Case {
        const char* name;
        std::function<std::string()> read;
        std::string answer;
        std::string file;
    };
    const std::vector<Case> cases = {
        {"get", [] { return get("game").value_or("none"); }, "made", "game=made\n"},
        {"contains", [] { return contains("game") ? "yes" : "no"; }, "yes", "game=made\n"},
        {"remove", [] { return remove("game") ? "removed" : "absent"; }, "removed", ""},
    };
    for (const Case& c : cases) {
        for (bool writer_first : {true, false}) {
            const std::string name = std::string(c.name) + (writer_first ? ", the writer making it" : ", read first");
            ASSERT_TRUE(file::save({})) << name;
            auto maker = std::make_shared<Maker>();
            HeldWriter held;
            if (!writer_first) {
                held.install();
                ASSERT_TRUE(set("busy", "1"));
                held.wait_inside();
            }
            ASSERT_TRUE(set_later("game", make_slowly(maker))) << name;
            std::string answer;
            std::thread reader;
            if (writer_first) {
                wait_inside(*maker);
                reader = std::thread([&] { answer = c.read(); });
            } else {
                reader = std::thread([&] { answer = c.read(); });
                wait_inside(*maker);
                // The store's lock is free while the value is made.
                EXPECT_TRUE(set("other", "1")) << name;
                EXPECT_FALSE(get("missing").has_value()) << name;
                ASSERT_TRUE(remove("other")) << name;
            }
            maker->release = true;
            reader.join();
            held.release = true;
            EXPECT_EQ(answer, c.answer) << name;
            ASSERT_TRUE(flush()) << name;
            file::set_save_step_hook({});
            if (!writer_first) {
                ASSERT_TRUE(test::remove_now("busy")) << name;
            }
            EXPECT_EQ(maker->calls.load(), 1) << name;
            EXPECT_EQ(on_disk(), c.file) << name;
        }
    }
}

// The store file replaced for a while by a folder, a FIFO, or made unreadable, while the program
// plays: a read then cannot see what the file holds, and a screen makes its values from defaults
// (a best score of 0, the default settings) or, when this process read the file before, from what
// it read then. Once the file reads again, nothing made from a default replaces a value the file
// holds, reads answer the file's values, and what was made from the file's values is written.
TEST_F(StoreWriter, ValuesMadeWhileTheStoreCouldNotBeReadNeverReplaceWhatItHolds) {
    const std::filesystem::path away = dir_.path() / "away";
    struct Fault {
        const char* name;
        std::function<void(const std::filesystem::path&)> start;
        std::function<void(const std::filesystem::path&)> clear;
    };
    const std::vector<Fault> faults = {
        {"a folder",
         [&](const std::filesystem::path& at) {
             std::filesystem::rename(at, away);
             std::filesystem::create_directory(at);
         },
         [&](const std::filesystem::path& at) { test::put_in_place(away, at); }},
        {"a FIFO",
         [&](const std::filesystem::path& at) {
             std::filesystem::rename(at, away);
             ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
         },
         [&](const std::filesystem::path& at) { test::put_in_place(away, at); }},
        {"no permission", [](const std::filesystem::path&) { file::set_read_fault(EACCES); },
         [](const std::filesystem::path&) { file::set_read_fault(0); }},
    };
    const std::string sounds_on = R"({"sounds":true,"vibrations":false,"instructions_shown":true})";
    const std::string defaults = R"({"sounds":false,"vibrations":false,"instructions_shown":false})";
    int run = 0;
    for (const Fault& fault : faults) {
        for (bool read_before : {false, true}) {
            const std::string name = std::string(fault.name) + (read_before ? ", read before" : ", never read");
            // A store of its own, so that nothing of this process's earlier reads of one is known.
            env_.set("QEL_APP_ID", "unseen" + std::to_string(run++));
            const std::filesystem::path at = dir_.path() / ("unseen" + std::to_string(run - 1) + ".store");
            test::write_bytes(at, "other=kept\nsave.game.best=1540\nsave.game.settings=" + sounds_on + "\n");
            if (read_before) {
                EXPECT_EQ(get("other"), "kept") << name;
            }
            fault.start(at);
            test::take_warnings();

            // A screen opens: its best and settings as the store answers them, else the defaults,
            // which the settings are stored as at once.
            const std::optional<std::string> best = get("save.game.best");
            EXPECT_EQ(best, read_before ? std::optional<std::string>("1540") : std::nullopt) << name;
            if (!get("save.game.settings")) {
                ASSERT_TRUE(set("save.game.settings", defaults)) << name;
            }
            // Played: the best rises from what the screen knew; a new save is stored.
            ASSERT_TRUE(set("save.game.best", best ? "2000" : "16")) << name;
            ASSERT_TRUE(set("save.game.v1", "match")) << name;
            EXPECT_FALSE(flush()) << name;

            fault.clear(at);
            // The screen still open goes on from what it knew. What it made from the defaults
            // gives way to the file, and is kept aside rather than written.
            ASSERT_TRUE(set("save.game.best", best ? "2100" : "19")) << name;
            EXPECT_EQ(flush(), read_before) << name;
            const file::Store on_file = file::parse(test::read_bytes(at));
            EXPECT_EQ(on_file.at("save.game.best"), read_before ? "2100" : "1540") << name;
            EXPECT_EQ(on_file.at("save.game.settings"), sounds_on) << name;
            EXPECT_EQ(on_file.at("save.game.v1"), "match") << name;
            EXPECT_EQ(on_file.at("other"), "kept") << name;
            // A screen opened now sees the file's values.
            EXPECT_EQ(get("save.game.best"), read_before ? "2100" : "1540") << name;
            EXPECT_EQ(get("save.game.settings"), sounds_on) << name;
            EXPECT_FALSE(is_unsaved("save.game.best")) << name;
            if (!read_before) {
                EXPECT_EQ(test::count_containing(test::take_warnings(), "the file's values stand"), 1u) << name;
                std::filesystem::path kept = at;
                kept += ".unmerged";
                EXPECT_EQ(file::parse(test::read_bytes(kept)),
                          (file::Store{{"save.game.best", "19"}, {"save.game.settings", defaults}}))
                    << name;
            }
            // And what it makes from them is written.
            ASSERT_TRUE(test::set_now("save.game.best", read_before ? "2200" : "1600")) << name;
            EXPECT_EQ(file::parse(test::read_bytes(at)).at("save.game.best"), read_before ? "2200" : "1600") << name;
        }
    }
}

// A child forked without exec that lives on. Forked while the writer holds the store's lock, it
// neither keeps the lock (the parent writes on without waiting for it) nor waits on it for good
// (its own writer takes it once the parent's write is done). Forked while a change the file
// refused waits in the parent, it never writes that older value over the parent's newer one.
TEST_F(StoreWriter, AForkedChildNeitherKeepsTheLockNorWritesItsParentsChanges) {
    // The child tells its parent through `told` and waits for it on `go`.
    struct Pipes {
        int told[2];
        int go[2];
        Pipes() {
            if (::pipe(told) != 0 || ::pipe(go) != 0) std::abort();
        }
        static void signal(int fd) { (void)!::write(fd, "x", 1); }
        static bool wait(int fd) {
            char byte = 0;
            return ::read(fd, &byte, 1) == 1;
        }
    };
    auto fork_child = [](const std::function<bool()>& body) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(20);
            file::set_save_step_hook({});  // the parent's, which holds its writer
            ::_exit(body() ? 0 : 1);
        }
        return pid;
    };
    auto child_succeeded = [](pid_t pid) {
        int status = 0;
        return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };

    Ending forked_mid_write = run_child([&] {
        ::alarm(10);  // a parent left waiting for its child's lock ends here
        auto* held = new HeldWriter;
        held->install();
        if (!set("parent", "1")) return 10;
        held->wait_inside();
        Pipes pipes;
        pid_t child = fork_child([&] {
            // Its writer meets the lock of the write it was forked in, and waits for it.
            if (!set("child", "1") || flush()) return false;
            Pipes::signal(pipes.told[1]);
            if (!test::flush_past_other_writers()) return false;
            Pipes::signal(pipes.told[1]);
            return Pipes::wait(pipes.go[0]);  // lives on until the parent is done
        });
        ::close(pipes.told[1]);  // a child that ends without telling is read as the pipe's end
        if (!Pipes::wait(pipes.told[0])) return 15;
        held->release = true;
        // The child's writer may take the lock between the parent's writes, for its own write: a
        // flush then answers that the change waits, and the parent's writer writes it after.
        if (!set("parent", "2") || !test::flush_past_other_writers()) return 11;
        if (!Pipes::wait(pipes.told[0])) return 12;
        // The child lives on with its write done: it holds no lock, and the parent waits for none.
        if (!set("parent", "3") || !flush()) return 13;
        Pipes::signal(pipes.go[1]);
        if (!child_succeeded(child)) return 14;
        return 0;
    });
    EXPECT_FALSE(forked_mid_write.signalled) << "ended by signal " << forked_mid_write.code;
    EXPECT_EQ(forked_mid_write.code, 0);
    EXPECT_EQ(on_disk(), "child=1\nparent=3\n");

    ASSERT_TRUE(file::save({}));
    Ending forked_with_a_refused_change = run_child([&] {
        ::alarm(10);
        file::set_save_fault(SaveStep::TemporaryCreated, EROFS);
        if (!set("k", "1") || flush()) return 20;
        Pipes pipes;
        pid_t child = fork_child([&] {
            file::set_save_fault(SaveStep::TemporaryCreated, 0);
            // Never the parent's refused k=1; the parent's k=2 may already be in the file.
            if (get("k") == std::optional<std::string>("1")) return false;
            if (!Pipes::wait(pipes.go[0])) return false;
            return set("c", "1") && flush();
        });
        file::set_save_fault(SaveStep::TemporaryCreated, 0);
        if (!set("k", "2") || !flush()) return 21;
        Pipes::signal(pipes.go[1]);
        if (!child_succeeded(child)) return 22;
        return 0;
    });
    EXPECT_FALSE(forked_with_a_refused_change.signalled) << "ended by signal " << forked_with_a_refused_change.code;
    EXPECT_EQ(forked_with_a_refused_change.code, 0);
    EXPECT_EQ(on_disk(), "c=1\nk=2\n");
}

// A process forked just as its store's writer thread starts (the first flush starts it, and
// answers at once when nothing is queued) may run on without exec: its own store works, its first
// change starting a writer of its own. Each round starts from a process with no writer yet.
TEST_F(StoreWriter, AChildForkedAsItsParentsWriterStartsHasAWorkingStore) {
    auto in_child = [](const std::function<int()>& body) {
        pid_t pid = ::fork();
        if (pid == 0) ::_exit(body());
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? fmt::format("exit {}", WEXITSTATUS(status))
                                 : fmt::format("signal {}", WTERMSIG(status));
    };
    Ending rounds = run_child([&] {
        for (int round = 0; round < 50; ++round) {
            const std::string parent = in_child([&] {
                (void)flush();
                const std::string child = in_child([&] {
                    ::alarm(10);
                    return set("child", std::to_string(round)) && flush() ? 0 : 1;
                });
                if (child == "exit 0") return 0;
                fmt::print(stderr, "round {}: the child ended by {}\n", round, child);
                return 1;
            });
            if (parent != "exit 0") return 1;
        }
        return 0;
    });
    EXPECT_FALSE(rounds.signalled) << "ended by signal " << rounds.code;
    EXPECT_EQ(rounds.code, 0);
    EXPECT_EQ(on_disk(), "child=49\n");
}

// What the writer tells of each write (the unsaved keys of the typed preferences follow it).
TEST_F(StoreWriter, EachWriteIsReportedWithItsKeys) {
    struct Told {
        std::mutex lock;
        std::vector<std::pair<std::vector<std::string>, bool>> writes;
    };
    auto told = std::make_shared<Told>();
    file::WriteReport before = file::set_write_report([told](std::vector<std::string> keys, bool written) {
        std::lock_guard guard(told->lock);
        told->writes.emplace_back(std::move(keys), written);
    });
    ASSERT_TRUE(test::set_now("a", "1"));
    test::write_bytes(dir_.path() / "blocked", "a file where the folder would be");
    env_.set("QEL_PREFS_DIR", (dir_.path() / "blocked").string());
    EXPECT_FALSE(test::set_now("b", "2"));
    file::set_write_report(std::move(before));
    std::lock_guard guard(told->lock);
    ASSERT_EQ(told->writes.size(), 2u);
    EXPECT_EQ(told->writes[0], (std::pair<std::vector<std::string>, bool>{{"a"}, true}));
    EXPECT_EQ(told->writes[1], (std::pair<std::vector<std::string>, bool>{{"b"}, false}));
}

}  // namespace
}  // namespace qel_part_preferences
