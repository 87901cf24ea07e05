#include "gamekit/texts.hpp"

#include "gamekit/catalog_entries.hpp"

namespace gamekit {
namespace {

// Constant-initialised, so a label asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kCatalog{"gamekit", "en", detail::catalog_entries};

}  // namespace

const qel_localization::Catalog& catalog() { return kCatalog; }

// The function's name and its key are one token, so a label can never name another key.
#define GAMEKIT_LABEL(key) \
    qel_localization_ui::LocalizedText label_##key() { return qel_localization_ui::localized(kCatalog, #key); }

GAMEKIT_LABEL(gk_close)
GAMEKIT_LABEL(gk_pause)
GAMEKIT_LABEL(gk_paused)
GAMEKIT_LABEL(gk_resume)
GAMEKIT_LABEL(gk_new_game)
GAMEKIT_LABEL(gk_settings)
GAMEKIT_LABEL(gk_instructions)
GAMEKIT_LABEL(gk_play_again)
GAMEKIT_LABEL(gk_game_over)
GAMEKIT_LABEL(gk_score)
GAMEKIT_LABEL(gk_best)
GAMEKIT_LABEL(gk_new_high_score)
GAMEKIT_LABEL(gk_sounds)
GAMEKIT_LABEL(gk_vibrations)
GAMEKIT_LABEL(gk_data)
GAMEKIT_LABEL(gk_done)
GAMEKIT_LABEL(gk_cancel)
GAMEKIT_LABEL(gk_reset_high_score)
GAMEKIT_LABEL(gk_reset_high_score_title)
GAMEKIT_LABEL(gk_reset_high_score_message)
GAMEKIT_LABEL(gk_reset_confirm)
GAMEKIT_LABEL(gk_game_over_heading)
GAMEKIT_LABEL(gk_you_won)
GAMEKIT_LABEL(gk_choose_difficulty)
GAMEKIT_LABEL(gk_level)
GAMEKIT_LABEL(gk_undo)
GAMEKIT_LABEL(gk_two_players)
GAMEKIT_LABEL(gk_difficulty)
GAMEKIT_LABEL(gk_easy)
GAMEKIT_LABEL(gk_medium)
GAMEKIT_LABEL(gk_hard)
GAMEKIT_LABEL(party_controls)
GAMEKIT_LABEL(party_computer)
GAMEKIT_LABEL(party_draw)
GAMEKIT_LABEL(party_empty)
GAMEKIT_LABEL(party_board)
GAMEKIT_LABEL(arena_controls)
GAMEKIT_LABEL(arena_out)
GAMEKIT_LABEL(arena_ai)
GAMEKIT_LABEL(arena_board)
GAMEKIT_LABEL(party_round_wins)
GAMEKIT_LABEL(party_winner_badge)
GAMEKIT_LABEL(party_everyone_plays)
GAMEKIT_LABEL(home_players_label)

#undef GAMEKIT_LABEL

}  // namespace gamekit
