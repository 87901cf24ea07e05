// The page: the kit's board-game screen in its party layout, with the game's hooks (the match and
// its store, the field's drawing and input, the status line, the player cards, the selection line
// and the series).

#include "moles/screen.hpp"
#include "moles/descriptor.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "element_ids.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/multiplayer.hpp"
#include "gamekit/texts.hpp"
#include "moles/texts.hpp"
#include "qel_core/environment/ambient.hpp"

GAMEKIT_DECLARE_PARTY_IDS(MOLES_ID, "moles");
MOLES_ID("moles_pause");
MOLES_ID("moles_status");
MOLES_ID("moles_scores");
MOLES_ID("moles_board");
MOLES_ID("moles_selection");

namespace moles {

namespace board_game = gamekit::board_game;
using board_game::BoardCard;
using board_game::BoardCue;
using qel_pieces::ElementId;

namespace {

// The widest score a player card makes room for.
constexpr std::int64_t kScoreSample = 88;

constexpr double kHitVolume = 0.8;
constexpr double kMissVolume = 0.45;
constexpr double kDirtVolume = 0.4;
constexpr double kTickVolume = 0.7;

bool in_play(const Match& match) { return !match.finished && !(match.countdown > 0); }

gamekit::PartyBadge badge_of(const Match& match, const std::vector<std::size_t>& leaders, std::size_t colour) {
    if (!match.finished) return gamekit::PartyBadge::Playing;
    return leaders.size() == 1 && leaders[0] == colour ? gamekit::PartyBadge::Winner : gamekit::PartyBadge::Finished;
}

class Game final : public board_game::BoardGame<ScreenState, Match> {
public:
    Match to_save(const ScreenState& state) const override { return state.match; }
    ScreenState from_save(Match match) const override { return make_state(std::move(match)); }
    bool is_valid(const Match& match) const override { return match.is_valid(); }
    std::uint32_t player_count(const ScreenState& state) const override {
        return static_cast<std::uint32_t>(state.match.players);
    }
    std::uint32_t players_for(std::uint32_t home_count) const override {
        return std::clamp<std::uint32_t>(home_count, 1, kColours);
    }
    bool is_over(const ScreenState& state) const override { return state.match.finished; }
    ScreenState new_game(std::uint32_t players, std::uint64_t seed) const override {
        return make_state(Match::create(players, seed, {}));
    }
    std::string description_text(const ScreenState& state) const override {
        return selection_text(state.match, state.cursor);
    }
    void draw(const ScreenState& state, const board_game::BoardImages& images, double width, double height,
              qel_pieces::canvas::Painter& painter) const override {
        const FieldMarks marks{.keyboard = state.keyboard,
                               .cursor = state.cursor,
                               .puffs = state.puffs,
                               .reduce_motion = qel_core::reduce_motion_now()};
        draw_canvas(painter, state.match, marks, images.at(0), state.celebration, width, height);
    }
    // Every finger counts, each press on its own: the kit hands the points over one by one, at
    // fractions of the field.
    Cues pointer(ScreenState& state, qel_core::event::TouchPhase phase, double x, double y, double width,
                 double height) const override {
        if (phase != qel_core::event::TouchPhase::Began) return {};
        return touch_input(state, x * width, y * height, width, height);
    }
    bool multi_touch() const override { return true; }
    Cues tick(ScreenState& state, double dt) const override { return frame_tick(state, dt); }
    Cues key(ScreenState& state, const qel_core::event::Key& key) const override { return key_input(state, key); }
    // The pause button and the app's pause hook pause whenever no card shows (the kit checks that).
    bool pauses(const ScreenState&, board_game::PauseCause) const override { return true; }
    // The countdown and the moles run on every frame while no card shows.
    bool needs_frames(const ScreenState&) const override { return true; }
    std::optional<BoardCard> take_card(ScreenState& state) const override { return std::exchange(state.wanted, {}); }
    Cues next_round(ScreenState& state, bool series_goes_on, std::uint32_t, std::uint64_t seed) const override {
        return new_match(state, series_goes_on, seed);
    }
    std::string status_text(const ScreenState& state) const override { return moles::status_text(state.match); }
    std::vector<std::uint64_t> scoreboard(const ScreenState& state) const override {
        return match_summary(state.match);
    }
    std::vector<BoxedPiece> player_cards(const ScreenState& state) const override {
        return moles::player_cards(state.match);
    }
    std::vector<std::size_t> leaders(const ScreenState& state) const override { return state.match.leaders(); }
    std::vector<std::uint32_t> round_wins(const ScreenState& state) const override {
        const auto colours = static_cast<std::ptrdiff_t>(state.match.colours());
        return {state.match.round_wins.begin(), state.match.round_wins.begin() + colours};
    }
    LocalizedText seat_name(const ScreenState& state, std::size_t seat) const override {
        return player_name(state.match, seat);
    }
    std::optional<std::string> bottom_line(const ScreenState& state) const override {
        if (!state.keyboard) return std::nullopt;
        return selection_text(state.match, state.cursor);
    }
    qel_core::layout::Alignment pause_alignment() const override { return qel_core::layout::Alignment::TopTrailing; }
};

}  // namespace

ScreenState make_state(Match match) {
    ScreenState state{.match = std::move(match), .wanted = std::nullopt};
    state.match.record_result();
    return state;
}

Cues hit_hole(ScreenState& state, std::size_t hole) {
    switch (state.match.hit(hole)) {
        case HitOutcome::Hit:
            // A hit that reaches 30 counts the win at once.
            state.match.record_result();
            state.puffs[hole] = 1;
            return {BoardCue{.sound = kHitSound, .volume = kHitVolume}};
        case HitOutcome::Miss:
            return {BoardCue{.sound = kMissSound, .volume = kMissVolume}};
        case HitOutcome::Ignored:
            break;
    }
    return {};
}

Cues touch_input(ScreenState& state, double x, double y, double width, double height) {
    if (!(field_layout(width, height).cell > 0)) return {};
    if (std::optional<std::size_t> hole = hole_at(width, height, x, y)) {
        state.keyboard = false;
        state.cursor = *hole;
        return hit_hole(state, *hole);
    }
    if (!in_play(state.match)) return {};
    return {BoardCue{.sound = kDirtSound, .volume = kDirtVolume}};
}

Cues key_input(ScreenState& state, const qel_core::event::Key& key) {
    state.keyboard = true;
    const std::string_view name = key.name;
    if (name == "ArrowLeft") {
        state.cursor = (state.cursor + 10) % kHoles;
    } else if (name == "ArrowRight") {
        state.cursor = (state.cursor + 1) % kHoles;
    } else if (name == "ArrowUp") {
        state.cursor = (state.cursor + 8) % kHoles;
    } else if (name == "ArrowDown") {
        state.cursor = (state.cursor + 3) % kHoles;
    } else if (name == "Enter" || name == " ") {
        return hit_hole(state, state.cursor);
    } else if (name == "Escape" || name == "p" || name == "P") {
        state.wanted = BoardCard::Paused;
    }
    return {};
}

Cues frame_tick(ScreenState& state, double dt) {
    Cues cues;
    const double step = std::isfinite(dt) ? std::min(dt, kMaxStep) : 0.0;
    for (double& puff : state.puffs) puff = std::max(puff - std::max(step, 0.0) / kPuffTime, 0.0);
    const std::array<std::uint32_t, kColours> scores = state.match.scores;
    const std::int64_t shown = shown_seconds(state.match.countdown);
    state.match.tick(dt);
    state.match.record_result();
    if (shown_seconds(state.match.countdown) != shown) cues.push_back({.sound = kTapSound, .volume = kTickVolume});
    // Within a frame only the computer scores: each of its points rings.
    if (state.match.scores != scores) cues.push_back({.sound = kSuccessSound, .volume = kTickVolume});
    if (state.match.finished) {
        state.celebration += std::max(step, 0.0);
        if (state.celebration >= kResultDelay && !state.wanted) {
            cues.push_back({.sound = kSuccessSound, .volume = kTickVolume});
            state.wanted = BoardCard::GameOver;
        }
    }
    return cues;
}

Cues new_match(ScreenState& state, bool series_goes_on, std::uint64_t seed) {
    const std::array<std::uint32_t, kColours> carried =
        series_goes_on ? state.match.round_wins : std::array<std::uint32_t, kColours>{};
    state.match = Match::create(state.match.players, seed, carried);
    state.cursor = 0;
    state.celebration = 0;
    state.puffs = {};
    state.wanted.reset();
    return {BoardCue{.sound = kTapSound, .volume = kTickVolume}};
}

std::vector<std::uint64_t> match_summary(const Match& match) {
    std::vector<std::uint64_t> summary{match.players, match.finished ? 1U : 0U};
    summary.insert(summary.end(), match.scores.begin(), match.scores.end());
    for (std::size_t leader : match.leaders()) summary.push_back(leader);
    return summary;
}

std::vector<BoxedPiece> player_cards(const Match& match) {
    const std::vector<std::size_t> leaders = match.leaders();
    std::vector<BoxedPiece> cards;
    for (std::size_t colour = 0; colour < match.colours(); ++colour) {
        const std::uint32_t score = match.scores[colour];
        cards.push_back(gamekit::multiplayer::player_card(
            player_name(match, colour), count_text(score), count_text(kScoreSample), colour,
            badge_of(match, leaders, colour), static_cast<double>(score) / static_cast<double>(kWinningScore)));
    }
    return cards;
}

BoxedPiece open_screen(std::uint64_t players) {
    return board_game::screen(
        static_cast<std::uint32_t>(std::clamp<std::uint64_t>(players, 1, kColours)),
        {
            .images = {"moles/moles.png"},
            .board_id = ElementId::from_static("moles_board"),
            .pause_id = ElementId::from_static("moles_pause"),
            .help_done_id = ElementId::from_static("moles_help_done"),
            .save_key = std::string(kSaveKey),
            .settings_key = std::string(kSettingsKey),
            .title = title,
            .help = [] -> std::vector<gamekit::chrome::Paragraph> {
                return {{gamekit::chrome::Paragraph::Kind::Body, rules()},
                        {gamekit::chrome::Paragraph::Kind::Body, gamekit::label_party_controls()}};
            },
            .sounds = {kHitSound, kMissSound, kDirtSound},
            .accent = kScreenBackground,
            .top_bar = board_game::TopBar::Party,
            .ids = GAMEKIT_PARTY_CARD_IDS("moles"),
            .party = board_game::PartyLayout{.status_id = ElementId::from_static("moles_status"),
                                             .scoreboard_id = ElementId::from_static("moles_scores"),
                                             .bottom_id = ElementId::from_static("moles_selection"),
                                             .place = board_game::ScoreboardPlace::Below,
                                             .card_spacing = 6,
                                             .board_label = gamekit::label_party_board},
        },
        std::make_shared<Game>());
}

gamekit::StillTile tile_art() { return {"moles/banner.png", draw_home_tile}; }

BoxedPiece home_tile() { return gamekit::still_home_tile(descriptor()); }

}  // namespace moles
