#pragma once
// What drawing under a clip that cairo keeps as outlines costs it, for the replay's work meter.
//
// A clip by a box that lies square on the device is kept by cairo as boxes, and drawing under it
// costs what drawing does. Any other clip (a point list, a path, an ellipse, a rounded box, a box
// turned) is kept as the outlines it was given, and every fill and stroke drawn under it is cut by
// them: cairo makes one polygon of the clip's outlines and the shape's and finds every point where
// two of their edges cross, about 2 µs each, with a few microseconds for the cut and a little for
// each edge besides. Outlines that do not cross themselves or each other (a jewel's rim, a board's
// rounded edge, a shape within them) cost the cut and their edges alone; a clip of 2,000 corners
// scattered at random crosses itself half a million times, and each shape drawn under it then took
// a second. The replay counts the crossings itself, edge against edge (a few nanoseconds a pair it
// looks at), of the clip's outlines as each is laid and of each shape drawn under them with theirs.

#include <cairo.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "qel_raster/replay.hpp"
#include "replay_internal.hpp"

namespace qel_raster::detail {

// An edge of an outline on the device, in device units.
struct DeviceEdge {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// How many times edges cross, and how many pairs of edges were looked at to count them.
struct EdgeCrossings {
    std::uint64_t crossings = 0;
    std::uint64_t looked_at = 0;
    // Stopped at the most pairs it was to look at: the count is short.
    bool cut_short = false;
};

// The crossings of the edges of `added` with each other and with those of `fixed` (those of
// `fixed` with each other are not counted), looking at no more than `most_looks` pairs and counting
// no more than `most_crossings` (what the list can still be charged for). Edges that touch without
// crossing, or lie along each other, are not counted; an edge that is not a number anywhere
// crosses nothing (cairo is handed none such).
EdgeCrossings count_crossings(std::span<const DeviceEdge> added, std::span<const DeviceEdge> fixed,
                              std::uint64_t most_looks, std::uint64_t most_crossings);
// `count_crossings` of a drawing's edges `drawn` and those of the clip's `clip` beside them (whose
// boxes meet the box of `drawn`): no other can cross them.
EdgeCrossings count_crossings_beside(std::span<const DeviceEdge> drawn, std::span<const DeviceEdge> clip,
                                     std::uint64_t most_looks, std::uint64_t most_crossings);
// This thread's room for a drawing's edges, cleared; it stays allocated from one drawing to the next.
std::vector<DeviceEdge>& drawing_edges();

// The edges of the closed outlines through `points` (user units) under `m`, each outline ending at
// the index `ends` holds of it (all of them one outline where `ends` is empty), appended to `edges`.
void add_outline_edges(const cairo_matrix_t& m, std::span<const ListPoint> points, std::span<const std::size_t> ends,
                       std::vector<DeviceEdge>& edges);
// The edges of the box (x0, y0)–(x1, y1) (user units) under `m`, appended to `edges`.
void add_box_edges(const cairo_matrix_t& m, double x0, double y0, double x1, double y1, std::vector<DeviceEdge>& edges);

// The edges of the outline a clip record cuts by, as cairo keeps it, appended to `edges`: none for a
// box square on the device (cairo keeps that as a box), an ellipse or rounded box as a polygon of
// a few corners on it, a path or point list through its corners (a curve's control points among
// them). `cr` holds the matrix the clip is laid under.
void add_clip_edges(cairo_t* cr, const DrawRecord& record, std::string_view string, std::vector<DeviceEdge>& edges);
// The edges of a point list's or a path's outline (`path`) under `cr`'s matrix, appended to `edges`;
// none where it draws nothing.
void add_text_outline_edges(cairo_t* cr, std::string_view string, bool path, std::vector<DeviceEdge>& edges);

}  // namespace qel_raster::detail
