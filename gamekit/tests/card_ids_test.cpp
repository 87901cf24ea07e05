// The standard card ids a game declares from its prefix are the ids the kit's card builders take
// from the same prefix: a builder naming an id the declarations miss would leave a control the
// automation cannot find.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "gamekit/board_game.hpp"
#include "gamekit/cards.hpp"
#include "gamekit/element_ids.hpp"

#define CARD_IDS_TEST_ID(id) QEL_DECLARE_ELEMENT_ID("gamekit-card-ids-tests", "0.0.1", id, false)
GAMEKIT_DECLARE_CARD_IDS(CARD_IDS_TEST_ID, "std");
GAMEKIT_DECLARE_HIGH_SCORE_IDS(CARD_IDS_TEST_ID, "std");
GAMEKIT_DECLARE_DIFFICULTY_IDS(CARD_IDS_TEST_ID, "std");
GAMEKIT_DECLARE_HELP_CARD_IDS(CARD_IDS_TEST_ID, "hlp");

namespace {

using qel_pieces::ElementId;

std::vector<std::string> card_ids_declared() {
    std::vector<std::string> ids;
    for (const auto& record : qel_core::LinkTable<qel_core::element_id::DECLARATIONS>::records()) {
        if (record.package == "gamekit-card-ids-tests") ids.emplace_back(record.id);
    }
    std::ranges::sort(ids);
    return ids;
}

bool card_ids_has(const std::vector<std::string>& ids, std::string_view id) {
    return std::ranges::binary_search(ids, std::string(id));
}

}  // namespace

TEST(KitCardIds, EveryIdTheBuildersTakeFromAPrefixIsDeclared) {
    const std::vector<std::string> declared = card_ids_declared();
    // Each id once: the groups of one prefix do not overlap.
    EXPECT_EQ(std::ranges::adjacent_find(declared), declared.end());

    const gamekit::cards::PauseIds pause = GAMEKIT_PAUSE_IDS("std");
    const gamekit::cards::ScoreSettingsIds settings = GAMEKIT_SCORE_SETTINGS_IDS("std");
    const gamekit::board_game::CardIds board_pause = GAMEKIT_BOARD_PAUSE_IDS("std");
    const gamekit::board_game::CardIds board_settings = GAMEKIT_BOARD_SETTINGS_HELP_IDS("hlp");
    const gamekit::cards::PauseIds help_pause = GAMEKIT_PAUSE_IDS("hlp");
    const std::vector<ElementId> taken = {
        pause.card,
        pause.resume,
        pause.new_game,
        pause.settings,
        pause.instructions,
        pause.quit,
        settings.card,
        settings.sounds,
        settings.vibrations,
        settings.done,
        settings.reset,
        board_pause.pause_card,
        board_pause.resume,
        board_pause.new_game,
        board_pause.settings,
        board_pause.instructions,
        board_pause.quit,
        board_settings.settings_card,
        board_settings.sounds,
        board_settings.vibrations,
        board_settings.settings_done,
        board_settings.help_card,
        help_pause.card,
        help_pause.quit,
    };
    for (const ElementId& id : taken) EXPECT_TRUE(card_ids_has(declared, id.text())) << id.text();

    // The variants differ only in the instructions card's name.
    for (std::string_view id : {"std_instructions_card", "std_help_done", "std_play_again", "hlp_help", "hlp_help_done",
                                "hlp_play_again", "std_game_over", "std_diff_normal"}) {
        EXPECT_TRUE(card_ids_has(declared, id)) << id;
    }
    EXPECT_FALSE(card_ids_has(declared, "std_help"));
    EXPECT_FALSE(card_ids_has(declared, "hlp_instructions_card"));
}
