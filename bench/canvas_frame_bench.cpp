// A canvas's frame as the program makes it while a board is in play: a new list of commands lowered
// and stored, then the canvas's snapshot painted into its image and handed over as a texture, the
// texture of the frame before let go once the new one is made (as GTK drops the node it replaces).
// The board is an opaque field with a few dozen balls and rings, so that what is timed is mostly the
// frame's own cost around the replay: the list's storage and the canvas-sized image. Needs a display.

#include <gtk/gtk.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "qel/c_handle.hpp"
#include "qel_pieces/draw.hpp"
#include "qel_toolkit_gtk/canvas.hpp"
#include "qel_toolkit_gtk/widgets.hpp"
#include "qel_test/main_loop.hpp"

namespace {

namespace canvas = qel_pieces::canvas;
using Node = qel::CHandle<GskRenderNode, &gsk_render_node_unref>;

void drain() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

canvas::StrokeStyle line(double width) {
    canvas::StrokeStyle style;
    style.width = width;
    return style;
}

// The board `frame` frames into play: the field, its lines, balls rolling across it, and `cells`
// small squares over it (a board of many pieces: a long list).
canvas::DrawCommands board(int frame, double width, double height, int cells) {
    canvas::DrawCommands commands;
    commands.push_back(canvas::Fill{canvas::Shape::rect(0, 0, width, height), canvas::Rgba{0.1, 0.45, 0.2, 1}});
    commands.push_back(
        canvas::Stroke{canvas::Shape::rect(20, 20, width - 40, height - 40), line(4), canvas::Rgba{1, 1, 1, 0.8}});
    commands.push_back(canvas::Stroke{canvas::Shape::line(width / 2, 20, width / 2, height - 20), line(4),
                                      canvas::Rgba{1, 1, 1, 0.8}});
    for (int i = 0; i < 40; ++i) {
        const double t = frame * 0.02 + i * 0.7;
        const double x = width / 2 + std::cos(t) * width * 0.4 * ((i % 5) + 1) / 5;
        const double y = height / 2 + std::sin(t * 1.3) * height * 0.4 * ((i % 3) + 1) / 3;
        commands.push_back(
            canvas::Fill{canvas::Shape::ellipse(x - 18, y - 18, 36, 36), canvas::Rgba{0.9, 0.2 + 0.015 * i, 0.1, 1}});
        commands.push_back(
            canvas::Stroke{canvas::Shape::ellipse(x - 18, y - 18, 36, 36), line(2), canvas::Rgba{0, 0, 0, 0.6}});
    }
    for (int i = 0; i < cells; ++i) {
        const double x = 40 + (i * 7 + frame) % static_cast<int>(width - 80);
        const double y = 40 + (i * 13) % static_cast<int>(height - 80);
        commands.push_back(canvas::Fill{canvas::Shape::rect(x, y, 4, 4), canvas::Rgba{1, 1, 0.6, 1}});
    }
    return commands;
}

// One frame; apart, so that an instruction count can be taken of the frames alone.
[[gnu::noinline]] void timed_frame(GtkWidget* area, const canvas::DrawCommands& commands, Node& shown) {
    qel_toolkit_gtk::set_canvas_commands(area, commands);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    qel_toolkit_gtk::snapshot_canvas(area, snapshot);
    Node node(gtk_snapshot_free_to_node(snapshot));
    benchmark::DoNotOptimize(node.get());
    shown = std::move(node);
}

void BM_CanvasFrameInPlay(benchmark::State& state) {
    if (!gtk_init_check()) {
        state.SkipWithError("no display");
        return;
    }
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const int cells = static_cast<int>(state.range(2));
    GtkWidget* window = gtk_window_new();
    GtkWidget* area = qel_toolkit_gtk::new_qel_canvas(0x0000000900000001);
    gtk_widget_set_size_request(area, width, height);
    gtk_window_set_child(GTK_WINDOW(window), area);
    gtk_window_present(GTK_WINDOW(window));
    const bool laid_out = qel_test::run_main_loop_until([&] {
        return gtk_widget_get_mapped(area) && gtk_widget_get_width(area) >= width &&
               gtk_widget_get_height(area) >= height;
    });
    if (!laid_out) {
        state.SkipWithError("the canvas was not laid out at its size");
        gtk_window_destroy(GTK_WINDOW(window));
        return;
    }
    // The lists are made before the clock starts: the game's own drawing is not the canvas's cost.
    std::vector<canvas::DrawCommands> boards;
    for (int frame = 0; frame < 64; ++frame) boards.push_back(board(frame, width, height, cells));
    Node shown;
    std::size_t frame = 0;
    for (auto _ : state) timed_frame(area, boards[frame++ % boards.size()], shown);
    shown.reset();
    gtk_window_destroy(GTK_WINDOW(window));
    drain();
}
BENCHMARK(BM_CanvasFrameInPlay)
    ->ArgNames({"width", "height", "cells"})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 4000})
    ->Args({1280, 800, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
