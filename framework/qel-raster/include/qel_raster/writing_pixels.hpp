#pragma once
// Writing an image's pixels beside cairo, which draws on the same image: what it must be told
// before and after, so that neither its drawing nor what it keeps of the image goes stale.

#include <cairo.h>

namespace qel_raster {

// While one lives, an image's pixels are written outside cairo: cairo first finishes what it was
// drawing on the image (a flush), and when it goes is told which of them changed (marked dirty),
// so that neither its own drawing nor what it keeps of the image (a snapshot, a pattern's copy)
// goes stale. All of the image unless `wrote` names a rectangle of them or `wrote_nothing` none.
// One kept across several writes with cairo drawing between them marks each as it is made (`mark`).
class WritingPixels {
public:
    explicit WritingPixels(cairo_surface_t* image) : image_(image) { cairo_surface_flush(image); }
    // An image just made, which cairo has not drawn on, has nothing to finish.
    struct Fresh {};
    WritingPixels(cairo_surface_t* image, Fresh) : image_(image) {}
    ~WritingPixels() {
        if (width_ < 0) {
            cairo_surface_mark_dirty(image_);
        } else if (width_ > 0 && height_ > 0) {
            mark(x_, y_, width_, height_);
        }
    }
    WritingPixels(const WritingPixels&) = delete;
    WritingPixels& operator=(const WritingPixels&) = delete;

    unsigned char* data() const { return cairo_image_surface_get_data(image_); }
    int stride() const { return cairo_image_surface_get_stride(image_); }
    // The pixels written are those of [x, x + width) × [y, y + height) of the image's memory.
    void wrote(int x, int y, int width, int height) { x_ = x, y_ = y, width_ = width, height_ = height; }
    void wrote_nothing() { width_ = 0; }
    // Tells cairo now that the pixels of [x, x + width) × [y, y + height) of the image's memory
    // changed. cairo reads the rectangle in the image's units before its device offset, which it
    // adds itself.
    void mark(int x, int y, int width, int height) const {
        double offset_x = 0, offset_y = 0;
        cairo_surface_get_device_offset(image_, &offset_x, &offset_y);
        cairo_surface_mark_dirty_rectangle(image_, x - static_cast<int>(offset_x), y - static_cast<int>(offset_y),
                                           width, height);
    }

private:
    cairo_surface_t* image_;
    int x_ = 0, y_ = 0, width_ = -1, height_ = 0;
};

}  // namespace qel_raster
