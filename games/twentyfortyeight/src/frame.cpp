// The page's frame tick, which plays the game's animations and answers its events, and the reset
// of the best score.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "gamekit/cards.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/frame_step.hpp"
#include "gamekit/sound.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/present/present.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_reactive/reactive.hpp"
#include "twentyfortyeight/save.hpp"
#include "twentyfortyeight/screen.hpp"

namespace twentyfortyeight {

bool wants_frames(Screen& screen) {
    auto game = screen.game.borrow();
    // Under a card the board only finishes the animation it is in (a merge that won must not stay
    // enlarged behind the card); the events it raises wait for the card to close.
    if (screen.cards.showing()) return game->phase != Phase::Idle;
    return game->phase != Phase::Idle || !game->events.empty();
}

bool on_frame(Screen& screen, const qel_core::frame::FrameTick& frame) {
    if (!wants_frames(screen)) return true;
    std::vector<GameEvent> events;
    std::int64_t best = 0;
    bool animating_before = false;
    bool animating_after = false;
    {
        auto game = screen.game.borrow_mut();
        animating_before = game->phase != Phase::Idle;
        game->tick(gamekit::frame_step(frame.delta.as_seconds()));
        if (!screen.cards.showing()) events = std::exchange(game->events, {});
        best = game->best;
        animating_after = game->phase != Phase::Idle;
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (screen.cards.showing()) {
            // A card opened by an earlier event: the rest wait until it closes.
            auto game = screen.game.borrow_mut();
            game->events.insert(game->events.begin(), events.begin() + static_cast<std::ptrdiff_t>(i), events.end());
            break;
        }
        const GameEvent& event = events[i];
        switch (event.kind) {
            case GameEvent::Kind::Moved:
                gamekit::screen::play(screen.feedback, moved_sound(event.value));
                break;
            case GameEvent::Kind::Won:
                gamekit::store(documents().records, best);
                gamekit::screen::play(screen.feedback, kWonSound);
                show_dialog(screen, Dialog::Won);
                break;
            case GameEvent::Kind::Lost:
                gamekit::store(documents().records, best);
                gamekit::screen::play(screen.feedback, gamekit::SOUND_OVER_PUZZLE);
                show_dialog(screen, Dialog::GameOver);
                break;
        }
    }
    if (animating_before || animating_after) screen.redraw.notify();
    return !wants_frames(screen);
}

const gamekit::Documents& documents() {
    static const gamekit::Documents game = gamekit::Documents::of("twentyfortyeight", {.records = "best"});
    return game;
}

bool reset_best() {
    // An open page forgets its best itself; its next save then stores it. The saved game keeps a
    // copy of the best of its own.
    return documents().reset_records<SaveState>([](SaveState& saved) { saved.best = 0; });
}

bool reset_records() { return reset_best(); }

qel_core::present::Future<> confirm_reset_high_score() {
    return gamekit::cards::reset_confirmation({.title = gamekit::label_gk_reset_high_score_title(),
                                               .message = gamekit::label_gk_reset_high_score_message(),
                                               .reset = [] { reset_best(); }});
}

}  // namespace twentyfortyeight
