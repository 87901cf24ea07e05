#include "fruitduel/screen.hpp"
#include "fruitduel/descriptor.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "element_ids.hpp"
#include "fruitduel/draw.hpp"
#include "fruitduel/texts.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/multiplayer.hpp"
#include "gamekit/texts.hpp"

FD_ID("fruitduel_board");
FD_ID("fruitduel_pause");
FD_ID("fruitduel_help_done");

namespace fruitduel {

namespace board_game = gamekit::board_game;
using board_game::BoardCue;
using board_game::LocalizedText;
using gamekit::sprites::Sprite;
using gamekit::sprites::SpriteStyle;

SwordSprites sword_sprites() {
    std::string path(kSwordImage);
    return {{Sprite(path, SpriteStyle::Tinted, SWORD_TINTS[0]), Sprite(path, SpriteStyle::Tinted, SWORD_TINTS[1]),
             Sprite(path, SpriteStyle::Tinted, SWORD_TINTS[2]), Sprite(path, SpriteStyle::Tinted, SWORD_TINTS[3]),
             Sprite(path, SpriteStyle::Shadow, 0)}};
}

Screen::Screen(std::uint64_t players, SwordSprites swords) : players_(players), swords_(std::move(swords)) {}

SavedMatch Screen::to_save(const Game& model) const { return fruitduel::to_save(model); }

Game Screen::from_save(SavedMatch document) const { return admitted(fruitduel::from_save(document)); }

bool Screen::is_valid(const SavedMatch& document) const { return fruitduel::from_save(document).is_valid(); }

std::uint32_t Screen::player_count(const Game& model) const {
    // A count the kit's number cannot hold never equals the one the screen opened with.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(model.humans, std::numeric_limits<std::uint32_t>::max()));
}

Game Screen::new_game(std::uint32_t players, std::uint64_t seed) const { return Game::new_match(players, seed); }

Game Screen::restart(const Game& finished, std::uint32_t players, std::uint64_t seed) const {
    return fruitduel::new_game(players, seed, finished.difficulty);
}

LocalizedText Screen::description(const Game&) const { return board_hint(); }

std::vector<gamekit::multiplayer::DrawnCard> Screen::drawn_cards(const Game& model) const {
    std::vector<gamekit::multiplayer::DrawnCard> cards;
    for (std::uint64_t p = 0; p < std::min<std::uint64_t>(model.count, kMaxPlayers); ++p)
        cards.push_back({player_name(model, p), score_text(model.scores[p])});
    return cards;
}

void Screen::draw(const Game& model, const board_game::BoardImages& images, double width, double height,
                  qel_pieces::canvas::Painter& painter) const {
    draw_board(painter, model, images, width, height);
}

board_game::BoardImages Screen::extra_images(double width, double height) {
    double shown = sword_display_width(width, height);
    board_game::BoardImages images;
    for (std::size_t player = 0; player < 4; ++player) {
        // Swords of players the screen was not opened for are never asked for.
        bool seated = player < 2 || player < players_;
        images.push_back(seated ? swords_.sprites[player].image(shown) : std::nullopt);
    }
    images.push_back(swords_.sprites[4].image(shown));
    return images;
}

std::vector<BoardCue> Screen::pointer(Game& model, qel_core::event::TouchPhase phase, double x, double y, double width,
                                      double height) const {
    return cues_of(model.tap(static_cast<int>(phase), x, y, width, height));
}

std::vector<BoardCue> Screen::tick(Game& model, double dt) const { return cues_of(model.update(dt)); }

std::vector<board_game::ChoiceRow> Screen::settings_rows(const Game& model) const { return difficulty_rows(model); }

void Screen::apply_setting(Game& model, std::size_t row, std::uint32_t option) const {
    set_difficulty(model, row, option);
}

LocalizedText Screen::outcome(const Game& model) const { return outcome_text(model); }

std::vector<std::uint32_t> Screen::scores(const Game& model) const {
    std::uint64_t count = std::min(model.count, kMaxPlayers);
    return {model.scores.begin(), model.scores.begin() + static_cast<std::ptrdiff_t>(count)};
}

std::vector<BoxedPiece> Screen::result_pieces(const Game& model, std::span<const std::size_t>) const {
    // Qualified: the kit's party layout has a hook of the same name.
    return fruitduel::player_cards(model);
}

std::vector<BoardCue> cues_of(std::span<const BoardEvent> events) {
    std::vector<BoardCue> played;
    for (const BoardEvent& event : events) {
        if (event.kind == kSwingEvent) {
            played.push_back({.sound = kSwooshSound, .volume = 0.6});
        } else if (event.kind == kCutEvent) {
            played.push_back({.sound = kCutSound, .volume = 0.7});
        } else if (event.kind == kClangEvent) {
            played.push_back({.sound = kClangSound, .volume = 0.75});
        }
    }
    return played;
}

std::vector<board_game::ChoiceRow> difficulty_rows(const Game& game) {
    if (game.humans != 1) return {};
    return {board_game::ChoiceRow{
        .label = gamekit::label_gk_difficulty(),
        .options = {gamekit::label_gk_easy(), gamekit::label_gk_medium(), gamekit::label_gk_hard()},
        .selected = static_cast<std::uint32_t>(std::min<std::uint64_t>(game.difficulty, 2)),
    }};
}

void set_difficulty(Game& game, std::size_t row, std::uint32_t option) {
    if (row == 0 && option <= 2) game.difficulty = option;
}

std::vector<BoxedPiece> player_cards(const Game& game) {
    std::vector<std::size_t> best = winners(game);
    std::vector<BoxedPiece> cards;
    std::uint64_t count = std::min(game.count, kMaxPlayers);
    for (std::uint64_t player = 0; player < count; ++player) {
        bool won = best.size() == 1 && best.front() == player;
        cards.push_back(gamekit::multiplayer::player_card(
            player_name(game, player), score_text(game.scores[player]), score_text(game.scores[player]), player,
            won ? gamekit::PartyBadge::Winner : gamekit::PartyBadge::Finished, std::nullopt));
    }
    return cards;
}

BoxedPiece open_screen(std::uint64_t players) {
    board_game::BoardGameSpec spec{
        .images = {kBoardImages.begin(), kBoardImages.end()},
        .board_id = qel_pieces::ElementId::from_static("fruitduel_board"),
        .pause_id = qel_pieces::ElementId::from_static("fruitduel_pause"),
        .help_done_id = qel_pieces::ElementId::from_static("fruitduel_help_done"),
        .save_key = std::string(kMatchKey),
        .settings_key = std::string(kSettingsKey),
        .title = title,
        .help =
            [] {
                return std::vector<gamekit::chrome::Paragraph>{{gamekit::chrome::Paragraph::Kind::Body, rules_text()}};
            },
        .sounds = {kSwooshSound, kCutSound, "sounds/shared/tap.wav", kClangSound},
        .accent = ACCENT,
    };
    auto count =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(players, std::numeric_limits<std::uint32_t>::max()));
    return board_game::screen(count, std::move(spec), std::make_shared<Screen>(players, sword_sprites()));
}

void home_tile_redraw(qel_pieces::canvas::Painter& painter, const std::optional<qel_core::image::Image>& banner,
                      double width, double height) {
    qel_pieces::canvas::fill(painter, qel_pieces::canvas::Shape::rect(0, 0, width, height), ACCENT);
    if (banner) qel_pieces::canvas::draw_image(painter, *banner, {0, 0, width, height});
}

gamekit::StillTile tile_art() { return {"fruitduel/banner.png", home_tile_redraw}; }

BoxedPiece home_tile() { return gamekit::still_home_tile(descriptor()); }

}  // namespace fruitduel
