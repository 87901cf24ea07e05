// The page on the kit's board-game screen: the game's description of it (ids, keys, sounds, the
// backdrop, the status row) and its hooks: the game restored and stored, the frames, the pointer and
// the keys on the board, when play pauses, the card it opens on and the cards it builds.

#include "blockblast/screen.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "blockblast/descriptor.hpp"
#include "blockblast/draw.hpp"
#include "blockblast/feedback.hpp"
#include "blockblast/save.hpp"
#include "blockblast/shipped_assets.hpp"
#include "blockblast/texts.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "gamekit/texts.hpp"
#include "element_ids.hpp"
#include "blockblast/catalog_entries.hpp"

BB_ID("bb_pause");
BB_ID("bb_score");
BB_ID("bb_best");
BB_ID("bb_canvas");

namespace blockblast {

namespace board_game = gamekit::board_game;
namespace canvas = qel_pieces::canvas;
using qel_pieces::ElementId;

namespace {

// Every sound the page plays is one the build generates: from the game's recipe table or the kit's.
constexpr bool generated(std::string_view path) {
    return std::find(kRecipeSounds.begin(), kRecipeSounds.end(), path) != kRecipeSounds.end() ||
           std::find(gamekit::SHARED_SOUNDS.begin(), gamekit::SHARED_SOUNDS.end(), path) !=
               gamekit::SHARED_SOUNDS.end();
}
static_assert(std::all_of(GAME_SOUNDS.begin(), GAME_SOUNDS.end(), generated));
static_assert(generated(SOUND_GAME_OVER.path.view()) && generated(gamekit::SOUND_START.path.view()) &&
              generated(gamekit::SOUND_SELECT.path.view()) && generated(gamekit::SOUND_TICK.path.view()) &&
              generated(gamekit::SOUND_WARNING.path.view()));

constexpr gamekit::Rgba kScoreColour{1, 1, 1, 1};
constexpr gamekit::Rgba kBestColour{1.0, 0.84, 0.25, 1.0};

// The status row's cells, in order.
enum Cell : std::size_t { kScoreCell = 0, kBestCell = 1 };

class Page final : public board_game::BoardGame<Screen, SaveState> {
public:
    SaveState to_save(const Screen& screen) const override { return screen.board.game.to_save(); }
    Screen from_save(SaveState document) const override {
        const std::uint64_t seed = gamekit::seed();
        Game game = Game::create(seed, Difficulty::Normal);
        (void)game.from_save(document);
        return opened(std::move(game), seed);
    }
    bool is_valid(const SaveState& document) const override {
        Game probe = Game::create(1, Difficulty::Normal);
        return probe.from_save(document);
    }
    // The stored game applied to a fresh one, a stored text the game rejects removed, the best
    // raised to the stored best: always a game, so the kit never starts one of its own.
    std::optional<Screen> load(std::string_view, std::uint32_t) const override {
        const std::uint64_t seed = gamekit::seed();
        return opened(open_stored_game(seed).game, seed);
    }
    std::uint32_t player_count(const Screen&) const override { return 1; }
    // The game's end is paced by the board view: its card comes from the frames (`take_card`).
    bool is_over(const Screen&) const override { return false; }
    Screen new_game(std::uint32_t, std::uint64_t seed) const override {
        Game game = Game::create(seed, Difficulty::Normal);
        game.best = load_best();
        return opened(std::move(game), seed);
    }
    void reset_records(Screen& screen) const override {
        // The stored best is gone already; the game keeps its score as its best and is stored later.
        screen.board.game.best = screen.board.game.score;
        screen.board.shown_best = static_cast<double>(screen.board.game.score);
        screen.start_best = 0;
    }

    // Presses, drops and effects are measured against the layout of the canvas's size, the one the
    // canvas draws.
    void resize(Screen& screen, double width, double height) const override {
        screen.board.layout = Layout::of(width, height);
    }
    void draw(const Screen& screen, const board_game::BoardImages&, double width, double height,
              canvas::Painter& painter) const override {
        board_canvas_draw(screen, width, height, painter);
    }

    std::vector<BoardCue> tick(Screen& screen, double dt) const override { return on_frame(screen, dt); }
    bool needs_frames(const Screen& screen) const override { return blockblast::needs_frames(screen); }
    std::optional<BoardCard> take_card(Screen& screen) const override {
        std::optional<Overlay> asked = screen.asked;
        screen.asked.reset();
        if (!asked) return std::nullopt;
        return board_card(*asked);
    }
    std::vector<BoardCue> pointer_event(Screen& screen, const BoardPointer& pointer, BoardCard shown) const override {
        return on_board_pointer(screen, pointer, shown);
    }
    std::vector<BoardCue> key(Screen& screen, const qel_core::event::Key& key) const override {
        return on_board_key(screen, key);
    }
    // The kit runs it before every change of card; only the pause card ever opens over a held piece,
    // which goes back to the tray.
    void release_press(Screen& screen) const override { return_held_piece(screen.board); }
    bool pauses(const Screen& screen, board_game::PauseCause cause) const override {
        if (cause == board_game::PauseCause::Button) return on_pause_tap(screen);
        return blockblast::pause(screen);
    }
    // The instructions the first time, else the game-over card of a game that was over when stored.
    BoardCard opening_card(const Screen& screen, bool, bool first_open) const override {
        if (first_open) return board_card(Overlay::Instructions);
        return board_card(screen.game_over_handled ? Overlay::GameOver : Overlay::None);
    }
    std::optional<BoxedPiece> card(const BoardScreen& screen, BoardCard card) const override {
        return card_for_overlay(screen, overlay_of(card));
    }

    std::string status_value(const Screen& screen, std::size_t cell) const override {
        return counter_text(cell == kScoreCell ? screen.board.shown_score : screen.board.shown_best);
    }
    gamekit::Rgba status_colour(const Screen&, std::size_t cell) const override {
        return cell == kScoreCell ? kScoreColour : kBestColour;
    }

    qel_core::layout::Alignment pause_alignment() const override { return qel_core::layout::Alignment::TopTrailing; }
    bool multi_touch() const override { return false; }

private:
    static Screen opened(Game game, std::uint64_t seed) {
        BoardView board = BoardView::at_rest(std::move(game), opening_effect_seed(seed));
        const std::int64_t best = board.game.best;
        // A game restored already over had its finish: it never plays the record sound again.
        const bool over = board.game.game_over;
        return Screen{
            .board = std::move(board), .start_best = best, .mouse_seen = false, .game_over_handled = over, .asked = {}};
    }
};

}  // namespace

void board_canvas_draw(const Screen& screen, double width, double height, canvas::Painter& painter) {
    paint_board(painter, screen.board, Layout::of(width, height));
}

BoxedPiece open_screen() {
    board_game::BoardGameSpec spec{
        .images = {},
        .board_id = ElementId::from_static("bb_canvas"),
        .pause_id = ElementId::from_static("bb_pause"),
        .help_done_id = ElementId::from_static("bb_help_done"),
        .save_key = documents().save,
        .settings_key = documents().settings,
        .title = title,
        .help = help_paragraphs,
        .sounds = {descriptor().sounds.begin(), descriptor().sounds.end()},
        .accent = descriptor().accent,
        .top_bar = board_game::TopBar::Plain,
        .status = {{.caption = gamekit::label_gk_score(), .id = ElementId::from_static("bb_score"), .min_width = 88},
                   {.caption = gamekit::label_gk_best(), .id = ElementId::from_static("bb_best"), .min_width = 88}},
        .input = board_game::BoardInput::Pointer,
        .backdrop = paint_background,
        .pause_cue = cue(gamekit::SOUND_SELECT),
        .board_label = [] { return text(key::bb_board_a11y); },
    };
    return board_game::screen(1, std::move(spec), std::make_shared<Page>());
}

gamekit::StillTile tile_art() { return gamekit::still_art(tile_icon_draw); }

BoxedPiece home_tile() { return gamekit::still_home_tile(descriptor()); }

}  // namespace blockblast
