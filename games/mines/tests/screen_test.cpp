#include "mines/screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "gamekit/documents.hpp"
#include "gamekit/sound.hpp"
#include "gamekit_testing/screen_fixture.hpp"
#include "mines/documents.hpp"
#include "mines/shipped_assets.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_test/fresh_thread.hpp"

namespace mines {
namespace {

namespace prefs = qel_part_preferences;

class MinesPageTest : public gamekit::test::ScreenTest {
protected:
    MinesPageTest() : ScreenTest("mines", gamekit::test::known_sounds(kRecipeSounds)) {}
};

struct Page : gamekit::test::GamePage {
    Page(double width, double height) : GamePage([] { return open_screen(); }, "mi_board", width, height) {}

    // The texts the labels under `id` show now: each as built, then as updated since.
    std::vector<std::string> shown_texts(std::string_view id) const {
        std::vector<std::string> found;
        for (NodeId node : all_nodes(must(id))) {
            const auto* label = tree.props_as<qel_pieces::leaves::LabelProps>(node);
            if (label == nullptr) continue;
            std::string shown = label->text;
            for (const qel_core::AnyValue& update : tree.at(node).updates) {
                const auto* change = update.get_if<qel_pieces::leaves::LabelUpdate>();
                if (change == nullptr) continue;
                if (const auto* text = std::get_if<qel_pieces::leaves::LabelUpdate::TextOnly>(&change->change))
                    shown = text->text;
            }
            found.push_back(qel_localization::without_isolation_marks(shown));
        }
        return found;
    }
    bool detail_reads(std::string_view row, std::string_view text) const {
        return gamekit::test::contains(shown_texts(row), text);
    }
    void open_picker() {
        key("Escape");
        press("mi_new_game");
        ASSERT_TRUE(shows("mi_picker"));
    }
};

// The picker's size lines say what a tap on their row deals: they follow the board area when the
// window changes shape under the open picker (they kept the shape of the moment it opened, so a
// tap on "10 × 15" dealt 15 × 10).
TEST_F(MinesPageTest, ThePickersSizesFollowTheBoardAreaAndATapDealsWhatTheySay) {
    prefs::set("save.mines.settings", R"({"instructions_shown":true})");
    qel_test::on_fresh_thread([] {
        Page page(400, 700);
        page.open_picker();
        EXPECT_TRUE(page.detail_reads("mi_diff_easy", "9 × 9 · 10 mines"));
        EXPECT_TRUE(page.detail_reads("mi_diff_medium", "10 × 15 · 25 mines"));
        EXPECT_TRUE(page.detail_reads("mi_diff_hard", "12 × 20 · 55 mines"));

        page.resize_canvas("mi_board", 900, 500);
        EXPECT_TRUE(page.detail_reads("mi_diff_medium", "15 × 10 · 25 mines"));
        EXPECT_TRUE(page.detail_reads("mi_diff_hard", "20 × 12 · 55 mines"));
        page.tap("mi_diff_medium");
        EXPECT_FALSE(page.shows("mi_picker"));
        page.close();
    });
    std::optional<SaveState> dealt = gamekit::test::stored_document<SaveState>("save.mines.v1");
    ASSERT_TRUE(dealt);
    EXPECT_EQ(dealt->difficulty, Difficulty::Medium);
    EXPECT_EQ(dealt->cols, 15u);
    EXPECT_EQ(dealt->rows, 10u);

    qel_test::on_fresh_thread([] {
        Page page(900, 500);
        page.open_picker();
        EXPECT_TRUE(page.detail_reads("mi_diff_hard", "20 × 12 · 55 mines"));
        page.resize_canvas("mi_board", 500, 900);
        EXPECT_TRUE(page.detail_reads("mi_diff_hard", "12 × 20 · 55 mines"));
        page.tap("mi_diff_hard");
        page.close();
    });
    dealt = gamekit::test::stored_document<SaveState>("save.mines.v1");
    ASSERT_TRUE(dealt);
    EXPECT_EQ(dealt->cols, 12u);
    EXPECT_EQ(dealt->rows, 20u);
}

// The select sound marks the pause card opening, by Escape or the pause button, never its closing
// nor a held Escape; the records' reset hook is under the records key, not the save's.
TEST_F(MinesPageTest, ThePauseCardSoundsAsItOpensAndTheRecordsResetUnderTheirOwnKey) {
    prefs::set("save.mines.settings", R"({"instructions_shown":true})");
    qel_test::on_fresh_thread([] {
        Page page(400, 700);
        const std::vector<std::string_view> known = gamekit::test::known_sounds(kRecipeSounds);
        auto selects = [&] {
            std::size_t count = 0;
            for (const std::string& name : gamekit::test::sounds_played(known))
                count += name == gamekit::SOUND_SELECT.path.view() ? 1 : 0;
            return count;
        };
        page.key("Escape");
        ASSERT_TRUE(page.shows("mi_pause_menu"));
        page.key("Escape", qel_core::event::KeyPhase::Repeated);
        EXPECT_TRUE(page.shows("mi_pause_menu")) << "a held Escape does not resume";
        page.key("Escape");
        EXPECT_FALSE(page.shows("mi_pause_menu"));
        page.tap("mi_pause");
        EXPECT_TRUE(page.shows("mi_pause_menu"));
        EXPECT_EQ(selects(), 2u);

        EXPECT_FALSE(gamekit::notify_reset("mines.v1"));
        EXPECT_TRUE(gamekit::notify_reset("mines.records"));
        page.close();
    });
}

}  // namespace
}  // namespace mines
