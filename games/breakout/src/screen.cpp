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
BK_ID("bk_help_done");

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

class Screen final : public board_game::BoardGame<Session, SaveState> {
public:
    SaveState to_save(const Session& session) const override { return snapshot(session.game); }
    Session from_save(SaveState document) const override {
        Session session{.game = fresh_game(gamekit::seed()), .input = {}, .pointer_in_zone = false};
        restore(session.game, document);
        return session;
    }
    // A save the game cannot take is ignored: a fresh game opens instead.
    bool is_valid(const SaveState& document) const override {
        Game probe = Game::create(1);
        return restore(probe, document);
    }
    std::uint32_t player_count(const Session&) const override { return 1; }
    bool is_over(const Session& session) const override { return session.game.finished(); }
    Session new_game(std::uint32_t, std::uint64_t seed) const override {
        return {.game = fresh_game(seed), .input = {}, .pointer_in_zone = false};
    }
    // A new match on the open game: best, generator, paddle x and field kept.
    Session restart(const Session& finished, std::uint32_t, std::uint64_t) const override {
        Session session = finished;
        session.game.new_match();
        return session;
    }
    void reset_records(Session& session) const override { session.game.best = 0; }

    void resize(Session& session, double width, double height) const override { session.game.resize(width, height); }
    void draw_layer(const Session& session, std::size_t layer, const board_game::BoardImages&,
                    const board_game::BoardView&, canvas::Painter& painter) const override {
        if (layer == kBricksLayer) {
            paint_bricks(session.game, painter);
        } else {
            paint_moving(session.game, painter, launch_hints());
        }
    }
    std::uint64_t layer_version(const Session& session, std::size_t) const override {
        return session.game.brick_version;
    }

    std::vector<BoardCue> tick(Session& session, double dt) const override {
        std::vector<Event> events = advance_frame(session.game, dt);
        std::vector<BoardCue> cues;
        cues.reserve(events.size());
        for (const Event& event : events) cues.push_back(cue_of(event));
        // The step raised the best as the game or the level ended: kept at once, so a kill before
        // the next save still finds it.
        if (raised_best(events)) store_best(session.game.best);
        return cues;
    }
    bool needs_frames(const Session&) const override { return true; }
    BoardCard result_card(const Session& session) const override {
        return session.game.level_complete ? kLevelCard : BoardCard::GameOver;
    }
    // The card opens in the frame that ended the level or the game.
    double result_delay() const override { return 0; }
    std::vector<BoardCue> new_game_cues() const override { return {{.sound = kStartSound, .volume = 1.0}}; }

    // The arrows and ArrowUp act in every phase; under a card their effect shows when play resumes.
    std::vector<BoardCue> key(Session& session, const qel_core::event::Key& key) const override {
        (void)press_key(session.game, Phase::Playing, key_from_name(key.name));
        return {};
    }
    std::vector<BoardCue> pointer_event(Session& session, const BoardPointer& pointer, BoardCard shown) const override {
        const Phase phase = shown == BoardCard::None ? Phase::Playing : Phase::Paused;
        switch (pointer.kind) {
            case BoardPointer::Kind::Hover:
                session.pointer_in_zone = pointer_move(session.game, session.input, phase, pointer.x, pointer.y,
                                                       pointer_phase(pointer.hover));
                break;
            case BoardPointer::Kind::Drag:
                pan(session.game, session.input, phase, pointer.x, pointer.y);
                break;
            case BoardPointer::Kind::Tap:
                breakout::tap(session.game, phase);
                break;
        }
        return {};
    }
    std::string_view cursor(const Session& session) const override {
        return session.pointer_in_zone ? "none" : "default";
    }
    bool pauses(const Session& session, board_game::PauseCause cause) const override {
        if (cause == board_game::PauseCause::App) return should_pause(session.game, Phase::Playing);
        return pause_tap(session.game, Phase::Playing).has_value();
    }
    BoardCard opening_card(const Session& session, bool restored, bool first_open) const override {
        const gamekit::GameSettings settings{.sounds = true, .vibrations = true, .instructions_shown = !first_open};
        return card_of(opening_phase(settings, session.game, restored && session.game.in_flight()));
    }
    std::optional<BoxedPiece> card(const BoardScreen& screen, BoardCard card) const override {
        return card_for(screen, card);
    }

    std::string status_value(const Session& session, std::size_t cell) const override {
        switch (cell) {
            case kScoreCell:
                return std::to_string(session.game.score);
            case kLivesCell:
                return std::to_string(session.game.lives);
            default:
                return std::to_string(session.game.level);
        }
    }
    gamekit::Rgba status_colour(const Session&, std::size_t cell) const override {
        return cell == kLevelCell ? kLevelColour : kScoreColour;
    }
    void draw_status(const Session& session, std::size_t, double width, double height,
                     canvas::Painter& painter) const override {
        paint_lives(painter, width, height, session.game.lives);
    }

    qel_core::layout::Alignment pause_alignment() const override { return qel_core::layout::Alignment::TopTrailing; }
    bool multi_touch() const override { return false; }
};

// The pause card's ids are the game's own; the kit's other standard cards are not shown.
board_game::CardIds card_ids() {
    gamekit::cards::PauseIds pause = GAMEKIT_PAUSE_IDS("bk");
    return {.pause_card = pause.card,
            .resume = pause.resume,
            .new_game = pause.new_game,
            .settings = pause.settings,
            .instructions = pause.instructions,
            .quit = pause.quit};
}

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
                   {.caption = breakout::text(key::bk_lives),
                    .id = ElementId::from_static("bk_lives"),
                    .drawn = gamekit::arena::Size{62, 22}},
                   {.caption = breakout::text(key::bk_level_caption),
                    .id = ElementId::from_static("bk_level"),
                    .min_width = 56}},
        .input = board_game::BoardInput::Pointer,
        .backdrop = paint_background,
        .layers = 2,
        .pause_cue = BoardCue{.sound = kSelectSound, .volume = 1.0},
        .keys_under_cards = true,
        .ids = card_ids(),
    };
    return board_game::screen(1, std::move(spec), std::make_shared<Screen>());
}

BoxedPiece home_tile() { return gamekit::decorate::canvas_of(tile_scene); }

}  // namespace breakout
