// The page: the kit's board-game screen in its party layout, with the game's hooks (the match and
// its store, the arena's drawing and input, the status line, the player cards and the series).

#include "paintfight/screen.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "element_ids.hpp"
#include "gamekit/board_game.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/multiplayer.hpp"
#include "gamekit/texts.hpp"
#include "paintfight/descriptor.hpp"
#include "paintfight/documents.hpp"
#include "paintfight/draw.hpp"
#include "paintfight/texts.hpp"
#include "qel_pieces/canvas.hpp"

GAMEKIT_DECLARE_PARTY_IDS(PAINTFIGHT_ID, "paintfight");
PAINTFIGHT_ID("paintfight_pause");
PAINTFIGHT_ID("paintfight_status");
PAINTFIGHT_ID("paintfight_scores");
PAINTFIGHT_ID("paintfight_board");

namespace paintfight {

namespace canvas = qel_pieces::canvas;
namespace board_game = gamekit::board_game;
using qel_pieces::ElementId;

namespace {

// The widest share a player card makes room for.
constexpr double kShareSample = 888.8;

gamekit::PartyBadge badge_of(const Game& game, const std::vector<std::size_t>& leaders, std::size_t seat) {
    // No seat is ever out of a round of paint.
    if (!game.finished) return gamekit::PartyBadge::Playing;
    return leaders.size() == 1 && leaders[0] == seat ? gamekit::PartyBadge::Winner : gamekit::PartyBadge::Finished;
}

class PaintFight final : public board_game::BoardGame<ScreenState, Game> {
public:
    Game to_save(const ScreenState& state) const override { return state.game; }
    ScreenState from_save(Game game) const override {
        game.admit_stored();
        return open_state(std::move(game));
    }
    bool is_valid(const Game& game) const override { return game.is_valid(); }
    std::uint32_t player_count(const ScreenState& state) const override {
        return static_cast<std::uint32_t>(state.game.humans);
    }
    std::uint32_t players_for(std::uint32_t home_count) const override {
        return std::clamp<std::uint32_t>(home_count, 1, kMaxSeats);
    }
    bool is_over(const ScreenState& state) const override { return state.game.finished; }
    ScreenState new_game(std::uint32_t players, std::uint64_t seed) const override {
        (void)seed;
        return open_state(Game::create(players));
    }
    std::string description_text(const ScreenState& state) const override {
        return paintfight::status_text(state.game);
    }
    void draw(const ScreenState& state, const board_game::BoardImages& images, double width, double height,
              canvas::Painter& painter) const override {
        draw_board(painter, state.game, state.seats.sticks(), images.at(0), state.finish_time, width, height);
    }
    std::optional<gamekit::arena::Size> arena(const ScreenState& state) const override {
        (void)state;
        return gamekit::arena_input::kField;
    }
    Cues touches(ScreenState& state, std::span<const qel_core::event::TouchPoint> points) const override {
        return touch_input(state, points);
    }
    Cues tick(ScreenState& state, double dt) const override { return frame_tick(state, dt); }
    Cues key(ScreenState& state, const qel_core::event::Key& key) const override {
        return key_input(state, key.name, key.phase != qel_core::event::KeyPhase::Released);
    }
    // The countdown, the round and the wait for the results all run on the frames.
    bool needs_frames(const ScreenState& state) const override {
        (void)state;
        return true;
    }
    bool pauses(const ScreenState& state, board_game::PauseCause cause) const override {
        (void)state;
        (void)cause;
        return true;
    }
    void release_press(ScreenState& state) const override { state.seats.release_all(); }
    std::optional<BoardCard> take_card(ScreenState& state) const override { return std::exchange(state.wanted, {}); }
    Cues next_round(ScreenState& state, bool series_goes_on, std::uint32_t players, std::uint64_t seed) const override {
        (void)players;
        (void)seed;
        return new_round(state, series_goes_on);
    }
    std::string status_text(const ScreenState& state) const override { return paintfight::status_text(state.game); }
    std::vector<std::uint64_t> scoreboard(const ScreenState& state) const override {
        return scoreboard_key(state.game);
    }
    std::vector<BoxedPiece> player_cards(const ScreenState& state) const override {
        const Game& game = state.game;
        const std::vector<std::size_t> leaders = game.leaders();
        std::vector<BoxedPiece> cards;
        for (std::size_t seat = 0; seat < game.count && seat < kMaxSeats; ++seat) {
            cards.push_back(gamekit::multiplayer::player_card(
                paintfight::seat_name(game, seat), share_text(painted_share(game.scores[seat])),
                share_text(kShareSample), seat, badge_of(game, leaders, seat), std::nullopt));
        }
        return cards;
    }
    std::vector<std::size_t> leaders(const ScreenState& state) const override { return state.game.leaders(); }
    std::vector<std::uint32_t> round_wins(const ScreenState& state) const override {
        std::span<const std::uint32_t> wins =
            std::span(state.game.round_wins).first(std::min<std::uint64_t>(state.game.count, kMaxSeats));
        return {wins.begin(), wins.end()};
    }
    LocalizedText seat_name(const ScreenState& state, std::size_t seat) const override {
        return paintfight::seat_name(state.game, seat);
    }
    qel_core::layout::Alignment pause_alignment() const override { return qel_core::layout::Alignment::TopTrailing; }
    bool multi_touch() const override { return true; }
};

}  // namespace

std::vector<std::uint64_t> scoreboard_key(const Game& game) {
    std::vector<std::uint64_t> key{game.count};
    for (std::size_t seat = 0; seat < game.count && seat < kMaxSeats; ++seat) key.push_back(1);
    key.insert(key.end(), game.scores.begin(), game.scores.end());
    key.push_back(game.finished ? 1 : 0);
    for (std::size_t seat : game.leaders()) key.push_back(seat);
    return key;
}

BoxedPiece open_screen(std::uint64_t players) {
    return board_game::screen(
        static_cast<std::uint32_t>(std::min<std::uint64_t>(players, std::numeric_limits<std::uint32_t>::max())),
        {
            .images = {"paintfight/rollers.png"},
            .board_id = ElementId::from_static("paintfight_board"),
            .pause_id = ElementId::from_static("paintfight_pause"),
            .help_done_id = ElementId::from_static("paintfight_help_done"),
            .save_key = std::string(kSaveKey),
            .settings_key = std::string(kSettingsKey),
            .title = title,
            .help = [] -> std::vector<gamekit::chrome::Paragraph> {
                return {{gamekit::chrome::Paragraph::Kind::Body, rules()},
                        {gamekit::chrome::Paragraph::Kind::Body, gamekit::label_arena_controls()}};
            },
            .sounds = {},
            .accent = kScreenBackground,
            .top_bar = board_game::TopBar::Party,
            .input = board_game::BoardInput::Fingers,
            .key_releases = true,
            .ids = GAMEKIT_PARTY_CARD_IDS("paintfight"),
            .party = board_game::PartyLayout{.status_id = ElementId::from_static("paintfight_status"),
                                             .scoreboard_id = ElementId::from_static("paintfight_scores"),
                                             .place = board_game::ScoreboardPlace::Below,
                                             .card_spacing = 6,
                                             .board_label = gamekit::label_arena_board},
        },
        std::make_shared<PaintFight>());
}

gamekit::StillTile tile_art() {
    static const Game snapshot = tile_snapshot();
    return {.picture = "paintfight/rollers.png",
            .draw = [](canvas::Painter& painter, const std::optional<Image>&, double width,
                       double height) { draw_tile_floor(painter, snapshot, width, height); },
            .over = [](canvas::Painter& painter, const std::optional<Image>& sheet, double width,
                       double height) { draw_tile_over_floor(painter, snapshot, sheet, width, height); }};
}

BoxedPiece home_tile() { return gamekit::still_home_tile(descriptor()); }

}  // namespace paintfight
