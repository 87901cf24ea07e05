// The page on the kit's board-game screen: the opening (settings, statistics, saved game or a first
// deal), the table's input and frames, its two layers, the panels over and under it, and the hooks
// through which the kit saves, pauses and resets it.

#include "solitaire/screen.hpp"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "gamekit/texts.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/containers.hpp"
#include "qel_pieces/decorators.hpp"
#include "solitaire/descriptor.hpp"
#include "solitaire/draw.hpp"
#include "solitaire/records.hpp"
#include "solitaire/save.hpp"
#include "solitaire/storage.hpp"
#include "solitaire/texts.hpp"
#include "element_ids.hpp"

SOL_ID("sol_pause");
SOL_ID("sol_score");
SOL_ID("sol_time");
SOL_ID("sol_moves");
SOL_ID("sol_canvas");
SOL_ID("sol_hint");
SOL_ID("sol_undo");
SOL_ID("sol_help_done");

namespace solitaire {

namespace board = gamekit::board_game;
namespace canvas = qel_pieces::canvas;
namespace chrome = gamekit::chrome;
using board::BoardCard;
using board::BoardCue;
using gamekit::decorate::Decorated;
using qel_pieces::ElementId;

namespace {

constexpr Rgba kStatusColour{1, 1, 1, 1};
constexpr Rgba kScoreColour{1.0, 0.84, 0.25, 1};
constexpr Rgba kAccent{0.03, 0.22, 0.14, 1.0};
constexpr BoardCard kStuckCard = board::game_card(0);

const gamekit::Documents& documents() {
    static const gamekit::Documents game =
        gamekit::Documents::of("solitaire", {.save = "v1", .records = "stats", .reset = "stats"});
    return game;
}

// Hint and Undo are live: a game in play, no deal pending, no finish running, no celebration.
bool table_live(const Play& play) {
    const TableState& t = play.table;
    return !t.game.won && !t.deal_pending() && !t.autoplay && !t.celebration;
}

std::vector<BoardCue> on_input(Session& session, const InputResult& result) {
    return react(session, feedback(session.play, result));
}

// The table's pointer: hovering shows where a click would go, a click turns the stock or sends a
// card home, a drag moves cards. Only hovering goes on under a card.
std::vector<BoardCue> pointer_event(Session& session, const board::BoardPointer& pointer, BoardCard shown) {
    using Kind = board::BoardPointer::Kind;
    using qel_core::event::GesturePhase;
    Play& play = session.play;
    if (pointer.kind == Kind::Hover) {
        std::optional<Point> at;
        if (pointer.hover != qel_core::event::HoverPhase::Left) at = Point{pointer.x, pointer.y};
        (void)hover_at(play, at);
        return {};
    }
    if (shown != BoardCard::None) return {};
    if (pointer.kind == Kind::Tap) {
        Reaction ended = finish_celebration(play);
        if (ended.overlay) return react(session, std::move(ended));
        return on_input(session, on_tap(play, pointer.x, pointer.y));
    }
    switch (pointer.drag) {
        case GesturePhase::Began: {
            if (!begin_drag(play, pointer.x - pointer.dx, pointer.y - pointer.dy)) return {};
            (void)drag_to(play, pointer.x, pointer.y);
            Reaction reaction;
            reaction.sounds.push_back(kPickupSound);
            reaction.redraw_all();
            return react(session, std::move(reaction));
        }
        case GesturePhase::Changed:
            return react(session, drag_to(play, pointer.x, pointer.y));
        case GesturePhase::Ended:
            if (!play.table.drag) return {};
            (void)drag_to(play, pointer.x, pointer.y);
            return on_input(session, end_drag(play));
    }
    return {};
}

BoxedPiece status_panel(const BoardScreen& screen) {
    auto cell = [screen](LocalizedText caption, ElementId id, Rgba colour, std::string (*value)(const Play&)) {
        return chrome::status_cell(
            std::move(caption),
            [screen, value] {
                screen.track();
                return screen.read<Session>([value](const Session& session) { return value(session.play); });
            },
            colour, std::move(id));
    };
    std::vector<BoxedPiece> cells;
    cells.push_back(
        cell(gamekit::label_gk_score(), ElementId::from_static("sol_score"), kScoreColour, [](const Play& play) {
            return std::to_string(static_cast<std::int64_t>(std::round(play.table.shown_score)));
        }));
    cells.push_back(cell(text("sol_time"), ElementId::from_static("sol_time"), kStatusColour,
                         [](const Play& play) { return time_text(play.table.game.elapsed); }));
    cells.push_back(cell(text("sol_moves"), ElementId::from_static("sol_moves"), kStatusColour,
                         [](const Play& play) { return std::to_string(play.table.game.moves); }));
    return chrome::status_row(std::move(cells));
}

BoxedPiece icon_button(const BoardScreen& screen, LocalizedText label, ElementId id, bool (*enabled)(const Play&),
                       void (*glyph)(canvas::Painter&, Rgba, double, double, double), Reaction (*action)(Play&)) {
    auto live = [screen, enabled] {
        return screen.read<Session>([enabled](const Session& session) { return enabled(session.play); });
    };
    BoxedPiece icon =
        gamekit::decorate::canvas_of([screen, live, glyph](canvas::Painter& painter, double width, double height) {
            screen.track();
            // White, dimmed while the button does nothing.
            const Rgba ink{1, 1, 1, live() ? 0.8 : 0.3};
            glyph(painter, ink, width / 2, height / 2, 24);
        });
    return Decorated(std::move(icon))
        .tap_action(gamekit::hook_of([screen, live, action] {
            if (screen.shown() != BoardCard::None || !live()) return;
            Reaction reaction;
            screen.change<Session>([&](Session& session) { reaction = action(session.play); });
            react(screen, std::move(reaction));
            // The press focused the button: the table takes the keys back, so that Backspace
            // after a click on Undo undoes again.
            screen.focus_board();
        }))
        .accessibility_label(std::move(label))
        .frame(44, 44)
        .element_id(std::move(id))
        .boxed();
}

BoxedPiece buttons_row(const BoardScreen& screen) {
    std::vector<BoxedPiece> parts;
    parts.push_back(icon_button(screen, text("sol_hint"), ElementId::from_static("sol_hint"), table_live,
                                draw_hint_glyph, start_hint));
    parts.push_back(icon_button(
        screen, gamekit::label_gk_undo(), ElementId::from_static("sol_undo"),
        [](const Play& play) { return table_live(play) && !play.table.game.history.empty(); }, draw_undo_glyph,
        undo_move));
    return Decorated(gamekit::decorate::stack(qel_pieces::containers::Axis::Horizontal, 12,
                                              qel_core::layout::CrossAlignment::Center, std::move(parts)))
        .padding(8, 8, 8, 8)
        .boxed();
}

class SolitaireBoard final : public board::BoardGame<Session, StoredGame> {
public:
    // A pending deal is stored as null: the next opening deals afresh.
    StoredGame to_save(const Session& session) const override {
        StoredGame document;
        if (!session.play.table.deal_pending()) document = SaveState::of(session.play.table.game);
        return document;
    }
    Session from_save(StoredGame document) const override {
        Session session = fresh();
        if (document) {
            if (std::optional<Game> restored = Game::from_save(std::move(*document)))
                restore_game(session.play, std::move(*restored));
        }
        return session;
    }
    bool is_valid(const StoredGame& document) const override { return document.has_value(); }
    std::uint32_t player_count(const Session&) const override { return 1; }
    std::uint32_t players_for(std::uint32_t) const override { return 1; }
    std::optional<Session> load(std::string_view key, std::uint32_t) const override {
        std::optional<SaveState> saved = load_saved_game(key);
        if (!saved) return std::nullopt;
        std::optional<Game> restored = Game::from_save(std::move(*saved));
        if (!restored) return std::nullopt;
        Session session = fresh();
        restore_game(session.play, std::move(*restored));
        return session;
    }
    // A won game shows its own card; the screen's result card never opens by itself.
    bool is_over(const Session&) const override { return false; }
    // A fresh table always deals Turn One; the stored null of a pending deal lands here too.
    Session new_game(std::uint32_t, std::uint64_t seed) const override {
        Session session = fresh();
        begin_deal(session.play.table, DrawMode::One, seed, session.winnable);
        return session;
    }
    void reset_records(Session& session) const override {
        session.play.stats.reset();
        ++session.table_version;
    }
    void draw_layer(const Session& session, std::size_t layer, const board::BoardImages&, const board::BoardView& view,
                    canvas::Painter& painter) const override {
        if (layer == 0) {
            // The felt and the cards lying still.
            draw_felt(painter, view.width, view.height);
            draw_table_layer(painter, session.play.table, view.width, view.height);
        } else {
            // Everything that moves, over the still layer.
            draw_motion_layer(painter, session.play.table, view.width, view.height,
                              [](std::string_view key) { return resolved(key); });
        }
    }
    std::uint64_t layer_version(const Session& session, std::size_t) const override { return session.table_version; }
    // The size the pointer, the flights and the celebration work in, as drawing does.
    void resize(Session& session, double width, double height) const override {
        session.play.table.set_canvas(width, height);
        ++session.table_version;
    }
    std::vector<BoardCue> pointer_event(Session& session, const board::BoardPointer& pointer,
                                        BoardCard shown) const override {
        return solitaire::pointer_event(session, pointer, shown);
    }
    std::vector<BoardCue> tick(Session& session, double dt) const override {
        return react(session, on_frame(session.play, dt));
    }
    std::vector<BoardCue> key(Session& session, const qel_core::event::Key& key) const override {
        const bool repeat = key.phase == qel_core::event::KeyPhase::Repeated;
        return on_input(session, on_key(session.play, key.name, repeat));
    }
    bool needs_frames(const Session& session) const override { return solitaire::needs_frames(session.play); }
    std::optional<BoxedPiece> card(const BoardScreen& screen, BoardCard card) const override {
        for (Overlay overlay : {Overlay::PauseMenu, Overlay::WinCard, Overlay::StuckCard, Overlay::DrawPicker,
                                Overlay::SettingsCard, Overlay::InstructionsCard}) {
            if (card_of(overlay) == card) return card_for(screen, overlay);
        }
        return std::nullopt;
    }
    // The instructions the first time, else the win card over a restored won game, else none.
    BoardCard opening_card(const Session& session, bool restored, bool first_open) const override {
        if (first_open) return BoardCard::Help;
        if (restored && session.play.table.game.won) return BoardCard::Won;
        return BoardCard::None;
    }
    bool pauses(const Session&, board::PauseCause) const override { return true; }
    qel_core::layout::Alignment pause_alignment() const override { return qel_core::layout::Alignment::TopTrailing; }
    bool multi_touch() const override { return false; }
    void release_press(Session& session) const override { pause(session); }
    std::optional<BoardCard> take_card(Session& session) const override {
        if (!session.asked) return std::nullopt;
        const BoardCard card = card_of(*session.asked);
        session.asked.reset();
        return card;
    }
    std::optional<BoxedPiece> status_panel(const BoardScreen& screen) const override {
        return solitaire::status_panel(screen);
    }
    std::optional<BoxedPiece> footer_panel(const BoardScreen& screen) const override { return buttons_row(screen); }
    board::OpenedSettings read_settings(std::string_view key) const override {
        const Settings settings = gamekit::load_settings_or_defaults<Settings>(key);
        winnable_ = settings.winnable;
        return {.switches = {.sounds = settings.sounds,
                             .vibrations = settings.vibrations,
                             .instructions_shown = settings.instructions_shown},
                .first_open = !settings.instructions_shown};
    }
    void store_settings(std::string_view, const gamekit::GameSettings& switches,
                        const Session& session) const override {
        solitaire::store_settings(switches, session);
    }

private:
    // A table with the stored statistics and the stored switch, before any deal.
    Session fresh() const {
        Session session;
        session.play.stats = gamekit::load<Stats>(kStatsKey).value_or(Stats{});
        session.winnable = winnable_;
        return session;
    }

    // The stored switch as the screen opened, for the table it opens with.
    mutable bool winnable_ = true;
};

}  // namespace

BoardCard card_of(Overlay overlay) {
    switch (overlay) {
        case Overlay::PauseMenu:
            return BoardCard::Paused;
        case Overlay::WinCard:
            return BoardCard::Won;
        case Overlay::StuckCard:
            return kStuckCard;
        case Overlay::DrawPicker:
            return BoardCard::Difficulty;
        case Overlay::SettingsCard:
            return BoardCard::Settings;
        case Overlay::InstructionsCard:
            return BoardCard::Help;
        case Overlay::None:
            break;
    }
    return BoardCard::None;
}

std::vector<BoardCue> react(Session& session, Reaction reaction) {
    if (reaction.store_stats) gamekit::store(kStatsKey, session.play.stats);
    if (reaction.remove_save) gamekit::remove_save(kGameKey);
    if (reaction.table_changed) ++session.table_version;
    if (reaction.overlay) session.asked = reaction.overlay;
    std::vector<BoardCue> cues;
    for (const gamekit::SoundEffect& sound : reaction.sounds) {
        if (sound.path.view().empty()) continue;  // a vibration alone: nothing vibrates here
        cues.push_back(BoardCue{.sound = sound.path.view(), .effect = sound});
    }
    return cues;
}

void react(const BoardScreen& screen, Reaction reaction) {
    std::vector<BoardCue> cues;
    std::optional<Overlay> asked;
    screen.change<Session>([&](Session& session) {
        cues = react(session, std::move(reaction));
        asked = std::exchange(session.asked, std::nullopt);
    });
    screen.play(cues);
    if (asked) set_overlay(screen, *asked);
}

void set_overlay(const BoardScreen& screen, Overlay overlay) {
    if (overlay == Overlay::None) {
        screen.show(BoardCard::None);
    } else {
        screen.open(card_of(overlay));
    }
}

void store_settings(const gamekit::GameSettings& switches, const Session& session) {
    Settings settings{.sounds = switches.sounds,
                      .vibrations = switches.vibrations,
                      .instructions_shown = true,
                      .winnable = session.winnable};
    gamekit::store(kSettingsKey, settings);
}

void pause(Session& session) { cancel_drag(session.play.table); }

void start_new_game(const BoardScreen& screen, DrawMode mode) {
    Reaction reaction;
    screen.change<Session>(
        [&](Session& session) { reaction = new_game(session.play, mode, gamekit::seed(), session.winnable); });
    react(screen, std::move(reaction));
}

BoxedPiece open_screen() {
    return board::screen(
        1,
        {
            .board_id = ElementId::from_static("sol_canvas"),
            .pause_id = ElementId::from_static("sol_pause"),
            .help_done_id = ElementId::from_static("sol_help_done"),
            .save_key = std::string(kGameKey),
            .reset_key = std::string(kStatsKey),
            .settings_key = std::string(kSettingsKey),
            .title = title,
            .sounds = {descriptor().sounds.begin(), descriptor().sounds.end()},
            .accent = kAccent,
            .top_bar = board::TopBar::Plain,
            .input = board::BoardInput::Pointer,
            .layers = 2,
            .pause_cue = BoardCue{.sound = gamekit::SOUND_SELECT.path.view(), .effect = gamekit::SOUND_SELECT},
            .escape_ignores_repeats = true,
            .board_label = [] { return text("sol_table_a11y"); },
        },
        std::make_shared<SolitaireBoard>());
}

gamekit::StillTile tile_art() { return gamekit::still_art(draw_home_tile); }

BoxedPiece home_tile() { return gamekit::still_home_tile(descriptor()); }

bool reset_records() { return documents().reset_records().cleared; }

}  // namespace solitaire
