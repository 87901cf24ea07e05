#include "buttonsoccer/screen.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "buttonsoccer/draw.hpp"
#include "buttonsoccer/texts.hpp"
#include "element_ids.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/multiplayer.hpp"
#include "qel_spec/assets.hpp"

BS_ID("buttonsoccer_board");
BS_ID("buttonsoccer_pause");
BS_ID("buttonsoccer_help_done");

namespace buttonsoccer {

namespace board_game = gamekit::board_game;
using board_game::BoardCue;
using board_game::LocalizedText;

Game new_match(std::uint64_t players, std::uint64_t seed) {
    std::optional<qel_spec::AssetBytes> file = qel_spec::read_asset(kFormationsAsset);
    if (!file) return Game::create(players, seed, std::nullopt);
    return Game::create(players, seed, file->view());
}

std::optional<Game> Screen::load(std::string_view key, std::uint32_t players) const {
    std::optional<Game> stored = gamekit::load<Game>(key);
    if (!stored) return std::nullopt;
    return playable(*stored, players);
}

Game Screen::new_game(std::uint32_t players, std::uint64_t seed) const { return new_match(players, seed); }

LocalizedText Screen::description(const Game& model) const { return turn_text(model); }

std::vector<gamekit::multiplayer::DrawnCard> Screen::drawn_cards(const Game& model) const {
    std::vector<gamekit::multiplayer::DrawnCard> cards;
    for (std::uint64_t p = 0; p < std::min<std::uint64_t>(model.count, kMaxPlayers); ++p)
        cards.push_back({player_name(model, p), goals_text(model.scores[p])});
    return cards;
}

void Screen::draw(const Game& model, const board_game::BoardImages& images, double width, double height,
                  qel_pieces::canvas::Painter& painter) const {
    draw_board(painter, model, images, width, height);
}

std::vector<BoardCue> Screen::pointer(Game& model, qel_core::event::TouchPhase phase, double x, double y, double width,
                                      double height) const {
    return cues_of(model.pointer(static_cast<std::uint8_t>(phase), x, y, width, height));
}

std::vector<BoardCue> Screen::tick(Game& model, double dt) const { return cues_of(model.step(dt)); }

LocalizedText Screen::outcome(const Game& model) const { return outcome_text(model); }

std::vector<std::uint32_t> Screen::scores(const Game& model) const {
    std::uint64_t count = std::min(model.count, kMaxPlayers);
    return {model.scores.goals.begin(), model.scores.goals.begin() + static_cast<std::ptrdiff_t>(count)};
}

std::vector<BoxedPiece> Screen::result_pieces(const Game& model, std::span<const std::size_t>) const {
    std::vector<std::uint64_t> best = model.winners();
    std::vector<BoxedPiece> cards;
    for (std::uint64_t player = 0; player < std::min(model.count, kMaxPlayers); ++player) {
        bool won = std::find(best.begin(), best.end(), player) != best.end();
        LocalizedText goals = goals_text(model.scores[player]);
        cards.push_back(gamekit::multiplayer::player_card(
            player_name(model, player), goals, goals, static_cast<std::uint32_t>(player),
            won ? gamekit::PartyBadge::Winner : gamekit::PartyBadge::Finished, std::nullopt));
    }
    return cards;
}

std::vector<BoardCue> cues_of(std::span<const Cue> cues) {
    std::vector<BoardCue> played;
    for (const Cue& cue : cues) {
        switch (cue.kind) {
            case kShotCue:
                played.push_back({.sound = kFlickSound, .volume = 0.22 + 0.6 * cue.strength});
                break;
            case kBallHitCue:
                played.push_back(
                    {.sound = kKickSound, .volume = std::clamp(cue.strength, 0.1, 0.9), .rate_limited = true});
                break;
            case kGoalCue:
                played.push_back({.sound = kGoalSound, .volume = 0.7});
                break;
            case kOwnGoalCue:
                played.push_back({.sound = kOwnGoalSound, .volume = 0.7});
                break;
            case kTurnCue:
                played.push_back({.sound = kTapSound, .volume = 0.5});
                break;
            case kWallCue:
                played.push_back(
                    {.sound = kWallSound, .volume = std::clamp(cue.strength, 0.1, 0.8), .rate_limited = true});
                break;
            case kDiscHitCue:
                played.push_back(
                    {.sound = kDiscSound, .volume = std::clamp(cue.strength, 0.1, 0.8), .rate_limited = true});
                break;
            default:
                break;
        }
    }
    return played;
}

BoxedPiece open_screen(std::uint64_t players) {
    board_game::BoardGameSpec spec{
        .images = {kStarAsset, kRingAsset},
        .board_id = qel_pieces::ElementId::from_static("buttonsoccer_board"),
        .pause_id = qel_pieces::ElementId::from_static("buttonsoccer_pause"),
        .help_done_id = qel_pieces::ElementId::from_static("buttonsoccer_help_done"),
        .save_key = std::string(kMatchKey),
        .settings_key = std::string(kSettingsKey),
        .title = title,
        .help =
            [] {
                return std::vector<gamekit::chrome::Paragraph>{{gamekit::chrome::Paragraph::Kind::Body, rules()}};
            },
        .sounds = {kKickSound, kGoalSound, kTapSound, kWallSound, kDiscSound, kOwnGoalSound, kFlickSound},
        .accent = ACCENT,
    };
    // The count of humans a match can have, which a stored match is compared with.
    const auto humans = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(players, 1, kMaxPlayers));
    return board_game::screen(humans, std::move(spec), std::make_shared<Screen>());
}

BoxedPiece home_tile() {
    return gamekit::decorate::canvas_of(
        [match = tile_match()](qel_pieces::canvas::Painter& painter, double width, double height) {
            draw_pitch(painter, match, {}, width, height);
        });
}

}  // namespace buttonsoccer
