// The home screen's first frame: the grid built and laid out, then shown in a window of the
// program's size and painted there, every tile drawn, on the bound tree over GTK. Once with the
// games the program links and once with a stand-in in every place (the same count of tiles, each
// its title on its colour): what the linked games add to the first frame beyond what any tile
// costs. Needs a display; without one it measures nothing.

#include <gtk/gtk.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>

#include "qel_bound_tree/bound_tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/main_loop.hpp"
#include "qel_test/post_queue.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"
#include "qel_toolkit_gtk/widgets.hpp"
#include "quindle/app.hpp"

namespace {

namespace tree = qel_core::tree;

constexpr int kWidth = 720;
constexpr int kHeight = 780;

// A shown window of the program's size around the bound tree's root view, kept for the whole run.
struct HomeWindow {
    HomeWindow() {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quindle-home-bench";
        std::filesystem::create_directories(dir);
        setenv("QEL_PREFS_DIR", dir.c_str(), 1);
        setenv("QEL_APP_ID", "quindle-home-bench", 1);
        qel_localization::set_locale("en");
        // A caption too wide for its tile posts its smaller size to the main loop.
        (void)qel_test::PostQueue::get();
        root = qel::ObjectRef::retain(qel_toolkit_gtk::new_qel_fixed());
        tree::BoundTree::install(qel_toolkit_gtk::GtkToolkit{}, root, kWidth, kHeight);
        window = gtk_window_new();
        gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
        gtk_window_set_child(GTK_WINDOW(window), root.as<GtkWidget>());
        gtk_window_present(GTK_WINDOW(window));
        if (!qel_test::run_main_loop_until([&] { return gtk_widget_get_mapped(window); })) {
            std::fprintf(stderr, "home_bench: the window was not mapped\n");
            std::exit(1);
        }
        // The program builds its home before the window shows it: the root joins the window only
        // once the home is built.
        gtk_window_set_child(GTK_WINDOW(window), nullptr);
    }
    qel::ObjectRef root;
    GtkWidget* window = nullptr;
};

HomeWindow& home_window() {
    static HomeWindow* shown = new HomeWindow;
    return *shown;
}

quindle::AppStatePtr fresh_state() {
    return std::make_shared<const quindle::AppState>(quindle::AppState{
        .route = qel_reactive::Signal<std::uint8_t>(quindle::kHomeRoute),
        .filter = qel_reactive::Signal<bool>(false),
        .count = qel_reactive::Signal<std::size_t>(1),
        .visibility =
            qel_reactive::Signal<std::array<double, quindle::kGameCount>>(quindle::visibility_targets(false, 1)),
    });
}

// Runs the main loop until the window has painted a frame: its layout and its drawing, every
// canvas replaying its list onto its surface. False if no frame came.
bool paint(GtkWidget* window) {
    bool painted = false;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
    const gulong handler =
        g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](bool* flag) { *flag = true; }), &painted);
    gtk_widget_queue_draw(window);
    const bool ended = qel_test::run_main_loop_until([&] { return painted; });
    g_signal_handler_disconnect(clock, handler);
    return ended;
}

template <bool kStandIns>
void HomeFirstFrame(benchmark::State& state) {
    HomeWindow& shown = home_window();
    const qel_core::NodeId root = *tree::root_node();
    const quindle::GameEntries entries =
        kStandIns ? quindle::GameEntries(quindle::stand_in_entry) : quindle::GameEntries(quindle::game_entry);
    for (auto _ : state) {
        const qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
        const qel_core::NodeId page = qel_reactive::with_owner(
            owner, [&] { return qel_pieces::build(quindle::home_page(fresh_state(), false, entries), root); });
        qel_reactive::flush_now();
        tree::run_layout();
        qel_reactive::flush_now();
        // What the layout posted (a caption drawn smaller), and the layout it asks for.
        qel_test::PostQueue::get().run();
        qel_reactive::flush_now();
        tree::run_layout();
        qel_reactive::flush_now();
        gtk_window_set_child(GTK_WINDOW(shown.window), shown.root.as<GtkWidget>());
        if (!paint(shown.window)) {
            state.SkipWithError("no frame came");
            break;
        }
        state.PauseTiming();
        tree::remove_from_parent(page);
        qel_reactive::dispose_owner(owner);
        qel_reactive::flush_now();
        gtk_window_set_child(GTK_WINDOW(shown.window), nullptr);
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(HomeFirstFrame<false>)->Name("HomeFirstFrame/linked_games")->Unit(benchmark::kMillisecond);
BENCHMARK(HomeFirstFrame<true>)->Name("HomeFirstFrame/stand_ins")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Without the accessibility bus: what the bus costs depends on what listens to it, not on the
    // home screen.
    setenv("GTK_A11Y", "none", 0);
    if (!gtk_init_check()) return 0;  // no display: nothing to measure
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
