#pragma once
// The texts many games share (pause and game-over cards, settings rows, difficulty names, the
// high-score dialog, party play and the arenas) live in the kit's own catalog "gamekit", in all
// thirteen locales of the app.
//
// Each label function gives an unresolved text of one catalog key, so whatever shows it follows a
// change of language at its next read. Keys that take arguments (party_player, party_wins,
// party_turn, party_selection, party_count, arena_countdown, party_series_score,
// party_area_percent, party_status_detail) and the player card's badges have no label function:
// build them with `qel_localization_ui::localized(gamekit::catalog(), key)` and add the arguments.

#include "qel_localization_ui/localized.hpp"
#include "qel_localization/localizer.hpp"

namespace gamekit {

// The catalog "gamekit" (default locale "en"). One descriptor for the whole program: the localiser
// tells catalogs apart by address, so every text of the kit must name this one.
const qel_localization::Catalog& catalog();

// Cards, buttons and settings rows.
qel_localization_ui::LocalizedText label_gk_close();
qel_localization_ui::LocalizedText label_gk_pause();
qel_localization_ui::LocalizedText label_gk_paused();
qel_localization_ui::LocalizedText label_gk_resume();
qel_localization_ui::LocalizedText label_gk_new_game();
qel_localization_ui::LocalizedText label_gk_settings();
qel_localization_ui::LocalizedText label_gk_instructions();
qel_localization_ui::LocalizedText label_gk_play_again();
qel_localization_ui::LocalizedText label_gk_game_over();
qel_localization_ui::LocalizedText label_gk_score();
qel_localization_ui::LocalizedText label_gk_best();
qel_localization_ui::LocalizedText label_gk_new_high_score();
qel_localization_ui::LocalizedText label_gk_sounds();
qel_localization_ui::LocalizedText label_gk_vibrations();
qel_localization_ui::LocalizedText label_gk_data();
qel_localization_ui::LocalizedText label_gk_done();
qel_localization_ui::LocalizedText label_gk_cancel();
qel_localization_ui::LocalizedText label_gk_reset_high_score();
qel_localization_ui::LocalizedText label_gk_reset_high_score_title();
qel_localization_ui::LocalizedText label_gk_reset_high_score_message();
qel_localization_ui::LocalizedText label_gk_reset_confirm();
qel_localization_ui::LocalizedText label_gk_game_over_heading();
// The won card's heading ("YOU WIN!") and the difficulty picker's title ("Choose Difficulty").
qel_localization_ui::LocalizedText label_gk_you_won();
qel_localization_ui::LocalizedText label_gk_choose_difficulty();
// "Difficulty" (a game's own level, as a counter caption or settings row) and "Undo".
qel_localization_ui::LocalizedText label_gk_level();
qel_localization_ui::LocalizedText label_gk_undo();

// The levels, for a game's own difficulty and the computer's alike.
qel_localization_ui::LocalizedText label_gk_easy();
qel_localization_ui::LocalizedText label_gk_medium();
qel_localization_ui::LocalizedText label_gk_hard();

// Mode and computer-difficulty choosers ("Two players", "Computer difficulty").
qel_localization_ui::LocalizedText label_gk_two_players();
qel_localization_ui::LocalizedText label_gk_difficulty();

// Party, board and arena games.
qel_localization_ui::LocalizedText label_party_controls();
qel_localization_ui::LocalizedText label_party_computer();
qel_localization_ui::LocalizedText label_party_draw();
qel_localization_ui::LocalizedText label_party_empty();
qel_localization_ui::LocalizedText label_party_board();
qel_localization_ui::LocalizedText label_arena_controls();
qel_localization_ui::LocalizedText label_arena_out();
qel_localization_ui::LocalizedText label_arena_ai();
qel_localization_ui::LocalizedText label_arena_board();
qel_localization_ui::LocalizedText label_party_round_wins();
qel_localization_ui::LocalizedText label_party_winner_badge();
qel_localization_ui::LocalizedText label_party_everyone_plays();

// The home screen's player filter.
qel_localization_ui::LocalizedText label_home_players_label();

}  // namespace gamekit
