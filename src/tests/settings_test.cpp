// The app's settings content as the settings piece receives it.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "qel_part_preferences/typed.hpp"
#include "qel_piece_settings/model.hpp"
#include "qel_test/with_tree.hpp"
#include "quindle/app.hpp"
#include "memory_preferences.hpp"

namespace quindle {
namespace {

namespace settings = qel_piece_settings;

std::vector<std::string> row_ids(const settings::SettingsGroup& group) {
    std::vector<std::string> ids;
    for (const settings::SettingsSection& section : group.sections) {
        for (const settings::SettingsRow& row : section.rows) {
            ids.push_back(row.element_id ? std::string(row.element_id->text()) : std::string());
        }
    }
    return ids;
}

TEST(QuindleSettings, GroupsRowsAndTheGuardedResetRow) {
    qel_part_preferences::typed::set_backend(std::make_shared<qel_piece_settings::test_support::MemoryPreferences>());
    qel_test::with_tree([](qel_test::RecordingTree&, qel_core::NodeId) {
        settings::Preferences preferences = app_preferences();
        ASSERT_EQ(preferences.groups.size(), 3u);
        EXPECT_EQ(preferences.groups[0].id, "general");
        EXPECT_EQ(preferences.groups[1].id, "sound");
        EXPECT_EQ(preferences.groups[2].id, "records");
        EXPECT_EQ(preferences.own_window, qel_piece_settings::OwnWindow::Automatic);
        EXPECT_FALSE(preferences.skip_table);
        EXPECT_TRUE(preferences.excluded_ids.empty());

        EXPECT_EQ(row_ids(preferences.groups[0]), std::vector<std::string>{"language_picker"});
        EXPECT_EQ(row_ids(preferences.groups[1]),
                  (std::vector<std::string>{"pref:games.sounds", "pref:games.vibrations"}));
        ASSERT_EQ(preferences.groups[1].sections.size(), 1u);
        EXPECT_TRUE(preferences.groups[1].sections[0].footer.has_value());

        // The reset row is the records group's only row, destructive and behind a confirmation.
        EXPECT_EQ(row_ids(preferences.groups[2]), std::vector<std::string>{"reset_records"});
        const settings::SettingsRow& reset = preferences.groups[2].sections[0].rows[0];
        ASSERT_EQ(reset.kind(), settings::RowKind::Action);
        const auto& action = std::get<settings::kind::Action>(reset.payload);
        EXPECT_TRUE(action.destructive);
        ASSERT_TRUE(action.confirmation.has_value());
        EXPECT_FALSE(qel_pieces::text_get_untracked(*action.confirmation).empty());
        EXPECT_TRUE(reset.subtitle.has_value());

        ASSERT_TRUE(preferences.about_content.has_value());
        EXPECT_EQ(preferences.about_content->version, "3.0.3");
        EXPECT_EQ(preferences.about_content->build, "109");
        EXPECT_EQ(preferences.about_content->links.size(), 2u);
    });
}

TEST(QuindleSettings, TheSoundSwitchesShareTheGameKitsPreferences) {
    qel_part_preferences::typed::set_backend(std::make_shared<qel_piece_settings::test_support::MemoryPreferences>());
    qel_test::with_tree([](qel_test::RecordingTree&, qel_core::NodeId) {
        settings::Preferences preferences = app_preferences();
        const auto& sounds = std::get<settings::kind::Toggle>(preferences.groups[1].sections[0].rows[0].payload);
        constexpr qel_part_preferences::TypedPreference<bool> kSame{"games.sounds", [] { return true; }, std::nullopt};
        EXPECT_TRUE(sounds.value.get_untracked());
        sounds.value.set(false);
        EXPECT_FALSE(kSame.signal().get_untracked());
        sounds.value.set(true);
    });
}

}  // namespace
}  // namespace quindle
