// The Impostor page on the recording tree: the card it opens on, a hold on the reveal card counted
// by frames, passing the device, the pause hook and the stored match, the settings card's switches
// and player count, and a round that cannot be set up.

#include "impostor/screen.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gamekit/documents.hpp"
#include "gamekit/sound.hpp"
#include "gamekit_testing/page.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "impostor/documents.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_pieces/picker.hpp"
#include "qel_test/fresh_thread.hpp"

namespace impostor {
namespace {

using qel_test::on_fresh_thread;
using Strings = std::vector<std::string>;

const std::vector<std::string_view> kKnownSounds = gamekit::test::known_sounds(std::array<std::string_view, 0>{});
Strings sounds_played() { return gamekit::test::sounds_played(kKnownSounds); }

// The game's store, and resources holding an English list of two categories and a Spanish one of
// two others; the other languages have no list.
class ImpostorPage : public gamekit::test::ScreenTest {
protected:
    ImpostorPage() : ScreenTest("impostor", kKnownSounds) {}
    void SetUp() override {
        ScreenTest::SetUp();
        std::filesystem::create_directories(assets_.path() / "impostor");
        std::ofstream(assets_.path() / "impostor" / "english.json")
            << R"([{"id":1,"title":"Fruit","words":["Apple","Pear"]},{"id":2,"title":"Tools","words":["Saw"]}])";
        std::ofstream(assets_.path() / "impostor" / "spanish.json")
            << R"([{"id":3,"title":"Frutas","words":["Pera"]},{"id":5,"title":"Casa","words":["Mesa"]}])";
        env_.set("QEL_ASSET_ROOT", assets_.path().string());
    }
    qel::testing::TempDir assets_;
};

struct Page : gamekit::test::PageDriver {
    explicit Page(std::uint64_t players = 1) : PageDriver([players] { return open_screen(players); }) {
        if (shows("impostor_reveal")) resize_canvas("impostor_reveal", 300, 400);
    }
    std::string card() const {
        return first_shown({"impostor_help_done", "impostor_resume", "impostor_settings_done"});
    }
    void touch(qel_core::event::TouchPhase phase) {
        tree.dispatch(must("impostor_reveal"),
                      {qel_core::EventKind::Touches, qel_core::event::Touches{{{1, 150, 200, phase}}}});
        qel_reactive::flush_now();
    }
    void frames_of(int count, double seconds) {
        for (int i = 0; i < count; ++i) {
            now += seconds;
            tree.frame(now);
            qel_reactive::flush_now();
        }
    }
    // Whether the button carrying `id` takes presses now.
    bool enabled(std::string_view id) const {
        for (qel_core::NodeId node : all_nodes(must(id))) {
            const auto* props = tree.props_as<qel_pieces::leaves::ButtonProps>(node);
            if (props == nullptr) continue;
            bool on = props->enabled;
            for (const qel_core::AnyValue& update : tree.at(node).updates) {
                const auto* change = update.get_if<qel_pieces::leaves::ButtonUpdate>();
                if (change == nullptr) continue;
                if (const auto* e = std::get_if<qel_pieces::leaves::ButtonUpdate::Enabled>(&change->change)) {
                    on = e->enabled;
                }
            }
            return on;
        }
        ADD_FAILURE() << id << " is no button";
        return false;
    }
    std::vector<qel_core::NodeId> of_kind(const char* kind) const {
        std::vector<qel_core::NodeId> found;
        for (qel_core::NodeId node : all_nodes(root)) {
            if (tree.at(node).kind == kind) found.push_back(node);
        }
        return found;
    }
    void choose(std::size_t picker, std::uint64_t index) {
        tree.dispatch(of_kind("qel.picker").at(picker), {qel_core::EventKind::SelectionChanged, index});
        qel_reactive::flush_now();
    }
    void switch_to(std::size_t toggle, bool on) {
        tree.dispatch(of_kind("qel.toggle").at(toggle), {qel_core::EventKind::SwitchFlipped, on});
        qel_reactive::flush_now();
    }
    double now = 0;
};

TEST_F(ImpostorPage, TheFirstOpeningShowsTheRulesOverTheFirstRound) {
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "impostor_help_done");
        EXPECT_TRUE(gamekit::load<gamekit::GameSettings>(kFeedbackKey)->instructions_shown);
        page.press("impostor_help_done");
        EXPECT_EQ(page.card(), "none");
        EXPECT_TRUE(page.has_text("impostor_next", "Done"));
        EXPECT_EQ(page.hint_of("impostor_reveal"), "The word for Player 1");
        EXPECT_TRUE(sounds_played().empty());
    });
}

TEST_F(ImpostorPage, HoldingCountsFramesAndDoneWaitsForTheRelease) {
    on_fresh_thread([] {
        gamekit::store(kFeedbackKey, gamekit::test::kInstructionsSeen);
        Page page;
        ASSERT_EQ(page.card(), "none");
        page.frames_of(1, 0);
        page.touch(qel_core::event::TouchPhase::Began);
        page.frames_of(2, 0.1);
        EXPECT_FALSE(page.enabled("impostor_next"));
        EXPECT_TRUE(sounds_played().empty()) << "not yet seen";
        page.frames_of(1, 0.1);
        EXPECT_EQ(sounds_played(), Strings{"sounds/shared/tap.wav"}) << "seen after a quarter second";
        EXPECT_FALSE(page.enabled("impostor_next")) << "still held";
        // While held the card's hint is what it shows: the word, or the impostor's line.
        const std::string held = page.hint_of("impostor_reveal");
        EXPECT_FALSE(held.empty());
        EXPECT_NE(held, "The word for Player 1");
        page.touch(qel_core::event::TouchPhase::Ended);
        EXPECT_TRUE(page.enabled("impostor_next"));
        EXPECT_EQ(page.hint_of("impostor_reveal"), "The word for Player 1") << "covered again once let go";
        page.press("impostor_next");
        EXPECT_EQ(page.hint_of("impostor_reveal"), "The word for Player 2");
        EXPECT_FALSE(page.enabled("impostor_next"));
    });
}

TEST_F(ImpostorPage, LeavingPausesAndStoresTheMatchWithTheCardCovered) {
    on_fresh_thread([] {
        gamekit::store(kFeedbackKey, gamekit::test::kInstructionsSeen);
        {
            Page page;
            page.frames_of(1, 0);
            page.touch(qel_core::event::TouchPhase::Began);
            page.frames_of(3, 0.1);
            gamekit::suspend_open_games();
            qel_reactive::flush_now();
            EXPECT_EQ(page.card(), "impostor_resume");
            std::optional<Game> stored = gamekit::load<Game>(kSaveKey);
            ASSERT_TRUE(stored);
            EXPECT_TRUE(stored->seen);
            EXPECT_FALSE(stored->holding);
            page.close();
        }
        Page again;
        EXPECT_EQ(again.card(), "impostor_resume");
        again.press("impostor_resume");
        EXPECT_TRUE(again.enabled("impostor_next")) << "the same turn, seen and let go";
    });
}

TEST_F(ImpostorPage, TheSettingsCardStoresItsChoicesAndKeepsOneCategory) {
    on_fresh_thread([] {
        gamekit::store(kFeedbackKey, gamekit::test::kInstructionsSeen);
        gamekit::store(kSettingsKey, Settings{.roles = 1, .hint = false, .enabled = {2}, .language = 0});
        Page page(4);
        page.press("impostor_pause");
        page.press("impostor_settings");
        ASSERT_EQ(page.card(), "impostor_settings_done");
        // Sounds, vibrations, hint, then one switch per English category.
        ASSERT_EQ(page.of_kind("qel.toggle").size(), 5u);
        page.switch_to(4, false);
        EXPECT_EQ(gamekit::load<Settings>(kSettingsKey)->enabled, std::vector<std::uint64_t>{2})
            << "the last one stays";
        page.switch_to(3, true);
        EXPECT_EQ(gamekit::load<Settings>(kSettingsKey)->enabled, (std::vector<std::uint64_t>{2, 1}));
        page.choose(0, 1);
        EXPECT_EQ(gamekit::load<Settings>(kSettingsKey)->roles, 2u);
        // Spanish: its own two categories, none of them enabled.
        page.choose(1, 1);
        EXPECT_EQ(gamekit::load<Settings>(kSettingsKey)->language, 1u);
        EXPECT_TRUE(page.has_text("impostor_settings_done", "Done"));

        // Five players: a new round at once (from the Spanish list, where nothing is enabled, so the
        // round stays), the new player unnamed with no points.
        page.choose(2, 2);
        page.press("impostor_settings_done");
        page.press("impostor_resume");
        gamekit::suspend_open_games();
        qel_reactive::flush_now();
        Game stored = gamekit::load<Game>(kSaveKey).value();
        EXPECT_EQ(stored.count, 5u);
        EXPECT_EQ(stored.names.size(), 5u);
        EXPECT_EQ(stored.scores, (std::vector<std::uint32_t>{0, 0, 0, 0, 0}));
        EXPECT_EQ(stored.round, 1u);
    });
}

TEST_F(ImpostorPage, ANameFieldTakesThirtyTwoCharacters) {
    on_fresh_thread([] {
        gamekit::store(kFeedbackKey, gamekit::test::kInstructionsSeen);
        Page page(3);
        page.press("impostor_pause");
        page.press("impostor_settings");
        std::vector<qel_core::NodeId> fields = page.of_kind("qel.text_field");
        ASSERT_EQ(fields.size(), 3u);
        ASSERT_TRUE(page.tree.at(fields[1]).text_field_options);
        EXPECT_EQ(page.tree.at(fields[1]).text_field_options->max_length, std::optional<std::uint32_t>(kLongestName));
        // A paste of 100000 characters reaches the match cut.
        page.tree.dispatch(fields[1], {qel_core::EventKind::TextChanged, std::string(100000, 'z')});
        qel_reactive::flush_now();
        page.press("impostor_settings_done");
        page.press("impostor_resume");
        gamekit::suspend_open_games();
        qel_reactive::flush_now();
        EXPECT_EQ(gamekit::load<Game>(kSaveKey).value().names.at(1), std::string(32, 'z'));
    });
}

TEST_F(ImpostorPage, WithoutAListNothingIsPlayableAndNextRoundIsSilent) {
    on_fresh_thread([] {
        gamekit::store(kFeedbackKey, gamekit::test::kInstructionsSeen);
        gamekit::store(kSettingsKey, Settings{.roles = 1, .hint = false, .enabled = {1}, .language = 3});
        Page page;
        page.frames_of(1, 0);
        page.touch(qel_core::event::TouchPhase::Began);
        page.frames_of(4, 0.1);
        page.touch(qel_core::event::TouchPhase::Ended);
        EXPECT_FALSE(page.enabled("impostor_next")) << "no round: no hold";
        page.press("impostor_pause");
        page.press("impostor_restart");
        EXPECT_EQ(page.card(), "none");
        EXPECT_TRUE(sounds_played().empty());
    });
}

// Once every player has seen the card and the discussion is over, each vote card is announced as
// the button it acts as.
TEST_F(ImpostorPage, TheVoteCardsAreButtons) {
    on_fresh_thread([] {
        gamekit::store(kFeedbackKey, gamekit::test::kInstructionsSeen);
        Page page(3);
        page.frames_of(1, 0);
        for (int player = 0; player < 3; ++player) {
            page.touch(qel_core::event::TouchPhase::Began);
            page.frames_of(3, 0.1);
            page.touch(qel_core::event::TouchPhase::Ended);
            page.press("impostor_next");
        }
        page.press("impostor_discussed");
        for (const char* id : {"impostor_vote:0", "impostor_vote:1", "impostor_vote:2"}) {
            ASSERT_TRUE(page.shows(id)) << id;
            EXPECT_EQ(page.tree.at(page.must(id)).accessibility.role_kind, qel_spec::AccessibleRole::Button) << id;
        }
    });
}

}  // namespace
}  // namespace impostor
