// A save that does not read, met while the store's file cannot be read (a folder in its place): the
// text cannot be moved aside then, and the game plays a fresh match. What the store promises holds
// for both: once the file reads again, the old text is kept and the match played is written, or
// gives way whole to another save the file comes back with.

#include "gamekit/documents.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "gamekit/settings.hpp"
#include "gamekit_testing/store.hpp"
#include "qel_part_preferences/file.hpp"

namespace gamekit {
namespace {

namespace prefs = qel_part_preferences;

std::string whole_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Waits for `done` up to `limit` on the monotonic clock.
template <class Done>
bool wait_until(Done done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class UnreadableSaveInAnOutage : public test::OwnStore {
protected:
    // The store holds a settings text cut short, read by this process; then a folder takes the
    // file's place.
    // Written through the store, whose writer thread has then started and finished a write: a
    // child forked while a thread is still starting may inherit the sanitizers' locks held.
    void start_outage() {
        ASSERT_TRUE(prefs::set("other", "kept"));
        ASSERT_TRUE(prefs::set("save.mazes.settings", kTruncated));
        ASSERT_TRUE(prefs::flush());
        ASSERT_EQ(prefs::get("save.mazes.settings"), kTruncated);
        std::filesystem::rename(file_, away_);
        std::filesystem::create_directory(file_);
    }
    void end_outage() {
        std::filesystem::remove(file_);
        std::filesystem::rename(away_, file_);
    }
    prefs::file::Store on_disk() const { return prefs::file::parse(whole_file(file_)); }
    std::string aside(const char* suffix) const { return file_.string() + suffix; }

    static constexpr const char* kTruncated = R"({"sounds":true,"vibrat)";
    const std::filesystem::path file_ = dir_.path() / "gamekit.store";
    const std::filesystem::path away_ = dir_.path() / "gamekit.away";
};

// The match played (here, settings changed) is written once the file reads again, with the old text
// kept as ".unreadable", whatever comes next: the program left idle (and then killed), or ended.
// Nothing of it waits on a later save of the key, which may never come.
TEST_F(UnreadableSaveInAnOutage, AMatchPlayedMeanwhileIsWrittenOnceTheStoreCanWithTheOldTextKept) {
    const GameSettings played{.sounds = false, .vibrations = true};
    for (const bool ending : {false, true}) {
        const char* name = ending ? "the program ends" : "left idle, then killed";
        start_outage();
        int told[2];
        ASSERT_EQ(::pipe(told), 0);
        prefs::flush();
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(60);
            if (load<GameSettings>("mazes.settings")) ::_exit(10);
            if (!store("mazes.settings", played)) ::_exit(11);
            // The screen closes: the file has not taken its save.
            if (prefs::flush()) ::_exit(12);
            end_outage();
            if (ending) ::_exit(prefs::flush_for_exit() ? 0 : 13);
            (void)!::write(told[1], "x", 1);
            for (;;) ::pause();
        }
        ::close(told[1]);
        bool killed = false;
        if (!ending) {
            char byte = 0;
            EXPECT_EQ(::read(told[0], &byte, 1), 1) << name;
            EXPECT_TRUE(wait_until([&] { return on_disk().contains("save.mazes.settings.unreadable"); },
                                   std::chrono::seconds(10)))
                << name;
            ::kill(child, SIGKILL);
            killed = true;
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child) << name;
        if (std::filesystem::is_directory(file_)) end_outage();
        ::close(told[0]);
        if (killed) {
            EXPECT_TRUE(WIFSIGNALED(status)) << name << ": " << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << ": " << status;
        }
        EXPECT_EQ(on_disk(), (prefs::file::Store{{"other", "kept"},
                                                 {"save.mazes.settings", *qel_json::write(played)},
                                                 {"save.mazes.settings.unreadable", kTruncated}}))
            << name;
        std::filesystem::remove(file_);
    }
}

// The file comes back holding a save that reads (the player's real one, put back): the fresh
// match gives way to it whole, at every save, and is kept beside the store; the old text is kept.
// The log never says the text was set aside, since it was not moved.
TEST_F(UnreadableSaveInAnOutage, AFreshMatchGivesWayToAReadableSaveTheFileComesBackWith) {
    const std::string real = *qel_json::write(GameSettings{.sounds = true, .vibrations = false});
    const std::string fresh = *qel_json::write(GameSettings{});
    start_outage();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(load<GameSettings>("mazes.settings"), std::nullopt);
    (void)store("mazes.settings", GameSettings{});
    EXPECT_FALSE(prefs::flush());
    {
        std::ofstream out(away_, std::ios::binary | std::ios::trunc);
        out << "other=kept\nsave.mazes.settings=" << real << "\n";
    }
    end_outage();
    // The screen saves again as it closes, from what it knew.
    (void)store("mazes.settings", GameSettings{});
    EXPECT_FALSE(prefs::flush());
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(on_disk().at("save.mazes.settings"), real);
    EXPECT_EQ(on_disk().at("other"), "kept");
    EXPECT_EQ(on_disk().at("save.mazes.settings.unreadable"), kTruncated);
    EXPECT_EQ(prefs::file::parse(whole_file(aside(".unmerged"))).at("save.mazes.settings"), fresh);
    EXPECT_EQ(messages.find("gamekit: set aside unreadable save"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("gamekit: setting aside unreadable save"), std::string::npos) << messages;
    EXPECT_NE(messages.find("gamekit: cannot set aside unreadable save mazes.settings"), std::string::npos) << messages;
    EXPECT_EQ(load<GameSettings>("mazes.settings"), (GameSettings{.sounds = true, .vibrations = false}));
}

}  // namespace
}  // namespace gamekit
