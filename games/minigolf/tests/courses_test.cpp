// The course file: its forms and its failures, the nine courses every match gets, and the shipped
// courses held to what the physics needs of them.

#include "minigolf/courses.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "fixture.hpp"
#include "minigolf/shipped_assets.hpp"

namespace minigolf {
namespace {

std::string shipped_text() {
    std::ifstream file(std::string(QUINDLE_SHIPPED_ASSETS) + "/" + std::string(kCourseAsset));
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<Course> shipped() {
    std::optional<std::vector<Course>> courses = read_courses(shipped_text());
    EXPECT_TRUE(courses) << "the shipped course file reads";
    return courses.value_or(std::vector<Course>{});
}

const std::string kEmptyCourse = R"({"polygons":[],"circles":[],"wind":[],"rotating":[]})";

TEST(MiniGolfCourseFile, FormsThatRead) {
    auto one = read_courses(
        R"( [ {"rotating": [], "name": {"any": [1, "x"]}, "wind": [[[0,0],[1,0],[0,1]]],
               "circles": [{"r": 0.5, "p": [1, -2]}, [[3, 4], 0.25]], "polygons": [[[2, 2.5]]]},
              [[], [], [], []] ] )");
    ASSERT_TRUE(one);
    ASSERT_EQ(one->size(), 2u);
    const Course& first = (*one)[0];
    EXPECT_EQ(first.polygons, (std::vector<Outline>{{{2.0, 2.5}}})) << "integers read as doubles";
    EXPECT_EQ(first.circles, (std::vector<Circle>{{{1, -2}, 0.5}, {{3, 4}, 0.25}}));
    EXPECT_EQ(first.wind.size(), 1u);
    EXPECT_EQ((*one)[1], Course{}) << "four empty arrays: an empty course";
    // Written back compactly, members in order, the unknown one gone.
    EXPECT_EQ(qel_json::write(first),
              R"({"polygons":[[[2.0,2.5]]],"circles":[{"p":[1.0,-2.0],"r":0.5},{"p":[3.0,4.0],"r":0.25}],)"
              R"("wind":[[[0.0,0.0],[1.0,0.0],[0.0,1.0]]],"rotating":[]})");
    EXPECT_EQ(read_courses("[]"), std::vector<Course>{});
}

TEST(MiniGolfCourseFile, AnyFaultRejectsTheWholeFile) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"not an array", "{}"},
        {"a member missing", R"([{"polygons":[],"circles":[],"wind":[]}])"},
        {"a member twice", R"([{"polygons":[],"circles":[],"wind":[],"rotating":[],"wind":[]}])"},
        {"three numbers in a point", R"([{"polygons":[[[1,2,3]]],"circles":[],"wind":[],"rotating":[]}])"},
        {"a string for a number", R"([{"polygons":[[["1",2]]],"circles":[],"wind":[],"rotating":[]}])"},
        {"a post without a radius", R"([{"polygons":[],"circles":[{"p":[0,0]}],"wind":[],"rotating":[]}])"},
        {"a course of three", "[[[], [], []]]"},
        {"text after it", "[]x"},
        {"a trailing comma", "[" + kEmptyCourse + ",]"},
        {"a comment", "[] // none"},
        {"a byte-order mark", "\xEF\xBB\xBF[]"},
        {"far away", R"([{"polygons":[[[10000,0]]],"circles":[],"wind":[],"rotating":[]}])"},
        {"a negative radius", R"([{"polygons":[],"circles":[{"p":[0,0],"r":-0.1}],"wind":[],"rotating":[]}])"},
        {"beyond a double", R"([{"polygons":[[[1e400,0]]],"circles":[],"wind":[],"rotating":[]}])"},
        {"good then bad", "[" + kEmptyCourse + R"(, {"polygons":[],"circles":[],"wind":[],"rotating":[[[0]]]}])"},
        {"more points than a course holds",
         [] {
             Course big{.rotating = std::vector<Outline>(kMostCoursePoints / 4 + 1, testing::box(-1, -1, 1, 1))};
             return "[" + qel_json::write(big).value() + "]";
         }()},
        {"more posts than a course holds",
         [] {
             Course posts{.circles = std::vector<Circle>(kMostCoursePosts + 1, Circle{{0, 0}, 0.1})};
             return "[" + qel_json::write(posts).value() + "]";
         }()},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(read_courses(c.text)) << c.name;
        EXPECT_EQ(courses_from(c.text), std::vector<Course>(kCourses)) << c.name << ": the fallback";
    }
}

TEST(MiniGolfCourseFile, EveryMatchGetsNineCourses) {
    Course walled{.polygons = {{{1, 1}, {2, 1}, {2, 2}}}};
    std::string eight = "[";
    for (int i = 0; i < 8; ++i) eight += std::string(i ? "," : "") + qel_json::write(walled).value();
    eight += "]";
    std::vector<Course> padded = courses_from(eight);
    ASSERT_EQ(padded.size(), kCourses);
    EXPECT_EQ(padded[7], walled);
    EXPECT_EQ(padded[8], Course{});

    std::string eleven = "[";
    for (int i = 0; i < 11; ++i)
        eleven += std::string(i ? "," : "") + (i == 8 ? qel_json::write(walled).value() : kEmptyCourse);
    eleven += "]";
    std::vector<Course> cut = courses_from(eleven);
    ASSERT_EQ(cut.size(), kCourses);
    EXPECT_EQ(cut[8], walled);

    EXPECT_EQ(courses_from(std::nullopt), std::vector<Course>(kCourses)) << "no file";
    EXPECT_EQ(courses_from(""), std::vector<Course>(kCourses)) << "an empty file";
    EXPECT_EQ(courses_from("[]"), std::vector<Course>(kCourses)) << "an empty list, padded";
}

TEST(MiniGolfShippedCourses, NineCoursesOfEveryKind) {
    std::vector<Course> courses = shipped();
    ASSERT_EQ(courses.size(), kCourses);
    EXPECT_TRUE(courses[0].wind.empty() && courses[0].rotating.empty()) << "a gentle opener";
    int windy = 0, turning = 0, posts = 0, walls = 0;
    for (const Course& course : courses) {
        windy += course.wind.empty() ? 0 : 1;
        turning += course.rotating.empty() ? 0 : 1;
        posts += course.circles.empty() ? 0 : 1;
        walls += course.polygons.empty() ? 0 : 1;
    }
    EXPECT_EQ(windy, 2);
    EXPECT_EQ(turning, 2);
    EXPECT_GT(posts, 2);
    EXPECT_GT(walls, 2);
    EXPECT_EQ(std::vector<std::string_view>(kShippedData.begin(), kShippedData.end()),
              std::vector<std::string_view>{kCourseAsset});
}

double distance_to_segment(Vec2 p, Point a, Point b) {
    double abx = b.x - a.x, aby = b.y - a.y;
    double t = std::clamp(((p.x - a.x) * abx + (p.y - a.y) * aby) / std::max(abx * abx + aby * aby, 1e-9), 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * abx), p.y - (a.y + t * aby));
}

// Both ends, where one player's ball starts and another's hole lies, have room around them at every
// angle of the turning walls: a ball set down there touches nothing, and one rolling in drops.
TEST(MiniGolfShippedCourses, TheStartsAndHolesAreClear) {
    std::vector<Course> courses = shipped();
    ASSERT_EQ(courses.size(), kCourses);
    for (std::size_t index = 0; index < kCourses; ++index) {
        Game game = testing::on_course(courses[index]);
        for (int step = 0; step < 64; ++step) {
            game.elapsed = step * 2 * M_PI / kTurnRate / 64;
            for (Vec2 end : {Vec2{0, 5}, Vec2{0, -5}}) {
                for (const Outline& wall : game.walls()) {
                    for (std::size_t i = 0; i < wall.size(); ++i) {
                        EXPECT_GT(distance_to_segment(end, wall[i], wall[(i + 1) % wall.size()]), 1.0)
                            << "course " << index << " at " << end.y;
                    }
                }
                for (const Circle& post : courses[index].circles) {
                    EXPECT_GT(std::hypot(end.x - post.p.x, end.y - post.p.y) - post.r, 1.0)
                        << "course " << index << " at " << end.y;
                }
            }
        }
    }
}

// Whether the segment from a to b crosses the segment from c to d.
bool crosses(Vec2 a, Vec2 b, Point c, Point d) {
    auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
        return (qx - px) * (ry - py) - (qy - py) * (rx - px);
    };
    double d1 = side(c.x, c.y, d.x, d.y, a.x, a.y);
    double d2 = side(c.x, c.y, d.x, d.y, b.x, b.y);
    double d3 = side(a.x, a.y, b.x, b.y, c.x, c.y);
    double d4 = side(a.x, a.y, b.x, b.y, d.x, d.y);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0;
}

// Where a step left the ball on the wrong side of something solid, or "".
std::string through_something(const Game& game, Vec2 before) {
    for (const Outline& wall : game.walls()) {
        if (wall.size() >= 3 && contains(wall, game.ball.x, game.ball.y)) return "inside a wall";
        for (std::size_t i = 0; i < wall.size() && wall.size() >= 2; ++i) {
            if (crosses(before, game.ball, wall[i], wall[(i + 1) % wall.size()])) return "across a wall's edge";
        }
    }
    for (const Circle& post : game.course().circles) {
        if (std::hypot(game.ball.x - post.p.x, game.ball.y - post.p.y) < post.r) return "inside a post";
    }
    return "";
}

// The fastest putt in every direction from both starts never passes through a wall or a post,
// the wind's pull included, with the turning walls turning step by step as they do in play.
TEST(MiniGolfShippedCourses, NoBallTunnelsThroughAWallOrPost) {
    std::vector<Course> courses = shipped();
    ASSERT_EQ(courses.size(), kCourses);
    for (std::size_t index = 0; index < kCourses; ++index) {
        for (std::uint64_t start_turn : {0u, 1u}) {
            for (int degrees = 0; degrees < 360; degrees += 5) {
                Game game = testing::on_course(courses[index], 2);
                game.turn = start_turn;
                game.ball = {0, -game.hole()};
                double angle = degrees * M_PI / 180;
                ASSERT_TRUE(game.shoot(7 * std::cos(angle), 7 * std::sin(angle)));
                std::vector<Feedback> events;
                for (int frame = 0; frame < 800 && game.moving; ++frame) {
                    for (int k = 0; k < 4 && game.moving; ++k) {
                        Vec2 before = game.ball;
                        game.elapsed += kStep;
                        game.step(events, kStep);
                        // A shot that ended put the ball at the next start.
                        if (game.sinking() || !game.moving) break;
                        std::string fault = through_something(game, before);
                        ASSERT_EQ(fault, "") << "course " << index << " from turn " << start_turn << " at " << degrees
                                             << " degrees, speed " << game.velocity.length();
                    }
                }
            }
        }
    }
}

// How a putt went, as far as the frames cannot change it: every bounce's speed in order, how long it
// rolled, and whether and where it dropped.
struct PuttEnd {
    std::vector<double> bounces;
    double rolled = 0;
    std::array<std::uint32_t, 4> scores{};
    bool dropped = false;
    Vec2 at;
    friend bool operator==(const PuttEnd&, const PuttEnd&) = default;
};

PuttEnd putt_at(const Course& course, std::uint64_t turn, double degrees, double pull, double fps) {
    Game game = testing::on_course(course, 2);
    game.turn = turn;
    game.ball = {0, -game.hole()};
    game.elapsed = 0.37;
    EXPECT_TRUE(game.shoot(pull * std::cos(degrees * M_PI / 180), pull * std::sin(degrees * M_PI / 180)));
    PuttEnd end;
    for (int frame = 0; frame < 20 * fps && game.moving; ++frame) {
        for (const Feedback& f : game.tick(1 / fps)) {
            if (f.kind == kBounce) end.bounces.push_back(f.value);
        }
    }
    end.rolled = game.shot_age;
    end.scores = game.scores.values;
    end.dropped = game.sinking();
    if (end.dropped) end.at = game.ball;
    return end;
}

// The turning walls turn with the ball's fixed steps, so a putt among them ends the same whatever the
// display's refresh rate.
TEST(MiniGolfShippedCourses, APuttAmongTurningWallsEndsTheSameAtAnyFrameRate) {
    std::vector<Course> courses = shipped();
    ASSERT_EQ(courses.size(), kCourses);
    int compared = 0;
    for (std::size_t index = 0; index < kCourses; ++index) {
        if (courses[index].rotating.empty()) continue;
        for (std::uint64_t turn : {0u, 1u}) {
            for (double degrees = 3; degrees < 360; degrees += 17) {
                for (double pull : {2.0, 4.5}) {
                    const PuttEnd at60 = putt_at(courses[index], turn, degrees, pull, 60);
                    EXPECT_EQ(putt_at(courses[index], turn, degrees, pull, 30), at60)
                        << "course " << index << " turn " << turn << " at " << degrees << " degrees, pull " << pull;
                    EXPECT_EQ(putt_at(courses[index], turn, degrees, pull, 144), at60)
                        << "course " << index << " turn " << turn << " at " << degrees << " degrees, pull " << pull;
                    ++compared;
                }
            }
        }
    }
    // The shipped courses 4 and 7 have turning walls.
    EXPECT_EQ(compared, 2 * 2 * 21 * 2);
}

// A putt of the computer's candidates from `turn`'s end that sinks, searched as the computer does
// (the lower end's candidates are the upper end's mirrored).
bool sinkable_from(const Course& course, std::uint64_t turn) {
    for (int g = -24; g <= 24; ++g) {
        for (double power : {1.5, 2.5, 3.5, 4.5}) {
            Game game = testing::on_course(course, 2);
            game.turn = turn;
            game.ball = {0, -game.hole()};
            double sign = game.hole() < 0 ? -1 : 1;
            if (!game.shoot(power * std::sin(g * 0.055), sign * power * std::cos(g * 0.055))) continue;
            std::vector<Feedback> events;
            for (int k = 0; k < 900 && game.moving; ++k) game.step(events, 1.0 / 120);
            if (game.sinking()) return true;
        }
    }
    return false;
}

TEST(MiniGolfShippedCourses, TheComputerFindsAPuttThatSinksAndSoDoesTheOtherEnd) {
    std::vector<Course> courses = shipped();
    ASSERT_EQ(courses.size(), kCourses);
    for (std::size_t index = 0; index < kCourses; ++index) {
        Game game = Game::create(1, 1, courses);
        game.order[0] = index;
        game.turn = 1;
        game.ball = {0, 5};
        game.delay = 0;
        Vec2 pull = game.computer_pull();
        Game trial = game;
        trial.humans = 2;
        ASSERT_TRUE(trial.shoot(pull.x, pull.y));
        std::vector<Feedback> events;
        for (int k = 0; k < 900 && trial.moving; ++k) trial.step(events, 1.0 / 120);
        EXPECT_TRUE(trial.sinking()) << "course " << index << ": the computer's putt does not sink";
        EXPECT_TRUE(sinkable_from(courses[index], 0)) << "course " << index << " from the lower end";
        EXPECT_TRUE(sinkable_from(courses[index], 1)) << "course " << index << " from the upper end";
    }
}

}  // namespace
}  // namespace minigolf
