#pragma once
// The canvas's raster: what paints a canvas's lowered draw list (`qel_spec::lower_canvas`) onto a
// cairo context, for the canvas widget, off-screen images and PDF pages alike. This header brings
// in the package's others: the replay and its layer pictures (qel_raster/replay.hpp), a frame
// painted as pieces for the canvas widget to hand on (qel_raster/composition.hpp), how image
// records find their pixels (qel_raster/image_lookup.hpp) and how a caller writes an image's pixels
// beside cairo (qel_raster/writing_pixels.hpp).
//
// What it draws, record by record (`qel_spec::DrawOp`):
// - rectangles, rounded rectangles, ellipses, arcs, lines, polygons (point lists) and paths, filled
//   or stroked, in a plain colour or through a linear, radial or conic gradient;
// - texts (Pango layouts of the canvas's font, colour glyphs included) and images of the image
//   table, whole or a part of them, at any opacity;
// - under the state records: save and restore, transformations, clips (a box, a rounded box, an
//   ellipse, a path or a point list), shadows (offset and blurred at the target's resolution),
//   blend modes, a drawing record's copies at a list of offsets, and layers, shown from a kept
//   picture while they are unchanged, at rest or scaled and moved.
//
// How it draws them: cairo draws every record, unless the target is an ARGB32 image under the plain
// operator and the shape is one the raster writes into the image's pixels itself, for the same
// bytes cairo's fill, stroke or composite would store (or within a step of rounding where a
// writer says so): filled boxes on whole pixels, translucent discs, rings and rounded outlines,
// straight-edged outlines by their exact area, quads of a line's stroke, kept coverages laid again,
// glows from their ramps, pictures laid over or sampled in motion, and images sampled at a place
// within a pixel. Each writer declines, leaving the record to cairo, wherever it could not match.
// The writers run the processor's wide loops (AVX2) where it has them, unless the environment
// variable QEL_PORTABLE_LOOPS keeps them to the portable ones, which lay the same bytes.
//
// Nothing here makes a widget, needs a display or asks GTK: the desktop's interface font comes from
// the reader the GTK backend installs (`set_desktop_font_family_reader`), and from the family set
// for off-screen use while there is no desktop to ask (`set_offscreen_interface_font_family`).
// Images come as GdkPixbufs and are turned into cairo surfaces here.

#include "qel_raster/composition.hpp"
#include "qel_raster/image_lookup.hpp"
#include "qel_raster/replay.hpp"
#include "qel_raster/writing_pixels.hpp"
