#pragma once
// Declaring the element ids of the app's packages. Each package names itself once in a helper of its
// own, so its ids are one short line each:
//
//   #define PZ_ID(id) GAMEKIT_ELEMENT_ID("puzzle", id)
//   PZ_ID("pz_pause");

#include "qel_core/tree/element_id.hpp"

// The version every package of the app declares its element ids with.
#define GAMEKIT_ELEMENT_ID_VERSION "3.0.3"
#define GAMEKIT_ELEMENT_ID(package, id) QEL_DECLARE_ELEMENT_ID(package, GAMEKIT_ELEMENT_ID_VERSION, id, false)
// An id that carries an instance key (one per row of a list, say).
#define GAMEKIT_KEYED_ELEMENT_ID(package, id) QEL_DECLARE_ELEMENT_ID(package, GAMEKIT_ELEMENT_ID_VERSION, id, true)

// The ids of the kit's standard cards, declared from a game's prefix with the game's own declaring
// helper (`DECLARE(id)`), one line in the game's source in place of one per id. They are the ids the
// kit's card builders take from the same prefix (`GAMEKIT_PAUSE_IDS`, `GAMEKIT_SCORE_SETTINGS_IDS`,
// `GAMEKIT_BOARD_PAUSE_IDS`). A game whose ids for a card are named otherwise declares those itself.

// The pause card: "<prefix>_pause_menu" over Resume, New Game, Settings, Instructions and Close Game.
#define GAMEKIT_DECLARE_PAUSE_IDS(DECLARE, prefix) \
    DECLARE(prefix "_pause_menu");                 \
    DECLARE(prefix "_resume");                     \
    DECLARE(prefix "_new_game");                   \
    DECLARE(prefix "_settings");                   \
    DECLARE(prefix "_instructions");               \
    DECLARE(prefix "_quit")

// The settings card: "<prefix>_settings_card", its Sounds and Vibrations switches and Done.
#define GAMEKIT_DECLARE_SETTINGS_IDS(DECLARE, prefix) \
    DECLARE(prefix "_settings_card");                 \
    DECLARE(prefix "_sounds");                        \
    DECLARE(prefix "_vibrations");                    \
    DECLARE(prefix "_done")

// The instructions card as "<prefix>_instructions_card" and its Done.
#define GAMEKIT_DECLARE_INSTRUCTIONS_IDS(DECLARE, prefix) \
    DECLARE(prefix "_instructions_card");                 \
    DECLARE(prefix "_help_done")

// The instructions card as "<prefix>_help" and its Done.
#define GAMEKIT_DECLARE_HELP_IDS(DECLARE, prefix) \
    DECLARE(prefix "_help");                      \
    DECLARE(prefix "_help_done")

// The standard set of a game's cards: pause, settings, instructions ("<prefix>_instructions_card")
// and the result card's Play Again.
#define GAMEKIT_DECLARE_CARD_IDS(DECLARE, prefix)      \
    GAMEKIT_DECLARE_PAUSE_IDS(DECLARE, prefix);        \
    GAMEKIT_DECLARE_SETTINGS_IDS(DECLARE, prefix);     \
    GAMEKIT_DECLARE_INSTRUCTIONS_IDS(DECLARE, prefix); \
    DECLARE(prefix "_play_again")

// The same set with the instructions card as "<prefix>_help".
#define GAMEKIT_DECLARE_HELP_CARD_IDS(DECLARE, prefix) \
    GAMEKIT_DECLARE_PAUSE_IDS(DECLARE, prefix);        \
    GAMEKIT_DECLARE_SETTINGS_IDS(DECLARE, prefix);     \
    GAMEKIT_DECLARE_HELP_IDS(DECLARE, prefix);         \
    DECLARE(prefix "_play_again")

// A game that keeps a best score: the game-over card with its final score and new-high-score line,
// and the settings card's Reset High Score.
#define GAMEKIT_DECLARE_HIGH_SCORE_IDS(DECLARE, prefix) \
    DECLARE(prefix "_game_over");                       \
    DECLARE(prefix "_final_score");                     \
    DECLARE(prefix "_new_high_score");                  \
    DECLARE(prefix "_reset_high_score")

// The Easy / Normal / Hard picker: "<prefix>_difficulty_picker", a row per level and Cancel.
#define GAMEKIT_DECLARE_DIFFICULTY_IDS(DECLARE, prefix) \
    DECLARE(prefix "_difficulty_picker");               \
    DECLARE(prefix "_diff_easy");                       \
    DECLARE(prefix "_diff_normal");                     \
    DECLARE(prefix "_diff_hard");                       \
    DECLARE(prefix "_cancel")
