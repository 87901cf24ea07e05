#include "decorate.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "qel_core/layout/decorators.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_pieces/structure.hpp"
#include "qel_reactive/reactive.hpp"
#include "gamekit/sprites.hpp"

namespace gamekit::decorate {

namespace decorators = qel_pieces::decorators;
namespace layout = qel_core::layout;
namespace tree = qel_core::tree;
using qel_pieces::ChildBuilder;
using qel_pieces::Source;

Decorated::Decorated(BoxedPiece content) { piece_.inner = std::move(content); }

template <class Mount>
Decorated&& Decorated::wrap(Mount mount) && {
    piece_.wrappers.emplace_back([mount = std::move(mount)](BoxedPiece held) mutable -> BoxedPiece {
        return qel_pieces::make_piece([held = std::move(held), mount = std::move(mount)](const NodeId& parent) mutable {
            return mount(ChildBuilder(std::move(held)), parent);
        });
    });
    return std::move(*this);
}

Decorated&& Decorated::expand(Axis axis) && {
    return std::move(*this).wrap([axis](ChildBuilder child, const NodeId& parent) {
        layout::LayoutHints hints;
        hints.weight = 1.0;
        hints.fill_width = axis != Axis::Height;
        hints.fill_height = axis != Axis::Width;
        NodeId node = tree::mount_layout_node(
            parent, std::make_shared<layout::ExpandLayout>(hints.fill_width, hints.fill_height), {}, false, hints);
        child(node);
        return node;
    });
}

Decorated&& Decorated::frame(std::optional<double> width, std::optional<double> height) && {
    return std::move(*this).wrap([width, height](ChildBuilder child, const NodeId& parent) {
        return decorators::frame(
            {Source<std::optional<double>>(width), Source<std::optional<double>>(height), std::move(child)}, parent);
    });
}

Decorated&& Decorated::padding(double top, double leading, double bottom, double trailing) && {
    layout::EdgeInsets insets{top, leading, bottom, trailing};
    return std::move(*this).wrap([insets](ChildBuilder child, const NodeId& parent) {
        return decorators::padding({Source<layout::EdgeInsets>(insets), std::move(child)}, parent);
    });
}

namespace {

auto limit_mount(decorators::LimitKind kind, double value) {
    return [kind, value](ChildBuilder child, const NodeId& parent) {
        return decorators::limit({Source<double>(value), kind, std::move(child)}, parent);
    };
}

// A tap, or Enter or Space pressed while the element has the focus.
bool activates(const qel_core::NativeEvent& event) {
    if (event.kind == qel_core::EventKind::Tap) return true;
    if (event.kind != qel_core::EventKind::Key) return false;
    const auto* key = event.as<qel_core::event::Key>();
    return key != nullptr && key->phase != qel_core::event::KeyPhase::Released &&
           (key->name == "Enter" || key->name == " ");
}

}  // namespace

Decorated&& Decorated::max_width(double limit) && {
    return std::move(*this).wrap(limit_mount(decorators::LimitKind::MaxWidth, limit));
}

Decorated&& Decorated::min_width(double limit) && {
    return std::move(*this).wrap(limit_mount(decorators::LimitKind::MinWidth, limit));
}

Decorated&& Decorated::max_height(double limit) && {
    return std::move(*this).wrap(limit_mount(decorators::LimitKind::MaxHeight, limit));
}

Decorated&& Decorated::background(Rgba colour) && {
    return std::move(*this).wrap([colour](ChildBuilder child, const NodeId& parent) {
        return decorators::background({Source<decorators::Paint>(decorators::Paint(colour)), std::move(child)}, parent);
    });
}

Decorated&& Decorated::rounded_corners(double radius) && {
    return std::move(*this).wrap([radius](ChildBuilder child, const NodeId& parent) {
        decorators::Surface surface;
        surface.radius = {decorators::CornerRadius::Kind::Absolute, radius};
        return decorators::surface({Source<decorators::Surface>(surface), true, std::move(child)}, parent);
    });
}

Decorated&& Decorated::surface(decorators::Surface surface) && {
    return std::move(*this).wrap([surface = std::move(surface)](ChildBuilder child, const NodeId& parent) {
        return decorators::surface({Source<decorators::Surface>(surface), false, std::move(child)}, parent);
    });
}

Decorated&& Decorated::accessibility_label(qel_localization_ui::LocalizedText text) && {
    return std::move(*this).wrap([text = std::move(text)](ChildBuilder child, const NodeId& parent) {
        qel_pieces::AccessibilitySpec spec;
        spec.label = qel_pieces::text_from_localized(text);
        return decorators::accessible({std::move(spec), std::move(child)}, parent);
    });
}

Decorated&& Decorated::accessibility_label(qel_pieces::Text text) && {
    return std::move(*this).wrap([text = std::move(text)](ChildBuilder child, const NodeId& parent) mutable {
        qel_pieces::AccessibilitySpec spec;
        spec.label = std::move(text);
        return decorators::accessible({std::move(spec), std::move(child)}, parent);
    });
}

Decorated&& Decorated::accessibility_label_value(qel_localization_ui::LocalizedText text, qel_pieces::Text value) && {
    return std::move(*this).wrap(
        [text = std::move(text), value = std::move(value)](ChildBuilder child, const NodeId& parent) mutable {
            qel_pieces::AccessibilitySpec spec;
            spec.label = qel_pieces::text_from_localized(text);
            spec.value = std::move(value);
            return decorators::accessible({std::move(spec), std::move(child)}, parent);
        });
}

Decorated&& Decorated::accessibility_label_hint(qel_localization_ui::LocalizedText text, qel_pieces::Text hint) && {
    return std::move(*this).wrap(
        [text = std::move(text), hint = std::move(hint)](ChildBuilder child, const NodeId& parent) mutable {
            qel_pieces::AccessibilitySpec spec;
            spec.label = qel_pieces::text_from_localized(text);
            spec.hint = std::move(hint);
            return decorators::accessible({std::move(spec), std::move(child)}, parent);
        });
}

Decorated&& Decorated::accessibility_role(qel_spec::AccessibleRole role) && {
    return std::move(*this).wrap([role](ChildBuilder child, const NodeId& parent) {
        qel_pieces::AccessibilitySpec spec;
        spec.base.role_kind = role;
        return decorators::accessible({std::move(spec), std::move(child)}, parent);
    });
}

Decorated&& Decorated::element_id(qel_pieces::ElementId id) && {
    piece_ = qel_pieces::with_element_id(std::move(piece_), std::move(id));
    return std::move(*this);
}

Decorated&& Decorated::tap_action(Hook action) && {
    return std::move(*this).wrap([action = std::move(action)](ChildBuilder child, const NodeId& parent) {
        NodeId node = child(parent);
        qel_pieces::enable_tap(node);
        // Reachable with Tab and activated with Enter or Space, as a button is.
        qel_core::tree::set_focusable(node, true);
        // The handler runs the reaction under the owner current now and drops events once it is gone.
        // Of the keys it takes Enter and Space; the others go on to what holds the control (a card
        // closes by Escape pressed on its buttons).
        qel_pieces::attach_activation_handler(node, [action](const qel_core::NativeEvent& event) {
            if (!action || !*action || !activates(event)) return;
            qel_reactive::untrack([&] { (*action)(); });
        });
        return node;
    });
}

Decorated&& Decorated::input_sink() && {
    return std::move(*this).wrap([](ChildBuilder child, const NodeId& parent) {
        NodeId node = child(parent);
        // A registered gesture is what makes the native view claim the pointer; the handler then
        // swallows what arrives.
        qel_pieces::enable_tap(node);
        qel_pieces::attach_handler(node, [](const qel_core::NativeEvent&) {});
        return node;
    });
}

Decorated&& Decorated::left_to_right() && {
    return std::move(*this).wrap([](ChildBuilder child, const NodeId& parent) {
        NodeId node = child(parent);
        tree::set_layout_direction(node, tree::LayoutDirection::LeftToRight);
        return node;
    });
}

BoxedPiece Decorated::boxed() && {
    return qel_pieces::make_piece([piece = std::move(piece_)](const NodeId& parent) mutable {
        return qel_pieces::build_with_modifiers(std::move(piece), parent);
    });
}

namespace {

// The live elements of `focused` decorations, by the signal each follows.
struct FocusedElement {
    qel_reactive::Signal<bool> focus;
    NodeId element;
};
std::vector<FocusedElement>& focused_elements() {
    thread_local std::vector<FocusedElement> elements;
    return elements;
}

}  // namespace

BoxedPiece focused(BoxedPiece child, qel_reactive::Signal<bool> focus) {
    return qel_pieces::make_piece([child = std::move(child), focus](const NodeId& parent) mutable {
        decorators::FocusDecorator decorator{
            .focused = {.get = [focus] { return focus.get(); }, .set = [focus](bool value) { focus.set(value); }},
            .child = qel_pieces::ChildBuilder(std::move(child)),
        };
        NodeId element = decorators::focus(std::move(decorator), parent);
        focused_elements().push_back({focus, element});
        qel_reactive::on_cleanup(qel_reactive::current_owner(), [element] {
            std::erase_if(focused_elements(), [&](const FocusedElement& each) { return each.element == element; });
        });
        return element;
    });
}

std::optional<NodeId> element_following(const qel_reactive::Signal<bool>& focus) {
    const std::vector<FocusedElement>& elements = focused_elements();
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (it->focus == focus) return it->element;
    }
    return std::nullopt;
}

BoxedPiece stack(qel_pieces::containers::Axis axis, double spacing, qel_core::layout::CrossAlignment alignment,
                 std::vector<BoxedPiece> children) {
    return qel_pieces::make_piece([axis, spacing, alignment,
                                   children = std::move(children)](const NodeId& parent) mutable {
        qel_pieces::containers::StackOptions options;
        options.spacing = spacing;
        options.alignment = alignment;
        options.axis = axis;
        NodeId element =
            tree::mount_element_with_layout(parent, "qel.container", qel_core::AnyValue(decorators::ContainerProps{}),
                                            qel_pieces::containers::stack_layout(options), {}, false);
        for (BoxedPiece& child : children) {
            // An absent child keeps its place as an empty node, so the children's order never shifts.
            if (child) {
                qel_pieces::build(std::move(child), element);
            } else {
                qel_pieces::structure::mount_group(element);
            }
        }
        return element;
    });
}

BoxedPiece label(qel_localization_ui::LocalizedText text, LabelLook look) {
    return text_label(qel_pieces::text_from_localized(std::move(text)), look);
}

BoxedPiece text_label(qel_pieces::Text text, LabelLook look) {
    qel_pieces::leaves::Label piece(std::move(text));
    piece.style.font = look.kind;
    piece.style.weight = look.weight;
    piece.colour = Source<qel_pieces::canvas::Color>(qel_pieces::canvas::Color::literal(look.colour));
    piece.alignment = look.alignment;
    piece.wrap = look.wrap;
    piece.markdown = look.markdown;
    return qel_pieces::make_piece([piece = std::move(piece)](const NodeId& parent) mutable {
        return qel_pieces::leaves::mount_label(std::move(piece), parent);
    });
}

BoxedPiece text_label(qel_pieces::Text text, LabelLook look, std::function<Rgba()> colour) {
    qel_pieces::leaves::Label piece(std::move(text));
    piece.style.font = look.kind;
    piece.style.weight = look.weight;
    piece.colour = Source<qel_pieces::canvas::Color>::from_fn(
        [colour = std::move(colour)] { return qel_pieces::canvas::Color::literal(colour()); });
    piece.alignment = look.alignment;
    piece.wrap = look.wrap;
    piece.markdown = look.markdown;
    return qel_pieces::make_piece([piece = std::move(piece)](const NodeId& parent) mutable {
        return qel_pieces::leaves::mount_label(std::move(piece), parent);
    });
}

BoxedPiece shown_while(std::function<bool()> condition, std::function<BoxedPiece()> build) {
    return qel_pieces::make_piece([condition = std::move(condition), build = std::move(build)](const NodeId& parent) {
        qel_pieces::structure::ConditionalRegion region;
        region.condition = qel_pieces::structure::shared_fn(condition);
        region.then_branch = qel_pieces::structure::shared_fn([build] { return ChildBuilder(build()); });
        return qel_pieces::structure::mount_dynamic(std::move(region), parent);
    });
}

BoxedPiece canvas_of(qel_pieces::canvas::DrawFunction draw) {
    qel_pieces::canvas::Canvas piece;
    piece.draw = std::move(draw);
    // A drawing is no stop of the keyboard's walk: Tab reaches what it belongs to (a tile, a
    // button) once, and a tap action makes the drawing itself focusable again.
    piece.on_mount.emplace_back([](NodeId node) { qel_core::tree::set_focusable(node, false); });
    return qel_pieces::canvas::canvas_piece(std::move(piece));
}

BoxedPiece picture_canvas(std::string path, PictureDraw draw) {
    sprites::ImageSignal picture = sprites::load_image(std::move(path));
    return Decorated(canvas_of([picture, draw = std::move(draw)](qel_pieces::canvas::Painter& painter, double width,
                                                                 double height) {
               draw(painter, picture.get(), width, height);
           }))
        .expand(Axis::Both)
        .boxed();
}

BoxedPiece input_board(qel_pieces::canvas::Canvas canvas,
                       std::initializer_list<qel_core::gesture::GestureKind> gestures,
                       std::function<void(const qel_core::NativeEvent&)> handle, qel_reactive::Signal<bool> focus) {
    std::vector<qel_core::gesture::GestureKind> kinds(gestures);
    // A click is how a mouse plays every board: a press and release that stays within the slop is a
    // tap, whatever else the board recognises.
    if (std::find(kinds.begin(), kinds.end(), qel_core::gesture::GestureKind::Tap) == kinds.end()) {
        kinds.insert(kinds.begin(), qel_core::gesture::GestureKind::Tap);
    }
    canvas.on_mount.emplace_back([kinds = std::move(kinds), handle = std::move(handle)](NodeId node) {
        for (qel_core::gesture::GestureKind kind : kinds) tree::enable_gesture(node, kind, false);
        tree::set_focusable(node, true);
        qel_pieces::attach_handler(node, handle);
    });
    return focused(qel_pieces::canvas::canvas_piece(std::move(canvas)), std::move(focus));
}

BoxedPiece empty_node() {
    return qel_pieces::make_piece([](const NodeId& parent) { return qel_pieces::structure::mount_group(parent); });
}

}  // namespace gamekit::decorate
