// The Flipside page: the card it opens on, a person's disc and the computer's answer after the flip
// and its wait (frozen by the pause card), the human gate, the new-game card and the stored match.

#include "flipside/screen.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "flipside/descriptor.hpp"
#include "flipside/documents.hpp"
#include "flipside/shipped_assets.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/layout/decorators.hpp"
#include "qel_core/layout/stack.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_part_sound/sound.hpp"
#include "qel_pieces/container_props.hpp"
#include "qel_pieces/leaves.hpp"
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

// A stored match that is over: neither side can place a disc.
SaveState finished(std::uint64_t black, std::uint64_t white, std::uint64_t mode = kSolo) {
    SaveState game = SaveState::create(mode, kMedium, 7);
    game.board.black = black;
    game.board.white = white;
    return game;
}

// The paints behind the pieces under `id`, outside in.
std::vector<qel_pieces::canvas::Paint> backgrounds(const Page& page, std::string_view id) {
    std::vector<qel_pieces::canvas::Paint> found;
    for (qel_core::NodeId node : page.all_nodes(page.must(id))) {
        const auto* props = page.tree.props_as<qel_pieces::decorators::ContainerProps>(node);
        if (props != nullptr && props->background) found.push_back(*props->background);
    }
    return found;
}

std::vector<qel_pieces::canvas::Paint> paints(const std::vector<gamekit::Rgba>& colours) {
    return {colours.begin(), colours.end()};
}

// The colour the button under `id` is filled with.
std::optional<gamekit::Rgba> fill_of(const Page& page, std::string_view id) {
    for (qel_core::NodeId node : page.all_nodes(page.must(id))) {
        const auto* button = page.tree.props_as<qel_pieces::leaves::ButtonProps>(node);
        if (button == nullptr) continue;
        if (const auto* colour = std::get_if<gamekit::Rgba>(&button->look.tint.payload)) return *colour;
    }
    return std::nullopt;
}

constexpr gamekit::Rgba kCardColour{0.08, 0.08, 0.18, 1};
constexpr gamekit::Rgba kGreen{0.3, 0.7, 0.4, 1};
constexpr gamekit::Rgba kSlate{0.3, 0.4, 0.6, 1};

TEST_F(FlipsidePage, TheResultCardNamesTheWinnerOnItsPillOverTheFinalScore) {
    struct Case {
        const char* name;
        std::uint64_t black;
        std::uint64_t white;
        Strings texts;
        std::vector<gamekit::Rgba> colours;
    };
    const std::vector<Case> cases = {
        {"Black ahead",
         0xF,
         0,
         {"Black wins!", "Black 4 · White 0", "New Game", "Close Game"},
         {kCardColour, {60.0 / 255, 70.0 / 255, 86.0 / 255, 1}}},
        {"White ahead",
         0,
         0xF,
         {"White wins!", "Black 0 · White 4", "New Game", "Close Game"},
         {kCardColour, {238.0 / 255, 229.0 / 255, 207.0 / 255, 1}}},
        // Black in the top-left corner, White in the bottom-right one: no line to close.
        {"a draw", 0x3, 0xC000000000000000, {"A draw!", "Black 2 · White 2", "New Game", "Close Game"}, {kCardColour}},
    };
    gamekit::store(kSettingsKey, seen());
    for (const Case& c : cases) {
        gamekit::store(kSaveKey, finished(c.black, c.white));
        on_fresh_thread([&c] {
            Page page;
            page.run_frames();
            ASSERT_EQ(page.card(), "fs_result") << c.name;
            EXPECT_EQ(page.texts("fs_result"), c.texts) << c.name << ": every line has its text, none a stray";
            EXPECT_TRUE(backgrounds(page, "fs_result") == paints(c.colours)) << c.name;
            EXPECT_EQ(fill_of(page, "fs_play_again"), std::optional(kGreen)) << c.name;
            EXPECT_EQ(fill_of(page, "fs_result_quit"), std::optional(kSlate)) << c.name;
            page.close();
        });
    }
}

TEST_F(FlipsidePage, NewGameOnTheResultCardOpensTheChooserWhoseCancelComesBack) {
    gamekit::store(kSettingsKey, seen());
    gamekit::store(kSaveKey, finished(0xF, 0));
    on_fresh_thread([] {
        Page page;
        page.run_frames();
        ASSERT_EQ(page.card(), "fs_result");
        page.press("fs_play_again");
        ASSERT_EQ(page.card(), "fs_new_card") << "the opponent is chosen first";
        page.press("fs_cancel");
        ASSERT_EQ(page.card(), "fs_result") << "Cancel goes back to the result";
        EXPECT_TRUE(page.has_text("fs_result", "Black wins!"));
        page.press("fs_play_again");
        page.press("fs_start");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.status(), "Black to move");
        page.close();
    });
    // With the opponent fixed by the home screen's count there is nothing to choose.
    gamekit::store(kSaveKey, finished(0xF, 0, kTwoPlayers));
    on_fresh_thread([] {
        Page page(2);
        page.run_frames();
        ASSERT_EQ(page.card(), "fs_result");
        page.press("fs_play_again");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.status(), "Black to move");
        page.close();
    });
}

TEST_F(FlipsidePage, EveryChangeOfCardSoundsSelectBeforeWhatTheChangeStarts) {
    const std::string select = "sounds/shared/select.wav";
    gamekit::store(kSettingsKey, seen());
    gamekit::store(kSaveKey, finished(0xF, 0));
    on_fresh_thread([&select] {
        Page page;
        page.run_frames();
        ASSERT_EQ(page.card(), "fs_result");
        EXPECT_EQ(sounds_played(), (Strings{select, "sounds/shared/over_puzzle.wav"}));
        page.press("fs_play_again");
        page.press("fs_start");
        page.key_on("fs_board", "p");
        page.key_on("fs_board", "Escape");
        EXPECT_EQ(sounds_played(), (Strings{select, "sounds/shared/over_puzzle.wav", select, select,
                                            "sounds/shared/start.wav", select, select}));
        page.close();
    });
}

TEST_F(FlipsidePage, TheFooterDescribesTheSelectionFromTheStart) {
    gamekit::store(kSettingsKey, seen());
    on_fresh_thread([] {
        Page page;
        ASSERT_TRUE(page.shows("fs_selection")) << "before any key";
        EXPECT_EQ(page.shown_text("fs_selection"), "D3: Legal move");
        page.tap_square(19);
        EXPECT_EQ(page.shown_text("fs_selection"), "D3: Black");

        // The footer: the selection over the hint, 4 apart, 12 in from every side.
        const qel_test::RecordedElement& line = page.tree.at(page.must("fs_selection"));
        ASSERT_TRUE(line.parent);
        auto column = std::dynamic_pointer_cast<qel_core::layout::StackLayout>(page.tree.at(*line.parent).layout);
        ASSERT_TRUE(column);
        EXPECT_EQ(column->spacing, 4);
        std::optional<qel_core::NodeId> outer = page.tree.at(*line.parent).parent;
        ASSERT_TRUE(outer);
        auto padding = std::dynamic_pointer_cast<qel_core::layout::PaddingLayout>(page.tree.at(*outer).layout);
        ASSERT_TRUE(padding);
        EXPECT_EQ(padding->insets, (qel_core::layout::EdgeInsets{12, 12, 12, 12}));
        // The status block: the counts over the status line, 6 apart.
        std::optional<qel_core::NodeId> block = page.tree.at(page.must("fs_status")).parent;
        ASSERT_TRUE(block);
        auto status = std::dynamic_pointer_cast<qel_core::layout::StackLayout>(page.tree.at(*block).layout);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->spacing, 6);
    });
}

// The squares the board's last paint outlined (the only rounded strokes it draws), on the
// 400 × 600 board of `Page`.
std::vector<std::uint64_t> outlined(const Page& page) {
    std::vector<std::uint64_t> found;
    const auto* list = page.tree.at(page.must("fs_board")).draw_commands.get_if<qel_pieces::canvas::DrawCommands>();
    if (list == nullptr) return found;
    for (const qel_pieces::canvas::DrawCommand& command : *list) {
        const auto* stroke = command.get_if<qel_pieces::canvas::Stroke>();
        if (stroke == nullptr) continue;
        const auto* ring = std::get_if<qel_pieces::canvas::Shape::RoundedRect>(&stroke->shape.payload);
        if (ring == nullptr) continue;
        auto column = static_cast<std::uint64_t>((ring->rect.x - 8) / 48);
        auto row = static_cast<std::uint64_t>((ring->rect.y - 108) / 48);
        found.push_back(row * 8 + column);
    }
    return found;
}

TEST_F(FlipsidePage, TheOutlineShowsFromTheStartFollowsTapsAndKeysAndStaysDuringTheComputersTurn) {
    gamekit::store(kSettingsKey, seen());
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(outlined(page), std::vector<std::uint64_t>{19}) << "before any key";
        page.tap_square(0);  // refused, yet the outline moves there
        EXPECT_EQ(outlined(page), std::vector<std::uint64_t>{0});
        page.key_on("fs_board", "ArrowDown");
        EXPECT_EQ(outlined(page), std::vector<std::uint64_t>{8});
        page.tap_square(19);
        EXPECT_EQ(outlined(page), std::vector<std::uint64_t>{19}) << "a tap keeps the outline";
        ASSERT_EQ(page.status(), "White is thinking…");
        page.tap_square(26);
        EXPECT_EQ(outlined(page), std::vector<std::uint64_t>{19}) << "a tap during the computer's turn";
        EXPECT_EQ(page.board_value(), "D3: Black");
        page.key_on("fs_board", "ArrowLeft");
        EXPECT_EQ(outlined(page), std::vector<std::uint64_t>{18}) << "the arrows move it whoever is to move";
        page.close();
    });
}

TEST_F(FlipsidePage, TheDescriptorGivesNoCountWithTheFilterOff) {
    EXPECT_EQ(descriptor().id, "flipside");
    EXPECT_EQ(descriptor().players.count, gamekit::CountArgument::CountWhenFiltered);
}

}  // namespace
}  // namespace flipside
