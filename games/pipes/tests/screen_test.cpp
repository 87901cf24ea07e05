// The Pipes page on a recording tree, driven as a player would: taps on the board at a tile's
// centre, keys, the cards' buttons, frames; with the kit's test store and sound output.

#include <gtest/gtest.h>

#include <bit>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "pipes/documents.hpp"
#include "pipes/model.hpp"
#include "pipes/play.hpp"
#include "pipes/screen.hpp"
#include "pipes/shipped_assets.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_json/codec.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_part_sound/sound.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_pieces/picker.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/post_queue.hpp"

namespace pipes::testing {
namespace {

using Names = std::vector<std::string>;
using qel_core::NodeId;
using qel_test::on_fresh_thread;
namespace prefs = qel_part_preferences;

constexpr double kWidth = 400;
constexpr double kHeight = 600;
constexpr std::uint64_t kSeed = 15;

const std::vector<std::string_view> kKnownSounds = gamekit::test::known_sounds(kRecipeSounds);

Names sounds_played() { return gamekit::test::sounds_played(kKnownSounds); }

const std::string kTurn = "sounds/pipes/turn.wav";
const std::string kSelect = "sounds/shared/select.wav";
const std::string kStart = "sounds/shared/start.wav";
const std::string kTick = "sounds/shared/tick.wav";
const std::string kWarning = "sounds/shared/warning.wav";
const std::string kSuccess = "sounds/shared/success.wav";

class PipesPage : public gamekit::test::ScreenTest {
protected:
    PipesPage() : ScreenTest("pipes", kKnownSounds) {}

    void TearDown() override {
        {
            std::lock_guard lock(qel_test::PostQueue::get().mutex);
            qel_test::PostQueue::get().tasks.clear();
        }
        ScreenTest::TearDown();
    }

    static void settings_seen() {
        gamekit::store(kSettingsKey,
                       Settings{.shell = {.sounds = true, .vibrations = true, .instructions_shown = true}});
    }
    static void store_board(const Board& board) { gamekit::store(kSaveKey, board.to_save()); }
    static std::optional<Board> stored_board() {
        std::optional<SaveState> saved = gamekit::load<SaveState>(kSaveKey);
        return saved ? Board::from_save(*saved) : std::nullopt;
    }
};

// The network of seed 15 at size 5 with the first tile that has one port turned three quarters, so
// one more turn of it solves the board.
struct OneTurnFromSolved {
    Board board;
    std::uint64_t tile = 0;

    explicit OneTurnFromSolved(std::uint32_t moves) {
        std::vector<std::uint8_t> network = generate_network(5, kSeed);
        while (std::popcount(network[tile]) != 1) ++tile;
        board = Board::create(5, kSeed);
        board.tiles = network;
        board.tiles[tile] = rotate_cw(rotate_cw(rotate_cw(network[tile])));
        board.moves = moves;
    }
};

struct Page : gamekit::test::PageDriver {
    Page() : PageDriver([] { return open_screen(); }) { resize_canvas("pp_board", kWidth, kHeight); }

    std::string card() const {
        return first_shown({"pp_pause_menu", "pp_new_card", "pp_settings_card", "pp_help", "pp_result"});
    }
    // A tap at the centre of `tile` of a `size` board.
    void tap_tile(std::uint64_t tile, std::uint64_t size = 5) {
        Geometry g = Geometry::of(kWidth, kHeight, size);
        double x = g.left + (static_cast<double>(tile % size) + 0.5) * g.cell;
        double y = g.top + (static_cast<double>(tile / size) + 0.5) * g.cell;
        tree.dispatch(must("pp_board"), qel_core::NativeEvent::tap(x, y));
        qel_reactive::flush_now();
    }
    void key(const char* name) { key_on("pp_board", name); }
    // The value shown by a status cell (its second text).
    std::string counter(std::string_view id) const {
        std::vector<std::string> texts = canvas_texts(id);
        return texts.size() == 2 ? texts[1] : "?";
    }
    // The text a label shows now: its first text, then the last of the texts it was sent since.
    std::string label(std::string_view id) const {
        for (NodeId node : all_nodes(must(id))) {
            const auto* props = tree.props_as<qel_pieces::leaves::LabelProps>(node);
            if (props == nullptr) continue;
            std::string text = props->text;
            for (const qel_core::AnyValue& update : tree.at(node).updates) {
                const auto* change = update.get_if<qel_pieces::leaves::LabelUpdate>();
                if (change == nullptr) continue;
                if (const auto* only = std::get_if<qel_pieces::leaves::LabelUpdate::TextOnly>(&change->change)) {
                    text = only->text;
                }
            }
            return qel_localization::without_isolation_marks(text);
        }
        return "?";
    }
    void choose_size(std::uint64_t index) {
        for (NodeId node : all_nodes(must("pp_size"))) {
            if (tree.at(node).kind == "qel.picker") {
                tree.dispatch(node, {qel_core::EventKind::SelectionChanged, index});
                qel_reactive::flush_now();
                return;
            }
        }
        ADD_FAILURE() << "no picker";
    }
};

TEST_F(PipesPage, FirstOpeningShowsTheInstructionsAndStoresTheSettings) {
    on_fresh_thread([] {
        gamekit::set_fixed_seed(kSeed);
        Page page;
        EXPECT_EQ(page.card(), "pp_help");
        EXPECT_EQ(sounds_played(), (Names{kSelect}));
        std::optional<Settings> stored = gamekit::load<Settings>(kSettingsKey);
        ASSERT_TRUE(stored);
        EXPECT_TRUE(stored->shell.instructions_shown) << "counted as shown from the first opening";
        page.press("pp_help_done");
        EXPECT_EQ(page.card(), "none") << "Done goes back to the board";
        EXPECT_EQ(page.counter("pp_moves"), "0");
        Flood flood = Board::create(5, kSeed).flood();
        EXPECT_EQ(page.counter("pp_connected"), std::to_string(flood.reached) + " / 25");
        EXPECT_EQ(page.label("pp_status"), "Connect every pipe to the gold source.");
        EXPECT_TRUE(page.label("pp_selection").starts_with("Row 1, column 1: ")) << page.label("pp_selection");
        page.close();
        ASSERT_TRUE(stored_board());
        EXPECT_EQ(*stored_board(), Board::create(5, kSeed)) << "the save hook stores the puzzle on closing";
    });
    on_fresh_thread([] {
        Page page;
        EXPECT_EQ(page.card(), "none") << "the instructions only once";
    });
}

TEST_F(PipesPage, TheSolvingTurnSoundsStoresTheRecordAndTheResultCardFollows) {
    settings_seen();
    OneTurnFromSolved start(7);
    store_board(start.board);
    gamekit::store(kRecordsKey, Records{.best = {{std::nullopt, 4u, std::nullopt}}});
    on_fresh_thread([tile = start.tile] {
        Page page;
        EXPECT_FALSE(page.tree.wants_frames()) << "nothing moves";
        page.tap_tile(tile);
        EXPECT_EQ(sounds_played(), (Names{kTurn, kSuccess}));
        std::optional<Records> records = gamekit::load<Records>(kRecordsKey);
        ASSERT_TRUE(records) << "stored on the solving turn, not later";
        EXPECT_EQ(records->best, (BestPerSize{{8u, 4u, std::nullopt}})) << "other sizes untouched";
        EXPECT_EQ(page.counter("pp_moves"), "8");
        EXPECT_EQ(page.counter("pp_connected"), "25 / 25");
        EXPECT_EQ(page.label("pp_status"), "All connected!");

        // The wave runs for 1.8 s before the card: 36 frames of 50 ms are not yet more than that.
        for (int i = 0; i < 36; ++i) {
            page.now += 0.05;
            page.tree.frame(page.now);
        }
        EXPECT_EQ(page.card(), "none");
        page.run_frames();
        ASSERT_EQ(page.card(), "pp_result");
        EXPECT_FALSE(page.tree.wants_frames()) << "no frames under a card";
        EXPECT_EQ(page.texts("pp_final_moves").back(), "8");
        EXPECT_EQ(page.texts("pp_best").back(), "8");
        EXPECT_EQ(sounds_played().back(), kSelect);

        page.key("Space");
        page.tap_tile(tile);
        EXPECT_EQ(page.counter("pp_moves"), "8") << "nothing turns under the card";
    });
}

TEST_F(PipesPage, AReopenedSolvedPuzzleAfterAResetShowsNoBest) {
    settings_seen();
    OneTurnFromSolved start(3);
    Board solved = start.board;
    ASSERT_TRUE(solved.rotate(start.tile));
    store_board(solved);
    gamekit::store(kRecordsKey, Records{.best = {{4u, std::nullopt, std::nullopt}}});
    on_fresh_thread([] {
        Page page;
        EXPECT_TRUE(page.tree.wants_frames()) << "a solved board runs its wave";
        EXPECT_TRUE(reset_records());
        EXPECT_FALSE(gamekit::load<Records>(kRecordsKey));
        page.run_frames();
        ASSERT_EQ(page.card(), "pp_result");
        EXPECT_EQ(page.texts("pp_best").back(), "\u2014") << "the open page forgot its records";
        EXPECT_EQ(page.texts("pp_final_moves").back(), "4");
        EXPECT_FALSE(gamekit::load<Records>(kRecordsKey)) << "no second update of the records";
    });
}

TEST_F(PipesPage, LocksRefuseTurnsAndRestartClearsThemWithTheMoves) {
    settings_seen();
    on_fresh_thread([] {
        gamekit::set_fixed_seed(kSeed);
        Page page;
        Board fresh = Board::create(5, kSeed);
        // Find a tile that turns: not a cross.
        std::uint64_t tile = 0;
        while (fresh.tiles[tile] == 15) ++tile;

        page.flip("pp_lock_mode", true);
        page.tap_tile(tile);
        EXPECT_EQ(sounds_played(), (Names{kTick})) << "lock mode: the tap locks";
        EXPECT_TRUE(page.label("pp_selection").ends_with("Locked.")) << page.label("pp_selection");
        page.flip("pp_lock_mode", false);
        page.tap_tile(tile);
        EXPECT_EQ(sounds_played().back(), kWarning) << "a locked tile refuses to turn";
        EXPECT_EQ(page.counter("pp_moves"), "0");

        page.key("ArrowRight");
        page.key("Enter");
        EXPECT_EQ(sounds_played().back(), fresh.tiles[tile + 1] == 15 ? kWarning : kTurn);
        page.key("l");
        EXPECT_EQ(sounds_played().back(), kTick) << "L locks the selected tile";

        page.key("p");
        ASSERT_EQ(page.card(), "pp_pause_menu");
        page.press("pp_restart");
        EXPECT_EQ(page.card(), "none");
        EXPECT_EQ(page.counter("pp_moves"), "0");
        EXPECT_TRUE(page.label("pp_selection").starts_with("Row 1, column 1: ")) << "the selection is back on tile 0";
        Names played = sounds_played();
        ASSERT_GE(played.size(), 2u);
        Names last(played.end() - 2, played.end());
        EXPECT_EQ(last, (Names{kSelect, kStart}));
        page.tap_tile(tile);
        EXPECT_EQ(sounds_played().back(), kTurn) << "no lock after a restart";
        page.close();
        std::optional<Board> saved = stored_board();
        ASSERT_TRUE(saved);
        Board expected = Board::create(5, kSeed);
        ASSERT_TRUE(expected.rotate(tile));
        EXPECT_EQ(*saved, expected) << "the starting scramble, one turn, no locks";
    });
}

TEST_F(PipesPage, EscapePausesAndResumesButLeavesOtherCardsAlone) {
    settings_seen();
    on_fresh_thread([] {
        Page page;
        page.key("Escape");
        EXPECT_EQ(page.card(), "pp_pause_menu");
        page.key("Escape");
        EXPECT_EQ(page.card(), "none");
        page.tap("pp_pause");
        page.press("pp_settings");
        EXPECT_EQ(page.card(), "pp_settings_card");
        page.key("Escape");
        EXPECT_EQ(page.card(), "pp_settings_card") << "Escape only leaves the pause card";
        page.press("pp_done");
        EXPECT_EQ(page.card(), "pp_pause_menu") << "Done returns to the card it came from";
        page.press("pp_instructions");
        page.press("pp_help_done");
        EXPECT_EQ(page.card(), "pp_pause_menu");
        page.press("pp_resume");
        EXPECT_EQ(page.card(), "none");
    });
}

TEST_F(PipesPage, TheSizeChosenIsKeptOnCancelAndStartBuildsIt) {
    settings_seen();
    on_fresh_thread([] {
        Page page;
        page.key("p");
        page.press("pp_new_game");
        ASSERT_EQ(page.card(), "pp_new_card");
        page.choose_size(2);
        page.press("pp_cancel");
        EXPECT_EQ(page.card(), "pp_pause_menu");
        EXPECT_EQ(page.counter("pp_connected").ends_with("/ 25"), true) << "Cancel leaves the board as it was";
        page.press("pp_new_game");
        for (NodeId node : page.all_nodes(page.must("pp_size"))) {
            if (const auto* props = page.tree.props_as<qel_pieces::inputs::PickerProps>(node)) {
                EXPECT_EQ(props->selected, 2) << "9 × 9 still chosen";
            }
        }
        page.press("pp_start");
        EXPECT_EQ(page.card(), "none");
        EXPECT_TRUE(page.counter("pp_connected").ends_with("/ 81")) << page.counter("pp_connected");
        EXPECT_EQ(page.counter("pp_moves"), "0");
    });
}

TEST_F(PipesPage, TheSwitchesAreStoredWhenTheyChangeAndSilenceTheCards) {
    settings_seen();
    on_fresh_thread([] {
        Page page;
        page.key("p");
        page.press("pp_settings");
        std::size_t before = sounds_played().size();
        page.flip("pp_sounds", false);
        std::optional<Settings> stored = gamekit::load<Settings>(kSettingsKey);
        ASSERT_TRUE(stored);
        EXPECT_FALSE(stored->shell.sounds);
        page.press("pp_done");
        EXPECT_EQ(sounds_played().size(), before) << "Done is silent once the sounds are off";
    });
}

TEST_F(PipesPage, TheAppsPauseHookPausesThePage) {
    settings_seen();
    on_fresh_thread([] {
        Page page;
        gamekit::suspend_open_games();
        qel_reactive::flush_now();
        EXPECT_EQ(page.card(), "pp_pause_menu");
        EXPECT_TRUE(stored_board()) << "and the puzzle is stored";
    });
}

}  // namespace
}  // namespace pipes::testing
