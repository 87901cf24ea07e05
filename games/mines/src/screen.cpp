// The page: the kit's board-game screen with the game's hooks (restoring the round and the
// settings, the board's drawing, input and frames), the status row over the board and the
// flag-mode control under it.

#include "mines/screen.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "mines/descriptor.hpp"
#include "mines/documents.hpp"
#include "mines/draw.hpp"
#include "mines/texts.hpp"
#include "qel_pieces/canvas.hpp"
#include "element_ids.hpp"

MI_ID("mi_pause");
MI_ID("mi_mines_left");
MI_ID("mi_time");
MI_ID("mi_board");
MI_ID("mi_flag_mode");

namespace mines {

namespace canvas = qel_pieces::canvas;
namespace chrome = gamekit::chrome;
namespace board_game = gamekit::board_game;
using board_game::BoardCue;
using board_game::BoardPointer;
using gamekit::decorate::Decorated;
using qel_pieces::ElementId;
using Cues = std::vector<BoardCue>;

namespace {

constexpr Rgba kStatusColour{1, 1, 1, 1};
constexpr Rgba kScreenBackground{16.0 / 255.0, 20.0 / 255.0, 34.0 / 255.0, 1.0};

BoardCue cue_of(const gamekit::SoundEffect& sound) {
    return {.sound = sound.path.view(), .volume = sound.volume, .effect = sound};
}

Card card_of(Overlay overlay) {
    switch (overlay) {
        case Overlay::Pause:
            return Card::Paused;
        case Overlay::Picker:
            return kPickerCard;
        case Overlay::Won:
            return Card::Won;
        case Overlay::Lost:
            return Card::GameOver;
        case Overlay::Settings:
            return Card::Settings;
        case Overlay::Help:
            return Card::Help;
        case Overlay::None:
            break;
    }
    return Card::None;
}

// What the screen does about a reaction: a finished round stores its records and drops the save,
// the card it names is asked for, and its sounds are the hook's cues.
Cues react(Round& round, Reaction reaction) {
    if (reaction.round_recorded) {
        gamekit::store(kRecordsKey, round.play.records);
        gamekit::remove_save(kSaveKey);
    }
    if (reaction.overlay) round.card_wanted = card_of(*reaction.overlay);
    Cues cues;
    for (const gamekit::SoundEffect& sound : reaction.sounds) cues.push_back(cue_of(sound));
    return cues;
}

// Hit testing and the sparks use the grid as it lies on the board area now.
void lay_out(Play& play) {
    play.layout = Layout::of(play.area_width, play.area_height, play.board.cols, play.board.rows);
}

// A counter of the status row, read again whenever the board redraws.
template <class Read>
BoxedPiece counter(const BoardScreen& screen, qel_localization_ui::LocalizedText caption, ElementId id, Read read) {
    return chrome::status_cell(
        std::move(caption),
        [screen, read] {
            screen.track();
            return screen.read<Round>([&](const Round& round) { return read(round.play); });
        },
        kStatusColour, std::move(id));
}

BoxedPiece status_row(const BoardScreen& screen) {
    std::vector<BoxedPiece> cells;
    cells.push_back(counter(screen, text("mi_mines_left"), ElementId::from_static("mi_mines_left"),
                            [](const Play& play) { return mines_left_text(play.board); }));
    cells.push_back(counter(screen, text("mi_time"), ElementId::from_static("mi_time"),
                            [](const Play& play) { return time_text(play.board.elapsed); }));
    return chrome::status_row(std::move(cells));
}

BoxedPiece flag_mode_button(const BoardScreen& screen, qel_reactive::Signal<bool> flag_mode) {
    BoxedPiece icon = gamekit::decorate::canvas_of([flag_mode](canvas::Painter& painter, double width, double height) {
        paint_flag_icon(painter, width, height, flag_mode.get());
    });
    BoxedPiece button = Decorated(std::move(icon))
                            .tap_action(gamekit::hook_of([screen, flag_mode] {
                                flag_mode.set(!flag_mode.get_untracked());
                                screen.play(cue_of(gamekit::SOUND_TICK));
                            }))
                            .accessibility_label(text("mi_flag_mode_a11y"))
                            .frame(44, 44)
                            .element_id(ElementId::from_static("mi_flag_mode"))
                            .boxed();
    std::vector<BoxedPiece> parts;
    parts.push_back(std::move(button));
    parts.push_back(gamekit::decorate::label(text("mi_flag_mode"),
                                             {.kind = qel_spec::TextStyleKind::Label, .colour = {1, 1, 1, 0.7}}));
    return Decorated(gamekit::decorate::stack(qel_pieces::containers::Axis::Vertical, 2,
                                              qel_core::layout::CrossAlignment::Center, std::move(parts)))
        .padding(8, 8, 8, 8)
        .boxed();
}

class Game final : public board_game::BoardGame<Round, SaveState> {
public:
    explicit Game(Settings opened) : opened_(opened) {}

    Round new_game(std::uint32_t, std::uint64_t seed) const override {
        Round round;
        BoardSize size = board_size(opened_.difficulty);
        round.play.board = Board::create(size.cols, size.rows, size.mines, seed);
        round.play.difficulty = opened_.difficulty;
        round.play.records = stored_records();
        return round;
    }
    SaveState to_save(const Round& round) const override { return round.play.board.to_save(round.play.difficulty); }
    Round from_save(SaveState document) const override {
        Round round;
        if (std::optional<std::pair<Board, Difficulty>> restored = Board::from_save(document)) {
            round.play.board = std::move(restored->first);
            round.play.difficulty = restored->second;
        }
        round.play.records = stored_records();
        return round;
    }
    // A round lost or won was stored on close, but only a round in play is taken up again.
    bool is_valid(const SaveState& document) const override { return Board::from_save(document).has_value(); }
    std::uint32_t player_count(const Round&) const override { return 1; }
    // The round opens its end cards itself, once the explosion or the sweep has played (`tick`).
    bool is_over(const Round&) const override { return false; }
    void reset_records(Round& round) const override { round.play.records = Records{}; }

    board_game::OpenedSettings read_settings(std::string_view) const override {
        return {.switches = {.sounds = opened_.sounds,
                             .vibrations = opened_.vibrations,
                             .instructions_shown = opened_.instructions_shown},
                .first_open = !opened_.instructions_shown};
    }
    // The switches with the difficulty of the round in play.
    void store_settings(std::string_view key, const gamekit::GameSettings& switches,
                        const Round& round) const override {
        gamekit::store(key, Settings{.sounds = switches.sounds,
                                     .vibrations = switches.vibrations,
                                     .instructions_shown = true,
                                     .difficulty = round.play.difficulty});
    }
    // The rules the first time; a restored round goes on without a card.
    Card opening_card(const Round&, bool, bool first_open) const override {
        return first_open ? Card::Help : Card::None;
    }
    // Not over a finished round, whatever asks.
    bool pauses(const Round& round, board_game::PauseCause) const override { return !round.play.board.finished(); }

    void resize(Round& round, double width, double height) const override {
        round.play.area_width = width;
        round.play.area_height = height;
        lay_out(round.play);
    }
    void draw(const Round& round, const board_game::BoardImages&, double width, double height,
              canvas::Painter& painter) const override {
        const Play& play = round.play;
        paint_board(painter, width, height, play.board, play.effects, play.view());
    }
    Cues pointer_event(Round& round, const BoardPointer& pointer, Card shown) const override {
        if (shown != Card::None) return {};
        Play& play = round.play;
        const bool flags = flag_mode.get_untracked();
        if (pointer.kind == BoardPointer::Kind::Tap) return react(round, tap_at(play, pointer.x, pointer.y, flags));
        if (pointer.kind != BoardPointer::Kind::Drag) return {};
        switch (pointer.drag) {
            case qel_core::event::GesturePhase::Began:
                round.press_x = pointer.x;
                round.press_y = pointer.y;
                press_at(play, pointer.x, pointer.y);
                return {};
            case qel_core::event::GesturePhase::Changed:
                drag_by(play, pointer.x - round.press_x, pointer.y - round.press_y);
                return {};
            case qel_core::event::GesturePhase::Ended:
                return react(round, release_at(play, pointer.x, pointer.y, flags));
        }
        return {};
    }
    // Held keys do not repeat their move.
    Cues key(Round& round, const qel_core::event::Key& key) const override {
        if (key.phase != qel_core::event::KeyPhase::Pressed) return {};
        return react(round, on_key(round.play, Overlay::None, key.name, flag_mode.get_untracked()));
    }
    Cues tick(Round& round, double dt) const override {
        return react(round, frame_tick(round.play, dt, flag_mode.get_untracked()));
    }
    bool needs_frames(const Round& round) const override { return mines::needs_frames(round.play); }
    std::optional<Card> take_card(Round& round) const override { return std::exchange(round.card_wanted, {}); }

    std::optional<BoxedPiece> card(const BoardScreen& screen, Card shown) const override {
        return card_for(screen, flag_mode, shown);
    }
    std::optional<BoxedPiece> status_panel(const BoardScreen& screen) const override { return status_row(screen); }
    std::optional<BoxedPiece> footer_panel(const BoardScreen& screen) const override {
        return flag_mode_button(screen, flag_mode);
    }
    qel_core::layout::Alignment pause_alignment() const override { return qel_core::layout::Alignment::TopTrailing; }
    bool multi_touch() const override { return false; }

    // Whether a tap flags in place of revealing: the control under the board and the settings card
    // share it; it is not stored.
    qel_reactive::Signal<bool> flag_mode{false};

private:
    static Records stored_records() { return gamekit::load<Records>(kRecordsKey).value_or(Records{}); }

    Settings opened_;
};

std::vector<chrome::Paragraph> no_help() { return {}; }

}  // namespace

void replay(const BoardScreen& screen, Difficulty difficulty) {
    Cues cues;
    screen.change<Round>([&](Round& round) {
        cues = react(round, new_game(round.play, difficulty, gamekit::seed()));
        round.card_wanted.reset();
        lay_out(round.play);
    });
    gamekit::remove_save(kSaveKey);
    screen.store_settings();
    screen.play(cues);
    screen.show(Card::None);
}

BoxedPiece open_screen() {
    const Settings settings = gamekit::load_settings_or_defaults<Settings>(kSettingsKey);
    return board_game::screen(1,
                              {
                                  .board_id = ElementId::from_static("mi_board"),
                                  .pause_id = ElementId::from_static("mi_pause"),
                                  .help_done_id = ElementId::from_static("mi_help_done"),
                                  .save_key = std::string(kSaveKey),
                                  .reset_key = std::string(kRecordsKey),
                                  .settings_key = std::string(kSettingsKey),
                                  .title = title,
                                  .help = no_help,
                                  .sounds = {descriptor().sounds.begin(), descriptor().sounds.end()},
                                  .accent = kScreenBackground,
                                  .top_bar = board_game::TopBar::Plain,
                                  .input = board_game::BoardInput::Pointer,
                                  .paused_cue = cue_of(gamekit::SOUND_SELECT),
                                  .escape_ignores_repeats = true,
                                  .board_label = [] { return text("mi_board_a11y"); },
                              },
                              std::make_shared<Game>(settings));
}

gamekit::StillTile tile_art() { return gamekit::still_art(draw_home_tile); }

BoxedPiece home_tile() { return gamekit::still_home_tile(descriptor()); }

}  // namespace mines
