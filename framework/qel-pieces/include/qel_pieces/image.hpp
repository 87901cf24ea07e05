#pragma once
// The image piece: one "qel.image" element showing an image named by a string, or one given as
// the bytes of an encoded file; the backend turns either into pixels. A function source is kept
// current by a render effect.

#include "qel_core/tree/node_id.hpp"
#include "qel_pieces/draw.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qel_pieces::image {

using qel_core::NodeId;

// A name that lives as long as the program; two compare equal only when they start at the same
// address.
struct StaticName {
    std::string_view text;
    friend bool operator==(const StaticName& a, const StaticName& b) { return a.text.data() == b.text.data(); }
};

// The image name in one of four forms. Equality never looks across forms: the same name given in
// another form counts as a change. Shared strings and functions compare by identity.
class ImageSource {
public:
    using Shared = std::shared_ptr<const std::string>;
    using Function = std::shared_ptr<const std::function<std::string()>>;

    ImageSource() : value_(std::string()) {}
    ImageSource(std::string owned) : value_(std::move(owned)) {}     // NOLINT: a name is a source
    ImageSource(Shared shared) : value_(std::move(shared)) {}        // NOLINT
    ImageSource(StaticName name) : value_(name) {}                   // NOLINT
    ImageSource(Function function) : value_(std::move(function)) {}  // NOLINT

    static ImageSource from_static(std::string_view name) { return ImageSource(StaticName{name}); }
    template <class F>
    static ImageSource dynamic(F&& function) {
        return ImageSource(std::make_shared<const std::function<std::string()>>(std::forward<F>(function)));
    }

    bool is_function() const { return std::holds_alternative<Function>(value_); }
    // The name now; a function is called with tracking. Answers an empty name for a null pointer.
    std::string name() const;
    // The current value as a non-function source: a function's answer becomes an owned string; the
    // other forms are copied (a shared string gains a reference). `current` calls a function with
    // tracking, `current_untracked` without.
    ImageSource current() const;
    ImageSource current_untracked() const;

    friend bool operator==(const ImageSource& a, const ImageSource& b) { return a.value_ == b.value_; }

private:
    std::variant<std::string, Shared, StaticName, Function> value_;
};

// The bytes of an encoded image file (PNG, JPEG, SVG, ...), shared and never changed.
using EncodedImage = std::shared_ptr<const std::vector<std::uint8_t>>;

struct ImagePiece {
    std::optional<double> aspect_ratio;  // width divided by height
    ImageSource source;
    qel_pieces::canvas::Color color;      // for the backend, passed through
    std::array<std::uint8_t, 3> flags{};  // for the backend, passed through
    // When set, the element shows these bytes and the source names nothing.
    EncodedImage encoded;
};

// Props of a "qel.image" element; the source is never in its function form.
struct ImageProps {
    std::optional<double> aspect_ratio;
    ImageSource source;
    qel_pieces::canvas::Color color;
    std::array<std::uint8_t, 3> flags{};
    // Compared by identity, as shared names are.
    EncodedImage encoded;
    friend bool operator==(const ImageProps&, const ImageProps&) = default;
};

// The update that replaces an image element's source.
struct ImageSourceUpdate {
    ImageSource source;
    friend bool operator==(const ImageSourceUpdate&, const ImageSourceUpdate&) = default;
};

NodeId mount_image(ImagePiece piece, const NodeId& parent);

}  // namespace qel_pieces::image
