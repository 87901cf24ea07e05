#pragma once
// The standard cards of a game screen: pause, settings, instructions, game over and won, the
// difficulty picker, and the reset confirmation. A game hands each card its element ids, texts and
// actions; the card's look, its order of rows and its shared texts are the kit's.
//
// Where a card leads is the game's: it opens and closes cards through its `screen::CardStack`, so
// Done, Cancel and Back return to the card each card was opened from. The usual wiring:
//
//   gamekit::screen::CardStack<Card> cards;               // in the game's shared record
//   auto open = [game](Card c) { return [game, c] { game->cards.open(c); }; };
//   auto back = [game] { game->cards.back(); };
//   case Card::Pause:
//       return cards::pause_card({.ids = {.card = MY_ID("my_pause"), .resume = MY_ID("my_resume"), ...},
//                                 .resume = [game] { game->cards.close(); },
//                                 .new_game = open(Card::Picker), .settings = open(Card::Settings),
//                                 .instructions = open(Card::Help)});
//   case Card::Help:
//       return cards::instructions_card({.id = ..., .title = title(), .paragraphs = help(),
//                                        .done_id = ..., .done = back});
//
// Every function returns one piece for `screen::Page::card_for`; the card keeps no state of its own
// beyond the signals it is given. UI thread only.

#include "gamekit/chrome.hpp"
#include "gamekit/canvas.hpp"
#include "qel_core/tasks/future.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_pieces/modifiers.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gamekit::cards {

using qel_localization_ui::LocalizedText;
using qel_pieces::BoxedPiece;
using qel_pieces::ElementId;
using Action = std::function<void()>;

// The colours of the standard cards, for a game's own buttons and rows on them.
inline constexpr Rgba kText{1, 1, 1, 1};
inline constexpr Rgba kDimmed{1, 1, 1, 0.55};
inline constexpr Rgba kGold{1.0, 0.84, 0.25, 1.0};
inline constexpr Rgba kGreen{0.3, 0.7, 0.4, 1.0};   // Resume, Play Again
inline constexpr Rgba kBlue{0.3, 0.55, 0.95, 1.0};  // New Game
inline constexpr Rgba kSlate{0.3, 0.4, 0.6, 1.0};   // Settings
inline constexpr Rgba kViolet{0.4, 0.4, 0.7, 1.0};  // Instructions
inline constexpr Rgba kRed{0.85, 0.3, 0.3, 1.0};    // Close Game, resets

// A button of a card, 180 wide; without a fill it keeps the button style's own colour.
struct Button {
    LocalizedText title{};
    std::optional<Rgba> fill{};
    ElementId id{};
    Action action{};
    // A disabled button shows dimmed and takes no press.
    bool enabled = true;
};
BoxedPiece button(Button parts);
// The red "Close Game" button: it leaves the game through the close-game hook.
Button close_game_button(ElementId id);

// --- pause --------------------------------------------------------------------------------------------

struct PauseIds {
    ElementId card{}, resume{}, new_game{}, settings{}, instructions{}, quit{};
};
// "PAUSED" over Resume, New Game, Settings, Instructions and Close Game.
struct PauseCard {
    PauseIds ids{};
    Action resume{};
    Action new_game{};
    Action settings{};
    Action instructions{};
    // A game's own buttons, between Instructions and Close Game.
    std::vector<Button> extra{};
    // Between the rows; the board-game and party screens' cards are spaced 10.
    double spacing = 14;
};
BoxedPiece pause_card(PauseCard parts);
// The pause card's ids of a game whose ids start with the string literal `prefix`:
// "<prefix>_pause_menu", "<prefix>_resume", "<prefix>_new_game", "<prefix>_settings",
// "<prefix>_instructions" and "<prefix>_quit".
#define GAMEKIT_PAUSE_IDS(prefix)                                                     \
    (::gamekit::cards::PauseIds{                                                      \
        .card = ::qel_pieces::ElementId::from_static(prefix "_pause_menu"),           \
        .resume = ::qel_pieces::ElementId::from_static(prefix "_resume"),             \
        .new_game = ::qel_pieces::ElementId::from_static(prefix "_new_game"),         \
        .settings = ::qel_pieces::ElementId::from_static(prefix "_settings"),         \
        .instructions = ::qel_pieces::ElementId::from_static(prefix "_instructions"), \
        .quit = ::qel_pieces::ElementId::from_static(prefix "_quit"),                 \
    })

// --- settings -----------------------------------------------------------------------------------------

// "Settings", an optional caption, the Sounds and Vibrations switches, the game's own rows, Done.
struct SettingsCard {
    ElementId id{};
    // A caption over the switches (a game may name itself there); none shows none.
    std::optional<LocalizedText> section{};
    qel_reactive::Signal<bool> sounds{true};
    ElementId sounds_id{};
    qel_reactive::Signal<bool> vibrations{true};
    ElementId vibrations_id{};
    // The game's rows after the two switches: `switch_row`, `chrome::section_label`, `button`, ...
    std::vector<BoxedPiece> extra_rows{};
    ElementId done_id{};
    Action done{};
    // Between the rows; the board-game screen's cards are spaced 10.
    double spacing = 12;
};
BoxedPiece settings_card(SettingsCard parts);
// A settings row: the label, then a switch bound both ways to `value`, carrying `id`.
BoxedPiece switch_row(LocalizedText label, qel_reactive::Signal<bool> value, ElementId id);

// The settings of a game that keeps a best score: `parts` with a "Data" section after its own rows,
// holding the red Reset High Score button (`reset_id`), which asks before it runs `reset_records`.
BoxedPiece score_settings_card(SettingsCard parts, ElementId reset_id, Action reset_records);
// The same card with nothing of the game's own but its name over the switches, its ids from the
// string literal `prefix`: "<prefix>_settings_card", "<prefix>_sounds", "<prefix>_vibrations",
// "<prefix>_done" and "<prefix>_reset_high_score".
struct ScoreSettingsIds {
    ElementId card{}, sounds{}, vibrations{}, done{}, reset{};
};
#define GAMEKIT_SCORE_SETTINGS_IDS(prefix)                                         \
    (::gamekit::cards::ScoreSettingsIds{                                           \
        .card = ::qel_pieces::ElementId::from_static(prefix "_settings_card"),     \
        .sounds = ::qel_pieces::ElementId::from_static(prefix "_sounds"),          \
        .vibrations = ::qel_pieces::ElementId::from_static(prefix "_vibrations"),  \
        .done = ::qel_pieces::ElementId::from_static(prefix "_done"),              \
        .reset = ::qel_pieces::ElementId::from_static(prefix "_reset_high_score"), \
    })
BoxedPiece score_settings_card(ScoreSettingsIds ids, LocalizedText section, qel_reactive::Signal<bool> sounds,
                               qel_reactive::Signal<bool> vibrations, Action done, Action reset_records);

// A row of a records section: `line` (with a dimmed `detail` under it, when given) at the left and
// `figure` (a best time, say) dimmed at the right; 300 wide at the most.
BoxedPiece record_row(LocalizedText line, std::optional<LocalizedText> detail, std::string figure);

// --- instructions -------------------------------------------------------------------------------------

// The game's title, its help paragraphs (scrolling when long) and Done.
struct InstructionsCard {
    ElementId id{};
    LocalizedText title{};
    std::vector<chrome::Paragraph> paragraphs{};
    ElementId done_id{};
    Action done{};
};
BoxedPiece instructions_card(InstructionsCard parts);

// --- game over and won --------------------------------------------------------------------------------

// One figure of the result: a dimmed caption over the value in `colour`.
struct Result {
    LocalizedText caption{};
    std::string value{};
    Rgba colour = kText;
    ElementId id{};
};
// A gold line under the figures ("New High Score!").
struct Record {
    LocalizedText text{};
    std::optional<ElementId> id{};
};
struct ResultCard {
    ElementId id{};
    // The heading; `game_over_card` says "GAME OVER" without one.
    std::optional<LocalizedText> heading{};
    // White on a game over card, gold on a won card, unless given.
    std::optional<Rgba> heading_colour{};
    // A dimmed line under the heading (the difficulty played, say).
    std::optional<LocalizedText> subtitle{};
    // A sentence under the heading, wrapped; `message_id` names it when given.
    std::optional<LocalizedText> message{};
    std::optional<ElementId> message_id{};
    std::vector<Result> results{};
    std::optional<Record> record{};
    // In order: Play Again, New Game, Close Game, ... (`close_game_button` makes the last).
    std::vector<Button> buttons{};
    double spacing = 14;
    // In place of the heading, a piece of the game's (a status pill); none keeps the heading.
    BoxedPiece banner{};
    // A row of the game's pieces (player cards) under the figures, 6 apart.
    std::vector<BoxedPiece> pieces{};
};
BoxedPiece game_over_card(ResultCard parts);
BoxedPiece won_card(ResultCard parts);

// --- difficulty picker --------------------------------------------------------------------------------

struct DifficultyOption {
    LocalizedText name{};
    // A dimmed line under the name (what the level changes).
    LocalizedText detail{};
    // In place of `detail`, a line read again whenever what it reads changes (a board size that
    // follows the window's shape).
    std::function<LocalizedText()> live_detail{};
    // None takes the kit's colour for its place: green, blue, red, then violet.
    std::optional<Rgba> colour{};
    ElementId id{};
    Action choose{};
};
// The title, one tinted row per level (a check mark on `current`), and Cancel.
struct DifficultyCard {
    ElementId id{};
    // "Choose Difficulty" without one.
    std::optional<LocalizedText> title{};
    std::vector<DifficultyOption> options{};
    std::size_t current = 0;
    ElementId cancel_id{};
    Action cancel{};
};
BoxedPiece difficulty_card(DifficultyCard parts);

// --- reset confirmation -------------------------------------------------------------------------------

// An alert with the title and message, Reset (destructive) and Cancel; closing it is Cancel. The
// texts are resolved when it opens.
struct ResetConfirmation {
    LocalizedText title{};
    LocalizedText message{};
    // The destructive button's text; "Reset" without one.
    std::optional<LocalizedText> confirm{};
    // Runs on Reset only.
    Action reset{};
};
// The alert as a task: it ends when answered, after `reset` if Reset was chosen.
qel_core::present::Future<> reset_confirmation(ResetConfirmation parts);
// Shows the alert, leaving the answer to `reset`: for a button's action.
void confirm_reset(ResetConfirmation parts);
// A red button of a settings card that asks with `confirmation`'s alert before it resets.
BoxedPiece reset_button(LocalizedText title, ElementId id, ResetConfirmation confirmation);
// The alert of Reset High Score (its shared title and message): it ends when answered, after
// `reset_records` if Reset was chosen.
qel_core::present::Future<> reset_high_score_confirmation(Action reset_records);

}  // namespace gamekit::cards
