#include "fruitmerge/screen.hpp"
#include "fruitmerge/descriptor.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "element_ids.hpp"
#include "fruitmerge/documents.hpp"
#include "fruitmerge/draw.hpp"
#include "fruitmerge/texts.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/multiplayer.hpp"
#include "gamekit/texts.hpp"

FM_ID("fruitmerge_board");
FM_ID("fruitmerge_pause");
FM_ID("fruitmerge_help_done");
FM_ID("fruitmerge_difficulty");

namespace fruitmerge {

namespace board_game = gamekit::board_game;

std::vector<BoardCue> sounds_of(std::span<const Cue> cues) {
    std::vector<BoardCue> played;
    for (const Cue& cue : cues) {
        switch (cue.kind) {
            case kDropCue:
                played.push_back({.sound = kDropSound, .volume = 0.6});
                break;
            case kMergeCue:
                played.push_back({.sound = kMergeSound, .volume = 0.7});
                break;
            case kUndoCue:
                played.push_back({.sound = kUndoSound, .volume = 0.5});
                break;
            case kHitCue:
                played.push_back(
                    {.sound = kCollisionSound, .volume = std::clamp(cue.strength, 0.1, 0.8), .rate_limited = true});
                break;
            case kSweepCue:
                played.push_back({.sound = kSweepSound, .volume = 0.65});
                break;
            default:
                break;
        }
    }
    return played;
}

Game Screen::to_save(const Game& game) const { return stored_form(game); }

Game Screen::from_save(Game document) const {
    std::optional<Game> game = resumed(std::move(document));
    return game ? std::move(*game) : fruitmerge::new_game(gamekit::seed());
}

std::optional<Game> Screen::load(std::string_view key, std::uint32_t players) const {
    std::optional<Game> stored = gamekit::load<Game>(key);
    if (!stored || !stored->is_valid() || players_for(players) != 1) return std::nullopt;
    std::optional<Game> game = resumed(std::move(*stored));
    if (!game) {
        qel_json::Error why;
        why.message = "its jar is not one a game can hold";
        gamekit::detail::set_aside_unreadable(key, why);
    }
    return game;
}

bool Screen::is_valid(const Game& document) const { return document.is_valid(); }

std::uint32_t Screen::player_count(const Game&) const { return 1; }

bool Screen::is_over(const Game& game) const { return game.finished; }

Game Screen::new_game(std::uint32_t, std::uint64_t seed) const { return fruitmerge::new_game(seed); }

Game Screen::restart(const Game& finished, std::uint32_t, std::uint64_t seed) const {
    Game game = fruitmerge::new_game(seed);
    game.difficulty = finished.difficulty;
    return game;
}

void Screen::reset_records(Game& game) const { game.best = game.score; }

std::string Screen::description_text(const Game& game) const { return number_text(game.score); }

void Screen::draw(const Game& game, const board_game::BoardImages& images, double width, double height,
                  qel_pieces::canvas::Painter& painter) const {
    draw_board(game, painter, images.empty() ? Sheet{} : images.front(), width, height);
}

std::vector<BoardCue> Screen::pointer(Game& game, qel_core::event::TouchPhase phase, double x, double y, double width,
                                      double height) const {
    return sounds_of(game.pointer(static_cast<std::uint8_t>(phase), x, y, width, height));
}

std::vector<BoardCue> Screen::tick(Game& game, double dt) const {
    Update update = game.update(dt);
    if (update.best_raised) store_best(game.best);
    return sounds_of(update.cues);
}

bool Screen::needs_frames(const Game& game) const { return is_active(game); }

std::vector<board_game::ChoiceRow> Screen::settings_rows(const Game& game) const {
    return {{.label = gamekit::label_gk_level(),
             .options = {gamekit::label_gk_easy(), gamekit::label_gk_medium(), gamekit::label_gk_hard()},
             .selected = static_cast<std::uint32_t>(std::min<std::uint64_t>(game.difficulty, 2)),
             .id = qel_pieces::ElementId::from_static("fruitmerge_difficulty")}};
}

void Screen::apply_setting(Game& game, std::size_t, std::uint32_t option) const {
    game.difficulty = std::min<std::uint64_t>(option, 2);
}

std::vector<board_game::Command> Screen::commands(const Game& game) const {
    CommandState state = fruitmerge::commands(game);
    return {{.label = gamekit::label_gk_undo(), .enabled = state.undo},
            {.label = sweep_label(), .enabled = state.sweep}};
}

std::vector<BoardCue> Screen::run_command(Game& game, std::size_t index) const {
    std::vector<BoardCue> cues = sounds_of(game.command(index));
    game.held = false;
    return cues;
}

board_game::LocalizedText Screen::outcome(const Game&) const { return gamekit::label_gk_game_over(); }

std::vector<std::uint32_t> Screen::scores(const Game& game) const { return {game.score}; }

std::vector<BoxedPiece> Screen::result_pieces(const Game& game, std::span<const std::size_t> winners) const {
    const bool won = std::find(winners.begin(), winners.end(), std::size_t{0}) != winners.end();
    LocalizedText score = qel_localization_ui::localized(gamekit::catalog(), "party_count")
                              .arg("n", static_cast<std::int64_t>(game.score));
    std::vector<BoxedPiece> cards;
    cards.push_back(gamekit::multiplayer::player_card(
        qel_localization_ui::localized(gamekit::catalog(), "party_player").arg("n", std::int64_t{1}), score, score, 0,
        won ? gamekit::PartyBadge::Winner : gamekit::PartyBadge::Finished, std::nullopt));
    return cards;
}

qel_core::layout::Alignment Screen::pause_alignment() const { return qel_core::layout::Alignment::Bottom; }

bool Screen::multi_touch() const { return false; }

void Screen::release_press(Game& game) const { game.held = false; }

BoxedPiece open_screen() {
    board_game::BoardGameSpec spec{
        .images = {"fruitmerge/fruits.png"},
        .board_id = qel_pieces::ElementId::from_static("fruitmerge_board"),
        .pause_id = qel_pieces::ElementId::from_static("fruitmerge_pause"),
        .help_done_id = qel_pieces::ElementId::from_static("fruitmerge_help_done"),
        .save_key = std::string(kSaveKey),
        .reset_key = std::string(kSaveKey),
        .settings_key = std::string(kSettingsKey),
        .title = title,
        .help =
            [] {
                return std::vector<gamekit::chrome::Paragraph>{{gamekit::chrome::Paragraph::Kind::Body, rules_text()}};
            },
        .sounds = {kDropSound, kMergeSound, kUndoSound, kCollisionSound, kSweepSound},
        .accent = kAccent,
    };
    return board_game::screen(1, std::move(spec), std::make_shared<Screen>());
}

// The tile draws its four fruits from a smaller rendering of the same sheet: the home screen decodes
// a sixteenth of the board's pixels at start.
gamekit::StillTile tile_art() { return {"fruitmerge/fruits_tile.png", draw_home_tile}; }

BoxedPiece home_tile() { return gamekit::still_home_tile(descriptor()); }

}  // namespace fruitmerge
