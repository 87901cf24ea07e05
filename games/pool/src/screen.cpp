// The page: the kit's board-game screen in its party layout, with the game's hooks.

#include "pool/screen.hpp"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "element_ids.hpp"
#include "gamekit/board_game.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/multiplayer.hpp"
#include "gamekit/texts.hpp"
#include "pool/documents.hpp"
#include "pool/draw.hpp"
#include "pool/play.hpp"
#include "pool/texts.hpp"
#include "qel_core/environment/ambient.hpp"

GAMEKIT_DECLARE_PARTY_IDS(POOL_ID, "pool");
POOL_ID("pool_pause");
POOL_ID("pool_status");
POOL_ID("pool_scores");
POOL_ID("pool_board");

namespace pool {

namespace board_game = gamekit::board_game;
using board_game::BoardCard;
using board_game::BoardCue;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_pieces::ElementId;
using Cues = std::vector<BoardCue>;

namespace {

constexpr gamekit::Rgba kAccent{41 / 255.0, 33 / 255.0, 57 / 255.0, 1.0};
// The widest score a player card makes room for.
constexpr std::int64_t kScoreSample = 88;

Cues board_cues(const std::vector<Cue>& cues) {
    Cues played;
    played.reserve(cues.size());
    for (const Cue& cue : cues) played.push_back({.sound = cue.sound, .volume = cue.volume});
    return played;
}

gamekit::PartyBadge badge_of(const Game& game, const std::vector<std::size_t>& winners, std::size_t player) {
    if (!game.finished) return player == game.turn ? gamekit::PartyBadge::Turn : gamekit::PartyBadge::Waiting;
    return winners.size() == 1 && winners[0] == player ? gamekit::PartyBadge::Winner : gamekit::PartyBadge::Finished;
}

std::size_t players_of(const Game& game) { return static_cast<std::size_t>(std::min<std::uint64_t>(game.count, 2)); }

class Screen final : public board_game::BoardGame<ScreenState, Game> {
public:
    Game to_save(const ScreenState& state) const override { return state.game; }
    ScreenState from_save(Game game) const override {
        game.admit();
        return make_state(std::move(game));
    }
    bool is_valid(const Game& game) const override { return game.is_valid(); }
    std::uint32_t player_count(const ScreenState& state) const override {
        return static_cast<std::uint32_t>(state.game.humans);
    }
    std::uint32_t players_for(std::uint32_t home_count) const override {
        return static_cast<std::uint32_t>(humans_for(home_count));
    }
    bool is_over(const ScreenState& state) const override { return state.game.finished; }
    ScreenState new_game(std::uint32_t players, std::uint64_t seed) const override {
        return make_state(Game::create(players, seed));
    }
    std::string description_text(const ScreenState& state) const override { return status_text(state); }
    std::optional<gamekit::arena::Size> arena(const ScreenState&) const override {
        return gamekit::arena::Size{kTableWidth, kTableHeight};
    }
    void draw(const ScreenState& state, const board_game::BoardImages&, double width, double height,
              qel_pieces::canvas::Painter& painter) const override {
        draw_board(painter, state, width, height, qel_core::reduce_motion());
    }
    Cues pointer(ScreenState& state, qel_core::event::TouchPhase phase, double x, double y, double width,
                 double height) const override {
        return board_cues(on_board_pointer(state, phase, {x * width, y * height}));
    }
    Cues tick(ScreenState& state, double dt) const override { return board_cues(frame_tick(state, dt)); }
    Cues key(ScreenState& state, const qel_core::event::Key& key) const override {
        if (key.name == "Escape") state.card_wanted = Wanted::Pause;
        return {};
    }
    bool needs_frames(const ScreenState& state) const override { return needs_ticking(state); }
    void release_press(ScreenState& state) const override { state.aim.reset(); }
    std::optional<BoardCard> take_card(ScreenState& state) const override {
        std::optional<Wanted> wanted = std::exchange(state.card_wanted, {});
        if (!wanted) return std::nullopt;
        return *wanted == Wanted::Pause ? BoardCard::Paused : BoardCard::GameOver;
    }
    Cues next_round(ScreenState& state, bool series_goes_on, std::uint32_t, std::uint64_t seed) const override {
        pool::next_round(state, series_goes_on, seed);
        return {};
    }
    std::optional<std::size_t> seat_in_turn(const ScreenState& state) const override { return heading_player(state); }
    std::string status_text(const ScreenState& state) const override { return pool::status_text(state); }
    // Rebuilt only when a count, the turn, the finish or the winners change, not every rolling frame.
    std::vector<std::uint64_t> scoreboard(const ScreenState& state) const override {
        const Game& game = state.game;
        std::vector<std::uint64_t> seen{game.count, game.turn, game.finished ? 1U : 0U};
        seen.insert(seen.end(), game.scores.begin(), game.scores.end());
        for (std::size_t winner : game.winners()) seen.push_back(winner);
        return seen;
    }
    // Each player's card (name, group count, badge, share of the seven) over the group's caption.
    std::vector<BoxedPiece> player_cards(const ScreenState& state) const override {
        const Game& game = state.game;
        const std::vector<std::size_t> winners = game.winners();
        std::vector<BoxedPiece> columns;
        for (std::size_t player = 0; player < players_of(game); ++player) {
            const std::uint32_t score = game.scores[player];
            std::vector<BoxedPiece> parts;
            parts.push_back(gamekit::multiplayer::player_card(
                player_name(game, player), count_text(score), count_text(kScoreSample), player,
                badge_of(game, winners, player), static_cast<double>(score) / static_cast<double>(kGroupSize)));
            parts.push_back(
                gamekit::decorate::label(group_caption(player), {.kind = qel_spec::TextStyleKind::Caption,
                                                                 .alignment = qel_pieces::leaves::TextAlignment::Center,
                                                                 .colour = {1, 1, 1, 1}}));
            columns.push_back(
                Decorated(gamekit::decorate::stack(qel_pieces::containers::Axis::Vertical, 3,
                                                   qel_core::layout::CrossAlignment::Center, std::move(parts)))
                    .expand(Axis::Width)
                    .boxed());
        }
        return columns;
    }
    std::vector<std::size_t> leaders(const ScreenState& state) const override { return state.game.winners(); }
    std::vector<std::uint32_t> round_wins(const ScreenState& state) const override {
        const auto& wins = state.game.round_wins;
        return {wins.begin(), wins.begin() + static_cast<std::ptrdiff_t>(players_of(state.game))};
    }
    LocalizedText seat_name(const ScreenState& state, std::size_t seat) const override {
        return player_name(state.game, seat);
    }
    qel_core::layout::Alignment pause_alignment() const override { return qel_core::layout::Alignment::TopTrailing; }
    // One finger aims: a second one pressing while it drags is not heard.
    bool multi_touch() const override { return false; }
};

}  // namespace

BoxedPiece open_screen(std::uint64_t players) {
    return board_game::screen(
        static_cast<std::uint32_t>(std::min<std::uint64_t>(players, 4)),
        {
            .board_id = ElementId::from_static("pool_board"),
            .pause_id = ElementId::from_static("pool_pause"),
            .help_done_id = ElementId::from_static("pool_help_done"),
            .save_key = std::string(kSaveKey),
            .settings_key = std::string(kSettingsKey),
            .title = title,
            .help = [] -> std::vector<gamekit::chrome::Paragraph> {
                return {{gamekit::chrome::Paragraph::Kind::Body, rules()},
                        {gamekit::chrome::Paragraph::Kind::Body, controls()}};
            },
            .sounds = {std::begin(kSounds), std::end(kSounds)},
            .accent = kAccent,
            .top_bar = board_game::TopBar::Party,
            .ids = GAMEKIT_PARTY_CARD_IDS("pool"),
            .party =
                board_game::PartyLayout{
                    .status_id = ElementId::from_static("pool_status"),
                    .scoreboard_id = ElementId::from_static("pool_scores"),
                    .place = board_game::ScoreboardPlace::Below,
                    .card_spacing = 6,
                    .board_label = [] { return qel_localization_ui::localized(gamekit::catalog(), "arena_board"); },
                },
        },
        std::make_shared<Screen>());
}

BoxedPiece home_tile() {
    auto match = std::make_shared<const Game>(tile_match(gamekit::seed()));
    return gamekit::decorate::canvas_of([match](qel_pieces::canvas::Painter& painter, double width, double height) {
        draw_tile_table(painter, *match, width, height, qel_core::reduce_motion());
    });
}

}  // namespace pool
