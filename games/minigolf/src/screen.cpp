#include "minigolf/screen.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "element_ids.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/multiplayer.hpp"
#include "minigolf/courses.hpp"
#include "minigolf/draw.hpp"
#include "minigolf/texts.hpp"

MG_ID("minigolf_board");
MG_ID("minigolf_pause");
MG_ID("minigolf_help_done");

namespace minigolf {

namespace board_game = gamekit::board_game;
using board_game::BoardCue;
using board_game::LocalizedText;

SavedMatch Screen::to_save(const Game& model) const { return minigolf::to_save(model); }

Game Screen::from_save(SavedMatch document) const { return minigolf::from_save(std::move(document)); }

bool Screen::is_valid(const SavedMatch& document) const { return document.game.is_valid(); }

std::uint32_t Screen::player_count(const Game& model) const { return static_cast<std::uint32_t>(model.humans); }

bool Screen::is_over(const Game& model) const { return model.finished; }

Game Screen::new_game(std::uint32_t players, std::uint64_t seed) const {
    return Game::create(players, seed, load_courses());
}

LocalizedText Screen::description(const Game& model) const { return turn_text(model); }

std::vector<gamekit::multiplayer::DrawnCard> Screen::drawn_cards(const Game& model) const {
    std::vector<gamekit::multiplayer::DrawnCard> cards;
    for (std::size_t p = 0; p < std::min<std::size_t>(model.count, kMaxPlayers); ++p)
        cards.push_back({player_name(model, p), score_text(model.scores[p])});
    return cards;
}

void Screen::draw(const Game& model, const board_game::BoardImages&, double width, double height,
                  qel_pieces::canvas::Painter& painter) const {
    draw_board(painter, model, width, height);
}

std::vector<BoardCue> Screen::pointer(Game& model, qel_core::event::TouchPhase phase, double x, double y, double width,
                                      double height) const {
    return cues_of(model.handle_pointer(static_cast<Pointer>(phase), x, y, width, height));
}

std::vector<BoardCue> Screen::tick(Game& model, double dt) const { return cues_of(model.tick(dt)); }

bool Screen::needs_frames(const Game& model) const { return wants_frames(model); }

LocalizedText Screen::outcome(const Game& model) const { return outcome_text(model); }

std::vector<std::uint32_t> Screen::scores(const Game& model) const {
    std::size_t count = static_cast<std::size_t>(std::min(model.count, kMaxPlayers));
    return {model.scores.values.begin(), model.scores.values.begin() + static_cast<std::ptrdiff_t>(count)};
}

std::vector<BoxedPiece> Screen::result_pieces(const Game& model, std::span<const std::size_t> winners) const {
    return result_cards(model, winners);
}

bool wants_frames(const Game& game) {
    return game.finished || game.moving || game.sink > 0 || game.delay > 0 || game.computer_turn() ||
           game.course().keeps_moving();
}

std::vector<BoardCue> cues_of(std::span<const Feedback> feedback) {
    std::vector<BoardCue> cues;
    for (const Feedback& item : feedback) {
        switch (item.kind) {
            case kShot:
                cues.push_back({.sound = kKnockSound, .volume = 0.6});
                break;
            case kBounce:
                cues.push_back(
                    {.sound = kKnockSound, .volume = std::clamp(item.value, 0.1, 0.9), .rate_limited = true});
                break;
            case kSunk:
                cues.push_back({.sound = kHoleSound, .volume = 0.7});
                break;
            case kTurnOver:
                cues.push_back({.sound = kTapSound, .volume = 0.5});
                break;
            default:
                break;
        }
    }
    return cues;
}

std::vector<BoxedPiece> result_cards(const Game& game, std::span<const std::size_t> winners) {
    std::vector<BoxedPiece> cards;
    std::size_t count = static_cast<std::size_t>(std::min(game.count, kMaxPlayers));
    for (std::size_t player = 0; player < count; ++player) {
        bool won = winners.size() == 1 && winners.front() == player;
        LocalizedText score = score_text(game.scores[player]);
        cards.push_back(gamekit::multiplayer::player_card(
            player_name(game, player), score, score, player,
            won ? gamekit::PartyBadge::Winner : gamekit::PartyBadge::Finished, std::nullopt));
    }
    return cards;
}

BoxedPiece open_screen(std::uint32_t players) {
    board_game::BoardGameSpec spec{
        .board_id = qel_pieces::ElementId::from_static("minigolf_board"),
        .pause_id = qel_pieces::ElementId::from_static("minigolf_pause"),
        .help_done_id = qel_pieces::ElementId::from_static("minigolf_help_done"),
        .save_key = std::string(kMatchKey),
        .settings_key = std::string(kSettingsKey),
        .title = title,
        .help =
            [] {
                return std::vector<gamekit::chrome::Paragraph>{{gamekit::chrome::Paragraph::Kind::Body, rules()}};
            },
        .sounds = {kKnockSound, kHoleSound, kTapSound},
        .accent = ACCENT,
    };
    players = std::clamp<std::uint32_t>(players, 1, static_cast<std::uint32_t>(kMaxPlayers));
    return board_game::screen(players, std::move(spec), std::make_shared<Screen>());
}

BoxedPiece home_tile() {
    // Read once when the tile is built: the tile is a still picture of course 2.
    auto game = std::make_shared<const Game>(preview_match(load_courses()));
    return gamekit::decorate::canvas_of([game](qel_pieces::canvas::Painter& painter, double width, double height) {
        draw_home_tile(painter, *game, width, height);
    });
}

}  // namespace minigolf
