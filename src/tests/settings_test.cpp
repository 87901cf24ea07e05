// The app's settings content as the settings piece receives it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "qel/testing/scoped_env.hpp"
#include "qel/testing/temp_dir.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_part_preferences/typed.hpp"
#include "qel_piece_settings/model.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/post_queue.hpp"
#include "qel_test/with_tree.hpp"
#include "quindle/app.hpp"
#include "memory_preferences.hpp"

namespace quindle {
namespace {

namespace settings = qel_piece_settings;

// The store file's whole text.
std::string stored_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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

// The app starts dark and leaves the store holding "dark"; a start that finds "dark" stored does
// not write the store again.
TEST(QuindleSettings, TheAppearanceIsStoredDarkAndAStoreThatHoldsItIsNotRewritten) {
    qel::testing::TempDir prefs;
    qel::testing::ScopedEnv env;
    env.set("QEL_PREFS_DIR", prefs.path().string());
    env.set("QEL_APP_ID", "appearance");
    env.unset("QEL_THEME");
    const std::filesystem::path store = prefs.path() / "appearance.store";
    auto start = [] {
        // A thread of its own: the preference is read from the store once per thread.
        std::thread([] {
            qel_test::with_tree([](qel_test::RecordingTree&, qel_core::NodeId root) {
                (void)qel_pieces::build(app_root(), root);
                qel_reactive::flush_now();
                qel_test::PostQueue::get().run();
            });
        }).join();
        qel_part_preferences::flush();
    };
    for (const char* stored : {"", "qel.appearance=light\n", "qel.appearance=system\n"}) {
        {
            std::ofstream out(store, std::ios::binary | std::ios::trunc);
            out << stored;
        }
        start();
        EXPECT_EQ(stored_text(store), "qel.appearance=dark\n") << "from \"" << stored << '"';
    }
    const std::filesystem::file_time_type written = std::filesystem::last_write_time(store);
    start();
    EXPECT_EQ(stored_text(store), "qel.appearance=dark\n");
    EXPECT_EQ(std::filesystem::last_write_time(store), written);
}

}  // namespace
}  // namespace quindle
