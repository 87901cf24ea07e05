#include "gamekit/documents.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gamekit/settings.hpp"
#include "qel/log.hpp"
#include "qel/testing/capture_logger.hpp"
#include "qel_core/environment/lifecycle.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "gamekit_testing/store.hpp"

namespace gamekit {
namespace {

namespace prefs = qel_part_preferences;
namespace lifecycle = qel_core::lifecycle;
using Strings = std::vector<std::string>;

constexpr auto kWillResignActive = lifecycle::Phase::WillResignActive;

using Documents = test::OwnStore;

// Runs `body` and gives what it wrote to standard error.
template <class Body>
std::string stderr_of(Body&& body) {
    ::testing::internal::CaptureStderr();
    body();
    return ::testing::internal::GetCapturedStderr();
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Hook recorder(Strings& log, std::string entry) {
    return std::make_shared<const std::function<void()>>([&log, entry] { log.push_back(entry); });
}

TEST_F(Documents, StoredDocumentsLoadBackFromTheStoreFile) {
    EXPECT_EQ(save_key("mazes.v1"), "save.mazes.v1");

    GameSettings settings{.sounds = false, .vibrations = true, .instructions_shown = true};
    store("mazes.settings", settings);
    store("tiles.best", 2048);
    std::vector<Vec2> path = {{0.1, -2.0}, {1e300, -0.0}};
    store("pool.v1", path);

    EXPECT_EQ(prefs::get("save.mazes.settings"), R"({"sounds":false,"vibrations":true,"instructions_shown":true})");
    EXPECT_EQ(prefs::get("save.tiles.best"), "2048");
    EXPECT_EQ(prefs::get("save.pool.v1"), R"([{"x":0.1,"y":-2.0},{"x":1e+300,"y":-0.0}])");

    std::string messages = stderr_of([&] {
        EXPECT_EQ(load<GameSettings>("mazes.settings"), settings);
        EXPECT_EQ(load<int>("tiles.best"), 2048);
        EXPECT_EQ(load<std::vector<Vec2>>("pool.v1"), path);
        EXPECT_EQ(load<GameSettings>("stacks.settings"), std::nullopt);
    });
    EXPECT_EQ(messages, "");

    remove_save("tiles.best");
    remove_save("tiles.best");
    EXPECT_FALSE(prefs::contains("save.tiles.best"));
    EXPECT_TRUE(prefs::contains("save.mazes.settings"));
}

TEST_F(Documents, LenientTextsLoad) {
    const Strings texts = {
        "{\"vibrations\":false,\"instructions_shown\":true}  \n\r\t",
        R"({"instructions_shown":true,"unknown":{"a":[1,2.5,null]},"vibrations":false,"sounds":true})",
        "\n{ \"vibrations\" : false ,\n  \"instructions_shown\" : true }",
        // The switches in order, and a member nothing reads whose names repeat inside it.
        "[true,false,true]",
        R"({"comment":{"a":1,"a":2},"sounds":true,"vibrations":false,"instructions_shown":true})",
    };
    for (const std::string& text : texts) {
        prefs::set("save.mazes.settings", text);
        EXPECT_EQ(load<GameSettings>("mazes.settings"),
                  (GameSettings{.sounds = true, .vibrations = false, .instructions_shown = true}))
            << text;
    }
}

TEST_F(Documents, AnUnreadableDocumentIsReportedAndSetAsideAndNothingElseIsLost) {
    struct Case {
        std::string text;
        std::string description;
    };
    const std::vector<Case> cases = {
        {R"({"vibrations":true,"instructions_shown":false}x)",
         "unexpected text after the JSON value at line 1, column 47"},
        {R"({"sounds":true,"vibrations":true})", "missing member \"instructions_shown\" at line 1, column 1"},
        {R"({"vibrations":true,"vibrations":false,"instructions_shown":false})",
         "member \"vibrations\" appears twice at line 1, column 20"},
        {R"({"vibrations":1,"instructions_shown":false})", "expected a boolean, found an integer at line 1, column 15"},
        {"sounds=on", "unexpected character 's' at line 1, column 1"},
        {"", "unexpected end of text at line 1, column 1"},
    };
    // An unreadable copy from an earlier load is replaced by the newer one.
    prefs::set("save.mazes.settings.unreadable", "older");
    for (const Case& c : cases) {
        prefs::set("save.mazes.v1", R"({"board":[1,2,3]})");
        prefs::set("games.sounds", "false");
        prefs::set("save.mazes.settings", c.text);

        std::string messages = stderr_of([] { EXPECT_EQ(load<GameSettings>("mazes.settings"), std::nullopt); });
        EXPECT_EQ(messages,
                  "gamekit: setting aside unreadable save mazes.settings as save.mazes.settings.unreadable: " +
                      c.description + "\n")
            << c.text;
        EXPECT_FALSE(prefs::contains("save.mazes.settings")) << c.text;
        EXPECT_EQ(prefs::get("save.mazes.settings.unreadable"), c.text);
        EXPECT_EQ(prefs::get("save.mazes.v1"), R"({"board":[1,2,3]})");
        EXPECT_EQ(prefs::get("games.sounds"), "false");

        // The next load finds nothing and says nothing; the next store writes a fresh document
        // beside the copy.
        messages = stderr_of([] { EXPECT_EQ(load<GameSettings>("mazes.settings"), std::nullopt); });
        EXPECT_EQ(messages, "");
        store("mazes.settings", GameSettings{});
        EXPECT_EQ(load<GameSettings>("mazes.settings"), GameSettings{});
        EXPECT_EQ(prefs::get("save.mazes.settings.unreadable"), c.text);
        prefs::remove("save.mazes.settings");
    }
}

// Setting an unreadable save aside in a store near its cap: the copy alone would pass the cap, the
// copy with the removal of the original does not, and the two land together; with no room even
// for that, neither lands and the original stays where it was.
TEST_F(Documents, AnUnreadableSaveSetAsideNearTheCapLandsWholeOrNotAtAll) {
    const std::filesystem::path file = dir_.path() / "gamekit.store";
    const std::string text(4000, 'x');
    const std::string original = "save.mazes.settings=" + text + "\n";
    struct Case {
        const char* name;
        std::size_t room;
        bool moved;
    };
    // The move adds the 11 bytes of ".unreadable"; the copy alone adds 4,032.
    const std::vector<Case> cases = {{"room for the move", 100, true}, {"no room for it", 5, false}};
    for (const Case& c : cases) {
        prefs::flush();
        const std::string filler(prefs::file::kMaxStoreBytes - c.room - 8 - original.size(), 'f');
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << "filler=" << filler << "\n" << original;
        }
        std::string messages = stderr_of([] { EXPECT_EQ(load<GameSettings>("mazes.settings"), std::nullopt); });
        EXPECT_NE(messages.find("setting aside unreadable save mazes.settings"), std::string::npos) << c.name;
        // A move the store refuses for good is not in the file, and the flush says so.
        EXPECT_EQ(prefs::flush(), c.moved) << c.name;
        std::string bytes(std::filesystem::file_size(file), '\0');
        std::ifstream(file, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        const prefs::file::Store on_disk = prefs::file::parse(bytes);
        EXPECT_EQ(on_disk.size(), 2u) << c.name;
        EXPECT_EQ(on_disk.contains("filler"), true) << c.name;
        const char* kept_under = c.moved ? "save.mazes.settings.unreadable" : "save.mazes.settings";
        EXPECT_TRUE(on_disk.contains(kept_under) && on_disk.at(kept_under) == text) << c.name;
        EXPECT_EQ(prefs::get(kept_under), text) << c.name;
        EXPECT_EQ(prefs::contains(c.moved ? "save.mazes.settings" : "save.mazes.settings.unreadable"), false) << c.name;
    }
}

TEST_F(Documents, ADocumentThatCannotBeWrittenLeavesTheEarlierTextInPlace) {
    store("impostor.v2", std::vector<std::string>{"alice", "bob"});
    std::string messages = stderr_of([] { store("impostor.v2", std::vector<std::string>{"al\xffice"}); });
    EXPECT_EQ(messages,
              "gamekit: failed to serialize save impostor.v2: a string holds invalid UTF-8 (byte 0xff at offset 2)\n");
    EXPECT_EQ(load<std::vector<std::string>>("impostor.v2"), (Strings{"alice", "bob"}));
}

// Stored for the writer to write as JSON: the same text as a store at once, written off the caller's
// thread; a document that cannot be written is reported when the writer comes to it, and leaves the
// earlier text in memory and in the file.
TEST_F(Documents, ADocumentStoredLaterIsWrittenAsTheSameTextOrLeavesTheEarlierOne) {
    std::vector<Vec2> path = {{0.1, -2.0}, {1e300, -0.0}};
    ASSERT_TRUE(store_later("pool.v1", path));
    path.clear();  // the document was taken as it stood
    ASSERT_TRUE(prefs::flush());
    EXPECT_EQ(prefs::get("save.pool.v1"), R"([{"x":0.1,"y":-2.0},{"x":1e+300,"y":-0.0}])");

    ASSERT_TRUE(store_later("impostor.v2", Strings{"alice", "bob"}));
    ASSERT_TRUE(prefs::flush());
    std::string messages = stderr_of([] {
        ASSERT_TRUE(store_later("impostor.v2", Strings{"al\xffice"}));
        EXPECT_TRUE(prefs::flush());
    });
    EXPECT_EQ(messages,
              "gamekit: failed to serialize save impostor.v2: a string holds invalid UTF-8 (byte 0xff at offset 2)\n");
    EXPECT_EQ(load<Strings>("impostor.v2"), (Strings{"alice", "bob"}));
    EXPECT_NE(read_file(*prefs::file::store_path()).find(R"(save.impostor.v2=["alice","bob"])"), std::string::npos);
}

// What a game screen registers while it is built, with a log of every hook call.
struct OpenGame {
    explicit OpenGame(Strings& log, std::string key = "mazes.v1") : log(log), key(std::move(key)) {}

    void register_all(int tag = 1) {
        std::string suffix = tag == 1 ? "" : " " + std::to_string(tag);
        register_save_hook(key, state, [this, suffix](const int& moves) {
            log.push_back("save" + suffix);
            return Vec2{static_cast<double>(moves), 0};
        });
        register_reset_hook(key, recorder(log, "reset" + suffix));
        register_pause_hook(key, recorder(log, "pause" + suffix));
    }

    Strings& log;
    std::string key;
    std::shared_ptr<int> state = std::make_shared<int>(3);
};

TEST_F(Documents, ClosingTheScreenSavesOnceAndLeavesNoHookBehind) {
    qel_test::on_fresh_thread([] {
        Strings log;
        OpenGame game(log);
        qel_reactive::OwnerKey screen = qel_reactive::create_child_owner();
        qel_reactive::with_owner(screen, [&] { game.register_all(); });
        EXPECT_TRUE(log.empty());

        *game.state = 7;
        qel_reactive::dispose_owner(screen);
        EXPECT_EQ(log, Strings{"save"});
        EXPECT_EQ(load<Vec2>("mazes.v1"), (Vec2{7, 0}));

        EXPECT_FALSE(notify_reset("mazes.v1"));
        EXPECT_EQ(find_reset_hook("mazes.v1"), nullptr);
        lifecycle::emit(kWillResignActive);
        EXPECT_EQ(log, Strings{"save"});
    });
}

TEST_F(Documents, RegisteringAKeyAgainReplacesItsHook) {
    qel_test::on_fresh_thread([] {
        Strings log;
        OpenGame game(log);
        game.register_all(1);
        game.register_all(2);
        lifecycle::emit(kWillResignActive);
        EXPECT_EQ(log, (Strings{"pause 2", "save 2"}));
        log.clear();
        EXPECT_TRUE(notify_reset("mazes.v1"));
        EXPECT_EQ(log, Strings{"reset 2"});
    });
}

// The next screen of a game is built before the old one's scope is disposed: the old scope's end
// saves the old game once but leaves the new screen's hooks in place.
TEST_F(Documents, ClosingAnOlderScreenLeavesTheNewerScreensHooks) {
    qel_test::on_fresh_thread([] {
        Strings log;
        OpenGame old_game(log);
        OpenGame new_game(log);
        *new_game.state = 9;
        qel_reactive::OwnerKey old_screen = qel_reactive::create_child_owner();
        qel_reactive::OwnerKey new_screen = qel_reactive::create_child_owner();
        qel_reactive::with_owner(old_screen, [&] { old_game.register_all(1); });
        qel_reactive::with_owner(new_screen, [&] { new_game.register_all(2); });

        qel_reactive::dispose_owner(old_screen);
        EXPECT_EQ(log, Strings{"save"});
        log.clear();

        lifecycle::emit(kWillResignActive);
        EXPECT_EQ(log, (Strings{"pause 2", "save 2"}));
        EXPECT_EQ(load<Vec2>("mazes.v1"), (Vec2{9, 0}));
        log.clear();
        EXPECT_TRUE(notify_reset("mazes.v1"));
        EXPECT_EQ(log, Strings{"reset 2"});
        log.clear();

        qel_reactive::dispose_owner(new_screen);
        EXPECT_EQ(log, Strings{"save 2"});
        EXPECT_EQ(find_reset_hook("mazes.v1"), nullptr);
        log.clear();
        lifecycle::emit(kWillResignActive);
        EXPECT_TRUE(log.empty());
    });
}

// A registration on a disposed scope would never be removed and could later write an old game over
// a newer save: it is refused with a warning and leaves no entry.
TEST_F(Documents, RegisteringOnADisposedScopeIsRefused) {
    auto* logs = qel::testing::CaptureLogger::install();
    ASSERT_NE(logs, nullptr);
    qel_test::on_fresh_thread([logs] {
        Strings log;
        OpenGame game(log);
        *game.state = 1;
        qel_reactive::OwnerKey screen = qel_reactive::create_child_owner();
        qel_reactive::dispose_owner(screen);
        store("mazes.v1", Vec2{8, 0});

        logs->clear();
        qel_reactive::with_owner(screen, [&] { game.register_all(); });
        EXPECT_EQ(logs->count(qel::log::Level::Warn, "hook for mazes.v1 not registered"), 3u);

        EXPECT_FALSE(notify_reset("mazes.v1"));
        lifecycle::emit(kWillResignActive);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(load<Vec2>("mazes.v1"), (Vec2{8, 0}));

        // A live scope registers as before.
        qel_reactive::OwnerKey next = qel_reactive::create_child_owner();
        qel_reactive::with_owner(next, [&] { game.register_all(); });
        EXPECT_TRUE(notify_reset("mazes.v1"));
        EXPECT_EQ(log, Strings{"reset"});
        qel_reactive::dispose_owner(next);
    });
}

TEST_F(Documents, NotifyResetRunsTheOpenGamesHookOnce) {
    qel_test::on_fresh_thread([] {
        EXPECT_FALSE(notify_reset("mazes.records"));

        Strings log;
        // The hook runs with the registry released: it may replace itself.
        register_reset_hook("mazes.records", std::make_shared<const std::function<void()>>([&log] {
                                log.push_back("reset");
                                register_reset_hook("mazes.records", recorder(log, "replacement"));
                            }));
        EXPECT_TRUE(notify_reset("mazes.records"));
        EXPECT_EQ(log, Strings{"reset"});
        EXPECT_TRUE(notify_reset("mazes.records"));
        EXPECT_EQ(log, (Strings{"reset", "replacement"}));
        EXPECT_FALSE(notify_reset("mazes.v1"));
    });
}

TEST_F(Documents, LosingTheFocusPausesEveryOpenGameBeforeSavingAny) {
    qel_test::on_fresh_thread([] {
        Strings log;
        OpenGame mazes(log, "mazes.v1");
        OpenGame stacks(log, "stacks.v2");
        mazes.register_all();
        stacks.register_all(2);
        mazes.register_all();

        // Many registrations, one subscription, and none for the phases this backend never sends.
        EXPECT_EQ(lifecycle::handlers_for(kWillResignActive).size(), 1u);
        EXPECT_EQ(lifecycle::handlers_for(lifecycle::Phase::WillTerminate).size(), 1u);
        EXPECT_TRUE(lifecycle::handlers_for(lifecycle::Phase::DidEnterBackground).empty());

        lifecycle::emit(kWillResignActive);
        ASSERT_EQ(log.size(), 4u);
        EXPECT_EQ(Strings(log.begin(), log.begin() + 2), (Strings{"pause", "pause 2"}));
        EXPECT_EQ(Strings(log.begin() + 2, log.end()), (Strings{"save", "save 2"}));
        EXPECT_EQ(load<Vec2>("stacks.v2"), (Vec2{3, 0}));
    });
}

// Clearing a game's records while the game is closed, and while it is open.
TEST_F(Documents, ClearingRecordsLeavesAnOpenGameToItsOwnSave) {
    qel_test::on_fresh_thread([] {
        auto reset_records = [] {
            remove_save("tiles.best");
            if (!notify_reset("tiles.v1")) {
                if (auto saved = load<Vec2>("tiles.v1")) {
                    saved->y = 0;
                    store("tiles.v1", *saved);
                }
            }
        };
        store("tiles.best", 4096);
        store("tiles.v1", Vec2{5, 4096});
        reset_records();
        EXPECT_EQ(load<Vec2>("tiles.v1"), (Vec2{5, 0}));
        EXPECT_EQ(load<int>("tiles.best"), std::nullopt);

        Strings log;
        store("tiles.v1", Vec2{5, 4096});
        register_reset_hook("tiles.v1", recorder(log, "reset"));
        reset_records();
        EXPECT_EQ(log, Strings{"reset"});
        EXPECT_EQ(load<Vec2>("tiles.v1"), (Vec2{5, 4096}));
    });
}

// A reset reports success only when no stored copy of the records is left.
TEST_F(Documents, ResettingRecordsReportsWhetherTheStoreLetThemGo) {
    qel_test::on_fresh_thread([this] {
        const gamekit::Documents game = gamekit::Documents::of("tiles", {.records = "best"});
        auto clear_best = [](Vec2& saved) { saved.y = 0; };

        store("tiles.best", 4096);
        store("tiles.v1", Vec2{5, 4096});
        EXPECT_TRUE((game.reset_records<Vec2>(clear_best)));
        EXPECT_EQ(load<int>("tiles.best"), std::nullopt);
        EXPECT_EQ(load<Vec2>("tiles.v1"), (Vec2{5, 0}));
        EXPECT_TRUE(game.reset_records().cleared) << "nothing stored is no failure";

        // A store that cannot be rewritten (its lock cannot be taken) keeps the records in its file:
        // the reset says so rather than claiming success, however often it is asked. The run goes
        // on without them, and the next write that succeeds clears them from the file as well.
        store("tiles.best", 2048);
        store("tiles.v1", Vec2{5, 2048});
        const std::filesystem::path file = dir_.path() / (std::string(app_id_) + ".store");
        const std::filesystem::path lock = dir_.path() / (std::string(app_id_) + ".store.lock");
        // The store's writer is done with the lock file before it is taken away.
        qel_part_preferences::flush();
        std::filesystem::remove(lock);
        std::filesystem::create_directory(lock);
        EXPECT_FALSE((game.reset_records<Vec2>(clear_best)));
        EXPECT_FALSE(game.reset_records().cleared);
        EXPECT_FALSE(game.reset_records().cleared);
        EXPECT_EQ(load<int>("tiles.best"), std::nullopt);
        EXPECT_EQ(load<Vec2>("tiles.v1"), (Vec2{5, 0}));
        EXPECT_NE(read_file(file).find("save.tiles.best=2048\n"), std::string::npos);

        std::filesystem::remove(lock);
        store("tiles.settings", GameSettings{});
        qel_part_preferences::flush();
        EXPECT_EQ(read_file(file).find("save.tiles.best="), std::string::npos);
        EXPECT_NE(read_file(file).find(R"(save.tiles.v1={"x":5.0,"y":0.0})"), std::string::npos);
        EXPECT_TRUE(game.reset_records().cleared);
    });
}

}  // namespace
}  // namespace gamekit
