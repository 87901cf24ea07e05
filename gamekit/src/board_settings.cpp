#include "board_settings.hpp"

#include "qel_reactive/reactive.hpp"

namespace gamekit::board_game {

namespace {

void store_now(BoardContext& context) {
    const GameSettings switches{.sounds = context.sounds.get_untracked(),
                                .vibrations = context.vibrations.get_untracked(),
                                .instructions_shown = true};
    auto reading = context.state.borrow();
    context.game->store_settings(context.spec.settings_key, switches, *reading->model);
}

}  // namespace

void keep_settings_stored(const std::shared_ptr<BoardContext>& context) {
    qel_reactive::Effect keep_stored([context] {
        (void)context->sounds.get();
        (void)context->vibrations.get();
        qel_reactive::untrack([&] { store_now(*context); });
    });
}

void BoardScreen::track() const { context_->redraw.track(); }

void BoardScreen::store_settings() const { store_now(*context_); }

}  // namespace gamekit::board_game
