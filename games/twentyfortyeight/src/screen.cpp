// The page: the game on the kit's board-game screen, with its counters over the board and the undo
// button under it.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gamekit/animation.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/layout/content.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/container_props.hpp"
#include "qel_pieces/structure.hpp"
#include "qel_reactive/reactive.hpp"
#include "twentyfortyeight/descriptor.hpp"
#include "twentyfortyeight/draw.hpp"
#include "twentyfortyeight/save.hpp"
#include "twentyfortyeight/screen.hpp"
#include "twentyfortyeight/shipped_assets.hpp"
#include "twentyfortyeight/texts.hpp"
#include "element_ids.hpp"
#include "twentyfortyeight/catalog_entries.hpp"

TF_ID("tf_pause");
TF_ID("tf_score");
TF_ID("tf_difficulty");
TF_ID("tf_best");
TF_ID("tf_canvas");
TF_ID("tf_undo");

namespace twentyfortyeight {

namespace canvas = qel_pieces::canvas;
namespace chrome = gamekit::chrome;
namespace structure = qel_pieces::structure;
using gamekit::Rgba;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_core::NodeId;
using qel_pieces::ElementId;

namespace {

// A sound the page plays is one the build generates: from the game's recipe table or the kit's.
constexpr bool generated(const gamekit::SoundEffect& effect) {
    const std::string_view path = effect.path.view();
    return std::find(kRecipeSounds.begin(), kRecipeSounds.end(), path) != kRecipeSounds.end() ||
           std::find(gamekit::SHARED_SOUNDS.begin(), gamekit::SHARED_SOUNDS.end(), path) !=
               gamekit::SHARED_SOUNDS.end();
}
static_assert(generated(kSlideSound) && generated(kMergeMediumSound) && generated(kMergeLargeSound) &&
              generated(kUndoSound) && generated(kWonSound) && generated(kSmallMergeSound));

constexpr Rgba kCounterColour{119.0 / 255.0, 110.0 / 255.0, 101.0 / 255.0, 1.0};

bool undo_possible(const Game& game) {
    return game.difficulty == Difficulty::Easy && game.undos_left > 0 && game.undo.has_value();
}

BoxedPiece undo_button(const BoardScreen& screen) {
    BoxedPiece drawn = gamekit::decorate::canvas_of([screen](canvas::Painter& painter, double width, double height) {
        screen.track();
        auto [enabled, left] = screen.read<Session>(
            [](const Session& session) { return std::pair(undo_possible(session.game), session.game.undos_left); });
        draw_undo_button(painter, width, height, enabled, left);
    });
    return Decorated(std::move(drawn))
        .tap_action(gamekit::hook_of([screen] { undo(screen); }))
        .accessibility_label(text(key::tf_undo_a11y))
        .frame(92, 44)
        .element_id(ElementId::from_static("tf_undo"))
        .boxed();
}

// The undo button, on Easy only.
BoxedPiece undo_region(const BoardScreen& screen) {
    BoxedPiece region = qel_pieces::make_piece([screen](const NodeId& parent) {
        structure::ConditionalRegion easy;
        easy.condition = structure::shared_fn([screen] {
            screen.track();
            return screen.read<Session>(
                [](const Session& session) { return session.game.difficulty == Difficulty::Easy; });
        });
        easy.then_branch = structure::shared_fn([screen] { return qel_pieces::ChildBuilder(undo_button(screen)); });
        return structure::mount_dynamic(std::move(easy), parent);
    });
    return Decorated(std::move(region)).padding(8, 8, 8, 8).boxed();
}

BoxedPiece counter(const BoardScreen& screen, LocalizedText caption, std::string (*read)(const Game&), ElementId id) {
    std::function<std::string()> value = [screen, read] {
        screen.track();
        return screen.read<Session>([read](const Session& session) { return read(session.game); });
    };
    return Decorated(chrome::status_cell(std::move(caption), std::move(value), kCounterColour, std::move(id)))
        .min_width(80)
        .boxed();
}

BoxedPiece status_row(const BoardScreen& screen) {
    std::vector<BoxedPiece> cells;
    cells.push_back(counter(
        screen, gamekit::label_gk_score(), [](const Game& game) { return std::to_string(game.score); },
        ElementId::from_static("tf_score")));
    cells.push_back(counter(
        screen, gamekit::label_gk_level(),
        [](const Game& game) { return qel_localization_ui::resolve(difficulty_name(game.difficulty)); },
        ElementId::from_static("tf_difficulty")));
    cells.push_back(counter(
        screen, gamekit::label_gk_best(), [](const Game& game) { return std::to_string(game.best); },
        ElementId::from_static("tf_best")));
    return chrome::status_row(std::move(cells));
}

std::int64_t stored_best() { return gamekit::load<std::int64_t>(documents().records).value_or(0); }

class Page final : public gamekit::board_game::BoardGame<Session, SaveState> {
public:
    SaveState to_save(const Session& session) const override { return session.game.to_save(gamekit::seed()); }
    Session from_save(SaveState document) const override {
        return {.game = Game::from_save(document, gamekit::seed(), stored_best()), .asked = std::nullopt};
    }
    bool is_valid(const SaveState&) const override { return true; }
    std::uint32_t player_count(const Session&) const override { return 1; }
    // A saved game that cannot be played, or none, opens a fresh one (the model decides).
    std::optional<Session> load(std::string_view key, std::uint32_t) const override {
        return Session{.game = Game::from_save(gamekit::load<SaveState>(key), gamekit::seed(), stored_best()),
                       .asked = std::nullopt};
    }
    Session new_game(std::uint32_t, std::uint64_t seed) const override {
        return {.game = Game::from_save(std::nullopt, seed, stored_best()), .asked = std::nullopt};
    }
    // The game's end is its events' to show, at once: the kit never counts a result delay.
    bool is_over(const Session&) const override { return false; }
    void reset_records(Session& session) const override { session.game.best = 0; }

    void draw(const Session& session, const gamekit::board_game::BoardImages&, double width, double height,
              canvas::Painter& painter) const override {
        draw_board(session.game, painter, width, height);
    }
    std::vector<BoardCue> pointer_event(Session& session, const gamekit::board_game::BoardPointer& pointer,
                                        BoardCard shown) const override {
        if (shown != BoardCard::None || pointer.kind != gamekit::board_game::BoardPointer::Kind::Drag) return {};
        return on_pan(session.game, pointer.drag, pointer.dx, pointer.dy);
    }
    std::vector<BoardCue> key(Session& session, const qel_core::event::Key& key) const override {
        on_key(session.game, key);
        return {};
    }
    std::vector<BoardCue> tick(Session& session, double dt) const override { return on_frame(session, dt); }
    bool needs_frames(const Session& session) const override { return wants_frames(session); }
    bool settles(const Session& session) const override { return session.game.phase != Phase::Idle; }
    void settle(Session& session, double dt) const override { finish_animation(session, dt); }
    std::optional<BoardCard> take_card(Session& session) const override { return std::exchange(session.asked, {}); }

    // The instructions on first use; otherwise no card, even over a restored game.
    BoardCard opening_card(const Session&, bool, bool first_open) const override {
        return first_open ? BoardCard::Help : BoardCard::None;
    }
    // Escape, the pause button and the app's pause leave a finished game alone.
    bool pauses(const Session& session, gamekit::board_game::PauseCause) const override { return !session.game.over; }
    std::optional<BoxedPiece> card(const BoardScreen& screen, BoardCard card) const override {
        return card_for(screen, card);
    }
    std::optional<BoxedPiece> status_panel(const BoardScreen& screen) const override { return status_row(screen); }
    std::optional<BoxedPiece> footer_panel(const BoardScreen& screen) const override { return undo_region(screen); }

    qel_core::layout::Alignment pause_alignment() const override { return qel_core::layout::Alignment::TopTrailing; }
    bool multi_touch() const override { return false; }
};

}  // namespace

BoxedPiece open_screen() {
    gamekit::board_game::BoardGameSpec spec{
        .board_id = ElementId::from_static("tf_canvas"),
        .pause_id = ElementId::from_static("tf_pause"),
        .help_done_id = ElementId::from_static("tf_help_done"),
        .save_key = documents().save,
        .reset_key = documents().reset,
        .settings_key = documents().settings,
        .title = title,
        .help = help_paragraphs,
        .sounds = {descriptor().sounds.begin(), descriptor().sounds.end()},
        .accent = descriptor().accent,
        .top_bar = gamekit::board_game::TopBar::Plain,
        // The board follows a drag alone; a double tap means nothing here.
        .input = gamekit::board_game::BoardInput::Pointer,
        .pointer_gestures = {.hover = false, .drag = true, .tap = false},
        .pause_cue = cue_of(gamekit::SOUND_SELECT),
    };
    return gamekit::board_game::screen(1, std::move(spec), std::make_shared<Page>());
}

gamekit::StillTile tile_art() { return gamekit::still_art(draw_home_art); }

BoxedPiece home_tile() { return gamekit::still_home_tile(descriptor()); }

}  // namespace twentyfortyeight
