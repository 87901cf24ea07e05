#include "qel_part_preferences/file.hpp"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "qel_spec/dirs.hpp"
#include "test_support.hpp"

namespace qel_part_preferences {
namespace {

using test::remove_now;
using test::set_now;

using test::read_bytes;
using test::write_bytes;

class StoreFile : public ::testing::Test {
protected:
    void SetUp() override {
        env_.set("QEL_PREFS_DIR", dir_.path().string());
        env_.set("QEL_APP_ID", "test.app");
    }
    std::filesystem::path store() const { return dir_.path() / "test.app.store"; }

    test::ScopedEnv env_;
    test::TempDir dir_;
};

TEST_F(StoreFile, EveryEscapeRoundTripsAndIsWrittenAsTheTableSays) {
    struct Case {
        const char* name;
        std::string key;
        std::string value;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"backslash", "a\\b", "c\\", "a\\\\b=c\\\\\n"},
        {"equals", "k=1", "x=y", "k\\e1=x\\ey\n"},
        {"line feed", "n", "one\ntwo", "n=one\\ntwo\n"},
        {"carriage return", "r", "one\rtwo", "r=one\\rtwo\n"},
        {"tab and controls copied", "t", "a\tb\x01", "t=a\tb\x01\n"},
        {"non-ASCII copied", "\xc3\xa9", "\xe2\x82\xac", "\xc3\xa9=\xe2\x82\xac\n"},
        {"empty key and value", "", "", "=\n"},
        {"escape letters stay plain", "enr", "\\e\\n", "enr=\\\\e\\\\n\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(store());
        ASSERT_TRUE(set_now(c.key, c.value)) << c.name;
        EXPECT_EQ(read_bytes(store()), c.line) << c.name;
        EXPECT_EQ(get(c.key), c.value) << c.name;
        EXPECT_TRUE(contains(c.key)) << c.name;
    }
}

TEST_F(StoreFile, EntriesAreWrittenInByteOrder) {
    ASSERT_TRUE(set_now("b", "2"));
    ASSERT_TRUE(set_now("a", "1"));
    ASSERT_TRUE(set_now("ab", "3"));
    ASSERT_TRUE(set_now("\xc3\xa9", "4"));  // a lead byte above 0x7F sorts after ASCII
    ASSERT_TRUE(set_now("B", "5"));
    EXPECT_EQ(read_bytes(store()), "B=5\na=1\nab=3\nb=2\n\xc3\xa9=4\n");
}

TEST(StoreFormat, ParsesHandEditedLines) {
    struct Case {
        const char* name;
        std::string text;
        file::Store expected;
    };
    const std::vector<Case> cases = {
        {"raw equals in value", "x=a=b\n", {{"x", "a=b"}}},
        {"empty key", "=v\n", {{"", "v"}}},
        {"CRLF lines", "a=1\r\nb=2\r\n", {{"a", "1"}, {"b", "2"}}},
        {"unknown escape keeps the letter", "k=\\t\n", {{"k", "t"}}},
        {"trailing backslash dropped", "k=v\\", {{"k", "v"}}},
        {"last line without line feed", "a=1\nb=2", {{"a", "1"}, {"b", "2"}}},
        {"lone CR at the end stays", "a=1\r", {{"a", "1\r"}}},
        {"later duplicate wins", "k=1\nk=2\n", {{"k", "2"}}},
        {"lines without equals and blank lines skipped", "junk\n\n\na=1\n", {{"a", "1"}}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(file::parse(c.text), c.expected) << c.name;
}

TEST_F(StoreFile, RewriteNormalisesTheFile) {
    write_bytes(store(), "k=1\r\nk=2\r\njunk\r\na=x\r\n");
    ASSERT_TRUE(set_now("b", "y"));
    EXPECT_EQ(read_bytes(store()), "a=x\nb=y\nk=2\n");
}

TEST_F(StoreFile, RemovingAnAbsentKeyWritesNothing) {
    ASSERT_TRUE(set_now("a", "1"));
    struct stat before {};
    ASSERT_EQ(::stat(store().c_str(), &before), 0);
    std::string bytes = read_bytes(store());
    EXPECT_FALSE(remove_now("missing"));
    struct stat after {};
    ASSERT_EQ(::stat(store().c_str(), &after), 0);
    EXPECT_EQ(read_bytes(store()), bytes);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

// A key moved to another: one change, read at once, that replaces what the other held.
TEST_F(StoreFile, RenamingAKeyMovesItsValueOverTheOther) {
    ASSERT_TRUE(set_now("from", "v"));
    ASSERT_TRUE(set_now("to", "old"));
    EXPECT_FALSE(rename_key("absent", "to"));
    EXPECT_EQ(get("to"), "old");
    ASSERT_TRUE(rename_key("from", "to"));
    EXPECT_FALSE(contains("from"));
    EXPECT_EQ(get("to"), "v");
    ASSERT_TRUE(flush());
    EXPECT_EQ(read_bytes(store()), "to=v\n");
    EXPECT_TRUE(rename_key("to", "to"));
    EXPECT_EQ(get("to"), "v");
}

TEST_F(StoreFile, RemovingTheLastKeyLeavesAnEmptyFile) {
    ASSERT_TRUE(set_now("a", "1"));
    EXPECT_TRUE(remove_now("a"));
    ASSERT_TRUE(std::filesystem::exists(store()));
    EXPECT_EQ(std::filesystem::file_size(store()), 0u);
    EXPECT_FALSE(contains("a"));
    EXPECT_FALSE(get("a").has_value());
}

TEST_F(StoreFile, NoTemporaryFileIsLeftAndMissingDirectoriesAreCreated) {
    env_.set("QEL_PREFS_DIR", (dir_.path() / "deep" / "er").string());
    ASSERT_TRUE(set_now("a", "1"));
    EXPECT_EQ(test::file_names(dir_.path() / "deep" / "er"),
              (std::vector<std::string>{"test.app.store", "test.app.store.lock"}));
}

TEST_F(StoreFile, PathFollowsTheEnvironmentAtEveryCall) {
    env_.unset("QEL_APP_ID");
    EXPECT_EQ(file::store_path(), dir_.path() / (std::string(qel_spec::builtin_app_id()) + ".store"));
    env_.set("QEL_APP_ID", "");
    EXPECT_EQ(file::store_path(), dir_.path() / (std::string(qel_spec::builtin_app_id()) + ".store"));

    env_.set("QEL_PREFS_DIR", "");
    env_.unset("QEL_DATA_DIR");
    env_.set("XDG_CONFIG_HOME", (dir_.path() / "config").string());
    env_.set("QEL_APP_ID", "my.app");
    EXPECT_EQ(file::store_path(), dir_.path() / "config" / "my.app" / "preferences.store");
    ASSERT_TRUE(set_now("k", "v"));
    EXPECT_EQ(read_bytes(dir_.path() / "config" / "my.app" / "preferences.store"), "k=v\n");
}

TEST_F(StoreFile, WithoutAnyDirectoryNothingIsStored) {
    for (const char* name : {"QEL_PREFS_DIR", "QEL_DATA_DIR", "XDG_CONFIG_HOME", "HOME"}) env_.unset(name);
    EXPECT_FALSE(file::store_path().has_value());
    EXPECT_FALSE(set_now("k", "v"));
    EXPECT_FALSE(get("k").has_value());
    EXPECT_FALSE(contains("k"));
    EXPECT_FALSE(remove_now("k"));
}

TEST_F(StoreFile, AWriteThatCannotHappenReportsFalseAndKeepsTheStore) {
    // The store's directory is a regular file: nothing can be created in it.
    write_bytes(dir_.path() / "blocked", "not a directory");
    env_.set("QEL_PREFS_DIR", (dir_.path() / "blocked").string());
    test::take_warnings();
    EXPECT_FALSE(set_now("k", "v"));
    EXPECT_EQ(read_bytes(dir_.path() / "blocked"), "not a directory");
    EXPECT_EQ(
        test::count_containing(test::take_warnings(), "was not written: creating test.app.store.lock: Not a directory"),
        1u);
}

// Permission bits stop every user but root: as root there is nothing to test here.
TEST_F(StoreFile, AFolderThatRefusesWritesIsReportedWithItsRealCause) {
    if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
    ASSERT_TRUE(set_now("a", "1"));
    struct Restore {
        std::filesystem::path dir;
        ~Restore() { std::filesystem::permissions(dir, std::filesystem::perms::owner_all); }
    } restore{dir_.path()};
    std::filesystem::remove(dir_.path() / "test.app.store.lock");
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    test::take_warnings();

    // Without a lock file the lock cannot be made; with one, the new store cannot be.
    EXPECT_FALSE(set_now("b", "2"));
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all);
    write_bytes(dir_.path() / "test.app.store.lock", "");
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(set_now("c", "3"));

    std::vector<std::string> warnings = test::take_warnings();
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("creating test.app.store.lock: Permission denied"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("creating test.app.store.tmp."), std::string::npos) << warnings[1];
    EXPECT_NE(warnings[1].find(": Permission denied"), std::string::npos) << warnings[1];
    EXPECT_EQ(read_bytes(store()), "a=1\n");
    EXPECT_EQ(get("c"), "3");
}

// A full disk: the size of every file this process writes is limited, as if the disk had filled.
// SIGXFSZ keeps its default action, which ends the process: the store's writer must not raise it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

TEST_F(StoreFile, AFailedWriteIsLoggedWithItsCauseAndMadeOnceTheDiskTakesIt) {
    ASSERT_TRUE(set_now("a", "1"));
    ASSERT_TRUE(set_now("b", "2"));
    const std::string progress(4096, 'x');
    test::take_warnings();
    {
        FileSizeLimit full(1024);
        EXPECT_FALSE(set_now("save.game.v1", progress));
        EXPECT_FALSE(remove_now("a"));
        // The run goes on with what it stored, while the file keeps the last store it took.
        EXPECT_EQ(get("save.game.v1"), progress);
        EXPECT_FALSE(contains("a"));
        EXPECT_TRUE(is_unsaved("a"));
        EXPECT_EQ(read_bytes(store()), "a=1\nb=2\n");
        EXPECT_EQ(test::file_names(dir_.path()), (std::vector<std::string>{"test.app.store", "test.app.store.lock"}));
    }
    std::vector<std::string> warnings = test::take_warnings();
    ASSERT_EQ(warnings.size(), 2u);
    for (const std::string& line : warnings) {
        EXPECT_NE(line.find("was not written: writing test.app.store.tmp."), std::string::npos) << line;
        EXPECT_NE(line.find(std::strerror(EFBIG)), std::string::npos) << line;
    }
    EXPECT_NE(warnings[1].find("2 unsaved change(s)"), std::string::npos) << warnings[1];

    ASSERT_TRUE(set_now("c", "3"));
    EXPECT_EQ(read_bytes(store()), "b=2\nc=3\nsave.game.v1=" + progress + "\n");
    EXPECT_FALSE(is_unsaved("a"));
    EXPECT_FALSE(is_unsaved("save.game.v1"));
}

// One bad byte in one game's document must not cost the other games theirs: only its line is left
// out, and the whole file is kept aside, byte for byte, before the first rewrite drops that line.
TEST_F(StoreFile, ALineThatIsNotUtf8IsLeftOutAloneAndTheWholeFileKeptAside) {
    struct Case {
        const char* name;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"stray byte in a value", "save.memory.v1={\"best\":\xff}\n"},
        {"stray byte in a key", "save.\xfe.v1=1\n"},
        {"overlong NUL", "save.memory.v1=\xc0\x80\n"},
        {"encoded surrogate", "save.memory.v1=\xed\xa0\x80\n"},
        {"no equals sign", "\xff\xfe\r\n"},
        {"cut off at the end of the file", "save.memory.v1=\xe2\x82"},
    };
    const std::string game = "save.game.v1={\"score\":12}\n";
    std::filesystem::path aside = store();
    aside += ".corrupt";
    for (const Case& c : cases) {
        std::filesystem::remove(aside);
        const bool last = !c.line.ends_with('\n');
        const std::string broken = "a=1\n" + game + (last ? "z=last\n" + c.line : c.line + "z=last\n");
        write_bytes(store(), broken);
        test::take_warnings();

        EXPECT_EQ(get("a"), "1") << c.name;
        EXPECT_EQ(get("save.game.v1"), "{\"score\":12}") << c.name;
        EXPECT_EQ(get("z"), "last") << c.name;
        EXPECT_FALSE(contains("save.memory.v1")) << c.name;
        EXPECT_EQ(file::load().size(), 3u) << c.name;
        EXPECT_EQ(read_bytes(store()), broken) << c.name;  // reading changes nothing
        EXPECT_FALSE(std::filesystem::exists(aside)) << c.name;
        EXPECT_EQ(test::count_containing(test::take_warnings(), "1 line(s) of"), 1u) << c.name << ": reported once";

        ASSERT_TRUE(set_now("k", "v")) << c.name;
        EXPECT_EQ(read_bytes(aside), broken) << c.name;
        EXPECT_EQ(read_bytes(store()), "a=1\nk=v\n" + game + "z=last\n") << c.name;
        EXPECT_EQ(test::count_containing(test::take_warnings(), "the whole file was kept as " + aside.string()), 1u)
            << c.name;

        // The store goes on whole: later changes keep its entries and need no second copy.
        ASSERT_TRUE(remove_now("a")) << c.name;
        EXPECT_EQ(read_bytes(store()), "k=v\n" + game + "z=last\n") << c.name;
        EXPECT_EQ(read_bytes(aside), broken) << c.name;
        EXPECT_EQ(test::file_names(dir_.path()),
                  (std::vector<std::string>{"test.app.store", "test.app.store.corrupt", "test.app.store.lock"}))
            << c.name;
    }

    // A later damaged store does not replace the copy kept before, and a removal keeps it aside too.
    write_bytes(store(), "k=v\nbad=\xc0\x80\n");
    ASSERT_TRUE(remove_now("k"));
    std::filesystem::path second = store();
    second += ".corrupt.1";
    EXPECT_EQ(read_bytes(second), "k=v\nbad=\xc0\x80\n");
    EXPECT_EQ(read_bytes(store()), "");
    EXPECT_NE(read_bytes(aside), read_bytes(second));
}

TEST_F(StoreFile, AStoreThatCannotBeReadIsNeverReplaced) {
    std::filesystem::create_directory(store());  // reading it fails
    std::filesystem::path inside = store() / "keep";
    write_bytes(inside, "x");
    EXPECT_FALSE(set_now("k", "v"));
    EXPECT_TRUE(std::filesystem::is_directory(store()));
    EXPECT_EQ(read_bytes(inside), "x");
}

// A planted FIFO must not stall the app in open(), nor a device that never ends fill its memory.
// None of them is taken for an empty store: it is reported once, never replaced, reads answer the
// entries as last read, and the changes made meanwhile are answered from memory and written as soon
// as the store can be written again.
TEST_F(StoreFile, AStoreThatIsNotARegularFileIsNeitherReadNorReplaced) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> plant;
        std::filesystem::file_type type;
        const char* cause;
    };
    const std::vector<Case> cases = {
        {"FIFO", [](const std::filesystem::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         std::filesystem::file_type::fifo, "it is not a regular file"},
        {"link to an endless device",
         [](const std::filesystem::path& at) { std::filesystem::create_symlink("/dev/zero", at); },
         std::filesystem::file_type::symlink, "it is not a regular file"},
        {"directory", [](const std::filesystem::path& at) { std::filesystem::create_directory(at); },
         std::filesystem::file_type::directory, "it is a directory"},
    };
    for (const Case& c : cases) {
        write_bytes(store(), "k=v\n");
        EXPECT_EQ(get("k"), "v") << c.name;
        std::filesystem::rename(store(), dir_.path() / "away");
        c.plant(store());
        test::take_warnings();
        EXPECT_EQ(get("k"), "v") << c.name << ": as last read";
        EXPECT_FALSE(contains("absent")) << c.name;
        EXPECT_FALSE(remove_now("absent")) << c.name;
        EXPECT_EQ(file::load(), (file::Store{{"k", "v"}})) << c.name;

        EXPECT_FALSE(set_now("k", "w")) << c.name;
        EXPECT_EQ(get("k"), "w") << c.name;
        EXPECT_TRUE(is_unsaved("k")) << c.name;
        EXPECT_EQ(std::filesystem::symlink_status(store()).type(), c.type) << c.name;
        std::vector<std::string> warnings = test::take_warnings();
        EXPECT_EQ(test::count_containing(warnings, std::string("cannot be read (") + c.cause + ")"), 2u)
            << c.name << ": one read report, one failed write";
        EXPECT_EQ(test::count_containing(warnings, "was not written"), 1u) << c.name;

        test::put_in_place(dir_.path() / "away", store());
        ASSERT_TRUE(set_now("j", "x")) << c.name;
        EXPECT_EQ(read_bytes(store()), "j=x\nk=w\n") << c.name << ": made from the value the file holds";
        EXPECT_FALSE(is_unsaved("k")) << c.name;
        std::filesystem::remove(store());
    }
}

// No store this program writes comes near the cap, so a larger file is someone else's: it is not
// parsed, and not replaced by a store holding only the new entry.
TEST_F(StoreFile, AStoreLargerThanTheCapIsNeitherReadNorReplaced) {
    test::take_warnings();
    write_bytes(store(), "keep=1\n");
    std::filesystem::resize_file(store(), file::kMaxStoreBytes + 1);  // sparse: no real disk use
    EXPECT_FALSE(get("keep").has_value());
    EXPECT_FALSE(contains("keep"));
    EXPECT_FALSE(set_now("k", "v"));
    EXPECT_FALSE(remove_now("keep"));
    EXPECT_EQ(std::filesystem::file_size(store()), file::kMaxStoreBytes + 1);
    std::string head(7, '\0');
    std::ifstream(store(), std::ios::binary).read(head.data(), 7);
    EXPECT_EQ(head, "keep=1\n");
    // Nothing reads as empty without a word: the store says why, and the run keeps its change.
    EXPECT_EQ(get("k"), "v");
    EXPECT_EQ(test::count_containing(test::take_warnings(), "larger than 67108864 bytes"), 2u);

    // Once the file reads again, the one that waited is written (the next change, if not before).
    test::replace_bytes(store(), "keep=1\n");
    ASSERT_TRUE(set_now("j", "w"));
    EXPECT_EQ(read_bytes(store()), "j=w\nk=v\nkeep=1\n");

    // A change that would take a store just under the cap past it is refused by the writer, and not
    // kept: the run goes on without it.
    write_bytes(store(), "big=" + std::string(file::kMaxStoreBytes - 6, 'x') + "\n");
    test::take_warnings();
    EXPECT_TRUE(set("k", "w"));
    flush();
    EXPECT_EQ(std::filesystem::file_size(store()), file::kMaxStoreBytes - 1);
    EXPECT_FALSE(is_unsaved("k"));
    EXPECT_FALSE(get("k").has_value());
    EXPECT_EQ(test::count_containing(test::take_warnings(), "the change(s) of k: they are refused"), 1u);
}

// A file holding such an entry could not be read back: every other key would read as none and the
// next write would move the whole store aside.
TEST_F(StoreFile, AnEntryTheFileCannotHoldIsRefusedAndTheStoreKept) {
    struct Case {
        const char* name;
        std::string key;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"key with a stray byte", "k\xff", "v"},
        {"value with an overlong NUL", "k", "\xc0\x80"},
        {"value with a surrogate", "k", "\xed\xa0\x80"},
        {"value cut inside a character", "k", "\xe2\x82"},
        {"value larger than the store may be", "k", std::string(file::kMaxStoreBytes, 'x')},
    };
    const std::string before = "a=1\n";
    for (const Case& c : cases) {
        write_bytes(store(), before);
        EXPECT_FALSE(set_now(c.key, c.value)) << c.name;
        EXPECT_EQ(read_bytes(store()), before) << c.name;
        EXPECT_EQ(get("a"), "1") << c.name;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(store()) += ".corrupt")) << c.name;
    }
    EXPECT_FALSE(file::save({{"a", "1"}, {"b", "\xff"}}));
    EXPECT_EQ(read_bytes(store()), before);
}

TEST_F(StoreFile, AnEarlierDamagedStoreKeptAsideIsNeverReplaced) {
    auto aside = [this](int n) {
        std::filesystem::path name = store();
        name += n == 0 ? ".corrupt" : ".corrupt." + std::to_string(n);
        return name;
    };
    for (int n = 0; n < 1000; ++n) write_bytes(aside(n), "earlier " + std::to_string(n));
    const std::string broken = "save.x=\xff\n";
    write_bytes(store(), broken);

    // Every name is taken: the damaged store stays where it is and nothing is written.
    EXPECT_FALSE(set_now("k", "v"));
    EXPECT_EQ(read_bytes(store()), broken);
    for (int n : {0, 1, 998, 999}) EXPECT_EQ(read_bytes(aside(n)), "earlier " + std::to_string(n));

    // A freed name is used, and only that one.
    std::filesystem::remove(aside(500));
    ASSERT_TRUE(set_now("k", "v"));
    EXPECT_EQ(read_bytes(store()), "k=v\n");
    EXPECT_EQ(read_bytes(aside(500)), broken);
    EXPECT_EQ(read_bytes(aside(999)), "earlier 999");
}

TEST_F(StoreFile, LeftoverTemporariesOfThisStoreAreRemovedOnTheNextWrite) {
    const std::vector<std::string> leftovers = {"test.app.store.tmp.0123456789ab", "test.app.store.tmp.ffffffffffff"};
    const std::vector<std::string> others = {
        "other.store.tmp.0123456789ab",      // another store's
        "test.app.store.tmp.0123456789abc",  // longer suffix
        "test.app.store.tmp.0123456789AB",   // not a suffix this store writes
        "test.app.store.tmp.",
        "test.app.store.tmp",
        "xtest.app.store.tmp.0123456789ab",
    };
    for (const std::string& name : leftovers) write_bytes(dir_.path() / name, "a=old\n");
    for (const std::string& name : others) write_bytes(dir_.path() / name, "a=other\n");
    std::filesystem::create_directory(dir_.path() / "test.app.store.tmp.aaaaaaaaaaaa");  // not a file

    // Reading does not clean up; writing does.
    EXPECT_FALSE(get("a").has_value());
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / leftovers[0]));
    ASSERT_TRUE(set_now("a", "1"));
    for (const std::string& name : leftovers) EXPECT_FALSE(std::filesystem::exists(dir_.path() / name)) << name;
    for (const std::string& name : others) EXPECT_EQ(read_bytes(dir_.path() / name), "a=other\n") << name;
    EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "test.app.store.tmp.aaaaaaaaaaaa"));
}

// Two instances of the app write the same store: each change is made on the other's latest file.
TEST_F(StoreFile, WritersInTwoProcessesLoseNothing) {
    constexpr int kPerProcess = 200;
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (char prefix : {'a', 'b'}) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(start[1]);
            char go = 0;
            if (::read(start[0], &go, 1) != 0) ::_exit(2);  // both begin when the pipe closes
            for (int i = 0; i < kPerProcess; ++i) {
                if (!set(std::string(1, prefix) + std::to_string(i), "v")) ::_exit(1);
                if (!test::flush_past_other_writers()) ::_exit(3);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    file::Store store = file::load();
    EXPECT_EQ(store.size(), 2u * kPerProcess);
    for (char prefix : {'a', 'b'}) {
        for (int i = 0; i < kPerProcess; ++i) EXPECT_TRUE(store.contains(std::string(1, prefix) + std::to_string(i)));
    }
}

TEST_F(StoreFile, ConcurrentWritersLoseNothing) {
    constexpr int kPerThread = 60;
    auto writer = [](char prefix) {
        for (int i = 0; i < kPerThread; ++i) ASSERT_TRUE(set_now(std::string(1, prefix) + std::to_string(i), "v"));
    };
    std::thread first(writer, 'a');
    std::thread second(writer, 'b');
    first.join();
    second.join();
    file::Store store = file::load();
    EXPECT_EQ(store.size(), 2u * kPerThread);
}

}  // namespace
}  // namespace qel_part_preferences
