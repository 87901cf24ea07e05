// The page: the documents read at open, the hooks through which the kit saves and pauses the match,
// the board canvas and its input, the top bar, status line, player cards, selection line and cards.

#include "tictactoe/screen.hpp"

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "element_ids.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/cursor_board.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/multiplayer.hpp"
#include "gamekit/party_cards.hpp"
#include "gamekit/screen_hooks.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sound.hpp"
#include "gamekit/sprites.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_reactive/reactive.hpp"
#include "tictactoe/documents.hpp"
#include "tictactoe/draw.hpp"
#include "tictactoe/texts.hpp"

TTT_ID("tictactoe_pause");
TTT_ID("tictactoe_status");
TTT_ID("tictactoe_scores");
TTT_ID("tictactoe_board");
TTT_ID("tictactoe_selection");
TTT_ID("tictactoe_menu");
TTT_ID("tictactoe_resume");
TTT_ID("tictactoe_new_game");
TTT_ID("tictactoe_settings");
TTT_ID("tictactoe_instructions");
TTT_ID("tictactoe_quit");
TTT_ID("tictactoe_sounds");
TTT_ID("tictactoe_vibrations");
TTT_ID("tictactoe_done");
TTT_ID("tictactoe_help");
TTT_ID("tictactoe_help_done");
TTT_ID("tictactoe_play_again");
TTT_ID("tictactoe_change_players");
TTT_ID("tictactoe_result_quit");

namespace tictactoe {

namespace canvas = qel_pieces::canvas;
namespace chrome = gamekit::chrome;
using gamekit::decorate::Axis;
using gamekit::decorate::Decorated;
using qel_pieces::ElementId;
using StatePtr = std::shared_ptr<ScreenState>;

namespace {

constexpr gamekit::Rgba kScreenBackground{21.0 / 255.0, 28.0 / 255.0, 53.0 / 255.0, 1.0};

// The two mark sprites, rendered at the size the board draws them.
struct Marks {
    gamekit::sprites::Sprite cross{"tictactoe/cross.svg", gamekit::sprites::SpriteStyle::Plain, 0};
    gamekit::sprites::Sprite ring{"tictactoe/ring.svg", gamekit::sprites::SpriteStyle::Plain, 0};
};

BoxedPiece board(const StatePtr& state) {
    auto marks = std::make_shared<Marks>();
    canvas::Canvas piece;
    piece.draw = [state, marks](canvas::Painter& painter, double width, double height) {
        state->redraw.track();
        bool highlighted = state->selection_visible.get();
        state->canvas_width = width;
        state->canvas_height = height;
        MarkImages images = [marks](std::size_t sprite, double display_width) {
            return (sprite == 0 ? marks->cross : marks->ring).image(display_width);
        };
        paint_board(painter, *state->game.borrow(), highlighted, state->selection, state->mark_scale, images,
                    state->end_clock, width, height);
    };
    return gamekit::cursor::board_piece({
        .canvas = std::move(piece),
        .active = state->board_active,
        .label = title(),
        .value = [state] { return selection_description(*state); },
        .id = ElementId::from_static("tictactoe_board"),
        .tap = [state](double x, double y) { tap(*state, x, y); },
        .key = [state](const qel_core::event::Key& pressed) { on_key(*state, pressed); },
    });
}

BoxedPiece status_line(const StatePtr& state) {
    return gamekit::multiplayer::turn_status(
        [state] {
            state->redraw.track();
            return status_text(*state->game.borrow());
        },
        [state] {
            state->redraw.track();
            return status_color(*state->game.borrow());
        },
        ElementId::from_static("tictactoe_status"));
}

// The player cards: name, round wins and badge of each participant.
std::vector<BoxedPiece> player_cards(const Match& match) {
    std::vector<gamekit::PartyBadge> shown = badges(match);
    std::vector<BoxedPiece> cards;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        cards.push_back(gamekit::multiplayer::player_card(participant_name(match, i), wins_count(match.round_wins[i]),
                                                          wins_count(9999), i, shown[i], std::nullopt));
    }
    return cards;
}

// Rebuilt whenever a badge or a count may have changed: a new turn, the end of a round, a new round.
BoxedPiece scores_view(const StatePtr& state) {
    return Decorated(gamekit::multiplayer::players_row(
                         [state]() -> std::uint8_t {
                             state->redraw.track();
                             auto game = state->game.borrow();
                             std::uint8_t code = game->finished ? static_cast<std::uint8_t>(2 + game->winners().size())
                                                                : static_cast<std::uint8_t>(game->turn & 1U);
                             return static_cast<std::uint8_t>((state->generation % 50U) * 5U + code);
                         },
                         [state] { return player_cards(*state->game.borrow()); }, 8))
        .element_id(ElementId::from_static("tictactoe_scores"))
        .boxed();
}

BoxedPiece selection_line(const StatePtr& state) {
    return gamekit::decorate::shown_while(
        [state] { return state->selection_visible.get(); },
        [state] {
            return Decorated(gamekit::decorate::text_label(
                                 qel_pieces::Text::dynamic([state] { return selection_description(*state); }),
                                 {.kind = qel_spec::TextStyleKind::Caption,
                                  .alignment = qel_pieces::leaves::TextAlignment::Center,
                                  .colour = gamekit::Rgba{1, 1, 1, 0.85},
                                  .wrap = true}))
                .padding(8, 8, 8, 8)
                .element_id(ElementId::from_static("tictactoe_selection"))
                .boxed();
        });
}

BoxedPiece top_bar(const StatePtr& state) {
    return chrome::top_bar(
        title(),
        [state] {
            state->redraw.track();
            return status_color(*state->game.borrow());
        },
        ElementId::from_static("tictactoe_pause"), [state] { pause(*state); });
}

gamekit::party::PartyCards party_cards(const StatePtr& state) {
    return {
        .ids = GAMEKIT_PARTY_IDS("tictactoe"),
        .title = title,
        .help = {{chrome::Paragraph::Kind::Body, rules()},
                 {chrome::Paragraph::Kind::Body, gamekit::label_party_controls()}},
        .sounds = state->sounds,
        .vibrations = state->vibrations,
        .settings_rows = {},
        .resume = [state] { resume(*state); },
        .new_series = [state] { new_match(*state); },
        .play_again = [state] { new_round(*state); },
        .open_settings = [state] { show_card(*state, Card::Settings); },
        .open_help = [state] { show_card(*state, Card::Help); },
        .back = [state] { close_card(*state); },
    };
}

gamekit::party::PartyResult result_of(const Match& match) {
    return gamekit::party::series_result(
        match.winners(), std::span(match.round_wins).first(match.participants()),
        [&match](std::size_t seat) { return participant_name(match, seat); }, player_cards(match));
}

std::optional<BoxedPiece> card_for(const StatePtr& state, Card card) {
    gamekit::party::PartyCards cards = party_cards(state);
    switch (card) {
        case Card::Pause:
            return gamekit::party::pause_card(cards);
        case Card::Help:
            return gamekit::party::instructions_card(cards);
        case Card::Settings:
            return gamekit::party::settings_card(cards);
        case Card::Result:
            return gamekit::party::result_card(cards, result_of(*state->game.borrow()));
        case Card::None:
            break;
    }
    return std::nullopt;
}

BoxedPiece page(const StatePtr& state) {
    gamekit::screen::Page parts;
    parts.background = kScreenBackground;
    std::vector<BoxedPiece> status;
    status.push_back(status_line(state));
    status.push_back(scores_view(state));
    BoxedPiece status_area = gamekit::decorate::stack(qel_pieces::containers::Axis::Vertical, 6,
                                                      qel_core::layout::CrossAlignment::Center, std::move(status));
    parts.content.push_back(
        chrome::game_screen(top_bar(state), std::move(status_area), board(state), selection_line(state)));
    parts.wants_frames = [state] { return wants_ticks(*state); };
    parts.on_frame = [state](const qel_core::frame::FrameTick& frame) {
        return tick(*state, frame.delta.as_seconds());
    };
    gamekit::screen::set_cards(parts, state->card, [state](Card card) { return card_for(state, card); });
    parts.board_focus = state->board_active;
    return gamekit::screen::page(std::move(parts));
}

}  // namespace

BoxedPiece open_screen(std::uint64_t players) {
    gamekit::preload_sounds({});
    OpenedDocuments opened = open_documents(players);
    StatePtr state = make_state(opened.opening.match, opened.settings.sounds, opened.settings.vibrations);
    gamekit::register_save_hook(kSaveKey, state, [](const ScreenState& shown) { return *shown.game.borrow(); });
    gamekit::register_pause_hook(kSaveKey, gamekit::hook_of([state] { pause(*state); }));
    gamekit::screen::keep_feedback_stored(std::string(kSettingsKey), state->sounds, state->vibrations);
    open_first_card(*state, opened.settings_stored && opened.settings.instructions_shown, opened.opening.restored);
    return page(state);
}

BoxedPiece home_tile() {
    gamekit::sprites::ImageSignal banner = gamekit::sprites::load_image("tictactoe/banner.png");
    return Decorated(gamekit::decorate::canvas_of([banner](canvas::Painter& painter, double width, double height) {
               draw_home_tile(painter, banner.get(), width, height);
           }))
        .expand(Axis::Both)
        .boxed();
}

}  // namespace tictactoe
