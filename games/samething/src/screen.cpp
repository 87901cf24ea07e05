#include "samething/screen.hpp"
#include "samething/descriptor.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "element_ids.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/multiplayer.hpp"
#include "gamekit/texts.hpp"
#include "samething/draw.hpp"
#include "samething/texts.hpp"

ST_ID("samething_board");
ST_ID("samething_pause");
ST_ID("samething_help_done");

namespace samething {

namespace board_game = gamekit::board_game;
using board_game::BoardCue;
using board_game::LocalizedText;

SavedMatch Screen::to_save(const Game& model) const { return samething::to_save(model); }

Game Screen::from_save(SavedMatch document) const { return samething::from_save(document); }

bool Screen::is_valid(const SavedMatch& document) const { return samething::from_save(document).is_valid(); }

std::uint32_t Screen::player_count(const Game& model) const {
    // A count the kit's number cannot hold never equals the one the screen opened with.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(model.humans, std::numeric_limits<std::uint32_t>::max()));
}

Game Screen::new_game(std::uint32_t players, std::uint64_t seed) const { return Game::create(players, seed); }

Game Screen::restart(const Game& finished, std::uint32_t players, std::uint64_t seed) const {
    return Game::again(finished, players, seed);
}

LocalizedText Screen::description(const Game& model) const { return samething::status_text(model); }

void Screen::draw(const Game& model, const board_game::BoardImages& images, double width, double height,
                  qel_pieces::canvas::Painter& painter) const {
    draw_board(painter, model, images.empty() ? Sheet{} : images.front(), width, height);
}

board_game::BoardImages Screen::extra_images(double width, double height) {
    return {sheet_.image(sheet_width(width, height))};
}

std::vector<BoardCue> Screen::pointer(Game& model, qel_core::event::TouchPhase phase, double x, double y, double width,
                                      double height) const {
    return outcome_cues(samething::pointer(model, phase, x, y, width, height));
}

std::vector<BoardCue> Screen::tick(Game& model, double dt) const { return outcome_cues(model.tick(dt)); }

std::vector<board_game::ChoiceRow> Screen::settings_rows(const Game& model) const {
    return samething::settings_rows(model);
}

void Screen::apply_setting(Game& model, std::size_t row, std::uint32_t option) const {
    if (row == 0) model.set_difficulty(option);
}

LocalizedText Screen::outcome(const Game& model) const { return outcome_text(model); }

std::vector<std::uint32_t> Screen::scores(const Game& model) const { return {model.scores[0], model.scores[1]}; }

std::vector<BoxedPiece> Screen::result_pieces(const Game& model, std::span<const std::size_t> winners) const {
    // Qualified: the kit's party layout has hooks of these names.
    return samething::player_cards(model, winners);
}

std::vector<BoardCue> outcome_cues(Outcome outcome) {
    switch (outcome) {
        case Outcome::Right:
            return {{.sound = kRightSound, .volume = 0.7}};
        case Outcome::Wrong:
            return {{.sound = kWrongSound, .volume = 0.75}};
        case Outcome::Nothing:
            break;
    }
    return {};
}

std::vector<board_game::ChoiceRow> settings_rows(const Game& game) {
    if (game.humans != 1) return {};
    return {board_game::ChoiceRow{
        .label = gamekit::label_gk_difficulty(),
        .options = {gamekit::label_gk_easy(), gamekit::label_gk_medium(), gamekit::label_gk_hard()},
        .selected = static_cast<std::uint32_t>(std::min<std::uint64_t>(game.difficulty, 2)),
    }};
}

std::vector<BoxedPiece> player_cards(const Game& game, std::span<const std::size_t> winners) {
    std::vector<BoxedPiece> cards;
    for (std::size_t player = 0; player < 2; ++player) {
        bool won = winners.size() == 1 && winners.front() == player;
        cards.push_back(gamekit::multiplayer::player_card(
            player_name(game, player), score_text(game.scores[player]), score_text(game.scores[player]), player,
            won ? gamekit::PartyBadge::Winner : gamekit::PartyBadge::Finished, std::nullopt));
    }
    return cards;
}

BoxedPiece open_screen(std::uint64_t players) {
    board_game::BoardGameSpec spec{
        .board_id = qel_pieces::ElementId::from_static("samething_board"),
        .pause_id = qel_pieces::ElementId::from_static("samething_pause"),
        .help_done_id = qel_pieces::ElementId::from_static("samething_help_done"),
        .save_key = std::string(kMatchKey),
        .settings_key = std::string(kSettingsKey),
        .title = title,
        .help =
            [] {
                return std::vector<gamekit::chrome::Paragraph>{{gamekit::chrome::Paragraph::Kind::Body, rules()}};
            },
        .sounds = {"sounds/shared/tap.wav", kRightSound, "sounds/shared/pluck.wav", kWrongSound},
        .accent = ACCENT,
    };
    // The count as passed: a stored match is taken only when it was played by exactly this many
    // humans, so 0 or 3 never restores one (the new match limits the count itself).
    auto count =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(players, std::numeric_limits<std::uint32_t>::max()));
    gamekit::sprites::Sprite sheet(std::string(kSheetAsset), gamekit::sprites::SpriteStyle::Plain, 0);
    return board_game::screen(count, std::move(spec), std::make_shared<Screen>(std::move(sheet)));
}

namespace {

void draw_samething_tile(qel_pieces::canvas::Painter& painter, const Sheet& sheet, double width, double height) {
    static const Game preview = preview_match();
    draw_home_tile(painter, preview, sheet, width, height);
}

}  // namespace

gamekit::StillTile tile_art() { return {kTileSheetAsset, draw_samething_tile}; }

BoxedPiece home_tile() { return gamekit::still_home_tile(descriptor()); }

}  // namespace samething
