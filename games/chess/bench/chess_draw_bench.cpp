// One frame of the chess board as the screen draws it: 1280 × 800, all 32 pieces standing, both
// player strips with names, captured pieces and running clocks, and a capture sliding halfway. The
// outside figure: the draw-command build of one frame within 4 ms.

#include <benchmark/benchmark.h>

#include <memory>

#include "gamekit/bench/frame.hpp"
#include "chess/art.hpp"
#include "chess/view.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_reactive/reactive.hpp"

namespace {

void ChessBoardFrame(benchmark::State& state) {
    qel_localization::set_locale("en");
    qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
    std::shared_ptr<chess::View> view;
    qel_reactive::with_owner(owner, [&] {
        view = chess::make_view(chess::Game::fresh(2, chess::Pace::Blitz), chess::Overlay::Playing, true, false);
    });
    // A capture on the board's last move leaves 31 pieces standing plus the one shrinking away.
    chess::Game& game = view->game;
    for (const char* move : {"e2e4", "d7d5", "e4d5"}) game.play_text(move);
    game.captured[0] = {0};
    game.captured[1] = {0, 0, 1};
    chess::Anim slide;
    slide.captured_kind = std::uint8_t{0};
    slide.captured_square = 35;
    slide.from = 28;
    slide.to = 35;
    slide.kind = std::uint8_t{0};
    view->anim = slide;
    chess::PieceImages images;
    std::uint64_t id = 1;
    for (auto& side : images) {
        for (auto& image : side) {
            image = qel_core::image::Image(id++, {192, 192, 1, qel_spec::ImageFormat::Png, true});
        }
    }
    gamekit::bench::time_frame(state, [&](qel_pieces::canvas::Painter& painter, double width, double height) {
        chess::draw_board(*view, images, chess::kSlideSeconds / 2, painter, width, height);
    });
    qel_reactive::dispose_owner(owner);
}
BENCHMARK(ChessBoardFrame)->Apply(gamekit::bench::frame_sizes);

}  // namespace

BENCHMARK_MAIN();
