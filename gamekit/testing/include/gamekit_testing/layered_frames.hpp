#pragma once
// A game's frames replayed as its canvas replays them, keeping layers between frames, beside the
// same frames drawn whole: what the kept pictures show must be what the list draws. So must the
// frame the canvas hands as pieces (its ground, its kept pictures apart from what is drawn anew,
// `compose_draw_list`), laid one over another as a renderer lays them, on a canvas of its own that
// keeps its layers and its last frame alike; and a piece marked the same as the frame before must
// hold the pixels that frame's piece held.

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "qel/cairo_handles.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_spec/lower.hpp"
#include "qel_toolkit_gtk/canvas.hpp"
#include "qel_raster/composition.hpp"
#include "qel_raster/replay.hpp"

namespace gamekit::test {

// The bytes of what `painter` draws, replayed whole (no kept layers) on `width` × `height` pixels.
inline std::vector<unsigned char> pixels_of(const qel_pieces::canvas::Painter& painter, int width, int height) {
    const qel_spec::DrawList list = qel_spec::lower_canvas(painter.commands);
    qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    {
        qel::CairoContext cr(cairo_create(surface.get()));
        qel_raster::replay_draw_list(cr.get(), list.ops, list.strings, 1);
    }
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    return std::vector<unsigned char>(data, data + cairo_image_surface_get_stride(surface.get()) * height);
}

// One canvas of `width` × `height` pixels that keeps its layers from frame to frame.
class LayeredCanvas {
public:
    LayeredCanvas(int width, int height)
        : kept_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
          whole_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
          composed_{qel::CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
                    qel::CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height))},
          width_(width),
          height_(height) {}

    // Draws a frame with `draw` (painter, width, height) on the canvas that keeps its layers and,
    // whole, on one that keeps nothing; returns the largest difference of one colour channel
    // between the two pictures (0: the same to the pixel). The frame handed as pieces is held to
    // the whole one alike, and the larger of the two differences returned.
    int frame(const std::function<void(qel_pieces::canvas::Painter&, double, double)>& draw) {
        return frame_at(draw, width_, height_);
    }
    // The same for a canvas laid out at `width` × `height` on the same pixels (a window resized).
    int frame_at(const std::function<void(qel_pieces::canvas::Painter&, double, double)>& draw, double width,
                 double height) {
        qel_pieces::canvas::Painter painter;
        draw(painter, width, height);
        const qel_spec::DrawList list = qel_spec::lower_canvas(painter.commands);
        replay(kept_.get(), list, &layers_);
        replay(whole_.get(), list, nullptr);
        return std::max(difference(), composed_difference(list));
    }

    // Pieces of the last frame handed as kept pictures.
    std::size_t handed() const { return handed_; }

    // Layer pictures painted so far.
    std::uint64_t repaints() const { return layers_.repaints(); }
    // Pixels of the last frame with any ink.
    int inked() const {
        int count = 0;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) count += (word(whole_.get(), x, y) >> 24) > 0 ? 1 : 0;
        }
        return count;
    }

private:
    static void replay(cairo_surface_t* surface, const qel_spec::DrawList& list, qel_raster::LayerCache* layers) {
        qel::CairoContext cr(cairo_create(surface));
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr.get());
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
        qel_raster::replay_draw_list(cr.get(), list, 1, layers);
        cairo_surface_flush(surface);
    }

    static std::uint32_t word(cairo_surface_t* surface, int x, int y) {
        const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        std::uint32_t value = 0;
        std::memcpy(&value, row + 4 * x, sizeof value);
        return value;
    }

    // The frame handed as pieces, laid in order, against the one drawn whole: the largest
    // difference of one colour channel, and 256 where the pieces of a canvas that keeps its layers
    // show other pixels than those of one that kept nothing (a screen shown anew), or where a piece
    // marked unchanged holds other pixels than the frame before held there.
    int composed_difference(const qel_spec::DrawList& list) {
        const bool opaque = qel_raster::paints_whole_frame_opaque(list, 1, width_, height_);
        auto composed = [&](cairo_surface_t* target, qel_raster::LayerCache& layers, qel_raster::FrameMemory* memory,
                            qel_raster::Composition* kept) {
            qel::CairoContext cr(cairo_create(target));
            cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
            cairo_paint(cr.get());
            cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
            qel_raster::Composition composition =
                qel_raster::compose_draw_list(cr.get(), list, 1, layers, opaque, memory);
            qel::CairoSurface flat = qel_raster::flatten(composition);
            if (kept != nullptr) *kept = std::move(composition);
            return flat;
        };
        // The two images take turns, as the memory holds the one drawn last.
        cairo_surface_t* target = composed_[frames_++ % 2].get();
        const std::vector<std::vector<unsigned char>> before = std::exchange(square_pixels_, {});
        qel_raster::Composition composition;
        const qel::CairoSurface flat = composed(target, composed_layers_, &memory_, &composition);
        handed_ = static_cast<std::size_t>(std::count_if(composition.pieces.begin(), composition.pieces.end(),
                                                         [](const auto& piece) { return piece.kept(); }));
        for (const qel_raster::FramePiece& piece : composition.pieces) {
            if (piece.kept()) continue;
            std::vector<unsigned char> pixels = piece_pixels(piece);
            const auto square = static_cast<std::size_t>(piece.square);
            if (piece.unchanged && (square >= before.size() || before[square] != pixels)) return 256;
            if (square >= square_pixels_.size()) square_pixels_.resize(square + 1);
            square_pixels_[square] = std::move(pixels);
        }
        qel_raster::LayerCache none;
        qel::CairoSurface alone(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_));
        const qel::CairoSurface anew = composed(alone.get(), none, nullptr, nullptr);
        int largest = 0;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const std::uint32_t a = word(flat.get(), x, y), b = word(whole_.get(), x, y);
                if (a != word(anew.get(), x, y)) return 256;
                for (int shift = 0; shift < 32; shift += 8) {
                    const int p = static_cast<int>((a >> shift) & 0xFF), q = static_cast<int>((b >> shift) & 0xFF);
                    largest = std::max(largest, std::abs(p - q));
                }
            }
        }
        return largest;
    }

    // A piece's pixels and where they lie.
    static std::vector<unsigned char> piece_pixels(const qel_raster::FramePiece& piece) {
        std::vector<unsigned char> pixels;
        for (int at : {piece.shown.x, piece.shown.y, piece.shown.width, piece.shown.height}) {
            pixels.insert(pixels.end(), reinterpret_cast<const unsigned char*>(&at),
                          reinterpret_cast<const unsigned char*>(&at) + sizeof at);
        }
        cairo_surface_t* image = piece.pixels.get();
        for (int y = piece.shown.y; y < piece.shown.y + piece.shown.height; ++y) {
            const unsigned char* row =
                cairo_image_surface_get_data(image) +
                static_cast<std::ptrdiff_t>(y - piece.at.y) * cairo_image_surface_get_stride(image) +
                static_cast<std::ptrdiff_t>(piece.shown.x - piece.at.x) * 4;
            pixels.insert(pixels.end(), row, row + static_cast<std::ptrdiff_t>(piece.shown.width) * 4);
        }
        return pixels;
    }

    int difference() const {
        int largest = 0;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const std::uint32_t a = word(kept_.get(), x, y), b = word(whole_.get(), x, y);
                for (int shift = 0; shift < 32; shift += 8) {
                    const int p = static_cast<int>((a >> shift) & 0xFF), q = static_cast<int>((b >> shift) & 0xFF);
                    largest = std::max(largest, std::abs(p - q));
                }
            }
        }
        return largest;
    }

    qel::CairoSurface kept_;
    qel::CairoSurface whole_;
    qel::CairoSurface composed_[2];
    qel_raster::LayerCache layers_;
    qel_raster::LayerCache composed_layers_;
    qel_raster::FrameMemory memory_;
    std::uint64_t frames_ = 0;
    // The pixels of each square's piece in the last frame handed.
    std::vector<std::vector<unsigned char>> square_pixels_;
    std::size_t handed_ = 0;
    int width_, height_;
};

}  // namespace gamekit::test
