// The page: its documents read when it opens, its hooks and effects, the operations behind its
// controls, and the layout of backdrop, header, round region, frame host and cards.

#include "impostor/screen.hpp"
#include "impostor/descriptor.hpp"

#include <utility>

#include "gamekit/animation.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/game_screen.hpp"
#include "gamekit/sound.hpp"
#include "gamekit/texts.hpp"
#include "impostor/documents.hpp"
#include "impostor/draw.hpp"
#include "impostor/texts.hpp"
#include "impostor/words.hpp"
#include "qel_core/layout/content.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_pieces/containers.hpp"
#include "qel_pieces/structure.hpp"
#include "qel_reactive/signal.hpp"
#include "ids.hpp"

IMPOSTOR_ID("impostor_pause");

namespace impostor {

namespace {

namespace canvas = qel_pieces::canvas;
namespace chrome = gamekit::chrome;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_pieces::ElementId;

BoxedPiece backdrop(const StatePtr& state) {
    return Decorated(gamekit::decorate::canvas_of([state](canvas::Painter& painter, double width, double height) {
               state->revision.track();
               auto match = state->match.borrow();
               draw_backdrop(painter, width, height, *match);
           }))
        .expand(Axis::Both)
        .boxed();
}

BoxedPiece header(const StatePtr& state) {
    std::vector<BoxedPiece> parts;
    parts.push_back(card_button(qel_pieces::text_from_localized(gamekit::label_gk_pause()),
                                gamekit::Rgba{0.3, 0.4, 0.6, 1}, ElementId::from_static("impostor_pause"),
                                [state] { show_card(*state, Card::Pause); }));
    parts.push_back(Decorated(gamekit::decorate::empty_node()).expand(Axis::Width).boxed());
    parts.push_back(gamekit::decorate::label(title(), {.weight = canvas::FontWeight::Bold, .colour = {1, 1, 1, 1}}));
    return Decorated(gamekit::decorate::stack(qel_pieces::containers::Axis::Horizontal, 8,
                                              qel_core::layout::CrossAlignment::Center, std::move(parts)))
        .padding(12, 12, 12, 12)
        .expand(Axis::Width)
        .boxed();
}

// The round's view, built again in a fresh scope whenever the phase changes.
BoxedPiece round_region(const StatePtr& state) {
    BoxedPiece region = qel_pieces::make_piece([state](const qel_core::NodeId& parent) {
        // An overlay, as the page's own: the view it holds fills it.
        qel_core::NodeId holder = qel_core::tree::mount_element_with_layout(
            parent, "qel.container", qel_core::AnyValue(qel_pieces::decorators::ContainerProps{}),
            std::make_shared<qel_core::layout::OverlayLayout>(false, qel_core::layout::Alignment::Center), {}, false);
        qel_pieces::structure::KeyedRegion keyed;
        keyed.conditional.condition = qel_pieces::structure::shared_fn([] { return true; });
        keyed.conditional.then_branch = qel_pieces::structure::shared_fn([] { return qel_pieces::ChildBuilder(); });
        keyed.key = qel_pieces::structure::shared_fn(
            [state]() -> std::optional<std::uint8_t> { return static_cast<std::uint8_t>(state->phase.get()); });
        keyed.builder =
            std::make_shared<const std::function<qel_pieces::ChildBuilder(std::uint8_t)>>([state](std::uint8_t phase) {
                return qel_pieces::ChildBuilder(
                    Decorated(round_view(state, static_cast<Phase>(phase))).expand(Axis::Both).boxed());
            });
        qel_pieces::structure::mount_keyed(std::move(keyed), holder);
        return holder;
    });
    return Decorated(std::move(region)).expand(Axis::Both).boxed();
}

}  // namespace

Opening open_documents(std::uint64_t home_players, std::string_view locale) {
    Opening opening;
    std::optional<gamekit::GameSettings> feedback = gamekit::load<gamekit::GameSettings>(kFeedbackKey);
    opening.feedback = feedback.value_or(gamekit::default_feedback());
    if (!feedback) opening.feedback.instructions_shown = false;
    opening.settings = repaired(gamekit::load<Settings>(kSettingsKey).value_or(default_settings(locale)));
    std::optional<Game> stored = gamekit::load<Game>(kSaveKey);
    if (stored && resumable(*stored, home_players)) {
        opening.match = admitted(stored->snapshot());
        opening.resumed = true;
    } else {
        opening.match = Game::new_game(home_players, gamekit::seed());
        opening.match.start_round(load_word_list(opening.settings.language), opening.settings);
    }
    if (!opening.feedback.instructions_shown) {
        opening.card = Card::Help;
    } else if (opening.resumed) {
        opening.card = Card::Pause;
    }
    return opening;
}

StatePtr make_state(Opening opening) {
    auto state = std::make_shared<ScreenState>();
    state->revision = qel_reactive::create_trigger();
    state->phase = qel_reactive::Signal<Phase>(opening.match.phase);
    state->card = qel_reactive::Signal<Card>(opening.card);
    state->selected = qel_reactive::Signal<std::optional<std::uint64_t>>(std::nullopt);
    state->sounds = qel_reactive::Signal<bool>(opening.feedback.sounds);
    state->vibrations = qel_reactive::Signal<bool>(opening.feedback.vibrations);
    *state->match.borrow_mut() = std::move(opening.match);
    *state->settings.borrow_mut() = std::move(opening.settings);
    return state;
}

void register_hooks(const StatePtr& state) {
    gamekit::register_save_hook(kSaveKey, state, [](const ScreenState& s) { return s.match.borrow()->snapshot(); });
    gamekit::register_save_hook(kSettingsKey, state, [](const ScreenState& s) { return *s.settings.borrow(); });
    gamekit::register_pause_hook(kSaveKey, gamekit::hook_of([state] { show_card(*state, Card::Pause); }));
    gamekit::screen::keep_feedback_stored(std::string(kFeedbackKey), state->sounds, state->vibrations);
}

BoxedPiece page(const StatePtr& state) {
    gamekit::screen::Page parts;
    parts.background = kAccent;
    parts.content.push_back(backdrop(state));
    std::vector<BoxedPiece> column;
    column.push_back(header(state));
    column.push_back(round_region(state));
    parts.content.push_back(
        Decorated(gamekit::decorate::stack(qel_pieces::containers::Axis::Vertical, 0,
                                           qel_core::layout::CrossAlignment::Center, std::move(column)))
            .expand(Axis::Both)
            .boxed());
    parts.wants_frames = [state] { return state->card.get() == Card::None; };
    parts.on_frame = [state](const qel_core::frame::FrameTick& frame) {
        return qel_reactive::untrack([&] {
            frame_tick(*state, frame.delta.as_seconds());
            return state->card.get_untracked() != Card::None;
        });
    };
    parts.card = [state] { return static_cast<std::uint8_t>(state->card.get()); };
    parts.card_for = [state](std::uint8_t value) -> std::optional<BoxedPiece> {
        if (value == 0) return std::nullopt;
        return card_view(state, static_cast<Card>(value));
    };
    return gamekit::screen::page(std::move(parts));
}

BoxedPiece open_screen(std::uint64_t home_players) {
    gamekit::preload_sounds(kSounds);
    std::string locale = qel_localization::locale_signal().get_untracked();
    StatePtr state = make_state(open_documents(home_players, locale));
    register_hooks(state);
    return page(state);
}

gamekit::StillTile tile_art() { return gamekit::still_art(draw_tile_art); }

BoxedPiece home_tile() { return gamekit::still_home_tile(descriptor()); }

void changed(ScreenState& state) {
    Phase phase = state.match.borrow()->phase;
    if (state.phase.get_untracked() != phase) state.phase.set(phase);
    state.revision.notify();
}

void play(const ScreenState& state, std::string_view sound) {
    gamekit::play_sound_at_volume(state.sounds.get_untracked(), sound, kVolume);
}

void show_card(ScreenState& state, Card card) {
    state.match.borrow_mut()->cancel_hold();
    changed(state);
    if (state.card.get_untracked() != card) state.card.set(card);
}

void next_round(ScreenState& state) {
    std::vector<Category> words = load_word_list(state.settings.borrow()->language);
    Settings settings = *state.settings.borrow();
    bool started = state.match.borrow_mut()->start_round(words, settings);
    changed(state);
    state.selected.set(std::nullopt);
    if (state.card.get_untracked() != Card::None) state.card.set(Card::None);
    // Nothing changed without a word list to draw from: no sound pretends otherwise.
    if (started) play(state, kTapSound);
}

void cast_vote(ScreenState& state, std::uint64_t player) {
    state.match.borrow_mut()->vote(player);
    changed(state);
}

void set_player_count(ScreenState& state, std::uint64_t players) {
    std::vector<Category> words = load_word_list(state.settings.borrow()->language);
    Settings settings = *state.settings.borrow();
    state.match.borrow_mut()->set_player_count(players, words, settings);
    changed(state);
}

void on_card_touches(ScreenState& state, std::span<const qel_core::event::TouchPoint> points) {
    if (state.card.get_untracked() != Card::None) return;
    for (const qel_core::event::TouchPoint& point : points) {
        using qel_core::event::TouchPhase;
        if (point.phase == TouchPhase::Began) {
            state.match.borrow_mut()->press();
        } else if (point.phase == TouchPhase::Ended || point.phase == TouchPhase::Cancelled) {
            state.match.borrow_mut()->release();
        }
        changed(state);
    }
}

void frame_tick(ScreenState& state, double seconds) {
    if (state.card.get_untracked() != Card::None) return;
    bool seen = state.match.borrow_mut()->advance_hold(seconds);
    if (seen) play(state, kTapSound);
    state.revision.notify();
}

void pass_device(ScreenState& state) {
    if (!state.match.borrow_mut()->pass_device()) return;
    changed(state);
    play(state, kTapSound);
}

void finish_discussion(ScreenState& state) {
    state.match.borrow_mut()->finish_discussion();
    changed(state);
    play(state, kTapSound);
}

void select_player(ScreenState& state, std::uint64_t player) {
    state.selected.set(player);
    play(state, kTapSound);
}

std::string card_description(const ScreenState& state) {
    auto match = state.match.borrow();
    if (!match->secret_showing()) {
        return qel_localization_ui::resolve(text("impostor_word_for", "player", player_name(*match, match->turn)));
    }
    if (match->is_impostor(match->turn)) return qel_localization_ui::resolve(text("impostor_role"));
    return qel_localization_ui::resolve(text("impostor_content", "text", match->word));
}

}  // namespace impostor
