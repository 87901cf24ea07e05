#pragma once
// The decorations and the few plain pieces the kit's screen pieces (and the games' own screens) are assembled from,
// applied inside out in call order: the first one wraps the content directly, the last one is outermost. Element ids go on the content's own
// element (where automation taps it), as the pieces' element-id modifier does.
//
// Three of them have no piece of the framework yet and are made here from the tree's operations:
// expansion (a layout node that a stack treats as flexible), the tap action and the input sink.

#include "qel_pieces/decorators.hpp"
#include "gamekit/canvas.hpp"
#include "gamekit/screen_hooks.hpp"
#include "qel_core/environment/image.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_spec/markup.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/containers.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_pieces/modifiers.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gamekit::decorate {

using qel_pieces::BoxedPiece;
using qel_pieces::NodeId;

enum class Axis : std::uint8_t { Width = 0, Height = 1, Both = 2 };

class Decorated {
public:
    explicit Decorated(BoxedPiece content);

    Decorated&& expand(Axis axis) &&;
    Decorated&& frame(std::optional<double> width, std::optional<double> height) &&;
    Decorated&& padding(double top, double leading, double bottom, double trailing) &&;
    Decorated&& max_width(double limit) &&;
    Decorated&& min_width(double limit) &&;
    Decorated&& max_height(double limit) &&;
    Decorated&& background(Rgba colour) &&;
    // Rounds the corners and clips the content to them.
    Decorated&& rounded_corners(double radius) &&;
    Decorated&& surface(qel_pieces::decorators::Surface surface) &&;
    // Kept current when the text resolves differently (a change of language).
    Decorated&& accessibility_label(qel_localization_ui::LocalizedText text) &&;
    // A label read again whenever what it reads changes (a name the players may edit).
    Decorated&& accessibility_label(qel_pieces::Text text) &&;
    // The label as above and a value read again whenever what the value reads changes.
    Decorated&& accessibility_label_value(qel_localization_ui::LocalizedText text, qel_pieces::Text value) &&;
    // The label as above and a hint (what a screen reader reads after the name, as its
    // description) read again whenever what it reads changes.
    Decorated&& accessibility_label_hint(qel_localization_ui::LocalizedText text, qel_pieces::Text hint) &&;
    // The role assistive technology announces (a tappable card that acts as a button says so).
    Decorated&& accessibility_role(qel_spec::AccessibleRole role) &&;
    Decorated&& element_id(qel_pieces::ElementId id) &&;
    // A tap on the element, or an activation that arrives as a tap, runs `action` in the owner
    // scope current when the piece is built; once that scope is gone it does nothing.
    Decorated&& tap_action(Hook action) &&;
    // The element claims pointer input over its whole area and ignores it.
    Decorated&& input_sink() &&;
    // The element and what it holds are laid out left to right in every language: a grid whose
    // columns count from the left, or a number pad that reads 1 2 3 from the left.
    Decorated&& left_to_right() &&;

    BoxedPiece boxed() &&;

private:
    template <class Mount>
    Decorated&& wrap(Mount mount) &&;

    qel_pieces::WrappedPiece piece_;
};

// A horizontal or vertical stack of the pieces in order, spacing between neighbours.
BoxedPiece stack(qel_pieces::containers::Axis axis, double spacing, qel_core::layout::CrossAlignment alignment,
                 std::vector<BoxedPiece> children);

// The piece as a keyboard focus target that follows `focus` both ways: setting the signal moves the
// focus to it or away, and the focus arriving or leaving sets the signal.
BoxedPiece focused(BoxedPiece child, qel_reactive::Signal<bool> focus);
// The element of the live `focused` decoration that follows `focus` (the latest built), if any.
std::optional<qel_core::NodeId> element_following(const qel_reactive::Signal<bool>& focus);

// A board drawn on `canvas` that takes input: taps and the pointer gestures `gestures` recognised on
// it, every event on it handed to `handle`, and the keyboard focus, which follows `focus` both ways
// (`focused`).
BoxedPiece input_board(qel_pieces::canvas::Canvas canvas,
                       std::initializer_list<qel_core::gesture::GestureKind> gestures,
                       std::function<void(const qel_core::NativeEvent&)> handle, qel_reactive::Signal<bool> focus);

// An empty layout node of natural size: the place of an absent optional child.
BoxedPiece empty_node();

// How a label of the chrome looks: a text style of the label piece, a weight (unset: the style's
// own), an alignment, a literal colour, and whether the text wraps.
struct LabelLook {
    qel_spec::TextStyleKind kind = qel_spec::TextStyleKind::Display;
    qel_pieces::canvas::FontWeight weight = qel_pieces::canvas::FontWeight::Unset;
    qel_pieces::leaves::TextAlignment alignment = qel_pieces::leaves::TextAlignment::Leading;
    Rgba colour{1, 1, 1, 1};
    bool wrap = false;
    // The text is inline markdown: `**2048**` shows as a bold "2048", not with its asterisks.
    bool markdown = false;
};

// A label of the localised text, resolved again whenever the language changes.
BoxedPiece label(qel_localization_ui::LocalizedText text, LabelLook look);
// A label of any text (a number, a text computed at each read).
BoxedPiece text_label(qel_pieces::Text text, LabelLook look);
// The same in a colour read again whenever what `colour` reads changes (the seat in turn); the
// look's own colour is not used.
BoxedPiece text_label(qel_pieces::Text text, LabelLook look, std::function<Rgba()> colour);

// The piece `build` makes, present while `condition` holds (it is read tracked) and built again each
// time it comes to hold; nothing otherwise.
BoxedPiece shown_while(std::function<bool()> condition, std::function<BoxedPiece()> build);

// A canvas piece drawn by `draw`.
BoxedPiece canvas_of(qel_pieces::canvas::DrawFunction draw);

// What a tile drawn over a raster asset draws: the decoded picture (none while it loads or when it
// is missing) and the canvas size.
using PictureDraw =
    std::function<void(qel_pieces::canvas::Painter& painter, const std::optional<qel_core::image::Image>& picture,
                       double width, double height)>;
// A canvas filling its place, drawn by `draw` over the raster asset at `path` (a PNG the build
// renders, so a home tile needs no SVG renderer), drawn again once the picture has decoded.
BoxedPiece picture_canvas(std::string path, PictureDraw draw);

}  // namespace gamekit::decorate
