// The snakes' sprites on the arena.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "snakes/draw.hpp"

namespace snakes::art {

namespace canvas = qel_pieces::canvas;

namespace {

constexpr double kHeadWidth = 35;
constexpr double kBodyWidth = 23;
// A segment a point shows, half its side: thin at the tail's tip, full from nine points on.
constexpr double kTipHalfSide = 5.5;
constexpr double kFullHalfSide = 11.5;
// How far beyond the arena's edges a piece's point may lie and it is still drawn, in units: a
// segment's where the scale is not known.
constexpr double kBodyMargin = 15;
constexpr double kHeadMargin = 20;

// Of a trail's points, about one in this many ends a run: a stretch of the trail drawn as a layer
// of its own, which the canvas keeps as long as the stretch stays. Short runs keep what changes at
// the trail's two ends small: the run at the head gains a point and the one at the tail loses one
// with every lay, and each is painted anew then.
constexpr std::uint64_t kRunLength = 32;
// Of the points that end runs, about one in this many also ends a middle: the runs joined between
// the trail's ends make layers of this many or so each (see `draw_copy`), so a run joining or
// leaving at an end paints one such layer anew from its sprites rather than the whole trail's;
// more, smaller middles would cost more each frame, as their pictures overlap, and larger ones
// more in each frame that paints one anew.
constexpr std::uint64_t kRunsPerMiddle = 16;
// The points nearer the tail's tip than this taper, so they change as the tail drops.
constexpr std::size_t kTaperedPoints = 8;

bool within(double x, double y, double margin) {
    return x >= -margin && x <= kArenaWidth + margin && y >= -margin && y <= kArenaHeight + margin;
}

// What picks the points that end a run. It depends on the point alone, not on its place in the
// trail, so the runs stay where they are while points are laid at the head and dropped at the tail:
// only the runs at the two ends change, and every other run, drawing every second point from its
// own first (see `Trail`), stays as it is.
std::uint64_t point_hash(Vec2 point) {
    std::uint64_t x = std::bit_cast<std::uint64_t>(point.x);
    std::uint64_t y = std::bit_cast<std::uint64_t>(point.y);
    std::uint64_t h = x * 0x9E3779B97F4A7C15ull ^ (y + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return h;
}

struct Box {
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    void add(Vec2 p) {
        left = std::min(left, p.x), top = std::min(top, p.y);
        right = std::max(right, p.x), bottom = std::max(bottom, p.y);
    }
};

// The drawn points of one run, indices into the trail from the tail toward the head.
struct Run {
    std::size_t first = 0;     // the index of its point nearest the tail
    std::size_t last = 0;      // and nearest the head (not above `first`)
    std::size_t parity = 0;    // its drawn points are those whose index has this parity
    Box box;                   // of its drawn points
    bool joined = false;       // between the trail's two ends, where a run stays as it is
    bool ends_middle = false;  // the trail crosses the arena's edge after it, or a picked point ends it
};

// Where a full segment is drawn: its square moved to the nearest quarter of a canvas pixel, and its
// side too, so that the canvas finds every segment of a colour at one of a few places within a
// pixel and lays each from the pixels sampled for that place (a move of an eighth of a pixel at
// most, which no one sees). `origin` is the canvas pixel under the arena's origin and `scale` the
// canvas pixels to a unit; without a usable scale the squares stay as they are.
class Grid {
public:
    Grid(Vec2 origin, double scale) : origin_(origin), scale_(scale) {
        if (std::isfinite(scale) && scale > 0 && std::isfinite(origin.x) && std::isfinite(origin.y)) {
            per_unit_ = 1 / scale;
            side_ = quarter(2 * kFullHalfSide * scale) * per_unit_;
        }
    }

    canvas::Rect square(Vec2 centre) const {
        constexpr double h = kFullHalfSide;
        if (!(side_ > 0)) return canvas::Rect{centre.x - h, centre.y - h, 2 * h, 2 * h};
        const double left = quarter(origin_.x + scale_ * (centre.x - h));
        const double top = quarter(origin_.y + scale_ * (centre.y - h));
        return canvas::Rect{(left - origin_.x) * per_unit_, (top - origin_.y) * per_unit_, side_, side_};
    }

    // How far a square's edge may lie beyond the segment's own, in units.
    double slack() const { return side_ > 0 ? 0.25 / scale_ : 0; }

    // How far beyond the arena's edges a segment's point may lie and its square still reach within
    // a pixel of them, in units. The arena is drawn through a clip whose edges lie on the nearest
    // whole pixels, at most half a pixel beyond its own: a square wholly further off shows nothing,
    // and near the edges, where every point shows again in the copy across, it would be a sprite
    // laid (and a layer made larger) for no pixel of the picture. Never beyond the margin kept
    // where the scale is not known.
    double margin() const {
        return side_ > 0 ? std::min(kBodyMargin, kFullHalfSide + slack() + per_unit_) : kBodyMargin;
    }

private:
    // The nearest quarter, halves up: a sprite's edge lies well within the range a cast holds, and a
    // cast costs less than a call into libm for each of thousands of segments.
    static double quarter(double v) {
        const double t = v * 4 + 0.5;
        if (!(std::fabs(t) < 1e15)) return v;
        auto whole = static_cast<std::int64_t>(t);
        if (static_cast<double>(whole) > t) --whole;
        return static_cast<double>(whole) / 4;
    }

    Vec2 origin_;
    double scale_ = 0;
    double per_unit_ = 0;  // units to a canvas pixel
    double side_ = 0;
};

class Trail {
public:
    Trail(const Rider& rider, const qel_core::image::Image& body) : body_(rider.body), image_(body) {
        const std::size_t points = body_.size();
        // The tip's drawn points are those an even number of points from it, and so are those of
        // the run at the tail, so that the taper runs on into the full segments evenly.
        parity_ = (points - 1) % 2;
        const std::size_t tapered = std::min(points, kTaperedPoints);
        taper_end_ = points - tapered;
        if (taper_end_ == 0) return;
        // Where the trail crosses an edge, its next point lies across the arena: a run spanning
        // the two would be a layer as large as the arena for a few segments at either side. The
        // crossing ends a run as a picked point does, and as a pair of points it stays while both
        // do, so the runs around it stay too.
        auto crosses_after = [this](std::size_t j) {
            return j > 0 && (std::fabs(body_[j].x - body_[j - 1].x) > kArenaWidth / 2 ||
                             std::fabs(body_[j].y - body_[j - 1].y) > kArenaHeight / 2);
        };
        // The runs from the tail toward the head. The first loses points as the tail drops and the
        // last gains them at the head; every run between stays as it is, and is joined to its
        // neighbours (see `draw_copy`). Each run after the first draws every second point from its
        // own first, a point that stays while the run does, so that a joined run has one form for
        // as long as it lasts, and the run at the head keeps its form as points are laid beyond
        // it. As each run's first point is drawn, drawn points lie at most two apart where runs
        // meet as well, and one apart where the run before ends on a drawn point.
        Run run{taper_end_ - 1, taper_end_ - 1, parity_, {}};
        bool first = true;
        for (std::size_t left = taper_end_; left > 0; --left) {
            const std::size_t j = left - 1;
            if (j % 2 == run.parity) run.box.add(body_[j]);
            run.last = j;
            const bool crosses = crosses_after(j);
            const std::uint64_t h = point_hash(body_[j]);
            if (j == 0 || crosses || h % kRunLength == 0) {
                run.ends_middle = crosses || h % (kRunLength * kRunsPerMiddle) == 0;
                run.joined = !first && j != 0;
                runs_.push_back(run);
                first = false;
                const std::size_t next = j == 0 ? 0 : j - 1;
                run = Run{next, next, next % 2, {}};
            }
        }
    }

    void draw_copy(canvas::Painter& painter, double dx, double dy, bool runs_as_layers, const Grid& grid) const {
        const std::size_t points = body_.size();
        const double margin = grid.margin();
        // The tip's tapered points first, each as it is.
        for (std::size_t left = points; left > taper_end_; --left) {
            const std::size_t j = left - 1;
            if (j % 2 != parity_) continue;
            const Vec2 q{body_[j].x + dx, body_[j].y + dy};
            if (!within(q.x, q.y, margin)) continue;
            const double from_tip = static_cast<double>(points - j);
            const double h = std::max(kTipHalfSide, kFullHalfSide * std::min(1.0, from_tip / 9));
            canvas::draw_image(painter, image_, canvas::Rect{q.x - h, q.y - h, 2 * h, 2 * h});
        }
        // Then each run toward the head: a layer of the points of this copy within their bounds.
        // Joined runs one after another, up to where the trail crosses an edge or a middle's picked
        // point, are one layer of their sprites: the still middle of the trail is then a few
        // pictures, one painted anew only when a run joins or leaves it. Its runs are no layers of
        // their own: a window resized paints every picture anew, and pictures of the runs as well
        // as of the middles would add half again to the pixels that frame paints and double the
        // memory it takes, for a middle painted anew from its runs' pictures rather than sprites.
        // Each layer is lasting: a joined run stays as it is for as long as its points do, so its
        // picture is painted the first time it is met rather than drawn in place first and painted
        // the next frame as well.
        // A layer holds its segments as the grid moves them.
        const double h = kFullHalfSide + grid.slack();
        struct Shown {
            const Run* run;
            Box box;
            bool whole;
            std::size_t middle;  // the middle it is part of, or none
        };
        constexpr std::size_t kNone = static_cast<std::size_t>(-1);
        struct Middle {
            Box box;
            std::size_t runs = 0;
        };
        std::vector<Shown> shown_runs;
        shown_runs.reserve(runs_.size());
        std::vector<Middle> middles;
        bool middle_open = false;
        for (const Run& run : runs_) {
            const Box box{run.box.left + dx, run.box.top + dy, run.box.right + dx, run.box.bottom + dy};
            // A run this copy does not show ends the middle before it: the runs after it lie
            // beyond it, maybe across the arena.
            if (box.right < -margin || box.left > kArenaWidth + margin || box.bottom < -margin ||
                box.top > kArenaHeight + margin) {
                middle_open = false;
                continue;
            }
            const bool whole = within(box.left, box.top, margin) && within(box.right, box.bottom, margin);
            Box shown = box;
            if (!whole) {
                shown = Box{};
                for_each_drawn(run, [&](Vec2 p) {
                    if (within(p.x + dx, p.y + dy, margin)) shown.add({p.x + dx, p.y + dy});
                });
                if (!(shown.left <= shown.right)) {
                    middle_open = false;
                    continue;
                }
            }
            std::size_t in = kNone;
            if (run.joined && runs_as_layers) {
                if (!middle_open) middles.emplace_back();
                in = middles.size() - 1;
                middles[in].box.add({shown.left, shown.top});
                middles[in].box.add({shown.right, shown.bottom});
                ++middles[in].runs;
            }
            middle_open = in != kNone && !run.ends_middle;
            shown_runs.push_back({&run, shown, whole, in});
        }
        for (std::size_t k = 0; k < shown_runs.size(); ++k) {
            const auto& [run_at, shown, whole, in] = shown_runs[k];
            const Run& run = *run_at;
            // A middle of one run is that run's layer alone.
            const bool nested = in != kNone && middles[in].runs > 1;
            if (nested && (k == 0 || shown_runs[k - 1].middle != in)) {
                const Box& m = middles[in].box;
                canvas::begin_layer(
                    painter, canvas::Rect{m.left - h, m.top - h, m.right - m.left + 2 * h, m.bottom - m.top + 2 * h},
                    {}, true);
            }
            // A run within a middle is drawn straight into the middle's picture: a picture of its
            // own would be painted and laid there once more, and kept beside the middle's as well.
            const bool own = runs_as_layers && !nested;
            if (own) {
                canvas::begin_layer(painter,
                                    canvas::Rect{shown.left - h, shown.top - h, shown.right - shown.left + 2 * h,
                                                 shown.bottom - shown.top + 2 * h},
                                    {}, true);
            }
            for_each_drawn(run, [&](Vec2 p) {
                const Vec2 q{p.x + dx, p.y + dy};
                if (whole || within(q.x, q.y, margin)) canvas::draw_image(painter, image_, grid.square(q));
            });
            if (own) canvas::end_layer(painter);
            if (nested && (k + 1 == shown_runs.size() || shown_runs[k + 1].middle != in)) canvas::end_layer(painter);
        }
    }

private:
    // The run's drawn points from the tail toward the head.
    template <class Visit>
    void for_each_drawn(const Run& run, Visit&& visit) const {
        std::size_t j = run.first % 2 == run.parity ? run.first : run.first - 1;
        for (; j >= run.last && j <= run.first; j -= 2) {
            visit(body_[j]);
            if (j < 2) break;
        }
    }

    const std::vector<Vec2>& body_;
    const qel_core::image::Image& image_;
    std::size_t parity_ = 0;
    std::size_t taper_end_ = 0;  // the points from here to the tip taper
    std::vector<Run> runs_;
};

void draw_head(canvas::Painter& painter, const Rider& rider, const qel_core::image::Image& head, double dx, double dy) {
    const Vec2 q{rider.pos.x + dx, rider.pos.y + dy};
    if (!within(q.x, q.y, kHeadMargin)) return;
    // The art travels down its own frame: turned so that its +y runs along the heading.
    const double t = rider.angle - std::numbers::pi / 2;
    canvas::save(painter);
    canvas::transform(painter, std::cos(t), std::sin(t), -std::sin(t), std::cos(t), q.x, q.y);
    canvas::draw_image(painter, head, canvas::Rect{-13.5, -22, 27, 35});
    canvas::restore(painter);
}

}  // namespace

void draw_snakes(canvas::Painter& painter, const Game& game, const SnakeImages& images, double scale,
                 bool runs_as_layers, Vec2 origin) {
    const Grid grid(origin, scale);
    const std::size_t seats = std::min<std::size_t>(game.riders.size(), kMaxSeats);
    // Late in a long round the trails are thousands of sprites, every second point of each once
    // and those near an edge again across it: the list grows once to about the size it ends at
    // rather than doubling its way there, moving every command it holds at each step.
    std::size_t points = 0;
    for (std::size_t seat = 0; seat < seats; ++seat) {
        if (game.riders[seat].alive) points += game.riders[seat].body.size();
    }
    painter.commands.reserve(painter.commands.size() + points * 3 / 4 + 64);
    for (std::size_t seat = 0; seat < seats; ++seat) {
        const Rider& rider = game.riders[seat];
        if (!rider.alive) continue;
        const std::optional<qel_core::image::Image> head = images(SpritePart::Head, seat, kHeadWidth * scale);
        const std::optional<qel_core::image::Image> body = images(SpritePart::Body, seat, kBodyWidth * scale);
        std::optional<Trail> trail;
        if (body && !rider.body.empty()) trail.emplace(rider, *body);
        for (double dx : {-kArenaWidth, 0.0, kArenaWidth}) {
            for (double dy : {-kArenaHeight, 0.0, kArenaHeight}) {
                if (trail) trail->draw_copy(painter, dx, dy, runs_as_layers, grid);
                if (head) draw_head(painter, rider, *head, dx, dy);
            }
        }
    }
}

}  // namespace snakes::art
