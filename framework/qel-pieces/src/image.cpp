// The image piece: mounts the element with the current source and keeps it current.
#include <memory>
#include <type_traits>
#include <utility>

#include "qel_core/layout/decorators.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/image.hpp"
#include "qel_reactive/signal.hpp"

namespace qel_pieces::image {

std::string ImageSource::name() const {
    return std::visit(
        [](const auto& value) -> std::string {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return value;
            } else if constexpr (std::is_same_v<T, StaticName>) {
                return std::string(value.text);
            } else if constexpr (std::is_same_v<T, Shared>) {
                return value ? *value : std::string();
            } else {
                return value ? (*value)() : std::string();
            }
        },
        value_);
}

ImageSource ImageSource::current() const {
    if (const Function* function = std::get_if<Function>(&value_)) {
        return ImageSource(*function ? (**function)() : std::string());
    }
    return *this;
}

ImageSource ImageSource::current_untracked() const {
    return qel_reactive::untrack([this] { return current(); });
}

NodeId mount_image(ImagePiece piece, const NodeId& parent) {
    ImageSource first = piece.source.current_untracked();
    ImageProps props{piece.aspect_ratio, first, piece.color, piece.flags, std::move(piece.encoded)};
    NodeId node;
    if (piece.aspect_ratio) {
        node = qel_core::tree::mount_element_with_layout(
            parent, "qel.image", qel_core::AnyValue(std::move(props)),
            std::make_shared<qel_core::layout::AspectLayout>(*piece.aspect_ratio), qel_core::Accessibility{}, false);
    } else {
        node = qel_core::tree::mount_element(parent, "qel.image", qel_core::AnyValue(std::move(props)),
                                             qel_core::Accessibility{});
    }
    // A new image may have another natural size; with a ratio the element's size does not depend on it.
    bool needs_layout = !piece.aspect_ratio.has_value();
    auto last = std::make_shared<ImageSource>(std::move(first));
    qel_reactive::create_render_effect([source = std::move(piece.source), last, node, needs_layout] {
        ImageSource value = source.current();
        if (value == *last) return;
        qel_reactive::untrack(
            [&] { qel_core::tree::update_props(node, qel_core::AnyValue(ImageSourceUpdate{value}), needs_layout); });
        *last = std::move(value);
    });
    return node;
}

}  // namespace qel_pieces::image
