// What the store promises where an outage meets its other mechanisms: the come-back wait and the
// program's end, a change held through the outage and another process's later change, and the
// copies of what gave way kept by runs that live side by side.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qel_part_preferences/file.hpp"
#include "qel_part_preferences/save_steps.hpp"
#include "test_support.hpp"

namespace qel_part_preferences::promise {
namespace {

class StorePromise : public ::testing::Test, protected test::StoreFiles {
protected:
    void SetUp() override {
        use_folder();
        use_store("promise");
    }
    void TearDown() override { file::set_read_fault(0); }
    // The contents of every copy of what gave way beside the store, by name.
    std::vector<std::pair<std::string, std::string>> copies() const {
        std::vector<std::pair<std::string, std::string>> found;
        const std::string prefix = store_.filename().string() + ".unmerged";
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            const std::string name = entry.path().filename();
            if (name == prefix || name.starts_with(prefix + "."))
                found.emplace_back(name, std::filesystem::is_regular_file(entry.path()) ? test::read_bytes(entry.path())
                                                                                        : std::string("(not a file)"));
        }
        std::ranges::sort(found);
        return found;
    }
    std::size_t copies_holding(const std::string& text) const {
        const auto all = copies();
        return static_cast<std::size_t>(
            std::ranges::count_if(all, [&](const auto& copy) { return copy.second == text; }));
    }
};

// The store's file is a folder while a change is made; the folder is then removed and nothing is
// put back, and the program ends at once, or just after its writer found the path empty. The end
// waits out the moment a store gone missing is given to come back (within its own few seconds),
// and the change is in a new file, made anew as a store removed on purpose is.
TEST_F(StorePromise, TheEndWritesAnOutagesChangeToANewFileWhenTheStoreWentMissingJustBefore) {
    struct Case {
        const char* name;
        // Between the folder's removal and the end.
        bool writer_saw_it_missing;
    };
    const std::vector<Case> cases = {{"ended at once", false}, {"ended after the writer found it missing", true}};
    int run = 0;
    for (const Case& c : cases) {
        use_store("end" + std::to_string(run++));
        test::write_bytes(store_, "k=old\nother=kept\n");
        const test::Ending child = test::run_child([&] {
            if (get("k") != "old") return 10;
            std::filesystem::rename(store_, away_);
            std::filesystem::create_directory(store_);
            if (get("k") != "old" || !set("k", "new") || flush()) return 11;
            std::filesystem::remove(store_);
            if (c.writer_saw_it_missing && flush()) return 12;
            if (!flush_for_exit()) return 13;
            return 0;
        });
        ASSERT_FALSE(child.signalled) << c.name;
        EXPECT_EQ(child.code, 0) << c.name;
        EXPECT_EQ(on_disk(), (file::Store{{"k", "new"}})) << c.name;
    }
}

// A change waits for the lock (another process holds it) while a folder takes the file's place and
// a second change is made, so that the store meets the folder only as that change is made; the
// folder is removed, nothing is put back, the lock let go and the program ends at once. The end
// waits out the moment a store gone missing is given to come back, and makes it anew with both
// changes: the one made during the outage does not give way to the store made anew.
TEST_F(StorePromise, TheEndMakesTheStoreAnewWithEveryChangeWhenItsWriterWaitedThroughTheOutage) {
    test::write_bytes(store_, "a=1\nb=2\n");
    const test::Ending child = test::run_child([&] {
        if (get("b") != "2") return 10;
        const std::filesystem::path lock_path = aside(".lock");
        const int lock = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock < 0 || ::flock(lock, LOCK_EX) != 0) return 11;
        // Answered at once, with the writer waiting for the lock, the change in hand.
        if (!set("a", "before") || flush()) return 12;
        std::filesystem::rename(store_, away_);
        std::filesystem::create_directory(store_);
        if (!set("b", "during")) return 13;
        std::filesystem::remove(store_);
        ::close(lock);
        return flush_for_exit() ? 0 : 14;
    });
    ASSERT_FALSE(child.signalled);
    EXPECT_EQ(child.code, 0);
    EXPECT_EQ(on_disk(), (file::Store{{"a", "before"}, {"b", "during"}}));
    EXPECT_TRUE(copies().empty());
}

// A key read while the file reads, then changed while it cannot be read: when the file comes back
// holding another value of the key (another process changed it meanwhile), the change gives way
// to it as one made on an answer of the outage does, and is kept aside. Where the file comes back
// as it was, the change is written.
TEST_F(StorePromise, AChangeHeldThroughAnOutageGivesWayToAnotherValueTheFileComesBackWith) {
    struct Case {
        const char* name;
        bool folder;
        // What the file holds of the key when it comes back.
        std::string back;
    };
    const std::vector<Case> cases = {
        {"a folder, the key changed by another process", true, "theirs"},
        {"no permission, the key changed by another process", false, "theirs"},
        {"a folder, the file back as it was", true, "a"},
    };
    int run = 0;
    for (const Case& c : cases) {
        use_store("held" + std::to_string(run++));
        test::write_bytes(store_, "k=a\n");
        ASSERT_EQ(get("k"), "a") << c.name;
        if (c.folder) {
            std::filesystem::rename(store_, away_);
            std::filesystem::create_directory(store_);
        } else {
            file::set_read_fault(EACCES);
        }
        ASSERT_TRUE(set("k", "mine")) << c.name;
        EXPECT_FALSE(flush()) << c.name;
        if (c.folder) {
            test::write_bytes(away_, "k=" + c.back + "\n");
            test::put_in_place(away_, store_);
        } else {
            test::replace_bytes(store_, "k=" + c.back + "\n");
            file::set_read_fault(0);
        }
        const bool written = c.back == "a";
        EXPECT_EQ(flush(), written) << c.name;
        EXPECT_EQ(on_disk(), (file::Store{{"k", written ? "mine" : c.back}})) << c.name;
        EXPECT_EQ(copies_holding("k=mine\n"), written ? 0u : 1u) << c.name;
        EXPECT_EQ(get("k"), written ? "mine" : c.back) << c.name;
    }
}

// A change of a key the caller never read, or read before another process wrote it, and made
// while the file still read: the outage that comes before the writer writes it does not make it
// give way when the file comes back holding the other's value, which the change was made after
// (the store held an older one, read with another key). Nor does a change of a key the caller
// never read, made during the outage: neither was made on what the file held, and the newer one
// is written, as without the outage.
TEST_F(StorePromise, AChangeMadeOnNothingTheCallerSawIsWrittenThroughAnOutage) {
    struct Case {
        const char* name;
        // The key the caller reads before the other process writes "k".
        const char* read;
        bool during_outage;
    };
    const std::vector<Case> cases = {
        {"k never read, changed before the outage", "a", false},
        {"k never read, changed during the outage", "a", true},
        {"k read before the other's write, changed before the outage", "k", false},
    };
    int run = 0;
    for (const Case& c : cases) {
        use_store("blind" + std::to_string(run++));
        test::write_bytes(store_, "a=1\nk=old\n");
        ASSERT_TRUE(get(c.read).has_value()) << c.name;
        test::replace_bytes(store_, "a=1\nk=theirs\n");
        // Before the outage, the change waits for the lock, which the test holds as another
        // process does, until the folder is in the file's place.
        const std::filesystem::path lock_path = aside(".lock");
        const int lock = c.during_outage ? -1 : ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (!c.during_outage) {
            ASSERT_TRUE(lock >= 0 && ::flock(lock, LOCK_EX) == 0) << c.name;
            ASSERT_TRUE(set("k", "mine")) << c.name;
        }
        std::filesystem::rename(store_, away_);
        std::filesystem::create_directory(store_);
        if (c.during_outage) {
            ASSERT_TRUE(set("k", "mine")) << c.name;
        } else {
            ::close(lock);
        }
        // The writer met the folder.
        ASSERT_TRUE(test::wait_for([] { return is_unsaved("k"); })) << c.name;
        test::put_in_place(away_, store_);
        EXPECT_TRUE(flush()) << c.name;
        EXPECT_EQ(on_disk(), (file::Store{{"a", "1"}, {"k", "mine"}})) << c.name;
        EXPECT_TRUE(copies().empty()) << c.name;
    }
}

// A change made while the file cannot be read, just as the writer puts the key's earlier change in
// place: it stays held, on what that write left in the file, and gives way when the file comes back
// holding another process's value.
TEST_F(StorePromise, AChangeMadeAsTheKeysEarlierChangeIsWrittenStaysHeld) {
    test::write_bytes(store_, "k=old\n");
    ASSERT_EQ(get("k"), "old");
    test::HeldWriter writer;
    writer.at = file::SaveStep::Renamed;
    writer.install();
    ASSERT_TRUE(set("k", "first"));
    writer.wait_inside();
    file::set_read_fault(EACCES);
    ASSERT_TRUE(set("k", "second"));
    writer.release = true;
    EXPECT_FALSE(flush());
    file::set_save_step_hook({});
    test::replace_bytes(store_, "k=theirs\n");
    file::set_read_fault(0);
    EXPECT_FALSE(flush());
    EXPECT_EQ(on_disk(), (file::Store{{"k", "theirs"}}));
    EXPECT_EQ(copies_holding("k=second\n"), 1u);
}

// Run A keeps a change aside; five later runs keep theirs, one after another, while A lives on;
// then A keeps another. Every run's latest kept change is in a copy of its own: no later run
// prunes A's copy or takes its name, and A never writes over another run's.
TEST_F(StorePromise, ACopyBelongsToTheRunThatKeptIt) {
    test::write_bytes(store_, "k=real\n");
    // A change made on an answer of the outage, and the file back with another value of the key.
    auto give_way = [this](const std::string& value) {
        file::set_read_fault(EACCES);
        (void)get("k");
        if (!set("k", value) || flush()) return false;
        test::replace_bytes(store_, "k=" + value + " in the file\n");
        file::set_read_fault(0);
        return !flush();
    };
    ASSERT_TRUE(give_way("A"));
    ASSERT_EQ(copies_holding("k=A\n"), 1u);
    constexpr int kRuns = 5;
    for (int i = 0; i < kRuns; ++i) {
        const std::string value = "run" + std::to_string(i);
        const test::Ending run = test::run_child([&] { return give_way(value) ? 0 : 1; });
        ASSERT_FALSE(run.signalled) << i;
        ASSERT_EQ(run.code, 0) << i;
        ASSERT_EQ(copies_holding("k=" + value + "\n"), 1u) << i;
        ASSERT_EQ(copies_holding("k=A\n"), 1u) << i << ": a later run removed or took this run's copy";
    }
    ASSERT_TRUE(give_way("A2"));
    EXPECT_EQ(copies_holding("k=A2\n"), 1u);
    EXPECT_EQ(copies_holding("k=A\n"), 0u);
    EXPECT_EQ(copies_holding("k=run4\n"), 1u) << "this run wrote over another run's copy";
    EXPECT_EQ(copies().size(), file::kUnmergedCopies);
    EXPECT_EQ(on_disk(), (file::Store{{"k", "A2 in the file"}}));
}

// Only the names the store gives its copies are pruned, the oldest first: files beside it that
// merely look like copies stay, however old.
TEST_F(StorePromise, PruningRemovesOnlyCopiesTheStoreMade) {
    test::write_bytes(store_, "k=real\n");
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    const std::vector<std::string> foreign = {".unmerged.0", ".unmerged.007", ".unmerged.01", ".unmerged.1000",
                                              ".unmerged.x"};
    for (const std::string& suffix : foreign) {
        test::write_bytes(aside(suffix), "not=a copy\n");
        std::filesystem::last_write_time(aside(suffix), old - std::chrono::minutes(10));
    }
    for (int n = 0; n < 6; ++n) {
        const std::string suffix = n == 0 ? ".unmerged" : ".unmerged." + std::to_string(n);
        test::write_bytes(aside(suffix), "k=earlier" + std::to_string(n) + "\n");
        std::filesystem::last_write_time(aside(suffix), old + std::chrono::minutes(n));
    }
    const test::Ending run = test::run_child([this] {
        file::set_read_fault(EACCES);
        (void)get("k");
        if (!set("k", "fresh") || flush()) return 1;
        test::replace_bytes(store_, "k=another\n");
        file::set_read_fault(0);
        return flush() ? 2 : 0;
    });
    ASSERT_FALSE(run.signalled);
    ASSERT_EQ(run.code, 0);
    for (const std::string& suffix : foreign) {
        EXPECT_TRUE(std::filesystem::exists(aside(suffix))) << suffix << " was removed";
    }
    EXPECT_EQ(copies_holding("k=fresh\n"), 1u);
    // Of the six earlier copies the four newest stay beside this run's, and nothing else was pruned.
    for (int n = 0; n < 6; ++n) {
        EXPECT_EQ(copies_holding("k=earlier" + std::to_string(n) + "\n"), n >= 2 ? 1u : 0u) << n;
    }
}

}  // namespace
}  // namespace qel_part_preferences::promise
