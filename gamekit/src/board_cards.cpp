#include "gamekit/board_cards.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "decorate.hpp"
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
#include "element_ids.hpp"

GAMEKIT_ID("board_resume");
GAMEKIT_ID("board_new_game");
GAMEKIT_ID("board_settings");
GAMEKIT_ID("board_help");
GAMEKIT_ID("board_quit");
GAMEKIT_ID("board_settings_done");
GAMEKIT_KEYED_ID("board_command");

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

namespace canvas = qel_pieces::canvas;
namespace containers = qel_pieces::containers;
namespace leaves = qel_pieces::leaves;
using decorate::Decorated;
using qel_core::NodeId;
using qel_core::layout::CrossAlignment;
using qel_pieces::ElementId;

namespace {

constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kResumeColour{0.3, 0.7, 0.4, 1};
constexpr Rgba kCommandColour{0.4, 0.4, 0.7, 1};
constexpr Rgba kNewGameColour{0.3, 0.55, 0.95, 1};
constexpr Rgba kSettingsColour{0.3, 0.4, 0.6, 1};
constexpr Rgba kInstructionsColour{0.4, 0.4, 0.7, 1};
constexpr Rgba kCloseColour{0.85, 0.3, 0.3, 1};
constexpr double kButtonWidth = 180;

BoxedPiece card_button(LocalizedText title, Rgba fill, ElementId id, Hook action, bool enabled = true) {
    leaves::Button button(qel_pieces::text_from_localized(std::move(title)));
    button.style = leaves::ButtonStyle{leaves::ButtonStyle::Kind::Suggested, {}};
    button.tint = qel_pieces::Source<canvas::Color>(canvas::Color::literal(fill));
    button.action = std::move(action);
    button.enabled = qel_pieces::Source<bool>(enabled);
    BoxedPiece piece = qel_pieces::make_piece([button = std::move(button)](const NodeId& parent) mutable {
        return leaves::mount_button(std::move(button), parent);
    });
    return Decorated(std::move(piece)).frame(kButtonWidth, std::nullopt).element_id(std::move(id)).boxed();
}

BoxedPiece card(std::vector<BoxedPiece> rows) {
    return chrome::modal_card(decorate::stack(containers::Axis::Vertical, 10, CrossAlignment::Center, std::move(rows)));
}

// The seats with the greatest score, in seat order; every seat when all scores are equal.
std::vector<std::size_t> winners_of(const std::vector<std::uint32_t>& scores) {
    std::uint32_t best = scores.empty() ? 0 : *std::max_element(scores.begin(), scores.end());
    std::vector<std::size_t> winners;
    for (std::size_t seat = 0; seat < scores.size(); ++seat) {
        if (scores[seat] == best) winners.push_back(seat);
    }
    return winners;
}

void run_command(const std::shared_ptr<BoardContext>& context, std::size_t index) {
    std::vector<BoardCue> cues;
    {
        auto writing = context->state.borrow_mut();
        cues = context->game->run_command(*writing->model, index);
    }
    play_cues(*context, cues);
    {
        auto writing = context->state.borrow_mut();
        writing->tracked_pointer.reset();
        writing->game_over_delay = 0;
    }
    set_overlay(*context, BoardOverlay::None);
}

// The game's commands, New Game or Play Again, Settings, Instructions and Close Game.
void append_common_buttons(const std::shared_ptr<BoardContext>& context, BoardOverlay card_value,
                           std::vector<BoxedPiece>& rows) {
    std::vector<BoardCommand> commands = [&] {
        auto reading = context->state.borrow();
        return context->game->commands(*reading->model);
    }();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        rows.push_back(card_button(std::move(commands[i].label), kCommandColour,
                                   ElementId("board_command:" + std::to_string(i)),
                                   hook_of([context, i] { run_command(context, i); }), commands[i].enabled));
    }
    LocalizedText again = card_value == BoardOverlay::GameOver ? label_gk_play_again() : label_gk_new_game();
    rows.push_back(card_button(std::move(again), kNewGameColour, ElementId::from_static("board_new_game"),
                               hook_of([context] { new_game(*context); })));
    rows.push_back(card_button(label_gk_settings(), kSettingsColour, ElementId::from_static("board_settings"),
                               hook_of([context] { set_overlay(*context, BoardOverlay::Settings); })));
    rows.push_back(card_button(label_gk_instructions(), kInstructionsColour, ElementId::from_static("board_help"),
                               hook_of([context, card_value] {
                                   context->help_return = card_value;
                                   set_overlay(*context, BoardOverlay::Help);
                               })));
    rows.push_back(chrome::close_game_button(kCloseColour, ElementId::from_static("board_quit")));
}

BoxedPiece pause_card(const std::shared_ptr<BoardContext>& context) {
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(label_gk_paused(), kWhite));
    rows.push_back(card_button(label_gk_resume(), kResumeColour, ElementId::from_static("board_resume"),
                               hook_of([context] { set_overlay(*context, BoardOverlay::None); })));
    append_common_buttons(context, BoardOverlay::Paused, rows);
    return card(std::move(rows));
}

BoxedPiece game_over_card(const std::shared_ptr<BoardContext>& context) {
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
    std::vector<BoxedPiece> rows;
    rows.push_back(multiplayer::status_pill(std::move(outcome), colour));
    rows.push_back(decorate::stack(containers::Axis::Horizontal, 6, CrossAlignment::Center, std::move(results)));
    append_common_buttons(context, BoardOverlay::GameOver, rows);
    return card(std::move(rows));
}

BoxedPiece toggle_of(qel_reactive::Signal<bool> value) {
    return qel_pieces::make_piece([value](const NodeId& parent) {
        return leaves::mount_toggle(leaves::Toggle{value, qel_pieces::Source<bool>(true)}, parent);
    });
}

// A picker over the row's options, and the effect that hands each new choice to the game.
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
    return chrome::setting_row(std::move(row.label), std::move(control));
}

// Built when the card is built, so the rows' signals and effects live exactly as long as the card.
BoxedPiece settings_card(const std::shared_ptr<BoardContext>& context) {
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(label_gk_settings(), kWhite));
    rows.push_back(chrome::setting_row(label_gk_sounds(), toggle_of(context->sounds)));
    rows.push_back(chrome::setting_row(label_gk_vibrations(), toggle_of(context->vibrations)));
    std::vector<ChoiceRow> choices = [&] {
        auto reading = context->state.borrow();
        return context->game->settings_rows(*reading->model);
    }();
    for (std::size_t i = 0; i < choices.size(); ++i) rows.push_back(choice_row(context, i, std::move(choices[i])));
    // Whichever card opened the settings, Done leads to the pause card.
    rows.push_back(card_button(label_gk_done(), kResumeColour, ElementId::from_static("board_settings_done"),
                               hook_of([context] { set_overlay(*context, BoardOverlay::Paused); })));
    return card(std::move(rows));
}

BoxedPiece help_card(const std::shared_ptr<BoardContext>& context) {
    std::vector<chrome::Paragraph> paragraphs{{chrome::Paragraph::Kind::Body, context->spec.help()}};
    return chrome::instructions_card(context->spec.title(), std::move(paragraphs), context->spec.help_done_id,
                                     [context] { set_overlay(*context, context->help_return); });
}

}  // namespace

BoxedPiece body(const std::shared_ptr<BoardContext>& context, BoardOverlay overlay) {
    switch (overlay) {
        case BoardOverlay::Paused:
            return pause_card(context);
        case BoardOverlay::GameOver:
            return game_over_card(context);
        case BoardOverlay::Settings:
            return settings_card(context);
        case BoardOverlay::Help:
            return help_card(context);
        case BoardOverlay::None:
            break;
    }
    return decorate::empty_node();
}

void new_game(BoardContext& context) {
    std::uint64_t fresh_seed = seed();
    std::unique_ptr<detail::ModelSlot> restarted = [&] {
        auto reading = context.state.borrow();
        return context.game->restart(*reading->model, context.players, fresh_seed);
    }();
    {
        auto writing = context.state.borrow_mut();
        writing->model = std::move(restarted);
        writing->tracked_pointer.reset();
        writing->game_over_delay = 0;
    }
    context.overlay.set(BoardOverlay::None);
    context.redraw.notify();
}

}  // namespace gamekit::board_game
