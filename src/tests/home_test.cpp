// The home screen on a recording tree: the header, the player filter bar and its chips, and the
// tiles the visibility rule shows, grown and faded by the visibility animation.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_reactive/signal.hpp"
#include "qel_test/with_tree.hpp"
#include "quindle/app.hpp"
#include "quindle/built_games.hpp"

namespace quindle {
namespace {

using qel_core::NodeId;

// Keeps the last transform and opacity sent to each element.
struct HomeRecordingTree : qel_test::RecordingTree {
    std::map<NodeId, qel_core::tree::ViewTransform> transforms;
    std::map<NodeId, double> opacities;
    void animate_position(NodeId element, qel_core::tree::ViewTransform target) override {
        transforms[element] = target;
    }
    void animate_opacity(NodeId element, double opacity) override { opacities[element] = opacity; }
};

std::shared_ptr<AppState> fresh_home_state() {
    return std::make_shared<AppState>(AppState{
        .route = qel_reactive::Signal<std::uint8_t>(kHomeRoute),
        .filter = qel_reactive::Signal<bool>(false),
        .count = qel_reactive::Signal<std::size_t>(1),
        .visibility = qel_reactive::Signal<std::array<double, kGameCount>>(visibility_targets(false, 1)),
    });
}

// The games whose tiles are mounted now.
std::set<GameKind> mounted_tiles() {
    std::set<GameKind> kinds;
    for (GameKind kind : kHomeOrder) {
        if (qel_core::tree::find_by_id("tile_" + id(kind))) kinds.insert(kind);
    }
    return kinds;
}

std::set<GameKind> tiles_the_rule_shows(std::size_t players, bool filter_on) {
    std::set<GameKind> kinds;
    for (GameKind kind : kHomeOrder) {
        if (game_visible_for_players(kind, players, filter_on)) kinds.insert(kind);
    }
    return kinds;
}

NodeId home_element(const std::string& element_id) {
    std::optional<NodeId> found = qel_core::tree::find_by_id(element_id);
    EXPECT_TRUE(found.has_value()) << element_id;
    return found.value_or(NodeId{});
}

// The scale and opacity the tile of `kind` shows: the last ones sent to the tile or an element
// around it; a tile that was sent none stands at full size and fully opaque.
struct TileLook {
    double scale = 1;
    double anchor_x = 0.5;
    double anchor_y = 0.5;
    double opacity = 1;
};

TileLook tile_look(HomeRecordingTree& tree, GameKind kind) {
    TileLook look;
    bool faded = false;
    for (std::optional<NodeId> at = qel_core::tree::find_by_id("tile_" + id(kind)); at; at = tree.at(*at).parent) {
        if (auto opacity = tree.opacities.find(*at); opacity != tree.opacities.end() && !faded) {
            look.opacity = opacity->second;
            faded = true;
        }
        if (auto transform = tree.transforms.find(*at); transform != tree.transforms.end()) {
            EXPECT_EQ(transform->second.sx, transform->second.sy);
            EXPECT_EQ(transform->second.tx, 0);
            EXPECT_EQ(transform->second.ty, 0);
            EXPECT_EQ(transform->second.rotation, 0);
            look.scale = transform->second.sx;
            look.anchor_x = transform->second.ax;
            look.anchor_y = transform->second.ay;
            return look;
        }
    }
    return look;
}

bool chip_selected(HomeRecordingTree& tree, std::size_t n) {
    return tree.at(home_element("home_players_" + std::to_string(n))).accessibility.selected == true;
}

TEST(QuindleHome, TheFilterBarShowsWhileTheFilterIsOnAndItsChipsChooseTheTiles) {
    // The counts below are those of the whole table of games; a build that leaves a package out
    // shows that game for one player alone.
    if (built_games().size() != kGameCount) GTEST_SKIP() << "a build without every game";
    qel_test::with_tree<HomeRecordingTree>([](HomeRecordingTree& tree, NodeId root) {
        auto state = fresh_home_state();
        qel_pieces::build(home_page(state, true), root);
        qel_reactive::flush_now();
        // At start: the 18 games that are not party games, and the settings button alone.
        EXPECT_EQ(mounted_tiles(), tiles_the_rule_shows(1, false));
        EXPECT_EQ(mounted_tiles().size(), 18u);
        EXPECT_TRUE(qel_core::tree::find_by_id("home_settings"));
        EXPECT_FALSE(qel_core::tree::find_by_id("home_player_filter"));

        state->filter.set(true);
        qel_reactive::flush_now();
        EXPECT_TRUE(qel_core::tree::find_by_id("home_player_filter"));
        EXPECT_TRUE(qel_core::tree::find_by_id("home_settings"));
        for (std::size_t n = 1; n <= 4; ++n) EXPECT_EQ(chip_selected(tree, n), n == 1) << n;
        // The six party games one player may play join at once, hidden and small, and grow in.
        EXPECT_EQ(mounted_tiles().size(), 24u);
        EXPECT_FALSE(mounted_tiles().contains(GameKind::charades));
        EXPECT_FALSE(mounted_tiles().contains(GameKind::impostor));
        TileLook joining = tile_look(tree, GameKind::moles);
        EXPECT_DOUBLE_EQ(joining.scale, 0.94);
        EXPECT_EQ(joining.anchor_x, 0.5);
        EXPECT_EQ(joining.anchor_y, 0.5);
        EXPECT_DOUBLE_EQ(tile_look(tree, kHomeOrder.front()).scale, 1.0);
        EXPECT_FALSE(step_tile_visibility(*state, 0.1));
        qel_reactive::flush_now();
        EXPECT_DOUBLE_EQ(tile_look(tree, GameKind::moles).scale, 0.94 + 0.06 * 0.5);
        EXPECT_DOUBLE_EQ(tile_look(tree, GameKind::moles).opacity, 0.5);
        EXPECT_TRUE(step_tile_visibility(*state, 0.1));
        qel_reactive::flush_now();
        EXPECT_DOUBLE_EQ(tile_look(tree, GameKind::moles).scale, 1.0);

        // Chip 3: the one- and two-player games fade out in place, then leave the grid.
        tree.dispatch(home_element("home_players_3"), qel_core::NativeEvent::tap(4, 4));
        qel_reactive::flush_now();
        EXPECT_EQ(state->count.get_untracked(), 3u);
        for (std::size_t n = 1; n <= 4; ++n) EXPECT_EQ(chip_selected(tree, n), n == 3) << n;
        EXPECT_EQ(mounted_tiles().size(), 26u);  // charades and impostor join; the rest still fade
        EXPECT_TRUE(step_tile_visibility(*state, 0.25));
        qel_reactive::flush_now();
        EXPECT_EQ(mounted_tiles(), tiles_the_rule_shows(3, true));
        EXPECT_TRUE(mounted_tiles().contains(GameKind::charades));
        EXPECT_TRUE(mounted_tiles().contains(GameKind::impostor));

        // Pressing the selected chip again writes the count again (its readers hear it) and
        // changes nothing visible.
        const NodeId charades_tile = home_element("tile_charades");
        auto count_reads = std::make_shared<int>(0);
        qel_reactive::create_render_effect([count_reads, count = state->count] {
            (void)count.get();
            ++*count_reads;
        });
        qel_reactive::flush_now();
        const int reads_before = *count_reads;
        tree.dispatch(home_element("home_players_3"), qel_core::NativeEvent::tap(4, 4));
        qel_reactive::flush_now();
        EXPECT_EQ(*count_reads, reads_before + 1);
        EXPECT_TRUE(step_tile_visibility(*state, 0.1));
        EXPECT_EQ(mounted_tiles(), tiles_the_rule_shows(3, true));
        EXPECT_EQ(home_element("tile_charades"), charades_tile);
        EXPECT_TRUE(chip_selected(tree, 3));

        // The keyboard: Enter or Space pressed selects; a release does nothing.
        using qel_core::event::KeyPhase;
        tree.dispatch(home_element("home_players_2"), qel_core::NativeEvent::key("Enter", 0, KeyPhase::Pressed));
        EXPECT_EQ(state->count.get_untracked(), 2u);
        tree.dispatch(home_element("home_players_4"), qel_core::NativeEvent::key(" ", 0, KeyPhase::Released));
        tree.dispatch(home_element("home_players_4"), qel_core::NativeEvent::key("a", 0, KeyPhase::Pressed));
        EXPECT_EQ(state->count.get_untracked(), 2u);
        tree.dispatch(home_element("home_players_4"), qel_core::NativeEvent::key(" ", 0, KeyPhase::Pressed));
        EXPECT_EQ(state->count.get_untracked(), 4u);
        qel_reactive::flush_now();
        EXPECT_TRUE(step_tile_visibility(*state, 0.25));
        qel_reactive::flush_now();
        EXPECT_EQ(mounted_tiles(), tiles_the_rule_shows(4, true));

        // Filter off: the bar leaves, the settings button stays.
        state->filter.set(false);
        qel_reactive::flush_now();
        EXPECT_FALSE(qel_core::tree::find_by_id("home_player_filter"));
        EXPECT_TRUE(qel_core::tree::find_by_id("home_settings"));
    });
}

TEST(QuindleHome, WithTheSettingsInTheWindowTheHeaderHoldsOnlyTheFilterBar) {
    qel_test::with_tree<HomeRecordingTree>([](HomeRecordingTree&, NodeId root) {
        auto state = fresh_home_state();
        qel_pieces::build(home_page(state, false), root);
        qel_reactive::flush_now();
        EXPECT_FALSE(qel_core::tree::find_by_id("home_settings"));
        EXPECT_FALSE(qel_core::tree::find_by_id("home_player_filter"));
        state->filter.set(true);
        qel_reactive::flush_now();
        EXPECT_TRUE(qel_core::tree::find_by_id("home_player_filter"));
        EXPECT_FALSE(qel_core::tree::find_by_id("home_settings"));
        EXPECT_EQ(mounted_tiles().size(), 24u);
    });
}

}  // namespace
}  // namespace quindle

namespace quindle {
namespace {

// What a caption's lines may not break inside: a word, a part of a hyphenated word up to its hyphen,
// or one ideograph; "Käsekästchen" is one run, so a narrow tile draws it smaller rather than as
// "Käsekästche-n".
TEST(QuindleHome, ACaptionBreaksBetweenWordsOnly) {
    struct Case {
        const char* text;
        const char* locale;
        std::vector<std::string> runs;
    };
    const Case cases[] = {
        {"Käsekästchen", "de", {"Käsekästchen"}},
        {"Dots and Boxes", "en", {"Dots", "and", "Boxes"}},
        {"Drei gewinnt", "de", {"Drei", "gewinnt"}},
        {"Tic-Tac-Toe", "de", {"Tic-", "Tac-", "Toe"}},
        {"数独", "zh-CN", {"数", "独"}},
        {"", "en", {}},
    };
    for (const Case& each : cases) EXPECT_EQ(caption_unbroken_runs(each.text, each.locale), each.runs) << each.text;
}

}  // namespace
}  // namespace quindle
