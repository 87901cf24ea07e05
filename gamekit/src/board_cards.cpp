#include "gamekit/board_cards.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>

#include "decorate.hpp"
#include "gamekit/cards.hpp"
#include "gamekit/chrome.hpp"
#include "gamekit/multiplayer.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_pieces/containers_scroll.hpp"
#include "qel_pieces/inputs.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_pieces/picker.hpp"
#include "qel_reactive/reactive.hpp"
#include "gamekit/screen_hooks.hpp"
#include "board_party.hpp"
#include "element_ids.hpp"

GAMEKIT_ID("board_pause_card");
GAMEKIT_ID("board_resume");
GAMEKIT_ID("board_new_game");
GAMEKIT_ID("board_settings");
GAMEKIT_ID("board_help");
GAMEKIT_ID("board_quit");
GAMEKIT_ID("board_settings_card");
GAMEKIT_ID("board_sounds");
GAMEKIT_ID("board_vibrations");
GAMEKIT_ID("board_settings_done");
GAMEKIT_ID("board_help_card");
GAMEKIT_ID("board_result_card");
GAMEKIT_ID("board_difficulty_card");
GAMEKIT_KEYED_ID("board_level");
GAMEKIT_KEYED_ID("board_command");
GAMEKIT_ID("board_difficulty_cancel");

namespace gamekit::chrome {

namespace layout = qel_core::layout;

layout::Size FittedLayout::measure(layout::LayoutHost& host, const std::vector<qel_core::NodeId>& children,
                                   layout::SizeProposal proposal) {
    if (children.empty()) return {};
    layout::Size child = host.measure_child(children.front(), {proposal.width, std::nullopt});
    if (proposal.height && !std::isnan(*proposal.height)) child.height = std::fmin(child.height, *proposal.height);
    return child;
}

void FittedLayout::place(layout::LayoutHost& host, const std::vector<qel_core::NodeId>& children, layout::Rect bounds) {
    if (children.empty()) return;
    host.place_child(children.front(), {0, 0, bounds.width, bounds.height});
}

qel_pieces::BoxedPiece modal_card(qel_pieces::BoxedPiece content) {
    qel_pieces::BoxedPiece fitted =
        qel_pieces::make_piece([content = std::move(content)](const qel_core::NodeId& parent) mutable {
            qel_core::NodeId holder =
                qel_core::tree::mount_layout_node(parent, std::make_shared<FittedLayout>(), {}, false);
            qel_pieces::containers::ScrollOptions options;
            options.axis = qel_pieces::containers::Axis::Vertical;
            options.content = qel_pieces::ChildBuilder(std::move(content));
            qel_pieces::containers::scroll(std::move(options), holder);
            return holder;
        });
    return decorate::Decorated(std::move(fitted))
        .padding(24, 24, 24, 24)
        .background(Rgba{0.08, 0.08, 0.18, 1})
        .rounded_corners(20)
        .max_width(380)
        .padding(8, 8, 8, 8)
        .boxed();
}

}  // namespace gamekit::chrome

namespace gamekit::board_game {

namespace containers = qel_pieces::containers;
namespace leaves = qel_pieces::leaves;
using decorate::Decorated;
using qel_core::NodeId;
using qel_pieces::ElementId;

namespace {

// The seats with the greatest score, in seat order; every seat when all scores are equal.
std::vector<std::size_t> winners_of(const std::vector<std::uint32_t>& scores) {
    std::uint32_t best = scores.empty() ? 0 : *std::max_element(scores.begin(), scores.end());
    std::vector<std::size_t> winners;
    for (std::size_t seat = 0; seat < scores.size(); ++seat) {
        if (scores[seat] == best) winners.push_back(seat);
    }
    return winners;
}

bool has_levels(BoardContext& context) {
    auto reading = context.state.borrow();
    return !context.game->levels(*reading->model).empty();
}

// The game's command buttons: each runs its command, plays its cues and returns to the board.
std::vector<cards::Button> command_buttons(const std::shared_ptr<BoardContext>& context) {
    std::vector<Command> commands = [&] {
        auto reading = context->state.borrow();
        return context->game->commands(*reading->model);
    }();
    std::vector<cards::Button> buttons;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        buttons.push_back({.title = std::move(commands[i].label),
                           .fill = cards::kSlate,
                           .id = ElementId("board_command:" + std::to_string(i)),
                           .action =
                               [context, i] {
                                   std::vector<BoardCue> cues;
                                   {
                                       auto writing = context->state.borrow_mut();
                                       cues = context->game->run_command(*writing->model, i);
                                       writing->game_over_delay = 0;
                                   }
                                   open_card(*context, BoardCard::None);
                                   play_cues(*context, cues);
                               },
                           .enabled = commands[i].enabled});
    }
    return buttons;
}

BoxedPiece pause_card(const std::shared_ptr<BoardContext>& context) {
    const CardIds& ids = context->spec.ids;
    return cards::pause_card({
        .ids = {.card = ids.pause_card,
                .resume = ids.resume,
                .new_game = ids.new_game,
                .settings = ids.settings,
                .instructions = ids.instructions,
                .quit = ids.quit},
        .resume = [context] { open_card(*context, BoardCard::None); },
        .new_game =
            [context] {
                if (has_levels(*context)) {
                    open_card(*context, BoardCard::Difficulty);
                } else {
                    new_game(*context);
                }
            },
        .settings = [context] { open_card(*context, BoardCard::Settings); },
        .instructions = [context] { open_card(*context, BoardCard::Help); },
        .extra = command_buttons(context),
        .spacing = 10,
    });
}

BoxedPiece result_card(const std::shared_ptr<BoardContext>& context, bool won) {
    const CardIds& ids = context->spec.ids;
    LocalizedText outcome;
    std::vector<std::uint32_t> scores;
    std::vector<std::size_t> winners;
    std::vector<BoxedPiece> results;
    {
        auto reading = context->state.borrow();
        const detail::ModelSlot& model = *reading->model;
        outcome = context->game->outcome(model);
        scores = context->game->scores(model);
        winners = winners_of(scores);
        results = context->game->result_pieces(model, winners);
    }
    std::optional<Rgba> colour;
    if (scores.size() >= 2 && winners.size() == 1 && winners.front() < PLAYER_COLORS.size()) {
        colour = PLAYER_COLORS[winners.front()];
    }
    std::vector<cards::Button> buttons = command_buttons(context);
    cards::ResultCard parts{
        .id = ids.result_card,
        .buttons = {cards::Button{.title = label_gk_play_again(),
                                  .fill = cards::kBlue,
                                  .id = ids.play_again,
                                  .action = [context] { new_game(*context); }},
                    cards::Button{.title = label_gk_settings(),
                                  .fill = cards::kSlate,
                                  .id = ids.result_settings,
                                  .action = [context] { open_card(*context, BoardCard::Settings); }},
                    cards::Button{.title = label_gk_instructions(),
                                  .fill = cards::kViolet,
                                  .id = ids.result_help,
                                  .action = [context] { open_card(*context, BoardCard::Help); }},
                    cards::close_game_button(ids.result_quit)},
        .spacing = 10,
        .pieces = std::move(results),
    };
    parts.buttons.insert(parts.buttons.begin(), std::make_move_iterator(buttons.begin()),
                         std::make_move_iterator(buttons.end()));
    if (won) {
        // The won card keeps its gold heading and says the outcome under it.
        parts.subtitle = std::move(outcome);
        return cards::won_card(std::move(parts));
    }
    parts.banner = multiplayer::status_pill(std::move(outcome), colour);
    return cards::game_over_card(std::move(parts));
}

}  // namespace

BoxedPiece choice_row(const std::shared_ptr<BoardContext>& context, std::size_t index, ChoiceRow row) {
    qel_reactive::Signal<std::optional<std::uint64_t>> selected(std::optional<std::uint64_t>(row.selected));
    qel_reactive::Effect apply([context, index, selected, applied = std::uint64_t{row.selected}]() mutable {
        std::optional<std::uint64_t> value = selected.get();
        if (!value || *value == applied) return;
        applied = *value;
        qel_reactive::untrack([&] {
            {
                auto writing = context->state.borrow_mut();
                context->game->apply_setting(*writing->model, index, static_cast<std::uint32_t>(applied));
            }
            context->redraw.notify();
        });
    });

    qel_pieces::inputs::PickerOptions options;
    options.reserve(row.options.size());
    for (std::size_t i = 0; i < row.options.size(); ++i) {
        options.emplace_back(i, qel_pieces::text_from_localized(std::move(row.options[i])));
    }
    qel_pieces::inputs::Picker picker;
    picker.options = qel_pieces::Source<qel_pieces::inputs::PickerOptions>(std::move(options));
    picker.selection = selected;
    BoxedPiece control = qel_pieces::make_piece([picker = std::move(picker)](const NodeId& parent) mutable {
        return qel_pieces::inputs::mount_picker(std::move(picker), parent);
    });
    if (row.id) control = Decorated(std::move(control)).element_id(std::move(*row.id)).boxed();
    return chrome::setting_row(std::move(row.label), std::move(control));
}

namespace {

// Built when the card is built, so the rows' signals and effects live exactly as long as the card.
BoxedPiece settings_card(const std::shared_ptr<BoardContext>& context) {
    const CardIds& ids = context->spec.ids;
    std::vector<ChoiceRow> choices = [&] {
        auto reading = context->state.borrow();
        return context->game->settings_rows(*reading->model);
    }();
    std::vector<BoxedPiece> rows;
    for (std::size_t i = 0; i < choices.size(); ++i) rows.push_back(choice_row(context, i, std::move(choices[i])));
    return cards::settings_card({
        .id = ids.settings_card,
        .sounds = context->sounds,
        .sounds_id = ids.sounds,
        .vibrations = context->vibrations,
        .vibrations_id = ids.vibrations,
        .extra_rows = std::move(rows),
        .done_id = ids.settings_done,
        // Settings opened from the game-over card too: Done shows the pause card, whose Resume
        // leads back to the board (and so to the game-over card again).
        .done = [context] { show_card(*context, BoardCard::Paused); },
        .spacing = 10,
    });
}

BoxedPiece help_card(const std::shared_ptr<BoardContext>& context) {
    const CardIds& ids = context->spec.ids;
    return cards::instructions_card({
        .id = ids.help_card,
        .title = context->spec.title(),
        .paragraphs = context->spec.help(),
        .done_id = context->spec.help_done_id,
        .done = [context] { back(*context); },
    });
}

BoxedPiece difficulty_card(const std::shared_ptr<BoardContext>& context) {
    const CardIds& ids = context->spec.ids;
    std::vector<Level> levels;
    std::size_t current = 0;
    {
        auto reading = context->state.borrow();
        levels = context->game->levels(*reading->model);
        current = context->game->level(*reading->model);
    }
    std::vector<cards::DifficultyOption> options;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        options.push_back({.name = std::move(levels[i].name),
                           .detail = std::move(levels[i].detail),
                           .id = ElementId(std::string(ids.level.text()) + ":" + std::to_string(i)),
                           .choose = [context, i] { new_game_at(*context, i); }});
    }
    return cards::difficulty_card({
        .id = ids.difficulty_card,
        .options = std::move(options),
        .current = current,
        .cancel_id = ids.difficulty_cancel,
        .cancel = [context] { back(*context); },
    });
}

void replace_model(BoardContext& context, std::unique_ptr<detail::ModelSlot> model) {
    {
        auto writing = context.state.borrow_mut();
        writing->model = std::move(model);
        // A field that follows the canvas takes its size at once, not at the canvas's next change.
        if (writing->width > 0 && writing->height > 0) {
            context.game->resize(*writing->model, writing->width, writing->height);
        }
        writing->tracked_pointer.reset();
        writing->game_over_delay = 0;
        writing->clock.reset();
    }
    context.cards.close();
    context.redraw.notify();
}

std::unique_ptr<detail::ModelSlot> restarted(BoardContext& context) {
    std::uint64_t fresh_seed = seed();
    auto reading = context.state.borrow();
    return context.game->restart(*reading->model, context.players, fresh_seed);
}

}  // namespace

BoxedPiece body(const std::shared_ptr<BoardContext>& context, BoardCard card) {
    if (card == BoardCard::None) return decorate::empty_node();
    if (std::optional<BoxedPiece> own = context->game->card(BoardScreen(context), card)) return std::move(*own);
    if (context->spec.party) return party_layout::body(context, card);
    switch (card) {
        case BoardCard::Paused:
            return pause_card(context);
        case BoardCard::GameOver:
            return result_card(context, false);
        case BoardCard::Won:
            return result_card(context, true);
        case BoardCard::Settings:
            return settings_card(context);
        case BoardCard::Help:
            return help_card(context);
        case BoardCard::Difficulty:
            return difficulty_card(context);
        case BoardCard::None:
            break;
    }
    return decorate::empty_node();
}

BoardCard result_card_of(BoardContext& context) {
    auto reading = context.state.borrow();
    return context.game->result_card(*reading->model);
}

void new_game(BoardContext& context) {
    replace_model(context, restarted(context));
    play_cues(context, context.game->new_game_cues());
}

void new_game_at(BoardContext& context, std::size_t level) {
    std::unique_ptr<detail::ModelSlot> model = restarted(context);
    context.game->set_level(*model, level);
    replace_model(context, std::move(model));
    play_cues(context, context.game->new_game_cues());
}

}  // namespace gamekit::board_game
