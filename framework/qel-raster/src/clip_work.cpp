#include "clip_work.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cairo_safe.hpp"

namespace qel_raster::detail {

// The types this file's room in the drawing context holds: outside the anonymous namespace, as the
// room is declared in drawing_context.hpp, and private to this file all the same.
namespace clip_work_types {

// An edge as the count reads it: its extent, and whether it is one of those added.
struct CountedEdge {
    double top, bottom, left, right;
    const DeviceEdge* edge;
    bool added;
};

}  // namespace clip_work_types

using clip_work_types::CountedEdge;

// What counting crossings keeps on a thread, allocated from one count to the next: the edges swept
// and those open at the sweep's row, a drawing's edges and the clip's beside them, and an outline's
// corners as read.
struct ClipWorkRoom {
    std::vector<CountedEdge> swept;
    std::vector<std::uint32_t> open_added, open_fixed;
    std::vector<DeviceEdge> drawing, beside;
    std::vector<ListPoint> points;
    std::vector<std::size_t> ends;
};
void RoomDeleter::operator()(ClipWorkRoom* room) const { delete room; }

namespace {

ClipWorkRoom& clip_work_room() { return room(drawing_context().clip_work); }

// Where a point lies from the line through a and b: the sign of the turn a, b, p.
double edge_turn(double ax, double ay, double bx, double by, double px, double py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Whether two edges cross at a point inside both (a touch, a shared corner or an overlap along one
// line is no crossing).
bool edges_cross(const DeviceEdge& a, const DeviceEdge& b) {
    const double d1 = edge_turn(a.x0, a.y0, a.x1, a.y1, b.x0, b.y0), d2 = edge_turn(a.x0, a.y0, a.x1, a.y1, b.x1, b.y1);
    if (!((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0))) return false;
    const double d3 = edge_turn(b.x0, b.y0, b.x1, b.y1, a.x0, a.y0), d4 = edge_turn(b.x0, b.y0, b.x1, b.y1, a.x1, a.y1);
    return (d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0);
}

// std::fmin and std::fmax, a NaN giving the other number as they do, without their calls: a
// drawing under a clip reads each of its edges and the clip's beside it so.
double least(double a, double b) { return a < b || b != b ? a : b; }
double most(double a, double b) { return a > b || b != b ? a : b; }

CountedEdge counted_edge(const DeviceEdge& edge, bool added) {
    return {
        least(edge.y0, edge.y1), most(edge.y0, edge.y1), least(edge.x0, edge.x1), most(edge.x0, edge.x1), &edge, added};
}

bool edges_overlap(const CountedEdge& a, const CountedEdge& b) {
    return a.top <= b.bottom && b.top <= a.bottom && a.left <= b.right && b.left <= a.right;
}

// Below this many pairs every pair is looked at; above, the edges are swept from top to bottom and
// each is looked at against those whose rows it shares.
constexpr std::uint64_t kSweptFrom = 4096;

// Appends the edge from (x0, y0) to (x1, y1) (user units) as `m` carries it to the device, where it
// is one. cairo keeps no level edge (it covers no row), and is handed no point beyond its reach.
void add_device_edge(const cairo_matrix_t& m, double x0, double y0, double x1, double y1,
                     std::vector<DeviceEdge>& edges) {
    auto device = [&](double x, double y, double& dx, double& dy) {
        dx = std::clamp(m.xx * x + m.xy * y + m.x0, -kReach, kReach);
        dy = std::clamp(m.yx * x + m.yy * y + m.y0, -kReach, kReach);
    };
    DeviceEdge edge;
    device(x0, y0, edge.x0, edge.y0);
    device(x1, y1, edge.x1, edge.y1);
    // std::clamp keeps a NaN as it is.
    if (std::isnan(edge.x0) || std::isnan(edge.y0) || std::isnan(edge.x1) || std::isnan(edge.y1)) return;
    if (edge.y0 == edge.y1) return;
    edges.push_back(edge);
}

// Appends the closed outline through `points` as the edges of its polygon.
void add_edge_polygon(const cairo_matrix_t& m, const ListPoint* points, std::size_t count,
                      std::vector<DeviceEdge>& edges) {
    for (std::size_t i = 0; i < count; ++i) {
        const ListPoint& a = points[i];
        const ListPoint& b = points[i + 1 < count ? i + 1 : 0];
        add_device_edge(m, a.x, a.y, b.x, b.y, edges);
    }
}

// The corners of the ellipse in the box (x, y, w, h), or of the box with its corners rounded to
// `radius` (the ellipse where `radius` is negative), each quarter of the round as three edges.
void add_round_edges(const cairo_matrix_t& m, double x, double y, double w, double h, double radius,
                     std::vector<DeviceEdge>& edges) {
    const bool ellipse = radius < 0;
    const double rx = ellipse ? w / 2 : radius, ry = ellipse ? h / 2 : radius;
    // The corners' centres, a quarter each, clockwise from the right bottom on screen.
    const double cx[4] = {x + w - rx, x + rx, x + rx, x + w - rx};
    const double cy[4] = {y + h - ry, y + h - ry, y + ry, y + ry};
    ListPoint points[16];
    for (int quarter = 0; quarter < 4; ++quarter) {
        for (int step = 0; step < 4; ++step) {
            const double angle = (quarter + step / 3.0) * std::numbers::pi / 2;
            points[quarter * 4 + step] = {cx[quarter] + rx * std::cos(angle), cy[quarter] + ry * std::sin(angle)};
        }
    }
    add_edge_polygon(m, points, 16, edges);
}

}  // namespace

EdgeCrossings count_crossings(std::span<const DeviceEdge> added, std::span<const DeviceEdge> fixed,
                              std::uint64_t most_looks, std::uint64_t most_crossings) {
    EdgeCrossings counted_so_far;
    auto look = [&](const CountedEdge& a, const CountedEdge& b) {
        if (++counted_so_far.looked_at > most_looks) {
            counted_so_far.cut_short = true;
            return false;
        }
        if (edges_overlap(a, b) && edges_cross(*a.edge, *b.edge) && ++counted_so_far.crossings > most_crossings) {
            counted_so_far.cut_short = true;
            return false;
        }
        return true;
    };
    const std::uint64_t n = added.size(), k = fixed.size();
    // Each edge as the count reads it, read once: the added ones, then the others.
    ClipWorkRoom& room = clip_work_room();
    std::vector<CountedEdge>& swept_edges = room.swept;
    swept_edges.clear();
    for (const DeviceEdge& edge : added) swept_edges.push_back(counted_edge(edge, true));
    for (const DeviceEdge& edge : fixed) swept_edges.push_back(counted_edge(edge, false));
    if (n * (n + 2 * k) / 2 <= kSweptFrom) {
        const CountedEdge* const counted = swept_edges.data();
        for (std::size_t i = 0; i < n; ++i) {
            const CountedEdge& a = counted[i];
            for (std::size_t j = i + 1; j < n; ++j) {
                if (!look(a, counted[j])) return counted_so_far;
            }
            for (std::size_t j = n; j < n + k; ++j) {
                if (!look(a, counted[j])) return counted_so_far;
            }
        }
        return counted_so_far;
    }
    // Swept from top to bottom: an edge is looked at against the edges begun above it that reach
    // its top, added ones against both kinds and the others against added ones alone.
    std::vector<std::uint32_t>& open_added_edges = room.open_added;
    std::vector<std::uint32_t>& open_fixed_edges = room.open_fixed;
    std::sort(swept_edges.begin(), swept_edges.end(),
              [](const CountedEdge& a, const CountedEdge& b) { return a.top < b.top; });
    open_added_edges.clear(), open_fixed_edges.clear();
    for (std::uint32_t i = 0; i < swept_edges.size(); ++i) {
        const CountedEdge& edge = swept_edges[i];
        auto against = [&](std::vector<std::uint32_t>& open) {
            for (std::size_t j = 0; j < open.size();) {
                const CountedEdge& other = swept_edges[open[j]];
                if (other.bottom < edge.top) {
                    open[j] = open.back();
                    open.pop_back();
                    continue;
                }
                if (!look(edge, other)) return false;
                ++j;
            }
            return true;
        };
        if (!against(open_added_edges)) return counted_so_far;
        if (edge.added && !against(open_fixed_edges)) return counted_so_far;
        (edge.added ? open_added_edges : open_fixed_edges).push_back(i);
    }
    return counted_so_far;
}

EdgeCrossings count_crossings_beside(std::span<const DeviceEdge> drawn, std::span<const DeviceEdge> clip,
                                     std::uint64_t most_looks, std::uint64_t most_crossings) {
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    for (const DeviceEdge& e : drawn) {
        left = least(left, least(e.x0, e.x1)), right = most(right, most(e.x0, e.x1));
        top = least(top, least(e.y0, e.y1)), bottom = most(bottom, most(e.y0, e.y1));
    }
    std::vector<DeviceEdge>& beside = clip_work_room().beside;
    beside.clear();
    for (const DeviceEdge& e : clip) {
        if (most(e.x0, e.x1) >= left && least(e.x0, e.x1) <= right && most(e.y0, e.y1) >= top &&
            least(e.y0, e.y1) <= bottom) {
            beside.push_back(e);
        }
    }
    return count_crossings(drawn, beside, most_looks, most_crossings);
}

std::vector<DeviceEdge>& drawing_edges() {
    std::vector<DeviceEdge>& edges = clip_work_room().drawing;
    edges.clear();
    return edges;
}

void add_outline_edges(const cairo_matrix_t& m, std::span<const ListPoint> points, std::span<const std::size_t> ends,
                       std::vector<DeviceEdge>& edges) {
    if (ends.empty()) {
        add_edge_polygon(m, points.data(), points.size(), edges);
        return;
    }
    std::size_t from = 0;
    for (const std::size_t end : ends) {
        if (end > from && end <= points.size()) add_edge_polygon(m, points.data() + from, end - from, edges);
        from = end;
    }
}

void add_box_edges(const cairo_matrix_t& m, double x0, double y0, double x1, double y1,
                   std::vector<DeviceEdge>& edges) {
    const ListPoint corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    add_edge_polygon(m, corners, 4, edges);
}

void add_clip_edges(cairo_t* cr, const DrawRecord& record, std::string_view string, std::vector<DeviceEdge>& edges) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const auto [x, y, w, h] = record.box();
    const bool turned = m.xy != 0 || m.yx != 0;
    switch (decode_code(record.clip_kind())) {
        case kind_code(qel_spec::ClipKind::RoundedBox): {
            // As `add_rounded_rect` takes its radius; a box without one is a box.
            const double radius = std::fmin(std::fmin(record.corner_radius(), std::fabs(w) / 2), std::fabs(h) / 2);
            if (radius > 0) {
                add_round_edges(m, std::fmin(x, x + w), std::fmin(y, y + h), std::fabs(w), std::fabs(h), radius, edges);
            } else if (turned) {
                add_box_edges(m, x, y, x + w, y + h, edges);
            }
            break;
        }
        case kind_code(qel_spec::ClipKind::Ellipse):
            add_round_edges(m, x, y, w, h, -1, edges);
            break;
        case kind_code(qel_spec::ClipKind::Path):
        case kind_code(qel_spec::ClipKind::PointList):
            add_text_outline_edges(cr, string, decode_code(record.clip_kind()) == kind_code(qel_spec::ClipKind::Path),
                                   edges);
            break;
        default:
            if (turned) add_box_edges(m, x, y, x + w, y + h, edges);
            break;
    }
}

void add_text_outline_edges(cairo_t* cr, std::string_view string, bool path, std::vector<DeviceEdge>& edges) {
    ClipWorkRoom& room = clip_work_room();
    std::vector<ListPoint>& points = room.points;
    std::vector<std::size_t>& ends = room.ends;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (path) {
        if (!read_path_corners(cr, string, points, ends)) return;
    } else {
        read_point_list(string, points);
        ends.clear();
    }
    add_outline_edges(m, points, ends, edges);
}

}  // namespace qel_raster::detail
