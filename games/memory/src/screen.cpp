// The page: the documents read at open, the hooks through which the kit saves and pauses the match,
// the board canvas and its input, the party top bar, the status line with the player cards, the
// selection line and the cards over the board.

#include "memory/screen.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "element_ids.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/multiplayer.hpp"
#include "gamekit/party_cards.hpp"
#include "gamekit/screen_hooks.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "gamekit/sprites.hpp"
#include "gamekit/texts.hpp"
#include "memory/documents.hpp"
#include "memory/draw.hpp"
#include "memory/texts.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/container_props.hpp"
#include "qel_pieces/containers.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_reactive/reactive.hpp"

MEMORY_ID("memory_pause");
MEMORY_ID("memory_status");
MEMORY_ID("memory_scores");
MEMORY_ID("memory_board");
MEMORY_ID("memory_selection");
MEMORY_ID("memory_menu");
MEMORY_ID("memory_help");
MEMORY_ID("memory_help_done");
MEMORY_ID("memory_resume");
MEMORY_ID("memory_new_game");
MEMORY_ID("memory_settings");
MEMORY_ID("memory_instructions");
MEMORY_ID("memory_quit");
MEMORY_ID("memory_sounds");
MEMORY_ID("memory_vibrations");
MEMORY_ID("memory_done");
MEMORY_ID("memory_play_again");
MEMORY_ID("memory_change_players");
MEMORY_ID("memory_result_quit");

namespace memory {

namespace canvas = qel_pieces::canvas;
namespace chrome = gamekit::chrome;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_core::NodeId;
using qel_pieces::ElementId;
using StatePtr = std::shared_ptr<ScreenState>;

namespace {

constexpr gamekit::Rgba kSelectionColour{1, 1, 1, 0.85};
// The widest score a player card makes room for.
constexpr std::int64_t kScoreSample = 88;

LocalizedText count_text(std::int64_t n) {
    return qel_localization_ui::localized(gamekit::catalog(), "party_count").arg("n", n);
}

void board_event(ScreenState& state, const qel_core::NativeEvent& event) {
    qel_reactive::untrack([&] {
        if (event.kind == qel_core::EventKind::Tap) {
            if (const auto* point = event.as<qel_core::event::Point>()) on_tap(state, point->x, point->y);
        } else if (event.kind == qel_core::EventKind::Key) {
            if (const auto* pressed = event.as<qel_core::event::Key>()) on_key(state, *pressed);
        }
    });
}

BoxedPiece board(const StatePtr& state) {
    // Loaded once per opening; the cards are drawn as shadows until the images arrive.
    gamekit::sprites::ImageSignal faces = gamekit::sprites::load_image("memory/faces.png");
    gamekit::sprites::ImageSignal back = gamekit::sprites::load_image("memory/back.png");
    canvas::Canvas piece;
    piece.draw = [state, faces, back](canvas::Painter& painter, double width, double height) {
        state->redraw.track();
        {
            // Taps are tested against the board as last drawn.
            auto board = state->board.borrow_mut();
            board->board_width = width;
            board->board_height = height;
        }
        const CardArt art{faces.get(), back.get()};
        paint_board(painter, *state->board.borrow(), art, width, height);
    };
    BoxedPiece focused = gamekit::decorate::input_board(
        std::move(piece), {qel_core::gesture::GestureKind::Tap},
        [state](const qel_core::NativeEvent& event) { board_event(*state, event); }, state->board_focus);
    return Decorated(std::move(focused))
        .accessibility_label_value(gamekit::label_party_board(),
                                   qel_pieces::Text::dynamic([state] { return selection_description(*state); }))
        .element_id(ElementId::from_static("memory_board"))
        .expand(Axis::Both)
        .boxed();
}

BoxedPiece status_line(const StatePtr& state) {
    return gamekit::multiplayer::turn_status(
        [state] {
            state->redraw.track();
            return status_text(state->board.borrow()->match);
        },
        [state] {
            state->redraw.track();
            return status_color(state->board.borrow()->match);
        },
        ElementId::from_static("memory_status"));
}

gamekit::PartyBadge badge_of(const Match& match, const SeatList& leaders, std::size_t seat) {
    if (!match.finished) return seat == match.turn ? gamekit::PartyBadge::Turn : gamekit::PartyBadge::Waiting;
    return leaders.size() == 1 && leaders[0] == seat ? gamekit::PartyBadge::Winner : gamekit::PartyBadge::Finished;
}

// One card per seat: its name, its pairs, its badge and its share of the fifteen pairs.
std::vector<BoxedPiece> player_cards(const Match& match) {
    const SeatList leaders = match.leaders();
    std::vector<BoxedPiece> cards;
    for (std::size_t seat = 0; seat < match.seats(); ++seat) {
        const std::uint32_t score = match.scores[seat];
        cards.push_back(gamekit::multiplayer::player_card(
            seat_name(match, seat), count_text(score), count_text(kScoreSample), seat, badge_of(match, leaders, seat),
            static_cast<double>(score) / static_cast<double>(kPairs)));
    }
    return cards;
}

// What the player cards show; they are built again only when it changes.
struct ScoresSnapshot {
    std::uint64_t players = 0;
    std::array<std::uint32_t, kMaxSeats> scores{};
    std::uint64_t turn = 0;
    bool finished = false;
    SeatList leaders;
    friend bool operator==(const ScoresSnapshot&, const ScoresSnapshot&) = default;
};

ScoresSnapshot scores_snapshot(const Match& match) {
    return {match.players, match.scores, match.turn, match.finished, match.leaders()};
}

BoxedPiece scoreboard(const StatePtr& state) {
    struct Seen {
        std::optional<ScoresSnapshot> last;
        std::uint8_t generation = 0;
    };
    auto seen = std::make_shared<Seen>();
    return Decorated(gamekit::multiplayer::players_row(
                         [state, seen]() -> std::uint8_t {
                             state->redraw.track();
                             ScoresSnapshot now = scores_snapshot(state->board.borrow()->match);
                             if (seen->last != now) {
                                 seen->last = now;
                                 // Only a change matters, so the count may wrap.
                                 ++seen->generation;
                             }
                             return seen->generation;
                         },
                         [state] { return player_cards(state->board.borrow()->match); }, 6))
        .element_id(ElementId::from_static("memory_scores"))
        .expand(Axis::Width)
        .boxed();
}

BoxedPiece status_area(const StatePtr& state) {
    std::vector<BoxedPiece> parts;
    parts.push_back(status_line(state));
    parts.push_back(scoreboard(state));
    return Decorated(gamekit::decorate::stack(qel_pieces::containers::Axis::Horizontal, 2,
                                              qel_core::layout::CrossAlignment::Center, std::move(parts)))
        .padding(0, 6, 0, 6)
        .expand(Axis::Width)
        .boxed();
}

BoxedPiece selection_line(const StatePtr& state) {
    return gamekit::decorate::shown_while(
        [state] {
            state->redraw.track();
            return state->board.borrow()->keyboard_mode;
        },
        [state] {
            return Decorated(gamekit::decorate::text_label(
                                 qel_pieces::Text::dynamic([state] { return selection_description(*state); }),
                                 {.kind = qel_spec::TextStyleKind::Caption,
                                  .alignment = qel_pieces::leaves::TextAlignment::Center,
                                  .colour = kSelectionColour,
                                  .wrap = true}))
                .padding(8, 8, 8, 8)
                .element_id(ElementId::from_static("memory_selection"))
                .boxed();
        });
}

BoxedPiece top_bar(const StatePtr& state) {
    // The party form: the title in the colour of the seat in turn, white once the match is over.
    return chrome::top_bar(
        title(),
        [state] {
            state->redraw.track();
            return status_color(state->board.borrow()->match);
        },
        ElementId::from_static("memory_pause"), [state] { pause_game(*state); });
}

gamekit::party::PartyCards party_cards(const StatePtr& state) {
    return {
        .ids = GAMEKIT_PARTY_IDS("memory"),
        .title = title,
        .help = {{chrome::Paragraph::Kind::Body, rules()},
                 {chrome::Paragraph::Kind::Body, gamekit::label_party_controls()}},
        .sounds = state->sounds,
        .vibrations = state->vibrations,
        .settings_rows = {},
        .resume = [state] { resume(*state); },
        .new_series = [state] { restart(*state); },
        .play_again = [state] { play_again(*state); },
        .open_settings = [state] { open_card(*state, Phase::Settings); },
        .open_help = [state] { open_card(*state, Phase::Instructions); },
        .back = [state] { close_card(*state); },
    };
}

gamekit::party::PartyResult result_of(const Match& match) {
    return gamekit::party::series_result(
        match.leaders(), std::span(match.round_wins).first(match.seats()),
        [&match](std::size_t seat) { return seat_name(match, seat); }, player_cards(match));
}

std::optional<BoxedPiece> card_for(const StatePtr& state, Phase phase) {
    gamekit::party::PartyCards cards = party_cards(state);
    switch (phase) {
        case Phase::Paused:
            return gamekit::party::pause_card(cards);
        case Phase::Instructions:
            return gamekit::party::instructions_card(cards);
        case Phase::Settings:
            return gamekit::party::settings_card(cards);
        case Phase::Result:
            return gamekit::party::result_card(cards, result_of(state->board.borrow()->match));
        case Phase::Playing:
            break;
    }
    return std::nullopt;
}

BoxedPiece page(const StatePtr& state) {
    gamekit::screen::Page parts;
    parts.background = kScreenBackground;
    parts.content.push_back(
        chrome::game_screen(top_bar(state), status_area(state), board(state), selection_line(state)));
    parts.wants_frames = [state] { return wants_frames(*state); };
    parts.on_frame = [state](const qel_core::frame::FrameTick& frame) { return on_frame(*state, frame); };
    gamekit::screen::set_cards(parts, state->phase, [state](Phase phase) { return card_for(state, phase); });
    parts.board_focus = state->board_focus;
    return gamekit::screen::page(std::move(parts));
}

}  // namespace

BoxedPiece open_screen(std::uint64_t players) {
    gamekit::preload_sounds(kSounds);
    std::optional<gamekit::GameSettings> stored_settings = gamekit::load<gamekit::GameSettings>(kSettingsKey);
    const gamekit::GameSettings settings = stored_settings ? *stored_settings : gamekit::default_feedback();
    const bool instructions_shown = stored_settings && stored_settings->instructions_shown;
    const Opening opening = open_match(gamekit::load<Match>(kSaveKey), players, gamekit::seed(), instructions_shown);
    StatePtr state = make_state(opening, settings.sounds, settings.vibrations);

    gamekit::register_save_hook(kSaveKey, state, [](const ScreenState& shown) { return shown.board.borrow()->match; });
    gamekit::register_pause_hook(kSaveKey, gamekit::hook_of([state] { pause_game(*state); }));
    gamekit::screen::keep_feedback_stored(std::string(kSettingsKey), state->sounds, state->vibrations);
    return page(state);
}

BoxedPiece home_tile() {
    gamekit::sprites::ImageSignal banner = gamekit::sprites::load_image("memory/banner.png");
    return Decorated(gamekit::decorate::canvas_of([banner](canvas::Painter& painter, double width, double height) {
               draw_home_art(painter, banner.get(), width, height);
           }))
        .expand(Axis::Both)
        .boxed();
}

}  // namespace memory
