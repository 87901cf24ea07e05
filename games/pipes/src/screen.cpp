// The page: the kit's board-game screen with the game's hooks (the puzzle and its documents, the
// board's drawing and taps, its keys and frames), the panels around the board, and the round's
// operations.

#include "pipes/screen.hpp"
#include "pipes/descriptor.hpp"

#include <string>
#include <utility>
#include <vector>

#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "pipes/draw.hpp"
#include "pipes/shipped_assets.hpp"
#include "pipes/texts.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/inputs.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_reactive/reactive.hpp"
#include "element_ids.hpp"

PP_ID("pp_pause");
PP_ID("pp_moves");
PP_ID("pp_connected");
PP_ID("pp_status");
PP_ID("pp_board");
PP_ID("pp_selection");
PP_ID("pp_lock_mode");

namespace pipes {

namespace board_game = gamekit::board_game;
namespace chrome = gamekit::chrome;
namespace containers = qel_pieces::containers;
using board_game::BoardCard;
using board_game::BoardScreen;
using gamekit::decorate::Decorated;
using qel_core::NodeId;
using qel_core::layout::CrossAlignment;
using qel_pieces::ElementId;
using Rgba = qel_pieces::canvas::Rgba;

namespace {

constexpr Rgba kBackground{12.0 / 255.0, 32.0 / 255.0, 43.0 / 255.0, 1.0};
constexpr Rgba kWhite{1, 1, 1, 1};
constexpr double kPadding = 8;

constexpr BoardCard kNewGameCard = board_game::game_card(0);
constexpr BoardCard kResultCard = board_game::game_card(1);

board_game::BoardCue cue_of(const gamekit::SoundEffect& effect) {
    return {.sound = effect.path.view(), .volume = effect.volume};
}

// The sounds of what a tile did; the records are stored on the solving turn.
Cues follow_up(const ScreenState& state, TileAction action) {
    switch (action) {
        case TileAction::Ignored:
            return {};
        case TileAction::Refused:
            return {cue_of(gamekit::SOUND_WARNING)};
        case TileAction::LockChanged:
            return {cue_of(gamekit::SOUND_TICK)};
        case TileAction::Turned:
            return {cue_of(SOUND_TURN)};
        case TileAction::Solved:
            gamekit::store(kRecordsKey, state.records);
            return {cue_of(SOUND_TURN), cue_of(gamekit::SOUND_SUCCESS)};
    }
    return {};
}

}  // namespace

// --- the round --------------------------------------------------------------------------------------

BoardCard card_of(Overlay overlay) {
    switch (overlay) {
        case Overlay::None:
            return BoardCard::None;
        case Overlay::Paused:
            return BoardCard::Paused;
        case Overlay::NewGame:
            return kNewGameCard;
        case Overlay::SettingsCard:
            return BoardCard::Settings;
        case Overlay::Instructions:
            return BoardCard::Help;
        case Overlay::Result:
            return kResultCard;
    }
    return BoardCard::None;
}

Overlay overlay_of(BoardCard card) {
    for (Overlay overlay :
         {Overlay::Paused, Overlay::NewGame, Overlay::SettingsCard, Overlay::Instructions, Overlay::Result}) {
        if (card_of(overlay) == card) return overlay;
    }
    return Overlay::None;
}

Cues ScreenState::act_on_tile(std::uint64_t tile, bool lock) {
    return follow_up(*this, play.act_on_tile(tile, lock, records));
}

Cues ScreenState::tap(double x, double y, Overlay shown, bool lock_mode) {
    std::optional<TileAction> action = on_board_tap(play, shown, canvas_width, canvas_height, x, y, lock_mode, records);
    return action ? follow_up(*this, *action) : Cues{};
}

Cues ScreenState::on_key(const qel_core::event::Key& key) {
    std::optional<qel_spec::Key> named = qel_spec::Key::from_name(key.name);
    if (!named) return {};
    KeyResult result = pipes::on_key(play, Overlay::None, *named, records);
    if (result.kind == KeyResult::Kind::Pause) pause();
    if (result.kind == KeyResult::Kind::Acted) return follow_up(*this, result.action);
    return {};
}

Cues ScreenState::step(double dt) {
    // The select sound of the result card is the kit's card cue.
    if (play.step(dt).show_result) card_wanted = kResultCard;
    return {};
}

bool ScreenState::needs_frames() const { return play.needs_frames(Overlay::None); }

// Keys reach the puzzle only from the board, so the pause card opens over no other.
void ScreenState::pause() { card_wanted = BoardCard::Paused; }

void ScreenState::refresh_flood() { play.refresh_flood(); }

void ScreenState::clear_records() { records = Records{}; }

void new_game(const BoardScreen& screen, const Controls& controls) {
    std::uint64_t size = controls.size_choice.get_untracked().value_or(
        screen.read<ScreenState>([](const ScreenState& state) { return state.play.board.size; }));
    if (!size_index(size)) size = SIZES[0];
    begin_board(screen, controls, Board::create(size, gamekit::seed()));
}

void restart(const BoardScreen& screen, const Controls& controls) {
    Board board = screen.read<ScreenState>(
        [](const ScreenState& state) { return Board::create(state.play.board.size, state.play.board.seed); });
    begin_board(screen, controls, std::move(board));
}

void begin_board(const BoardScreen& screen, const Controls& controls, Board board) {
    screen.change<ScreenState>([&](ScreenState& state) {
        state.play = Play::begin(std::move(board));
        state.refresh_flood();
    });
    controls.lock_mode.set(false);
    screen.show(BoardCard::None);
    screen.play(cue_of(gamekit::SOUND_START));
}

void open_overlay(const BoardScreen& screen, Overlay card) { screen.open(card_of(card)); }

void close_overlay(const BoardScreen& screen) { screen.back(); }

void resume(const BoardScreen& screen) { screen.show(BoardCard::None); }

namespace {

// --- the panels -------------------------------------------------------------------------------------

// A text of the puzzle, read again whenever the board redraws.
template <class Read>
auto tracked(const BoardScreen& screen, Read read) {
    return [screen, read] {
        screen.track();
        return screen.read<ScreenState>(read);
    };
}

BoxedPiece dynamic_label(qel_pieces::Text value, qel_spec::TextStyleKind kind, ElementId id) {
    return Decorated(
               gamekit::decorate::text_label(std::move(value), {.kind = kind,
                                                                .alignment = qel_pieces::leaves::TextAlignment::Center,
                                                                .colour = kSoftWhite,
                                                                .wrap = true}))
        .element_id(std::move(id))
        .boxed();
}

std::string moves_value(const ScreenState& state) { return moves_text(state.play.board); }

std::string connected_value(const ScreenState& state) { return connected_text(state.play.board, state.play.flood); }

std::string status_value(const ScreenState& state) {
    return qel_localization_ui::resolve(status_text(state.play.flood));
}

std::string selection_value(const ScreenState& state) { return selection_text(state.play.board, state.play.selection); }

BoxedPiece status_area(const BoardScreen& screen) {
    std::vector<BoxedPiece> cells;
    cells.push_back(Decorated(chrome::status_cell(text("pp_moves"), tracked(screen, moves_value), kWhite,
                                                  ElementId::from_static("pp_moves")))
                        .min_width(96)
                        .boxed());
    cells.push_back(Decorated(chrome::status_cell(text("pp_connected"), tracked(screen, connected_value), kTurquoise,
                                                  ElementId::from_static("pp_connected")))
                        .min_width(96)
                        .boxed());
    std::vector<BoxedPiece> parts;
    parts.push_back(chrome::status_row(std::move(cells)));
    parts.push_back(dynamic_label(qel_pieces::Text::dynamic(tracked(screen, status_value)),
                                  qel_spec::TextStyleKind::Body, ElementId::from_static("pp_status")));
    return gamekit::decorate::stack(containers::Axis::Vertical, 6, CrossAlignment::Center, std::move(parts));
}

BoxedPiece lock_toggle(const Controls& controls) {
    qel_reactive::Signal<bool> value = controls.lock_mode;
    BoxedPiece toggle = qel_pieces::make_piece([value](const NodeId& parent) {
        return qel_pieces::leaves::mount_toggle(qel_pieces::leaves::Toggle{value, qel_pieces::Source<bool>(true)},
                                                parent);
    });
    return Decorated(std::move(toggle))
        .accessibility_label(text("pp_lock_mode"))
        .element_id(ElementId::from_static("pp_lock_mode"))
        .boxed();
}

BoxedPiece info_panel(const BoardScreen& screen, const Controls& controls) {
    std::vector<BoxedPiece> row;
    row.push_back(
        gamekit::decorate::label(text("pp_lock_mode"), {.kind = qel_spec::TextStyleKind::Body, .colour = kSoftWhite}));
    row.push_back(lock_toggle(controls));
    BoxedPiece lock_row =
        Decorated(gamekit::decorate::stack(containers::Axis::Horizontal, 10, CrossAlignment::Center, std::move(row)))
            .padding(kPadding, kPadding, kPadding, kPadding)
            .frame(200, std::nullopt)
            .boxed();
    std::vector<BoxedPiece> parts;
    parts.push_back(dynamic_label(qel_pieces::Text::dynamic(tracked(screen, selection_value)),
                                  qel_spec::TextStyleKind::Label, ElementId::from_static("pp_selection")));
    parts.push_back(std::move(lock_row));
    return Decorated(gamekit::decorate::stack(containers::Axis::Vertical, 4, CrossAlignment::Center, std::move(parts)))
        .padding(kPadding, kPadding, kPadding, kPadding)
        .boxed();
}

// --- the game's hooks -------------------------------------------------------------------------------

// The documents as the page opens: the switches, whether the instructions were ever shown, and the
// puzzle (the stored one when it can be played, else a new small one).
struct Opening {
    gamekit::GameSettings shell;
    Board board;
};

Opening open_documents() {
    Opening opened;
    if (std::optional<Settings> stored = gamekit::load<Settings>(kSettingsKey)) {
        opened.shell = stored->shell;
    } else {
        gamekit::GameSettings feedback = gamekit::default_feedback();
        opened.shell.sounds = feedback.sounds;
        opened.shell.vibrations = feedback.vibrations;
        opened.shell.instructions_shown = false;
    }
    std::optional<Board> board;
    if (std::optional<SaveState> saved = gamekit::load<SaveState>(kSaveKey)) board = Board::from_save(*saved);
    opened.board = board ? std::move(*board) : Board::create(SIZES[0], gamekit::seed());
    return opened;
}

ScreenState state_of(Board board) {
    ScreenState state;
    state.play = Play::begin(std::move(board));
    return state;
}

class Game final : public board_game::BoardGame<ScreenState, SaveState> {
public:
    Game(Opening opened, ControlsPtr controls) : opened_(std::move(opened)), controls_(std::move(controls)) {}

    // The puzzle was read, or made, as the page opened (`open_documents`).
    std::optional<ScreenState> load(std::string_view, std::uint32_t) const override {
        ScreenState state = state_of(opened_.board);
        state.records = gamekit::load<Records>(kRecordsKey).value_or(Records{});
        return state;
    }
    board_game::OpenedSettings read_settings(std::string_view) const override {
        return {.switches = opened_.shell, .first_open = !opened_.shell.instructions_shown};
    }
    void store_settings(std::string_view key, const gamekit::GameSettings& switches,
                        const ScreenState&) const override {
        gamekit::store(key, Settings{.shell = switches});
    }
    // The instructions while they were never shown; a restored puzzle goes on without a card.
    BoardCard opening_card(const ScreenState&, bool, bool first_open) const override {
        return first_open ? BoardCard::Help : BoardCard::None;
    }
    SaveState to_save(const ScreenState& state) const override { return state.play.board.to_save(); }
    ScreenState from_save(SaveState saved) const override {
        std::optional<Board> board = Board::from_save(saved);
        return state_of(board ? std::move(*board) : Board::create(SIZES[0], saved.seed));
    }
    bool is_valid(const SaveState& saved) const override { return Board::from_save(saved).has_value(); }
    std::uint32_t player_count(const ScreenState&) const override { return 1; }
    // The page opens its result card itself, once the solved board has shown its wave (`step`).
    bool is_over(const ScreenState&) const override { return false; }
    ScreenState new_game(std::uint32_t, std::uint64_t seed) const override {
        return state_of(Board::create(SIZES[0], seed));
    }
    void reset_records(ScreenState& state) const override { state.clear_records(); }
    void resize(ScreenState& state, double width, double height) const override {
        state.canvas_width = width;
        state.canvas_height = height;
    }
    void draw(const ScreenState& state, const board_game::BoardImages&, double width, double height,
              qel_pieces::canvas::Painter& painter) const override {
        const Play& play = state.play;
        BoardView view{.show_selection = true, .selected = play.selection, .turn = play.turn};
        if (play.turn) view.turn_elapsed = play.turn->elapsed;
        view.solved_elapsed = play.solved_time;
        draw_board(painter, play.board, play.flood, view, width, height);
    }
    // Only taps: the mouse's motion and drags over the board do nothing.
    Cues pointer_event(ScreenState& state, const board_game::BoardPointer& pointer, BoardCard shown) const override {
        if (pointer.kind != board_game::BoardPointer::Kind::Tap) return {};
        return state.tap(pointer.x, pointer.y, overlay_of(shown), controls_->lock_mode.get_untracked());
    }
    Cues key(ScreenState& state, const qel_core::event::Key& key) const override { return state.on_key(key); }
    Cues tick(ScreenState& state, double dt) const override { return state.step(dt); }
    bool needs_frames(const ScreenState& state) const override { return state.needs_frames(); }
    std::optional<BoardCard> take_card(ScreenState& state) const override {
        return std::exchange(state.card_wanted, std::nullopt);
    }
    std::optional<BoxedPiece> card(const BoardScreen& screen, BoardCard shown) const override {
        return overlay_card(screen, controls_, overlay_of(shown));
    }
    std::optional<BoxedPiece> status_panel(const BoardScreen& screen) const override { return status_area(screen); }
    std::optional<BoxedPiece> footer_panel(const BoardScreen& screen) const override {
        return info_panel(screen, *controls_);
    }
    qel_core::layout::Alignment pause_alignment() const override { return qel_core::layout::Alignment::TopTrailing; }
    bool multi_touch() const override { return false; }

private:
    Opening opened_;
    ControlsPtr controls_;
};

std::vector<chrome::Paragraph> help() {
    std::vector<chrome::Paragraph> paragraphs;
    for (LocalizedText& paragraph : instructions())
        paragraphs.push_back({chrome::Paragraph::Kind::Body, std::move(paragraph)});
    return paragraphs;
}

}  // namespace

// --- opening ----------------------------------------------------------------------------------------

BoxedPiece open_screen() {
    Opening opened = open_documents();
    const bool first_open = !opened.shell.instructions_shown;
    const bool sounds = opened.shell.sounds;
    auto controls = std::make_shared<Controls>();
    controls->size_choice = qel_reactive::Signal<std::optional<std::uint64_t>>(std::optional(opened.board.size));
    BoxedPiece page = board_game::screen(1,
                                         {
                                             .board_id = ElementId::from_static("pp_board"),
                                             .pause_id = ElementId::from_static("pp_pause"),
                                             .help_done_id = ElementId::from_static("pp_help_done"),
                                             .save_key = std::string(kSaveKey),
                                             .reset_key = std::string(kRecordsKey),
                                             .settings_key = std::string(kSettingsKey),
                                             .title = title,
                                             .help = help,
                                             .sounds = {kRecipeSounds.begin(), kRecipeSounds.end()},
                                             .accent = kBackground,
                                             .top_bar = board_game::TopBar::Plain,
                                             .input = board_game::BoardInput::Pointer,
                                             .ids = GAMEKIT_BOARD_SETTINGS_HELP_IDS("pp"),
                                             .card_cue = cue_of(gamekit::SOUND_SELECT),
                                             .board_label = [] { return text("pp_board_a11y"); },
                                         },
                                         std::make_shared<Game>(std::move(opened), controls));
    // The kit opens on the instructions without a change of card to sound; the first opening
    // sounds select as every card does.
    if (first_open) gamekit::play_sound(sounds, true, gamekit::SOUND_SELECT);
    return page;
}

gamekit::StillTile tile_art() { return gamekit::still_art(draw_home_tile); }

BoxedPiece home_tile() { return gamekit::still_home_tile(descriptor()); }

}  // namespace pipes
