// The Flipside page: the card it opens on, a person's disc and the computer's answer after the flip
// and its wait (frozen by the pause card), the human gate, the new-game card and the stored match.

#include "flipside/screen.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flipside/descriptor.hpp"
#include "flipside/documents.hpp"
#include "flipside/shipped_assets.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_part_sound/sound.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/post_queue.hpp"

namespace flipside {
namespace {

using qel_test::on_fresh_thread;
using Strings = std::vector<std::string>;

const std::vector<std::string_view> kKnownSounds = gamekit::test::known_sounds(kRecipeSounds);

Strings sounds_played() { return gamekit::test::sounds_played(kKnownSounds); }

Settings seen() {
    Settings settings;
    settings.shell = {.sounds = true, .vibrations = true, .instructions_shown = true};
    settings.difficulty = kMedium;
    return settings;
}

class FlipsidePage : public gamekit::test::ScreenTest {
protected:
    FlipsidePage() : ScreenTest("flipside", kKnownSounds) {}

    void SetUp() override {
        ScreenTest::SetUp();
        gamekit::set_fixed_seed(7);
    }
};

// The page on a 400 × 600 board: side 384, cells of 48 from (8, 108).
struct Page : gamekit::test::PageDriver {
    explicit Page(std::optional<std::uint64_t> players = std::nullopt)
        : PageDriver([players] { return open_screen(players); }) {
        resize_canvas("fs_board", 400, 600);
    }
    std::string card() const {
        return first_shown({"fs_help", "fs_pause_menu", "fs_new_card", "fs_settings_card", "fs_result"});
    }
    std::string status() const { return shown_text("fs_status"); }
    std::string board_value() const { return value_of("fs_board"); }
    void tap_square(std::uint64_t square) {
        double x = 8 + 48 * (static_cast<double>(square % 8) + 0.5);
        double y = 108 + 48 * (static_cast<double>(square / 8) + 0.5);
        touch_at("fs_board", x, y);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            now += 0.05;
            tree.frame(now);
        }
    }
};

TEST_F(FlipsidePage, TheFirstOpeningShowsTheRulesThenBlackMoves) {
    on_fresh_thread([] {
        Page page;
        ASSERT_EQ(page.card(), "fs_help");
        page.press("fs_help_done");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.status(), "Black to move");
        std::optional<Settings> stored = gamekit::load<Settings>(kSettingsKey);
        ASSERT_TRUE(stored);
        EXPECT_TRUE(stored->shell.instructions_shown);
        EXPECT_EQ(stored->difficulty, std::optional<std::uint64_t>(kMedium));
    });
}

TEST_F(FlipsidePage, WhiteAnswersAfterTheFlipAndItsWaitWhichThePauseFreezes) {
    gamekit::store(kSettingsKey, seen());
    on_fresh_thread([] {
        Page page;
        ASSERT_EQ(page.card(), "none");
        page.tap_square(0);  // not a legal move
        EXPECT_EQ(sounds_played(), Strings{"sounds/shared/warning.wav"});
        page.tap_square(19);
        EXPECT_EQ(page.status(), "White is thinking…");
        page.tap_square(26);  // White's turn: the person is gated
        EXPECT_EQ(sounds_played().size(), 2U);
        page.frames(10);
        page.key_on("fs_board", "Escape");
        EXPECT_EQ(page.card(), "fs_pause_menu");
        page.frames(40);
        EXPECT_EQ(page.status(), "White is thinking…") << "the pause freezes the computer";
        page.press("fs_resume");
        page.run_frames();
        EXPECT_EQ(page.status(), "Black to move");
        page.close();
    });
    std::optional<SaveState> stored = gamekit::load<SaveState>(kSaveKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(Board::count(stored->board.black | stored->board.white), 6U);
    EXPECT_EQ(stored->board.turn, kBlack);
}

TEST_F(FlipsidePage, NewGameChoosesTheOpponentUnlessTheCountFixedIt) {
    gamekit::store(kSettingsKey, seen());
    on_fresh_thread([] {
        Page page;
        page.key_on("fs_board", "p");
        page.press("fs_new_game");
        ASSERT_EQ(page.card(), "fs_new_card");
        page.press("fs_cancel");
        EXPECT_EQ(page.card(), "fs_pause_menu");
        page.press("fs_new_game");
        page.press("fs_start");
        EXPECT_EQ(page.card(), "none");
        page.close();
    });
    on_fresh_thread([] {
        Page page(2);
        EXPECT_EQ(page.card(), "none");
        page.tap_square(19);
        EXPECT_EQ(page.status(), "White to move") << "two players from the count";
        page.key_on("fs_board", "Escape");
        page.press("fs_new_game");
        EXPECT_EQ(page.card(), "none") << "the count fixed the opponent";
        EXPECT_EQ(page.status(), "Black to move");
        page.close();
    });
}

TEST_F(FlipsidePage, KeysMoveTheOutlineAndPlace) {
    gamekit::store(kSettingsKey, seen());
    on_fresh_thread([] {
        Page page(2);
        page.key_on("fs_board", "ArrowLeft");
        EXPECT_EQ(page.board_value(), "C3: Empty");
        page.key_on("fs_board", "ArrowRight");
        EXPECT_EQ(page.board_value(), "D3: Legal move");
        page.key_on("fs_board", "Enter");
        EXPECT_EQ(page.board_value(), "D3: Black");
        EXPECT_EQ(page.status(), "White to move");
    });
}

TEST_F(FlipsidePage, TheDescriptorGivesNoCountWithTheFilterOff) {
    EXPECT_EQ(descriptor().id, "flipside");
    EXPECT_EQ(descriptor().players.count, gamekit::CountArgument::CountWhenFiltered);
}

}  // namespace
}  // namespace flipside
