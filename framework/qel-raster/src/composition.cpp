// A list's frame as kept pictures and the pixels drawn anew between them (composition.hpp).

#include "qel_raster/composition.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <utility>

#include "cairo_safe.hpp"
#include "composer.hpp"
#include "image_sampling.hpp"
#include "qel_draw/draw.hpp"

namespace qel_raster {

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

// The part of `square` (in the image) whose pixels are neither clear nor the ground's, widened by a
// pixel within the square where it has one, and whether every pixel of that part is opaque. On a
// ground too a part may hold clear pixels: those a kept picture stands for were cleared, and the
// picture, laid under the part, shows through them.
FrameMemory::Square square_ink(const std::uint8_t* data, std::size_t stride, const PixelRect& square,
                               std::optional<std::uint32_t> ground) {
    // With no ground, clear is the only pixel left out.
    const std::uint32_t left_out = ground.value_or(0);
    auto empty = [&](std::uint32_t pixel) { return pixel == 0 || pixel == left_out; };
    int top = -1, bottom = 0, left = square.x + square.width, right = square.x;
    for (int y = square.y; y < square.y + square.height; ++y) {
        const std::uint8_t* row = data + static_cast<std::size_t>(y) * stride;
        // Ink met from either end: a row full of ink is read at its two ends alone.
        int from = square.x;
        while (from < square.x + square.width && empty(pixel_at(row, from))) ++from;
        if (from == square.x + square.width) continue;
        int to = square.x + square.width;
        while (empty(pixel_at(row, to - 1))) --to;
        if (top < 0) top = y;
        bottom = y + 1;
        left = std::min(left, from);
        right = std::max(right, to);
    }
    if (top < 0) return {};
    const PixelRect ink = intersection({left - 1, top - 1, right - left + 2, bottom - top + 2}, square);
    // Two pixels a word, their alpha bytes alone kept.
    constexpr std::uint64_t kAlphas = 0xFF000000FF000000u;
    std::uint64_t alphas = kAlphas;
    for (int y = ink.y; y < ink.y + ink.height; ++y) {
        const std::uint8_t* row = data + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(ink.x) * 4;
        int x = 0;
        for (; x + 2 <= ink.width; x += 2) {
            std::uint64_t pair = 0;
            std::memcpy(&pair, row + static_cast<std::size_t>(x) * 4, sizeof pair);
            alphas &= pair | ~kAlphas;
        }
        if (x < ink.width) alphas &= (std::uint64_t{pixel_at(row, x)} << 32 | pixel_at(row, x)) | ~kAlphas;
        if ((alphas & kAlphas) != kAlphas) return {ink, false};
    }
    return {ink, true};
}

// Whether the pixels `square` of two images of the same size are the same.
bool same_pixels(const std::uint8_t* a, std::size_t a_stride, const std::uint8_t* b, std::size_t b_stride,
                 const PixelRect& square) {
    const std::size_t bytes = static_cast<std::size_t>(square.width) * 4;
    for (int y = square.y; y < square.y + square.height; ++y) {
        const std::size_t x = static_cast<std::size_t>(square.x) * 4;
        if (std::memcmp(a + static_cast<std::size_t>(y) * a_stride + x, b + static_cast<std::size_t>(y) * b_stride + x,
                        bytes) != 0) {
            return false;
        }
    }
    return true;
}

// The pixel the list's first record paints: replayed alone on one pixel of the frame's scale.
std::optional<std::uint32_t> ground_of(const DrawList& list, double scale) {
    qel::CairoSurface dot(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
    cairo_surface_set_device_scale(dot.get(), scale, scale);
    {
        qel::CairoContext cr(cairo_create(dot.get()));
        replay_draw_list(cr.get(), std::span<const double>(list.ops).first(DrawList::kRecordWords), list.strings,
                         scale);
    }
    cairo_surface_flush(dot.get());
    const std::uint32_t pixel = pixel_at(cairo_image_surface_get_data(dot.get()), 0);
    if (pixel >> 24 != 0xFF) return std::nullopt;
    return pixel;
}

}  // namespace

bool paints_whole_frame_opaque(const DrawList& list, double scale, int width, int height) {
    if (list.record_count() == 0) return false;
    const DrawRecord first = read_record(list.ops, 0);
    if (!(first.is(qel_spec::DrawOp::FillRect) && first.a1 <= 0 && first.a2 <= 0 &&
          (first.a1 + first.a3) * scale >= width && (first.a2 + first.a4) * scale >= height &&
          (decode_color(first.color_word()) >> 24) == 0xFF)) {
        return false;
    }
    // Every later record lays its ink over what is there, which keeps an opaque pixel opaque, but
    // for a blend that cuts through what lies under it.
    for (std::size_t i = 1; i < list.record_count(); ++i) {
        const DrawRecord record = read_record(list.ops, i);
        if (record.is(qel_spec::DrawOp::Blend) &&
            decode_code(record.blend_mode()) ==
                static_cast<std::int32_t>(qel_draw::canvas::BlendMode::DestinationOut)) {
            return false;
        }
    }
    return true;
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

void Composer::finish(std::optional<std::uint32_t> ground, FrameMemory* memory) {
    std::vector<std::pair<std::size_t, std::vector<PixelRect>>> standing;
    WritingPixels writing(target_);
    std::uint8_t* data = writing.data();
    if (data == nullptr) {
        writing.wrote_nothing();
        if (memory != nullptr) *memory = {};
        return;
    }
    const auto stride = static_cast<std::size_t>(writing.stride());
    bool cleared = false;
    // Each picture in the order laid; what one stands for is cleared before the next is compared,
    // so no two stand for the same pixels.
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
    for (const auto& [index, rects] : standing) {
        const Offered& offered = offered_[index];
        for (const PixelRect& rect : rects) {
            out_.pieces.push_back({qel::CairoSurface(cairo_surface_reference(offered.picture.get())), offered.whole,
                                   rect, offered.slot, offered.opaque});
        }
    }
    out_.ground = ground;
    // The frame's own pixels, square by square; a square whose pixels are those of the frame before
    // (on the same ground) holds the same ink.
    const PixelRect whole{0, 0, out_.width, out_.height};
    const int across = frame_squares_across(out_.width);
    const int down = (out_.height + kFrameSquare - 1) / kFrameSquare;
    const auto count = static_cast<std::size_t>(across) * static_cast<std::size_t>(down);
    cairo_surface_t* before = memory != nullptr ? memory->image.get() : nullptr;
    const bool comparable = before != nullptr && before != target_ && memory->ground == ground &&
                            memory->squares.size() == count && cairo_image_surface_get_width(before) == out_.width &&
                            cairo_image_surface_get_height(before) == out_.height &&
                            cairo_image_surface_get_data(before) != nullptr;
    const std::uint8_t* before_data = comparable ? cairo_image_surface_get_data(before) : nullptr;
    const auto before_stride = comparable ? static_cast<std::size_t>(cairo_image_surface_get_stride(before)) : 0;
    std::vector<FrameMemory::Square> squares(count);
    for (int row = 0; row < down; ++row) {
        for (int column = 0; column < across; ++column) {
            const auto index =
                static_cast<std::size_t>(row) * static_cast<std::size_t>(across) + static_cast<std::size_t>(column);
            const PixelRect square =
                intersection({column * kFrameSquare, row * kFrameSquare, kFrameSquare, kFrameSquare}, whole);
            const bool unchanged = comparable && same_pixels(data, stride, before_data, before_stride, square);
            squares[index] = unchanged ? memory->squares[index] : square_ink(data, stride, square, ground);
            if (squares[index].ink.width == 0) continue;
            FramePiece piece{qel::CairoSurface(cairo_surface_reference(target_)), whole, squares[index].ink, nullptr,
                             squares[index].opaque};
            piece.square = static_cast<int>(index);
            piece.unchanged = unchanged;
            out_.pieces.push_back(std::move(piece));
        }
    }
    if (memory != nullptr) {
        memory->image = qel::CairoSurface(cairo_surface_reference(target_));
        memory->ground = ground;
        memory->squares = std::move(squares);
    }
}

}  // namespace detail

Composition compose_draw_list(cairo_t* cr, const DrawList& list, double scale, LayerCache& layers, bool opaque,
                              FrameMemory* memory) {
    Composition out;
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32) {
        // A frame not cut into pieces leaves nothing to compare the next with.
        if (memory != nullptr) *memory = {};
        replay_draw_list(cr, list, scale, &layers);
        return out;
    }
    out.width = cairo_image_surface_get_width(target);
    out.height = cairo_image_surface_get_height(target);
    const std::optional<std::uint32_t> ground = opaque ? ground_of(list, scale) : std::nullopt;
    detail::Composer composer(layers, target, out);
    replay_draw_list(cr, list, scale, &layers);
    composer.finish(ground, memory);
    return out;
}

qel::CairoSurface flatten(const Composition& composition) {
    qel::CairoSurface frame(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, composition.width, composition.height));
    if (composition.ground) {
        // The ground's very pixel in every pixel, as a renderer fills with an opaque colour.
        WritingPixels writing(frame.get());
        if (std::uint8_t* data = writing.data()) {
            for (int y = 0; y < composition.height; ++y) {
                std::uint8_t* row = data + static_cast<std::size_t>(y) * static_cast<std::size_t>(writing.stride());
                for (int x = 0; x < composition.width; ++x) {
                    std::memcpy(row + static_cast<std::size_t>(x) * 4, &*composition.ground, 4);
                }
            }
        }
    }
    qel::CairoContext cr(cairo_create(frame.get()));
    for (const FramePiece& piece : composition.pieces) {
        cairo_surface_t* pixels = piece.pixels.get();
        cairo_surface_flush(pixels);
        // The piece's pixels as they are stored, without the device scale or offset it was drawn with.
        qel::CairoSurface plain(cairo_image_surface_create_for_data(
            cairo_image_surface_get_data(pixels), CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(pixels),
            cairo_image_surface_get_height(pixels), cairo_image_surface_get_stride(pixels)));
        cairo_set_source_surface(cr.get(), plain.get(), piece.at.x, piece.at.y);
        cairo_set_operator(cr.get(), piece.opaque ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
        cairo_rectangle(cr.get(), piece.shown.x, piece.shown.y, piece.shown.width, piece.shown.height);
        cairo_fill(cr.get());
    }
    cr.reset();
    cairo_surface_flush(frame.get());
    return frame;
}

}  // namespace qel_raster
