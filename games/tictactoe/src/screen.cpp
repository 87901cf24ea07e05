// The page: the kit's board-game screen in its party layout, with the game's hooks (the match and
// its store, the board's drawing and input, the status line, the player cards and the series).

#include "tictactoe/screen.hpp"
#include "tictactoe/descriptor.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "element_ids.hpp"
#include "gamekit/board_game.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/multiplayer.hpp"
#include "gamekit/sprites.hpp"
#include "gamekit/texts.hpp"
#include "qel_pieces/canvas.hpp"
#include "tictactoe/documents.hpp"
#include "tictactoe/draw.hpp"
#include "tictactoe/texts.hpp"

GAMEKIT_DECLARE_PARTY_IDS(TTT_ID, "tictactoe");
TTT_ID("tictactoe_pause");
TTT_ID("tictactoe_status");
TTT_ID("tictactoe_scores");
TTT_ID("tictactoe_board");
TTT_ID("tictactoe_selection");

namespace tictactoe {

namespace canvas = qel_pieces::canvas;
namespace board_game = gamekit::board_game;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_pieces::ElementId;

namespace {

constexpr gamekit::Rgba kScreenBackground{21.0 / 255.0, 28.0 / 255.0, 53.0 / 255.0, 1.0};

// The two mark sprites, rendered at the size the board draws them.
struct Marks {
    gamekit::sprites::Sprite cross{"tictactoe/cross.svg", gamekit::sprites::SpriteStyle::Plain, 0};
    gamekit::sprites::Sprite ring{"tictactoe/ring.svg", gamekit::sprites::SpriteStyle::Plain, 0};
};

class Game final : public board_game::BoardGame<ScreenState, Match> {
public:
    Match to_save(const ScreenState& state) const override { return state.game; }
    void store_settings(std::string_view, const gamekit::GameSettings& switches, const ScreenState&) const override {
        settings_saver(switches);
    }
    ScreenState from_save(Match match) const override { return make_state(std::move(match)); }
    bool is_valid(const Match& match) const override { return match.is_consistent(); }
    std::uint32_t player_count(const ScreenState& state) const override {
        return static_cast<std::uint32_t>(state.game.players);
    }
    std::uint32_t players_for(std::uint32_t home_count) const override {
        return static_cast<std::uint32_t>(tictactoe::players_for(home_count));
    }
    bool is_over(const ScreenState& state) const override { return state.game.finished; }
    ScreenState new_game(std::uint32_t players, std::uint64_t seed) const override {
        (void)seed;
        return make_state(Match::create(players));
    }
    std::string description_text(const ScreenState& state) const override { return selection_description(state); }
    void draw(const ScreenState& state, const board_game::BoardImages& images, double width, double height,
              canvas::Painter& painter) const override {
        (void)images;
        MarkImages marks = [this](std::size_t sprite, double display_width) {
            return (sprite == 0 ? marks_->cross : marks_->ring).image(display_width);
        };
        board_redraw(state, marks, width, height, painter);
    }
    Cues pointer(ScreenState& state, qel_core::event::TouchPhase phase, double x, double y, double width,
                 double height) const override {
        return board_touch(state, phase, x, y, width, height);
    }
    Cues tick(ScreenState& state, double dt) const override { return tictactoe::tick(state, dt); }
    Cues key(ScreenState& state, const qel_core::event::Key& key) const override { return on_key(state, key); }
    bool needs_frames(const ScreenState& state) const override { return wants_ticks(state); }
    std::optional<board_game::BoardCard> take_card(ScreenState& state) const override {
        std::optional<Card> card = std::exchange(state.card_wanted, {});
        if (!card) return std::nullopt;
        return board_card(*card);
    }
    Cues next_round(ScreenState& state, bool series_goes_on, std::uint32_t players, std::uint64_t seed) const override {
        (void)players;
        (void)seed;
        if (!series_goes_on) return new_match(state);
        return new_round(state, true);
    }
    std::optional<std::size_t> seat_in_turn(const ScreenState& state) const override { return title_heading(state); }
    std::string status_text(const ScreenState& state) const override { return tictactoe::status_text(state.game); }
    std::vector<std::uint64_t> scoreboard(const ScreenState& state) const override { return scores_view(state); }
    // Name, round wins and badge of each participant.
    std::vector<BoxedPiece> player_cards(const ScreenState& state) const override {
        const Match& match = state.game;
        std::vector<gamekit::PartyBadge> shown = badges(match);
        std::vector<BoxedPiece> cards;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            cards.push_back(gamekit::multiplayer::player_card(participant_name(match, i),
                                                              wins_count(match.round_wins[i]), wins_count(9999), i,
                                                              shown[i], std::nullopt));
        }
        return cards;
    }
    std::vector<std::size_t> leaders(const ScreenState& state) const override { return state.game.winners(); }
    std::vector<std::uint32_t> round_wins(const ScreenState& state) const override {
        const auto& wins = state.game.round_wins;
        return {wins.begin(), wins.begin() + static_cast<std::ptrdiff_t>(state.game.participants())};
    }
    LocalizedText seat_name(const ScreenState& state, std::size_t seat) const override {
        return participant_name(state.game, seat);
    }
    std::optional<std::string> bottom_line(const ScreenState& state) const override { return selection_label(state); }
    qel_core::layout::Alignment pause_alignment() const override { return qel_core::layout::Alignment::TopTrailing; }
    bool multi_touch() const override { return true; }

private:
    std::shared_ptr<Marks> marks_ = std::make_shared<Marks>();
};

}  // namespace

void settings_saver(const gamekit::GameSettings& switches) { gamekit::store(kSettingsKey, switches); }

BoxedPiece open_screen(std::uint64_t players) {
    return board_game::screen(
        static_cast<std::uint32_t>(std::min<std::uint64_t>(players, std::numeric_limits<std::uint32_t>::max())),
        {
            .board_id = ElementId::from_static("tictactoe_board"),
            .pause_id = ElementId::from_static("tictactoe_pause"),
            .help_done_id = ElementId::from_static("tictactoe_help_done"),
            .save_key = std::string(kSaveKey),
            .settings_key = std::string(kSettingsKey),
            .title = title,
            .help = [] -> std::vector<gamekit::chrome::Paragraph> {
                return {{gamekit::chrome::Paragraph::Kind::Body, rules()},
                        {gamekit::chrome::Paragraph::Kind::Body, gamekit::label_party_controls()}};
            },
            .accent = kScreenBackground,
            .top_bar = board_game::TopBar::Party,
            .ids = GAMEKIT_PARTY_CARD_IDS("tictactoe"),
            .party = board_game::PartyLayout{.status_id = ElementId::from_static("tictactoe_status"),
                                             .scoreboard_id = ElementId::from_static("tictactoe_scores"),
                                             .bottom_id = ElementId::from_static("tictactoe_selection"),
                                             .place = board_game::ScoreboardPlace::Below,
                                             .card_spacing = 8},
        },
        std::make_shared<Game>());
}

gamekit::StillTile tile_art() { return {"tictactoe/banner.png", draw_home_tile}; }

BoxedPiece home_tile() { return gamekit::still_home_tile(descriptor()); }

}  // namespace tictactoe
