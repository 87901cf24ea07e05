#include "board_party.hpp"

#include <string>
#include <utility>
#include <vector>

#include "decorate.hpp"
#include "gamekit/board_cards.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/multiplayer.hpp"
#include "gamekit/party_cards.hpp"
#include "gamekit/settings.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_reactive/reactive.hpp"

namespace gamekit::board_game::party_layout {

using decorate::Axis;
using decorate::Decorated;

namespace {

constexpr Rgba kBottomLineColour{1, 1, 1, 0.85};

Rgba seat_colour(BoardContext& context) {
    std::optional<std::size_t> seat = [&] {
        auto reading = context.state.borrow();
        return context.game->seat_in_turn(*reading->model);
    }();
    return seat && *seat < PLAYER_COLORS.size() ? PLAYER_COLORS[*seat] : Rgba{1, 1, 1, 1};
}

BoxedPiece status_line(const std::shared_ptr<BoardContext>& context) {
    return multiplayer::turn_status(
        [context] {
            context->redraw.track();
            auto reading = context->state.borrow();
            return context->game->status_text(*reading->model);
        },
        [context] {
            context->redraw.track();
            return seat_colour(*context);
        },
        context->spec.party->status_id);
}

// The row compares what the cards show after every change and is built again only when it differs.
BoxedPiece scoreboard(const std::shared_ptr<BoardContext>& context) {
    struct Seen {
        std::optional<std::vector<std::uint64_t>> last;
        std::uint8_t generation = 0;
    };
    auto seen = std::make_shared<Seen>();
    const PartyLayout& layout = *context->spec.party;
    Decorated row(multiplayer::players_row(
        [context, seen]() -> std::uint8_t {
            context->redraw.track();
            std::vector<std::uint64_t> now = [&] {
                auto reading = context->state.borrow();
                return context->game->scoreboard(*reading->model);
            }();
            if (seen->last != now) {
                seen->last = std::move(now);
                // Only a change matters, so the count may wrap.
                ++seen->generation;
            }
            return seen->generation;
        },
        [context] {
            auto reading = context->state.borrow();
            return context->game->player_cards(*reading->model);
        },
        layout.card_spacing));
    std::move(row).element_id(layout.scoreboard_id);
    if (layout.place == ScoreboardPlace::Beside) std::move(row).expand(Axis::Width);
    return std::move(row).boxed();
}

party::PartyIds party_ids(const BoardGameSpec& spec) {
    const CardIds& ids = spec.ids;
    return {
        .pause_card = ids.pause_card,
        .resume = ids.resume,
        .new_game = ids.new_game,
        .settings = ids.settings,
        .instructions = ids.instructions,
        .quit = ids.quit,
        .settings_card = ids.settings_card,
        .sounds = ids.sounds,
        .vibrations = ids.vibrations,
        .done = ids.settings_done,
        .help_card = ids.help_card,
        .help_done = spec.help_done_id,
        .result_card = ids.result_card,
        .play_again = ids.play_again,
        .change_players = ids.result_new_game,
        .result_quit = ids.result_quit,
    };
}

// Play Again and New Game: the game's next round in place, its sounds, then the board with no card.
void next_round(BoardContext& context, bool series_goes_on) {
    std::uint64_t fresh_seed = seed();
    std::vector<BoardCue> cues;
    {
        auto writing = context.state.borrow_mut();
        cues = context.game->next_round(*writing->model, series_goes_on, context.players, fresh_seed);
        writing->tracked_pointer.reset();
        writing->game_over_delay = 0;
    }
    play_cues(context, cues);
    open_card(context, BoardCard::None);
}

party::PartyCards cards_of(const std::shared_ptr<BoardContext>& context) {
    return {
        .ids = party_ids(context->spec),
        .title = context->spec.title,
        .help = context->spec.help(),
        .sounds = context->sounds,
        .vibrations = context->vibrations,
        .settings_rows =
            [context] {
                std::vector<ChoiceRow> choices = [&] {
                    auto reading = context->state.borrow();
                    return context->game->settings_rows(*reading->model);
                }();
                std::vector<BoxedPiece> rows;
                for (std::size_t i = 0; i < choices.size(); ++i) {
                    rows.push_back(choice_row(context, i, std::move(choices[i])));
                }
                return rows;
            },
        .resume = [context] { open_card(*context, BoardCard::None); },
        .new_series = [context] { next_round(*context, false); },
        .play_again = [context] { next_round(*context, true); },
        .open_settings = [context] { open_card(*context, BoardCard::Settings); },
        .open_help = [context] { open_card(*context, BoardCard::Help); },
        .back = [context] { back(*context); },
    };
}

party::PartyResult result_of(BoardContext& context) {
    std::vector<std::size_t> leaders;
    std::vector<std::uint32_t> wins;
    std::vector<LocalizedText> names;
    std::vector<BoxedPiece> cards;
    {
        auto reading = context.state.borrow();
        const detail::ModelSlot& model = *reading->model;
        leaders = context.game->leaders(model);
        wins = context.game->round_wins(model);
        for (std::size_t seat = 0; seat < wins.size(); ++seat) names.push_back(context.game->seat_name(model, seat));
        cards = context.game->player_cards(model);
    }
    return party::series_result(
        leaders, wins, [&names](std::size_t seat) { return seat < names.size() ? names[seat] : LocalizedText{}; },
        std::move(cards));
}

}  // namespace

BoxedPiece status_area(const std::shared_ptr<BoardContext>& context) {
    std::vector<BoxedPiece> parts;
    parts.push_back(status_line(context));
    parts.push_back(scoreboard(context));
    if (context->spec.party->place == ScoreboardPlace::Below) {
        return decorate::stack(qel_pieces::containers::Axis::Vertical, 6, qel_core::layout::CrossAlignment::Center,
                               std::move(parts));
    }
    return Decorated(decorate::stack(qel_pieces::containers::Axis::Horizontal, 2,
                                     qel_core::layout::CrossAlignment::Center, std::move(parts)))
        .padding(0, 6, 0, 6)
        .expand(Axis::Width)
        .boxed();
}

BoxedPiece bottom_line(const std::shared_ptr<BoardContext>& context) {
    auto line = [context] {
        auto reading = context->state.borrow();
        return context->game->bottom_line(*reading->model);
    };
    return decorate::shown_while(
        [context, line] {
            context->redraw.track();
            return line().has_value();
        },
        [context, line] {
            return Decorated(decorate::text_label(qel_pieces::Text::dynamic([context, line] {
                                                      context->redraw.track();
                                                      return line().value_or(std::string());
                                                  }),
                                                  {.kind = qel_spec::TextStyleKind::Caption,
                                                   .alignment = qel_pieces::leaves::TextAlignment::Center,
                                                   .colour = kBottomLineColour,
                                                   .wrap = true}))
                .padding(8, 8, 8, 8)
                .element_id(context->spec.party->bottom_id)
                .boxed();
        });
}

BoxedPiece body(const std::shared_ptr<BoardContext>& context, BoardCard card) {
    party::PartyCards cards = cards_of(context);
    switch (card) {
        case BoardCard::Paused:
            return party::pause_card(cards);
        case BoardCard::Help:
            return party::instructions_card(cards);
        case BoardCard::Settings:
            return party::settings_card(cards);
        case BoardCard::GameOver:
        case BoardCard::Won:
            return party::result_card(cards, result_of(*context));
        case BoardCard::Difficulty:
        case BoardCard::None:
            break;
    }
    return decorate::empty_node();
}

void open_first_cards(BoardContext& context, bool restored, bool first_open) {
    if (restored) {
        bool over = [&] {
            auto reading = context.state.borrow();
            return context.game->is_over(*reading->model);
        }();
        context.cards.open(over ? BoardCard::GameOver : BoardCard::Paused);
    }
    if (first_open) context.cards.open(BoardCard::Help);
}

void take_card(BoardContext& context) {
    std::optional<BoardCard> asked = [&] {
        auto writing = context.state.borrow_mut();
        return context.game->take_card(*writing->model);
    }();
    if (asked) open_card(context, *asked);
}

}  // namespace gamekit::board_game::party_layout
