// The game's steps on the open page: new rounds and matches, the frame tick and the person's input
// on the board.

#include <cstdint>
#include <utility>
#include <vector>

#include "gamekit/cursor.hpp"
#include "gamekit/frame_step.hpp"
#include "tictactoe/draw.hpp"
#include "tictactoe/screen.hpp"
#include "tictactoe/texts.hpp"

namespace tictactoe {

namespace {

gamekit::board_game::BoardCue sound(std::string_view path) { return {.sound = path, .volume = kSoundVolume}; }

bool marks_settled(const ScreenState& state) { return !marks_growing(state.mark_scale, state.game.cells); }

// The board as the kit's cursor keys and taps see it; no card shows while it takes input.
gamekit::cursor::Board cursor_board(ScreenState& state, Cues& cues) {
    return {
        .pause = [&state] { pause(state); },
        .resume = [&state] { resume(state); },
        .show_ring = [&state](bool ring) { state.selection_visible = ring; },
        .move = [&state](gamekit::cursor::Arrow arrow) { state.selection = moved_selection(state.selection, arrow); },
        .select = [&state](std::uint64_t cell) { state.selection = cell; },
        .play = [&state, &cues] { cues = play(state, state.selection); },
        .redraw = [] {},
    };
}

}  // namespace

ScreenState make_state(Match match) {
    match.record_round();
    ScreenState state;
    state.game = std::move(match);
    return state;
}

gamekit::board_game::BoardCard board_card(Card card) {
    using gamekit::board_game::BoardCard;
    switch (card) {
        case Card::Pause:
            return BoardCard::Paused;
        case Card::Help:
            return BoardCard::Help;
        case Card::Settings:
            return BoardCard::Settings;
        case Card::Result:
            return BoardCard::GameOver;
        case Card::None:
            break;
    }
    return BoardCard::None;
}

void pause(ScreenState& state) { state.card_wanted = Card::Pause; }

void resume(ScreenState& state) { state.card_wanted = Card::None; }

Cues new_round(ScreenState& state, bool series_goes_on) {
    std::array<std::uint32_t, 4> wins = series_goes_on ? state.game.round_wins : std::array<std::uint32_t, 4>{};
    state.game = Match::create(state.game.players, wins);
    state.selection = 0;
    state.mark_scale.fill(0);
    state.end_clock = 0;
    return {sound(kTapSound)};
}

Cues new_match(ScreenState& state) { return new_round(state, false); }

void show_card(const gamekit::board_game::BoardScreen& screen, Card card) { screen.open(board_card(card)); }

void close_card(const gamekit::board_game::BoardScreen& screen) { screen.back(); }

bool wants_ticks(const ScreenState& state) {
    return (state.game.players == 1 && state.game.turn == 1) || !marks_settled(state);
}

Cues tick(ScreenState& state, double dt) {
    Cues cues;
    Match& game = state.game;
    std::array<std::uint32_t, 4> before = game.scores;
    // The computer's wait takes the whole frame; growth and the end count take at most 0.1 s.
    game.computer_step(dt);
    game.record_round();
    if (game.scores != before) cues.push_back(sound(kSuccessSound));
    grow_marks(state.mark_scale, game.cells, dt);
    if (game.finished) {
        state.end_clock += gamekit::frame_step(dt);
        if (state.end_clock >= kResultDelay) {
            cues.push_back(sound(kSuccessSound));
            state.card_wanted = Card::Result;
        }
    }
    return cues;
}

Cues play(ScreenState& state, std::size_t cell) {
    Match before = state.game;
    state.game.play(cell);
    if (state.game == before) return {};
    state.game.record_round();
    return {sound(state.game.scores != before.scores ? kSuccessSound : kTapSound)};
}

Cues tap(ScreenState& state, double x, double y, double width, double height) {
    Cues cues;
    gamekit::cursor::tap(board_geometry(width, height).hit(x, y), cursor_board(state, cues));
    return cues;
}

Cues on_key(ScreenState& state, const qel_core::event::Key& key) {
    Cues cues;
    gamekit::cursor::key(key, cursor_board(state, cues));
    return cues;
}

ScoreSnapshot scores_view(const ScreenState& state) {
    ScoreSnapshot shown;
    for (gamekit::PartyBadge badge : badges(state.game)) shown.push_back(static_cast<std::uint64_t>(badge));
    shown.insert(shown.end(), state.game.round_wins.begin(), state.game.round_wins.end());
    return shown;
}

std::string selection_description(const ScreenState& state) { return selection_text(state.game, state.selection); }

void board_redraw(const ScreenState& state, const MarkImages& marks, double width, double height,
                  qel_pieces::canvas::Painter& painter) {
    paint_board(painter, state.game, state.selection_visible, state.selection, state.mark_scale, marks, state.end_clock,
                width, height);
}

std::optional<std::string> selection_label(const ScreenState& state) {
    if (!state.selection_visible) return std::nullopt;
    return selection_description(state);
}

std::optional<std::size_t> title_heading(const ScreenState& state) {
    const Match& match = state.game;
    if (match.finished || match.turn >= gamekit::PLAYER_COLORS.size()) return std::nullopt;
    return static_cast<std::size_t>(match.turn);
}

Cues board_touch(ScreenState& state, qel_core::event::TouchPhase phase, double x, double y, double width,
                 double height) {
    if (phase != qel_core::event::TouchPhase::Began) return {};
    return tap(state, x * width, y * height, width, height);
}

}  // namespace tictactoe
