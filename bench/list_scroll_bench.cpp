// Frame cost of scrolling a 10,000-row list: each step moves the viewport by a few rows and runs
// the main loop until the frame that lays out and binds what came into view has ended. The time is
// the process's processor time: the wall time of a step is the frame clock's pace.

#include <gtk/gtk.h>

#include <benchmark/benchmark.h>

#include <memory>

#include "qel_toolkit_gtk/list_view.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_test/main_loop.hpp"

namespace {

void drain() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// Runs the main loop until the next frame of the widget's window has ended; false if none came.
bool run_next_frame(GtkWidget* widget) {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
    if (clock == nullptr) return false;
    bool painted = false;
    const gulong handler =
        g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](bool* flag) { *flag = true; }), &painted);
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_LAYOUT);
    const bool ended = qel_test::run_main_loop_until([&] { return painted; });
    g_signal_handler_disconnect(clock, handler);
    return ended;
}

void BM_ScrollTenThousandRows(benchmark::State& state) {
    if (!gtk_init_check()) {
        state.SkipWithError("no display");
        return;
    }
    std::size_t binds = 0;
    auto source = std::make_shared<qel_toolkit_gtk::ListSource>();
    source->row_count = [] { return std::uint64_t{10000}; };
    source->bind_row = [&binds](std::uint32_t, GtkWidget*) { ++binds; };
    source->cell_measure = std::make_shared<const std::function<double(GtkWidget*)>>([](GtkWidget*) { return 30.0; });
    qel_toolkit_gtk::ListProps props;
    props.row_height_mode = qel_toolkit_gtk::ListProps::RowHeight::Fixed;
    props.row_height = 30;
    auto list = qel::ObjectRef::retain(qel_toolkit_gtk::build_list(props, 1));
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 300, 600);
    gtk_window_set_child(GTK_WINDOW(window), list.as<GtkWidget>());
    gtk_window_present(GTK_WINDOW(window));
    qel_toolkit_gtk::set_list_model(list.as<GtkWidget>(), source);
    if (!qel_test::run_main_loop_until(
            [&] { return !qel_toolkit_gtk::list_bound_rows(list.as<GtkWidget>()).empty(); })) {
        state.SkipWithError("the list bound no rows");
        gtk_window_destroy(GTK_WINDOW(window));
        return;
    }
    binds = 0;
    GtkAdjustment* adjustment = gtk_scrolled_window_get_vadjustment(
        GTK_SCROLLED_WINDOW(qel_toolkit_gtk::list_scrolled_window(list.as<GtkWidget>())));
    double offset = 0;
    for (auto _ : state) {
        offset += 90;
        if (offset > gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_page_size(adjustment)) offset = 0;
        gtk_adjustment_set_value(adjustment, offset);
        if (!run_next_frame(list.as<GtkWidget>())) {
            state.SkipWithError("no frame came");
            break;
        }
    }
    state.counters["binds_per_step"] =
        benchmark::Counter(static_cast<double>(binds), benchmark::Counter::kAvgIterations);
    gtk_window_destroy(GTK_WINDOW(window));
    drain();
}
BENCHMARK(BM_ScrollTenThousandRows)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
