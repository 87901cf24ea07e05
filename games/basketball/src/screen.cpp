// The page: the screen state opened from the stored documents, the hooks through which the kit
// pauses and stores it, the settings effect, the court with the pause control at its right edge, the
// frames that run while the match is in play, and the party cards.

#include "basketball/screen.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "basketball/canvases.hpp"
#include "basketball/catalog_entries.hpp"
#include "basketball/documents.hpp"
#include "basketball/texts.hpp"
#include "element_ids.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/game_screen.hpp"
#include "gamekit/multiplayer.hpp"
#include "gamekit/party_cards.hpp"
#include "gamekit/sound.hpp"
#include "gamekit/sprites.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_pieces/container_props.hpp"
#include "qel_pieces/picker.hpp"
#include "qel_pieces/sources.hpp"
#include "qel_reactive/reactive.hpp"

BASKETBALL_ID("basketball_menu");
BASKETBALL_ID("basketball_resume");
BASKETBALL_ID("basketball_new_game");
BASKETBALL_ID("basketball_settings");
BASKETBALL_ID("basketball_instructions");
BASKETBALL_ID("basketball_quit");
BASKETBALL_ID("basketball_sounds");
BASKETBALL_ID("basketball_vibrations");
BASKETBALL_ID("basketball_done");
BASKETBALL_ID("basketball_help");
BASKETBALL_ID("basketball_help_done");
BASKETBALL_ID("basketball_play_again");
BASKETBALL_ID("basketball_change_players");
BASKETBALL_ID("basketball_result_quit");
BASKETBALL_ID("basketball_pause");
BASKETBALL_ID("basketball_board");
BASKETBALL_ID("basketball_difficulty");

namespace basketball {

namespace {

namespace canvas = qel_pieces::canvas;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_core::NodeId;
using qel_pieces::BoxedPiece;
using qel_pieces::ElementId;

// Runs a card action with nothing it reads subscribed.
std::function<void()> action(const ScreenPtr& screen, void (*act)(Screen&)) {
    return [screen, act] { qel_reactive::untrack([&] { act(*screen); }); };
}

void handle_board_event(const ScreenPtr& screen, const qel_core::NativeEvent& event) {
    qel_reactive::untrack([&] {
        Screen& s = *screen;
        if (event.kind == qel_core::EventKind::Drag) {
            // A mouse or a finger dragging on the board: one pointer, followed from press to release.
            const auto* drag = event.as<qel_core::event::Drag>();
            if (!drag) return;
            using qel_core::event::GesturePhase;
            using qel_core::event::TouchPhase;
            const TouchPhase phase = drag->phase == GesturePhase::Began   ? TouchPhase::Began
                                     : drag->phase == GesturePhase::Ended ? TouchPhase::Ended
                                                                          : TouchPhase::Moved;
            const qel_core::event::TouchPoint point{0, drag->x, drag->y, phase};
            handle_swipe(s, std::span(&point, 1));
        } else if (event.kind == qel_core::EventKind::Touches) {
            if (const auto* touches = event.as<qel_core::event::Touches>()) handle_swipe(s, touches->points);
        } else if (event.kind == qel_core::EventKind::Key) {
            if (const auto* key = event.as<qel_core::event::Key>()) handle_key(s, *key);
        } else if (event.kind == qel_core::EventKind::SizeChanged) {
            // The size the swipe maps pointer points with: taken here, never from drawing.
            if (const auto* size = event.as<qel_core::event::Pair>()) {
                s.canvas_width = size->first;
                s.canvas_height = size->second;
            }
        }
    });
}

BoxedPiece court(const ScreenPtr& screen) {
    canvas::Canvas piece;
    piece.draw = [screen](canvas::Painter& painter, double width, double height) {
        screen->redraw.track();
        const std::optional<qel_core::image::Image> image = screen->ball_image.get();
        qel_reactive::untrack([&] {
            std::optional<DesignPoint> swipe;
            if (screen->drag) swipe = DesignPoint{screen->drag->x, screen->drag->y};
            auto game = screen->game.borrow();
            draw_court_canvas(painter, *game, image, swipe, screen->finish_time, width, height);
        });
    };
    BoxedPiece board = gamekit::decorate::input_board(
        std::move(piece), {qel_core::gesture::GestureKind::Drag},
        [screen](const qel_core::NativeEvent& event) { handle_board_event(screen, event); }, screen->playing);
    BoxedPiece labelled = Decorated(std::move(board))
                              .accessibility_label_value(
                                  text(key::basketball_board), qel_pieces::Text::dynamic([screen] {
                                      screen->redraw.track();
                                      return qel_reactive::untrack([&] { return status_text(*screen->game.borrow()); });
                                  }))
                              .element_id(ElementId::from_static("basketball_board"))
                              .expand(Axis::Both)
                              .boxed();
    // The players' cards at the top of the court are heard as each player's name and score.
    return gamekit::multiplayer::with_drawn_cards(std::move(labelled), [screen] {
        screen->redraw.track();
        return qel_reactive::untrack([&] {
            const auto game = screen->game.borrow();
            std::vector<gamekit::multiplayer::DrawnCard> cards;
            for (std::size_t i = 0; i < std::min<std::uint64_t>(game->count, kMaxPlayers); ++i) {
                cards.push_back({player_name(*game, i), count_text(game->scores[i])});
            }
            return cards;
        });
    });
}

BoxedPiece pause_control(const ScreenPtr& screen) {
    return Decorated(gamekit::decorate::canvas_of(draw_icon))
        .tap_action(gamekit::hook_of([screen] {
            qel_reactive::untrack([&] {
                if (screen->phase.get_untracked() == Phase::Playing) set_phase(*screen, Phase::Paused);
            });
        }))
        .accessibility_label(gamekit::label_gk_pause())
        .accessibility_role(qel_spec::AccessibleRole::Button)
        .frame(44, 44)
        .padding(12, 12, 12, 12)
        .element_id(ElementId::from_static("basketball_pause"))
        .boxed();
}

// The court, with the pause control over its right edge, vertically centred.
BoxedPiece court_layer(const ScreenPtr& screen) {
    return qel_pieces::make_piece([screen](const NodeId& parent) {
        NodeId container = qel_core::tree::mount_element_with_layout(
            parent, "qel.container", qel_core::AnyValue(qel_pieces::decorators::ContainerProps{}),
            std::make_shared<qel_core::layout::OverlayLayout>(true, qel_core::layout::Alignment::Trailing), {}, false);
        qel_pieces::build(court(screen), container);
        qel_pieces::build(pause_control(screen), container);
        return container;
    });
}

BoxedPiece difficulty_row(const ScreenPtr& screen) {
    qel_reactive::Signal<std::optional<std::uint64_t>> selected(
        std::optional<std::uint64_t>(static_cast<std::uint64_t>(screen->difficulty.get_untracked())));
    // Lives as long as the settings card.
    qel_reactive::Effect choose([screen, selected] {
        std::optional<std::uint64_t> value = selected.get();
        if (!value || *value > 2) return;
        qel_reactive::untrack([&] { screen->difficulty.set(static_cast<Difficulty>(*value)); });
    });
    qel_pieces::inputs::PickerOptions options;
    options.emplace_back(0, qel_pieces::text_from_localized(gamekit::label_gk_easy()));
    options.emplace_back(1, qel_pieces::text_from_localized(gamekit::label_gk_medium()));
    options.emplace_back(2, qel_pieces::text_from_localized(gamekit::label_gk_hard()));
    qel_pieces::inputs::Picker picker;
    picker.options = qel_pieces::Source<qel_pieces::inputs::PickerOptions>(std::move(options));
    picker.selection = selected;
    BoxedPiece control = qel_pieces::make_piece([picker = std::move(picker)](const NodeId& parent) mutable {
        return qel_pieces::inputs::mount_picker(std::move(picker), parent);
    });
    control = Decorated(std::move(control)).element_id(ElementId::from_static("basketball_difficulty")).boxed();
    return gamekit::chrome::setting_row(gamekit::label_gk_level(), std::move(control));
}

gamekit::party::PartyCards party_cards(const ScreenPtr& screen) {
    return {
        .ids = {.pause_card = ElementId::from_static("basketball_menu"),
                .resume = ElementId::from_static("basketball_resume"),
                .new_game = ElementId::from_static("basketball_new_game"),
                .settings = ElementId::from_static("basketball_settings"),
                .instructions = ElementId::from_static("basketball_instructions"),
                .quit = ElementId::from_static("basketball_quit"),
                .settings_card = ElementId::from_static("basketball_menu"),
                .sounds = ElementId::from_static("basketball_sounds"),
                .vibrations = ElementId::from_static("basketball_vibrations"),
                .done = ElementId::from_static("basketball_done"),
                .help_card = ElementId::from_static("basketball_help"),
                .help_done = ElementId::from_static("basketball_help_done"),
                .result_card = ElementId::from_static("basketball_menu"),
                .play_again = ElementId::from_static("basketball_play_again"),
                .change_players = ElementId::from_static("basketball_change_players"),
                .result_quit = ElementId::from_static("basketball_result_quit")},
        .title = title,
        .help = {{gamekit::chrome::Paragraph::Kind::Body, rules()}},
        .sounds = screen->sounds,
        .vibrations = screen->vibrations,
        .settings_rows =
            [screen] {
                std::vector<BoxedPiece> rows;
                rows.push_back(difficulty_row(screen));
                return rows;
            },
        .resume = action(screen, resume),
        .new_series = action(screen, new_series),
        .play_again = action(screen, next_match),
        .open_settings = [screen] { qel_reactive::untrack([&] { open_overlay(*screen, Phase::Settings); }); },
        .open_help = [screen] { qel_reactive::untrack([&] { open_overlay(*screen, Phase::Instructions); }); },
        .back = action(screen, close_overlay),
    };
}

std::optional<BoxedPiece> card_for(const ScreenPtr& screen, Phase phase) {
    const gamekit::party::PartyCards cards = party_cards(screen);
    switch (phase) {
        case Phase::Paused:
            return gamekit::party::pause_card(cards);
        case Phase::Settings:
            return gamekit::party::settings_card(cards);
        case Phase::Instructions:
            return gamekit::party::instructions_card(cards);
        case Phase::GameOver: {
            auto game = screen->game.borrow();
            const std::size_t players = std::min<std::uint64_t>(game->count, kMaxPlayers);
            const std::vector<std::size_t> top = game->leaders();
            std::vector<std::uint32_t> wins(game->round_wins.begin(), game->round_wins.begin() + players);
            const Game snapshot = *game;
            gamekit::party::PartyResult result = gamekit::party::series_result(
                top, wins, [snapshot](std::size_t seat) { return player_name(snapshot, seat); },
                player_cards(snapshot, 0, players));
            result.series = series_lines(snapshot, 0, players);
            return gamekit::party::result_card(cards, std::move(result));
        }
        case Phase::Playing:
            break;
    }
    return std::nullopt;
}

BoxedPiece page(const ScreenPtr& screen) {
    gamekit::screen::Page parts;
    parts.background = kBackground;
    parts.content.push_back(court_layer(screen));
    parts.wants_frames = [screen] {
        screen->redraw.track();
        return screen->phase.get() == Phase::Playing;
    };
    parts.on_frame = [screen](const qel_core::frame::FrameTick& frame) { return frame_tick(*screen, frame); };
    parts.card = [screen] { return static_cast<std::uint8_t>(screen->phase.get()); };
    parts.card_for = [screen](std::uint8_t value) { return card_for(screen, static_cast<Phase>(value)); };
    parts.board_focus = screen->playing;
    // Escape on the pause card resumes; the other cards keep it.
    parts.card_key = [screen](const qel_core::NativeEvent& event) {
        if (const auto* key = event.as<qel_core::event::Key>()) {
            qel_reactive::untrack([&] { handle_key(*screen, *key); });
        }
    };
    return gamekit::screen::page(std::move(parts));
}

}  // namespace

BoxedPiece open_screen(std::uint64_t players) { return open_game(players).piece; }

OpenedScreen open_game(std::uint64_t players) {
    gamekit::preload_sounds(kSounds);
    ScreenPtr screen = make_screen(read_opening(players));
    screen->ball_image = gamekit::sprites::load_image("basketball/ball.png");
    gamekit::register_save_hook(kSaveKey, screen, [](const Screen& state) { return *state.game.borrow(); });
    gamekit::register_pause_hook(kSaveKey,
                                 gamekit::hook_of([screen] { qel_reactive::untrack([&] { pause_hook(*screen); }); }));
    // Stored at once (so the instructions count as shown from now on) and after every change.
    qel_reactive::Effect settings([screen] { settings_effect(*screen); });
    return {screen, page(screen)};
}

BoxedPiece home_tile() {
    return gamekit::decorate::picture_canvas(
        "basketball/ball.png",
        [game = tile_game()](canvas::Painter& painter, const std::optional<qel_core::image::Image>& picture,
                             double width, double height) { draw_tile(painter, game, picture, width, height); });
}

}  // namespace basketball
