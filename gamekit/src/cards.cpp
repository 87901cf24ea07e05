#include "gamekit/cards.hpp"

#include <array>
#include <memory>
#include <utility>

#include "gamekit/decorate.hpp"
#include "gamekit/screen_hooks.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/present/present.hpp"
#include "qel_core/tasks/local_tasks.hpp"
#include "qel_pieces/inputs.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_reactive/reactive.hpp"

namespace gamekit::cards {

namespace containers = qel_pieces::containers;
using decorate::Axis;
using decorate::Decorated;
using qel_core::layout::CrossAlignment;
using qel_spec::TextStyleKind;

namespace {

constexpr std::array<Rgba, 4> kLevelColours = {kGreen, kBlue, kRed, kViolet};

BoxedPiece column(std::vector<BoxedPiece> rows, double spacing, CrossAlignment alignment) {
    return decorate::stack(containers::Axis::Vertical, spacing, alignment, std::move(rows));
}

BoxedPiece difficulty_row(DifficultyOption option, Rgba colour, bool current) {
    LocalizedText name = option.name;
    std::vector<BoxedPiece> words;
    words.push_back(decorate::label(std::move(option.name), {.kind = TextStyleKind::Emphasis, .colour = kText}));
    const decorate::LabelLook dimmed{.kind = TextStyleKind::Label, .colour = kDimmed, .wrap = true};
    if (option.live_detail) {
        words.push_back(decorate::text_label(qel_pieces::Text::dynamic([read = std::move(option.live_detail)] {
                                                 return qel_localization_ui::resolve_owned(read());
                                             }),
                                             dimmed));
    } else {
        words.push_back(decorate::label(std::move(option.detail), dimmed));
    }
    std::vector<BoxedPiece> parts;
    parts.push_back(Decorated(column(std::move(words), 4, CrossAlignment::Start)).expand(Axis::Width).boxed());
    if (current) parts.push_back(chrome::check_mark(colour));
    Rgba fill = colour;
    fill.alpha = 0.18;
    return Decorated(decorate::stack(containers::Axis::Horizontal, 8, CrossAlignment::Center, std::move(parts)))
        .padding(14, 14, 14, 14)
        .background(fill)
        .rounded_corners(14)
        .expand(Axis::Width)
        .max_width(300)
        .tap_action(hook_of(std::move(option.choose)))
        .accessibility_label(std::move(name))
        .element_id(std::move(option.id))
        .boxed();
}

BoxedPiece result_card(ResultCard parts, LocalizedText heading, Rgba heading_colour) {
    std::vector<BoxedPiece> rows;
    if (parts.banner) {
        rows.push_back(std::move(parts.banner));
    } else {
        rows.push_back(chrome::heading(std::move(heading), heading_colour));
    }
    if (parts.subtitle) {
        rows.push_back(
            decorate::label(std::move(*parts.subtitle), {.kind = TextStyleKind::Subheading, .colour = kDimmed}));
    }
    if (parts.message) {
        Decorated line = Decorated(decorate::label(std::move(*parts.message),
                                                   {.kind = TextStyleKind::Body,
                                                    .alignment = qel_pieces::leaves::TextAlignment::Center,
                                                    .colour = {1, 1, 1, 0.85},
                                                    .wrap = true}))
                             .expand(Axis::Width)
                             .max_width(260);
        rows.push_back(parts.message_id ? std::move(line).element_id(std::move(*parts.message_id)).boxed()
                                        : std::move(line).boxed());
    }
    for (Result& result : parts.results) {
        rows.push_back(chrome::result_value(std::move(result.caption), std::move(result.value), result.colour,
                                            std::move(result.id)));
    }
    if (!parts.pieces.empty()) {
        rows.push_back(
            decorate::stack(containers::Axis::Horizontal, 6, CrossAlignment::Center, std::move(parts.pieces)));
    }
    if (parts.record) {
        Decorated line = Decorated(
            decorate::label(std::move(parts.record->text), {.kind = TextStyleKind::Subheading,
                                                            .weight = qel_draw::canvas::FontWeight::Bold,
                                                            .alignment = qel_pieces::leaves::TextAlignment::Center,
                                                            .colour = kGold}));
        rows.push_back(parts.record->id ? std::move(line).element_id(std::move(*parts.record->id)).boxed()
                                        : std::move(line).boxed());
    }
    for (Button& each : parts.buttons) rows.push_back(button(std::move(each)));
    return chrome::card(std::move(rows), parts.spacing, std::move(parts.id));
}

// The alert shows the text of the moment it opens.
std::string resolved_once(const LocalizedText& text) {
    return qel_reactive::untrack([&] { return qel_localization_ui::resolve(text); });
}

}  // namespace

BoxedPiece button(Button parts) {
    return chrome::card_button(std::move(parts.title), parts.fill, std::move(parts.id), std::move(parts.action),
                               parts.enabled);
}

Button close_game_button(ElementId id) {
    return Button{.title = label_gk_close(), .fill = kRed, .id = std::move(id), .action = [] { close_game(); }};
}

BoxedPiece pause_card(PauseCard parts) {
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(label_gk_paused(), kText));
    rows.push_back(
        chrome::card_button(label_gk_resume(), kGreen, std::move(parts.ids.resume), std::move(parts.resume)));
    rows.push_back(
        chrome::card_button(label_gk_new_game(), kBlue, std::move(parts.ids.new_game), std::move(parts.new_game)));
    rows.push_back(
        chrome::card_button(label_gk_settings(), kSlate, std::move(parts.ids.settings), std::move(parts.settings)));
    rows.push_back(chrome::card_button(label_gk_instructions(), kViolet, std::move(parts.ids.instructions),
                                       std::move(parts.instructions)));
    for (Button& extra : parts.extra) rows.push_back(button(std::move(extra)));
    rows.push_back(chrome::close_game_button(kRed, std::move(parts.ids.quit)));
    return chrome::card(std::move(rows), parts.spacing, std::move(parts.ids.card));
}

BoxedPiece switch_row(LocalizedText label, qel_reactive::Signal<bool> value, ElementId id) {
    qel_pieces::leaves::Toggle toggle{std::move(value)};
    BoxedPiece control = qel_pieces::make_piece([toggle = std::move(toggle)](const qel_core::NodeId& parent) mutable {
        return qel_pieces::leaves::mount_toggle(std::move(toggle), parent);
    });
    // The switch is named by its row's text: assistive technology reads the switch alone.
    LocalizedText name = label;
    return chrome::setting_row(
        std::move(label),
        Decorated(std::move(control)).accessibility_label(std::move(name)).element_id(std::move(id)).boxed());
}

BoxedPiece settings_card(SettingsCard parts) {
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(label_gk_settings(), kText));
    if (parts.section) rows.push_back(chrome::section_label(std::move(*parts.section)));
    rows.push_back(switch_row(label_gk_sounds(), std::move(parts.sounds), std::move(parts.sounds_id)));
    rows.push_back(switch_row(label_gk_vibrations(), std::move(parts.vibrations), std::move(parts.vibrations_id)));
    for (BoxedPiece& row : parts.extra_rows) rows.push_back(std::move(row));
    rows.push_back(chrome::card_button(label_gk_done(), std::nullopt, std::move(parts.done_id), std::move(parts.done)));
    return chrome::card(std::move(rows), parts.spacing, std::move(parts.id));
}

BoxedPiece score_settings_card(SettingsCard parts, ElementId reset_id, Action reset_records) {
    parts.extra_rows.push_back(chrome::section_label(label_gk_data()));
    parts.extra_rows.push_back(
        button({label_gk_reset_high_score(), kRed, std::move(reset_id), [reset = std::move(reset_records)] {
                    qel_core::present::spawn(reset_high_score_confirmation(reset));
                }}));
    return settings_card(std::move(parts));
}

BoxedPiece score_settings_card(ScoreSettingsIds ids, LocalizedText section, qel_reactive::Signal<bool> sounds,
                               qel_reactive::Signal<bool> vibrations, Action done, Action reset_records) {
    return score_settings_card(
        {
            .id = std::move(ids.card),
            .section = std::move(section),
            .sounds = std::move(sounds),
            .sounds_id = std::move(ids.sounds),
            .vibrations = std::move(vibrations),
            .vibrations_id = std::move(ids.vibrations),
            .done_id = std::move(ids.done),
            .done = std::move(done),
        },
        std::move(ids.reset), std::move(reset_records));
}

BoxedPiece record_row(LocalizedText line, std::optional<LocalizedText> detail, std::string figure) {
    BoxedPiece words = decorate::label(std::move(line), {.kind = TextStyleKind::Body, .colour = {1, 1, 1, 0.85}});
    if (detail) {
        std::vector<BoxedPiece> lines;
        lines.push_back(std::move(words));
        lines.push_back(decorate::label(std::move(*detail), {.kind = TextStyleKind::Label, .colour = kDimmed}));
        words = column(std::move(lines), 2, CrossAlignment::Start);
    }
    std::vector<BoxedPiece> parts;
    parts.push_back(Decorated(std::move(words)).expand(Axis::Width).boxed());
    parts.push_back(
        decorate::text_label(qel_pieces::Text(std::move(figure)), {.kind = TextStyleKind::Body, .colour = kDimmed}));
    return Decorated(decorate::stack(containers::Axis::Horizontal, 8, CrossAlignment::Center, std::move(parts)))
        .expand(Axis::Width)
        .max_width(300)
        .boxed();
}

BoxedPiece instructions_card(InstructionsCard parts) {
    BoxedPiece card = chrome::instructions_card(std::move(parts.title), std::move(parts.paragraphs),
                                                std::move(parts.done_id), std::move(parts.done));
    return Decorated(std::move(card)).element_id(std::move(parts.id)).boxed();
}

BoxedPiece game_over_card(ResultCard parts) {
    LocalizedText heading = parts.heading ? std::move(*parts.heading) : label_gk_game_over();
    Rgba colour = parts.heading_colour.value_or(kText);
    return result_card(std::move(parts), std::move(heading), colour);
}

BoxedPiece won_card(ResultCard parts) {
    LocalizedText heading = parts.heading ? std::move(*parts.heading) : label_gk_you_won();
    Rgba colour = parts.heading_colour.value_or(kGold);
    return result_card(std::move(parts), std::move(heading), colour);
}

BoxedPiece difficulty_card(DifficultyCard parts) {
    std::vector<BoxedPiece> options;
    for (std::size_t i = 0; i < parts.options.size(); ++i) {
        Rgba colour = parts.options[i].colour.value_or(kLevelColours[std::min(i, kLevelColours.size() - 1)]);
        options.push_back(difficulty_row(std::move(parts.options[i]), colour, i == parts.current));
    }
    std::vector<BoxedPiece> rows;
    rows.push_back(chrome::heading(parts.title ? std::move(*parts.title) : label_gk_choose_difficulty(), kText));
    rows.push_back(column(std::move(options), 12, CrossAlignment::Center));
    rows.push_back(
        chrome::card_button(label_gk_cancel(), std::nullopt, std::move(parts.cancel_id), std::move(parts.cancel)));
    return chrome::card(std::move(rows), 16, std::move(parts.id));
}

qel_core::present::Future<> reset_confirmation(ResetConfirmation parts) {
    namespace present = qel_core::present;
    present::Alert alert;
    alert.title = resolved_once(parts.title);
    alert.message = resolved_once(parts.message);
    // Reset first, then Cancel, which is also the answer when the alert is closed.
    alert.buttons = {
        {resolved_once(parts.confirm ? *parts.confirm : label_gk_reset_confirm()), present::ButtonRole::Destructive},
        {resolved_once(label_gk_cancel()), present::ButtonRole::Cancel},
    };
    present::PresentationSpec spec{std::move(alert)};
    present::PresentationState shown = present::begin(std::move(spec));
    present::Response answer = co_await shown;
    if (answer.chosen_button() == std::optional<std::uint64_t>(0) && parts.reset) parts.reset();
}

void confirm_reset(ResetConfirmation parts) { qel_core::present::spawn(reset_confirmation(std::move(parts))); }

BoxedPiece reset_button(LocalizedText title, ElementId id, ResetConfirmation confirmation) {
    return button({std::move(title), kRed, std::move(id),
                   [confirmation = std::move(confirmation)] { confirm_reset(confirmation); }});
}

qel_core::present::Future<> reset_high_score_confirmation(Action reset_records) {
    return reset_confirmation({.title = label_gk_reset_high_score_title(),
                               .message = label_gk_reset_high_score_message(),
                               .reset = std::move(reset_records)});
}

}  // namespace gamekit::cards
