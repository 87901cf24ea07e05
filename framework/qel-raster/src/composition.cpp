// A list's frame as kept pictures and the pixels drawn anew between them (composition.hpp).

#include "qel_toolkit_gtk/composition.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "cairo_safe.hpp"
#include "composer.hpp"
#include "image_sampling.hpp"

namespace qel_toolkit_gtk {

namespace {

// Whether a row of `width` pixels holds anything but fully transparent pixels. Read 64 bytes at a
// time, as most rows of a frame of moving things are empty.
bool row_inked(const std::uint8_t* row, int width) {
    const std::size_t bytes = static_cast<std::size_t>(width) * 4;
    std::size_t at = 0;
    for (; at + 64 <= bytes; at += 64) {
        std::uint64_t words[8];
        std::memcpy(words, row + at, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3] | words[4] | words[5] | words[6] | words[7]) != 0) return true;
    }
    for (; at < bytes; ++at) {
        if (row[at] != 0) return true;
    }
    return false;
}

// Whether the 16 pixels from `x` are all fully transparent.
bool clear_run(const std::uint8_t* row, int x) {
    std::uint64_t words[8];
    std::memcpy(words, row + static_cast<std::size_t>(x) * 4, sizeof words);
    return (words[0] | words[1] | words[2] | words[3] | words[4] | words[5] | words[6] | words[7]) == 0;
}

std::uint32_t pixel_at(const std::uint8_t* row, int x) {
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, row + static_cast<std::size_t>(x) * 4, 4);
    return pixel;
}

PixelRect intersection(const PixelRect& a, const PixelRect& b) {
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

}  // namespace

std::vector<InkBand> ink_bands(const std::uint8_t* data, std::size_t stride, int width, int height) {
    constexpr int kGapRows = 16;
    constexpr std::size_t kMostBands = 8;
    std::vector<InkBand> bands;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = data + static_cast<std::size_t>(y) * stride;
        if (!row_inked(row, width)) continue;
        // The ink's ends, found 16 pixels a step across the clear on either side: a row of a frame
        // drawn over clear pixels holds a few things along hundreds of clear ones.
        int left = 0;
        while (left + 16 <= width && clear_run(row, left)) left += 16;
        while (pixel_at(row, left) == 0) ++left;
        int right = width;
        while (right - 16 >= left && clear_run(row, right - 16)) right -= 16;
        while (pixel_at(row, right - 1) == 0) --right;
        if (!bands.empty() && y - bands.back().bottom < kGapRows) {
            InkBand& band = bands.back();
            band.bottom = y + 1;
            band.left = std::min(band.left, left);
            band.right = std::max(band.right, right);
        } else {
            bands.push_back({y, y + 1, left, right});
        }
    }
    while (bands.size() > kMostBands) {
        std::size_t closest = 0;
        for (std::size_t i = 1; i + 1 < bands.size(); ++i) {
            if (bands[i + 1].top - bands[i].bottom < bands[closest + 1].top - bands[closest].bottom) closest = i;
        }
        InkBand& band = bands[closest];
        band.bottom = bands[closest + 1].bottom;
        band.left = std::min(band.left, bands[closest + 1].left);
        band.right = std::max(band.right, bands[closest + 1].right);
        bands.erase(bands.begin() + static_cast<std::ptrdiff_t>(closest) + 1);
    }
    for (InkBand& band : bands) {
        band.top = std::max(band.top - 1, 0);
        band.bottom = std::min(band.bottom + 1, height);
        band.left = std::max(band.left - 1, 0);
        band.right = std::min(band.right + 1, width);
    }
    return bands;
}

namespace detail {

Composer::Composer(LayerCache& layers, cairo_surface_t* target, Composition& out)
    : layers_(layers), target_(target), out_(out) {
    layers_.composer_ = this;
}

Composer::~Composer() { layers_.composer_ = nullptr; }

void Composer::offer(cairo_t* cr, cairo_surface_t* picture, bool opaque, std::shared_ptr<KeptPictureSlot>& slot, int x,
                     int y, const PixelRect& at) {
    // Laid straight on the frame's image: a picture laid within a group of the list's lands there
    // only as the group is laid, blended with all else it holds.
    if (cairo_get_group_target(cr) != target_ || cairo_status(cr) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32) {
        return;
    }
    double scale_x = 1, scale_y = 1, offset_x = 0, offset_y = 0;
    cairo_surface_get_device_scale(target_, &scale_x, &scale_y);
    cairo_surface_get_device_offset(target_, &offset_x, &offset_y);
    if (offset_x != 0 || offset_y != 0) return;
    // Where a clip of one rectangle of whole pixels lets it through; under a clip of another shape
    // the frame is compared wherever the picture lies, as what the clip left out differs there.
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    std::array<int, 4> clip{0, 0, out_.width, out_.height};
    if (!clip_on_target_pixels(cr, PixelTarget{target_, scale_x, scale_y, 0, 0}, ctm, clip)) {
        clip = {0, 0, out_.width, out_.height};
    }
    const PixelRect whole{x, y, cairo_image_surface_get_width(picture), cairo_image_surface_get_height(picture)};
    const PixelRect shown = intersection(
        intersection(intersection(at, whole), PixelRect{clip[0], clip[1], clip[2] - clip[0], clip[3] - clip[1]}),
        PixelRect{0, 0, out_.width, out_.height});
    if (shown.width == 0) return;
    if (!slot) slot = std::make_shared<KeptPictureSlot>();
    offered_.push_back({qel::CairoSurface(cairo_surface_reference(picture)), whole, shown, slot, opaque});
}

std::vector<PixelRect> Composer::stand_for(const Offered& offered, std::uint8_t* data, std::size_t stride) {
    cairo_surface_t* picture = offered.picture.get();
    cairo_surface_flush(picture);
    const std::uint8_t* own = cairo_image_surface_get_data(picture);
    if (own == nullptr) return {};
    const auto own_stride = static_cast<std::size_t>(cairo_image_surface_get_stride(picture));
    const PixelRect& shown = offered.shown;
    auto frame_row = [&](int x, int y) {
        return data + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4;
    };
    auto picture_row = [&](int x, int y) {
        return own + static_cast<std::size_t>(y - offered.whole.y) * own_stride +
               static_cast<std::size_t>(x - offered.whole.x) * 4;
    };
    // A square stands for the frame where every pixel of it is the picture's, and the picture holds
    // some ink there: a clear square is clear in the frame's own pixels as well.
    auto stands = [&](const PixelRect& square) {
        bool inked = false;
        for (int y = square.y; y < square.y + square.height; ++y) {
            const std::uint8_t* mine = picture_row(square.x, y);
            const std::size_t bytes = static_cast<std::size_t>(square.width) * 4;
            if (std::memcmp(frame_row(square.x, y), mine, bytes) != 0) return false;
            inked = inked || row_inked(mine, square.width);
        }
        return inked;
    };
    // The squares lie on the picture's own grid, so that a layer that only moved stands by the same
    // squares of its picture, each the same texture to the renderer, wherever it lies.
    std::vector<PixelRect> rects;
    for (int top = offered.whole.y; top < shown.y + shown.height; top += kPictureSquare) {
        if (top + kPictureSquare <= shown.y) continue;
        for (int left = offered.whole.x; left < shown.x + shown.width; left += kPictureSquare) {
            if (left + kPictureSquare <= shown.x) continue;
            const PixelRect square = intersection({left, top, kPictureSquare, kPictureSquare}, shown);
            if (square.width > 0 && stands(square)) rects.push_back(square);
        }
    }
    return rects;
}

void Composer::finish(bool opaque) {
    const PixelRect whole{0, 0, out_.width, out_.height};
    std::vector<std::pair<std::size_t, std::vector<PixelRect>>> standing;
    {
        WritingPixels writing(target_);
        std::uint8_t* data = writing.data();
        if (data == nullptr) {
            writing.wrote_nothing();
            return;
        }
        const auto stride = static_cast<std::size_t>(writing.stride());
        bool cleared = false;
        // Each picture in the order laid; what one stands for is cleared before the next is
        // compared, so no two stand for the same pixels.
        for (std::size_t i = 0; i < offered_.size(); ++i) {
            std::vector<PixelRect> rects = stand_for(offered_[i], data, stride);
            if (rects.empty()) continue;
            for (const PixelRect& rect : rects) {
                for (int y = rect.y; y < rect.y + rect.height; ++y) {
                    std::memset(data + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(rect.x) * 4, 0,
                                static_cast<std::size_t>(rect.width) * 4);
                }
            }
            cleared = true;
            standing.emplace_back(i, std::move(rects));
        }
        if (!cleared) writing.wrote_nothing();
    }
    for (const auto& [index, rects] : standing) {
        const Offered& offered = offered_[index];
        for (const PixelRect& rect : rects) {
            out_.pieces.push_back({qel::CairoSurface(cairo_surface_reference(offered.picture.get())), offered.whole,
                                   rect, offered.slot, offered.opaque});
        }
    }
    if (opaque && standing.empty()) {
        out_.pieces.push_back({qel::CairoSurface(cairo_surface_reference(target_)), whole, whole, nullptr, true});
        return;
    }
    const std::uint8_t* data = cairo_image_surface_get_data(target_);
    if (data == nullptr) return;
    for (const InkBand& band :
         ink_bands(data, static_cast<std::size_t>(cairo_image_surface_get_stride(target_)), out_.width, out_.height)) {
        const PixelRect shown{band.left, band.top, band.right - band.left, band.bottom - band.top};
        out_.pieces.push_back({qel::CairoSurface(cairo_surface_reference(target_)), whole, shown, nullptr, false});
    }
}

}  // namespace detail

Composition compose_draw_list(cairo_t* cr, const DrawList& list, double scale, LayerCache& layers, bool opaque) {
    Composition out;
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32) {
        replay_draw_list(cr, list, scale, &layers);
        return out;
    }
    out.width = cairo_image_surface_get_width(target);
    out.height = cairo_image_surface_get_height(target);
    detail::Composer composer(layers, target, out);
    replay_draw_list(cr, list, scale, &layers);
    composer.finish(opaque);
    return out;
}

qel::CairoSurface flatten(const Composition& composition) {
    qel::CairoSurface frame(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, composition.width, composition.height));
    qel::CairoContext cr(cairo_create(frame.get()));
    for (const FramePiece& piece : composition.pieces) {
        cairo_surface_t* pixels = piece.pixels.get();
        cairo_surface_flush(pixels);
        // The piece's pixels as they are stored, without the device scale or offset it was drawn with.
        qel::CairoSurface plain(cairo_image_surface_create_for_data(
            cairo_image_surface_get_data(pixels), CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(pixels),
            cairo_image_surface_get_height(pixels), cairo_image_surface_get_stride(pixels)));
        cairo_set_source_surface(cr.get(), plain.get(), piece.at.x, piece.at.y);
        cairo_rectangle(cr.get(), piece.shown.x, piece.shown.y, piece.shown.width, piece.shown.height);
        cairo_fill(cr.get());
    }
    cr.reset();
    cairo_surface_flush(frame.get());
    return frame;
}

}  // namespace qel_toolkit_gtk
