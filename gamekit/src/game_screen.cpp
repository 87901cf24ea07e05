#include "gamekit/game_screen.hpp"

#include <memory>
#include <utility>

#include "gamekit/animation.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/settings.hpp"
#include "qel_core/layout/content.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_pieces/container_props.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/structure.hpp"
#include "qel_reactive/reactive.hpp"

namespace gamekit::screen {

namespace structure = qel_pieces::structure;
using qel_core::NodeId;

namespace {

// A shield over the board while a card shows, then the card itself, rebuilt when the card changes.
// The card takes the keyboard focus to its first control (Enter then presses its first button);
// with no card the board takes it back.
void mount_card_layer(std::shared_ptr<const std::function<std::uint8_t()>> read,
                      std::function<std::optional<BoxedPiece>(std::uint8_t)> card_for, const NodeId& parent) {
    structure::KeyedRegion region;
    region.conditional.condition = structure::shared_fn([read] { return (*read)() != 0; });
    region.conditional.then_branch =
        structure::shared_fn([] { return qel_pieces::ChildBuilder(chrome::placeholder()); });
    region.key = structure::shared_fn([read]() -> std::optional<std::uint8_t> {
        std::uint8_t value = (*read)();
        if (value == 0) return std::nullopt;
        return value;
    });
    region.builder = std::make_shared<const std::function<qel_pieces::ChildBuilder(std::uint8_t)>>(
        [card_for = std::move(card_for)](std::uint8_t key) {
            std::optional<BoxedPiece> shown = card_for(key);
            if (!shown) return qel_pieces::ChildBuilder();
            return qel_pieces::ChildBuilder(
                qel_pieces::make_piece([card = std::move(*shown)](const NodeId& at) mutable {
                    NodeId built = qel_pieces::build(std::move(card), at);
                    // Posted: the card's views are mapped by then, and focusing a card that holds no
                    // view of its own focuses the first of its controls that takes the focus.
                    qel_reactive::post_main([built] { qel_core::tree::focus_element(built, true); });
                    return built;
                }));
        });
    structure::mount_keyed(std::move(region), parent);
}

void return_focus_to_board(std::shared_ptr<const std::function<std::uint8_t()>> read,
                           qel_reactive::Signal<bool> focus) {
    qel_reactive::Effect follow([read = std::move(read), focus] {
        const bool card_shows = (*read)() != 0;
        qel_reactive::untrack([&] {
            if (card_shows) return;
            // Set even when it reads true already: the card's button that held the focus is gone.
            focus.set(false);
            focus.set(true);
        });
    });
}

}  // namespace

Feedback open_feedback(std::string settings_key) {
    std::optional<GameSettings> stored = gamekit::load<GameSettings>(settings_key);
    GameSettings settings = stored ? *stored : default_feedback();
    Feedback feedback{
        .sounds = qel_reactive::Signal<bool>(settings.sounds),
        .vibrations = qel_reactive::Signal<bool>(settings.vibrations),
        .first_open = !settings.instructions_shown,
    };
    keep_feedback_stored(std::move(settings_key), feedback.sounds, feedback.vibrations);
    return feedback;
}

void keep_feedback_stored(std::string settings_key, qel_reactive::Signal<bool> sounds,
                          qel_reactive::Signal<bool> vibrations) {
    qel_reactive::Effect keep_stored([key = std::move(settings_key), sounds, vibrations] {
        GameSettings current{.sounds = sounds.get(), .vibrations = vibrations.get(), .instructions_shown = true};
        qel_reactive::untrack([&] { gamekit::store(key, current); });
    });
}

void store_on_change(std::vector<qel_reactive::Signal<bool>> switches, std::function<void()> store) {
    qel_reactive::Effect keep_stored([switches = std::move(switches), store = std::move(store)] {
        for (const qel_reactive::Signal<bool>& each : switches) (void)each.get();
        qel_reactive::untrack([&] { store(); });
    });
}

void play(const Feedback& feedback, const std::optional<SoundEffect>& effect) {
    play_sound(feedback.sounds.get_untracked(), feedback.vibrations.get_untracked(), effect);
}

void register_hooks(std::string_view save_key, std::string_view reset_key, Hooks hooks) {
    if (hooks.pause) register_pause_hook(save_key, hook_of(std::move(hooks.pause)));
    if (hooks.reset_records) register_reset_hook(reset_key, hook_of(std::move(hooks.reset_records)));
}

BoxedPiece page(Page parts) {
    return qel_pieces::make_piece([parts = std::move(parts)](const NodeId& parent) mutable {
        qel_pieces::decorators::ContainerProps props;
        if (parts.background) props.background = qel_pieces::decorators::Paint(*parts.background);
        NodeId root = qel_core::tree::mount_element_with_layout(
            parent, "qel.container", qel_core::AnyValue(props),
            std::make_shared<qel_core::layout::OverlayLayout>(false, qel_core::layout::Alignment::Center), {}, false);
        for (BoxedPiece& piece : parts.content) qel_pieces::build(std::move(piece), root);
        if (parts.wants_frames && parts.on_frame) {
            qel_pieces::build(animation::animator(std::move(parts.wants_frames), std::move(parts.on_frame)), root);
        }
        if (parts.card && parts.card_for) {
            auto read = std::make_shared<const std::function<std::uint8_t()>>(std::move(parts.card));
            if (parts.board_focus) return_focus_to_board(read, *parts.board_focus);
            mount_card_layer(std::move(read), std::move(parts.card_for), root);
        } else if (parts.board_focus) {
            parts.board_focus->set(true);
        }
        return root;
    });
}

}  // namespace gamekit::screen
