// Home tiles whose caption is one long word, laid out and painted by GTK: real text does not scale
// in proportion, which a recording tree's measurement cannot show. The grid settles, every caption
// stays inside its tile, and the window paints.

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "qel/gobject_ref.hpp"
#include "qel/testing/scoped_env.hpp"
#include "qel/testing/temp_dir.hpp"
#include "qel_bound_tree/bound_tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/main_loop.hpp"
#include "qel_test/post_queue.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"
#include "qel_toolkit_gtk/widgets.hpp"
#include "quindle/app.hpp"

namespace quindle {
namespace {

constexpr qel_localization::CatalogEntry kLongWords[] = {
    {"en", "short_word = fortyeighttwenty\nlong_word = Donaudampfschifffahrtsgesellschaftskapitän\n"},
};
constinit const qel_localization::Catalog kLongWordTitles{"home_caption_test", "en", kLongWords};

// How a label draws its text: in how many lines, and whether the widest fits the label.
struct Drawn {
    int lines = 0;
    bool inside = false;
};

// Every label under `widget` by its text.
void collect_labels(GtkWidget* widget, std::map<std::string, Drawn>& labels) {
    if (GTK_IS_LABEL(widget)) {
        PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(widget));
        PangoRectangle ink;
        PangoRectangle logical;
        pango_layout_get_pixel_extents(layout, &ink, &logical);
        labels[qel_localization::without_isolation_marks(gtk_label_get_text(GTK_LABEL(widget)))] =
            Drawn{pango_layout_get_line_count(layout), logical.width <= gtk_widget_get_width(widget)};
    }
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
        collect_labels(child, labels);
}

TEST(HomeCaptions, AOneWordCaptionTooWideForItsTileSettlesInsideItAndTheGridPaints) {
    qel::testing::TempDir prefs;
    qel::testing::ScopedEnv env;
    env.set("QEL_PREFS_DIR", prefs.path().string());
    ASSERT_TRUE(gtk_init_check());
    qel_localization::set_locale("en");
    qel_test::PostQueue& posted = qel_test::PostQueue::get();
    qel::ObjectRef root = qel::ObjectRef::retain(qel_toolkit_gtk::new_qel_fixed());
    qel_core::tree::BoundTree::install(qel_toolkit_gtk::GtkToolkit{}, root, 720, 780);

    // A word a little too wide for the tile (drawn smaller, on one line), and one too wide even at
    // the smallest size (it wraps between letters); every other tile is a stand-in.
    struct LongWord {
        std::string key;
        std::string text;
        int lines;
    };
    const std::map<GameKind, LongWord> long_words{
        {kHomeOrder[0], {"short_word", "fortyeighttwenty", 1}},
        {kHomeOrder[1], {"long_word", "Donaudampfschifffahrtsgesellschaftskapitän", 2}},
    };
    const GameEntries entries = [&long_words](GameKind kind) {
        GameEntry entry = stand_in_entry(kind);
        if (auto word = long_words.find(kind); word != long_words.end()) {
            entry.title = [key = word->second.key] { return qel_localization_ui::localized(kLongWordTitles, key); };
        }
        return entry;
    };
    auto state = std::make_shared<const AppState>(AppState{
        .route = qel_reactive::Signal<std::uint8_t>(kHomeRoute),
        .filter = qel_reactive::Signal<bool>(false),
        .count = qel_reactive::Signal<std::size_t>(1),
        .visibility = qel_reactive::Signal<std::array<double, kGameCount>>(visibility_targets(false, 1)),
    });
    qel_pieces::build(home_page(state, false, entries), *qel_core::tree::root_node());

    // Each round lays the grid out and runs the smaller sizes it posted; a grid that settles stops
    // posting after a few.
    int rounds = 0;
    bool settled = false;
    for (; rounds < 40 && !settled; ++rounds) {
        qel_reactive::flush_now();
        qel_core::tree::run_layout();
        qel_reactive::flush_now();
        {
            std::lock_guard lock(posted.mutex);
            settled = posted.tasks.empty();
        }
        posted.run();
    }
    EXPECT_TRUE(settled) << "still posting after " << rounds << " layouts";

    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 720, 780);
    gtk_window_set_child(GTK_WINDOW(window), root.as<GtkWidget>());
    gtk_window_present(GTK_WINDOW(window));
    ASSERT_TRUE(qel_test::wait_until("the window mapped", [&] { return gtk_widget_get_mapped(window); }));
    gtk_widget_queue_draw(window);
    ASSERT_TRUE(qel_test::wait_for_frame(window));

    std::map<std::string, Drawn> labels;
    collect_labels(root.as<GtkWidget>(), labels);
    for (const auto& [kind, word] : long_words) {
        ASSERT_TRUE(labels.contains(word.text)) << word.text;
        EXPECT_EQ(labels[word.text].lines, word.lines) << word.text;
        EXPECT_TRUE(labels[word.text].inside) << word.text;
    }
    gtk_window_destroy(GTK_WINDOW(window));
    qel_core::tree::install(nullptr);
}

}  // namespace
}  // namespace quindle
