#include "gamekit/texts.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qel_core/tree/mount.hpp"
#include "qel_localization/catalog_check.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_pieces/sources.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"

namespace gamekit {
namespace {

using qel_localization::without_isolation_marks;
using qel_localization_ui::LocalizedText;
using qel_test::on_fresh_thread;
using ::testing::IsEmpty;

constexpr std::array<std::string_view, 13> kLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                       "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

// Every message in catalog order, with the English the games were designed around.
constexpr std::array<std::pair<std::string_view, std::string_view>, 57> kEnglish = {{
    {"gk_close", "Close Game"},
    {"gk_pause", "Pause"},
    {"gk_paused", "PAUSED"},
    {"gk_resume", "Resume"},
    {"gk_new_game", "New Game"},
    {"gk_settings", "Settings"},
    {"gk_instructions", "Instructions"},
    {"gk_play_again", "Play Again"},
    {"gk_game_over", "GAME OVER"},
    {"gk_score", "Score"},
    {"gk_best", "Best"},
    {"gk_new_high_score", "New High Score!"},
    {"gk_sounds", "Sounds"},
    {"gk_vibrations", "Vibrations"},
    {"gk_data", "Data"},
    {"gk_done", "Done"},
    {"gk_cancel", "Cancel"},
    {"gk_reset_high_score", "Reset High Score"},
    {"gk_reset_high_score_title", "Reset High Score?"},
    {"gk_reset_high_score_message", "This will permanently reset the high score to zero."},
    {"gk_reset_confirm", "Reset"},
    {"gk_game_over_heading", "Game over"},
    {"gk_you_won", "YOU WIN!"},
    {"gk_choose_difficulty", "Choose Difficulty"},
    {"gk_level", "Difficulty"},
    {"gk_undo", "Undo"},
    {"gk_two_players", "Two players"},
    {"gk_difficulty", "Computer difficulty"},
    {"gk_easy", "Easy"},
    {"gk_medium", "Medium"},
    {"gk_hard", "Hard"},
    {"party_controls",
     "Tap a square, or use the arrow keys to select and Enter or Space to play. Escape pauses. Games save when "
     "closed and reopen paused."},
    {"party_computer", "Computer"},
    {"party_player", "Player { $n }"},
    {"party_draw", "It's a draw!"},
    {"party_wins", "{ $player } wins!"},
    {"party_turn", "{ $player }'s turn"},
    {"party_empty", "Empty"},
    {"party_selection", "Row { $row }, column { $column }: { $state }"},
    {"party_board", "Game board. Use arrows to select, Enter to play."},
    {"party_count", "{ $n }"},
    {"arena_controls",
     "Each player can hold and drag their own joystick at the same time. On a keyboard: Player 1 uses WASD, Player 2 "
     "arrows, Player 3 IJKL, Player 4 TFGH. Release to keep your heading. Escape pauses. Closing saves the round; "
     "reopening keeps it paused."},
    {"arena_countdown", "Starting in { $n }\u2026"},
    {"arena_out", "Out"},
    {"arena_ai", "AI"},
    {"arena_board",
     "Shared game arena. Each player uses their own corner joystick; in Pool, drag back from the cue ball and release "
     "to shoot."},
    {"party_round_wins", "Round wins"},
    {"party_series_score", "{ $player }: { $wins }"},
    {"party_turn_badge", "Turn"},
    {"party_playing_badge", "Playing"},
    {"party_waiting_badge", "Waiting"},
    {"party_winner_badge", "Winner"},
    {"party_finished_badge", "Finished"},
    {"party_everyone_plays", "Everyone plays"},
    {"party_area_percent", "{ NUMBER($n, minimumFractionDigits: 1, maximumFractionDigits: 1) }%"},
    {"party_status_detail", "{ $status } · { $detail }"},
    {"home_players_label", "Players:"},
}};

using LabelFunction = LocalizedText (*)();
struct Label {
    LabelFunction function;
    std::string_view key;
};

const std::array<Label, 44> kLabels = {{
    {label_gk_close, "gk_close"},
    {label_gk_pause, "gk_pause"},
    {label_gk_paused, "gk_paused"},
    {label_gk_resume, "gk_resume"},
    {label_gk_new_game, "gk_new_game"},
    {label_gk_settings, "gk_settings"},
    {label_gk_instructions, "gk_instructions"},
    {label_gk_play_again, "gk_play_again"},
    {label_gk_game_over, "gk_game_over"},
    {label_gk_score, "gk_score"},
    {label_gk_best, "gk_best"},
    {label_gk_new_high_score, "gk_new_high_score"},
    {label_gk_sounds, "gk_sounds"},
    {label_gk_vibrations, "gk_vibrations"},
    {label_gk_data, "gk_data"},
    {label_gk_done, "gk_done"},
    {label_gk_cancel, "gk_cancel"},
    {label_gk_reset_high_score, "gk_reset_high_score"},
    {label_gk_reset_high_score_title, "gk_reset_high_score_title"},
    {label_gk_reset_high_score_message, "gk_reset_high_score_message"},
    {label_gk_reset_confirm, "gk_reset_confirm"},
    {label_gk_game_over_heading, "gk_game_over_heading"},
    {label_gk_you_won, "gk_you_won"},
    {label_gk_choose_difficulty, "gk_choose_difficulty"},
    {label_gk_level, "gk_level"},
    {label_gk_undo, "gk_undo"},
    {label_gk_two_players, "gk_two_players"},
    {label_gk_difficulty, "gk_difficulty"},
    {label_gk_easy, "gk_easy"},
    {label_gk_medium, "gk_medium"},
    {label_gk_hard, "gk_hard"},
    {label_party_controls, "party_controls"},
    {label_party_computer, "party_computer"},
    {label_party_draw, "party_draw"},
    {label_party_empty, "party_empty"},
    {label_party_board, "party_board"},
    {label_arena_controls, "arena_controls"},
    {label_arena_out, "arena_out"},
    {label_arena_ai, "arena_ai"},
    {label_arena_board, "arena_board"},
    {label_party_round_wins, "party_round_wins"},
    {label_party_winner_badge, "party_winner_badge"},
    {label_party_everyone_plays, "party_everyone_plays"},
    {label_home_players_label, "home_players_label"},
}};

std::string_view source_of(std::string_view locale) {
    for (const qel_localization::CatalogEntry& entry : catalog().entries)
        if (entry.locale == locale) return entry.source;
    return {};
}

// The placeables of one message text, as written, sorted.
std::vector<std::string> placeables(const std::string& text) {
    static const std::regex kPlaceable(R"(\{[^}]*\})");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kPlaceable); it != std::sregex_iterator(); ++it)
        found.push_back(it->str());
    std::sort(found.begin(), found.end());
    return found;
}

// The messages of one locale's file, in file order, after checking the layout every file shares:
// the licence line, a blank line, then "key = text" on each line.
std::vector<std::pair<std::string, std::string>> messages_of(std::string_view locale) {
    std::string_view source = source_of(locale);
    constexpr std::string_view kHead = "# SPDX-License-Identifier: CC-BY-SA-4.0\n\n";
    EXPECT_TRUE(source.starts_with(kHead)) << locale;
    EXPECT_TRUE(source.ends_with("\n")) << locale;
    source.remove_prefix(std::min(source.size(), kHead.size()));
    std::vector<std::pair<std::string, std::string>> messages;
    while (!source.empty()) {
        std::size_t end = source.find('\n');
        std::string_view line = source.substr(0, end);
        source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
        std::size_t equals = line.find(" = ");
        EXPECT_NE(equals, std::string_view::npos) << locale << ": " << line;
        if (equals == std::string_view::npos) continue;
        messages.emplace_back(std::string(line.substr(0, equals)), std::string(line.substr(equals + 3)));
    }
    return messages;
}

// What the games pass: numbers as numbers, names and states as already resolved strings.
const qel_localization::LocalizedArgs kArguments = {
    {"n", 3},           {"player", "Ada"},      {"row", 2}, {"column", 7}, {"state", "Occupied"}, {"wins", 4},
    {"status", "Live"}, {"detail", "2 points"},
};

std::string format(std::string_view locale, std::string_view key,
                   const qel_localization::LocalizedArgs& arguments = kArguments) {
    return without_isolation_marks(qel_localization::format_catalog(catalog(), locale, key, arguments));
}

TEST(GamekitCatalog, EveryLocaleHasEveryMessageAndParses) {
    EXPECT_EQ(catalog().name, "gamekit");
    EXPECT_EQ(catalog().default_locale, "en");
    EXPECT_THAT(qel_localization::check_catalog(catalog(), kLocales), IsEmpty());
    std::vector<std::string_view> order;
    for (const qel_localization::CatalogEntry& entry : catalog().entries) order.push_back(entry.locale);
    EXPECT_THAT(order, ::testing::ElementsAreArray(kLocales));
}

TEST(GamekitCatalog, EveryLocaleKeepsTheEnglishKeysOrderAndPlaceables) {
    std::vector<std::pair<std::string, std::string>> english = messages_of("en");
    ASSERT_EQ(english.size(), kEnglish.size());
    for (std::size_t i = 0; i < kEnglish.size(); ++i) {
        EXPECT_EQ(english[i].first, kEnglish[i].first);
        EXPECT_EQ(english[i].second, kEnglish[i].second) << kEnglish[i].first;
    }
    for (std::string_view locale : kLocales) {
        std::vector<std::pair<std::string, std::string>> messages = messages_of(locale);
        ASSERT_EQ(messages.size(), kEnglish.size()) << locale;
        for (std::size_t i = 0; i < kEnglish.size(); ++i) {
            const auto& [key, text] = messages[i];
            EXPECT_EQ(key, kEnglish[i].first) << locale;
            EXPECT_FALSE(text.empty()) << locale << " " << key;
            // A dropped or renamed placeable would lose the player's name or a number on screen.
            EXPECT_EQ(placeables(text), placeables(std::string(kEnglish[i].second))) << locale << " " << key;
            EXPECT_EQ(text.find("->"), std::string::npos) << locale << " " << key << " has a selector";
        }
    }
}

TEST(GamekitCatalog, EveryMessageFormatsWithItsArgumentsInEveryLocale) {
    on_fresh_thread([] {
        const std::regex variable(R"(\$([a-z]+))");
        for (std::string_view locale : kLocales) {
            for (const auto& [key, english] : kEnglish) {
                std::string text = format(locale, key);
                EXPECT_FALSE(text.empty()) << locale << " " << key;
                // The marker of a missing message, or a variable the resolver could not fill.
                for (std::string_view unwanted : {"{", "}", "\u27E8"})
                    EXPECT_EQ(text.find(unwanted), std::string::npos) << locale << " " << key << ": " << text;
                std::string source(english);
                for (auto it = std::sregex_iterator(source.begin(), source.end(), variable);
                     it != std::sregex_iterator(); ++it) {
                    for (const auto& [name, value] : kArguments) {
                        const auto* given = std::get_if<qel_localization::LocalizedArg::String>(&value.value);
                        if (name == (*it)[1].str() && given != nullptr) {
                            EXPECT_NE(text.find(given->value), std::string::npos)
                                << locale << " " << key << ": " << text;
                        }
                    }
                }
            }
        }
    });
}

TEST(GamekitCatalog, NumbersAndPunctuationFollowEachLanguage) {
    on_fresh_thread([] {
        struct Row {
            std::string_view locale;
            std::string_view key;
            double n;
            std::string_view expected;
        };
        const Row rows[] = {
            {"en", "party_area_percent", 42, "42.0%"},
            {"en", "party_area_percent", 3.14159, "3.1%"},
            {"en", "party_area_percent", 0.96, "1.0%"},
            {"de", "party_area_percent", 42, "42,0\u00A0%"},
            {"fr", "party_area_percent", 3.14159, "3,1\u202F%"},
            {"ar", "party_area_percent", 42, "\u0664\u0662\u066B\u0660\u066A"},
            {"ja", "party_area_percent", 42, "42.0%"},
            {"en", "party_player", 2, "Player 2"},
            {"ar", "party_player", 2, "\u0627\u0644\u0644\u0627\u0639\u0628 \u0662"},
            {"en", "party_count", 1200, "1,200"},
            {"de", "party_count", 1200, "1.200"},
            {"en", "arena_countdown", 3, "Starting in 3\u2026"},
            {"ru", "arena_countdown", 1, "\u0421\u0442\u0430\u0440\u0442 \u0447\u0435\u0440\u0435\u0437 1\u2026"},
            {"ru", "arena_countdown", 5, "\u0421\u0442\u0430\u0440\u0442 \u0447\u0435\u0440\u0435\u0437 5\u2026"},
        };
        for (const Row& row : rows)
            EXPECT_EQ(format(row.locale, row.key, {{"n", row.n}}), row.expected) << row.locale << " " << row.key;

        EXPECT_EQ(format("en", "party_draw"), "It's a draw!");
        EXPECT_EQ(format("en", "party_turn", {{"player", "Ada"}}), "Ada's turn");
        EXPECT_EQ(format("en", "party_selection", {{"row", 1}, {"column", 3}, {"state", "Empty"}}),
                  "Row 1, column 3: Empty");
        // The countdown is followed by one ellipsis character in every language, never three dots.
        for (std::string_view locale : kLocales) {
            std::string text = format(locale, "arena_countdown");
            EXPECT_TRUE(text.ends_with("\u2026")) << locale;
            EXPECT_EQ(text.find("..."), std::string::npos) << locale;
        }
    });
}

TEST(GamekitLabels, EachNamesItsKeyAndResolvesInEveryLocale) {
    on_fresh_thread([] {
        std::set<std::string_view> english_keys;
        for (const auto& entry : kEnglish) english_keys.insert(entry.first);
        for (const Label& label : kLabels) {
            LocalizedText text = label.function();
            EXPECT_EQ(text.key, label.key);
            EXPECT_EQ(text.catalog, &catalog()) << label.key;
            EXPECT_TRUE(text.arguments.empty()) << label.key;
            EXPECT_TRUE(english_keys.contains(text.key)) << label.key;
            for (std::string_view locale : kLocales) {
                qel_localization::set_locale(locale);
                std::string resolved = qel_localization_ui::resolve(text);
                EXPECT_FALSE(resolved.empty()) << locale << " " << label.key;
                EXPECT_EQ(resolved.find("\u27E8"), std::string::npos) << locale << " " << label.key;
            }
        }
    });
}

TEST(GamekitLabels, ResolveInTheCurrentLocaleWithRegionalFallbacks) {
    on_fresh_thread([] {
        struct Row {
            std::string_view locale;
            LabelFunction label;
            std::string_view expected;
        };
        const Row rows[] = {
            {"en", label_gk_new_game, "New Game"},
            {"de", label_gk_new_game, "Neues Spiel"},
            {"ja", label_gk_new_game, "\u65B0\u3057\u3044\u30B2\u30FC\u30E0"},
            {"en", label_party_draw, "It's a draw!"},
            {"fr", label_party_draw, "Match nul\u202F!"},
            {"de-AT", label_gk_resume, "Weiter"},                   // by language
            {"pt-BR", label_gk_resume, "Continuar"},                // as the catalog names it
            {"zh-Hans", label_gk_resume, "\u7EE7\u7EED"},           // the simplified script is zh-CN
            {"xx", label_gk_resume, "Resume"},                      // no such language: English
            {"es-XA", label_gk_cancel, "C\u00E1nc\u00E9l\u00E1r"},  // pseudo-locale over Spanish
        };
        for (const Row& row : rows) {
            qel_localization::set_locale(row.locale);
            std::string text = qel_localization_ui::resolve(row.label());
            if (row.locale.ends_with("-XA")) text = text.substr(0, text.size() - qel_localization::kPseudoTail.size());
            EXPECT_EQ(text, row.expected) << row.locale;
        }
    });
}

TEST(GamekitLabels, TheFirstLabelRegistersTheCatalogOnce) {
    on_fresh_thread([] {
        // Nothing has named the catalog yet, so the app path cannot find it.
        EXPECT_EQ(qel_localization::format_app("de", "gamekit::gk_pause"), "\u27E8gamekit::gk_pause\u27E9");
        LocalizedText first = label_gk_pause();
        EXPECT_EQ(qel_localization::format_app("de", "gamekit::gk_pause"), "Pause");
        // Later labels and texts built by callers use the same descriptor; a second registration
        // under the name "gamekit" would make every "gamekit::" lookup ambiguous.
        LocalizedText turn = qel_localization_ui::localized(catalog(), "party_turn").arg("player", "Ada");
        label_gk_done();
        label_party_draw();
        EXPECT_EQ(first.catalog, turn.catalog);
        EXPECT_EQ(qel_localization::format_app("de", "gamekit::gk_done"), "Fertig");
        EXPECT_EQ(without_isolation_marks(qel_localization::format_app("de", "gamekit::party_turn", turn.arguments)),
                  "Ada ist am Zug");
    });
}

struct TitleUpdate {
    std::string title;
};

TEST(GamekitLabels, AShownLabelChangesLanguageWithoutBeingRebuilt) {
    on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        qel_core::NodeId root = recording.make_root();
        qel_localization::set_locale("en");
        qel_core::NodeId button = qel_core::tree::mount_element(root, "qel.button", TitleUpdate{"Resume"}, {});
        auto make = [](std::string text) { return TitleUpdate{std::move(text)}; };
        ASSERT_TRUE(
            qel_pieces::sources::bind_text(qel_pieces::text_from_localized(label_gk_resume()), button, true, make));

        qel_localization::set_locale("fr");
        qel_reactive::flush_now();
        qel_localization::set_locale("ko");
        qel_reactive::flush_now();
        const auto& updates = recording.at(button).updates;
        ASSERT_EQ(updates.size(), 2u);
        EXPECT_EQ(updates[0].get<TitleUpdate>().title, "Reprendre");
        EXPECT_EQ(updates[1].get<TitleUpdate>().title, "\uACC4\uC18D\uD558\uAE30");
    });
}

}  // namespace
}  // namespace gamekit
