#include "qel_part_preferences/typed.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <deque>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "qel/log.hpp"
#include "qel/testing/capture_logger.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_part_preferences/save_steps.hpp"
#include "qel_reactive/poster.hpp"
#include "test_support.hpp"

// A value type declared by another package, with its own codec, as the settings piece does.
enum class Appearance : std::uint8_t { Light = 0, Dark = 1, System = 2 };

template <>
struct qel_part_preferences::Codec<Appearance> {
    static std::string encode(Appearance value) {
        switch (value) {
            case Appearance::Light:
                return "light";
            case Appearance::Dark:
                return "dark";
            case Appearance::System:
                return "system";
        }
        return "system";
    }
    static std::optional<Appearance> decode(std::string_view text) {
        if (text == "light") return Appearance::Light;
        if (text == "dark") return Appearance::Dark;
        if (text == "system") return Appearance::System;
        return std::nullopt;
    }
};

namespace qel_part_preferences {
namespace {

namespace reactive = qel_reactive;

bool default_true() { return true; }
std::string default_empty() { return {}; }
Appearance default_system() { return Appearance::System; }

constexpr TypedPreference<bool> kSounds{"games.sounds", default_true, std::nullopt};
constexpr TypedPreference<bool> kVibrations{"games.vibrations", default_true, std::nullopt};
constexpr TypedPreference<Appearance> kAppearance{"qel.appearance", default_system, "QEL_THEME"};
constexpr TypedPreference<std::string> kLocale{"qel.locale", default_empty, "QEL_LOCALE"};

using test::take_warnings;

// Stands in for the UI thread's main loop: what the store's writer posts waits here until the
// test's own thread runs it.
struct Posted {
    std::mutex lock;
    std::deque<reactive::Task> tasks;
};

Posted& posted() {
    static Posted* queue = [] {
        auto* made = new Posted;
        reactive::install_main_poster([made](reactive::Task task) {
            std::lock_guard guard(made->lock);
            made->tasks.push_back(std::move(task));
        });
        return made;
    }();
    return *queue;
}

// The effects' writes reach the file, and their outcome the thread, as the main loop would bring it.
void settle() {
    Posted& queue = posted();
    reactive::flush();
    qel_part_preferences::flush();
    for (;;) {
        reactive::Task task;
        {
            std::lock_guard guard(queue.lock);
            if (queue.tasks.empty()) break;
            task = std::move(queue.tasks.front());
            queue.tasks.pop_front();
        }
        task();
    }
    reactive::flush();
}

// Per-thread state (registry, runtime) starts fresh on a new thread.
template <class F>
void on_fresh_thread(F&& body) {
    std::thread(std::forward<F>(body)).join();
}

class Typed : public ::testing::Test {
protected:
    void SetUp() override {
        env_.set("QEL_PREFS_DIR", dir_.path().string());
        env_.set("QEL_APP_ID", "typed");
        env_.unset("QEL_THEME");
        env_.unset("QEL_LOCALE");
    }
    std::string store_bytes() const { return test::read_bytes(dir_.path() / "typed.store"); }
    bool store_exists() const { return std::filesystem::exists(dir_.path() / "typed.store"); }

    test::ScopedEnv env_;
    test::TempDir dir_;
};

TEST(TypedCodec, BoolAcceptsOnlyItsFourSpellings) {
    struct Case {
        const char* text;
        std::optional<bool> value;
    };
    for (const Case& c : std::vector<Case>{{"true", true},
                                           {"1", true},
                                           {"false", false},
                                           {"0", false},
                                           {"TRUE", std::nullopt},
                                           {"yes", std::nullopt},
                                           {" true", std::nullopt},
                                           {"", std::nullopt},
                                           {"01", std::nullopt}}) {
        EXPECT_EQ(Codec<bool>::decode(c.text), c.value) << '"' << c.text << '"';
    }
    EXPECT_EQ(typed::encode_bool(true), "true");
    EXPECT_EQ(typed::encode_bool(false), "false");
    EXPECT_EQ(Codec<std::string>::decode(""), "");
}

TEST_F(Typed, StoredTextsDecodeAndBadOnesGiveTheDefault) {
    test::write_bytes(dir_.path() / "typed.store", "games.sounds=0\ngames.vibrations=yes\nqel.appearance=Dark\n");
    on_fresh_thread([&] {
        EXPECT_FALSE(kSounds.signal().get());
        EXPECT_TRUE(kVibrations.signal().get());
        EXPECT_EQ(kAppearance.signal().get(), Appearance::System);
        EXPECT_EQ(kLocale.signal().get(), "");
        // Creating a preference writes nothing, not even the default of a bad text.
        EXPECT_EQ(store_bytes(), "games.sounds=0\ngames.vibrations=yes\nqel.appearance=Dark\n");

        kVibrations.set(false);
        settle();
        EXPECT_EQ(store_bytes(), "games.sounds=0\ngames.vibrations=false\nqel.appearance=Dark\n");
    });
}

TEST_F(Typed, CreatingWritesNothingAndTheDefaultRemovesTheKey) {
    on_fresh_thread([&] {
        EXPECT_TRUE(kSounds.signal().get());
        settle();
        EXPECT_FALSE(store_exists());

        kSounds.set(false);
        settle();
        EXPECT_EQ(store_bytes(), "games.sounds=false\n");

        kSounds.set(true);
        settle();
        EXPECT_EQ(store_bytes(), "");

        kLocale.set("de");
        settle();
        EXPECT_EQ(store_bytes(), "qel.locale=de\n");
    });
}

TEST_F(Typed, AnEnvironmentOverrideIgnoresTheStoreButStillWrites) {
    test::write_bytes(dir_.path() / "typed.store", "qel.appearance=light\n");
    env_.set("QEL_THEME", "dark");
    on_fresh_thread([&] {
        EXPECT_EQ(kAppearance.signal().get(), Appearance::System);
        kAppearance.set(Appearance::Dark);
        settle();
        EXPECT_EQ(store_bytes(), "qel.appearance=dark\n");
    });
    env_.set("QEL_THEME", "");  // an empty override counts as none
    on_fresh_thread([&] { EXPECT_EQ(kAppearance.signal().get(), Appearance::Dark); });
}

TEST_F(Typed, RecordsWithTheSameKeyShareOneSignal) {
    static constexpr TypedPreference<bool> kSoundsAgain{"games.sounds", default_true, std::nullopt};
    on_fresh_thread([&] {
        kSounds.set(false);
        EXPECT_FALSE(kSoundsAgain.signal().get());
        EXPECT_TRUE(kSoundsAgain.signal() == kSounds.signal());

        // Another value type under the same key gets a signal of its own.
        static constexpr TypedPreference<std::string> kSoundsText{"games.sounds", default_empty, std::nullopt};
        EXPECT_EQ(kSoundsText.signal().get(), "");
    });
}

// A backend that refuses writes until told otherwise.
class RefusingBackend : public PreferenceBackend {
public:
    std::optional<std::string> get(std::string_view key) override {
        auto found = values.find(std::string(key));
        if (found == values.end()) return std::nullopt;
        return found->second;
    }
    bool set(std::string_view key, std::string_view value) override {
        if (refuse) return false;
        values[std::string(key)] = value;
        return true;
    }
    bool remove(std::string_view key) override {
        if (!refuse) values.erase(std::string(key));
        return true;
    }
    bool refuse = true;
    std::map<std::string, std::string> values;
};

TEST_F(Typed, FailedWritesAreLoggedEveryTimeAndListedOnce) {
    take_warnings();
    on_fresh_thread([&] {
        auto backend = std::make_shared<RefusingBackend>();
        typed::set_backend(backend);
        backend->values["games.vibrations"] = "false";
        kSounds.signal();
        kVibrations.signal();

        kSounds.set(false);
        settle();
        kSounds.set(false);
        settle();
        EXPECT_EQ(typed::unsaved_keys().get(), std::vector<std::string>{"games.sounds"});

        // A reset that leaves the stored value in place is a failure too.
        kVibrations.set(true);
        settle();
        EXPECT_EQ(typed::unsaved_keys().get(), (std::vector<std::string>{"games.sounds", "games.vibrations"}));
        EXPECT_TRUE(kSounds.signal().get() == false);  // the app goes on with the new value

        std::vector<std::string> lines = take_warnings();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0],
                  "qel-part-preferences: the store refused to write `games.sounds`; the value will not survive a "
                  "relaunch");

        backend->refuse = false;
        kSounds.set(false);
        settle();
        EXPECT_EQ(typed::unsaved_keys().get(), std::vector<std::string>{"games.vibrations"});
        EXPECT_TRUE(typed::reset("games.vibrations"));
        EXPECT_TRUE(typed::unsaved_keys().get().empty());
        EXPECT_EQ(backend->values, (std::map<std::string, std::string>{{"games.sounds", "false"}}));
    });
}

TEST_F(Typed, AnUnwritableStoreFileKeepsTheValueForTheRun) {
    std::filesystem::create_directory(dir_.path() / "typed.store");  // the store cannot be read or replaced
    take_warnings();
    on_fresh_thread([&] {
        kSounds.set(false);
        settle();
        EXPECT_FALSE(kSounds.signal().get());
        EXPECT_EQ(typed::unsaved_keys().get(), std::vector<std::string>{"games.sounds"});
        // Back to the default: the store answers the removal it could not write as done for the
        // run, yet the key stays unsaved, since the file still holds the earlier value.
        kSounds.set(true);
        settle();
        EXPECT_EQ(typed::unsaved_keys().get(), std::vector<std::string>{"games.sounds"});
    });
    std::vector<std::string> lines = take_warnings();
    EXPECT_EQ(test::count_containing(lines, "the store refused to write `games.sounds`"), 2u);
    EXPECT_EQ(test::count_containing(lines, "was not written: it cannot be read (it is a directory)"), 2u);
    EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "typed.store"));
}

// A change made while the store could not be read gives way to the value the file holds once it
// reads again: the key is listed as unsaved, and the preference shows the file's value without
// writing it back. What the player sets after that is written.
TEST_F(Typed, AChangeThatGivesWayToTheFileShowsTheFilesValue) {
    const std::filesystem::path store = dir_.path() / "typed.store";
    test::write_bytes(store, "qel.appearance=dark\n");
    file::set_read_fault(EACCES);
    take_warnings();
    on_fresh_thread([&] {
        EXPECT_EQ(kAppearance.signal().get(), Appearance::System) << "the file's value unseen";
        kAppearance.set(Appearance::Light);
        settle();
        EXPECT_EQ(typed::unsaved_keys().get(), std::vector<std::string>{"qel.appearance"});

        file::set_read_fault(0);
        struct stat before {};
        ASSERT_EQ(::stat(store.c_str(), &before), 0);
        settle();
        EXPECT_EQ(kAppearance.signal().get(), Appearance::Dark);
        EXPECT_EQ(typed::unsaved_keys().get(), std::vector<std::string>{"qel.appearance"});
        settle();
        struct stat after {};
        ASSERT_EQ(::stat(store.c_str(), &after), 0);
        EXPECT_EQ(before.st_ino, after.st_ino) << "the file's value was written back";
        EXPECT_EQ(store_bytes(), "qel.appearance=dark\n");

        kAppearance.set(Appearance::Light);
        settle();
        EXPECT_EQ(store_bytes(), "qel.appearance=light\n");
        EXPECT_TRUE(typed::unsaved_keys().get().empty());
    });
    file::set_read_fault(0);
    EXPECT_EQ(test::count_containing(take_warnings(), "the file's values stand"), 1u);
}

}  // namespace
}  // namespace qel_part_preferences
