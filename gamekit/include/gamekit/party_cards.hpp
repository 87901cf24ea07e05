#pragma once
// The cards of the party games that play a series of rounds on one device (Basketball, Pool, Paint
// Fight, Snakes, Whack-a-Mole): pause, instructions, settings, and the result card with the round's
// player cards and the series so far. A game hands the set its element ids, texts, switches, extra
// settings rows and actions once (`PartyCards`); each function builds one card from it, in the
// kit's standard look (cards.hpp).
//
//   gamekit::party::PartyCards cards{.ids = {.pause_card = MY_ID("my_menu"), ...}, .title = title(),
//                                    .help = {...}, .sounds = game->sounds, ..., .back = [game] {...}};
//   case Card::Result:
//       return gamekit::party::result_card(cards, {.outcome = result_text(), .leader = leader(),
//                                                 .scoreboard = player_cards(), .series = series()});
//
// UI thread only.

#include "gamekit/chrome.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace gamekit::party {

using qel_localization_ui::LocalizedText;
using qel_pieces::BoxedPiece;
using qel_pieces::ElementId;
using Action = std::function<void()>;

struct PartyIds {
    // The pause card and its buttons.
    ElementId pause_card{}, resume{}, new_game{}, settings{}, instructions{}, quit{};
    // The settings card, its switches and Done.
    ElementId settings_card{}, sounds{}, vibrations{}, done{};
    // The instructions card and its Done.
    ElementId help_card{}, help_done{};
    // The result card: Play Again (the series goes on), New Game (a new series) and Close Game.
    ElementId result_card{}, play_again{}, change_players{}, result_quit{};
};

struct PartyCards {
    PartyIds ids{};
    // The instructions card: the game's title and its paragraphs (rules, controls).
    std::function<LocalizedText()> title{};
    std::vector<chrome::Paragraph> help{};
    qel_reactive::Signal<bool> sounds{true};
    qel_reactive::Signal<bool> vibrations{true};
    // The game's own rows of the settings card (a difficulty picker), built with the card, shown
    // before the switches.
    std::function<std::vector<BoxedPiece>()> settings_rows{};
    // Resume: back to play.
    Action resume{};
    // New Game on the pause and result cards: a new series (round wins back to 0).
    Action new_series{};
    // Play Again on the result card: the next round of the series.
    Action play_again{};
    Action open_settings{};
    Action open_help{};
    // Done on the settings and instructions cards: back where they were opened from.
    Action back{};
};

// One entry of the series: a player's name, their round wins and their seat (its colour).
struct SeriesEntry {
    LocalizedText player{};
    std::uint32_t wins = 0;
    std::size_t seat = 0;
};

struct PartyResult {
    // "Player 2 wins!" or "It's a draw!".
    LocalizedText outcome{};
    // The one seat with the best score, whose colour the outcome takes; none on a tie.
    std::optional<std::size_t> leader{};
    // The round's player cards (`multiplayer::player_card`), in a row of one column per player.
    std::vector<BoxedPiece> scoreboard{};
    std::vector<SeriesEntry> series{};
};

// The result of a round of a series: "<leader> wins!" in the leader's colour when one seat leads
// alone, else "It's a draw!"; the round's player cards; and the round wins of every seat playing
// (`round_wins` holds one count per seat, `name` names a seat).
PartyResult series_result(std::span<const std::size_t> leaders, std::span<const std::uint32_t> round_wins,
                          const std::function<LocalizedText(std::size_t)>& name, std::vector<BoxedPiece> scoreboard);

// "PAUSED" over Resume, New Game, Settings, Instructions and Close Game.
BoxedPiece pause_card(const PartyCards& cards);
// The game's rows, the Sounds and Vibrations switches, Done.
BoxedPiece settings_card(const PartyCards& cards);
BoxedPiece instructions_card(const PartyCards& cards);
// The outcome pill (in the leader's colour), the player cards, "Round wins" and the series, then
// Play Again, New Game and Close Game.
BoxedPiece result_card(const PartyCards& cards, PartyResult result);

// The series as a centred wrapping row of "Player 1: 2" texts, each as wide as the widest and in its
// seat's colour (white beyond the four seat colours).
BoxedPiece series_row(std::vector<SeriesEntry> series);

}  // namespace gamekit::party
