// The page on the kit's board-game screen: the game's description of it (ids, keys, sounds, the
// backdrop, the two layers of the field, the status row with the lives display), and its hooks: the
// documents read and written, the frame's advance and the sounds of its events, the mouse, drags,
// taps and keys on the field, when play pauses, the cards each phase shows.

#include "breakout/screen.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "breakout/descriptor.hpp"
#include "breakout/documents.hpp"
#include "breakout/draw.hpp"
#include "breakout/texts.hpp"
#include "element_ids.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/texts.hpp"
#include "breakout/catalog_entries.hpp"

BK_ID("bk_canvas");
BK_ID("bk_pause");
BK_ID("bk_score");
BK_ID("bk_lives");
BK_ID("bk_level");

namespace breakout {

namespace board_game = gamekit::board_game;
namespace canvas = qel_pieces::canvas;
using board_game::BoardCue;
using board_game::BoardPointer;
using qel_pieces::ElementId;

namespace {

constexpr gamekit::Rgba kScoreColour{1, 1, 1, 1};
constexpr gamekit::Rgba kLevelColour{1, 1, 1, 0.7};

// The status row's cells, in order.
enum Cell : std::size_t { kScoreCell = 0, kLivesCell = 1, kLevelCell = 2 };
// The field's canvases, bottom first: the bricks redraw when they change, the moving things every frame.
enum Layer : std::size_t { kBricksLayer = 0, kMovingLayer = 1 };

PointerPhase pointer_phase(qel_core::event::HoverPhase phase) {
    switch (phase) {
        case qel_core::event::HoverPhase::Entered:
            return PointerPhase::Enter;
        case qel_core::event::HoverPhase::Moved:
            return PointerPhase::Motion;
        case qel_core::event::HoverPhase::Left:
            break;
    }
    return PointerPhase::Leave;
}

BoardCue cue_of(const Event& event) {
    EventSound sound = event_sound(event);
    // Effects play at full volume; the paddle at the volume its hit gives.
    return {.sound = sound.path, .volume = sound.by_volume ? sound.volume : 1.0};
}

// The game as the store holds it, on a fresh game of `seed` with the stored best.
Game fresh_game(std::uint64_t seed) {
    Game game = Game::create(seed);
    game.best = gamekit::load<std::int64_t>(kBestKey).value_or(0);
    return game;
}

class Screen final : public board_game::BoardGame<ScreenState, SaveState> {
public:
    SaveState to_save(const ScreenState& state) const override { return save_hook(state); }
    ScreenState from_save(SaveState document) const override {
        ScreenState state{.game = fresh_game(gamekit::seed()), .input = {}, .pointer_in_zone = false};
        restore(state.game, document);
        return state;
    }
    // A save the game cannot take is ignored: a fresh game opens instead.
    bool is_valid(const SaveState& document) const override {
        Game probe = Game::create(1);
        return restore(probe, document);
    }
    std::uint32_t player_count(const ScreenState&) const override { return 1; }
    bool is_over(const ScreenState& state) const override { return state.game.finished(); }
    ScreenState new_game(std::uint32_t, std::uint64_t seed) const override {
        return {.game = fresh_game(seed), .input = {}, .pointer_in_zone = false};
    }
    // A new match on the open game: best, generator, paddle x and field kept.
    ScreenState restart(const ScreenState& finished, std::uint32_t, std::uint64_t) const override {
        ScreenState state = finished;
        state.game.new_match();
        return state;
    }
    void reset_records(ScreenState& state) const override { reset_hook(state); }
    void store_settings(std::string_view, const gamekit::GameSettings& switches, const ScreenState&) const override {
        settings_effect(switches);
    }

    void resize(ScreenState& state, double width, double height) const override { state.game.resize(width, height); }
    void draw_layer(const ScreenState& state, std::size_t layer, const board_game::BoardImages&,
                    const board_game::BoardView&, canvas::Painter& painter) const override {
        if (layer == kBricksLayer) {
            bricks_layer(state, painter);
        } else {
            moving_layer(state, painter);
        }
    }
    std::uint64_t layer_version(const ScreenState& state, std::size_t) const override {
        return state.game.brick_version;
    }

    std::vector<BoardCue> tick(ScreenState& state, double dt) const override { return frame_tick(state, dt); }
    bool needs_frames(const ScreenState& state) const override { return watch_frames(state); }
    BoardCard result_card(const ScreenState& state) const override {
        return state.game.level_complete ? kLevelCard : BoardCard::GameOver;
    }
    // The card opens in the frame that ended the level or the game.
    double result_delay() const override { return 0; }
    std::vector<BoardCue> new_game_cues() const override { return {{.sound = kStartSound, .volume = 1.0}}; }

    // The arrows and ArrowUp act in every phase; under a card their effect shows when play resumes.
    std::vector<BoardCue> key(ScreenState& state, const qel_core::event::Key& key) const override {
        on_key(state, key);
        return {};
    }
    std::vector<BoardCue> pointer_event(ScreenState& state, const BoardPointer& pointer,
                                        BoardCard shown) const override {
        const Phase phase = is_playing(shown) ? Phase::Playing : Phase::Paused;
        switch (pointer.kind) {
            case BoardPointer::Kind::Hover:
                on_pointer_move(state, pointer.x, pointer.y, pointer_phase(pointer.hover), phase);
                break;
            case BoardPointer::Kind::Drag:
                on_pan(state, pointer.x, pointer.y, phase);
                break;
            case BoardPointer::Kind::Tap:
                on_tap(state, phase);
                break;
        }
        return {};
    }
    std::string_view cursor(const ScreenState& state) const override {
        return state.pointer_in_zone ? "none" : "default";
    }
    bool pauses(const ScreenState& state, board_game::PauseCause cause) const override {
        if (cause == board_game::PauseCause::App) return pause_hook(state);
        return on_pause_tap(state);
    }
    BoardCard opening_card(const ScreenState& state, bool restored, bool first_open) const override {
        const gamekit::GameSettings settings{.sounds = true, .vibrations = true, .instructions_shown = !first_open};
        return card_of(opening_phase(settings, state.game, restored && state.game.in_flight()));
    }
    std::optional<BoxedPiece> card(const BoardScreen& screen, BoardCard card) const override {
        return card_for_phase(screen, phase_of(card));
    }

    std::string status_value(const ScreenState& state, std::size_t cell) const override {
        switch (cell) {
            case kScoreCell:
                return std::to_string(state.game.score);
            case kLivesCell:
                return std::to_string(state.game.lives);
            default:
                return std::to_string(state.game.level);
        }
    }
    gamekit::Rgba status_colour(const ScreenState&, std::size_t cell) const override {
        return cell == kLevelCell ? kLevelColour : kScoreColour;
    }
    void draw_status(const ScreenState& state, std::size_t, double width, double height,
                     canvas::Painter& painter) const override {
        paint_lives(painter, width, height, state.game.lives);
    }

    qel_core::layout::Alignment pause_alignment() const override { return qel_core::layout::Alignment::TopTrailing; }
    bool multi_touch() const override { return false; }
};

}  // namespace

std::vector<gamekit::chrome::Paragraph> help_paragraphs() {
    using Paragraph = gamekit::chrome::Paragraph;
    std::vector<Paragraph> paragraphs;
    for (const HelpEntry& entry : kHelpEntries) {
        paragraphs.push_back(
            {entry.heading ? Paragraph::Kind::Heading : Paragraph::Kind::Body, breakout::text(entry.key)});
    }
    return paragraphs;
}

bool is_playing(BoardCard shown) { return shown == BoardCard::None; }

void set_phase(const BoardScreen& screen, Phase phase) { screen.show(card_of(phase)); }

std::vector<BoardCue> frame_tick(ScreenState& screen, double dt) {
    std::vector<Event> events = advance_frame(screen.game, dt);
    std::vector<BoardCue> cues;
    cues.reserve(events.size());
    for (const Event& event : events) cues.push_back(cue_of(event));
    // The step raised the best as the game or the level ended: kept at once, so a kill before the
    // next save still finds it.
    if (raised_best(events)) store_best(screen.game.best);
    return cues;
}

void on_pointer_move(ScreenState& screen, double x, double y, PointerPhase pointer, Phase phase) {
    screen.pointer_in_zone = pointer_move(screen.game, screen.input, phase, x, y, pointer);
}

void on_pan(ScreenState& screen, double x, double y, Phase phase) { pan(screen.game, screen.input, phase, x, y); }

void on_tap(ScreenState& screen, Phase phase) { tap(screen.game, phase); }

void on_key(ScreenState& screen, const qel_core::event::Key& key) {
    // The arrows and ArrowUp act in every phase; under a card their effect shows when play resumes.
    (void)press_key(screen.game, Phase::Playing, key_from_name(key.name));
}

bool on_pause_tap(const ScreenState& screen) { return pause_tap(screen.game, Phase::Playing).has_value(); }

void new_game(const BoardScreen& screen) { screen.new_game(); }

void next_level(const BoardScreen& screen) {
    screen.change<ScreenState>([](ScreenState& state) { state.game.next_level(); });
    set_phase(screen, Phase::Playing);
    screen.play({.sound = kStartSound, .volume = 1.0});
}

SaveState save_hook(const ScreenState& screen) { return snapshot(screen.game); }

bool watch_frames(const ScreenState& screen) {
    (void)screen;
    return true;
}

bool pause_hook(const ScreenState& screen) { return should_pause(screen.game, Phase::Playing); }

void reset_hook(ScreenState& screen) { screen.game.best = 0; }

void settings_effect(const gamekit::GameSettings& switches) { store_settings(switches.sounds, switches.vibrations); }

void background_layer(canvas::Painter& painter, double width, double height) {
    paint_background(painter, width, height);
}

void bricks_layer(const ScreenState& screen, canvas::Painter& painter) { paint_bricks(screen.game, painter); }

void moving_layer(const ScreenState& screen, canvas::Painter& painter) {
    paint_moving(screen.game, painter, launch_hints());
}

board_game::StatusCell lives_cell() {
    return {.caption = breakout::text(key::bk_lives),
            .id = ElementId::from_static("bk_lives"),
            .drawn = gamekit::arena::Size{62, 22},
            .drawn_count = true};
}

Phase phase_of(BoardCard card) {
    if (card == kLevelCard) return Phase::LevelComplete;
    switch (card) {
        case BoardCard::Paused:
            return Phase::Paused;
        case BoardCard::GameOver:
            return Phase::GameOver;
        case BoardCard::Settings:
            return Phase::Settings;
        case BoardCard::Help:
            return Phase::Instructions;
        default:
            break;
    }
    return Phase::Playing;
}

BoardCard card_of(Phase phase) {
    switch (phase) {
        case Phase::Paused:
            return BoardCard::Paused;
        case Phase::LevelComplete:
            return kLevelCard;
        case Phase::GameOver:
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
    board_game::BoardGameSpec spec{
        .images = {},
        .board_id = ElementId::from_static("bk_canvas"),
        .pause_id = ElementId::from_static("bk_pause"),
        .help_done_id = ElementId::from_static("bk_help_done"),
        .save_key = std::string(kSaveKey),
        .settings_key = std::string(kSettingsKey),
        .title = title,
        .help = help_paragraphs,
        .sounds = {SOUNDS.begin(), SOUNDS.end()},
        .accent = descriptor().accent,
        .top_bar = board_game::TopBar::Plain,
        .status = {{.caption = gamekit::label_gk_score(), .id = ElementId::from_static("bk_score"), .min_width = 88},
                   lives_cell(),
                   {.caption = breakout::text(key::bk_level_caption),
                    .id = ElementId::from_static("bk_level"),
                    .min_width = 56}},
        .input = board_game::BoardInput::Pointer,
        .backdrop = background_layer,
        .layers = 2,
        .pause_cue = BoardCue{.sound = kSelectSound, .volume = 1.0},
        .keys_under_cards = true,
        .ids = GAMEKIT_BOARD_PAUSE_IDS("bk"),
    };
    return board_game::screen(1, std::move(spec), std::make_shared<Screen>());
}

gamekit::StillTile tile_art() { return gamekit::still_art(tile_scene); }

BoxedPiece home_tile() { return gamekit::still_home_tile(descriptor()); }

}  // namespace breakout
