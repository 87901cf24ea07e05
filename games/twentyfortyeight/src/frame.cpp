// The page's frame tick, which plays the game's animations and answers its events, and the reset
// of the best score.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "gamekit/cards.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/sound.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/present/present.hpp"
#include "qel_localization_ui/localized.hpp"
#include "twentyfortyeight/save.hpp"
#include "twentyfortyeight/screen.hpp"

namespace twentyfortyeight {

bool wants_frames(const Session& session) { return session.game.phase != Phase::Idle || !session.game.events.empty(); }

std::vector<BoardCue> on_frame(Session& session, double dt) {
    Game& game = session.game;
    game.tick(dt);
    std::vector<GameEvent> events = std::exchange(game.events, {});
    std::vector<BoardCue> cues;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (session.asked) {
            // A card asked for by an earlier event: the rest wait until it closes.
            game.events.assign(events.begin() + static_cast<std::ptrdiff_t>(i), events.end());
            break;
        }
        const GameEvent& event = events[i];
        switch (event.kind) {
            case GameEvent::Kind::Moved:
                cues.push_back(cue_of(moved_sound(event.value)));
                break;
            case GameEvent::Kind::Won:
                gamekit::store(documents().records, game.best);
                cues.push_back(cue_of(kWonSound));
                session.asked = BoardCard::Won;
                break;
            case GameEvent::Kind::Lost:
                gamekit::store(documents().records, game.best);
                cues.push_back(cue_of(gamekit::SOUND_OVER_PUZZLE));
                session.asked = BoardCard::GameOver;
                break;
        }
    }
    return cues;
}

// Under a card the board only finishes the animation it is in (a merge that won must not stay
// enlarged behind the card); the events it raises wait for the card to close.
void finish_animation(Session& session, double dt) { session.game.tick(dt); }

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
