#include "dotsboxes/screen.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "dotsboxes/draw.hpp"
#include "dotsboxes/texts.hpp"
#include "element_ids.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/multiplayer.hpp"
#include "gamekit/texts.hpp"

DB_ID("dotsboxes_board");
DB_ID("dotsboxes_pause");
DB_ID("dotsboxes_help_done");

namespace dotsboxes {

namespace board_game = gamekit::board_game;
using board_game::BoardCue;
using board_game::LocalizedText;

SavedMatch Screen::to_save(const Game& model) const { return dotsboxes::to_save(model); }

Game Screen::from_save(SavedMatch document) const { return dotsboxes::from_save(document); }

bool Screen::is_valid(const SavedMatch& document) const { return dotsboxes::is_valid(document); }

std::uint32_t Screen::player_count(const Game& model) const { return model.humans; }

bool Screen::is_over(const Game& model) const { return model.finished; }

Game Screen::new_game(std::uint32_t players, std::uint64_t seed) const { return Game::create(players, seed); }

LocalizedText Screen::description(const Game& model) const { return turn_text(model); }

std::vector<gamekit::multiplayer::DrawnCard> Screen::drawn_cards(const Game& model) const {
    std::vector<gamekit::multiplayer::DrawnCard> cards;
    for (std::uint32_t p = 0; p < std::min<std::uint32_t>(model.count, kMaxPlayers); ++p)
        cards.push_back({player_name(model, p), score_text(model.scores[p])});
    return cards;
}

void Screen::draw(const Game& model, const board_game::BoardImages&, double width, double height,
                  qel_pieces::canvas::Painter& painter) const {
    draw_board(painter, model, width, height);
}

std::vector<BoardCue> Screen::pointer(Game& model, qel_core::event::TouchPhase phase, double x, double y, double width,
                                      double height) const {
    return cues_of(handle_pointer(model, phase, x, y, width, height));
}

std::vector<BoardCue> Screen::tick(Game& model, double dt) const { return cues_of(model.tick(dt)); }

bool Screen::needs_frames(const Game& model) const { return model.wants_frames(); }

LocalizedText Screen::outcome(const Game& model) const { return outcome_text(model); }

std::vector<std::uint32_t> Screen::scores(const Game& model) const {
    std::uint32_t count = std::min(model.count, kMaxPlayers);
    return {model.scores.begin(), model.scores.begin() + count};
}

std::vector<BoxedPiece> Screen::result_pieces(const Game& model, std::span<const std::size_t> winners) const {
    return result_cards(model, winners.size() == 1, winners);
}

std::vector<BoardCue> cues_of(std::span<const Cue> cues) {
    std::vector<BoardCue> played;
    for (const Cue& cue : cues) {
        if (cue.kind == kBoxCue) {
            played.push_back({.sound = kBoxSound, .volume = 0.7});
        } else if (cue.kind == kLineCue) {
            played.push_back({.sound = kLineSound, .volume = 0.6});
        }
    }
    return played;
}

std::vector<BoxedPiece> result_cards(const Game& game, bool single_winner, std::span<const std::size_t> winners) {
    std::vector<BoxedPiece> cards;
    std::uint32_t count = std::min(game.count, kMaxPlayers);
    for (std::uint32_t player = 0; player < count; ++player) {
        bool won = single_winner && std::find(winners.begin(), winners.end(), player) != winners.end();
        cards.push_back(gamekit::multiplayer::player_card(
            player_name(game, player), score_text(game.scores[player]), score_text(kBoxes), player,
            won ? gamekit::PartyBadge::Winner : gamekit::PartyBadge::Finished, std::nullopt));
    }
    return cards;
}

BoxedPiece open_screen(std::uint32_t players) {
    board_game::BoardGameSpec spec{
        .board_id = qel_pieces::ElementId::from_static("dotsboxes_board"),
        .pause_id = qel_pieces::ElementId::from_static("dotsboxes_pause"),
        .help_done_id = qel_pieces::ElementId::from_static("dotsboxes_help_done"),
        .save_key = std::string(kMatchKey),
        .settings_key = std::string(kSettingsKey),
        .title = title,
        .help =
            [] {
                return std::vector<gamekit::chrome::Paragraph>{{gamekit::chrome::Paragraph::Kind::Body, rules()}};
            },
        .sounds = {kLineSound, kBoxSound, "sounds/shared/tap.wav"},
        .accent = ACCENT,
    };
    // The count of humans a match can have, which a stored match is compared with.
    players = std::clamp<std::uint32_t>(players, 1, kMaxPlayers);
    return board_game::screen(players, std::move(spec), std::make_shared<Screen>());
}

BoxedPiece home_tile() { return gamekit::decorate::canvas_of(draw_home_tile); }

}  // namespace dotsboxes
