// The page on the kit's board-game screen: the game's description of it (ids, keys, sounds, the
// status row with the next-piece preview), and its hooks: the documents read and written, the
// frame's step and the sounds of its events, drags, taps and keys on the board, when play pauses and
// the card each phase shows.

#include "sirtet/screen.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/texts.hpp"
#include "sirtet/descriptor.hpp"
#include "sirtet/draw.hpp"
#include "sirtet/save.hpp"
#include "sirtet/texts.hpp"
#include "element_ids.hpp"
#include "sirtet/catalog_entries.hpp"

ST_ID("st_pause");
ST_ID("st_score");
ST_ID("st_level");
ST_ID("st_lines");
ST_ID("st_next");
ST_ID("st_canvas");

namespace sirtet {

namespace board_game = gamekit::board_game;
namespace canvas = qel_pieces::canvas;
using board_game::BoardCue;
using board_game::BoardPointer;
using qel_pieces::ElementId;

namespace {

// The status row's cells, in order.
enum Cell : std::size_t { kScoreCell = 0, kLevelCell = 1, kLinesCell = 2, kNextCell = 3 };

BoardCue cue_of(Cue cue) {
    const gamekit::SoundEffect& sound = effect(cue);
    return {.sound = sound.path.view(), .volume = sound.volume};
}

std::vector<BoardCue> cues_of(std::optional<Cue> cue) {
    if (!cue) return {};
    return {cue_of(*cue)};
}

Phase phase_of(BoardCard card) {
    switch (card) {
        case BoardCard::Paused:
            return Phase::Paused;
        case BoardCard::GameOver:
            return Phase::Over;
        case BoardCard::Settings:
            return Phase::Settings;
        case BoardCard::Help:
            return Phase::Instructions;
        default:
            break;
    }
    return Phase::Playing;
}

class Screen final : public board_game::BoardGame<Game, SaveState> {
public:
    SaveState to_save(const Game& game) const override { return save_hook(game); }
    Game from_save(SaveState document) const override {
        Game game = fresh_game();
        restore(game, document);
        return game;
    }
    bool is_valid(const SaveState&) const override { return true; }
    // The game opens from the stored documents, or fresh with the stored best when none reads.
    std::optional<Game> load(std::string_view, std::uint32_t) const override { return open_game(); }
    std::uint32_t player_count(const Game&) const override { return 1; }
    bool is_over(const Game& game) const override { return game.over; }
    Game new_game(std::uint32_t, std::uint64_t seed) const override { return Game::fresh(seed); }
    // A new game in place: best, generator and board size kept.
    Game restart(const Game& finished, std::uint32_t, std::uint64_t) const override {
        Game game = finished;
        game.restart();
        return game;
    }
    void reset_records(Game& game) const override { reset_hook(game); }

    // The drag measures its cells on the board at the size the canvas draws the well at.
    void resize(Game& game, double width, double height) const override {
        game.board_width = width;
        game.board_height = height;
    }
    void draw(const Game& game, const board_game::BoardImages&, double width, double height,
              canvas::Painter& painter) const override {
        draw_board(game, painter, width, height);
    }

    std::vector<BoardCue> tick(Game& game, double dt) const override { return on_frame(game, dt); }
    bool needs_frames(const Game&) const override { return true; }
    double result_delay() const override { return 0; }
    std::vector<BoardCue> new_game_cues() const override { return {cue_of(Cue::NewGame)}; }

    // The arrows, pressed or repeated, while no card shows; Escape is the kit's.
    std::vector<BoardCue> key(Game& game, const qel_core::event::Key& key) const override { return on_key(game, key); }
    // A drag follows its point, a tap turns the piece; neither reaches the game under a card.
    std::vector<BoardCue> pointer_event(Game& game, const BoardPointer& pointer, BoardCard shown) const override {
        if (shown != BoardCard::None) return {};
        switch (pointer.kind) {
            case BoardPointer::Kind::Drag:
                return on_board_drag(game, pointer);
            case BoardPointer::Kind::Tap:
                return on_board_tap(game);
            case BoardPointer::Kind::Hover:
                break;
        }
        return {};
    }
    // The button, Escape and the app pause a game that goes on.
    bool pauses(const Game& game, board_game::PauseCause cause) const override {
        switch (cause) {
            case board_game::PauseCause::Button:
                return on_pause_tap(game);
            case board_game::PauseCause::Key:
                return toggle_pause(game);
            case board_game::PauseCause::App:
                break;
        }
        return pause_hook(game);
    }
    BoardCard opening_card(const Game& game, bool, bool first_open) const override {
        return card_of(opening_phase(!first_open, game.score));
    }
    std::optional<BoxedPiece> card(const BoardScreen& screen, BoardCard card) const override {
        return card_for_phase(screen, phase_of(card));
    }

    std::string status_value(const Game& game, std::size_t cell) const override {
        switch (cell) {
            case kScoreCell:
                return count_text(game.score);
            case kLevelCell:
                return count_text(game.level());
            case kLinesCell:
                return count_text(game.lines);
            default:
                return std::to_string(game.next);
        }
    }
    void draw_status(const Game& game, std::size_t, double width, double height,
                     canvas::Painter& painter) const override {
        draw_next_preview(painter, game.next, width, height);
    }

    qel_core::layout::Alignment pause_alignment() const override { return qel_core::layout::Alignment::TopTrailing; }
    bool multi_touch() const override { return false; }
};

}  // namespace

std::vector<BoardCue> on_frame(Game& game, double dt) {
    std::vector<BoardCue> cues;
    for (const FrameAction& action : step_frame(game, dt)) {
        switch (action.kind) {
            case FrameAction::Kind::Play:
                cues.push_back(cue_of(action.cue));
                break;
            case FrameAction::Kind::StoreBest:
                store_best(action.best);
                break;
            case FrameAction::Kind::EnterOver:
                // The kit shows the game-over card in this frame (`result_delay`).
                break;
        }
    }
    return cues;
}

std::vector<BoardCue> on_board_drag(Game& game, const BoardPointer& pan) {
    if (pan.drag == qel_core::event::GesturePhase::Began) {
        drag_begin(game, pan.x, pan.y);
        return {};
    }
    return cues_of(drag_to(game, pan.x, pan.y));
}

std::vector<BoardCue> on_board_tap(Game& game) { return {cue_of(tap(game))}; }

std::vector<BoardCue> on_key(Game& game, const qel_core::event::Key& key) {
    return cues_of(press_arrow(game, key_from_name(key.name)));
}

bool on_pause_tap(const Game& game) { return !game.over; }

SaveState save_hook(const Game& game) { return snapshot(game); }

void reset_hook(Game& game) { game.best = 0; }

bool pause_hook(const Game& game) { return !game.over; }

bool toggle_pause(const Game& game) { return toggled_pause(Phase::Playing, game.over) == Phase::Paused; }

BoardCard card_of(Phase phase) {
    switch (phase) {
        case Phase::Paused:
            return BoardCard::Paused;
        case Phase::Over:
            return BoardCard::GameOver;
        case Phase::Settings:
            return BoardCard::Settings;
        case Phase::Instructions:
            return BoardCard::Help;
        case Phase::Playing:
            break;
    }
    return BoardCard::None;
}

BoxedPiece open_screen() {
    // The kit reads the switches as an object; a document stored as the array of its three values
    // is read here and stored again as the object it stands for.
    if (std::optional<SettingsDocument> stored = gamekit::load<SettingsDocument>(documents().settings)) {
        gamekit::store(documents().settings, *stored);
    }
    board_game::BoardGameSpec spec{
        .images = {},
        .board_id = ElementId::from_static("st_canvas"),
        .pause_id = ElementId::from_static("st_pause"),
        .help_done_id = ElementId::from_static("st_help_done"),
        .save_key = std::string(kSaveKey),
        .settings_key = std::string(kSettingsKey),
        .title = title,
        .help = {},
        .sounds = {descriptor().sounds.begin(), descriptor().sounds.end()},
        .accent = descriptor().accent,
        .top_bar = board_game::TopBar::Plain,
        .status = {{.caption = gamekit::label_gk_score(), .id = ElementId::from_static("st_score"), .min_width = 72},
                   {.caption = text(key::st_level), .id = ElementId::from_static("st_level")},
                   {.caption = text(key::st_lines), .id = ElementId::from_static("st_lines")},
                   {.caption = text(key::st_next),
                    .id = ElementId::from_static("st_next"),
                    .drawn = gamekit::arena::Size{64, 28},
                    .drawn_label = text(key::st_next_a11y)}},
        .input = board_game::BoardInput::Pointer,
        .pause_cue = cue_of(Cue::PauseButton),
        .escape_ignores_repeats = true,
    };
    return board_game::screen(1, std::move(spec), std::make_shared<Screen>());
}

gamekit::StillTile tile_art() { return gamekit::still_art(draw_tile_art); }

BoxedPiece home_tile() { return gamekit::still_home_tile(descriptor()); }

}  // namespace sirtet
