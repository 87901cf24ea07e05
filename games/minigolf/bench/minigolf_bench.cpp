// Mini Golf: the computer's whole search on each shipped course (at most 8 ms on the slowest: it runs
// inside one frame) and on the largest course a match takes, one fixed step on the busiest, and the board's draw list at 1280 × 800 on a
// course with turning walls and wind (at most 4 ms). The course file is read from the assets
// (QEL_ASSET_ROOT=build/Resources/assets when run by hand).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "gamekit/bench/frame.hpp"
#include "minigolf/courses.hpp"
#include "minigolf/draw.hpp"
#include "minigolf/model.hpp"

namespace {

std::vector<minigolf::Course> shipped() {
    // The benchmark runs beside the built program's resources.
    return minigolf::load_courses();
}

// The computer to putt from the upper end on course `index`.
minigolf::Game computer_on(std::size_t index) {
    minigolf::Game game = minigolf::Game::create(1, 1, shipped());
    game.order[0] = index;
    game.turn = 1;
    game.ball = {0, 5};
    game.delay = 0;
    return game;
}

// The course with the most edges and posts.
minigolf::Game busiest() {
    std::vector<minigolf::Course> courses = shipped();
    std::size_t best = 0, most = 0;
    for (std::size_t i = 0; i < courses.size(); ++i) {
        std::size_t parts = courses[i].circles.size();
        for (const auto& walls : {courses[i].polygons, courses[i].rotating})
            for (const auto& wall : walls) parts += wall.size();
        if (parts > most) {
            most = parts;
            best = i;
        }
    }
    return computer_on(best);
}

void BM_ComputerSearch(benchmark::State& state) {
    const minigolf::Game game = computer_on(static_cast<std::size_t>(state.range(0)));
    if (game.course() == minigolf::Course{}) {
        state.SkipWithError("no course file: set QEL_ASSET_ROOT to the built assets");
        return;
    }
    for (auto _ : state) {
        minigolf::Vec2 pull = game.computer_pull();
        benchmark::DoNotOptimize(pull);
    }
}
BENCHMARK(BM_ComputerSearch)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

// The search on the largest course a match takes: every point the size bound allows in turning
// walls across the surface, and every post in a ring closing the hole, so that no putt sinks and
// all 196 roll out. A stored course beyond the bound is refused.
void BM_ComputerSearchAtTheSizeBound(benchmark::State& state) {
    minigolf::Course course;
    for (std::size_t i = 0; i < minigolf::kMostCoursePoints / 4; ++i) {
        double x = i % 2 == 0 ? -1.6 : 1.0;
        double y = -6 + 0.75 * static_cast<double>(i);
        course.rotating.push_back({{x, y}, {x + 0.6, y}, {x + 0.6, y + 0.15}, {x, y + 0.15}});
    }
    for (std::size_t i = 0; i < minigolf::kMostCoursePosts; ++i) {
        double angle = 2 * M_PI * static_cast<double>(i) / minigolf::kMostCoursePosts;
        course.circles.push_back({{1.2 * std::cos(angle), -5 + 1.2 * std::sin(angle)}, 0.25});
    }
    minigolf::Game game = minigolf::Game::create(1, 1, std::vector<minigolf::Course>(minigolf::kCourses, course));
    game.turn = 1;
    game.ball = {0, 5};
    game.delay = 0;
    if (!game.is_valid()) {
        state.SkipWithError("the course lies beyond the size bound");
        return;
    }
    for (auto _ : state) {
        minigolf::Vec2 pull = game.computer_pull();
        benchmark::DoNotOptimize(pull);
    }
}
BENCHMARK(BM_ComputerSearchAtTheSizeBound)->Unit(benchmark::kMillisecond);

void BM_FixedStep(benchmark::State& state) {
    minigolf::Game start = busiest();
    start.shoot(1.2, -4.3);
    minigolf::Game game = start;
    std::vector<minigolf::Feedback> events;
    int steps = 0;
    for (auto _ : state) {
        if (!game.moving || ++steps == 200) {
            state.PauseTiming();
            game = start;
            steps = 0;
            state.ResumeTiming();
        }
        game.step(events, minigolf::kStep);
        events.clear();
        benchmark::DoNotOptimize(game.ball);
    }
}
BENCHMARK(BM_FixedStep)->Unit(benchmark::kNanosecond);

void BM_DrawBoard(benchmark::State& state) {
    minigolf::Game game = busiest();
    std::vector<minigolf::Course> courses = shipped();
    // A course that turns and blows at once: the turning walls of one with the wind of another.
    minigolf::Course both;
    for (const auto& course : courses) {
        both.polygons.insert(both.polygons.end(), course.polygons.begin(), course.polygons.end());
        both.rotating.insert(both.rotating.end(), course.rotating.begin(), course.rotating.end());
        both.wind.insert(both.wind.end(), course.wind.begin(), course.wind.end());
        both.circles.insert(both.circles.end(), course.circles.begin(), course.circles.end());
    }
    game.courses[game.order[0]] = both;
    game.elapsed = 3.2;
    game.trail.assign(16, game.ball);
    game.drag = minigolf::Vec2{0.4, 7};
    gamekit::bench::time_frame(state, [&](qel_pieces::canvas::Painter& painter, double width, double height) {
        minigolf::draw_board(painter, game, width, height);
    });
}
BENCHMARK(BM_DrawBoard)->Apply(gamekit::bench::frame_sizes);

}  // namespace

BENCHMARK_MAIN();
