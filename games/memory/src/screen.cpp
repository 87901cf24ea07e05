// The page: the kit's board-game screen in its party layout, with the game's hooks (the match and
// its store, the board's drawing and input, the status line, the player cards, the selection line
// and the series).

#include "memory/screen.hpp"
#include "memory/descriptor.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "element_ids.hpp"
#include "gamekit/board_game.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/multiplayer.hpp"
#include "gamekit/sprites.hpp"
#include "gamekit/texts.hpp"
#include "memory/documents.hpp"
#include "memory/draw.hpp"
#include "memory/texts.hpp"
#include "qel_pieces/canvas.hpp"

GAMEKIT_DECLARE_PARTY_IDS(MEMORY_ID, "memory");
MEMORY_ID("memory_pause");
MEMORY_ID("memory_status");
MEMORY_ID("memory_scores");
MEMORY_ID("memory_board");
MEMORY_ID("memory_selection");

namespace memory {

namespace canvas = qel_pieces::canvas;
namespace board_game = gamekit::board_game;
using board_game::BoardCard;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_pieces::ElementId;

namespace {

// The widest score a player card makes room for.
constexpr std::int64_t kScoreSample = 88;

LocalizedText count_text(std::int64_t n) {
    return qel_localization_ui::localized(gamekit::catalog(), "party_count").arg("n", n);
}

gamekit::PartyBadge badge_of(const Match& match, const SeatList& leaders, std::size_t seat) {
    if (!match.finished) return seat == match.turn ? gamekit::PartyBadge::Turn : gamekit::PartyBadge::Waiting;
    return leaders.size() == 1 && leaders[0] == seat ? gamekit::PartyBadge::Winner : gamekit::PartyBadge::Finished;
}

BoardCard card_of(Phase phase) {
    switch (phase) {
        case Phase::Paused:
            return BoardCard::Paused;
        case Phase::Instructions:
            return BoardCard::Help;
        case Phase::Settings:
            return BoardCard::Settings;
        case Phase::Result:
            return BoardCard::GameOver;
        case Phase::Playing:
            break;
    }
    return BoardCard::None;
}

class Game final : public board_game::BoardGame<ScreenState, Match> {
public:
    Match to_save(const ScreenState& state) const override { return save_match(state); }
    void store_settings(std::string_view, const gamekit::GameSettings& switches, const ScreenState&) const override {
        persist_settings(switches);
    }
    ScreenState from_save(Match match) const override { return make_state(std::move(match)); }
    bool is_valid(const Match& match) const override { return match.is_valid(); }
    std::uint32_t player_count(const ScreenState& state) const override {
        return static_cast<std::uint32_t>(state.board.match.players);
    }
    std::uint32_t players_for(std::uint32_t home_count) const override {
        return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(home_count, 1, kMaxPlayers));
    }
    bool is_over(const ScreenState& state) const override { return state.board.match.finished; }
    ScreenState new_game(std::uint32_t players, std::uint64_t seed) const override {
        return make_state(Match::create(players, seed));
    }
    std::string description_text(const ScreenState& state) const override { return selection_description(state); }
    void draw(const ScreenState& state, const board_game::BoardImages& images, double width, double height,
              canvas::Painter& painter) const override {
        redraw_board(state, images, width, height, painter);
    }
    Cues pointer(ScreenState& state, qel_core::event::TouchPhase phase, double x, double y, double width,
                 double height) const override {
        (void)state, (void)phase, (void)x, (void)y, (void)width, (void)height;
        return {};
    }
    Cues tap(ScreenState& state, double x, double y, double width, double height) const override {
        return handle_tap(state, x, y, width, height);
    }
    Cues tick(ScreenState& state, double dt) const override { return on_frame(state, dt); }
    Cues key(ScreenState& state, const qel_core::event::Key& key) const override { return handle_key(state, key); }
    bool pauses(const ScreenState& state, board_game::PauseCause cause) const override {
        // Escape reaches the game among its keys and asks for the pause card itself.
        if (cause == board_game::PauseCause::App) return pause_on_background(state);
        return pause_game(state);
    }
    bool needs_frames(const ScreenState& state) const override { return needs_animation(state.board, Phase::Playing); }
    std::optional<BoardCard> take_card(ScreenState& state) const override {
        std::optional<Phase> phase = std::exchange(state.phase_wanted, {});
        if (!phase) return std::nullopt;
        return card_of(*phase);
    }
    Cues next_round(ScreenState& state, bool series_goes_on, std::uint32_t players, std::uint64_t seed) const override {
        (void)players;
        if (!series_goes_on) return memory::restart(state, seed);
        return play_again(state, true, seed);
    }
    std::optional<std::size_t> seat_in_turn(const ScreenState& state) const override {
        return status_player(state.board.match);
    }
    std::string status_text(const ScreenState& state) const override { return memory::status_text(state.board.match); }
    std::vector<std::uint64_t> scoreboard(const ScreenState& state) const override { return scores_snapshot(state); }
    // One card per seat: its name, its pairs, its badge and its share of the fifteen pairs.
    std::vector<BoxedPiece> player_cards(const ScreenState& state) const override {
        const Match& match = state.board.match;
        const SeatList leaders = match.leaders();
        std::vector<BoxedPiece> cards;
        for (std::size_t seat = 0; seat < match.seats(); ++seat) {
            const std::uint32_t score = match.scores[seat];
            cards.push_back(gamekit::multiplayer::player_card(
                memory::seat_name(match, seat), count_text(score), count_text(kScoreSample), seat,
                badge_of(match, leaders, seat), static_cast<double>(score) / static_cast<double>(kPairs)));
        }
        return cards;
    }
    std::vector<std::size_t> leaders(const ScreenState& state) const override {
        const SeatList leaders = state.board.match.leaders();
        return {leaders.begin(), leaders.end()};
    }
    std::vector<std::uint32_t> round_wins(const ScreenState& state) const override {
        std::span<const std::uint32_t> wins = std::span(state.board.match.round_wins).first(state.board.match.seats());
        return {wins.begin(), wins.end()};
    }
    LocalizedText seat_name(const ScreenState& state, std::size_t seat) const override {
        return memory::seat_name(state.board.match, seat);
    }
    std::optional<std::string> bottom_line(const ScreenState& state) const override { return selection_label(state); }
    qel_core::layout::Alignment pause_alignment() const override { return qel_core::layout::Alignment::TopTrailing; }
    bool multi_touch() const override { return false; }
};

}  // namespace

void redraw_board(const ScreenState& state, const board_game::BoardImages& images, double width, double height,
                  canvas::Painter& painter) {
    // The cards are drawn as shadows until the images arrive.
    const CardArt art{images.at(0), images.at(1)};
    paint_board(painter, state.board, art, width, height);
}

void persist_settings(const gamekit::GameSettings& switches) { gamekit::store(kSettingsKey, switches); }

void open_card(const board_game::BoardScreen& screen, Phase phase) { screen.open(card_of(phase)); }

void close_card(const board_game::BoardScreen& screen) { screen.back(); }

BoxedPiece open_screen(std::uint64_t players) {
    return board_game::screen(
        static_cast<std::uint32_t>(std::min<std::uint64_t>(players, std::numeric_limits<std::uint32_t>::max())),
        {
            .images = {"memory/faces.png", "memory/back.png"},
            .board_id = ElementId::from_static("memory_board"),
            .pause_id = ElementId::from_static("memory_pause"),
            .help_done_id = ElementId::from_static("memory_help_done"),
            .save_key = std::string(kSaveKey),
            .settings_key = std::string(kSettingsKey),
            .title = title,
            .help = [] -> std::vector<gamekit::chrome::Paragraph> {
                return {{gamekit::chrome::Paragraph::Kind::Body, rules()},
                        {gamekit::chrome::Paragraph::Kind::Body, gamekit::label_party_controls()}};
            },
            .sounds = {kSounds.begin(), kSounds.end()},
            .accent = kScreenBackground,
            .top_bar = board_game::TopBar::Party,
            .ids = GAMEKIT_PARTY_CARD_IDS("memory"),
            .party = board_game::PartyLayout{.status_id = ElementId::from_static("memory_status"),
                                             .scoreboard_id = ElementId::from_static("memory_scores"),
                                             .bottom_id = ElementId::from_static("memory_selection"),
                                             .place = board_game::ScoreboardPlace::Beside,
                                             .card_spacing = 6,
                                             .board_label = gamekit::label_party_board,
                                             .taps = true},
        },
        std::make_shared<Game>());
}

gamekit::StillTile tile_art() { return {"memory/banner.png", draw_home_art}; }

BoxedPiece home_tile() { return gamekit::still_home_tile(descriptor()); }

}  // namespace memory
