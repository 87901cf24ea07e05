// The page: the save slots, restoring onto the pause or result card, the hooks through which the kit
// saves and pauses the game, the settings effect, the computer's turn, the board piece and the home
// tile.

#include "chess/screen.hpp"
#include "chess/descriptor.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chess/art.hpp"
#include "chess/computer_turn.hpp"
#include "chess/texts.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/game_screen.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "gamekit/sprites.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/tree/frame.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_reactive/reactive.hpp"
#include "element_ids.hpp"

CHESS_ID("chess_pause");
CHESS_ID("chess_status");
CHESS_ID("chess_board");

namespace chess {

namespace canvas = qel_pieces::canvas;
namespace chrome = gamekit::chrome;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using gamekit::sprites::Sprite;
using gamekit::sprites::SpriteStyle;
using qel_core::NodeId;
using qel_pieces::ElementId;
using ViewPtr = std::shared_ptr<View>;

namespace {

constexpr gamekit::Rgba kBackground{23 / 255.0, 42 / 255.0, 37 / 255.0, 1.0};
constexpr gamekit::Rgba kLineColour{218 / 255.0, 188 / 255.0, 125 / 255.0, 1.0};

constexpr std::array<const char*, 6> kPieceAssets = {"chess/pawn.svg", "chess/knight.svg", "chess/bishop.svg",
                                                     "chess/rook.svg", "chess/queen.svg",  "chess/king.svg"};

using SpriteSet = std::array<std::array<std::optional<Sprite>, 6>, 2>;

std::shared_ptr<SpriteSet> board_sprites() {
    auto sprites = std::make_shared<SpriteSet>();
    for (int side = 0; side < 2; ++side) {
        for (int kind = 0; kind < 6; ++kind) {
            (*sprites)[side][kind].emplace(kPieceAssets[kind], SpriteStyle::Tinted, kPieceTints[side]);
        }
    }
    return sprites;
}

PieceImages piece_images(SpriteSet& sprites, double square) {
    PieceImages images;
    for (int side = 0; side < 2; ++side) {
        for (int kind = 0; kind < 6; ++kind) images[side][kind] = sprites[side][kind]->image(square);
    }
    return images;
}

void handle_board_event(View& view, const qel_core::NativeEvent& event) {
    qel_reactive::untrack([&] {
        if (event.kind == qel_core::EventKind::Touches) {
            if (const auto* touches = event.as<qel_core::event::Touches>()) on_board_touches(view, touches->points);
        } else if (event.kind == qel_core::EventKind::Key) {
            if (const auto* key = event.as<qel_core::event::Key>()) on_key(view, *key);
        } else if (event.kind == qel_core::EventKind::Tap) {
            if (const auto* point = event.as<qel_core::event::Point>()) on_board_tap(view, point->x, point->y);
        } else if (event.kind == qel_core::EventKind::SizeChanged) {
            if (const auto* size = event.as<qel_core::event::Pair>()) view.board_size = {size->first, size->second};
        }
    });
}

BoxedPiece board_piece(const ViewPtr& view) {
    auto sprites = board_sprites();
    canvas::Canvas piece;
    piece.draw = [view, sprites](canvas::Painter& painter, double width, double height) {
        view->redraw.track();
        view->flip.get();
        BoardGeometry geometry = board_geometry(width, height, false);
        PieceImages images = piece_images(*sprites, geometry.square);
        draw_board(*view, images, view->now(), painter, width, height);
    };
    piece.on_mount.emplace_back([view](NodeId node) {
        // Every press reaches the board as a touch sequence, clicks included: a tap recogniser
        // beside it would play each click a second time (select, then let go again).
        qel_core::tree::enable_gesture(node, qel_core::gesture::GestureKind::Touches, false);
        qel_core::tree::set_focusable(node, true);
        qel_pieces::attach_handler(node,
                                   [view](const qel_core::NativeEvent& event) { handle_board_event(*view, event); });
    });
    BoxedPiece board = gamekit::decorate::focused(canvas::canvas_piece(std::move(piece)), view->board_focus);
    return Decorated(std::move(board))
        .accessibility_label_value(gamekit::label_party_board(),
                                   qel_pieces::Text::dynamic([view] { return cursor_text(*view); }))
        .element_id(ElementId::from_static("chess_board"))
        .expand(Axis::Both)
        .boxed();
}

BoxedPiece line_label(const ViewPtr& view, std::string (*read)(const View&), double padding,
                      std::optional<ElementId> id = std::nullopt) {
    gamekit::decorate::LabelLook look;
    look.colour = kLineColour;
    look.alignment = qel_pieces::leaves::TextAlignment::Center;
    Decorated label(
        gamekit::decorate::text_label(qel_pieces::Text::dynamic([view, read] { return read(*view); }), look));
    // The id names the label itself, so automation reads its text.
    if (id) std::move(label).element_id(std::move(*id));
    return std::move(label).padding(padding, padding, padding, padding).boxed();
}

BoxedPiece page(const ViewPtr& view) {
    gamekit::screen::Page parts;
    parts.background = kBackground;
    BoxedPiece top = chrome::top_bar(title(), ElementId::from_static("chess_pause"), [view] { pause_game(*view); });
    BoxedPiece status = line_label(view, status_text, 5, ElementId::from_static("chess_status"));
    parts.content.push_back(
        chrome::game_screen(std::move(top), std::move(status), board_piece(view), line_label(view, last_move_text, 6)));
    parts.wants_frames = [view] {
        view->redraw.track();
        view->overlay.get();
        return ticking_needed(*view);
    };
    parts.on_frame = [view](const qel_core::frame::FrameTick&) {
        return qel_reactive::untrack([&] { return frame_tick(*view); });
    };
    // The kit's card value 0 is "no card"; chess numbers its cards from Setup = 0 with Playing = 1.
    parts.card = [view] {
        Overlay shown = view->overlay.get();
        return shown == Overlay::Playing ? std::uint8_t{0} : static_cast<std::uint8_t>(std::uint8_t(shown) + 1);
    };
    parts.card_for = [view](std::uint8_t value) -> std::optional<BoxedPiece> {
        if (value == 0) return std::nullopt;
        return overlay_card(view, static_cast<Overlay>(value - 1));
    };
    return gamekit::screen::page(std::move(parts));
}

void persist_settings(const View& view) {
    bool sounds = view.sounds.get();
    bool vibrations = view.vibrations.get();
    bool flip = view.flip.get();
    qel_reactive::untrack([&] {
        gamekit::store(kSettingsKey, gamekit::GameSettings{sounds, vibrations, true});
        gamekit::store(kFlipKey, flip);
    });
}

}  // namespace

std::string_view slot_key(std::optional<std::size_t> players) {
    if (!players) return kDesktopKey;
    return *players == 2 ? kLocalKey : kSoloKey;
}

Opening open_slot(std::optional<std::size_t> players) {
    std::string_view key = slot_key(players);
    if (std::optional<std::optional<Saved>> stored = gamekit::load<std::optional<Saved>>(key); stored && *stored) {
        std::uint64_t count = std::clamp<std::uint64_t>(players ? *players : (*stored)->players, 1, 2);
        if (std::optional<Game> game = Game::from_saved(**stored, count)) {
            Overlay overlay = game->end ? Overlay::Result : Overlay::Paused;
            return Opening{std::move(*game), overlay, true};
        }
    }
    // A count outside 1 and 2 is clamped as a restored one is.
    std::uint64_t count = players ? std::clamp<std::uint64_t>(*players, 1, 2) : 1;
    return Opening{Game::fresh(count, Pace::Untimed), Overlay::Setup, false};
}

std::optional<Saved> stored_game(const View& view) {
    if (!view.in_progress) return std::nullopt;
    return view.game.to_saved();
}

BoxedPiece open_screen(std::optional<std::size_t> players) {
    gamekit::preload_sounds({});
    std::string_view key = slot_key(players);
    Opening opening = open_slot(players);
    gamekit::GameSettings settings =
        gamekit::load<gamekit::GameSettings>(kSettingsKey).value_or(gamekit::default_feedback());
    bool flip = gamekit::load<bool>(kFlipKey).value_or(false);

    ViewPtr view = make_view(std::move(opening.game), opening.overlay, opening.in_progress, !players.has_value());
    view->flip = qel_reactive::Signal<bool>(flip);
    view->sounds = qel_reactive::Signal<bool>(settings.sounds);
    view->vibrations = qel_reactive::Signal<bool>(settings.vibrations);

    gamekit::register_save_hook(key, view, [](const View& state) { return stored_game(state); });
    gamekit::register_pause_hook(key, gamekit::hook_of([view] { qel_reactive::untrack([&] { pause_game(*view); }); }));
    qel_reactive::Effect keep_stored([view] { persist_settings(*view); });

    auto pending = std::make_shared<std::optional<PendingMove>>();
    qel_reactive::on_cleanup(qel_reactive::current_owner(), [pending] { cancel_computer_move(pending); });
    std::weak_ptr<View> weak = view;
    auto hooks = std::make_shared<ComputerTurnHooks>();
    hooks->game = [weak]() -> Game* {
        auto alive = weak.lock();
        return alive ? &alive->game : nullptr;
    };
    hooks->playing = [weak] {
        auto alive = weak.lock();
        return alive && overlay_of(*alive) == Overlay::Playing;
    };
    hooks->tick_clock = [weak] {
        if (auto alive = weak.lock()) tick_clock(*alive);
    };
    hooks->make_move = [weak](Move move) {
        if (auto alive = weak.lock()) make_move(*alive, move);
    };
    hooks->finish = [weak] {
        if (auto alive = weak.lock()) finish(*alive);
    };
    std::shared_ptr<const ComputerTurnHooks> shared_hooks = hooks;
    qel_reactive::Effect computer_turn([view = std::weak_ptr<View>(view), pending, shared_hooks] {
        auto alive = view.lock();
        if (!alive) return;
        alive->overlay.get();
        alive->move_count.get();
        qel_reactive::untrack([&] { schedule_computer_move(pending, shared_hooks); });
    });
    return page(view);
}

gamekit::StillTile tile_art() {
    return {"chess/tile_knight.png",
            [](qel_pieces::canvas::Painter& painter, const std::optional<qel_core::image::Image>& knight, double width,
               double height) { draw_home_tile(painter, width, height, knight); }};
}

BoxedPiece home_tile() { return gamekit::still_home_tile(descriptor()); }

}  // namespace chess
