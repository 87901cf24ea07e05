#include "cairo_safe.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "clip_watch.hpp"
#include "image_sampling.hpp"
#include "qel/log.hpp"
#include "replay_internal.hpp"

namespace qel_raster::detail {

namespace {

// A point in the context's device units (its matrix applied, not the target's device scale).
struct DevicePoint {
    double x = 0, y = 0;
};

// The user point in device units. A zero entry of the matrix takes no part, so that an infinite
// side of an unturned box stays infinite along its own axis rather than becoming NaN across it.
DevicePoint device_of(const cairo_matrix_t& m, double x, double y) {
    auto term = [](double entry, double value) { return entry == 0 ? 0.0 : entry * value; };
    return {term(m.xx, x) + term(m.xy, y) + m.x0, term(m.yx, x) + term(m.yy, y) + m.y0};
}

// The target's own pixels: device units scaled and moved by the target's device scale and offset.
struct Backend {
    double scale_x = 1, scale_y = 1, offset_x = 0, offset_y = 0;
};
Backend backend_of(cairo_t* cr) {
    Backend backend;
    cairo_surface_t* target = cairo_get_group_target(cr);
    cairo_surface_get_device_scale(target, &backend.scale_x, &backend.scale_y);
    cairo_surface_get_device_offset(target, &backend.offset_x, &backend.offset_y);
    return backend;
}

bool point_within_reach(const Backend& backend, const DevicePoint& point) {
    return std::fabs(point.x * backend.scale_x + backend.offset_x) <= kReach &&
           std::fabs(point.y * backend.scale_y + backend.offset_y) <= kReach;
}

// How far past an image target's pixels an outline is cut, besides what its line reaches.
constexpr double kCutMargin = 1024;

// The box outlines are cut to, in device units: on an image target, its pixels and a margin that a
// stroke's line along a cut (its width at the context's miter limit) does not cross, so that what
// is drawn is no larger than a shape over the whole target (the writers of pixels then work out its
// coverage as for such a shape); elsewhere, half the reach, so that the points a cut makes, rounded
// on their way back through the matrix, still lie within it.
struct ReachBox {
    double left, top, right, bottom;
};
ReachBox reach_box(cairo_t* cr, const Backend& backend) {
    const double half = kReach / 2;
    double left = -half, top = -half, right = half, bottom = half;
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        double ux = 1, uy = 0, vx = 0, vy = 1;
        cairo_user_to_device_distance(cr, &ux, &uy);
        cairo_user_to_device_distance(cr, &vx, &vy);
        const double stretch = std::fmax(std::fabs(backend.scale_x), std::fabs(backend.scale_y)) *
                               std::fmax(std::hypot(ux, uy), std::hypot(vx, vy));
        const double line = cairo_get_line_width(cr) * stretch * std::fmax(cairo_get_miter_limit(cr), 1.5) / 2;
        const double margin = kCutMargin + (std::isfinite(line) ? line : half);
        left = std::fmax(-margin, -half), top = std::fmax(-margin, -half);
        right = std::fmin(cairo_image_surface_get_width(target) + margin, half);
        bottom = std::fmin(cairo_image_surface_get_height(target) + margin, half);
    }
    return {(left - backend.offset_x) / backend.scale_x, (top - backend.offset_y) / backend.scale_y,
            (right - backend.offset_x) / backend.scale_x, (bottom - backend.offset_y) / backend.scale_y};
}

// An infinite coordinate as the farthest finite one of its sign, so that the cuts below meet it
// at a number.
double finite_side(double value) { return std::fmax(-1e300, std::fmin(value, 1e300)); }

// The closed outline through `points` cut to the box, one side after another: the part of what it
// covers that lies within the box, each point within it covered as often as before (a side cut
// away goes along the box's edge instead).
std::vector<DevicePoint> cut_to_box(std::vector<DevicePoint> points, const ReachBox& box) {
    std::vector<DevicePoint> kept;
    auto cut = [&](auto inside, auto cross) {
        kept.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const DevicePoint& from = points[i];
            const DevicePoint& to = points[(i + 1) % points.size()];
            if (inside(from)) kept.push_back(from);
            if (inside(from) != inside(to)) kept.push_back(cross(from, to));
        }
        std::swap(points, kept);
    };
    auto across_x = [](double at) {
        return [at](const DevicePoint& a, const DevicePoint& b) {
            return DevicePoint{at, a.y + (at - a.x) / (b.x - a.x) * (b.y - a.y)};
        };
    };
    auto across_y = [](double at) {
        return [at](const DevicePoint& a, const DevicePoint& b) {
            return DevicePoint{a.x + (at - a.y) / (b.y - a.y) * (b.x - a.x), at};
        };
    };
    cut([&](const DevicePoint& p) { return p.x >= box.left; }, across_x(box.left));
    cut([&](const DevicePoint& p) { return p.x <= box.right; }, across_x(box.right));
    cut([&](const DevicePoint& p) { return p.y >= box.top; }, across_y(box.top));
    cut([&](const DevicePoint& p) { return p.y <= box.bottom; }, across_y(box.bottom));
    return points;
}

// Adds points given in device units, under the identity matrix (which keeps the target's device
// scale), as one sub-path, closed when `closed` says so; with `go_on`, the first is reached by a
// line from the path's current point.
void add_device_points(cairo_t* cr, const std::vector<DevicePoint>& points, bool closed, bool go_on = false) {
    if (points.empty()) return;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    cairo_identity_matrix(cr);
    if (go_on) {
        cairo_line_to(cr, points.front().x, points.front().y);
    } else {
        cairo_move_to(cr, points.front().x, points.front().y);
    }
    for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
    if (closed) cairo_close_path(cr);
    cairo_set_matrix(cr, &ctm);
}

// Whether some of the segment from `a` to `b` lies within the box, and the share of the way along it
// where it enters it and where it leaves it.
bool cut_segment(const DevicePoint& a, const DevicePoint& b, const ReachBox& box, double& enter, double& leave) {
    enter = 0, leave = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    bool misses = false;
    for (const auto& [step, room] : std::array<std::pair<double, double>, 4>{
             {{-dx, a.x - box.left}, {dx, box.right - a.x}, {-dy, a.y - box.top}, {dy, box.bottom - a.y}}}) {
        if (step == 0) {
            misses = misses || room < 0;
            continue;
        }
        const double at = room / step;
        if (step < 0) {
            enter = std::fmax(enter, at);
        } else {
            leave = std::fmin(leave, at);
        }
    }
    return !misses && enter <= leave;
}

// The line through `points` (device units) cut to the box: each stretch of it within the box as a
// sub-path of its own, entering and leaving at the box's edges.
void add_device_runs(cairo_t* cr, const std::vector<DevicePoint>& points, const ReachBox& box) {
    std::vector<DevicePoint> run;
    auto inside = [&](const DevicePoint& p) {
        return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom;
    };
    for (std::size_t i = 1; i < points.size(); ++i) {
        const DevicePoint a = points[i - 1], b = points[i];
        // The part of the segment within the box, as the share of the way along it where it enters and leaves.
        double enter = 0, leave = 1;
        const double dx = b.x - a.x, dy = b.y - a.y;
        if (!cut_segment(a, b, box, enter, leave)) {
            add_device_points(cr, run, false);
            run.clear();
            continue;
        }
        const DevicePoint from = enter > 0 ? DevicePoint{a.x + enter * dx, a.y + enter * dy} : a;
        const DevicePoint to = leave < 1 ? DevicePoint{a.x + leave * dx, a.y + leave * dy} : b;
        if (run.empty()) run.push_back(from);
        run.push_back(to);
        if (!inside(b) || leave < 1) {
            add_device_points(cr, run, false);
            run.clear();
        }
    }
    add_device_points(cr, run, false);
}

// The longest half-axis of an ellipse (or radius of a circle) laid as lines, in the target's pixels:
// a longer one is laid as this long. Near the target, within the reach of its centre (below), the
// edge of an ellipse this long lies within a two-millionth of its width of that of any longer one,
// and its points, worked out in doubles, within a four-thousandth of a pixel of where they belong.
constexpr double kLongestAxis = 0x1p40;
// The farthest an ellipse's centre may lie from the target's origin, in its pixels, for any of it
// to be drawn.
constexpr double kFarthestCentre = 0x1p30;

// An ellipse (or a circle under a turn) in device units: its points are centre + a cos t + b sin t.
struct DeviceArc {
    DevicePoint centre, a, b;
    Backend backend;
    // Whether cairo may be handed it as it is: its curves' control points lie within the reach.
    bool within_reach = false;

    DevicePoint at(double t) const {
        const double c = std::cos(t), s = std::sin(t);
        return {centre.x + a.x * c + b.x * s, centre.y + a.y * c + b.y * s};
    }
    // The most it stretches a unit's distance: the longest its half-axes could add up to.
    double stretch() const { return std::hypot(a.x, a.y) + std::hypot(b.x, b.y); }
};

// The ellipse about (xc, yc) of half-axes `half_x` and `half_y` along the user's axes, in device
// units, each half-axis held to the longest laid (sizes compared, never their squares, which
// overflow long before the sizes do); none where its centre lies too far off or a number is NaN.
// `ctm` and `backend` are the context's matrix and target, read by the caller.
std::optional<DeviceArc> device_arc(const cairo_matrix_t& ctm, const Backend& backend, double xc, double yc,
                                    double half_x, double half_y) {
    if (std::isnan(half_x) || std::isnan(half_y)) return std::nullopt;
    DeviceArc arc;
    arc.backend = backend;
    arc.centre = device_of(ctm, xc, yc);
    // A centre that is not a number (a corner at NaN, or one at -1e155 under a scale of 1e155) lies
    // nowhere; `fmax` below would pass over it, and the arc's points laid along it would all be
    // NaN across, none of them outside the target to cut the flattening short (15 million points,
    // 3 s).
    if (std::isnan(arc.centre.x) || std::isnan(arc.centre.y)) return std::nullopt;
    const double scale = std::fmax(std::fabs(arc.backend.scale_x), std::fabs(arc.backend.scale_y));
    const double centre_reach = std::fmax(std::fabs(arc.centre.x * arc.backend.scale_x + arc.backend.offset_x),
                                          std::fabs(arc.centre.y * arc.backend.scale_y + arc.backend.offset_y));
    if (!(centre_reach <= kFarthestCentre)) return std::nullopt;
    // The control points of the curves cairo makes of an arc lie a little outside it; the number of
    // curves it splits one into grows with its size as well.
    constexpr double kControlReach = 1.2;
    // Most arcs lie well within the reach: told so by a bound of each half-axis's length (no
    // longer than its two sides together, a little more for the roundings), without the square
    // roots the exact lengths take. Such an arc is shorter than the longest laid by far, so its
    // axes are its own.
    const double bound = (std::fabs(ctm.xx) + std::fabs(ctm.yx)) * std::fabs(half_x) +
                         (std::fabs(ctm.xy) + std::fabs(ctm.yy)) * std::fabs(half_y);
    if (centre_reach <= kReach / 2 && scale * bound * kControlReach * (1 + 0x1p-20) <= kReach - centre_reach) {
        arc.a = {ctm.xx * half_x, ctm.yx * half_x};
        arc.b = {ctm.xy * half_y, ctm.yy * half_y};
        arc.within_reach = true;
        return arc;
    }
    auto axis = [&](double along_x, double along_y, double half) {
        const double unit = std::hypot(along_x, along_y) * scale;
        if (!(std::fabs(half) * unit <= kLongestAxis)) half = std::copysign(kLongestAxis / unit, half);
        return DevicePoint{along_x * half, along_y * half};
    };
    arc.a = axis(ctm.xx, ctm.yx, half_x);
    arc.b = axis(ctm.xy, ctm.yy, half_y);
    arc.within_reach = centre_reach <= kReach / 2 && scale * arc.stretch() * kControlReach <= kReach - centre_reach;
    return arc;
}

std::optional<DeviceArc> device_arc(cairo_t* cr, double xc, double yc, double half_x, double half_y) {
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    return device_arc(ctm, backend_of(cr), xc, yc, half_x, half_y);
}

// The most a line laid for an arc may stray from it, in device units: a quarter of cairo's
// tolerance, so that an arc laid so keeps as close to the true one as cairo keeps its own curves
// to them, and an edge that runs on beyond the target is as straight as a box's.
double device_tolerance(cairo_t* cr) {
    const Backend backend = backend_of(cr);
    const double scale = std::fmax(std::fabs(backend.scale_x), std::fabs(backend.scale_y));
    const double tolerance = cairo_get_tolerance(cr) / (scale > 0 ? scale : 1) / 4;
    return tolerance > 0 ? tolerance : 0.025;
}

// The points of lines within `tolerance` of the arc from `t0` to `t1` wherever it passes within the
// box, and of longer lines where it does not: there the line and what lies between it and the arc
// lie wholly outside the box, so a fill or a clip cut to the box covers what the arc would. From
// the point at `t0` to the point at `t1`, both included.
std::vector<DevicePoint> flatten_arc(const DeviceArc& arc, double t0, double t1, const ReachBox& box,
                                     double tolerance) {
    // The most a quarter turn is halved: twice what one of the longest axis laid needs.
    constexpr int kDeepest = 48;
    std::vector<DevicePoint> points{arc.at(t0)};
    const double stretch = arc.stretch();
    auto flatten = [&](auto& self, double from, const DevicePoint& p0, double to, const DevicePoint& p1,
                       int depth) -> void {
        // An arc of at most half a turn strays from its chord, and from the chord's box, by at most
        // this (1 - cos of half its angle, times the stretch).
        const double quarter = std::sin(std::fabs(to - from) / 4);
        const double bulge = stretch * 2 * quarter * quarter;
        const bool outside = std::fmax(p0.x, p1.x) + bulge < box.left || std::fmin(p0.x, p1.x) - bulge > box.right ||
                             std::fmax(p0.y, p1.y) + bulge < box.top || std::fmin(p0.y, p1.y) - bulge > box.bottom;
        if (outside || bulge <= tolerance || depth == kDeepest) {
            points.push_back(p1);
            return;
        }
        const double middle = (from + to) / 2;
        const DevicePoint pm = arc.at(middle);
        self(self, from, p0, middle, pm, depth + 1);
        self(self, middle, pm, to, p1, depth + 1);
    };
    // In quarter turns at most, which the bound above holds for.
    const int quarters = std::max(1, static_cast<int>(std::ceil(std::fabs(t1 - t0) / (std::numbers::pi / 2))));
    for (int k = 0; k < quarters; ++k) {
        const double from = t0 + (t1 - t0) * k / quarters;
        const double to = k + 1 == quarters ? t1 : t0 + (t1 - t0) * (k + 1) / quarters;
        const DevicePoint start = points.back();
        flatten(flatten, from, start, to, arc.at(to), 0);
    }
    return points;
}

double channel(std::uint32_t color, int shift) { return static_cast<double>((color >> shift) & 0xFF) / 255.0; }

// Four 4K screens of pixels: more than any window's box, less than an unbounded target's.
constexpr double kMaxCoveragePixels = 4.0 * 3840 * 2160;

// Whether a path (in device units) is one rectangle on whole pixels, unturned: cairo fills that as
// one box of pixels, at once, with no coverage to work out.
bool is_pixel_box(const cairo_path_t* path) {
    std::vector<std::pair<double, double>> corners;
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t& header = path->data[i];
        if (header.header.type == CAIRO_PATH_CLOSE_PATH) continue;
        if (header.header.type == CAIRO_PATH_CURVE_TO || corners.size() >= 5) return false;
        if (header.header.type == CAIRO_PATH_MOVE_TO && !corners.empty()) return false;
        corners.emplace_back(path->data[i + 1].point.x, path->data[i + 1].point.y);
    }
    if (corners.size() == 5 && corners.front() == corners.back()) corners.pop_back();
    if (corners.size() != 4) return false;
    auto whole = [](double v) { return v == std::round(v); };
    for (std::size_t i = 0; i < 4; ++i) {
        const auto [x0, y0] = corners[i];
        const auto [x1, y1] = corners[(i + 1) % 4];
        if (!whole(x0) || !whole(y0) || (x0 != x1 && y0 != y1)) return false;
    }
    return true;
}

}  // namespace

// The types the thread's room of this file holds: outside the anonymous namespace, as the room is
// declared in drawing_context.hpp, and private to this file all the same.
namespace cairo_safe_types {

// A coverage made on this thread, with all it was made from.
struct KeptFillCoverage {
    std::vector<cairo_path_data_t> path;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, scale_x = 1, scale_y = 1, tolerance = 0, alpha = 0;
    cairo_antialias_t antialias = CAIRO_ANTIALIAS_DEFAULT;
    cairo_fill_rule_t fill_rule = CAIRO_FILL_RULE_WINDING;
    cairo_surface_t* coverage = nullptr;

    KeptFillCoverage() = default;
    KeptFillCoverage(const KeptFillCoverage&) = delete;
    KeptFillCoverage& operator=(const KeptFillCoverage&) = delete;
    ~KeptFillCoverage() {
        if (coverage != nullptr) cairo_surface_destroy(coverage);
    }

    // Compared as stored: a path's numbers are the same or the coverage is made anew.
    bool holds(const cairo_path_t* other, const KeptFillCoverage& key) const {
        return coverage != nullptr && static_cast<std::size_t>(other->num_data) == path.size() &&
               same_path(other->data, path.data(), path.size()) && std::memcmp(&x0, &key.x0, sizeof(double) * 8) == 0 &&
               antialias == key.antialias && fill_rule == key.fill_rule;
    }

    // Element by element: a header fills only half of its entry, and the rest holds whatever the
    // allocator left there, which would make two equal paths differ at random.
    static bool same_path(const cairo_path_data_t* a, const cairo_path_data_t* b, std::size_t count) {
        for (std::size_t i = 0; i < count;) {
            const int length = a[i].header.length;
            if (a[i].header.type != b[i].header.type || length != b[i].header.length || length < 1 ||
                static_cast<std::size_t>(length) > count - i) {
                return false;
            }
            for (int k = 1; k < length; ++k) {
                if (std::memcmp(&a[i + k].point, &b[i + k].point, sizeof a[i + k].point) != 0) return false;
            }
            i += static_cast<std::size_t>(length);
        }
        return true;
    }

    // What `holds` compares, hashed in part: the box the coverage covers, the count of the path's
    // entries and its first point (two shapes alike in all of these are told apart by `holds`),
    // read in a few steps where a frame fills hundreds of shapes so. A header's unused half holds
    // whatever the allocator left there, and is never read.
    static std::uint64_t hash_of(const cairo_path_t* path, const KeptFillCoverage& key) {
        std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(path->num_data);
        auto mix = [&hash](double value) { mix_into(hash, value); };
        mix(key.x0), mix(key.y0), mix(key.x1), mix(key.y1), mix(key.alpha);
        if (path->num_data >= 2 && path->data[0].header.length >= 2) {
            mix(path->data[1].point.x), mix(path->data[1].point.y);
        }
        return hash;
    }
};

// The coverages made lately, each found by all it was made from: a ball's body and the shading over
// it fill one disc, the same path on the same pixels, and a board's pieces at rest are filled so
// again at every frame, each shaded by its gradient through its coverage; each takes the coverage
// made before rather than scan-converting its outline again. Kept in two generations, as the
// polygons' coverage is: when the newer one is full (in coverages or in their bytes) it becomes the
// older and the oldest is let go, so that a board's pieces, met once a frame, stay, and a piece in
// motion, at another place each frame, is let go soon.
class KeptFills {
public:
    const KeptFillCoverage* find(std::uint64_t hash, const cairo_path_t* path, const KeptFillCoverage& key) {
        if (auto at = newer_.find(hash); at != newer_.end() && at->second->holds(path, key)) return at->second.get();
        auto at = older_.find(hash);
        if (at == older_.end() || !at->second->holds(path, key)) return nullptr;
        // Met again: into the newer generation, which it outlives the older with.
        std::unique_ptr<KeptFillCoverage> met = std::move(at->second);
        const std::size_t bytes = bytes_of(*met);
        older_.erase(at);
        older_bytes_ -= bytes;
        return &place(hash, std::move(met), bytes);
    }
    void keep(std::uint64_t hash, std::unique_ptr<KeptFillCoverage> made) {
        const std::size_t bytes = bytes_of(*made);
        if (bytes > kMostBytes) return;
        place(hash, std::move(made), bytes);
    }
    std::size_t count() const { return newer_.size() + older_.size(); }
    void forget() {
        newer_.clear(), older_.clear();
        newer_bytes_ = older_bytes_ = 0;
    }

private:
    static constexpr std::size_t kGeneration = 256, kMostBytes = std::size_t{4} << 20;
    using Generation = std::unordered_map<std::uint64_t, std::unique_ptr<KeptFillCoverage>>;

    static std::size_t bytes_of(const KeptFillCoverage& kept) {
        return static_cast<std::size_t>(cairo_image_surface_get_stride(kept.coverage)) *
                   static_cast<std::size_t>(cairo_image_surface_get_height(kept.coverage)) +
               kept.path.size() * sizeof(cairo_path_data_t);
    }
    KeptFillCoverage& place(std::uint64_t hash, std::unique_ptr<KeptFillCoverage> kept, std::size_t bytes) {
        if (newer_.size() >= kGeneration || newer_bytes_ + bytes > kMostBytes) {
            older_ = std::move(newer_);
            older_bytes_ = newer_bytes_;
            newer_.clear();
            newer_bytes_ = 0;
        }
        // One of another path that shares the hash gives way.
        if (auto at = newer_.find(hash); at != newer_.end()) {
            newer_bytes_ -= bytes_of(*at->second);
            newer_.erase(at);
        }
        newer_bytes_ += bytes;
        return *newer_.emplace(hash, std::move(kept)).first->second;
    }

    Generation newer_, older_;
    std::size_t newer_bytes_ = 0, older_bytes_ = 0;
};

}  // namespace cairo_safe_types

using cairo_safe_types::KeptFillCoverage;
using cairo_safe_types::KeptFills;

// What the fills through a coverage keep on a thread.
struct FillRoom {
    KeptFills kept;
};
void RoomDeleter::operator()(FillRoom* room) const { delete room; }

namespace {

KeptFills& kept_fills() { return room(drawing_context().fill).kept; }

}  // namespace

ShapeMemory fill_memory() { return {kept_fills().count(), drawing_context().fills_found}; }

void forget_fill_memory() { kept_fills().forget(); }

bool fill_through_coverage(cairo_t* cr, double alpha) {
    if (!pixel_writers_on()) return false;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    // With the identity the path and the clip read in device units.
    cairo_identity_matrix(cr);
    // The box of the path's points, not of its fill: cairo works the fill's out by tessellating
    // the path, a quarter of the cost of a small glow's fill, and the mask only needs to hold the
    // coverage. Where the two differ, the mask's extra pixels are uncovered and change nothing.
    double path_x0 = 0, path_y0 = 0, path_x1 = 0, path_y1 = 0;
    cairo_path_extents(cr, &path_x0, &path_y0, &path_x1, &path_y1);
    double clip_x0 = 0, clip_y0 = 0, clip_x1 = 0, clip_y1 = 0;
    cairo_clip_extents(cr, &clip_x0, &clip_y0, &clip_x1, &clip_y1);
    // The identity still carries the target's device scale (a window on a high-density screen): the
    // mask is made on the target's own pixels, or its edges would be stretched over two of them.
    double scale_x = 1, scale_y = 1;
    cairo_surface_get_device_scale(cairo_get_group_target(cr), &scale_x, &scale_y);
    const double x0 = std::floor(std::fmax(path_x0, clip_x0) * scale_x);
    const double y0 = std::floor(std::fmax(path_y0, clip_y0) * scale_y);
    const double x1 = std::ceil(std::fmin(path_x1, clip_x1) * scale_x);
    const double y1 = std::ceil(std::fmin(path_y1, clip_y1) * scale_y);
    if (!(x0 < x1 && y0 < y1)) {
        // Nothing of the path shows.
        cairo_new_path(cr);
        cairo_set_matrix(cr, &ctm);
        return true;
    }
    if (!((x1 - x0) * (y1 - y0) <= kMaxCoveragePixels)) {
        cairo_set_matrix(cr, &ctm);
        return false;
    }
    cairo_path_t* path = cairo_copy_path(cr);
    if (path->status == CAIRO_STATUS_SUCCESS && is_pixel_box(path)) {
        cairo_path_destroy(path);
        cairo_set_matrix(cr, &ctm);
        return false;
    }
    KeptFills& kept = kept_fills();
    KeptFillCoverage key;
    key.x0 = x0, key.y0 = y0, key.x1 = x1, key.y1 = y1, key.scale_x = scale_x, key.scale_y = scale_y;
    key.tolerance = cairo_get_tolerance(cr), key.alpha = alpha;
    key.antialias = cairo_get_antialias(cr), key.fill_rule = cairo_get_fill_rule(cr);
    const std::uint64_t hash = path->status == CAIRO_STATUS_SUCCESS ? KeptFillCoverage::hash_of(path, key) : 0;
    if (const KeptFillCoverage* found = path->status == CAIRO_STATUS_SUCCESS ? kept.find(hash, path, key) : nullptr) {
        ++drawing_context().fills_found;
        cairo_path_destroy(path);
        cairo_new_path(cr);
        cairo_mask_surface(cr, found->coverage, x0 / scale_x, y0 / scale_y);
        cairo_set_matrix(cr, &ctm);
        return true;
    }
    cairo_surface_t* coverage =
        cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
    bool made = cairo_surface_status(coverage) == CAIRO_STATUS_SUCCESS && path->status == CAIRO_STATUS_SUCCESS;
    if (made) {
        cairo_t* shape = create_watched(coverage);
        cairo_translate(shape, -x0, -y0);
        cairo_scale(shape, scale_x, scale_y);
        cairo_set_antialias(shape, cairo_get_antialias(cr));
        cairo_set_fill_rule(shape, cairo_get_fill_rule(cr));
        cairo_set_tolerance(shape, cairo_get_tolerance(cr));
        cairo_append_path(shape, path);
        cairo_set_source_rgba(shape, 0, 0, 0, alpha);
        // On the fresh, clear mask a copy is a blend: cairo writes a copy's coverage straight into
        // the mask's bytes, where a blend goes through pixman row by row.
        cairo_set_operator(shape, CAIRO_OPERATOR_SOURCE);
        cairo_fill(shape);
        made = cairo_status(shape) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(shape);
        cairo_surface_flush(coverage);
    }
    if (made) {
        cairo_new_path(cr);
        // The source keeps the user space it was set in; the mask lies on the device's pixels.
        cairo_surface_set_device_scale(coverage, scale_x, scale_y);
        cairo_mask_surface(cr, coverage, x0 / scale_x, y0 / scale_y);
        auto made_of = std::make_unique<KeptFillCoverage>();
        made_of->path.assign(path->data, path->data + path->num_data);
        std::memcpy(&made_of->x0, &key.x0, sizeof(double) * 8);
        made_of->antialias = key.antialias, made_of->fill_rule = key.fill_rule;
        made_of->coverage = cairo_surface_reference(coverage);
        kept.keep(hash, std::move(made_of));
    }
    cairo_path_destroy(path);
    cairo_surface_destroy(coverage);
    cairo_set_matrix(cr, &ctm);
    return made;
}

bool matrix_is_usable(const cairo_matrix_t& m) {
    if (!std::isfinite(m.xx) || !std::isfinite(m.yx) || !std::isfinite(m.xy) || !std::isfinite(m.yy) ||
        !std::isfinite(m.x0) || !std::isfinite(m.y0)) {
        return false;
    }
    double determinant = m.xx * m.yy - m.yx * m.xy;
    return std::isfinite(determinant) && determinant != 0;
}

bool try_transform(cairo_t* cr, const cairo_matrix_t& matrix) {
    if (!matrix_is_usable(matrix)) return false;
    cairo_matrix_t current;
    cairo_get_matrix(cr, &current);
    cairo_matrix_t product;
    cairo_matrix_multiply(&product, &matrix, &current);
    if (!matrix_is_usable(product)) return false;
    cairo_transform(cr, &matrix);
    return true;
}

bool try_translate(cairo_t* cr, double tx, double ty) {
    cairo_matrix_t matrix;
    cairo_matrix_init_translate(&matrix, tx, ty);
    return try_transform(cr, matrix);
}

bool try_scale(cairo_t* cr, double sx, double sy) {
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, sx, sy);
    return try_transform(cr, matrix);
}

namespace {

// `within_reach` under the context's matrix `ctm` and on its target `backend`, read by the caller.
bool within_reach_on(const cairo_matrix_t& ctm, const Backend& backend, std::span<const double> coordinates) {
    for (std::size_t i = 0; i + 1 < coordinates.size(); i += 2) {
        if (!point_within_reach(backend, device_of(ctm, coordinates[i], coordinates[i + 1]))) return false;
    }
    return true;
}

// `add_arc` under the context's matrix `ctm` and on its target `backend`, read by the caller once for
// all the arcs of an outline: a rounded box's four corners read them four times, most of what
// laying its path cost.
void add_arc_on(cairo_t* cr, const cairo_matrix_t& ctm, const Backend& backend, double xc, double yc, double radius,
                double angle1, double angle2) {
    if (!std::isfinite(angle1) || !std::isfinite(angle2) || std::isnan(radius)) return;
    constexpr double kTurn = 2 * std::numbers::pi;
    // cairo_arc would raise a decreasing end angle by whole turns and draw the other way round.
    bool negative = angle2 < angle1;
    if (std::fabs(angle2 - angle1) > kTurn) angle2 = negative ? angle1 - kTurn : angle1 + kTurn;
    const std::optional<DeviceArc> arc = device_arc(ctm, backend, xc, yc, radius, radius);
    if (!arc) return;
    if (arc->within_reach) {
        if (negative) {
            cairo_arc_negative(cr, xc, yc, radius, angle1, angle2);
        } else {
            cairo_arc(cr, xc, yc, radius, angle1, angle2);
        }
        return;
    }
    const ReachBox box = reach_box(cr, backend_of(cr));
    std::vector<DevicePoint> points = flatten_arc(*arc, angle1, angle2, box, device_tolerance(cr));
    if (std::all_of(points.begin(), points.end(),
                    [&](const DevicePoint& point) { return point_within_reach(arc->backend, point); })) {
        // Near enough to lay as lines that go on from the path's current point, as cairo's arc would.
        add_device_points(cr, points, false, cairo_has_current_point(cr));
        return;
    }
    // Each stretch of it that passes through the box, as a line of its own.
    add_device_runs(cr, points, box);
}

}  // namespace

void add_arc(cairo_t* cr, double xc, double yc, double radius, double angle1, double angle2) {
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    add_arc_on(cr, ctm, backend_of(cr), xc, yc, radius, angle1, angle2);
}

void add_rounded_rect(cairo_t* cr, double x, double y, double width, double height, double radius) {
    constexpr double kPi = std::numbers::pi;
    double r = std::fmax(std::fmin(std::fmin(radius, width / 2), height / 2), 0.0);
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    const Backend backend = backend_of(cr);
    const std::array<double, 8> box{x, y, x + width, y, x + width, y + height, x, y + height};
    if (!within_reach_on(ctm, backend, box)) {
        // A box reaching beyond cairo's reach (a field far wider than the window): its corners as
        // short chords, which a corner near the target shows within a tenth of a pixel up to a
        // radius of 40 pixels, the whole outline then cut to the reach as any other.
        constexpr int kChords = 16;
        const std::array<std::array<double, 3>, 4> corners{{{x + width - r, y + r, -kPi / 2},
                                                            {x + width - r, y + height - r, 0},
                                                            {x + r, y + height - r, kPi / 2},
                                                            {x + r, y + r, kPi}}};
        std::vector<OutlinePoint> outline;
        outline.reserve(4 * (kChords + 1));
        for (const auto& [cx, cy, from] : corners) {
            for (int k = 0; k <= kChords; ++k) {
                const double angle = from + kPi / 2 * k / kChords;
                outline.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle)});
            }
        }
        add_closed_outline(cr, outline);
        return;
    }
    cairo_new_sub_path(cr);
    add_arc_on(cr, ctm, backend, x + width - r, y + r, r, -kPi / 2, 0);
    add_arc_on(cr, ctm, backend, x + width - r, y + height - r, r, 0, kPi / 2);
    add_arc_on(cr, ctm, backend, x + r, y + height - r, r, kPi / 2, kPi);
    add_arc_on(cr, ctm, backend, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void add_ellipse(cairo_t* cr, double x, double y, double width, double height) {
    if (!(width != 0) || !(height != 0)) return;
    const double xc = x + width / 2, yc = y + height / 2;
    const std::optional<DeviceArc> arc = device_arc(cr, xc, yc, width / 2, height / 2);
    if (!arc) return;
    if (arc->within_reach) {
        const std::uint64_t saved = save_watched(cr);
        if (try_translate(cr, xc, yc) && try_scale(cr, width / 2, height / 2)) {
            cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
        }
        restore_watched(cr, saved);
        return;
    }
    const ReachBox box = reach_box(cr, backend_of(cr));
    std::vector<DevicePoint> points = flatten_arc(*arc, 0, 2 * std::numbers::pi, box, device_tolerance(cr));
    points.pop_back();  // the first again
    add_device_points(cr, cut_to_box(std::move(points), box), true);
}

bool within_reach(cairo_t* cr, std::span<const double> coordinates) {
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    return within_reach_on(ctm, backend_of(cr), coordinates);
}

void add_rectangle(cairo_t* cr, double x, double y, double width, double height) {
    const double right = x + width, bottom = y + height;
    const std::array<double, 8> corners{x, y, right, y, right, bottom, x, bottom};
    if (within_reach(cr, corners)) {
        cairo_rectangle(cr, x, y, width, height);
        return;
    }
    if (std::isnan(x) || std::isnan(y) || std::isnan(right) || std::isnan(bottom)) return;
    const std::array<OutlinePoint, 4> outline{{{x, y}, {right, y}, {right, bottom}, {x, bottom}}};
    add_closed_outline(cr, outline);
}

void add_closed_outline(cairo_t* cr, std::span<const OutlinePoint> points) {
    if (points.empty()) return;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    const Backend backend = backend_of(cr);
    const bool within = std::all_of(points.begin(), points.end(), [&](const OutlinePoint& point) {
        return point_within_reach(backend, device_of(ctm, point.x, point.y));
    });
    if (within) {
        cairo_move_to(cr, points.front().x, points.front().y);
        for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
        cairo_close_path(cr);
        return;
    }
    std::vector<DevicePoint> device;
    device.reserve(points.size());
    for (const OutlinePoint& point : points) {
        const DevicePoint at = device_of(ctm, point.x, point.y);
        if (!std::isnan(at.x) && !std::isnan(at.y)) device.push_back({finite_side(at.x), finite_side(at.y)});
    }
    add_device_points(cr, cut_to_box(std::move(device), reach_box(cr, backend)), true);
}

void add_line(cairo_t* cr, double x0, double y0, double x1, double y1) {
    const std::array<double, 4> ends{x0, y0, x1, y1};
    if (within_reach(cr, ends)) {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        return;
    }
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    const DevicePoint from = device_of(ctm, x0, y0), to = device_of(ctm, x1, y1);
    if (std::isnan(from.x) || std::isnan(from.y) || std::isnan(to.x) || std::isnan(to.y)) return;
    const DevicePoint a{finite_side(from.x), finite_side(from.y)}, b{finite_side(to.x), finite_side(to.y)};
    // The part of the line within the box: the stretch of it between where it enters and leaves.
    const ReachBox box = reach_box(cr, backend_of(cr));
    double enter = 0, leave = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (!cut_segment(a, b, box, enter, leave)) return;
    add_device_points(cr, {{a.x + enter * dx, a.y + enter * dy}, {a.x + leave * dx, a.y + leave * dy}}, false);
}

void set_line_width(cairo_t* cr, double width) {
    // A fill's width of 0, set for every shape drawn, needs no look at the matrix.
    if (width == 0) {
        cairo_set_line_width(cr, 0);
        return;
    }
    double ux = 1, uy = 0, vx = 0, vy = 1;
    cairo_user_to_device_distance(cr, &ux, &uy);
    cairo_user_to_device_distance(cr, &vx, &vy);
    const Backend backend = backend_of(cr);
    const double stretch = std::fmax(std::fabs(backend.scale_x), std::fabs(backend.scale_y)) *
                           std::fmax(std::hypot(ux, uy), std::hypot(vx, vy));
    const double widest = kReach / 4;
    if (std::isnan(width)) width = 0;
    if (stretch > 0 && width * stretch > widest) width = widest / stretch;
    cairo_set_line_width(cr, width);
}

bool too_many_corners(std::size_t corners) {
    if (corners <= kMostCorners) return false;
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true)) {
        QEL_LOG_WARN("qel_raster", "an outline of {} corners is drawn as nothing: at most {} are drawn", corners,
                     kMostCorners);
    }
    return true;
}

void set_source_packed(cairo_t* cr, std::uint32_t color) {
    cairo_set_source_rgba(cr, channel(color, 16), channel(color, 8), channel(color, 0), channel(color, 24));
}

bool GivenColour::given(cairo_t* cr, double& red, double& green, double& blue, double& alpha) {
    const GivenColour* const at = drawing_context().given_colour;
    if (at == nullptr || at->cr_ != cr) return false;
    // cairo keeps the channels it is set as they are (each within 0 to 1) and hands the same back.
    red = channel(at->color_, 16), green = channel(at->color_, 8), blue = channel(at->color_, 0);
    alpha = channel(at->color_, 24);
    return true;
}

void add_stop_packed(cairo_pattern_t* pattern, double offset, std::uint32_t color) {
    cairo_pattern_add_color_stop_rgba(pattern, offset, channel(color, 16), channel(color, 8), channel(color, 0),
                                      channel(color, 24));
}

}  // namespace qel_raster::detail
