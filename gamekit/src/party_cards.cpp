#include "gamekit/party_cards.hpp"

#include <utility>

#include "gamekit/cards.hpp"
#include "gamekit/decorate.hpp"
#include "gamekit/multiplayer.hpp"
#include "gamekit/texts.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_pieces/container_props.hpp"
#include "qel_pieces/containers.hpp"

namespace gamekit::party {

namespace containers = qel_pieces::containers;
using decorate::Axis;
using decorate::Decorated;
using qel_core::layout::CrossAlignment;
using qel_spec::TextStyleKind;

namespace {

Rgba seat_colour(std::size_t seat) { return seat < PLAYER_COLORS.size() ? PLAYER_COLORS[seat] : cards::kText; }

}  // namespace

PartyResult series_result(std::span<const std::size_t> leaders, std::span<const std::uint32_t> round_wins,
                          const std::function<LocalizedText(std::size_t)>& name, std::vector<BoxedPiece> scoreboard) {
    PartyResult result;
    if (leaders.size() == 1) {
        result.leader = leaders[0];
        result.outcome = qel_localization_ui::localized(catalog(), "party_wins")
                             .arg("player", qel_localization_ui::resolve(name(leaders[0])));
    } else {
        result.outcome = label_party_draw();
    }
    result.scoreboard = std::move(scoreboard);
    for (std::size_t seat = 0; seat < round_wins.size(); ++seat) {
        result.series.push_back({.player = name(seat), .wins = round_wins[seat], .seat = seat});
    }
    return result;
}

BoxedPiece pause_card(const PartyCards& cards) {
    return cards::pause_card({
        .ids = {.card = cards.ids.pause_card,
                .resume = cards.ids.resume,
                .new_game = cards.ids.new_game,
                .settings = cards.ids.settings,
                .instructions = cards.ids.instructions,
                .quit = cards.ids.quit},
        .resume = cards.resume,
        .new_game = cards.new_series,
        .settings = cards.open_settings,
        .instructions = cards.open_help,
        .spacing = 10,
    });
}

BoxedPiece settings_card(const PartyCards& cards) {
    std::vector<BoxedPiece> rows;
    if (cards.settings_rows) rows = cards.settings_rows();
    rows.push_back(cards::switch_row(label_gk_sounds(), cards.sounds, cards.ids.sounds));
    rows.push_back(cards::switch_row(label_gk_vibrations(), cards.vibrations, cards.ids.vibrations));
    rows.push_back(
        cards::button({.title = label_gk_done(), .fill = cards::kGreen, .id = cards.ids.done, .action = cards.back}));
    std::vector<BoxedPiece> column;
    column.push_back(chrome::heading(label_gk_settings(), cards::kText));
    for (BoxedPiece& row : rows) column.push_back(std::move(row));
    return chrome::card(std::move(column), 10, cards.ids.settings_card);
}

BoxedPiece instructions_card(const PartyCards& cards) {
    return cards::instructions_card({
        .id = cards.ids.help_card,
        .title = cards.title ? cards.title() : LocalizedText{},
        .paragraphs = cards.help,
        .done_id = cards.ids.help_done,
        .done = cards.back,
    });
}

BoxedPiece series_row(std::vector<SeriesEntry> series) {
    std::vector<BoxedPiece> entries;
    for (SeriesEntry& entry : series) {
        LocalizedText text = qel_localization_ui::localized(catalog(), "party_series_score")
                                 .arg("player", qel_localization_ui::resolve(entry.player))
                                 .arg("wins", static_cast<std::int64_t>(entry.wins));
        entries.push_back(
            decorate::label(std::move(text), {.kind = TextStyleKind::Caption, .colour = seat_colour(entry.seat)}));
    }
    return qel_pieces::make_piece([entries = std::move(entries)](const qel_core::NodeId& parent) mutable {
        qel_core::NodeId row = qel_core::tree::mount_element_with_layout(
            parent, "qel.container", qel_core::AnyValue(qel_pieces::decorators::ContainerProps{}),
            containers::wrap_layout({.spacing = 10,
                                     .line_spacing = 3,
                                     .alignment = CrossAlignment::Center,
                                     .arrangement = containers::WrapArrangement::Uniform}),
            {}, false);
        for (BoxedPiece& entry : entries) qel_pieces::build(std::move(entry), row);
        return row;
    });
}

BoxedPiece result_card(const PartyCards& cards, PartyResult result) {
    std::optional<Rgba> colour;
    if (result.leader && *result.leader < PLAYER_COLORS.size()) colour = PLAYER_COLORS[*result.leader];
    std::vector<BoxedPiece> rows;
    rows.push_back(multiplayer::status_pill(std::move(result.outcome), colour));
    // The round's cards as the screen shows them: a row of one column per player, sharing the width.
    std::vector<BoxedPiece> columns;
    columns.reserve(result.scoreboard.size());
    for (BoxedPiece& card : result.scoreboard)
        columns.push_back(Decorated(std::move(card)).expand(Axis::Width).boxed());
    rows.push_back(
        Decorated(decorate::stack(containers::Axis::Horizontal, 6, CrossAlignment::Center, std::move(columns)))
            .expand(Axis::Width)
            .boxed());
    rows.push_back(
        decorate::label(label_party_round_wins(), {.kind = TextStyleKind::Label, .colour = {1, 1, 1, 0.85}}));
    rows.push_back(series_row(std::move(result.series)));
    rows.push_back(cards::button({.title = label_gk_play_again(),
                                  .fill = cards::kGreen,
                                  .id = cards.ids.play_again,
                                  .action = cards.play_again}));
    rows.push_back(cards::button({.title = label_gk_new_game(),
                                  .fill = cards::kBlue,
                                  .id = cards.ids.change_players,
                                  .action = cards.new_series}));
    rows.push_back(chrome::close_game_button(cards::kSlate, cards.ids.result_quit));
    return chrome::card(std::move(rows), 10, cards.ids.result_card);
}

}  // namespace gamekit::party
