// The screen state's operations: placing discs, the cards, new games, the frame tick and the
// person's input on the board.

#include <tuple>
#include <utility>

#include "flipside/computer.hpp"
#include "flipside/draw.hpp"
#include "flipside/screen.hpp"
#include "gamekit/cursor.hpp"
#include "gamekit/frame_step.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"

namespace flipside {

namespace board_game = gamekit::board_game;

namespace {

board_game::BoardCue cue_of(const gamekit::SoundEffect& effect) {
    return {.sound = effect.path.view(), .volume = effect.volume};
}

bool person_to_move(const SaveState& game) { return game.mode == kTwoPlayers || game.board.turn == kBlack; }

}  // namespace

ScreenState make_state(const SaveState& game, bool count_given) {
    ScreenState state;
    state.game = game;
    state.count_given = count_given;
    state.previous_black = game.board.black;
    return state;
}

Cues place(ScreenState& state, std::uint64_t square) {
    Board before = state.game.board;
    PlayResult result = state.game.board.play(square);
    if (!result.played) return {cue_of(gamekit::SOUND_WARNING)};
    state.previous_black = before.black;
    state.flipped = result.flipped;
    state.last_move = square;
    state.anim_time = 0;
    state.computer_wait = 0;
    state.passed = state.game.board.turn == before.turn && !state.game.board.is_over();
    return {{.sound = kPlaceSound, .volume = 0.6}};
}

Cues human_place(ScreenState& state, std::uint64_t square) {
    if (state.anim_time < kFlipTime || !person_to_move(state.game)) return {};
    return place(state, square);
}

board_game::BoardCard board_card(Card card) {
    switch (card) {
        case Card::None:
            return board_game::BoardCard::None;
        case Card::Pause:
            return board_game::BoardCard::Paused;
        case Card::NewGame:
            return board_game::game_card(0);
        case Card::Settings:
            return board_game::BoardCard::Settings;
        case Card::Help:
            return board_game::BoardCard::Help;
        case Card::Result:
            return board_game::game_card(1);
    }
    return board_game::BoardCard::None;
}

Card card_of(board_game::BoardCard shown) {
    for (Card card : {Card::Pause, Card::NewGame, Card::Settings, Card::Help, Card::Result}) {
        if (board_card(card) == shown) return card;
    }
    return Card::None;
}

void pause(ScreenState& state) { state.card_wanted = Card::Pause; }

void resume(const board_game::BoardScreen& screen) { screen.show(board_card(Card::None)); }

void show_card(const board_game::BoardScreen& screen, Card card) {
    if (card == Card::NewGame) {
        auto [given, mode, difficulty] = screen.read<ScreenState>([](const ScreenState& state) {
            return std::tuple(state.count_given, state.game.mode, state.game.difficulty);
        });
        if (given) {
            new_game(screen, mode, difficulty);
            return;
        }
    }
    screen.open(board_card(card));
}

void close_card(const board_game::BoardScreen& screen) { screen.back(); }

void new_game(const board_game::BoardScreen& screen, std::uint64_t mode, std::uint64_t difficulty) {
    std::uint64_t seed = gamekit::seed();
    screen.change<ScreenState>([&](ScreenState& state) {
        state.game = SaveState::create(mode, difficulty, seed);
        state.selection = 19;
        state.previous_black = START_BLACK;
        state.flipped = 0;
        state.last_move.reset();
        state.passed = false;
        state.anim_time = 1.0;
        state.computer_wait = 0;
    });
    // The difficulty of the new game is the one stored with the settings.
    screen.store_settings();
    screen.show(board_card(Card::None));
    screen.play(cue_of(gamekit::SOUND_START));
}

bool wants_ticks(const ScreenState& state) {
    if (state.anim_time < kAnimationTime) return true;
    if (person_to_move(state.game)) return state.game.board.is_over();
    return true;
}

Cues tick(ScreenState& state, double dt) {
    if (!wants_ticks(state)) return {};
    double step = gamekit::frame_step(dt);
    if (state.anim_time < kAnimationTime) {
        state.anim_time += step;
    } else if (state.game.board.is_over()) {
        // The screen sounds select as the card opens, before this.
        state.card_wanted = Card::Result;
        return {cue_of(gamekit::SOUND_OVER_PUZZLE)};
    } else {
        state.computer_wait += step;
        if (state.computer_wait >= kComputerWait) {
            std::optional<std::uint64_t> square = choose_move(state.game);
            if (square) return place(state, *square);
        }
    }
    return {};
}

Cues tick_driver(ScreenState& state, double dt) { return tick(state, dt); }

namespace {

// The board as the kit's cursor keys and taps see it; the screen passes them only while no card
// shows. The outline is drawn on the board at all times, so neither a key nor a tap shows or hides
// it.
gamekit::cursor::Board cursor_board(ScreenState& state, Cues& cues) {
    return {
        .card_showing = false,
        .pause_showing = false,
        .pause = [&state] { pause(state); },
        .resume = [] {},
        .show_ring = [](bool) {},
        .move = [&state](gamekit::cursor::Arrow arrow) { state.selection = moved_selection(state.selection, arrow); },
        .select = [&state](std::uint64_t cell) { state.selection = cell; },
        .play = [&state, &cues] { cues = human_place(state, state.selection); },
        .redraw = [] {},
    };
}

}  // namespace

Cues tap(ScreenState& state, double x, double y, double width, double height) {
    // While the computer is to move a tap leaves even the outline where it is.
    if (!person_to_move(state.game)) return {};
    Cues cues;
    gamekit::cursor::tap(board_geometry(width, height).hit(x, y), cursor_board(state, cues));
    return cues;
}

Cues on_key(ScreenState& state, const qel_core::event::Key& key) {
    Cues cues;
    gamekit::cursor::key(key, cursor_board(state, cues));
    return cues;
}

}  // namespace flipside
