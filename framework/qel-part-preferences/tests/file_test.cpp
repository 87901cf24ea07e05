#include "qel_part_preferences/file.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

#include "qel_spec/dirs.hpp"
#include "test_support.hpp"

namespace qel_part_preferences {
namespace {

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
        ASSERT_TRUE(set(c.key, c.value)) << c.name;
        EXPECT_EQ(read_bytes(store()), c.line) << c.name;
        EXPECT_EQ(get(c.key), c.value) << c.name;
        EXPECT_TRUE(contains(c.key)) << c.name;
    }
}

TEST_F(StoreFile, EntriesAreWrittenInByteOrder) {
    ASSERT_TRUE(set("b", "2"));
    ASSERT_TRUE(set("a", "1"));
    ASSERT_TRUE(set("ab", "3"));
    ASSERT_TRUE(set("\xc3\xa9", "4"));  // a lead byte above 0x7F sorts after ASCII
    ASSERT_TRUE(set("B", "5"));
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
    ASSERT_TRUE(set("b", "y"));
    EXPECT_EQ(read_bytes(store()), "a=x\nb=y\nk=2\n");
}

TEST_F(StoreFile, RemovingAnAbsentKeyWritesNothing) {
    ASSERT_TRUE(set("a", "1"));
    struct stat before{};
    ASSERT_EQ(::stat(store().c_str(), &before), 0);
    std::string bytes = read_bytes(store());
    EXPECT_FALSE(remove("missing"));
    struct stat after{};
    ASSERT_EQ(::stat(store().c_str(), &after), 0);
    EXPECT_EQ(read_bytes(store()), bytes);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

TEST_F(StoreFile, RemovingTheLastKeyLeavesAnEmptyFile) {
    ASSERT_TRUE(set("a", "1"));
    EXPECT_TRUE(remove("a"));
    ASSERT_TRUE(std::filesystem::exists(store()));
    EXPECT_EQ(std::filesystem::file_size(store()), 0u);
    EXPECT_FALSE(contains("a"));
    EXPECT_FALSE(get("a").has_value());
}

TEST_F(StoreFile, NoTemporaryFileIsLeftAndMissingDirectoriesAreCreated) {
    env_.set("QEL_PREFS_DIR", (dir_.path() / "deep" / "er").string());
    ASSERT_TRUE(set("a", "1"));
    EXPECT_EQ(test::file_names(dir_.path() / "deep" / "er"), std::vector<std::string>{"test.app.store"});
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
    ASSERT_TRUE(set("k", "v"));
    EXPECT_EQ(read_bytes(dir_.path() / "config" / "my.app" / "preferences.store"), "k=v\n");
}

TEST_F(StoreFile, WithoutAnyDirectoryNothingIsStored) {
    for (const char* name : {"QEL_PREFS_DIR", "QEL_DATA_DIR", "XDG_CONFIG_HOME", "HOME"}) env_.unset(name);
    EXPECT_FALSE(file::store_path().has_value());
    EXPECT_FALSE(set("k", "v"));
    EXPECT_FALSE(get("k").has_value());
    EXPECT_FALSE(contains("k"));
    EXPECT_FALSE(remove("k"));
}

TEST_F(StoreFile, AWriteThatCannotHappenReportsFalseAndKeepsTheStore) {
    // The store's directory is a regular file: nothing can be created in it.
    write_bytes(dir_.path() / "blocked", "not a directory");
    env_.set("QEL_PREFS_DIR", (dir_.path() / "blocked").string());
    EXPECT_FALSE(set("k", "v"));
    EXPECT_EQ(read_bytes(dir_.path() / "blocked"), "not a directory");
}

// One bad byte must not cost every saved game: the unreadable file is kept aside and the next
// write starts a new store.
TEST_F(StoreFile, AStoreThatIsNotUtf8IsKeptAsideBeforeTheNextWrite) {
    const std::string broken = "save.game.v1={\"score\":12}\nname=\xff\xfe\n";
    write_bytes(store(), broken);
    EXPECT_FALSE(get("save.game.v1").has_value());
    EXPECT_FALSE(remove("name"));
    EXPECT_EQ(read_bytes(store()), broken);

    ASSERT_TRUE(set("k", "v"));
    EXPECT_EQ(read_bytes(store()), "k=v\n");
    std::filesystem::path aside = store();
    aside += ".corrupt";
    EXPECT_EQ(read_bytes(aside), broken);

    // A second broken store does not replace the first one kept aside.
    write_bytes(store(), "\xc0\x80");
    ASSERT_TRUE(set("k", "w"));
    std::filesystem::path second = store();
    second += ".corrupt.1";
    EXPECT_EQ(read_bytes(aside), broken);
    EXPECT_EQ(read_bytes(second), "\xc0\x80");
}

TEST_F(StoreFile, AStoreThatCannotBeReadIsNeverReplaced) {
    std::filesystem::create_directory(store());  // reading it fails
    std::filesystem::path inside = store() / "keep";
    write_bytes(inside, "x");
    EXPECT_FALSE(set("k", "v"));
    EXPECT_TRUE(std::filesystem::is_directory(store()));
    EXPECT_EQ(read_bytes(inside), "x");
}

TEST_F(StoreFile, ConcurrentWritersLoseNothing) {
    constexpr int kPerThread = 60;
    auto writer = [](char prefix) {
        for (int i = 0; i < kPerThread; ++i) ASSERT_TRUE(set(std::string(1, prefix) + std::to_string(i), "v"));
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
