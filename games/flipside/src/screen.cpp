// The page: the kit's board-game screen with the game's hooks (the match and its documents, the
// board's drawing and input, the disc counts, status and selection lines around the board, and the
// cards).

#include "flipside/screen.hpp"
#include "flipside/descriptor.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "element_ids.hpp"
#include "flipside/catalog_entries.hpp"
#include "flipside/documents.hpp"
#include "flipside/draw.hpp"
#include "flipside/texts.hpp"
#include "gamekit/cards.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/multiplayer.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "gamekit/texts.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_pieces/picker.hpp"
#include "qel_reactive/reactive.hpp"

FS_ID("fs_pause");
FS_ID("fs_black_score");
FS_ID("fs_white_score");
FS_ID("fs_status");
FS_ID("fs_board");
FS_ID("fs_selection");
GAMEKIT_DECLARE_HELP_CARD_IDS(FS_ID, "fs");
FS_ID("fs_new_card");
FS_ID("fs_mode");
FS_ID("fs_difficulty");
FS_ID("fs_start");
FS_ID("fs_cancel");
FS_ID("fs_result");
FS_ID("fs_result_score");
FS_ID("fs_result_quit");

namespace flipside {

namespace canvas = qel_pieces::canvas;
namespace cards = gamekit::cards;
namespace chrome = gamekit::chrome;
namespace board_game = gamekit::board_game;
using board_game::BoardScreen;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_core::NodeId;
using qel_pieces::ElementId;

namespace {

// The result pill of a win: slate for Black, cream for White (which takes the pill's dark text).
constexpr gamekit::Rgba kBlackWinsPill{60.0 / 255.0, 70.0 / 255.0, 86.0 / 255.0, 1.0};
constexpr gamekit::Rgba kWhiteWinsPill{238.0 / 255.0, 229.0 / 255.0, 207.0 / 255.0, 1.0};

std::string selection_value(const ScreenState& state) {
    return selection_description(state.game.board, state.selection);
}

// A text of the match, read again whenever the board redraws.
template <class Read>
auto tracked(const BoardScreen& screen, Read read) {
    return [screen, read] {
        screen.track();
        return screen.read<ScreenState>(read);
    };
}

BoxedPiece dynamic_label(qel_pieces::Text shown, qel_spec::TextStyleKind kind, gamekit::Rgba colour) {
    return gamekit::decorate::text_label(
        std::move(shown),
        {.kind = kind, .alignment = qel_pieces::leaves::TextAlignment::Center, .colour = colour, .wrap = true});
}

BoxedPiece score_cell(const BoardScreen& screen, bool black, ElementId id) {
    return Decorated(chrome::status_cell(text(black ? key::fs_black : key::fs_white),
                                         tracked(screen, black ? black_count_text : white_count_text),
                                         gamekit::Rgba{1, 1, 1, 1}, std::move(id)))
        .min_width(72)
        .boxed();
}

BoxedPiece status_area(const BoardScreen& screen) {
    std::vector<BoxedPiece> cells;
    cells.push_back(score_cell(screen, true, ElementId::from_static("fs_black_score")));
    cells.push_back(score_cell(screen, false, ElementId::from_static("fs_white_score")));
    std::vector<BoxedPiece> column;
    column.push_back(chrome::status_row(std::move(cells)));
    column.push_back(
        Decorated(
            dynamic_label(qel_pieces::Text::dynamic(tracked(
                              screen, [](const ScreenState& state) { return status_text(state.game, state.passed); })),
                          qel_spec::TextStyleKind::Body, gamekit::Rgba{1, 1, 1, 0.85}))
            .element_id(ElementId::from_static("fs_status"))
            .boxed());
    return gamekit::decorate::stack(qel_pieces::containers::Axis::Vertical, 6, qel_core::layout::CrossAlignment::Center,
                                    std::move(column));
}

// The selected square's description, and the hint under it.
BoxedPiece bottom(const BoardScreen& screen) {
    std::vector<BoxedPiece> column;
    column.push_back(Decorated(dynamic_label(qel_pieces::Text::dynamic(tracked(screen, selection_value)),
                                             qel_spec::TextStyleKind::Label, gamekit::Rgba{1, 1, 1, 0.85}))
                         .element_id(ElementId::from_static("fs_selection"))
                         .boxed());
    column.push_back(
        gamekit::decorate::label(text(key::fs_board_hint), {.kind = qel_spec::TextStyleKind::Label,
                                                            .alignment = qel_pieces::leaves::TextAlignment::Center,
                                                            .colour = gamekit::Rgba{1, 1, 1, 0.55},
                                                            .wrap = true}));
    return Decorated(gamekit::decorate::stack(qel_pieces::containers::Axis::Vertical, 4,
                                              qel_core::layout::CrossAlignment::Center, std::move(column)))
        .padding(12, 12, 12, 12)
        .boxed();
}

BoxedPiece picker(qel_reactive::Signal<std::optional<std::uint64_t>> selection, std::vector<LocalizedText> names) {
    qel_pieces::inputs::PickerOptions options;
    for (std::size_t i = 0; i < names.size(); ++i) {
        options.emplace_back(i, qel_pieces::text_from_localized(std::move(names[i])));
    }
    qel_pieces::inputs::Picker piece;
    piece.options = qel_pieces::Source<qel_pieces::inputs::PickerOptions>(std::move(options));
    piece.selection = std::move(selection);
    return qel_pieces::make_piece([piece = std::move(piece)](const NodeId& parent) mutable {
        return qel_pieces::inputs::mount_picker(std::move(piece), parent);
    });
}

std::vector<LocalizedText> level_names() {
    return {gamekit::label_gk_easy(), gamekit::label_gk_medium(), gamekit::label_gk_hard()};
}

BoxedPiece body_label(LocalizedText shown) {
    return gamekit::decorate::label(std::move(shown), {.kind = qel_spec::TextStyleKind::Body,
                                                       .alignment = qel_pieces::leaves::TextAlignment::Center,
                                                       .colour = gamekit::Rgba{1, 1, 1, 0.85},
                                                       .wrap = true});
}

// "Computer difficulty" over the picker of the three levels, bound both ways to `chosen`.
BoxedPiece difficulty_row(qel_reactive::Signal<std::optional<std::uint64_t>> chosen) {
    std::vector<BoxedPiece> parts;
    parts.push_back(body_label(gamekit::label_gk_difficulty()));
    // Named by the caption above it: a drop-down shows only its chosen option.
    parts.push_back(Decorated(picker(std::move(chosen), level_names()))
                        .accessibility_label(gamekit::label_gk_difficulty())
                        .element_id(ElementId::from_static("fs_difficulty"))
                        .boxed());
    return gamekit::decorate::stack(qel_pieces::containers::Axis::Vertical, 8, qel_core::layout::CrossAlignment::Center,
                                    std::move(parts));
}

BoxedPiece new_game_card(const BoardScreen& screen) {
    // The choices start from the match in progress each time the card shows.
    auto [mode, difficulty] = screen.read<ScreenState>(
        [](const ScreenState& state) { return std::pair(state.game.mode, state.game.difficulty); });
    qel_reactive::Signal<std::optional<std::uint64_t>> chosen_mode(std::optional<std::uint64_t>{mode});
    qel_reactive::Signal<std::optional<std::uint64_t>> chosen_difficulty(std::optional<std::uint64_t>{difficulty});
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(gamekit::label_gk_new_game(), cards::kText));
    rows.push_back(body_label(text(key::fs_mode)));
    rows.push_back(Decorated(picker(chosen_mode, {text(key::fs_solo), gamekit::label_gk_two_players()}))
                       .accessibility_label(text(key::fs_mode))
                       .element_id(ElementId::from_static("fs_mode"))
                       .boxed());
    rows.push_back(difficulty_row(chosen_difficulty));
    rows.push_back(cards::button({.title = text(key::fs_start),
                                  .fill = cards::kGreen,
                                  .id = ElementId::from_static("fs_start"),
                                  .action = [screen, chosen_mode, chosen_difficulty] {
                                      std::uint64_t mode = chosen_mode.get_untracked().value_or(kSolo);
                                      std::uint64_t level = chosen_difficulty.get_untracked().value_or(kMedium);
                                      new_game(screen, mode > kTwoPlayers ? kSolo : mode,
                                               level > kHard ? kMedium : level);
                                  }}));
    rows.push_back(cards::button({.title = gamekit::label_gk_cancel(),
                                  .fill = cards::kSlate,
                                  .id = ElementId::from_static("fs_cancel"),
                                  .action = [screen] { close_card(screen); }}));
    return chrome::card(std::move(rows), 14, ElementId::from_static("fs_new_card"));
}

// The difficulty of the game in progress: a change applies to it at once, and is stored.
BoxedPiece live_difficulty_row(const BoardScreen& screen) {
    std::uint64_t difficulty = screen.read<ScreenState>([](const ScreenState& state) { return state.game.difficulty; });
    qel_reactive::Signal<std::optional<std::uint64_t>> chosen(std::optional<std::uint64_t>{difficulty});
    qel_reactive::Effect apply([screen, chosen] {
        std::optional<std::uint64_t> value = chosen.get();
        if (!value || *value > kHard) return;
        qel_reactive::untrack([&] {
            if (screen.read<ScreenState>([](const ScreenState& state) { return state.game.difficulty; }) == *value)
                return;
            screen.change<ScreenState>([&](ScreenState& state) { state.game.difficulty = *value; });
            screen.store_settings();
        });
    });
    return difficulty_row(chosen);
}

BoxedPiece settings_card(const BoardScreen& screen) {
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(gamekit::label_gk_settings(), cards::kText));
    // Decided when the card opens: a game for two players has no computer to tune.
    if (screen.read<ScreenState>([](const ScreenState& state) { return state.game.mode; }) == kSolo) {
        rows.push_back(live_difficulty_row(screen));
    }
    rows.push_back(cards::switch_row(gamekit::label_gk_sounds(), screen.sounds(), ElementId::from_static("fs_sounds")));
    rows.push_back(cards::switch_row(gamekit::label_gk_vibrations(), screen.vibrations(),
                                     ElementId::from_static("fs_vibrations")));
    rows.push_back(cards::button({.title = gamekit::label_gk_done(),
                                  .fill = cards::kGreen,
                                  .id = ElementId::from_static("fs_done"),
                                  .action = [screen] { close_card(screen); }}));
    return chrome::card(std::move(rows), 14, ElementId::from_static("fs_settings_card"));
}

BoxedPiece outcome_card(const BoardScreen& screen) {
    Board board = screen.read<ScreenState>([](const ScreenState& state) { return state.game.board; });
    std::uint32_t black = Board::count(board.black);
    std::uint32_t white = Board::count(board.white);
    LocalizedText outcome = text(black > white   ? key::fs_black_wins
                                 : white > black ? key::fs_white_wins
                                                 : key::fs_draw);
    // A draw is a plain heading; a win sits on the winner's pill.
    std::optional<gamekit::Rgba> colour;
    if (black > white) colour = kBlackWinsPill;
    if (white > black) colour = kWhiteWinsPill;
    std::vector<BoxedPiece> rows;
    rows.push_back(gamekit::multiplayer::status_pill(std::move(outcome), colour));
    rows.push_back(
        Decorated(body_label(final_score(board))).element_id(ElementId::from_static("fs_result_score")).boxed());
    // New Game opens the chooser, whose Cancel comes back here.
    rows.push_back(cards::button({.title = gamekit::label_gk_new_game(),
                                  .fill = cards::kGreen,
                                  .id = ElementId::from_static("fs_play_again"),
                                  .action = [screen] { show_card(screen, Card::NewGame); }}));
    rows.push_back(chrome::close_game_button(cards::kSlate, ElementId::from_static("fs_result_quit")));
    return chrome::card(std::move(rows), 14, ElementId::from_static("fs_result"));
}

BoxedPiece pause_card(const BoardScreen& screen) {
    return cards::pause_card({
        .ids = GAMEKIT_PAUSE_IDS("fs"),
        .resume = [screen] { resume(screen); },
        .new_game = [screen] { show_card(screen, Card::NewGame); },
        .settings = [screen] { show_card(screen, Card::Settings); },
        .instructions = [screen] { show_card(screen, Card::Help); },
    });
}

class Game final : public board_game::BoardGame<ScreenState, SaveState> {
public:
    explicit Game(Opening opened) : opened_(std::move(opened)) {}

    // The documents were read, and the match decided, as the page opened (`open_documents`).
    std::optional<ScreenState> load(std::string_view, std::uint32_t) const override {
        return make_state(opened_.game, opened_.count_given);
    }
    board_game::OpenedSettings read_settings(std::string_view) const override {
        return {.switches = opened_.shell, .first_open = !opened_.settings_stored || !opened_.shell.instructions_shown};
    }
    // The switches with the difficulty in force.
    void store_settings(std::string_view key, const gamekit::GameSettings& switches,
                        const ScreenState& state) const override {
        settings_saver(key, switches, state);
    }
    // The rules first while they were never shown; a restored match goes on without a card.
    board_game::BoardCard opening_card(const ScreenState&, bool, bool first_open) const override {
        return board_card(first_open ? Card::Help : Card::None);
    }
    SaveState to_save(const ScreenState& state) const override { return state.game; }
    ScreenState from_save(SaveState game) const override { return make_state(game, opened_.count_given); }
    bool is_valid(const SaveState& game) const override { return SaveState::sanitize(game).has_value(); }
    std::uint32_t player_count(const ScreenState& state) const override {
        return state.game.mode == kTwoPlayers ? 2 : 1;
    }
    // The game opens its result card itself, once the last flip has played (`tick`).
    bool is_over(const ScreenState&) const override { return false; }
    ScreenState new_game(std::uint32_t players, std::uint64_t seed) const override {
        return make_state(SaveState::create(wanted_mode(players), opened_.difficulty, seed), opened_.count_given);
    }
    std::string description_text(const ScreenState& state) const override { return selection_value(state); }
    void draw(const ScreenState& state, const board_game::BoardImages&, double width, double height,
              canvas::Painter& painter) const override {
        BoardView view{
            .previous_black = state.previous_black,
            .flipped = state.flipped,
            .show_selection = true,
            .selection = state.selection,
            .anim_time = state.anim_time,
            .last_move = state.last_move,
            .show_hints = true,
        };
        draw_board(painter, state.game.board, view, width, height);
    }
    Cues pointer(ScreenState& state, qel_core::event::TouchPhase phase, double x, double y, double width,
                 double height) const override {
        // Every finger that comes down plays where it lands.
        if (phase != qel_core::event::TouchPhase::Began) return {};
        return flipside::tap(state, x * width, y * height, width, height);
    }
    bool multi_touch() const override { return true; }
    Cues key(ScreenState& state, const qel_core::event::Key& key) const override { return on_key(state, key); }
    Cues tick(ScreenState& state, double dt) const override { return tick_driver(state, dt); }
    bool needs_frames(const ScreenState& state) const override { return wants_ticks(state); }
    std::optional<board_game::BoardCard> take_card(ScreenState& state) const override {
        std::optional<Card> card = std::exchange(state.card_wanted, {});
        if (!card) return std::nullopt;
        return board_card(*card);
    }
    // The instructions are the screen's, with the game's ids.
    std::optional<BoxedPiece> card(const BoardScreen& screen, board_game::BoardCard shown) const override {
        return card_view(screen, card_of(shown));
    }
    std::optional<BoxedPiece> status_panel(const BoardScreen& screen) const override { return status_area(screen); }
    std::optional<BoxedPiece> footer_panel(const BoardScreen& screen) const override { return bottom(screen); }
    qel_core::layout::Alignment pause_alignment() const override { return qel_core::layout::Alignment::TopTrailing; }

private:
    Opening opened_;
};

std::vector<chrome::Paragraph> help() {
    return {{chrome::Paragraph::Kind::Body, text(key::fs_help_rules)},
            {chrome::Paragraph::Kind::Body, text(key::fs_help_pass)},
            {chrome::Paragraph::Kind::Body, text(key::fs_help_solo)},
            {chrome::Paragraph::Kind::Body, text(key::fs_help_keys)}};
}

}  // namespace

void settings_saver(std::string_view key, const gamekit::GameSettings& switches, const ScreenState& state) {
    gamekit::store(key, Settings{.shell = switches, .difficulty = state.game.difficulty});
}

std::optional<BoxedPiece> card_view(const BoardScreen& screen, Card card) {
    switch (card) {
        case Card::Pause:
            return pause_card(screen);
        case Card::NewGame:
            return new_game_card(screen);
        case Card::Settings:
            return settings_card(screen);
        case Card::Result:
            return outcome_card(screen);
        case Card::None:
        case Card::Help:
            break;
    }
    return std::nullopt;
}

std::string black_count_text(const ScreenState& state) { return count_text(state.game.board.black); }
std::string white_count_text(const ScreenState& state) { return count_text(state.game.board.white); }

BoxedPiece open_screen(std::optional<std::uint64_t> players) {
    Opening opened = open_documents(players);
    board_game::CardIds ids;
    ids.help_card = ElementId::from_static("fs_help");
    return board_game::screen(players && *players >= 2 ? 2 : 1,
                              {
                                  .board_id = ElementId::from_static("fs_board"),
                                  .pause_id = ElementId::from_static("fs_pause"),
                                  .help_done_id = ElementId::from_static("fs_help_done"),
                                  .save_key = std::string(kSaveKey),
                                  .settings_key = std::string(kSettingsKey),
                                  .title = title,
                                  .help = help,
                                  .sounds = {kPlaceSound},
                                  .accent = kBackground,
                                  .top_bar = board_game::TopBar::Plain,
                                  .ids = ids,
                                  .card_cue = board_game::BoardCue{.sound = gamekit::SOUND_SELECT.path.view(),
                                                                   .volume = gamekit::SOUND_SELECT.volume},
                                  .board_label = [] { return text(key::fs_board_a11y); },
                              },
                              std::make_shared<Game>(std::move(opened)));
}

gamekit::StillTile tile_art() {
    return gamekit::still_art([](qel_pieces::canvas::Painter& painter, double width, double height) {
        static const Board demo = demo_board();
        draw_home_tile(painter, demo, width, height);
    });
}

BoxedPiece home_tile() { return gamekit::still_home_tile(descriptor()); }

}  // namespace flipside
