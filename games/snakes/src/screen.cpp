// The page: the kit's board-game screen in its party layout, with the game's hooks (the match and
// its store, the arena's drawing, the joysticks and keys, the status line and the player cards).

#include "snakes/screen.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "element_ids.hpp"
#include "gamekit/board_game.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/multiplayer.hpp"
#include "gamekit/sprites.hpp"
#include "gamekit/texts.hpp"
#include "snakes/documents.hpp"
#include "snakes/draw.hpp"
#include "snakes/play.hpp"
#include "snakes/texts.hpp"

GAMEKIT_DECLARE_PARTY_IDS(SNAKES_ID, "snakes");
SNAKES_ID("snakes_pause");
SNAKES_ID("snakes_status");
SNAKES_ID("snakes_players");
SNAKES_ID("snakes_board");

namespace snakes {

namespace canvas = qel_pieces::canvas;
namespace board_game = gamekit::board_game;
using board_game::BoardCard;
using board_game::BoardCue;
using gamekit::sprites::Sprite;
using gamekit::sprites::SpriteStyle;
using qel_pieces::ElementId;

namespace {

constexpr std::array<std::string_view, 2> kOwnSounds = {kHissSound, kGrowthSound};

// The head and body sprites of the four seats, made under the owner current when they are.
struct SnakeSprites {
    std::vector<Sprite> head_sprites;
    std::vector<Sprite> body_sprites;

    SnakeSprites() {
        for (std::uint32_t tint : SNAKE_TINTS) {
            head_sprites.emplace_back("snakes/head.svg", SpriteStyle::Tinted, tint);
            body_sprites.emplace_back("snakes/body.svg", SpriteStyle::Tinted, tint);
        }
    }

    SnakeImages images() {
        return [this](SpritePart part, std::size_t seat, double width) -> std::optional<qel_core::image::Image> {
            if (seat >= kMaxSeats) return std::nullopt;
            return (part == SpritePart::Head ? head_sprites : body_sprites)[seat].image(width);
        };
    }
};

std::vector<BoardCue> cues_of(const std::vector<Cue>& cues) {
    std::vector<BoardCue> out;
    for (const Cue& cue : cues) out.push_back({.sound = cue.sound, .volume = cue.volume});
    return out;
}

gamekit::PartyBadge badge_of(const Game& game, const SeatList& leaders, std::size_t seat) {
    if (!game.finished) return game.riders[seat].alive ? gamekit::PartyBadge::Playing : gamekit::PartyBadge::Out;
    return leaders.size() == 1 && leaders[0] == seat ? gamekit::PartyBadge::Winner : gamekit::PartyBadge::Finished;
}

std::size_t seats_of(const Game& game) {
    return std::min<std::size_t>({static_cast<std::size_t>(game.count), game.riders.size(), kMaxSeats});
}

class Arena final : public board_game::BoardGame<Play, Game> {
public:
    Game to_save(const Play& play) const override { return play.game; }
    Play from_save(Game game) const override {
        game.admit_stored();
        // A round stored in the moment it ended is counted now, once.
        game.record_result();
        return Play::of(std::move(game));
    }
    bool is_valid(const Game& game) const override { return game.is_valid(); }
    std::uint32_t player_count(const Play& play) const override { return static_cast<std::uint32_t>(play.game.humans); }
    std::uint32_t players_for(std::uint32_t home_count) const override {
        return static_cast<std::uint32_t>(Game::humans_for(home_count));
    }
    bool is_over(const Play& play) const override { return play.game.finished; }
    Play new_game(std::uint32_t players, std::uint64_t) const override { return Play::of(Game::create(players)); }
    std::string description_text(const Play& play) const override { return snakes::status_text(play.game); }
    std::optional<gamekit::arena::Size> arena(const Play&) const override {
        return gamekit::arena::Size{kArenaWidth, kArenaHeight};
    }
    void draw(const Play& play, const board_game::BoardImages&, double width, double height,
              canvas::Painter& painter) const override {
        paint_arena_canvas(painter, play, images_, width, height);
    }
    std::vector<BoardCue> touches(Play& play, std::span<const qel_core::event::TouchPoint> points) const override {
        play.joysticks.touch(points, static_cast<std::size_t>(play.game.humans));
        return {};
    }
    std::vector<BoardCue> tick(Play& play, double dt) const override { return cues_of(play.frame(dt)); }
    std::vector<BoardCue> key(Play& play, const qel_core::event::Key& key) const override {
        play.key(key.name, key.phase != qel_core::event::KeyPhase::Released);
        return {};
    }
    bool needs_frames(const Play&) const override { return true; }
    bool pauses(const Play&, board_game::PauseCause) const override { return true; }
    void release_press(Play& play) const override { play.joysticks.release_all(); }
    std::optional<BoardCard> take_card(Play& play) const override {
        std::optional<Card> wanted = std::exchange(play.wanted, std::nullopt);
        if (!wanted) return std::nullopt;
        return *wanted == Card::Results ? BoardCard::GameOver : BoardCard::Paused;
    }
    std::vector<BoardCue> next_round(Play& play, bool series_goes_on, std::uint32_t, std::uint64_t) const override {
        return cues_of(play.new_game(series_goes_on));
    }
    std::string status_text(const Play& play) const override { return snakes::status_text(play.game); }
    // Who is still in, and once the round is over who won: the cards change only with these.
    std::vector<std::uint64_t> scoreboard(const Play& play) const override {
        const Game& game = play.game;
        std::vector<std::uint64_t> seen{game.humans, game.count, game.finished ? 1u : 0u};
        for (std::size_t seat = 0; seat < seats_of(game); ++seat) seen.push_back(game.riders[seat].alive ? 1 : 0);
        for (std::size_t seat : game.leaders()) seen.push_back(seat);
        return seen;
    }
    std::vector<BoxedPiece> player_cards(const Play& play) const override {
        const Game& game = play.game;
        const SeatList leaders = game.leaders();
        std::vector<BoxedPiece> cards;
        for (std::size_t seat = 0; seat < seats_of(game); ++seat) {
            const bool alive = game.riders[seat].alive;
            cards.push_back(gamekit::multiplayer::player_card(snakes::seat_name(game, seat), presence(alive),
                                                              presence(alive), seat, badge_of(game, leaders, seat),
                                                              std::nullopt));
        }
        return cards;
    }
    std::vector<std::size_t> leaders(const Play& play) const override {
        const SeatList leaders = play.game.leaders();
        return {leaders.begin(), leaders.end()};
    }
    std::vector<std::uint32_t> round_wins(const Play& play) const override {
        std::span<const std::uint32_t> wins = std::span(play.game.round_wins).first(seats_of(play.game));
        return {wins.begin(), wins.end()};
    }
    LocalizedText seat_name(const Play& play, std::size_t seat) const override {
        return snakes::seat_name(play.game, seat);
    }
    qel_core::layout::Alignment pause_alignment() const override { return qel_core::layout::Alignment::TopTrailing; }
    bool multi_touch() const override { return false; }

private:
    std::shared_ptr<SnakeSprites> sprites_ = std::make_shared<SnakeSprites>();
    SnakeImages images_ = sprites_->images();
};

}  // namespace

BoxedPiece open_screen(std::uint64_t players) {
    return board_game::screen(
        static_cast<std::uint32_t>(Game::humans_for(players)),
        {
            .board_id = ElementId::from_static("snakes_board"),
            .pause_id = ElementId::from_static("snakes_pause"),
            .help_done_id = ElementId::from_static("snakes_help_done"),
            .save_key = std::string(kSaveKey),
            .settings_key = std::string(kSettingsKey),
            .title = title,
            .help = [] -> std::vector<gamekit::chrome::Paragraph> {
                return {{gamekit::chrome::Paragraph::Kind::Body, rules()},
                        {gamekit::chrome::Paragraph::Kind::Body, gamekit::label_arena_controls()}};
            },
            .sounds = {kOwnSounds.begin(), kOwnSounds.end()},
            .accent = kScreenBackground,
            .top_bar = board_game::TopBar::Party,
            .input = board_game::BoardInput::Fingers,
            .key_releases = true,
            .ids = GAMEKIT_PARTY_CARD_IDS("snakes"),
            .party = board_game::PartyLayout{.status_id = ElementId::from_static("snakes_status"),
                                             .scoreboard_id = ElementId::from_static("snakes_players"),
                                             .place = board_game::ScoreboardPlace::Below,
                                             .card_spacing = 6,
                                             .board_label = gamekit::label_arena_board},
        },
        std::make_shared<Arena>());
}

BoxedPiece home_tile() {
    auto sprites = std::make_shared<SnakeSprites>();
    auto snapshot = std::make_shared<const Game>(tile_snapshot());
    return gamekit::decorate::Decorated(
               gamekit::decorate::canvas_of([sprites, snapshot](canvas::Painter& painter, double width, double height) {
                   draw_tile_art(painter, *snapshot, sprites->images(), width, height);
               }))
        .expand(gamekit::decorate::Axis::Both)
        .boxed();
}

}  // namespace snakes
